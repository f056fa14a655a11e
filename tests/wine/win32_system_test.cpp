// Win32System on its own against real Windows objects: a real engine emulator process,
// the prefix's registry and files. Each operation is checked for the results that the
// checks rely on.
#include "platform/win32/win32_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "connection/block_view.h"
#include "support/engine_emulator.h"
#include "support/game_install.h"
#include "support/process_gone.h"
#include "wire/shared_memory_block.h"

namespace {

using CreatureConnection::objectNamesFor;
using CreatureConnection::readBlockField;

TEST(Win32SystemProcesses, SnapshotListsTheEngineAndItsImagePathIsQueried) {
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    // Declared after the install so that it is destroyed first: the process has to end before its
    // directory can be removed.
    EngineEmulator engine(install.executable(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();

    Win32System system;
    const auto entries = system.snapshotProcesses();
    ASSERT_TRUE(entries.has_value());
    // Name and pid must match in the same entry, so another engine.exe left running would not be
    // counted.
    const auto matches = std::count_if(entries->begin(), entries->end(), [&](const auto& entry) {
        return entry.exeName == u"engine.exe" && entry.pid == engine.pid();
    });
    EXPECT_EQ(matches, 1);

    const Handle process =
        system.openProcess(win::kProcessQueryLimitedInformation, false, engine.pid());
    ASSERT_NE(process, Handle::Null);
    std::array<char, win::kMaxPath> buffer{};
    // Goes in as the buffer's capacity and comes back as the length of the path without its zero,
    // which is why buffer[size] below must be that zero.
    std::uint32_t size = win::kMaxPath;
    ASSERT_TRUE(system.queryFullProcessImageName(process, 0, buffer, size));
    EXPECT_EQ(std::string(buffer.data(), size), install.executable());
    EXPECT_EQ(buffer[size], '\0');
    EXPECT_TRUE(system.closeHandle(process));
}

TEST(Win32SystemProcesses, AKilledEngineSignalsItsHandleAndItsPidStopsOpening) {
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator engine(install.executable(), {});
    ASSERT_TRUE(engine.ready()) << engine.error();

    Win32System system;
    // Both handles are opened while the engine lives. Afterwards its pid would no longer open, and
    // the event's name could be gone with its last handle.
    const Handle result =
        system.openEvent(win::kEventAllAccess, false, objectNamesFor("Docking Station").result);
    const Handle process = system.openProcess(win::kSynchronize, false, engine.pid());
    ASSERT_NE(result, Handle::Null);
    ASSERT_NE(process, Handle::Null);
    engine.kill();

    const std::array<Handle, 2> handles = {result, process};
    // With wait-all false, the lowest signalled index is reported. Index 1 thus shows two things:
    // the process handle was signalled by the engine's end, and the result event at index 0 was
    // not.
    EXPECT_EQ(system.waitForMultipleObjects(handles, false, 5000), win::kWaitObject1);
    // Has to be closed before the pid is tried below, since an open handle keeps an ended process,
    // and with it the pid, in existence.
    system.closeHandle(process);
    system.closeHandle(result);
    // Nobody holds the ended process any more, so its pid stops opening. Wine keeps an
    // ended process about half a second before it lets it go.
    EXPECT_TRUE(pidStopsOpening(system, engine.pid()));
    // Reads the error left by the last refused open, so no other system call may come between the
    // two checks.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(win::kErrorInvalidParameter));
}

// One size of shared memory: what the emulator is told to create, and what the mapped view is
// expected to span.
struct MappingCase {
    const char* name;
    std::uint32_t mappingSize;
    // Views are made of 4096-byte pages: a mapping of 5000 bytes needs two, so 8192, while 1 MiB
    // is exactly 256 pages and stays as it is.
    std::size_t viewSize;  // whole pages
};

class Win32SystemNamedObjects : public testing::TestWithParam<MappingCase> {};

// Runs once per mapping size. The emulator gets the size on its command line, and the view and the
// block's own fields are then compared with it.
TEST_P(Win32SystemNamedObjects, OpensTheEnginesObjectsAndMapsTheWholeBlock) {
    const MappingCase& param = GetParam();
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator engine(install.executable(), {"--size", std::to_string(param.mappingSize)});
    ASSERT_TRUE(engine.ready()) << engine.error();

    Win32System system;
    const auto names = objectNamesFor("Docking Station");
    const Handle mutex = system.openMutex(win::kMutexAllAccess, false, names.mutex);
    const Handle request = system.openEvent(win::kEventAllAccess, false, names.request);
    const Handle result = system.openEvent(win::kEventAllAccess, false, names.result);
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, names.memory);
    // The first three are only expected, so that one run reports every object that failed to open.
    // The mapping is asserted because the rest of the test reads through it.
    EXPECT_NE(mutex, Handle::Null);
    EXPECT_NE(request, Handle::Null);
    EXPECT_NE(result, Handle::Null);
    ASSERT_NE(mapping, Handle::Null);

    // A length of 0 maps from the offset to the end of the mapping, so the caller need not know
    // its size beforehand.
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.size, param.viewSize);
    EXPECT_EQ(readBlockField(system, view, CreatureConnection::kMagicOffset),
              CreatureConnection::kBlockMagic);
    EXPECT_EQ(readBlockField(system, view, CreatureConnection::kProcessIdOffset), engine.pid());
    // The field follows the exact mapping size, not the rounded view: 5000 gives 4976, although
    // the view spans 8192 bytes.
    EXPECT_EQ(readBlockField(system, view, CreatureConnection::kBufferSizeOffset),
              param.mappingSize - 24);

    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    for (const Handle handle : {mutex, request, result, mapping}) {
        // A failed open above does not stop the test, so a null handle can get this far and is
        // skipped.
        if (handle != Handle::Null) {
            EXPECT_TRUE(system.closeHandle(handle));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MappingSizes, Win32SystemNamedObjects,
                         testing::Values(MappingCase{"OneMebibyte", 1024 * 1024, 1024 * 1024},
                                         MappingCase{"PartOfAPage", 5000, 8192}),
                         [](const auto& test) { return std::string(test.param.name); });

// A plain test that runs once, beside the parameterised ones, which are registered under the
// MappingSizes prefix. It pins down the difference between status 5, the object exists but refuses
// access, and status 2, there is no such object.
TEST(Win32SystemNamedObjects, ObjectsAndAProcessWithAnEmptyDaclAreRefusedWithStatus5) {
    GameInstall install("Docking Station", "");
    ASSERT_TRUE(install.ready()) << install.error();
    EngineEmulator engine(install.executable(), {"--deny", "all"});
    ASSERT_TRUE(engine.ready()) << engine.error();

    Win32System system;
    const auto names = objectNamesFor("Docking Station");
    // Each status is read straight after its own open, because the next call may overwrite it. The
    // null handle alone would not tell refused from absent.
    EXPECT_EQ(system.openMutex(win::kMutexAllAccess, false, names.mutex), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    EXPECT_EQ(system.openEvent(win::kEventAllAccess, false, names.request), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    EXPECT_EQ(system.openEvent(win::kEventAllAccess, false, names.result), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    EXPECT_EQ(system.openFileMapping(win::kFileMapAllAccess, false, names.memory), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    // Both query rights are tried, as the limited one can be granted where the full one is
    // refused; here neither is.
    EXPECT_EQ(system.openProcess(win::kProcessQueryLimitedInformation, false, engine.pid()),
              Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    EXPECT_EQ(system.openProcess(win::kProcessQueryInformation, false, engine.pid()), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    // Wine still lets a process be opened for waiting whatever its DACL says.
    const Handle waitable = system.openProcess(win::kSynchronize, false, engine.pid());
    EXPECT_NE(waitable, Handle::Null);
    if (waitable != Handle::Null) system.closeHandle(waitable);
    // A name that nobody made is still absent, not refused.
    EXPECT_EQ(system.openMutex(win::kMutexAllAccess, false, "Creatures 3_mutex"), Handle::Null);
    EXPECT_EQ(system.lastError(), 2u);
}

}  // namespace
