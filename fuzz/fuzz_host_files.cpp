// The host's files that the search beyond the session reads, as any bytes: a port file,
// a user.cfg, /etc/passwd, a process's environment, command line and status, an fdinfo entry, the
// kernel's TCP tables, a bottle.yml and a Flatpak's keyfile. Every parser must take them
// without a crash, and what each gives must be what its input holds; shown in a row, such
// text starts no line of its own.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/host_proc.h"
#include "diagnostics/host_users.h"
#include "diagnostics/launcher_files.h"
#include "diagnostics/lc2e_port.h"
#include "diagnostics/loopback_listeners.h"
#include "diagnostics/shown_row.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider input(bytes, size);
    const bool cut = input.ConsumeBool();
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string text = input.ConsumeRemainingBytesAsString();

    if (const std::optional<std::uint16_t> port = portNumber(text)) {
        FUZZ_CHECK(*port > 0);
        FUZZ_CHECK(text.find(std::to_string(*port)) != std::string::npos);
    }
    if (const std::optional<std::uint16_t> port = userCfgPort(text)) {
        FUZZ_CHECK(*port > 0);
        FUZZ_CHECK(text.find("Port") != std::string::npos);
    }

    const HostFileRead read{text, cut};
    const EnvironmentValue value = environmentValue(read, name);
    if (value.state == EnvironmentValue::State::Set) {
        // The entry name=value stands whole in what was read, at the start or after a zero.
        const std::string entry = name + "=" + value.value;
        const std::size_t at = text.find(entry);
        FUZZ_CHECK(at != std::string::npos);
        FUZZ_CHECK(value.value.find('\0') == std::string::npos);
    }
    FUZZ_CHECK(value.state != EnvironmentValue::State::Unknown || cut);
    if (const std::optional<std::string> argument = firstArgument(read)) {
        FUZZ_CHECK(!argument->empty());
        FUZZ_CHECK(text.starts_with(*argument));
        FUZZ_CHECK(argument->find('\0') == std::string::npos);
    }
    (void)fdinfoInode(text);
    // A user's name stands at the start of a line of the passwd text, before a colon.
    if (const std::optional<std::string> user =
            passwdUserName(text, static_cast<std::uint32_t>(name.size()))) {
        FUZZ_CHECK(!user->empty() && user->find(':') == std::string::npos);
        FUZZ_CHECK(text.starts_with(*user + ":") ||
                   text.find("\n" + *user + ":") != std::string::npos);
    }

    const BottleName bottle = bottleConfigName(read);
    FUZZ_CHECK(bottle.name.has_value() != !bottle.fault.empty());
    FUZZ_CHECK(!bottle.name || (!bottle.name->empty() && text.find("Name:") != std::string::npos));
    std::vector<std::string> granted;
    for (const std::string& entry : flatpakFilesystems(text)) {
        FUZZ_CHECK(!entry.empty() && text.find(entry) != std::string::npos);
        granted.push_back(entry);
    }
    (void)flatpakGrants(granted, "/home/p", "/home/p/" + name);
    if (const std::optional<std::uint32_t> parent = statusParentPid(text)) {
        FUZZ_CHECK(*parent != 0 && text.find("PPid:") != std::string::npos);
    }
    if (const std::optional<std::string> umuRun = umuRunOf(read)) {
        FUZZ_CHECK(umuRun->starts_with('/') && text.find(*umuRun) != std::string::npos);
    }

    // Shown, host text holds no control byte: a line feed in it can start no line of its own.
    const std::string shown = shownText(text, TextKind::Host);
    for (const char byte : shown)
        FUZZ_CHECK(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F);
    FUZZ_CHECK(shown.size() >= text.size());

    std::vector<TcpListener> listeners;
    addLoopbackListeners(text, listeners);
    for (const TcpListener& listener : listeners) FUZZ_CHECK(listener.inode != 0);
    std::vector<std::uint64_t> sockets;
    for (std::size_t i = 0; i < listeners.size(); i += 2) sockets.push_back(listeners[i].inode);
    for (const TcpListener& listener : listeners) {
        const OwnListener own = ownListener(listeners, sockets, listener.port);
        if (own.reach == OwnListener::Reach::Reached) {
            FUZZ_CHECK(own.target.port == listener.port);
        }
    }
    return 0;
}
