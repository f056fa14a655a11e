/*
 * Describes the machine and the running process as lines of text: Windows, processor, rights,
 * languages, screens, and the hashes of the files in a folder. systemLines calls the helpers and
 * fixes the order of the lines. A query that fails mostly gives words such as "unknown" or
 * "(none)", so one missing fact does not stop the rest. Functions that some systems lack are
 * looked up at run time. One effect outlasts the call: dpiLines changes the DPI awareness of the
 * whole process.
 */
#include "kit_system.h"

#include <windows.h>
// After windows.h, which they need.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>

#include "kit_text.h"

namespace {

const wchar_t* const currentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The zeros stay when RtlGetVersion cannot be asked, and windowsName then says plain "Windows".
struct OsVersion {
    ULONG major = 0;
    ULONG minor = 0;
    ULONG build = 0;
    std::wstring servicePack;
    bool server = false;
};

// RtlGetVersion answers the true version; GetVersionEx answers what the manifest allows.
OsVersion osVersion() {
    OsVersion version;
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    const auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOEXW info{};
    // The size tells the function that the longer structure is meant; without it wProductType
    // would not be filled in, and a server could not be told from a workstation.
    info.dwOSVersionInfoSize = sizeof info;
    if (get != nullptr && get(&info) == 0) {
        version.major = info.dwMajorVersion;
        version.minor = info.dwMinorVersion;
        version.build = info.dwBuildNumber;
        version.servicePack = info.szCSDVersion;
        // Domain controllers have a product type of their own, so whatever is not a workstation
        // counts as a server.
        version.server = info.wProductType != VER_NT_WORKSTATION;
    }
    return version;
}

std::string stringValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t value[256] = {};
    // One character less than the buffer holds, so the zeroed last one ends the string. A value
    // too long for the buffer fails like a missing one and shows as "(none)".
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) {
        return "(none)";
    }
    return toUtf8(value);
}

// What is in `value` counts only when this returns true. RRF_RT_REG_DWORD refuses a value of
// another type.
bool dwordValue(HKEY root, const wchar_t* key, const wchar_t* name, DWORD& value) {
    DWORD size = sizeof value;
    return RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
}

// Windows 11 keeps "Windows 10" in ProductName: its build number tells it.
std::string windowsName(const OsVersion& version) {
    // The registry's build is taken first, and RtlGetVersion's when there is none. With major
    // version 10 on a workstation, build 19045 gives Windows 10 and build 22631 gives Windows 11.
    const std::string current = stringValue(HKEY_LOCAL_MACHINE, currentVersionKey, L"CurrentBuild");
    const unsigned long build =
        current == "(none)" ? version.build : std::strtoul(current.c_str(), nullptr, 10);
    if (version.major == 10 && !version.server) {
        return build >= 22000 ? "Windows 11" : "Windows 10";
    }
    // Windows 7, 8 and 8.1 call themselves 6.1, 6.2 and 6.3. Servers share these numbers with the
    // workstations, so they skip both branches and are named without a year.
    if (version.major == 6 && !version.server) {
        if (version.minor == 1) return "Windows 7";
        if (version.minor == 2) return "Windows 8";
        if (version.minor == 3) return "Windows 8.1";
    }
    return version.server ? "Windows Server" : "Windows";
}

std::string wineVersion() {
    using GetWineVersion = const char*(CDECL*)();
    // Wine exports this function from its ntdll and Windows does not, so finding it is the test.
    const auto get = reinterpret_cast<GetWineVersion>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    return get == nullptr ? std::string("no (Windows)") : std::string(get());
}

std::string machineName(USHORT machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_AMD64: return "x64";
        case IMAGE_FILE_MACHINE_I386: return "x86";
        case 0xAA64: return "ARM64";
        case IMAGE_FILE_MACHINE_ARMNT: return "ARM";
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%04X", machine);
            return hex;
        }
    }
}

// The processor as Windows has it, which an x64 program on ARM64 does not see through
// GetNativeSystemInfo: IsWow64Process2 tells the native machine.
std::string architecture() {
    using IsWow64Process2 = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    // Older versions of kernel32 lack this function, hence the lookup and the second way below.
    const auto ask = reinterpret_cast<IsWow64Process2>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process2")));
    USHORT process = 0;
    USHORT native = 0;
    // The call wants a place for the process's machine as well, but only the native one decides
    // the answer.
    if (ask != nullptr && ask(GetCurrentProcess(), &process, &native)) {
        std::string text = machineName(native);
        if (native != IMAGE_FILE_MACHINE_AMD64) text += " (the kit's x64 programs run emulated)";
        return text;
    }
    SYSTEM_INFO info{};
    // Reached when IsWow64Process2 is missing or fails.
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64: return "x64";
        case PROCESSOR_ARCHITECTURE_ARM64: return "ARM64 (the kit's x64 programs run emulated)";
        case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
        default: return "unknown (" + std::to_string(info.wProcessorArchitecture) + ")";
    }
}

// The fields start as "unknown", so a query that fails leaves its own field so and does not touch
// the others.
struct Rights {
    std::string elevated = "unknown";
    std::string elevationType = "unknown";
    std::string integrity = "unknown";
    std::string administrators = "unknown";
};

Rights rights() {
    Rights answer;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return answer;
    }
    TOKEN_ELEVATION elevated{};
    DWORD size = 0;
    if (GetTokenInformation(token, TokenElevation, &elevated, sizeof elevated, &size)) {
        answer.elevated = elevated.TokenIsElevated != 0 ? "yes" : "no";
    }
    // Zeroed, which is none of the three elevation types, so a failed query here cannot lead to
    // the linked token below.
    TOKEN_ELEVATION_TYPE type{};
    if (GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size)) {
        answer.elevationType = type == TokenElevationTypeFull      ? "full (elevated)"
                               : type == TokenElevationTypeLimited ? "limited (not elevated)"
                                                                   : "default (no split token)";
    }
    // The answer is a structure with its SID behind it and a pointer to that SID in the same
    // buffer, so sid may be used only while label lives. 256 bytes are ample, as a SID takes 68 at
    // most.
    std::vector<unsigned char> label(256);
    if (GetTokenInformation(token, TokenIntegrityLevel, label.data(),
                            static_cast<DWORD>(label.size()), &size)) {
        const auto* mandatory = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data());
        const PSID sid = mandatory->Label.Sid;
        // The last sub-authority of this SID is the level. The comparisons run from the highest
        // down, so a value between two steps takes the lower name: 0x2100 gives "medium (0x2100)",
        // and 0x3000 gives "high (0x3000)".
        const DWORD rid = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
        const char* level = rid >= SECURITY_MANDATORY_SYSTEM_RID   ? "system"
                            : rid >= SECURITY_MANDATORY_HIGH_RID   ? "high"
                            : rid >= SECURITY_MANDATORY_MEDIUM_RID ? "medium"
                            : rid >= SECURITY_MANDATORY_LOW_RID    ? "low"
                                                                   : "untrusted";
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04lX", static_cast<unsigned long>(rid));
        answer.integrity = std::string(level) + " (0x" + hex + ")";
    }
    // The group counts in this token only when elevated: a limited token holds it for
    // deny only, and its linked (elevated) token tells whether the user is an administrator.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                 0, 0, 0, 0, &administrators)) {
        BOOL member = FALSE;
        // A null token stands for the caller's own. The call counts a group only when it is
        // enabled, so a deny-only membership gives FALSE.
        if (CheckTokenMembership(nullptr, administrators, &member)) {
            answer.administrators = member ? "member, its rights in force" : "not a member";
        }
        // Asked when the limited token itself did not count as a member. The linked token comes as
        // a new handle, which must be closed here. If it is no member either, the earlier answer
        // stands.
        TOKEN_LINKED_TOKEN linked{};
        if (!member && type == TokenElevationTypeLimited &&
            GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size)) {
            BOOL linkedMember = FALSE;
            if (CheckTokenMembership(linked.LinkedToken, administrators, &linkedMember) &&
                linkedMember) {
                answer.administrators = "member, its rights only when elevated";
            }
            CloseHandle(linked.LinkedToken);
        }
        FreeSid(administrators);
    }
    CloseHandle(token);
    return answer;
}

std::string uacState() {
    DWORD enabled = 0;
    const wchar_t* policies = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    // Without EnableLUA nothing can be said. The prompt setting is added only when UAC is on: a
    // value of 5 gives "on (ConsentPromptBehaviorAdmin 5)", and a missing one leaves just "on".
    if (!dwordValue(HKEY_LOCAL_MACHINE, policies, L"EnableLUA", enabled)) return "unknown";
    std::string text = enabled != 0 ? "on" : "off";
    DWORD prompt = 0;
    if (enabled != 0 &&
        dwordValue(HKEY_LOCAL_MACHINE, policies, L"ConsentPromptBehaviorAdmin", prompt)) {
        text += " (ConsentPromptBehaviorAdmin " + std::to_string(prompt) + ")";
    }
    return text;
}

std::string localeName(bool user) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // The length counts the ending null, so a success is above 0 and 0 means failure.
    const int length = user ? GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH)
                            : GetSystemDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    return length > 0 ? toUtf8(name) : "unknown";
}

std::string uiLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LANGID language = GetUserDefaultUILanguage();
    // When the language has no name to give, its number is shown, which would be 1033 for US
    // English.
    if (LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
        return toUtf8(name);
    }
    return std::to_string(language);
}

std::string dateNow() {
    // The clock is read twice, so the two times may lie a moment apart. UTC lets reports from
    // different time zones be put in order. The text takes 48 characters of the 96.
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    char text[96];
    std::snprintf(text, sizeof text,
                  "%04u-%02u-%02u %02u:%02u:%02u UTC (%04u-%02u-%02u %02u:%02u local)", utc.wYear,
                  utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond, local.wYear,
                  local.wMonth, local.wDay, local.wHour, local.wMinute);
    return text;
}

// The DPIs as a per-monitor aware program sees them: the system's, and each monitor's
// with its place on the desktop and its work area. Functions newer than Windows 7 are
// looked up.
std::vector<std::string> dpiLines() {
    std::vector<std::string> lines;
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // The awareness must be set before a DPI is read: to an unaware program Windows reports 96
    // whatever the scaling.
    const auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the system-aware fallback.
    if (setContext == nullptr || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
        SetProcessDPIAware();
    }
    using GetSystemDpi = UINT(WINAPI*)();
    const auto systemDpi = reinterpret_cast<GetSystemDpi>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
    // Stays 0 when neither way gives an answer, which prints as "0 (0 %)".
    UINT dpi = 0;
    if (systemDpi != nullptr) {
        dpi = systemDpi();
    } else if (const HDC screen = GetDC(nullptr); screen != nullptr) {
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    // 96 DPI is 100 %, so 144 gives 150 %. The division is in whole numbers and drops a remainder.
    lines.push_back("System DPI: " + std::to_string(dpi) + " (" + std::to_string(dpi * 100 / 96) +
                    " %)");

    // EnumDisplayMonitors takes a plain function pointer, so the lambda can capture nothing, and
    // this carries its state through the LPARAM. Pointers to locals are good here because the
    // enumeration is over before the call returns.
    struct Monitors {
        std::vector<std::string>* lines;
        FARPROC monitorDpi;
        int count;
    };
    // Looked for in the system directory alone. Windows 7 has no shcore.dll, and its monitors then
    // show "DPI unknown".
    const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    Monitors monitors{&lines,
                      shcore != nullptr ? GetProcAddress(shcore, "GetDpiForMonitor") : nullptr, 0};
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, RECT* area, LPARAM data) -> BOOL {
            auto& seen = *reinterpret_cast<Monitors*>(data);
            ++seen.count;
            // Desktop coordinates start at the primary monitor's top left corner, so a monitor to
            // its left has a negative place, such as 1920x1080 at -1920,0.
            std::string line = "Monitor " + std::to_string(seen.count) + ": " +
                               std::to_string(area->right - area->left) + "x" +
                               std::to_string(area->bottom - area->top) + " at " +
                               std::to_string(area->left) + "," + std::to_string(area->top);
            MONITORINFO info{};
            // GetMonitorInfoW needs the size set beforehand, or it fails.
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info)) {
                line += ", work area " + std::to_string(info.rcWork.right - info.rcWork.left) +
                        "x" + std::to_string(info.rcWork.bottom - info.rcWork.top);
            }
            using GetMonitorDpi = LONG(WINAPI*)(HMONITOR, int, UINT*, UINT*);
            UINT x = 0;
            UINT y = 0;
            const auto get =
                reinterpret_cast<GetMonitorDpi>(reinterpret_cast<void*>(seen.monitorDpi));
            // MDT_EFFECTIVE_DPI: the scaling the user chose for that monitor.
            if (get != nullptr && get(monitor, 0, &x, &y) == 0) {
                line += ", DPI " + std::to_string(x) + " (" + std::to_string(x * 100 / 96) + " %)";
            } else {
                line += ", DPI unknown";
            }
            seen.lines->push_back(line);
            // FALSE would end the enumeration at this monitor.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    if (monitors.count == 0) lines.push_back("Monitors: none found");
    // Must come after the enumeration, as monitorDpi points into this library.
    if (shcore != nullptr) FreeLibrary(shcore);
    return lines;
}

// The SHA-256 of a file in lower-case hex, or why not.
std::string sha256Of(const std::wstring& path) {
    // Sharing for reading only: a file that another program holds open for writing shows as
    // unreadable.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "unreadable (error " + std::to_string(GetLastError()) + ")";
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::string answer = "not hashed";
    // No memory is passed for the hash object, so bcrypt allocates it and BCryptDestroyHash frees
    // it. If either call fails, the answer stays "not hashed".
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0 &&
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        std::vector<unsigned char> buffer(1 << 16);
        DWORD read = 0;
        bool whole = true;
        // The file goes through in pieces of up to 64 KiB, so a large one needs no more memory. A
        // successful read of 0 bytes is the end; a failed read clears `whole`, so that the hash of
        // a part is not shown as the file's.
        for (;;) {
            if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
                whole = false;
                break;
            }
            if (read == 0) break;
            BCryptHashData(hash, buffer.data(), read, 0);
        }
        unsigned char digest[32];
        if (whole && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0) {
            answer.clear();
            // 32 bytes of two digits make 64 characters. %02x keeps a leading zero, so 0x0a
            // becomes 0a, and hex has room for the two digits and the null.
            for (const unsigned char each : digest) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", each);
                answer += hex;
            }
        }
    }
    // The hash goes before the provider it was made from. Both handles are null if their call was
    // not reached or failed.
    if (hash != nullptr) BCryptDestroyHash(hash);
    if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
    CloseHandle(file);
    return answer;
}

std::vector<std::wstring> kitFiles(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Subfolders are passed over, and so is results.zip, which is output of the kit and not a
        // part of it.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            _wcsicmp(found.cFileName, L"results.zip") != 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // The search gives names in the file system's order; sorted, the lists of two machines can be
    // compared line by line. The order is by character code, so capitals come before small
    // letters.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> systemLines(const std::string& version, const std::string& commit,
                                     const std::wstring& folder) {
    std::vector<std::string> lines;
    lines.push_back("Kit: Quenlark " + version + ", made from commit " + commit);
    lines.push_back("Kit folder: " + toUtf8(folder));
    lines.push_back("Date: " + dateNow());

    const OsVersion os = osVersion();
    // Built up to, say, "Windows 11 10.0.22631.3155 (workstation)", where 3155 is the UBR; a
    // system without that value simply ends at the build. A service pack follows the numbers, as
    // in "Windows 7 6.1.7601 Service Pack 1 (workstation)".
    std::string windows = windowsName(os) + " " + std::to_string(os.major) + "." +
                          std::to_string(os.minor) + "." + std::to_string(os.build);
    DWORD patch = 0;
    if (dwordValue(HKEY_LOCAL_MACHINE, currentVersionKey, L"UBR", patch)) {
        windows += "." + std::to_string(patch);
    }
    if (!os.servicePack.empty()) windows += " " + toUtf8(os.servicePack);
    windows += os.server ? " (server)" : " (workstation)";
    lines.push_back("Windows: " + windows);
    // The condition reads the value again before patch is printed, so a failed read gives "(none)"
    // and not an old number.
    lines.push_back("Patch level (UBR): " +
                    (dwordValue(HKEY_LOCAL_MACHINE, currentVersionKey, L"UBR", patch)
                         ? std::to_string(patch)
                         : std::string("(none)")));
    lines.push_back(
        "Product name: " + stringValue(HKEY_LOCAL_MACHINE, currentVersionKey, L"ProductName") +
        " (as the registry says; Windows 11 keeps \"Windows 10\" there)");
    lines.push_back("Display version: " +
                    stringValue(HKEY_LOCAL_MACHINE, currentVersionKey, L"DisplayVersion"));
    lines.push_back("Wine: " + wineVersion());
    lines.push_back("Processor architecture: " + architecture());

    // Taken once, so that the lines on elevation, integrity and group come from the same look at
    // the token.
    const Rights held = rights();
    lines.push_back("UAC: " + uacState());
    lines.push_back("Elevated: " + held.elevated);
    lines.push_back("Elevation type: " + held.elevationType);
    lines.push_back("Integrity level: " + held.integrity);
    lines.push_back("Administrators group: " + held.administrators);

    lines.push_back("Locale: " + localeName(true) + " (user), " + localeName(false) +
                    " (system), display language " + uiLanguage());
    lines.push_back("ANSI code page: " + std::to_string(GetACP()));
    lines.push_back("OEM code page: " + std::to_string(GetOEMCP()));
    for (const std::string& line : dpiLines()) lines.push_back(line);
    for (const std::wstring& name : kitFiles(folder)) {
        // The backslash is added here, so `folder` is expected without one at its end. A file that
        // cannot be read still gets its line, with the reason in place of the hash.
        lines.push_back("SHA-256 " + toUtf8(name) + ": " + sha256Of(folder + L"\\" + name));
    }
    return lines;
}
