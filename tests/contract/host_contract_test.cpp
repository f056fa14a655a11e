// The host beyond the session: which Wine and which prefix, files and folders as a host
// path names them, and TCP exchanges with nothing on the other side. It runs on every
// system with a host half: the model, HostSystem natively, and Win32System under Wine.
// Real Windows has no host to reach: there every host operation answers nothing.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <regex>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "implementations.h"
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "host_fixture.h"
#endif

namespace {

#if defined(_WIN32)
using HostImplementations = ::testing::Types<EmulatedFixture, Win32Fixture>;
#else
using HostImplementations = ::testing::Types<EmulatedFixture, HostFixture>;
#endif

template <typename Fixture>
class HostContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(HostContract, HostImplementations, ImplementationName);

std::optional<HostFileRead> read(std::string bytes, bool cut) {
    return HostFileRead{std::move(bytes), cut};
}

TYPED_TEST(HostContract, FilesAreReadUpToTheBoundWhichSaysWhenTheyHoldMore) {
    if (!this->fixture.hasHost()) {
        EXPECT_EQ(this->system().hostReadFile("/proc/net/tcp", 64), std::nullopt);
        return;
    }
    const std::string directory = this->fixture.hostDirectory();
    this->fixture.writeHostFile(directory + "/port", "20001\n");
    this->fixture.writeHostFile(directory + "/empty", "");
    this->fixture.writeHostFile(directory + "/long", std::string(100000, '7'));

    EXPECT_EQ(this->system().hostReadFile(directory + "/port", 64), read("20001\n", false));
    EXPECT_EQ(this->system().hostReadFile(directory + "/port", 6), read("20001\n", false));
    EXPECT_EQ(this->system().hostReadFile(directory + "/port", 5), read("20001", true));
    EXPECT_EQ(this->system().hostReadFile(directory + "/port", 2), read("20", true));
    EXPECT_EQ(this->system().hostReadFile(directory + "/empty", 64), read("", false));
    EXPECT_EQ(this->system().hostReadFile(directory + "/empty", 0), read("", false));
    EXPECT_EQ(this->system().hostReadFile(directory + "/long", 100000),
              read(std::string(100000, '7'), false));
    EXPECT_EQ(this->system().hostReadFile(directory + "/long", 99999),
              read(std::string(99999, '7'), true));
    EXPECT_EQ(this->system().hostReadFile(directory + "/absent", 64), std::nullopt);
    EXPECT_EQ(this->system().hostReadFile(directory, 64), std::nullopt);
    EXPECT_EQ(this->system().hostReadFile("tmp/port", 64), std::nullopt);
}

TYPED_TEST(HostContract, AFolderListsTheNamesInItAndNothingElseLists) {
    if (!this->fixture.hasHost()) {
        EXPECT_EQ(this->system().hostListFolder("/proc"), std::nullopt);
        return;
    }
    const std::string directory = this->fixture.hostDirectory();
    EXPECT_EQ(this->system().hostListFolder(directory), std::vector<std::string>{});
    this->fixture.writeHostFile(directory + "/port", "20001\n");
    this->fixture.writeHostFile(directory + "/user.cfg", "");

    std::optional<std::vector<std::string>> names = this->system().hostListFolder(directory);
    ASSERT_TRUE(names.has_value());
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"port", "user.cfg"}));
    EXPECT_EQ(this->system().hostListFolder(directory + "/"),
              this->system().hostListFolder(directory));
    EXPECT_EQ(this->system().hostListFolder(directory + "/port"), std::nullopt);
    EXPECT_EQ(this->system().hostListFolder(directory + "/absent"), std::nullopt);
    EXPECT_EQ(this->system().hostListFolder("tmp"), std::nullopt);
}

TYPED_TEST(HostContract, ADirectoryIsKnownByWhatItIsNotHowItIsSpelled) {
    if (!this->fixture.hasHost()) {
        EXPECT_EQ(this->system().hostFileId("/tmp"), std::nullopt);
        return;
    }
    const std::string one = this->fixture.hostDirectory();
    const std::string other = this->fixture.hostDirectory();
    const std::optional<HostFileId> id = this->system().hostFileId(one);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(this->system().hostFileId(one + "/"), id);
    EXPECT_NE(this->system().hostFileId(other), id);
    EXPECT_TRUE(this->system().hostFileId(other).has_value());
    EXPECT_EQ(this->system().hostFileId(one + "/absent"), std::nullopt);
}

// Who owns a host file and its mode: the host tells them; through Wine's Z: drive neither
// can be told, whoever owns the file, and real Windows has no host.
TYPED_TEST(HostContract, AFilesOwnerAndModeAreToldOnlyByTheHostItself) {
    if (!this->fixture.hasHost()) {
        EXPECT_EQ(this->system().hostFileOwner("/tmp"), std::nullopt);
        return;
    }
    const std::string directory = this->fixture.hostDirectory();
    const std::string port = directory + "/port";
    this->fixture.writeHostFile(port, "20001\n");
    std::optional<HostFileOwner> expected;
#if !defined(_WIN32)
    if constexpr (std::is_same_v<TypeParam, HostFixture>) {
        ASSERT_EQ(::chmod(port.c_str(), 0), 0);
        expected = HostFileOwner{static_cast<std::uint32_t>(::getuid()), 0};
    }
#endif
    if constexpr (std::is_same_v<TypeParam, EmulatedFixture>) {
        this->fixture.model().setHostFileOwner(port, {1000, 0});
        expected = HostFileOwner{1000, 0};
    }
    EXPECT_EQ(this->system().hostFileOwner(port), expected);
    EXPECT_EQ(this->system().hostFileOwner(directory + "/absent"), std::nullopt);
}

// Wine says which version it is ("8.0", "9.0-rc1") and which prefix this process runs in,
// as a host directory that can be reached; the model, like Windows, is not Wine.
TYPED_TEST(HostContract, OnlyWineTellsItsVersionAndThePrefixThisRunsIn) {
    const std::optional<std::string> version = this->system().wineVersion();
    const std::optional<std::string> prefix = this->system().ownWinePrefix();
    if (!this->fixture.runsOnWine()) {
        EXPECT_EQ(version, std::nullopt);
        EXPECT_EQ(prefix, std::nullopt);
        return;
    }
    ASSERT_TRUE(version.has_value());
    EXPECT_TRUE(std::regex_search(*version, std::regex("^[0-9]+\\.[0-9]+"))) << *version;
    // Without drive Z: (a prefix can have it removed) Wine names its prefix in a form that
    // says nothing of where it is on the host.
    if (!this->fixture.hasHost()) return;
    ASSERT_TRUE(prefix.has_value());
    EXPECT_TRUE(prefix->starts_with("/")) << *prefix;
    EXPECT_TRUE(this->system().hostFileId(*prefix).has_value()) << *prefix;
}

TYPED_TEST(HostContract, APathThatIsNoLinkLeadsToItselfAndAnAbsentOneNowhere) {
    if (!this->fixture.hasHost()) {
        EXPECT_EQ(this->system().hostLinkTarget("/tmp"), std::nullopt);
        return;
    }
    const std::string directory = this->fixture.hostDirectory();
    this->fixture.writeHostFile(directory + "/file", "x");
    EXPECT_EQ(this->system().hostLinkTarget(directory + "/file"),
              std::optional<std::string>(directory + "/file"));
    EXPECT_EQ(this->system().hostLinkTarget(directory), std::optional<std::string>(directory));
    EXPECT_EQ(this->system().hostLinkTarget(directory + "/absent"), std::nullopt);
    EXPECT_EQ(this->system().hostLinkTarget("tmp/file"), std::nullopt);
}

TYPED_TEST(HostContract, ThisProgramsOwnFileIsAHostPathOfAWindowsProgram) {
    if (!this->fixture.hasHost() && !this->fixture.runsOnWine()) {
        EXPECT_EQ(this->system().ownProgramHostPath(), std::nullopt);
        return;
    }
    if (!this->fixture.hasHost()) {
        // Wine without drive Z: still knows the program's host path, which then cannot be
        // read through Z:.
        const std::optional<std::string> program = this->system().ownProgramHostPath();
        ASSERT_TRUE(program.has_value());
        EXPECT_TRUE(program->starts_with('/') && program->ends_with(".exe")) << *program;
        EXPECT_EQ(this->system().hostReadFile(*program, 2), std::nullopt);
        return;
    }
    this->fixture.hostDirectory();
    const std::optional<std::string> program = this->system().ownProgramHostPath();
    ASSERT_TRUE(program.has_value());
    EXPECT_TRUE(program->starts_with('/')) << *program;
    // A Windows program, but natively the test program itself.
    const bool native = std::string_view(TypeParam::kName) == "Host";
    EXPECT_EQ(program->ends_with(".exe"), !native) << *program;
    EXPECT_EQ(this->system().hostReadFile(*program, 2), (HostFileRead{native ? "\x7f"
                                                                               "E"
                                                                             : "MZ",
                                                                      true}));
    EXPECT_EQ(this->system().hostLinkTarget(*program), program);
}

TYPED_TEST(HostContract, NothingListeningRefusesEachExchangeInItsOwnPlace) {
    const std::uint16_t port = this->fixture.closedTcpPort();
    // Winsock on Windows answers a reset by sending its SYN again, some times over, before
    // it gives up ("Winsock TCP Connection Performance to Unused Ports", Microsoft KB
    // 175523). How long that takes on today's Windows nobody here has measured: there the
    // bound is wide and the time is recorded with the results.
    std::uint32_t limitMs = 2000;
#if defined(_WIN32)
    const bool onWindows = std::is_same_v<TypeParam, Win32Fixture> && !this->fixture.runsOnWine();
    if (onWindows) limitMs = 20000;
    const ULONGLONG started = GetTickCount64();
#endif
    const std::vector<TcpTarget> targets = {{LoopbackAddress::Ipv4, port},
                                            {LoopbackAddress::Ipv4, port}};
    const std::vector<TcpExchange> answers =
        this->system().tcpExchanges(targets, "outs \"DiagnosticTest\"\nrscr\n", 1024, limitMs);
#if defined(_WIN32)
    if (onWindows) {
        ::testing::Test::RecordProperty("windows_refused_after_ms",
                                        std::to_string(GetTickCount64() - started));
    }
#endif
    EXPECT_EQ(answers,
              (std::vector<TcpExchange>{{TcpOutcome::Refused, ""}, {TcpOutcome::Refused, ""}}));
    EXPECT_EQ(this->system().tcpExchanges({}, "rscr\n", 1024, 2000), std::vector<TcpExchange>{});
}

const std::string kRequest = "outs \"DiagnosticTest\"\nrscr\n";

// Each way a peer can leave an exchange, side by side in one call, each answer in its own
// place. A reset before any reply reads as the close it stands for, whichever call of the
// exchange meets it.
TYPED_TEST(HostContract, EachExchangeEndsAsItsPeerLeavesIt) {
    struct Case {
        TcpPeerKind kind;
        TcpExchange answer;
    };
    const Case cases[] = {
        {TcpPeerKind::Answer, {TcpOutcome::Closed, kTcpPeerReply}},
        {TcpPeerKind::Close, {TcpOutcome::Closed, ""}},
        {TcpPeerKind::Reset, {TcpOutcome::Closed, ""}},
        {TcpPeerKind::Silent, {TcpOutcome::TimedOut, ""}},
        {TcpPeerKind::TooLong, {TcpOutcome::TooLong, std::string(1000, 'x')}},
        {TcpPeerKind::Answer, {TcpOutcome::Closed, kTcpPeerReply}},
    };
    std::vector<TcpTarget> targets;
    std::vector<TcpExchange> expected;
    for (const Case& c : cases) {
        targets.push_back({LoopbackAddress::Ipv4, this->fixture.tcpPeer(c.kind)});
        expected.push_back(c.answer);
    }
    // Silent ones wait out the one deadline together, not one each.
    const TcpTarget silent = targets[3];
    targets.insert(targets.end(), 9, silent);
    expected.insert(expected.end(), 9, {TcpOutcome::TimedOut, ""});

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(this->system().tcpExchanges(targets, kRequest, 1000, 500), expected);
    const auto took = std::chrono::steady_clock::now() - started;
    if constexpr (!std::is_same_v<TypeParam, EmulatedFixture>) {
        EXPECT_GE(took, std::chrono::milliseconds(500));
        EXPECT_LT(took, std::chrono::milliseconds(2500));
    }
    // The request went whole to each peer (the silent ones here take it unread).
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].kind == TcpPeerKind::Silent) continue;
        EXPECT_EQ(this->fixture.tcpRequests(targets[i].port), kRequest) << i;
    }
}

// A reset alone, again and again, once the request is read and before: whether it meets
// the send, the wait or the receive, it is a close.
TYPED_TEST(HostContract, AResetBeforeAnyReplyIsAlwaysAClose) {
    for (const TcpPeerKind kind : {TcpPeerKind::Reset, TcpPeerKind::ResetAtOnce}) {
        const TcpTarget target{LoopbackAddress::Ipv4, this->fixture.tcpPeer(kind)};
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(this->system().tcpExchanges(std::span(&target, 1), kRequest, 1000, 2000),
                      (std::vector<TcpExchange>{{TcpOutcome::Closed, ""}}))
                << static_cast<int>(kind) << " " << round;
        }
    }
}

// More targets than are open at once: the rest start as slots come free, and those whose
// turn comes after the deadline do not start at all. Past the 64 that one Winsock select
// holds, on every system.
TYPED_TEST(HostContract, ExchangesPastTheSlotsStartAsOthersEndOrNotAtAll) {
    const TcpTarget silent{LoopbackAddress::Ipv4, this->fixture.tcpPeer(TcpPeerKind::Silent)};
    const TcpTarget answering{LoopbackAddress::Ipv4, this->fixture.tcpPeer(TcpPeerKind::Answer)};
    std::vector<TcpTarget> targets(kTcpExchangesAtOnce, silent);
    targets.push_back(answering);
    targets.push_back(silent);

    std::vector<TcpExchange> expected(kTcpExchangesAtOnce, {TcpOutcome::TimedOut, ""});
    expected.resize(kTcpExchangesAtOnce + 2, {TcpOutcome::NotStarted, ""});
    EXPECT_EQ(this->system().tcpExchanges(targets, kRequest, 1024, 300), expected);
    EXPECT_EQ(this->fixture.tcpRequests(answering.port), "");

    // With an answering peer among the first, its slot comes free for the next in time.
    std::vector<TcpTarget> freed(kTcpExchangesAtOnce - 1, silent);
    freed.insert(freed.begin(), answering);
    freed.push_back(answering);
    std::vector<TcpExchange> answers(kTcpExchangesAtOnce - 1, {TcpOutcome::TimedOut, ""});
    answers.insert(answers.begin(), {TcpOutcome::Closed, kTcpPeerReply});
    answers.push_back({TcpOutcome::Closed, kTcpPeerReply});
    EXPECT_EQ(this->system().tcpExchanges(freed, kRequest, 1024, 1000), answers);
}

}  // namespace
