/*
 * Starts a peer on the host through a shell command and follows it through files in its folder:
 * `ready` gives its pid and port, `requests` and `accepts` what it has taken. If a step fails,
 * port_ stays 0 and ready() is false.
 */
#include "support/host_lc2e_peer.h"

#include <sstream>

HostLc2ePeer::HostLc2ePeer(const std::vector<std::string>& options, const std::string& name) {
    if (!folder_.ready()) return;
    const std::string& folder = folder_.path();
    // Appended, never prepended to: a literal + string makes MinGW GCC 12 warn (-Wrestrict).
    std::string command =
        std::string("cd ") + shellQuoted(folder) +
        " && mkdir home && printf '\"Game Name\" \"Docking Station\"\\n' >machine.cfg" +
        " && ln -s " + shellQuoted(QUENLARK_LC2E_PEER) + " " + shellQuoted(name) +
        " && HOME=" + shellQuoted(home()) + " " + shellQuoted(folder + "/" + name) +
        " --ready ready --log requests --accepts accepts";
    for (const std::string& option : options) command.append(" ").append(shellQuoted(option));
    // The & puts the whole chain in the background, so a failed mkdir or ln shows only as a
    // `ready` file that never comes.
    command += " </dev/null >/dev/null 2>&1 &";
    if (runOnHost(command) != 0) return;
    // Waiting for the line feed keeps a half-written port, such as 49 of 49152, from being read.
    if (!waitForHostFile(folder + "/ready", "\n", 10000)) return;
    std::istringstream ready(readHostFile(folder + "/ready").value_or(""));
    unsigned pid = 0;
    unsigned port = 0;
    if (ready >> pid >> port) {
        pid_ = pid;
        port_ = static_cast<std::uint16_t>(port);
    }
}

HostLc2ePeer::~HostLc2ePeer() {
    // Pid 0 would make kill signal the shell's whole process group.
    if (pid_ != 0) runOnHost("kill -9 " + std::to_string(pid_) + " 2>/dev/null; true");
}

std::string HostLc2ePeer::requests() const {
    return readHostFile(folder_.path() + "/requests").value_or("");
}

std::size_t HostLc2ePeer::connections() const {
    const std::string accepts = readHostFile(folder_.path() + "/accepts").value_or("");
    std::size_t count = 0;
    for (const char c : accepts) count += c == '\n' ? 1 : 0;
    return count;
}
