// What the search beyond this session learned of one Linux engine (lc2e): its pid, the
// port its row names, and how the exchange on it went, apart from the row's text.
#pragma once

#include <cstdint>
#include <optional>

enum class LinuxEngineOutcome {
    Answered,            // a reply came and the engine closed the connection
    HomeUnreadable,      // no HOME in its environment
    Ended,               // it ended before its port could be read
    EnvironmentTooLong,  // its environment is longer than can be read, HOME not in it
    NoPortFile,          // no port file and no Port in user.cfg
    UnreadablePortFile,  // a port file that is there but cannot be read
    InvalidPortFile,     // a port file that holds no valid port
    NotItsSocket,        // the port is not one of its own listening sockets; no CAOS sent
    SharedPort,          // another program listens on the port as closely; no CAOS sent
    Unreachable,         // its socket's address cannot be reached from here; no CAOS sent
    Refused,             // the connection was refused
    NotStarted,          // the exchange could not start before the time ran out
    TimedOut,            // no end of the answer within the time-out
    TooLong,             // the answer passed the read limit
    ClosedWithoutReply,  // closed with nothing said
    ExchangeFailed,      // the exchange could not be made
};

// The outcome as the JSON report spells it: "answered", "home-unreadable", ...
const char* linuxEngineOutcomeWord(LinuxEngineOutcome outcome);

struct LinuxEngineFinding {
    std::uint32_t pid = 0;              // the host's pid
    std::optional<std::uint16_t> port;  // the port its row names; none when it is unknown
    LinuxEngineOutcome outcome = LinuxEngineOutcome::ExchangeFailed;

    bool operator==(const LinuxEngineFinding&) const = default;
};
