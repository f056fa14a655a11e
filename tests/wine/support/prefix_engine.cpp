#include "support/prefix_engine.h"

#include <windows.h>

namespace {

std::string environmentVariable(const char* name) {
    char value[32768];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// The other prefix, made from this one if it is not there yet.
bool makeOtherPrefix() {
    const std::string other = shellQuoted(otherPrefixPath());
    return runOnHost("[ -f " + other + "/system.reg ] && exit 0; rm -rf " + other + ".partial " +
                     other + " && cp -al \"$WINEPREFIX\" " + other + ".partial && mv " + other +
                     ".partial " + other) == 0;
}

}  // namespace

std::string ownPrefixPath() {
    return environmentVariable("WINEPREFIX");
}

std::string otherPrefixPath() {
    return std::string(QUENLARK_OTHER_WINE_PREFIX);
}

PrefixEngine::PrefixEngine(const std::string& prefix, const std::vector<std::string>& args,
                           const std::vector<std::string>& variables)
    : prefix_(prefix) {
    if (!folder_.ready()) {
        error_ = "no folder for the engine";
        return;
    }
    if (prefix == otherPrefixPath() && !makeOtherPrefix()) {
        error_ = "cannot make the prefix " + prefix;
        return;
    }
    // Its standard input is a FIFO held open by a sleep: the emulator ends when the sleep
    // is ended and the FIFO closes.
    const std::string in = shellQuoted(folder() + "/input");
    // Appended, never prepended to: a literal + string makes MinGW GCC 12 warn (-Wrestrict).
    std::string command = std::string("cd ") + shellQuoted(folder()) + " && cp " +
                          shellQuoted(QUENLARK_ENGINE_EMULATOR_EXE) + " " +
                          shellQuoted(executable()) + " && mkfifo " + in +
                          " && printf '\"Game Name\" \"Docking Station\"\\r\\n' >machine.cfg" +
                          " || exit 1\n" + "WINEPREFIX=" + shellQuoted(prefix);
    // Through env: a quoted NAME=value is no assignment to the shell.
    if (!variables.empty()) command.append(" env");
    for (const std::string& variable : variables) command.append(" ").append(shellQuoted(variable));
    command.append(" wine ").append(shellQuoted(executable()));
    for (const std::string& arg : args) command.append(" ").append(shellQuoted(arg));
    command += " <" + in + " >said 2>&1 &\necho $! >engine.pid\nsleep 120 >" + in +
               " &\necho $! >input.pid";
    if (runOnHost(command) != 0) {
        error_ = "cannot start the engine in " + prefix;
        return;
    }
    // A new prefix's first program starts its wineserver: give it time.
    ready_ = waitForHostFile(folder() + "/said", "ready\n", 30000);
    if (!ready_)
        error_ = "the engine did not get ready; it said: " +
                 readHostFile(folder() + "/said").value_or("");
}

PrefixEngine::~PrefixEngine() {
    // Closing its input ends the emulator; a kill of the pid the shell started is the
    // fallback. Everything of the other prefix ends with its server.
    runOnHost("cd " + shellQuoted(folder()) +
              " && kill $(cat input.pid 2>/dev/null) 2>/dev/null; sleep 0.2; kill -9 "
              "$(cat engine.pid 2>/dev/null) 2>/dev/null; true");
    if (prefix_ == otherPrefixPath()) {
        runOnHost("WINEPREFIX=" + shellQuoted(prefix_) +
                  " wineserver -k; WINEPREFIX=" + shellQuoted(prefix_) + " wineserver -w; true");
    }
}
