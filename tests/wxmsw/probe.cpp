// quenlark-probe: a second Windows program beside quenlark.exe, for the tests under Wine.
// It looks at what a player's other programs and Explorer would see.
//
//   quenlark-probe clipboard          the clipboard's CF_UNICODETEXT, as any program reads it
//                                     (up to its first NUL), in UTF-8 on standard output
//   quenlark-probe clipboard-source   where the clipboard's data comes from: the window of the
//                                     program whose data object serves it ("DataObject:
//                                     window" or "none") and, under Wine, the size of that
//                                     object's marshalled reference ("Wine Marshalled
//                                     DataObject: N bytes", 1 once flushed, or "absent")
//   quenlark-probe hold-clipboard     opens the clipboard and keeps it open until standard
//                                     input closes ("held" on standard output once open)
//   quenlark-probe icons EXE          the executable's first icon group (the one Explorer
//                                     shows): its name, then one line per image, WxH BITS
//   quenlark-probe wait-answering TITLE
//                                     waits (up to 30 s) until the thread of the window with
//                                     that title handles messages again, and says after how
//                                     many milliseconds: "answered after N ms"
//   quenlark-probe wait-enabled TITLE
//                                     waits (up to 10 s) until the window with that title
//                                     takes input again, as it does once a modal box over it
//                                     has gone: "enabled after N ms"
//   quenlark-probe button-centre TITLE LABEL
//                                     the screen position of the middle of the button with
//                                     that label in the window with that title: "X Y"
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    return result;
}

std::string utf8(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr,
                        nullptr);
    return result;
}

bool openClipboardPatiently() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

int readClipboard() {
    if (!openClipboardPatiently()) {
        std::fprintf(stderr, "quenlark-probe: cannot open the clipboard (error %lu)\n",
                     GetLastError());
        return 1;
    }
    int status = 1;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::string bytes = utf8(text, wcslen(text));
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            GlobalUnlock(data);
            status = 0;
        }
    } else {
        std::fprintf(stderr, "quenlark-probe: no text on the clipboard (error %lu)\n",
                     GetLastError());
    }
    CloseClipboard();
    return status;
}

int clipboardSource() {
    if (!openClipboardPatiently()) {
        std::fprintf(stderr, "quenlark-probe: cannot open the clipboard (error %lu)\n",
                     GetLastError());
        return 1;
    }
    const UINT dataObject = RegisterClipboardFormatW(L"DataObject");
    const UINT marshalled = RegisterClipboardFormatW(L"Wine Marshalled DataObject");
    HANDLE source = IsClipboardFormatAvailable(dataObject) ? GetClipboardData(dataObject) : nullptr;
    const auto* window = source != nullptr && GlobalSize(source) >= sizeof(HWND)
                             ? static_cast<const HWND*>(GlobalLock(source))
                             : nullptr;
    std::printf("DataObject: %s\n", window != nullptr && *window != nullptr ? "window" : "none");
    if (window != nullptr) GlobalUnlock(source);
    if (HANDLE object =
            IsClipboardFormatAvailable(marshalled) ? GetClipboardData(marshalled) : nullptr) {
        std::printf("Wine Marshalled DataObject: %zu bytes\n", GlobalSize(object));
    } else {
        std::printf("Wine Marshalled DataObject: absent\n");
    }
    CloseClipboard();
    return 0;
}

int holdClipboard() {
    if (!openClipboardPatiently()) {
        std::fprintf(stderr, "quenlark-probe: cannot open the clipboard (error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseClipboard();
    return 0;
}

#pragma pack(push, 2)
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// RT_GROUP_ICON, in the wide form (the header's macro is narrow without UNICODE).
const LPCWSTR kIconGroup = MAKEINTRESOURCEW(14);

BOOL CALLBACK keepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto& first = *reinterpret_cast<std::wstring*>(found);
    first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                 : std::wstring(name);
    return FALSE;  // the first one only
}

int listIcons(const char* path) {
    HMODULE module = LoadLibraryExW(wide(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "quenlark-probe: cannot load %s (error %lu)\n", path, GetLastError());
        return 1;
    }
    std::wstring first;
    EnumResourceNamesW(module, kIconGroup, keepFirstName, reinterpret_cast<LONG_PTR>(&first));
    int status = 1;
    HRSRC group =
        first.empty() ? nullptr
        : first[0] == L'#'
            ? FindResourceW(module, MAKEINTRESOURCEW(std::stoi(first.substr(1))), kIconGroup)
            : FindResourceW(module, first.c_str(), kIconGroup);
    if (group == nullptr) {
        std::fputs("quenlark-probe: no icon group\n", stderr);
    } else if (const auto* header =
                   static_cast<const IconGroupHeader*>(LockResource(LoadResource(module, group)))) {
        std::printf("%s\n", utf8(first.data(), first.size()).c_str());
        const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
        for (WORD i = 0; i < header->count; ++i) {
            // A width or height of 0 stands for 256.
            std::printf("%dx%d %d\n", entries[i].width == 0 ? 256 : entries[i].width,
                        entries[i].height == 0 ? 256 : entries[i].height, entries[i].bitCount);
        }
        status = 0;
    }
    FreeLibrary(module);
    return status;
}

int waitAnswering(const char* title) {
    HWND frame = FindWindowW(nullptr, wide(title).c_str());
    if (frame == nullptr) {
        std::fprintf(stderr, "quenlark-probe: no window titled %s\n", title);
        return 1;
    }
    const ULONGLONG started = GetTickCount64();
    DWORD_PTR result = 0;
    // A sent message is handled only where the thread takes its messages: not during a wait.
    if (SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) == 0) {
        std::fprintf(stderr, "quenlark-probe: %s did not answer within 30 s\n", title);
        return 1;
    }
    std::printf("answered after %llu ms\n", GetTickCount64() - started);
    return 0;
}

// A modal box disables its owner until the box is destroyed, and the owner is enabled
// again only after that: a click that comes between the two is dropped.
int waitEnabled(const char* title) {
    HWND frame = FindWindowW(nullptr, wide(title).c_str());
    if (frame == nullptr) {
        std::fprintf(stderr, "quenlark-probe: no window titled %s\n", title);
        return 1;
    }
    const ULONGLONG started = GetTickCount64();
    while (!IsWindowEnabled(frame)) {
        if (GetTickCount64() - started > 10000) {
            std::fprintf(stderr, "quenlark-probe: %s took no input for 10 s\n", title);
            return 1;
        }
        Sleep(10);
    }
    std::printf("enabled after %llu ms\n", GetTickCount64() - started);
    return 0;
}

struct ButtonSearch {
    std::wstring label;
    HWND found = nullptr;
};

BOOL CALLBACK findButton(HWND child, LPARAM search) {
    auto& wanted = *reinterpret_cast<ButtonSearch*>(search);
    wchar_t className[64] = L"";
    wchar_t text[256] = L"";
    GetClassNameW(child, className, 64);
    GetWindowTextW(child, text, 256);
    if (_wcsicmp(className, L"Button") == 0 && wanted.label == text) {
        wanted.found = child;
        return FALSE;
    }
    return TRUE;
}

int buttonCentre(const char* title, const char* label) {
    HWND frame = FindWindowW(nullptr, wide(title).c_str());
    ButtonSearch search{wide(label)};
    if (frame != nullptr) EnumChildWindows(frame, findButton, reinterpret_cast<LPARAM>(&search));
    RECT rect{};
    if (search.found == nullptr || !GetWindowRect(search.found, &rect)) {
        std::fprintf(stderr, "quenlark-probe: no button %s in a window titled %s\n", label, title);
        return 1;
    }
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "clipboard" && argc == 2) return readClipboard();
    if (command == "clipboard-source" && argc == 2) return clipboardSource();
    if (command == "hold-clipboard" && argc == 2) return holdClipboard();
    if (command == "icons" && argc == 3) return listIcons(argv[2]);
    if (command == "wait-answering" && argc == 3) return waitAnswering(argv[2]);
    if (command == "wait-enabled" && argc == 3) return waitEnabled(argv[2]);
    if (command == "button-centre" && argc == 4) return buttonCentre(argv[2], argv[3]);
    std::fputs(
        "usage: quenlark-probe clipboard | clipboard-source | hold-clipboard | icons EXE |\n"
        "       wait-answering TITLE | wait-enabled TITLE | button-centre TITLE LABEL\n",
        stderr);
    return 2;
}
