// The listening sockets that a connection to 127.0.0.1 reaches, from the kernel's tables.
#include "diagnostics/loopback_listeners.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/emulated/emulated_system.h"
#include "tests/unit/tcp_table_lines.h"

// A listener as a failed expectation shows it.
static void PrintTo(const TcpListener& listener, std::ostream* out) {
    *out << "{port " << listener.port << ", inode " << listener.inode << "}";
}

namespace {

using Listeners = std::vector<TcpListener>;

TEST(LoopbackListeners, EachLineOfTheTableIsTakenOrLeftAsItsAddressStateAndFieldsSay) {
    std::string unended = tcpLine("0100007F", "FFFF", 9);
    unended.pop_back();
    struct Case {
        const char* what;
        std::string table;
        Listeners listeners;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"the heading alone", kTcpHeading, {}},
        {"a heading that reads like a listener is still the heading",
         tcpLine("0100007F", "4E21", 555),
         {}},
        {"127.0.0.1", kTcpHeading + tcpLine("0100007F", "4E21", 555), {{20001, 555}}},
        {"127.0.0.1, big-endian", kTcpHeading + tcpLine("7F000001", "4E21", 555), {{20001, 555}}},
        {"every address", kTcpHeading + tcpLine("00000000", "0016", 777), {{22, 777}}},
        {"the last line without its line end", kTcpHeading + unended, {{65535, 9}}},
        {"every line in order",
         kTcpHeading + tcpLine("0100007F", "4E21", 555) + tcpLine("0A00020F", "4E22", 556) +
             tcpLine("00000000", "4E23", 557),
         {{20001, 555}, {20003, 557}}},
        {"another address", kTcpHeading + tcpLine("0A00020F", "4E21", 555), {}},
        {"127.0.0.2", kTcpHeading + tcpLine("0200007F", "4E21", 555), {}},
        {"connected, not listening", kTcpHeading + tcpLine("0100007F", "4E21", 555, "01"), {}},
        {"time wait", kTcpHeading + tcpLine("0100007F", "4E21", 555, "06"), {}},
        {"no inode", kTcpHeading + tcpLine("0100007F", "4E21", 0), {}},
        {"too few fields",
         kTcpHeading + std::string("   0: 0100007F:4E21 00000000:0000 0A 00000000:00000000 "
                                   "00:00000000 00000000     0        0\n"),
         {}},
        {"no port", kTcpHeading + tcpLine("0100007F", "", 555), {}},
        {"an address without a colon",
         kTcpHeading + std::string("   0: 0100007F4E21 00000000:0000 0A 00000000:00000000 "
                                   "00:00000000 00000000     0        0 555 1\n"),
         {}},
        {"a port that is not hex", kTcpHeading + tcpLine("0100007F", "4G21", 555), {}},
        {"a port past 65535", kTcpHeading + tcpLine("0100007F", "10000", 555), {}},
        {"an inode that is not a number",
         kTcpHeading + std::string("   0: 0100007F:4E21 00000000:0000 0A 00000000:00000000 "
                                   "00:00000000 00000000     0        0 x555 1\n"),
         {}},
        {"a broken line among good ones",
         kTcpHeading + tcpLine("0100007F", "4E21", 555) + "garbage\n\n" +
             tcpLine("0100007F", "4E22", 556),
         {{20001, 555}, {20002, 556}}},
        // IPv6: every address and 127.0.0.1 mapped into IPv6 are reached; ::1 is not.
        {"IPv6 every address",
         kTcpHeading + tcpLine("00000000000000000000000000000000", "4E21", 555),
         {{20001, 555}}},
        {"IPv6 mapped 127.0.0.1",
         kTcpHeading + tcpLine("0000000000000000FFFF00000100007F", "4E21", 555),
         {{20001, 555}}},
        {"IPv6 mapped 127.0.0.1, other word order",
         kTcpHeading + tcpLine("00000000000000000000FFFF0100007F", "4E21", 555),
         {{20001, 555}}},
        {"IPv6 ::1", kTcpHeading + tcpLine("00000000000000000000000001000000", "4E21", 555), {}},
    };
    for (const Case& c : cases) {
        Listeners listeners;
        addLoopbackListeners(c.table, listeners);
        EXPECT_EQ(listeners, c.listeners) << c.what;
    }
}

TEST(LoopbackListeners, ListenersAreAddedAfterThoseAlreadyFound) {
    Listeners listeners = {{22, 777}};
    addLoopbackListeners(kTcpHeading + tcpLine("0100007F", "4E21", 555), listeners);
    EXPECT_EQ(listeners, (Listeners{{22, 777}, {20001, 555}}));
}

TEST(LoopbackListeners, AProcessListensOnAPortOnlyThroughAListenerOfItsOwnOnThatPort) {
    const Listeners listeners = {{22, 777}, {20001, 555}, {20001, 556}};
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sockets;
        std::uint16_t port;
        bool listens;
    };
    const Case cases[] = {
        {"its listener on the port", {3, 555}, 20001, true},
        {"the second listener on the port", {556}, 20001, true},
        {"its listener is on another port", {777}, 20001, false},
        {"another process's listener on the port", {3, 4}, 20001, false},
        {"no sockets", {}, 20001, false},
        {"no listener on the port", {555, 556, 777}, 20002, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listensOn(listeners, c.sockets, c.port), c.listens) << c.what;
    }
    EXPECT_FALSE(listensOn({}, {555}, 20001));
}

TEST(LoopbackListeners, TheHostsTablesAreReadIPv4FirstAndAMissingOneAddsNone) {
    EmulatedSystem system;
    system.setHostViewReadable(true);
    EXPECT_EQ(hostLoopbackListeners(system), Listeners{});

    system.addHostFile("/proc/net/tcp6",
                       kTcpHeading + tcpLine("00000000000000000000000000000000", "4E22", 556));
    EXPECT_EQ(hostLoopbackListeners(system), (Listeners{{20002, 556}}));

    system.addHostFile("/proc/net/tcp", kTcpHeading + tcpLine("0100007F", "4E21", 555));
    EXPECT_EQ(hostLoopbackListeners(system), (Listeners{{20001, 555}, {20002, 556}}));

    system.setHostViewReadable(false);
    EXPECT_EQ(hostLoopbackListeners(system), Listeners{});
}

}  // namespace
