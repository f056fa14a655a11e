// The host system beyond the session, on this machine: a real stand-in for lc2e (its
// process, environment, sockets and port) and real files. Its TCP exchanges are cases of
// the host contract (tests/contract/host_contract_test.cpp).
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diagnostics/host_proc.h"
#include "diagnostics/loopback_listeners.h"
#include "platform/host/host_system.h"
#include "tests/support/native_lc2e_peer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The peer under a name that no search for lc2e takes for the engine: on this shared
// machine another tool's search would otherwise send it CAOS too.
const std::string kPeerName = "caos-peer";

TEST(HostBeyondTheSession, IsNotWineAndRunsInNoPrefix) {
    HostSystem host;
    EXPECT_EQ(host.wineVersion(), std::nullopt);
    EXPECT_EQ(host.ownWinePrefix(), std::nullopt);
}

// What /proc says of a real process, through the host's files: its first argument, its
// environment and its listening socket.
TEST(HostBeyondTheSession, SeesTheProcessItsEnvironmentAndItsListeningSocket) {
    NativeLc2ePeer peer({}, kPeerName);
    ASSERT_TRUE(peer.ready());
    HostSystem host;

    const std::optional<std::vector<HostProcess>> processes = hostProcesses(host);
    ASSERT_TRUE(processes.has_value());
    const auto listed = std::find_if(processes->begin(), processes->end(),
                                     [&](const HostProcess& p) { return p.pid == peer.pid(); });
    ASSERT_NE(listed, processes->end());
    EXPECT_EQ(listed->argv0, peer.folder() + "/" + kPeerName);

    const std::optional<HostFileRead> environment = hostProcessEnvironment(host, peer.pid());
    ASSERT_TRUE(environment.has_value());
    EXPECT_FALSE(environment->cut);
    EXPECT_EQ(environmentValue(*environment, "HOME"),
              (EnvironmentValue{EnvironmentValue::State::Set, peer.home()}));
    EXPECT_EQ(environmentValue(*environment, "HOM").state, EnvironmentValue::State::NotSet);
    EXPECT_EQ(environmentValue(*environment, "WINEPREFIX").state, EnvironmentValue::State::NotSet);

    const std::vector<TcpListener> listeners = hostLoopbackListeners(host);
    std::vector<std::uint64_t> inodes;
    for (const TcpListener& listener : listeners) inodes.push_back(listener.inode);
    const std::optional<std::vector<std::uint64_t>> sockets =
        hostProcessSockets(host, peer.pid(), inodes);
    ASSERT_TRUE(sockets.has_value());
    EXPECT_EQ(ownListener(listeners, *sockets, peer.port()),
              (OwnListener{OwnListener::Reach::Reached, {LoopbackAddress::Ipv4, peer.port()}}));
    // This process holds no socket listening there.
    const std::optional<std::vector<std::uint64_t>> mine =
        hostProcessSockets(host, static_cast<std::uint32_t>(::getpid()), inodes);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(ownListener(listeners, *mine, peer.port()).reach, OwnListener::Reach::NotOwned);

    EXPECT_EQ(host.hostReadFile(peer.home() + "/.creaturesengine/port", 64),
              (HostFileRead{std::to_string(peer.port()) + "\n", false}));
}

// A file this process holds open has an inode that a socket's number may equal: its link
// leads to a file, so it is never taken for a socket.
TEST(HostBeyondTheSession, ADescriptorOfAFileIsNoSocketWhateverItsInode) {
    NativeLc2ePeer scratch({"--no-port-file"});
    ASSERT_FALSE(scratch.folder().empty());
    const std::string path = scratch.folder() + "/held";
    std::ofstream(path) << "x";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    HostSystem host;

    EXPECT_EQ(hostProcessSockets(host, static_cast<std::uint32_t>(::getpid()),
                                 {static_cast<std::uint64_t>(status.st_ino)}),
              std::vector<std::uint64_t>{});
    EXPECT_TRUE(host.hostFileId("/proc/self/fd/" + std::to_string(fd)).has_value());
    ::close(fd);
}

TEST(HostBeyondTheSession, AGoneProcessHasNoEnvironmentOrSockets) {
    std::uint32_t pid = 0;
    {
        NativeLc2ePeer peer({}, kPeerName);
        ASSERT_TRUE(peer.ready());
        pid = peer.pid();
    }
    HostSystem host;
    EXPECT_EQ(hostProcessEnvironment(host, pid), std::nullopt);
    EXPECT_EQ(hostProcessSockets(host, pid, {1}), std::nullopt);
}

TEST(HostBeyondTheSession, FileReadsAreBoundedAndOnlyOfRegularFiles) {
    NativeLc2ePeer scratch({"--no-port-file"});  // only for its folder
    ASSERT_FALSE(scratch.folder().empty());
    const std::string folder = scratch.folder();
    std::ofstream(folder + "/long", std::ios::binary) << std::string(100000, '7');
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    HostSystem host;

    EXPECT_EQ(host.hostReadFile(folder + "/long", 10), (HostFileRead{std::string(10, '7'), true}));
    EXPECT_EQ(host.hostReadFile(folder + "/long", 1 << 20),
              (HostFileRead{std::string(100000, '7'), false}));
    // A FIFO with no writer would block; a directory is not a file; a relative path
    // names nothing on the host.
    const auto start = Clock::now();
    EXPECT_EQ(host.hostReadFile(folder + "/fifo", 10), std::nullopt);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(host.hostFileId(folder + "/fifo"), std::nullopt);
    EXPECT_EQ(host.hostReadFile(folder, 10), std::nullopt);
    EXPECT_EQ(host.hostReadFile("proc/net/tcp", 10), std::nullopt);
    EXPECT_EQ(host.hostReadFile(folder + "/absent", 10), std::nullopt);
    // The files of /proc report no size and are read all the same.
    const std::optional<HostFileRead> own = host.hostReadFile("/proc/self/cmdline", 1 << 16);
    ASSERT_TRUE(own.has_value());
    EXPECT_FALSE(own->bytes.empty());
}

TEST(HostBeyondTheSession, FileIdentityFollowsLinksAndTellsDirectoriesApart) {
    NativeLc2ePeer scratch({"--no-port-file"});
    ASSERT_FALSE(scratch.folder().empty());
    const std::string folder = scratch.folder();
    fs::create_directory(folder + "/prefix");
    fs::create_directory(folder + "/other");
    fs::create_directory_symlink(folder + "/prefix", folder + "/link");
    HostSystem host;

    const std::optional<HostFileId> prefix = host.hostFileId(folder + "/prefix");
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(host.hostFileId(folder + "/link"), prefix);
    EXPECT_EQ(host.hostFileId(folder + "/prefix/"), prefix);
    EXPECT_NE(host.hostFileId(folder + "/other"), prefix);
    EXPECT_EQ(host.hostFileId(folder + "/absent"), std::nullopt);
}

TEST(HostBeyondTheSession, LinkTargetsFollowEveryLinkOnTheWay) {
    NativeLc2ePeer scratch({"--no-port-file"});
    ASSERT_FALSE(scratch.folder().empty());
    const std::string folder = fs::canonical(scratch.folder()).string();
    fs::create_directory(folder + "/bin");
    std::ofstream(folder + "/bin/wine-real") << "#!/bin/sh\n";
    fs::create_symlink("wine-real", folder + "/bin/wine");
    fs::create_symlink(folder + "/bin/wine", folder + "/loader");
    fs::create_directory_symlink("bin", folder + "/links");
    HostSystem host;

    EXPECT_EQ(host.hostLinkTarget(folder + "/loader"), folder + "/bin/wine-real");
    EXPECT_EQ(host.hostLinkTarget(folder + "/links/wine"), folder + "/bin/wine-real");
    EXPECT_EQ(host.hostLinkTarget(folder + "/bin/wine-real"), folder + "/bin/wine-real");
    EXPECT_EQ(host.hostLinkTarget(folder + "/absent"), std::nullopt);
    EXPECT_EQ(host.hostLinkTarget("bin/wine"), std::nullopt);
    // A process's exe names the program it runs.
    EXPECT_EQ(host.hostLinkTarget("/proc/" + std::to_string(::getpid()) + "/exe"),
              fs::canonical("/proc/self/exe").string());
}

TEST(HostBeyondTheSession, ItsOwnProgramIsTheFileThisProcessRuns) {
    HostSystem host;
    const std::optional<std::string> program = host.ownProgramHostPath();
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(host.hostFileId(*program), host.hostFileId("/proc/self/exe"));
    EXPECT_TRUE(program->ends_with("/quenlark_unit_tests")) << *program;
}

}  // namespace

#endif
