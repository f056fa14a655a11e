// Waiting for a child that posix_spawn started to have its new image set up. posix_spawn
// (a clone that shares this process's memory until the child lets go of it) returns from
// inside the child's execve, before the kernel has set the new image's arguments and
// environment: until then /proc/PID/cmdline and /proc/PID/environ read empty, so a
// process list read at once leaves the child out, or finds it without its variables.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace started_image_detail {

// Whether /proc/PID/`file` holds at least one byte.
inline bool readsNonEmpty(pid_t pid, const char* file) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got > 0;
}

// Whether the child has ended; it is left to be reaped by whoever reaps it today.
inline bool hasEnded(pid_t pid) {
    siginfo_t info{};
    info.si_pid = 0;
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

}  // namespace started_image_detail

// The longest wait for a child's image: measured, it is set within 7 ms, idle or loaded.
inline constexpr std::chrono::seconds kStartedImageTimeout{5};

// Waits until the child `pid`, just started with the environment `environment` (null-ended,
// as given to posix_spawn), lists its command line and, unless that environment is empty,
// its environment; or until it has ended. Empty then; after kStartedImageTimeout, a
// sentence that says what was still missing (the child is left running for the caller).
inline std::string waitForStartedImage(pid_t pid, char* const* environment) {
    using namespace started_image_detail;
    const bool withEnvironment = environment != nullptr && environment[0] != nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kStartedImageTimeout;
    for (;;) {
        const bool commandLine = readsNonEmpty(pid, "cmdline");
        const bool variables = !withEnvironment || readsNonEmpty(pid, "environ");
        if ((commandLine && variables) || hasEnded(pid)) return {};
        if (std::chrono::steady_clock::now() >= deadline) {
            return "/proc/" + std::to_string(pid) + (commandLine ? "/environ" : "/cmdline") +
                   " still reads empty " + std::to_string(kStartedImageTimeout.count()) +
                   " s after the child was started, and the child has not ended";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

#endif
