// hostile-peer: a peer that makes a game's IPC objects with a shared block whose pages
// fault when read, for the tests under Wine. The block is either backed by a file that
// is then cut to 0 bytes from the Linux side (Windows itself refuses to shorten a mapped
// file: SetEndOfFile fails with ERROR_USER_MAPPED_FILE), or made of pages that are only
// reserved. It prints "ready" on standard output and answers requests, never touching a
// block it has cut, until its standard input closes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostile-peer/hostile_options.h"
#include "wire/shared_memory_block.h"

namespace {

using namespace CreatureConnection;

struct PeerObjects {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    std::byte* view = nullptr;
    HANDLE mutex = nullptr;
    HANDLE request = nullptr;
    HANDLE result = nullptr;
    std::atomic<bool> blockReadable = false;  // the peer itself may still touch the block

    PeerObjects() = default;
    PeerObjects(const PeerObjects&) = delete;
    PeerObjects& operator=(const PeerObjects&) = delete;
    ~PeerObjects() {
        if (view != nullptr) UnmapViewOfFile(view);
        for (HANDLE handle : {mapping, mutex, request, result}) {
            if (handle != nullptr) CloseHandle(handle);
        }
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

bool fail(const std::string& what) {
    std::fprintf(stderr, "hostile-peer: %s (error %lu)\n", what.c_str(), GetLastError());
    return false;
}

// A created object that existed already belongs to another peer.
bool createdFresh(HANDLE handle, const std::string& name) {
    if (handle == nullptr) return fail("cannot create " + name);
    if (GetLastError() == ERROR_ALREADY_EXISTS) return fail(name + " exists already");
    return true;
}

void writeHeader(std::byte* view, std::uint32_t size) {
    storeField(view, kMagicOffset, kBlockMagic);
    storeField(view, kProcessIdOffset, GetCurrentProcessId());
    storeField(view, kResultCodeOffset, 0);
    storeField(view, kDataSizeOffset, 0);
    storeField(view, kBufferSizeOffset, size - static_cast<std::uint32_t>(kBlockHeaderSize));
}

bool createFileBlock(const HostileOptions& options, PeerObjects& objects, const std::string& name) {
    objects.file = CreateFileA(options.file->c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (objects.file == INVALID_HANDLE_VALUE) return fail("cannot create " + *options.file);
    objects.mapping =
        CreateFileMappingA(objects.file, nullptr, PAGE_READWRITE, 0, options.size, name.c_str());
    if (!createdFresh(objects.mapping, name)) return false;
    objects.view =
        static_cast<std::byte*>(MapViewOfFile(objects.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (objects.view == nullptr) return fail("cannot map " + name);
    writeHeader(objects.view, options.size);
    FlushViewOfFile(objects.view, 0);
    objects.blockReadable = true;
    return true;
}

bool createReservedBlock(const HostileOptions& options, PeerObjects& objects,
                         const std::string& name) {
    objects.mapping = CreateFileMappingA(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0, options.size, name.c_str());
    if (!createdFresh(objects.mapping, name)) return false;
    objects.view =
        static_cast<std::byte*>(MapViewOfFile(objects.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (objects.view == nullptr) return fail("cannot map " + name);
    if (options.commit == 0) return true;
    if (VirtualAlloc(objects.view, options.commit, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        return fail("cannot commit the first pages of " + name);
    }
    if (options.commit >= kBlockHeaderSize) {
        writeHeader(objects.view, options.size);
        objects.blockReadable = true;
    }
    return true;
}

// Cuts the block's file to 0 bytes from the Linux side: Wine starts a Unix program as
// it starts a Windows one. Waits until the file shows the new size.
bool cutFile(const std::string& path, HANDLE file) {
    using ToUnix = char*(CDECL*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return fail("cutting a mapped file needs Wine");
    std::wstring wide(path.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(),
                                           static_cast<int>(wide.size()));
    char* unixPath = length > 0 ? toUnix(wide.c_str()) : nullptr;
    if (unixPath == nullptr) return fail("no Unix path for " + path);
    std::string command = "/usr/bin/truncate -s 0 \"" + std::string(unixPath) + "\"";
    HeapFree(GetProcessHeap(), 0, unixPath);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return fail("cannot start " + command);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    for (int waited = 0; waited < 10000; waited += 10) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file, &size) && size.QuadPart == 0) return true;
        Sleep(10);
    }
    return fail(command + " did not cut the file");
}

bool createObjects(const HostileOptions& options, PeerObjects& objects) {
    const ObjectNames names = objectNamesFor(options.game);
    const bool made = options.file ? createFileBlock(options, objects, names.memory)
                                   : createReservedBlock(options, objects, names.memory);
    if (!made) return false;
    objects.mutex = CreateMutexA(nullptr, FALSE, names.mutex.c_str());
    if (!createdFresh(objects.mutex, names.mutex)) return false;
    objects.request = CreateEventA(nullptr, FALSE, FALSE, names.request.c_str());
    if (!createdFresh(objects.request, names.request)) return false;
    objects.result = CreateEventA(nullptr, FALSE, FALSE, names.result.c_str());
    return createdFresh(objects.result, names.result);
}

struct InputWatch {
    const HostileOptions* options;
    PeerObjects* objects;
    HANDLE quit;
};

// Sets the quit event once standard input reaches its end: the tests close it to stop
// us. With --cut command, each line "cut" cuts the file and is answered "cut" (or "not
// cut") on standard output.
DWORD WINAPI watchInput(void* context) {
    const InputWatch& watch = *static_cast<const InputWatch*>(context);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string said;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
        said.append(buffer, got);
        for (std::size_t end = said.find('\n'); end != std::string::npos; end = said.find('\n')) {
            const std::string line = said.substr(0, end);
            said.erase(0, end + 1);
            if (line != "cut" || watch.options->cut != HostileOptions::Cut::OnCommand) continue;
            watch.objects->blockReadable = false;
            const bool cut = cutFile(*watch.options->file, watch.objects->file);
            std::fputs(cut ? "cut\n" : "not cut\n", stdout);
            std::fflush(stdout);
        }
    }
    SetEvent(watch.quit);
    return 0;
}

// Answers every request with an empty reply and result code 0 while the block can be
// touched; once it cannot, only signals the answer, so that the client reads the block.
bool serve(const HostileOptions& options, PeerObjects& objects, HANDLE quit) {
    const HANDLE waitOn[] = {quit, objects.request};
    for (;;) {
        if (WaitForMultipleObjects(2, waitOn, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return true;
        if (options.cut == HostileOptions::Cut::OnRequest && objects.blockReadable) {
            objects.blockReadable = false;
            if (!cutFile(*options.file, objects.file)) return false;
        }
        if (objects.blockReadable) {
            storeField(objects.view, kDataSizeOffset, 0);
            storeField(objects.view, kResultCodeOffset, 0);
        }
        SetEvent(objects.result);
    }
}

int run(const HostileOptions& options) {
    PeerObjects objects;
    if (!createObjects(options, objects)) return 1;
    if (options.cut == HostileOptions::Cut::AtStart) {
        objects.blockReadable = false;
        if (!cutFile(*options.file, objects.file)) return 1;
    }

    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    InputWatch watch{&options, &objects, quit};
    HANDLE watcher =
        quit != nullptr ? CreateThread(nullptr, 0, watchInput, &watch, 0, nullptr) : nullptr;
    if (watcher == nullptr) {
        fail("cannot watch standard input");
        return 1;
    }
    CloseHandle(watcher);

    // Binary mode: the line says "ready" and a line feed, not a carriage return too.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const bool served = serve(options, objects, quit);
    CloseHandle(quit);
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHostileUsage, stdout);
        return 0;
    }
    std::string error;
    const auto options =
        parseHostileOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "hostile-peer: %s\n%s", error.c_str(), kHostileUsage);
        return 2;
    }
    const int status = run(*options);
    if (options->file) DeleteFileA(options->file->c_str());
    return status;
}
