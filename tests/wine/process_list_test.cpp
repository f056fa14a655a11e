// The two ways Win32System can list processes: NtQuerySystemInformation must give what
// Toolhelp gives (the same entries, order and names) on the live list, and the records it
// returns are turned into entries, grown into and refused as they should be.
#include "platform/win32/process_list.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_system.h"
#include "support/engine_emulator.h"
#include "support/game_install.h"

namespace {

using Entries = std::vector<ProcessEntry>;
using Key = std::pair<std::uint32_t, std::u16string>;

std::set<Key> keysOf(const Entries& entries) {
    std::set<Key> keys;
    for (const ProcessEntry& entry : entries) keys.insert({entry.pid, entry.exeName});
    return keys;
}

std::string describe(const Entries& entries) {
    std::string text;
    for (const ProcessEntry& entry : entries) {
        std::string name;
        for (char16_t unit : entry.exeName) name += unit < 0x80 ? static_cast<char>(unit) : '?';
        text += "  " + std::to_string(entry.pid) + " " + name + "\n";
    }
    return text;
}

// Why `fromSystem` is not what Toolhelp gave before (`before`) and after (`after`) it,
// allowing only for processes that started or ended between the reads; empty when it is.
// A process that ran through all three reads appears in the same place, under the same
// name; every other entry was there before or after.
std::string differences(const Entries& before, const Entries& fromSystem, const Entries& after) {
    const std::set<Key> beforeKeys = keysOf(before), afterKeys = keysOf(after);
    std::set<Key> throughout;
    for (const Key& key : beforeKeys) {
        if (afterKeys.count(key) != 0) throughout.insert(key);
    }
    std::string why;
    Entries stableToolhelp, stableSystem;
    for (const ProcessEntry& entry : before) {
        if (throughout.count({entry.pid, entry.exeName}) != 0) stableToolhelp.push_back(entry);
    }
    for (const ProcessEntry& entry : fromSystem) {
        const Key key{entry.pid, entry.exeName};
        if (throughout.count(key) != 0) {
            stableSystem.push_back(entry);
        } else if (beforeKeys.count(key) == 0 && afterKeys.count(key) == 0) {
            why += "not listed by Toolhelp before or after: " + describe({entry});
        }
    }
    const auto sameEntry = [](const ProcessEntry& a, const ProcessEntry& b) {
        return a.pid == b.pid && a.exeName == b.exeName;
    };
    if (!std::equal(stableToolhelp.begin(), stableToolhelp.end(), stableSystem.begin(),
                    stableSystem.end(), sameEntry)) {
        why += "the processes that ran throughout differ:\nToolhelp\n" + describe(stableToolhelp) +
               "NtQuerySystemInformation\n" + describe(stableSystem);
    }
    return why;
}

TEST(ProcessList, SystemInformationListsWhatToolhelpListsInItsOrderAndNames) {
    // A process of our own beside this one, so that the list surely holds a started
    // program and a name we know.
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator engine(install.executable(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();

    const SystemInformationQuery query = ntdllSystemInformationQuery();
    ASSERT_NE(query, nullptr);
    const auto before = processesFromToolhelp();
    const auto fromSystem = processesFromSystemInformation(query);
    const auto after = processesFromToolhelp();
    ASSERT_TRUE(before && fromSystem && after);

    EXPECT_EQ(differences(*before, *fromSystem, *after), "")
        << "Toolhelp before\n"
        << describe(*before) << "NtQuerySystemInformation\n"
        << describe(*fromSystem) << "Toolhelp after\n"
        << describe(*after);
    const std::set<Key> listed = keysOf(*fromSystem);
    EXPECT_EQ(listed.count({engine.pid(), u"engine.exe"}), 1u) << describe(*fromSystem);
    EXPECT_EQ(listed.count({GetCurrentProcessId(), u"quenlark_wine_tests.exe"}), 1u)
        << describe(*fromSystem);
}

TEST(ProcessList, Win32SystemListsAnEngineThatEndsAndStopsListingIt) {
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator engine(install.executable(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();
    const std::uint32_t pid = engine.pid();
    Win32System system;
    const auto isEngine = [pid](const ProcessEntry& entry) {
        return entry.pid == pid && entry.exeName == u"engine.exe";
    };

    const auto running = system.snapshotProcesses();
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(std::count_if(running->begin(), running->end(), isEngine), 1);

    engine.stop();
    const auto ended = system.snapshotProcesses();
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(std::count_if(ended->begin(), ended->end(), isEngine), 0);
}

// Records built as the system builds them, into whatever buffer the caller passes: each
// name right behind its record, and the next record right behind a byte of padding (Wine
// packs its records without aligning them; here they even start at odd offsets). With a too-small
// buffer the call says STATUS_INFO_LENGTH_MISMATCH and the size it needs.
struct FakeProcess {
    std::uint32_t pid;
    std::optional<std::u16string> name;  // none: no name buffer at all
};

constexpr long kStatusInfoLengthMismatch = static_cast<long>(0xC0000004);
constexpr long kStatusAccessDenied = static_cast<long>(0xC0000022);

struct FakeSystem {
    std::vector<FakeProcess> processes;
    long failWith = 0;              // a status to fail every call with (0: none)
    unsigned long extraNeeded = 0;  // bytes more the list needs on the next call only
    bool pointNameOutside = false;  // a record whose name lies outside the buffer
    bool alwaysTooSmall = false;
    int calls = 0;
    std::vector<unsigned long> lengths;
};
FakeSystem* fake = nullptr;

std::size_t recordBytes(const FakeProcess& process) {
    const std::size_t name = process.name ? process.name->size() * 2 : 0;
    return sizeof(SYSTEM_PROCESS_INFORMATION) + name + 1;
}

long fakeQuery(int infoClass, void* buffer, unsigned long length, unsigned long* returned) {
    FakeSystem& f = *fake;
    ++f.calls;
    f.lengths.push_back(length);
    if (infoClass != 5) return static_cast<long>(0xC0000003);  // STATUS_INVALID_INFO_CLASS
    if (f.failWith != 0) return f.failWith;
    std::size_t needed = f.extraNeeded;
    f.extraNeeded = 0;
    for (const FakeProcess& process : f.processes) needed += recordBytes(process);
    if (f.alwaysTooSmall || needed > length) {
        *returned = static_cast<unsigned long>(f.alwaysTooSmall ? length + 1 : needed);
        return kStatusInfoLengthMismatch;
    }
    auto* bytes = static_cast<std::byte*>(buffer);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < f.processes.size(); ++i) {
        const FakeProcess& process = f.processes[i];
        SYSTEM_PROCESS_INFORMATION record{};
        record.UniqueProcessId = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(process.pid));
        record.NextEntryOffset =
            i + 1 < f.processes.size() ? static_cast<ULONG>(recordBytes(process)) : 0;
        std::byte* name = bytes + offset + sizeof record;
        if (process.name) {
            std::memcpy(name, process.name->data(), process.name->size() * 2);
            record.ImageName.Length = static_cast<USHORT>(process.name->size() * 2);
            record.ImageName.MaximumLength = record.ImageName.Length;
            record.ImageName.Buffer = reinterpret_cast<PWSTR>(name);
        }
        if (f.pointNameOutside && i + 1 == f.processes.size()) {
            record.ImageName.Buffer = reinterpret_cast<PWSTR>(bytes + length);
        }
        std::memcpy(bytes + offset, &record, sizeof record);
        offset += recordBytes(process);
    }
    *returned = static_cast<unsigned long>(offset);
    return 0;
}

class ProcessRecords : public ::testing::Test {
protected:
    void SetUp() override { fake = &system_; }
    void TearDown() override { fake = nullptr; }
    FakeSystem system_;
};

TEST_F(ProcessRecords, BecomeEntriesInTheirOrderWithTheNamesToolhelpWouldGive) {
    const std::u16string longName = std::u16string(300, u'a') + u".exe";
    const std::u16string cutAtZero(u"engine.exe\0.bak", 15);
    system_.processes = {
        {0, std::nullopt}, {4, u"System"}, {120, u"engine.exe"},      {88, longName},
        {96, cutAtZero},   {104, u""},     {112, u"D\u00f6cking.exe"}};

    const auto entries = processesFromSystemInformation(&fakeQuery);
    ASSERT_TRUE(entries.has_value());
    const Entries expected{{u"[System Process]", 0},      {u"System", 4},      {u"engine.exe", 120},
                           {longName.substr(0, 259), 88}, {u"engine.exe", 96}, {u"", 104},
                           {u"D\u00f6cking.exe", 112}};
    ASSERT_EQ(entries->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries->at(i).pid, expected[i].pid) << i;
        EXPECT_TRUE(entries->at(i).exeName == expected[i].exeName) << i;
    }
    EXPECT_EQ(system_.calls, 1);
}

TEST_F(ProcessRecords, TheBufferGrowsWhileTheListDoesNotFit) {
    // Far more than the first buffer holds.
    for (std::uint32_t pid = 8; pid < 8 + 4 * 8000; pid += 4) {
        system_.processes.push_back({pid, u"svchost.exe"});
    }

    const auto entries = processesFromSystemInformation(&fakeQuery);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), system_.processes.size());
    EXPECT_EQ(entries->back().pid, system_.processes.back().pid);
    EXPECT_TRUE(entries->back().exeName == u"svchost.exe");
    ASSERT_EQ(system_.calls, 2);
    EXPECT_LT(system_.lengths[0], system_.lengths[1]);
}

TEST_F(ProcessRecords, AListThatGrowsBetweenCallsIsReadAtTheNextTry) {
    system_.processes = {{4, u"System"}, {120, u"engine.exe"}};
    system_.extraNeeded = 2 * 1024 * 1024;  // more than the first buffer, on the first call

    const auto entries = processesFromSystemInformation(&fakeQuery);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->size(), 2u);
    ASSERT_EQ(system_.calls, 2);
    EXPECT_GE(system_.lengths[1], 2u * 1024 * 1024);
}

TEST_F(ProcessRecords, GiveNothingWhenTheCallFailsNeverFitsOrPointsOutside) {
    system_.processes = {{4, u"System"}, {120, u"engine.exe"}};
    struct Case {
        const char* what;
        long failWith;
        bool alwaysTooSmall;
        bool pointNameOutside;
    };
    for (const Case& c : {Case{"access denied", kStatusAccessDenied, false, false},
                          Case{"never large enough", 0, true, false},
                          Case{"a name outside the buffer", 0, false, true}}) {
        system_.failWith = c.failWith;
        system_.alwaysTooSmall = c.alwaysTooSmall;
        system_.pointNameOutside = c.pointNameOutside;
        system_.calls = 0;
        EXPECT_FALSE(processesFromSystemInformation(&fakeQuery).has_value()) << c.what;
        EXPECT_GE(system_.calls, 1) << c.what;
        EXPECT_LE(system_.calls, 8) << c.what;
    }
    EXPECT_FALSE(processesFromSystemInformation(nullptr).has_value());
}

TEST_F(ProcessRecords, ToolhelpStandsInWhenTheCallFailsOrIsMissing) {
    system_.failWith = kStatusAccessDenied;
    for (const SystemInformationQuery query : {&fakeQuery, SystemInformationQuery{nullptr}}) {
        const auto entries = listProcesses(query);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(keysOf(*entries).count({GetCurrentProcessId(), u"quenlark_wine_tests.exe"}), 1u)
            << describe(*entries);
    }
    // And when it works, its records are the list.
    system_.failWith = 0;
    system_.processes = {{4, u"System"}, {120, u"engine.exe"}};
    const auto entries = listProcesses(&fakeQuery);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_TRUE(entries->at(1).exeName == u"engine.exe");
}

}  // namespace
