// Win32System beyond the session: what only Wine offers, looked up at run time so the
// same program runs on real Windows, where none of it exists.
#include <windows.h>

#include "platform/win32/win32_system.h"

// Wine's ntdll exports wine_get_version; the ntdll of real Windows does not.
std::optional<std::string> Win32System::wineVersion() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return std::nullopt;
    const FARPROC found = GetProcAddress(ntdll, "wine_get_version");
    if (found == nullptr) return std::nullopt;
    using WineGetVersion = const char*(__cdecl*)();
    // Through the generic function type, which converts to any other without a warning.
    const auto getVersion = reinterpret_cast<WineGetVersion>(reinterpret_cast<void (*)()>(found));
    const char* version = getVersion();
    if (version == nullptr) return std::nullopt;
    return std::string(version);
}
