// engine-emulator: plays the Creatures engine for the tests under Wine. It creates one
// game's IPC objects the way the engine does (the mapping with its header first, then
// the mutex and two auto-reset events), prints "ready" on standard output, and answers
// requests until its standard input closes. Its faults are chosen on the command line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/engine-emulator/caos_reply.h"
#include "tools/engine-emulator/empty_dacl.h"
#include "tools/engine-emulator/emulator_options.h"
#include "wire/shared_memory_block.h"

namespace {

using CreatureConnection::kBlockHeaderSize;

struct EngineObjects {
    HANDLE mapping = nullptr;
    std::byte* view = nullptr;
    std::size_t capacity = 0;  // data bytes that really follow the header
    HANDLE mutex = nullptr;
    HANDLE request = nullptr;
    HANDLE result = nullptr;

    EngineObjects() = default;
    EngineObjects(const EngineObjects&) = delete;
    EngineObjects& operator=(const EngineObjects&) = delete;
    ~EngineObjects() {
        if (view != nullptr) UnmapViewOfFile(view);
        for (HANDLE handle : {mapping, mutex, request, result}) {
            if (handle != nullptr) CloseHandle(handle);
        }
    }
};

// A created object that existed already belongs to another engine (or an emulator left
// over): that would mix two peers, so it counts as a failure.
bool createdFresh(HANDLE handle, const std::string& name) {
    if (handle == nullptr) {
        std::fprintf(stderr, "engine-emulator: cannot create %s (error %lu)\n", name.c_str(),
                     GetLastError());
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "engine-emulator: %s exists already\n", name.c_str());
        return false;
    }
    return true;
}

bool createObjects(const EmulatorOptions& options, EngineObjects& objects) {
    const auto names = CreatureConnection::objectNamesFor(options.game);
    EmptyDacl dacl;
    if (!prepareEmptyDacl(dacl)) {
        std::fprintf(stderr, "engine-emulator: cannot build an empty DACL\n");
        return false;
    }
    // The default security, or none for anybody else when the object is denied.
    auto security = [&dacl](bool denied) { return denied ? &dacl.attributes : nullptr; };

    if (!options.withoutMapping) {
        objects.mapping =
            CreateFileMappingA(INVALID_HANDLE_VALUE, security(options.denyMapping), PAGE_READWRITE,
                               0, options.mappingSize, names.memory.c_str());
        if (!createdFresh(objects.mapping, names.memory)) return false;
        objects.view =
            static_cast<std::byte*>(MapViewOfFile(objects.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (objects.view == nullptr) {
            std::fprintf(stderr, "engine-emulator: cannot map %s\n", names.memory.c_str());
            return false;
        }
        objects.capacity = options.mappingSize - kBlockHeaderSize;
        // A --magic option gives the four bytes as they stand in the block.
        const std::uint32_t magic =
            options.magic ? CreatureConnection::loadField(
                                reinterpret_cast<const std::byte*>(options.magic->data()), 0)
                          : CreatureConnection::kBlockMagic;
        CreatureConnection::storeHeader(
            {objects.view, kBlockHeaderSize + objects.capacity},
            {.magic = magic,
             .processId = options.processId.value_or(GetCurrentProcessId()),
             .resultCode = 0,
             .dataSize = 0,
             .bufferSize =
                 options.bufferSize.value_or(static_cast<std::uint32_t>(objects.capacity)),
             .reserved = 0});
    }
    if (!options.withoutMutex) {
        objects.mutex = CreateMutexA(security(options.denyMutex), FALSE, names.mutex.c_str());
        if (!createdFresh(objects.mutex, names.mutex)) return false;
    }
    // The engine's events reset themselves once a wait has seen them.
    if (!options.withoutRequest) {
        objects.request =
            CreateEventA(security(options.denyRequest), FALSE, FALSE, names.request.c_str());
        if (!createdFresh(objects.request, names.request)) return false;
    }
    if (!options.withoutResult) {
        objects.result =
            CreateEventA(security(options.denyResult), FALSE, FALSE, names.result.c_str());
        if (!createdFresh(objects.result, names.result)) return false;
    }
    if (options.denyProcess && !denyThisProcess(dacl)) {
        std::fprintf(stderr, "engine-emulator: cannot deny access to the process (error %lu)\n",
                     GetLastError());
        return false;
    }
    return true;
}

DWORD WINAPI takeMutexAndEnd(void* mutex) {
    WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);
    return 0;  // ends owning the mutex: it is abandoned
}

bool abandonMutex(HANDLE mutex) {
    HANDLE thread = CreateThread(nullptr, 0, takeMutexAndEnd, mutex, 0, nullptr);
    if (thread == nullptr) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

// Sets the event once standard input reaches its end: the tests close it to stop us.
DWORD WINAPI watchInput(void* quit) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
    }
    SetEvent(static_cast<HANDLE>(quit));
    return 0;
}

void answer(const EmulatorOptions& options, const EngineObjects& objects) {
    std::byte* data = objects.view + CreatureConnection::kDataOffset;
    const std::string request = CreatureConnection::requestInBlock(
        {objects.view, CreatureConnection::kBlockHeaderSize + objects.capacity});

    std::string reply;  // the bytes written back, NUL included where there is one
    if (options.reply) {
        reply = *options.reply + '\0';
    } else if (const auto output = caosReply(request)) {
        reply = *output + '\0';
    }
    const std::size_t written = std::min(reply.size(), objects.capacity);
    std::memcpy(data, reply.data(), written);
    CreatureConnection::storeField(
        objects.view, CreatureConnection::kDataSizeOffset,
        options.replyDataSize.value_or(static_cast<std::uint32_t>(written)));
    CreatureConnection::storeField(objects.view, CreatureConnection::kResultCodeOffset,
                                   static_cast<std::uint32_t>(options.resultCode.value_or(0)));
}

void serve(const EmulatorOptions& options, const EngineObjects& objects, HANDLE quit) {
    std::vector<HANDLE> waitOn{quit};
    if (objects.request != nullptr) waitOn.push_back(objects.request);
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(waitOn.size()), waitOn.data(),
                                                  FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) return;  // told to stop, or the wait failed
        if (options.dieOnRequest) TerminateProcess(GetCurrentProcess(), 3);
        if (options.logRequests) {
            std::fputs("request\n", stdout);
            std::fflush(stdout);
        }
        if (options.neverAnswer || objects.view == nullptr) continue;
        answer(options, objects);
        if (objects.result != nullptr) SetEvent(objects.result);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kEmulatorUsage, stdout);
        return 0;
    }
    std::string error;
    const auto options =
        parseEmulatorOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "engine-emulator: %s\n%s", error.c_str(), kEmulatorUsage);
        return 2;
    }

    EngineObjects objects;
    if (!createObjects(*options, objects)) return 1;
    if (options->abandonMutex && (objects.mutex == nullptr || !abandonMutex(objects.mutex))) {
        std::fprintf(stderr, "engine-emulator: cannot abandon the mutex\n");
        return 1;
    }

    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE watcher =
        quit != nullptr ? CreateThread(nullptr, 0, watchInput, quit, 0, nullptr) : nullptr;
    if (watcher == nullptr) {
        std::fprintf(stderr, "engine-emulator: cannot watch standard input\n");
        return 1;
    }
    CloseHandle(watcher);

    // Binary mode: the line says "ready" and a line feed, not a carriage return too.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    serve(*options, objects, quit);
    CloseHandle(quit);
    return 0;
}
