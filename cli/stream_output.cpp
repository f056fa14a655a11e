#include "cli/stream_output.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

void failWritesToClosedPipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool writeAndFlush(std::FILE* stream, std::string_view bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
    const bool flushed = std::fflush(stream) == 0;
    return flushed && std::ferror(stream) == 0;
}

int writeFailureError(int error) {
#ifdef _WIN32
    // The C runtime under Wine leaves EINVAL for a pipe whose reader is gone; the system's
    // own code says what happened.
    const DWORD cause = GetLastError();
    if (cause == ERROR_BROKEN_PIPE || cause == ERROR_NO_DATA) return EPIPE;
#endif
    return error;
}

void reportWriteFailure(std::string_view what, int error) {
    std::string line = "quenlark-report: cannot write ";
    line += what;
    if (error != 0) {
        line += ": ";
        line += std::strerror(error);
    }
    line += "\n";
    // Nothing more can be done when standard error fails too; the exit status still tells.
    writeAndFlush(stderr, line);
}
