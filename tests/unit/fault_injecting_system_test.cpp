// The fault-injecting wrapper fails exactly the calls it is told to, with the results
// Windows gives for such a failure, changes nothing in the system below for a failed
// acquire or query, and still gives back what a failed release was asked to give back.
#include "platform/fault_injecting_system.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/emulated/emulated_system.h"

namespace {

using Op = FaultInjectingSystem::Operation;

// A session with one of everything the operations act on.
void furnish(EmulatedSystem& system) {
    system.setWineVersion("8.0");
    system.setRegistryString("Software\\K", "V", "text");
    system.addProcess({u"engine.exe", "C:\\Games\\engine.exe", 500, true, true, true});
    system.createMutex("M");
    system.createEvent("E", false, true);
    system.createFileMapping("F", 64)[0] = std::byte{'c'};
    system.addFile("C:\\f.cfg", "contents");
    system.addFile(u"C:\\\u0418.cfg", "wide");
    system.setOwnWinePrefix("/home/p/.wine");
    system.setHostViewReadable(true);
    system.addHostDirectory("/home/p/.wine", HostFileId{1, 2});
    EmulatedSystem::HostProcessSetup host;
    host.pid = 7;
    host.argv0 = "/opt/lc2e";
    host.environment = {{"HOME", "/home/p"}};
    host.sockets = {9};
    system.addHostProcess(host);
    system.addHostFile("/proc/net/tcp", "sockets");
    system.setOwnProgramHostPath("/q/quenlark.exe");
    system.setHostFileOwner("/home/p/.wine", {1000, 0755});
    system.listenOnTcp(20001, {EmulatedSystem::TcpPeer::Behaviour::Answer, "reply", 0});
}

// The releasing operations, whose failures the release test below proves.
const std::vector<Op> kReleases = {Op::CloseHandle, Op::UnmapView, Op::ReleaseMutex,
                                   Op::RegCloseKey};

TEST(FaultInjectingSystem, FailsOnlyTheNthCallCountedFromNow) {
    EmulatedSystem system;
    furnish(system);
    FaultInjectingSystem faults(system);

    const Handle before = faults.openMutex(win::kMutexAllAccess, false, "M");
    EXPECT_NE(before, Handle::Null);
    faults.failCall(Op::OpenMutex, 2);
    const Handle second = faults.openMutex(win::kMutexAllAccess, false, "M");
    const Handle third = faults.openMutex(win::kMutexAllAccess, false, "M");
    const Handle fourth = faults.openMutex(win::kMutexAllAccess, false, "M");
    EXPECT_NE(second, Handle::Null);
    EXPECT_EQ(third, Handle::Null);
    EXPECT_NE(fourth, Handle::Null);
    faults.failCall(Op::OpenMutex, 1);
    EXPECT_EQ(faults.openMutex(win::kMutexAllAccess, false, "M"), Handle::Null);
    EXPECT_EQ(faults.lastError(), 2u);  // as if the object had just gone
    EXPECT_EQ(faults.callCount(Op::OpenMutex), 5);
    EXPECT_EQ(faults.callCount(Op::OpenEvent), 0);
    EXPECT_EQ(faults.failuresInjected(), 2);
    EXPECT_EQ(system.openHandleCount(), 3u);  // the failed open reached nothing

    for (const Handle handle : {before, second, fourth}) EXPECT_TRUE(faults.closeHandle(handle));
    EXPECT_THROW(faults.failCall(Op::OpenMutex, 0), std::invalid_argument);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(FaultInjectingSystem, EveryCallCanBeMadeToFail) {
    EmulatedSystem system;
    furnish(system);
    FaultInjectingSystem faults(system);
    faults.failEveryCall(Op::Snapshot);
    EXPECT_EQ(faults.snapshotProcesses(), std::nullopt);
    EXPECT_EQ(faults.snapshotProcesses(), std::nullopt);
    EXPECT_EQ(faults.callCount(Op::Snapshot), 2);
    EXPECT_EQ(system.snapshotProcesses()->size(), 1u);
}

// One acquiring or querying operation: `call` makes it through the wrapper, checks the
// result against a failure (`failed`) or a success, and gives back what it opened.
struct AcquireCase {
    Op operation;
    std::function<void(SystemApi&, bool failed)> call;
};

Handle open(SystemApi& system, Op kind) {
    switch (kind) {
        case Op::OpenMutex: return system.openMutex(win::kMutexAllAccess, false, "M");
        case Op::OpenEvent: return system.openEvent(win::kEventAllAccess, false, "E");
        case Op::OpenFileMapping: return system.openFileMapping(win::kFileMapAllAccess, false, "F");
        default: return system.openProcess(win::kProcessQueryLimitedInformation, false, 500);
    }
}

std::vector<AcquireCase> acquireCases() {
    auto registryCall = [](Op op) {
        return [op](SystemApi& system, bool failed) {
            RegKey key = static_cast<RegKey>(1);
            const bool creates = op == Op::RegCreateKey;
            const std::int32_t status =
                creates
                    ? system.regCreateKey("Software\\K", 0, win::kKeyRead | win::kKeySetValue, key)
                    : system.regOpenKey("Software\\K", 0, win::kKeyRead, key);
            EXPECT_EQ(status, failed ? win::kErrorAccessDenied : win::kSuccess);
            EXPECT_EQ(key == RegKey::Null, failed);
            if (key != RegKey::Null) system.regCloseKey(key);
        };
    };
    auto keyCall = [](Op op) {
        return [op](SystemApi& system, bool failed) {
            RegKey key = RegKey::Null;
            ASSERT_EQ(system.regOpenKey("Software\\K", 0, win::kKeyRead | win::kKeySetValue, key),
                      win::kSuccess);
            std::array<std::uint8_t, 16> buffer{};
            std::uint32_t size = buffer.size();
            const std::int32_t status =
                op == Op::RegQueryValue
                    ? system.regQueryValue(key, "V", nullptr, buffer.data(), &size)
                    : system.regSetValue(key, "W", win::kRegSz, buffer.data(), 1);
            EXPECT_EQ(status, failed ? win::kErrorAccessDenied : win::kSuccess);
            system.regCloseKey(key);
        };
    };
    auto objectOpen = [](Op op) {
        return [op](SystemApi& system, bool failed) {
            const Handle handle = open(system, op);
            EXPECT_EQ(handle == Handle::Null, failed);
            if (handle != Handle::Null) system.closeHandle(handle);
        };
    };
    return {
        {Op::RegOpenKey, registryCall(Op::RegOpenKey)},
        {Op::RegCreateKey, registryCall(Op::RegCreateKey)},
        {Op::RegQueryValue, keyCall(Op::RegQueryValue)},
        {Op::RegSetValue, keyCall(Op::RegSetValue)},
        {Op::Snapshot,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.snapshotProcesses().has_value(), !failed);
         }},
        {Op::OpenProcess,
         [](SystemApi& system, bool failed) {
             const Handle process = open(system, Op::OpenProcess);
             EXPECT_EQ(process == Handle::Null, failed);
             // As for a process that has just ended.
             if (failed) {
                 EXPECT_EQ(system.lastError(), 87u);
             }
             if (process != Handle::Null) system.closeHandle(process);
         }},
        {Op::OpenMutex, objectOpen(Op::OpenMutex)},
        {Op::OpenEvent, objectOpen(Op::OpenEvent)},
        {Op::OpenFileMapping, objectOpen(Op::OpenFileMapping)},
        {Op::QueryImageName,
         [](SystemApi& system, bool failed) {
             const Handle process = open(system, Op::OpenProcess);
             std::array<char, win::kMaxPath> buffer{};
             std::uint32_t size = win::kMaxPath;
             EXPECT_EQ(system.queryFullProcessImageName(process, 0, buffer, size), !failed);
             EXPECT_EQ(size, failed ? win::kMaxPath : 19u);
             system.closeHandle(process);
         }},
        {Op::QueryImageNameWide,
         [](SystemApi& system, bool failed) {
             const Handle process = open(system, Op::OpenProcess);
             std::array<char16_t, win::kMaxPath> buffer{};
             std::uint32_t size = win::kMaxPath;
             EXPECT_EQ(system.queryFullProcessImageNameWide(process, 0, buffer, size), !failed);
             EXPECT_EQ(size, failed ? win::kMaxPath : 19u);
             system.closeHandle(process);
         }},
        {Op::MapView,
         [](SystemApi& system, bool failed) {
             const Handle mapping = open(system, Op::OpenFileMapping);
             const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
             EXPECT_EQ(static_cast<bool>(view), !failed);
             EXPECT_EQ(view.size == 0, failed);
             if (view) system.unmapViewOfFile(view.address);
             system.closeHandle(mapping);
         }},
        {Op::CopyFromView,
         [](SystemApi& system, bool failed) {
             const Handle mapping = open(system, Op::OpenFileMapping);
             const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
             std::array<std::byte, 4> copy{};
             EXPECT_EQ(system.copyFromView(view.address, copy), !failed);
             EXPECT_EQ(copy[0], failed ? std::byte{0} : std::byte{'c'});
             system.unmapViewOfFile(view.address);
             system.closeHandle(mapping);
         }},
        {Op::CopyToView,
         [](SystemApi& system, bool failed) {
             const Handle mapping = open(system, Op::OpenFileMapping);
             const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
             const std::array<std::byte, 1> letter{std::byte{'x'}};
             EXPECT_EQ(system.copyToView(view.address + 8, letter), !failed);
             EXPECT_EQ(view.address[8], failed ? std::byte{0} : std::byte{'x'});
             view.address[8] = std::byte{0};
             system.unmapViewOfFile(view.address);
             system.closeHandle(mapping);
         }},
        // The event is signalled and auto-reset: a failed wait must not consume it.
        {Op::WaitForSingle,
         [](SystemApi& system, bool failed) {
             const Handle event = open(system, Op::OpenEvent);
             EXPECT_EQ(system.waitForSingleObject(event, 0),
                       failed ? win::kWaitFailed : win::kWaitObject0);
             system.closeHandle(event);
         }},
        {Op::WaitForMultiple,
         [](SystemApi& system, bool failed) {
             const std::array<Handle, 2> both = {open(system, Op::OpenMutex),
                                                 open(system, Op::OpenEvent)};
             EXPECT_EQ(system.waitForMultipleObjects(both, true, 0),
                       failed ? win::kWaitFailed : win::kWaitObject0);
             if (!failed) system.releaseMutex(both[0]);
             for (const Handle handle : both) system.closeHandle(handle);
         }},
        {Op::SetEvent,
         [](SystemApi& system, bool failed) {
             const Handle event = open(system, Op::OpenEvent);
             system.waitForSingleObject(event, 0);  // consumes the signal
             EXPECT_EQ(system.setEvent(event), !failed);
             EXPECT_EQ(system.waitForSingleObject(event, 0),
                       failed ? win::kWaitTimeout : win::kWaitObject0);
             system.closeHandle(event);
         }},
        {Op::ResetEvent,
         [](SystemApi& system, bool failed) {
             const Handle event = open(system, Op::OpenEvent);
             EXPECT_EQ(system.resetEvent(event), !failed);
             EXPECT_EQ(system.waitForSingleObject(event, 0),
                       failed ? win::kWaitObject0 : win::kWaitTimeout);
             system.closeHandle(event);
         }},
        {Op::WideToUtf8,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.wideToUtf8(u"engine.exe"),
                       failed ? std::nullopt : std::optional<std::string>("engine.exe"));
         }},
        {Op::AnsiToWide,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.ansiToWide("engine.exe"),
                       failed ? std::nullopt : std::optional<std::u16string>(u"engine.exe"));
         }},
        {Op::AnsiToWideStrict,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.ansiToWideStrict("engine.exe"),
                       failed ? std::nullopt : std::optional<std::u16string>(u"engine.exe"));
         }},
        {Op::ReadFile,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.readFile("C:\\f.cfg"),
                       failed ? std::nullopt : std::optional<std::string>("contents"));
         }},
        {Op::ReadFileWide,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.readFileWide(u"C:\\\u0418.cfg"),
                       failed ? std::nullopt : std::optional<std::string>("wide"));
         }},
        {Op::WriteNewFile,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.writeNewFile(u"C:\\new.txt", "new"),
                       failed ? static_cast<std::uint32_t>(win::kErrorAccessDenied) : 0u);
             EXPECT_EQ(system.readFile("C:\\new.txt"),
                       failed ? std::nullopt : std::optional<std::string>("new"));
         }},
        {Op::MoveFileReplacing,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.moveFileReplacing(u"C:\\f.cfg", u"C:\\g.cfg"),
                       failed ? static_cast<std::uint32_t>(win::kErrorAccessDenied) : 0u);
             EXPECT_EQ(system.readFile("C:\\f.cfg"),
                       failed ? std::optional<std::string>("contents") : std::nullopt);
         }},
        {Op::RemoveFile,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.deleteFile(u"C:\\f.cfg"),
                       failed ? static_cast<std::uint32_t>(win::kErrorAccessDenied) : 0u);
             EXPECT_EQ(system.readFile("C:\\f.cfg"),
                       failed ? std::optional<std::string>("contents") : std::nullopt);
         }},
        {Op::WineVersion,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.wineVersion(),
                       failed ? std::nullopt : std::optional<std::string>("8.0"));
         }},
        {Op::OwnWinePrefix,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.ownWinePrefix(),
                       failed ? std::nullopt : std::optional<std::string>("/home/p/.wine"));
         }},
        {Op::HostFileId,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.hostFileId("/home/p/.wine"),
                       failed ? std::nullopt : std::optional<HostFileId>(HostFileId{1, 2}));
         }},
        {Op::HostFileOwner,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(
                 system.hostFileOwner("/home/p/.wine"),
                 failed ? std::nullopt : std::optional<HostFileOwner>(HostFileOwner{1000, 0755}));
         }},
        {Op::HostReadFile,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.hostReadFile("/proc/net/tcp", 4),
                       failed ? std::nullopt : std::optional<HostFileRead>({"sock", true}));
         }},
        {Op::HostListFolder,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.hostListFolder("/proc/7"),
                       failed ? std::nullopt
                              : std::optional<std::vector<std::string>>(
                                    {"cmdline", "environ", "fd", "fdinfo"}));
         }},
        {Op::HostLinkTarget,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.hostLinkTarget("/proc/net/tcp"),
                       failed ? std::nullopt : std::optional<std::string>("/proc/net/tcp"));
         }},
        {Op::OwnProgramHostPath,
         [](SystemApi& system, bool failed) {
             EXPECT_EQ(system.ownProgramHostPath(),
                       failed ? std::nullopt : std::optional<std::string>("/q/quenlark.exe"));
         }},
        // A failed exchange sends nothing: the peer sees only the one that got through.
        {Op::TcpExchanges,
         [](SystemApi& system, bool failed) {
             const TcpTarget target{LoopbackAddress::Ipv4, 20001};
             const std::vector<TcpExchange> expected =
                 failed ? std::vector<TcpExchange>{}
                        : std::vector<TcpExchange>{{TcpOutcome::Closed, "reply"}};
             EXPECT_EQ(system.tcpExchanges(std::span(&target, 1), "outs 1\n", 64, 1000), expected);
         }},
    };
}

TEST(FaultInjectingSystem, AFailedAcquireOrQueryFailsAsWindowsDoesAndChangesNothing) {
    for (const AcquireCase& c : acquireCases()) {
        SCOPED_TRACE(std::string(FaultInjectingSystem::nameOf(c.operation)));
        ASSERT_FALSE(FaultInjectingSystem::releases(c.operation));
        EmulatedSystem system;
        furnish(system);
        FaultInjectingSystem faults(system);
        faults.failCall(c.operation, 1);
        c.call(faults, true);
        EXPECT_EQ(faults.failuresInjected(), 1);
        // The same call made again finds everything as it was.
        c.call(faults, false);
        EXPECT_EQ(faults.failuresInjected(), 1);
        EXPECT_TRUE(system.nothingOpen());
        EXPECT_EQ(system.mutexOwner("M"), 0u);
        EXPECT_EQ(system.registryValue("Software\\K", "W").has_value(),
                  c.operation == Op::RegSetValue);
        EXPECT_EQ(system.tcpRequests(20001).size(), c.operation == Op::TcpExchanges ? 1u : 0u);
    }
}

TEST(FaultInjectingSystem, EveryOperationThatCanFailHasItsCase) {
    std::set<Op> covered(kReleases.begin(), kReleases.end());
    for (const AcquireCase& c : acquireCases()) {
        EXPECT_TRUE(covered.insert(c.operation).second)
            << FaultInjectingSystem::nameOf(c.operation);
    }
    for (const Op op : FaultInjectingSystem::allOperations()) {
        EXPECT_TRUE(covered.erase(op) == 1) << FaultInjectingSystem::nameOf(op) << " has no case";
    }
    EXPECT_TRUE(covered.empty());
}

TEST(FaultInjectingSystem, AFailedReleaseStillReleasesAndOnlyReportsTheFailure) {
    EmulatedSystem system;
    furnish(system);
    FaultInjectingSystem faults(system);
    for (const Op op : kReleases) {
        EXPECT_TRUE(FaultInjectingSystem::releases(op));
        faults.failCall(op, 1);
    }

    const Handle mutex = faults.openMutex(win::kMutexAllAccess, false, "M");
    ASSERT_EQ(faults.waitForSingleObject(mutex, 0), win::kWaitObject0);
    EXPECT_FALSE(faults.releaseMutex(mutex));
    EXPECT_EQ(system.mutexOwner("M"), 0u);
    EXPECT_FALSE(faults.releaseMutex(mutex));  // nothing left to release

    const Handle mapping = faults.openFileMapping(win::kFileMapAllAccess, false, "F");
    const MappedView view = faults.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    ASSERT_TRUE(view);
    EXPECT_FALSE(faults.unmapViewOfFile(view.address));
    EXPECT_EQ(system.openViewCount(), 0u);
    EXPECT_FALSE(faults.unmapViewOfFile(view.address));

    EXPECT_EQ(system.openHandleCount(), 2u);
    EXPECT_FALSE(faults.closeHandle(mutex));
    EXPECT_EQ(system.openHandleCount(), 1u);
    EXPECT_FALSE(faults.closeHandle(mutex));
    EXPECT_TRUE(faults.closeHandle(mapping));

    RegKey key = RegKey::Null;
    ASSERT_EQ(faults.regOpenKey("Software\\K", 0, win::kKeyRead, key), win::kSuccess);
    EXPECT_EQ(faults.regCloseKey(key), win::kErrorInvalidHandle);
    EXPECT_EQ(system.openKeyCount(), 0u);
    EXPECT_EQ(faults.regCloseKey(key), win::kErrorInvalidHandle);

    EXPECT_EQ(faults.failuresInjected(), 4);
    EXPECT_TRUE(system.nothingOpen());
}

}  // namespace
