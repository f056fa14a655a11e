// The engine emulator's command line: which game it plays and which fault it shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EmulatorOptions {
    std::string game = "Docking Station";
    std::uint32_t mappingSize = 1024 * 1024;  // the whole mapping, header included

    // Objects left out (not created at all).
    bool withoutMutex = false;
    bool withoutRequest = false;
    bool withoutResult = false;
    bool withoutMapping = false;

    // Objects (and the process itself) made with an empty DACL, which grants nobody any
    // access: opening them from another process is refused.
    bool denyMutex = false;
    bool denyRequest = false;
    bool denyResult = false;
    bool denyMapping = false;
    bool denyProcess = false;

    // Header faults: a magic other than "c2e@", another process id, a bufferSize that
    // is not the mapping's.
    std::optional<std::string> magic;  // exactly four bytes
    std::optional<std::uint32_t> processId;
    std::optional<std::uint32_t> bufferSize;

    // Answer faults.
    bool neverAnswer = false;                    // requests are taken and never answered
    bool dieOnRequest = false;                   // the process ends itself when a request comes
    std::optional<std::string> reply;            // this text (NUL-terminated) for every request
    std::optional<std::int32_t> resultCode;      // this code for every request
    std::optional<std::uint32_t> replyDataSize;  // this dataSize for every reply

    // A thread takes the mutex and ends without releasing it: the mutex is abandoned
    // while the objects live on.
    bool abandonMutex = false;

    // Each request taken is announced with a line "request" on standard output.
    bool logRequests = false;
};

// Nothing, with `error` set, when the arguments cannot be understood.
std::optional<EmulatorOptions> parseEmulatorOptions(const std::vector<std::string>& arguments,
                                                    std::string& error);

extern const char* const kEmulatorUsage;
