// The emulated session behaves as Windows does at every point the checks rely on.
#include "platform/emulated/emulated_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "connection/block_view.h"
#include "platform/emulated/emulated_engine.h"
#include "wire/shared_memory_block.h"

namespace {

// Copies by iterator, so zeros inside or at the end of the text are kept as bytes; the expected
// registry data below counts on that for its closing zero.
std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// ---- Registry ----

TEST(EmulatedRegistry, KeysAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    EmulatedSystem system;
    // The text has 15 letters, but the model stores it as registry strings are stored, with a
    // closing zero, so the query below reads 16 bytes.
    system.setRegistryString("Software\\Gameware Development\\Creatures Engine", "Default Game",
                             "Docking Station");

    RegKey key = RegKey::Null;
    ASSERT_EQ(system.regOpenKey("SOFTWARE\\gameware development\\CREATURES ENGINE", 0,
                                win::kKeyRead, key),
              win::kSuccess);
    std::array<std::uint8_t, 260> buffer{};
    // The size goes in as the buffer's capacity, 260, and comes back as the number of bytes
    // stored, 16. The comparison below cuts the buffer at that size and builds its expected string
    // with an explicit length, because a plain literal would stop at the zero.
    std::uint32_t size = buffer.size();
    std::uint32_t type = 0;
    ASSERT_EQ(system.regQueryValue(key, "default game", &type, buffer.data(), &size),
              win::kSuccess);
    EXPECT_EQ(type, win::kRegSz);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size),
              std::string("Docking Station\0", 16));
    EXPECT_EQ(system.regCloseKey(key), win::kSuccess);

    // Each key on the way down is an entry of its own, with no values of its own here. The
    // spellings are those of the set-up call, although the key was opened in capitals and its
    // value asked for in lower case.
    const EmulatedSystem::RegistryTree expected{
        {"Software", {}},
        {"Software\\Gameware Development", {}},
        {"Software\\Gameware Development\\Creatures Engine",
         {{"Default Game", {win::kRegSz, bytes(std::string("Docking Station\0", 16))}}}},
    };
    EXPECT_EQ(system.registryTree(), expected);

    // A key created below keeps the spelling of the keys above it.
    ASSERT_EQ(system.regCreateKey("SOFTWARE\\GAMEWARE DEVELOPMENT\\Docking Station",
                                  win::kRegOptionNonVolatile, win::kKeySetValue, key),
              win::kSuccess);
    EXPECT_EQ(system.regCloseKey(key), win::kSuccess);
    EXPECT_TRUE(system.registryKeyExists("Software\\Gameware Development\\docking station"));
    // The call named the upper keys in capitals, yet the entry carries their old spelling with the
    // new key's own name at the end. The lookup above shows the same key being found in yet
    // another casing.
    EXPECT_EQ(system.registryTree().count("Software\\Gameware Development\\Docking Station"), 1u);
    EXPECT_TRUE(system.nothingOpen());
}

// The buffer rules, the type and the refused access of a handle are the contract's; a key
// that was closed is the model's own bookkeeping.
TEST(EmulatedRegistry, AClosedKeyIsAnInvalidHandle) {
    EmulatedSystem system;
    system.setRegistryValue("Software\\K", "V", win::kRegBinary, {1, 2, 3, 4, 5});
    RegKey key = RegKey::Null;
    ASSERT_EQ(system.regOpenKey("Software\\K", 0, win::kKeyQueryValue, key), win::kSuccess);
    EXPECT_EQ(system.openKeyCount(), 1u);
    EXPECT_EQ(system.regCloseKey(key), win::kSuccess);

    // Eight bytes are room enough for the five stored, so the closed handle is the one reason left
    // for the query to fail. The second close below fails for the same reason.
    std::array<std::uint8_t, 8> buffer{};
    std::uint32_t size = 8;
    EXPECT_EQ(system.regQueryValue(key, "V", nullptr, buffer.data(), &size),
              win::kErrorInvalidHandle);
    EXPECT_EQ(system.regCloseKey(key), win::kErrorInvalidHandle);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedRegistry, OpenReportsMissingKeysAndRefusedAccess) {
    EmulatedSystem system;
    system.createRegistryKey("Software\\Locked");
    // The refusal is given in lower case for a key made with capitals, so the cases below also
    // show that refusals are matched without regard to case. Only the right to set values is taken
    // away.
    system.refuseRegistryAccess("software\\locked", win::kKeySetValue);

    struct Case {
        const char* path;
        std::uint32_t access;
        std::int32_t status;
    };
    // The second path fails as missing because only its parent exists. In the fourth, one refused
    // right in the mask refuses the whole request, though the other right was not restricted. The
    // last opens, since reading does not include the refused right.
    const Case cases[] = {
        {"Software\\Missing", win::kKeyRead, win::kErrorFileNotFound},
        {"Software\\Locked\\Below", win::kKeyRead, win::kErrorFileNotFound},
        {"Software\\Locked", win::kKeySetValue, win::kErrorAccessDenied},
        {"Software\\Locked", win::kKeySetValue | win::kKeyQueryValue, win::kErrorAccessDenied},
        {"Software\\Locked", win::kKeyRead, win::kSuccess},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so the check below proves that a failed open writes Null
        // into the handle instead of leaving the old value there.
        RegKey key = static_cast<RegKey>(1);
        EXPECT_EQ(system.regOpenKey(c.path, 0, c.access, key), c.status) << c.path;
        // Compares two truth values: the handle is null exactly when the open failed. Cases that
        // succeed close their key at once, or the final check for open handles would fail.
        EXPECT_EQ(key == RegKey::Null, c.status != win::kSuccess) << c.path;
        if (key != RegKey::Null) system.regCloseKey(key);
    }
    RegKey key = RegKey::Null;
    // Creating a key that already exists opens it, so it meets the same refusal as the open and
    // also leaves a null handle.
    EXPECT_EQ(
        system.regCreateKey("Software\\Locked", win::kRegOptionNonVolatile, win::kKeySetValue, key),
        win::kErrorAccessDenied);
    EXPECT_EQ(key, RegKey::Null);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedRegistry, CreateMakesEveryMissingKeyAndInjectedFailuresWriteNothing) {
    EmulatedSystem system;
    // Both failures are set by path before any key exists. The number given is handed back
    // unchanged as the status of the matching call, one for the create and one for the set.
    system.failRegistryCreate("Software\\A\\Refused", 1314);
    system.failRegistrySet("Software\\A\\B", 1021);

    RegKey key = RegKey::Null;
    EXPECT_EQ(system.regCreateKey("Software\\A\\Refused", win::kRegOptionNonVolatile,
                                  win::kKeySetValue, key),
              1314);
    EXPECT_EQ(key, RegKey::Null);
    // An empty tree means that the refused create left no parents behind either: neither Software
    // nor Software\A was made on the way to the key that failed.
    EXPECT_TRUE(system.registryTree().empty());

    ASSERT_EQ(
        system.regCreateKey("Software\\A\\B", win::kRegOptionNonVolatile, win::kKeySetValue, key),
        win::kSuccess);
    // One letter and its zero, two bytes in all. The data and the access of the handle are in
    // order, so the status 1021 can come only from the injected failure.
    const std::uint8_t data[] = {'x', 0};
    EXPECT_EQ(system.regSetValue(key, "Name", win::kRegSz, data, 2), 1021);
    EXPECT_EQ(system.regCloseKey(key), win::kSuccess);

    // One create call made all three levels, and the last has no entry for Name, because the
    // failed set stored nothing.
    const EmulatedSystem::RegistryTree expected{
        {"Software", {}}, {"Software\\A", {}}, {"Software\\A\\B", {}}};
    EXPECT_EQ(system.registryTree(), expected);
    EXPECT_TRUE(system.nothingOpen());
}

// ---- Processes ----

// What a snapshot lists, the image path's buffer rule and the statuses of a refused open
// are the contract's; here, what the model's set-up gives: ids of its own or the ones
// asked for, processes left out of snapshots, and a process that ends.
TEST(EmulatedProcesses, SetUpIdsUnlistedProcessesAndAnEnd) {
    EmulatedSystem system;
    // The zero in the third place lets the model choose an id, which is why the engine and the
    // hidden process are checked to differ, while 4242 further down is taken as given. The last
    // flag says whether snapshots list the process; it is false only for the hidden one.
    const std::uint32_t engine =
        system.addProcess({u"engine.exe", "C:\\Games\\engine.exe", 0, true, true, true});
    const std::uint32_t hidden =
        system.addProcess({u"hidden.exe", "C:\\h.exe", 0, true, true, false});
    const std::uint32_t locked =
        system.addProcess({u"\u00e9ngine.exe", "C:\\l.exe", 4242, false, true, true});
    EXPECT_NE(engine, hidden);
    EXPECT_EQ(locked, 4242u);

    const auto snapshot = system.snapshotProcesses();
    ASSERT_TRUE(snapshot.has_value());
    // Three processes were added and two are listed: the hidden one is left out, and the accented
    // name comes through as UTF-16.
    ASSERT_EQ(snapshot->size(), 2u);
    EXPECT_EQ((*snapshot)[0].exeName, u"engine.exe");
    EXPECT_EQ((*snapshot)[0].pid, engine);
    EXPECT_EQ((*snapshot)[1].exeName, u"\u00e9ngine.exe");
    EXPECT_EQ((*snapshot)[1].pid, 4242u);
    // An unlisted process is still there.
    const Handle unlisted = system.openProcess(win::kProcessQueryLimitedInformation, false, hidden);
    EXPECT_NE(unlisted, Handle::Null);
    EXPECT_TRUE(system.closeHandle(unlisted));

    // Both handles are opened while the process runs, because no open succeeds after its end. They
    // carry separate rights: a wait needs the right to synchronize, which the query handle was not
    // opened with.
    const Handle process = system.openProcess(win::kProcessQueryLimitedInformation, false, engine);
    const Handle waitable = system.openProcess(win::kSynchronize, false, engine);
    ASSERT_NE(process, Handle::Null);
    ASSERT_NE(waitable, Handle::Null);
    // A running process is not signalled, so the wait runs out. The same handle answers with
    // kWaitObject0 after the end below, which is how a caller notices that a process has gone.
    EXPECT_EQ(system.waitForSingleObject(waitable, 100), win::kWaitTimeout);

    system.endProcess(engine);
    EXPECT_FALSE(system.processAlive(engine));
    EXPECT_EQ(system.openProcess(win::kProcessQueryLimitedInformation, false, engine),
              Handle::Null);
    EXPECT_EQ(system.lastError(), 87u);
    EXPECT_EQ(system.waitForSingleObject(waitable, 100), win::kWaitObject0);
    ASSERT_EQ(system.snapshotProcesses()->size(), 1u);

    // Handles outlive their process: both still count after its end and must be closed. The count
    // of two also shows that taking snapshots left no handle open.
    EXPECT_EQ(system.openHandleCount(), 2u);
    EXPECT_TRUE(system.closeHandle(process));
    EXPECT_TRUE(system.closeHandle(waitable));
    // The same value closed a second time is refused, so a double close in the code under test
    // shows up as a failure.
    EXPECT_FALSE(system.closeHandle(waitable));
    EXPECT_TRUE(system.nothingOpen());
}

// ---- Named objects and waits ----

TEST(EmulatedObjects, SomeRightsGrantedAndARemovedObjectLivingOnInItsHandles) {
    EmulatedSystem system;
    system.createFileMapping("F", 64);
    // From here the mapping grants reading only. The object must exist first, since the
    // restriction is set by its name.
    system.restrictObjectAccess("F", win::kFileMapRead);

    // A name of another kind, no such name and an empty DACL are the contract's; here, an
    // object that grants some rights only: asking for more is refused (5).
    EXPECT_EQ(system.openFileMapping(win::kFileMapAllAccess, false, "F"), Handle::Null);
    EXPECT_EQ(system.lastError(), 5u);
    const Handle reader = system.openFileMapping(win::kFileMapRead, false, "F");
    ASSERT_NE(reader, Handle::Null);
    // The handle carries the rights it was opened with, so a view that asks for more than reading
    // is refused even though the handle itself is valid.
    EXPECT_FALSE(system.mapViewOfFile(reader, win::kFileMapAllAccess, 0, 0, 0));
    const MappedView view = system.mapViewOfFile(reader, win::kFileMapRead, 0, 0, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.size, 4096u);  // whole pages
    // The view is the mapping's own memory and not a copy of it, so what one side writes is what
    // the other side reads.
    EXPECT_EQ(view.address, system.fileMappingMemory("F").data());

    // An object removed by its owner lives on through the handles and views still open.
    system.removeObject("F");
    EXPECT_EQ(system.openFileMapping(win::kFileMapRead, false, "F"), Handle::Null);
    EXPECT_EQ(system.lastError(), 2u);
    // The name is gone, but the view is still counted as open and can be unmapped once. A second
    // unmap of the same address fails, as a second close of a handle does.
    EXPECT_EQ(system.openViewCount(), 1u);
    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    EXPECT_FALSE(system.unmapViewOfFile(view.address));
    EXPECT_TRUE(system.closeHandle(reader));
    EXPECT_TRUE(system.nothingOpen());
}

// The wait codes of free, held and abandoned mutexes are the contract's; here, the owner
// the model keeps for each level of a wait, the time a wait for a held one takes on the
// model's clock, and an owner's end that abandons its mutex.
TEST(EmulatedObjects, MutexesKeepTheirOwnerAndAWaitTakesItsTime) {
    EmulatedSystem system;
    const std::uint32_t engine = system.addProcess({u"engine.exe", "C:\\e.exe"});
    // The second argument is the id of the process that holds the mutex from the start; without it
    // the mutex begins free, with owner 0.
    system.createMutex("Held", engine);
    system.createMutex("Free");
    const Handle held = system.openMutex(win::kMutexAllAccess, false, "Held");
    const Handle free = system.openMutex(win::kMutexAllAccess, false, "Free");
    ASSERT_NE(held, Handle::Null);
    ASSERT_NE(free, Handle::Null);

    // The caller takes the same mutex twice. The second wait succeeds at once because the owner
    // may take it again, and it adds a level, so two releases are needed before the owner becomes
    // 0. Neither wait moves the clock.
    EXPECT_EQ(system.waitForSingleObject(free, 5000), win::kWaitObject0);
    EXPECT_EQ(system.waitForSingleObject(free, 5000), win::kWaitObject0);
    EXPECT_EQ(system.mutexOwner("Free"), EmulatedSystem::kCallerPid);
    EXPECT_TRUE(system.releaseMutex(free));
    EXPECT_EQ(system.mutexOwner("Free"), EmulatedSystem::kCallerPid);  // one level still held
    EXPECT_TRUE(system.releaseMutex(free));
    EXPECT_EQ(system.mutexOwner("Free"), 0u);
    EXPECT_EQ(system.clockMs(), 0u);

    // The owner is another process that does not release, so the wait uses its whole 5000 ms. The
    // model adds them to its own clock, and ownership stays with the engine.
    EXPECT_EQ(system.waitForSingleObject(held, 5000), win::kWaitTimeout);
    EXPECT_EQ(system.clockMs(), 5000u);
    EXPECT_EQ(system.mutexOwner("Held"), engine);

    system.endProcess(engine);
    // Abandoned still means acquired: the caller becomes the owner and has to release the mutex as
    // after an ordinary wait. It costs no time, so the clock stays at 5000.
    EXPECT_EQ(system.waitForSingleObject(held, 5000), win::kWaitAbandoned);
    EXPECT_EQ(system.mutexOwner("Held"), EmulatedSystem::kCallerPid);
    EXPECT_EQ(system.clockMs(), 5000u);
    EXPECT_TRUE(system.releaseMutex(held));

    EXPECT_TRUE(system.closeHandle(held));
    EXPECT_TRUE(system.closeHandle(free));
    EXPECT_TRUE(system.nothingOpen());
}

// How auto- and manual-reset events answer waits is the contract's; here, the time each
// wait that times out takes on the model's clock, and the signal the model shows.
TEST(EmulatedObjects, EventWaitsTakeTheirTimeAndTheSignalShows) {
    EmulatedSystem system;
    // The second argument chooses manual reset and the third the initial signal: Auto starts
    // signalled and resets itself, Manual starts unsignalled.
    system.createEvent("Auto", false, true);
    system.createEvent("Manual", true, false);
    const Handle autoReset = system.openEvent(win::kEventAllAccess, false, "Auto");
    const Handle manual = system.openEvent(win::kEventAllAccess, false, "Manual");

    EXPECT_TRUE(system.eventSignalled("Auto"));
    // A successful wait consumes the signal of an auto-reset event. The next wait therefore finds
    // nothing and takes its full 10 ms.
    EXPECT_EQ(system.waitForSingleObject(autoReset, 10), win::kWaitObject0);
    EXPECT_FALSE(system.eventSignalled("Auto"));
    EXPECT_EQ(system.clockMs(), 0u);
    EXPECT_EQ(system.waitForSingleObject(autoReset, 10), win::kWaitTimeout);
    EXPECT_EQ(system.clockMs(), 10u);

    EXPECT_TRUE(system.setEvent(autoReset));
    EXPECT_TRUE(system.eventSignalled("Auto"));
    // The place in this array decides the code that comes back. Manual, at index 0, is not
    // signalled and autoReset, at index 1, is, so the wait gives kWaitObject1 and leaves the clock
    // at 10.
    const std::array<Handle, 2> both{manual, autoReset};
    EXPECT_EQ(system.waitForMultipleObjects(both, false, 10), win::kWaitObject1);
    EXPECT_EQ(system.clockMs(), 10u);
    // The wait before it used up the signal of the auto-reset event, so neither handle is ready
    // now and another 10 ms pass, from 10 to 20.
    EXPECT_EQ(system.waitForMultipleObjects(both, false, 10), win::kWaitTimeout);
    EXPECT_EQ(system.clockMs(), 20u);

    EXPECT_TRUE(system.closeHandle(autoReset));
    EXPECT_TRUE(system.closeHandle(manual));
    EXPECT_TRUE(system.nothingOpen());
}

// A null handle and one handle given twice are the contract's; here, waits that fail
// take no time, a wait that would never end fails instead of hanging the test, and sleep
// moves the clock.
TEST(EmulatedObjects, WaitsThatCannotBeMadeFailAtOnceAndSleepMovesTheClock) {
    EmulatedSystem system;
    system.createEvent("E", false);
    system.createFileMapping("F", 32);
    const Handle event = system.openEvent(win::kEventAllAccess, false, "E");
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, "F");

    // A file mapping can be opened but not waited on. The value in the next check was returned by
    // no open, so it names nothing at all.
    EXPECT_EQ(system.waitForSingleObject(mapping, 10), win::kWaitFailed);
    EXPECT_EQ(system.waitForSingleObject(static_cast<Handle>(0x7777), 10), win::kWaitFailed);
    const std::array<Handle, 2> twice{event, event};
    EXPECT_EQ(system.waitForMultipleObjects(twice, true, 10), win::kWaitFailed);
    EXPECT_EQ(system.waitForSingleObject(event, win::kInfinite), win::kWaitFailed);
    // Four waits failed, three of them with a timeout of 10 ms, and none was charged to the clock.
    EXPECT_EQ(system.clockMs(), 0u);

    system.sleep(250);
    EXPECT_EQ(system.clockMs(), 250u);
    EXPECT_TRUE(system.closeHandle(event));
    EXPECT_TRUE(system.closeHandle(mapping));
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedObjects, CopiesReachOnlyIntoOpenViewsWhosePagesCanBeRead) {
    EmulatedSystem system;
    // Two pages, of which the first is committed: the view is that page.
    const std::span<std::byte> memory = system.createReservedFileMapping("Block", 8192, 32);
    // Written through the owner's own memory. The copy from the view below reads these four bytes
    // back, so both must be the same storage.
    std::memcpy(memory.data(), "c2e@", 4);
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, "Block");
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    ASSERT_TRUE(view);
    ASSERT_EQ(view.size, 4096u);

    std::array<std::byte, 4> four{};
    EXPECT_TRUE(system.copyFromView(view.address, four));
    EXPECT_EQ(std::memcmp(four.data(), "c2e@", 4), 0);
    const std::array<std::byte, 4> written{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
    // The last place where four bytes fit: 4092 + 4 = 4096, the size of the view. From 4093 the
    // copy would end at 4097 and is refused as a whole.
    EXPECT_TRUE(system.copyToView(view.address + 4092, written));
    EXPECT_EQ(std::memcmp(memory.data() + 4092, written.data(), 4), 0);
    // Past the view's end, even by one byte, nothing is copied.
    EXPECT_FALSE(system.copyFromView(view.address + 4093, four));
    EXPECT_FALSE(system.copyToView(view.address + 4093, written));
    // This address lies in the second page, which is reserved but not committed. It is beyond the
    // view, so the copy is refused although the address follows directly on the view.
    EXPECT_FALSE(system.copyFromView(memory.data() + 4096, four));

    // A cut backing file: the view still maps with its size, but no copy goes through
    // and the memory stays as it was.
    system.truncateBackingFile("Block");
    const MappedView second = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.size, 4096u);
    // The cut reaches views mapped before it as well as the one mapped after it, because it
    // belongs to the mapping and not to a single view.
    EXPECT_FALSE(system.copyFromView(view.address, four));
    EXPECT_FALSE(system.copyFromView(second.address, four));
    // Zeros differ from the four bytes at the start of the block, so a copy that got through in
    // spite of the cut would show in the comparison below.
    const std::array<std::byte, 4> zeros{};
    EXPECT_FALSE(system.copyToView(second.address, zeros));
    EXPECT_EQ(std::memcmp(memory.data(), "c2e@", 4), 0);
    // Passing false undoes the cut, and the first view copies again without being mapped anew.
    system.truncateBackingFile("Block", false);
    EXPECT_TRUE(system.copyFromView(view.address, four));

    // An unmapped view no longer copies.
    EXPECT_TRUE(system.unmapViewOfFile(second.address));
    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    EXPECT_FALSE(system.copyFromView(view.address, four));
    EXPECT_FALSE(system.copyToView(view.address, written));
    EXPECT_TRUE(system.closeHandle(mapping));
    EXPECT_TRUE(system.nothingOpen());

    system.createEvent("Event", false);
    // The two mistakes in set-up are told apart: a name that belongs to another kind of object is
    // an invalid argument, and a name that does not exist is out of range.
    EXPECT_THROW(system.truncateBackingFile("Event"), std::invalid_argument);
    EXPECT_THROW(system.truncateBackingFile("Nothing"), std::out_of_range);
}

TEST(EmulatedObjects, AMappingThatRefusesViewsCanBeMadeToGiveThemAgain) {
    EmulatedSystem system;
    system.createFileMapping("F", 16);

    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, "F");
    // Set after the handle was opened, so the refusal acts when a view is mapped, not when the
    // mapping is opened. The same handle gives a view again once the refusal is lifted.
    system.failMapView("F");
    EXPECT_FALSE(system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0));
    system.failMapView("F", false);
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    // Sixteen bytes were asked for, and the view has the size of one whole page.
    EXPECT_EQ(view.size, 4096u);

    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    EXPECT_TRUE(system.closeHandle(mapping));
    EXPECT_TRUE(system.nothingOpen());
}

// ---- The engine's side of an exchange ----

// One request as the connection makes it, through the SystemApi only.
struct Exchange {
    std::optional<std::uint32_t> wait;  // none when the engine could not be opened to wait on
    // Stays empty, with a result code of 0, unless the wait ended on the result event. A timeout
    // and an empty answer therefore differ only in the wait member.
    std::string reply;
    std::int32_t resultCode = 0;
};

// Opens the four named objects, takes the mutex, writes the script and its size, signals the
// request and waits for the result or the end of the process. An engine must be installed in the
// system first. Failed checks are recorded but do not stop the function, so the clean-up at its
// end still runs and the tests can demand that nothing stays open.
Exchange exchange(EmulatedSystem& system, const std::string& script) {
    namespace cc = CreatureConnection;
    const cc::ObjectNames names = cc::objectNamesFor("Docking Station");
    const Handle mutex = system.openMutex(win::kMutexAllAccess, false, names.mutex);
    const Handle request = system.openEvent(win::kEventAllAccess, false, names.request);
    const Handle result = system.openEvent(win::kEventAllAccess, false, names.result);
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, names.memory);
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    EXPECT_TRUE(cc::hasValidMagic(system, view));
    EXPECT_EQ(system.waitForSingleObject(mutex, 5000), win::kWaitObject0);

    const auto* scriptBytes = reinterpret_cast<const std::byte*>(script.c_str());
    // The closing zero is part of the data and of the size: "silent" is written as 7 bytes, and
    // the size field then holds 7. The handler still receives the text without that zero.
    EXPECT_TRUE(cc::writeBlockData(system, view, {scriptBytes, script.size() + 1}));
    EXPECT_TRUE(cc::writeBlockField(system, view, cc::kDataSizeOffset,
                                    static_cast<std::uint32_t>(script.size() + 1)));
    // The result must be reset before the request is set. The engine answers inside setEvent, so a
    // reset afterwards would wipe out the signal of the fresh answer and the wait would time out.
    system.resetEvent(result);
    system.setEvent(request);
    // The process id is read from the block's header. The process is opened only after the request
    // was signalled, so an engine that exits on it gives a null handle here and the wait is
    // skipped.
    const Handle process =
        system.openProcess(win::kSynchronize, false,
                           cc::readBlockField(system, view, cc::kProcessIdOffset).value_or(0));
    Exchange outcome;
    if (process != Handle::Null) {
        // The result event comes first, so kWaitObject0 means an answer and kWaitObject1 means
        // that the process ended.
        const std::array<Handle, 2> waitOn{result, process};
        outcome.wait = system.waitForMultipleObjects(waitOn, false, 5000);
        system.closeHandle(process);
    }
    // An empty optional compares unequal to the code, so a skipped wait is treated like a timeout:
    // nothing is read. On an answer the size field holds the reply's size, written over the
    // script's.
    if (outcome.wait == win::kWaitObject0) {
        const std::uint32_t size =
            cc::readBlockField(system, view, cc::kDataSizeOffset).value_or(0);
        outcome.reply = cc::readBlockData(system, view, size).value_or("");
        outcome.resultCode = static_cast<std::int32_t>(
            cc::readBlockField(system, view, cc::kResultCodeOffset).value_or(0));
    }
    // Released whatever the wait gave, so the next exchange on the same system finds the mutex
    // free after a silent engine too.
    system.releaseMutex(mutex);
    system.unmapViewOfFile(view.address);
    for (Handle handle : {mapping, result, request, mutex}) system.closeHandle(handle);
    return outcome;
}

TEST(EmulatedEngine, InstallsItsProcessObjectsAndHeader) {
    EmulatedSystem system;
    EngineSetup setup;
    // The two sizes are set apart on purpose of the checks below: 4096 must be the length of the
    // memory, while 1000 must appear in the header as the stated size of the buffer.
    setup.bufferSize = 1000;
    setup.mappingSize = 4096;
    const std::uint32_t pid = installEngine(system, setup);

    EXPECT_TRUE(system.processAlive(pid));
    const auto memory = system.fileMappingMemory("Docking Station_mem");
    ASSERT_EQ(memory.size(), 4096u);
    // The header in 24 bytes: the magic, the process id at 4, the result code at 8, the data size
    // at 12 and the buffer size at 16. Numbers are little-endian, so 1000, or 0x3E8, is E8 03 00
    // 00. Only the two low bytes of the id are filled in, so the comparison holds for ids below
    // 65536.
    const std::array<std::uint8_t, 24> expected{'c',
                                                '2',
                                                'e',
                                                '@',
                                                static_cast<std::uint8_t>(pid & 0xFF),
                                                static_cast<std::uint8_t>(pid >> 8),
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0xE8,
                                                0x03,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0};
    EXPECT_EQ(std::memcmp(memory.data(), expected.data(), expected.size()), 0);
    for (const char* name : {"Docking Station_mutex", "Docking Station_request",
                             "Docking Station_result", "Docking Station_mem"}) {
        EXPECT_TRUE(system.objectExists(name)) << name;
    }
    // The mutex starts free, or the first exchange would have to wait. Installing creates the
    // objects but leaves no handles open.
    EXPECT_EQ(system.mutexOwner("Docking Station_mutex"), 0u);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedEngine, AnswersStaysSilentOrExits) {
    EmulatedSystem system;
    EngineSetup setup;
    std::vector<std::string> requests;
    // The handler keeps a reference to the list, which has to live as long as requests are made.
    // It records the text before choosing, so requests that get no answer are listed too.
    setup.handler = [&requests](const std::string& request) {
        requests.push_back(request);
        if (request == "silent") return EngineReply{EngineReply::Kind::Silent, {}, 0, {}};
        if (request == "exit") return EngineReply{EngineReply::Kind::ExitProcess, {}, 0, {}};
        // The reply has a zero in its middle and is built with its length, 6. Getting all six back
        // shows that the reply is read by its stated size and not up to the first zero.
        return EngineReply{EngineReply::Kind::Answer, std::string("got\0it", 6), 7, {}};
    };
    const std::uint32_t pid = installEngine(system, setup);

    const Exchange answered = exchange(system, "execute\nouts \"hi\"");
    EXPECT_EQ(answered.wait, win::kWaitObject0);
    EXPECT_EQ(answered.reply, std::string("got\0it", 6));
    EXPECT_EQ(answered.resultCode, 7);
    // An answer arrives within setEvent and costs no time on the clock, whereas the silent engine
    // below uses the whole 5000 ms of the wait.
    EXPECT_EQ(system.clockMs(), 0u);

    const Exchange silent = exchange(system, "silent");
    EXPECT_EQ(silent.wait, win::kWaitTimeout);
    EXPECT_EQ(system.clockMs(), 5000u);

    // The engine is gone before SetEvent returns: there is no process left to wait on.
    const Exchange exited = exchange(system, "exit");
    EXPECT_EQ(exited.wait, std::nullopt);
    EXPECT_FALSE(system.processAlive(pid));
    // The exchange with the exiting engine made no wait, so the clock still shows the 5000 ms of
    // the silent one.
    EXPECT_EQ(system.clockMs(), 5000u);

    EXPECT_EQ(requests, (std::vector<std::string>{"execute\nouts \"hi\"", "silent", "exit"}));
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedEngine, DefaultReplyIsEmptyAndDataSizeCanBeOverstated) {
    EmulatedSystem system;
    EngineSetup setup;
    // With 24 bytes of header, a mapping of 64 leaves room for 40 bytes of data. The handler below
    // offers 100, so 60 of them have to be dropped, and it states a size of 9999 that matches
    // neither number.
    setup.mappingSize = 64;
    setup.bufferSize = 40;
    setup.handler = [](const std::string&) {
        return EngineReply{EngineReply::Kind::Answer, std::string(100, 'r'), -3, 9999u};
    };
    installEngine(system, setup);
    const auto memory = system.fileMappingMemory("Docking Station_mem");

    // A second system is used because both engines would create objects of the same names. This
    // one has no handler set, which gives the empty default reply.
    EmulatedSystem plain;
    installEngine(plain, EngineSetup{});
    EXPECT_EQ(exchange(plain, "outs \"ping\"").reply, "");
    EXPECT_TRUE(plain.nothingOpen());

    // The reply is cut at the end of the mapping; the stated size is written as given.
    const Handle request = system.openEvent(win::kEventAllAccess, false, "Docking Station_request");
    // Setting the event is enough to run the handler, and the reply is in memory when the call
    // returns. No script is written, as this handler ignores its request.
    system.setEvent(request);
    system.closeHandle(request);
    EXPECT_FALSE(system.eventSignalled("Docking Station_request"));  // consumed by the engine
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.data()) + 24, 40),
              std::string(40, 'r'));
    // Fields are copied out of the raw bytes with memcpy: the data size from offset 12 and the
    // result code from offset 8, the latter read as signed so that -3 survives.
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, memory.data() + 12, 4);
    EXPECT_EQ(dataSize, 9999u);
    std::int32_t resultCode = 0;
    std::memcpy(&resultCode, memory.data() + 8, 4);
    EXPECT_EQ(resultCode, -3);
    // The engine signalled the result and nobody waited for it, so the signal is still there to be
    // seen.
    EXPECT_TRUE(system.eventSignalled("Docking Station_result"));
    EXPECT_TRUE(system.nothingOpen());
}

// ---- Files and text ----

TEST(EmulatedFiles, WideReadsFindWidePathsAndEveryPathTheCodePageSpells) {
    EmulatedSystem system;
    system.addFile(u"C:\\Игры\\machine.cfg", "wide");
    // The byte C4 is Ä in the session's default code page, 1252, which is why the wide path with Ä
    // finds this file below.
    system.addFile("C:\\Spiele\\\xC4gypten\\machine.cfg", "narrow");
    // One byte over the limit and, in the next file, exactly at it: the first read gives nothing
    // and the second gives all 1,048,576 bytes.
    system.addFile(u"C:\\Big\\Игры.cfg", std::string(1024 * 1024 + 1, 'x'));
    system.addFile(u"C:\\Big\\Игры1.cfg", std::string(1024 * 1024, 'x'));

    EXPECT_EQ(system.readFileWide(u"c:/игры\\MACHINE.CFG"), std::nullopt);  // only ASCII folds
    EXPECT_EQ(system.readFileWide(u"c:/Игры\\MACHINE.CFG"), "wide");
    // Question marks are what remains of letters that the code page lacks. They are not taken as
    // wildcards or as the Cyrillic folder, so the narrow read finds nothing.
    EXPECT_EQ(system.readFile("C:\\????\\machine.cfg"), std::nullopt);
    EXPECT_EQ(system.readFileWide(u"C:\\Spiele\\Ägypten\\machine.cfg"), "narrow");
    EXPECT_EQ(system.readFileWide(u"C:\\Big\\Игры.cfg"), std::nullopt);  // over 1 MiB
    EXPECT_EQ(system.readFileWide(u"C:\\Big\\Игры1.cfg")->size(), 1024u * 1024u);
}

TEST(EmulatedProcesses, TheWideImagePathIsTheGivenOneOrTheAnsiOneReadInTheCodePage) {
    EmulatedSystem system;
    // The narrow path cannot spell the folder, so the wide path set below has to win over it. The
    // second set-up gives no wide path, and its narrow one is converted: C4 becomes Ä.
    EmulatedSystem::ProcessSetup outside{u"engine.exe", "C:\\????\\engine.exe"};
    outside.wideImagePath = u"C:\\Игры\\engine.exe";
    const EmulatedSystem::ProcessSetup inside{u"engine.exe", "C:\\\xC4gypten\\engine.exe"};
    for (const auto& [setup, expected] :
         {std::pair{outside, std::u16string(u"C:\\Игры\\engine.exe")},
          std::pair{inside, std::u16string(u"C:\\Ägypten\\engine.exe")}}) {
        const Handle process = system.openProcess(win::kProcessQueryLimitedInformation, false,
                                                  system.addProcess(setup));
        std::array<char16_t, win::kMaxPath> buffer{};
        // Counted in UTF-16 units: capacity on the way in, length without the closing zero on the
        // way out. The string compared below is cut at that length.
        std::uint32_t size = win::kMaxPath;
        ASSERT_TRUE(system.queryFullProcessImageNameWide(process, 0, buffer, size));
        EXPECT_EQ(std::u16string(buffer.data(), size), expected);
        // One unit too few for the path and its zero: the query fails.
        size = static_cast<std::uint32_t>(expected.size());
        EXPECT_FALSE(system.queryFullProcessImageNameWide(process, 0, buffer, size));
        EXPECT_TRUE(system.closeHandle(process));
    }
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedFiles, PathsIgnoreCaseAndSeparatorKind) {
    EmulatedSystem system;
    system.addFile("C:\\Games\\Docking Station\\machine.cfg", "Game Name \"Docking Station\"\n");
    for (const char* path :
         {"C:\\Games\\Docking Station\\machine.cfg", "c:/games/docking station/MACHINE.CFG",
          "C:\\GAMES/Docking Station\\Machine.cfg"}) {
        EXPECT_EQ(system.readFile(path), "Game Name \"Docking Station\"\n") << path;
    }
    // One letter short of the name that exists: paths are compared whole, so the start of a name
    // is not enough.
    EXPECT_EQ(system.readFile("C:\\Games\\Docking Station\\machine.cf"), std::nullopt);
    // Removal follows the same rule as reading, so the lower-case spelling removes the file that
    // was added with capitals.
    system.removeFile("c:\\games\\docking station\\machine.cfg");
    EXPECT_EQ(system.readFile("C:\\Games\\Docking Station\\machine.cfg"), std::nullopt);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(EmulatedFiles, ReadsOnlyARegularFileOfAtMostOneMebibyte) {
    using Kind = EmulatedSystem::NonRegularFile;
    EmulatedSystem system;
    // Exactly 2 to the power of 20 bytes, the largest size that is still read; the second file
    // adds a single byte and is refused.
    const std::string full(std::size_t{1} << 20, 'x');
    system.addFile("C:\\full.cfg", full);
    system.addFile("C:\\over.cfg", full + "x");
    system.addNonRegularFile("C:\\folder", Kind::Directory);
    system.addNonRegularFile("Z:\\dev\\zero", Kind::CharacterDevice);
    system.addNonRegularFile("C:\\pipe", Kind::Pipe);

    // Compares inside EXPECT_TRUE, so a mismatch does not print two strings of a mebibyte each.
    EXPECT_TRUE(system.readFile("c:\\FULL.cfg") == full);
    for (const char* path : {"C:\\over.cfg", "C:\\folder", "z:/dev/zero", "C:\\pipe"}) {
        EXPECT_EQ(system.readFile(path), std::nullopt) << path;
    }
    // A regular file may take the place of another kind, and the other way round.
    system.addFile("C:\\pipe", "now a file");
    EXPECT_EQ(system.readFile("C:\\pipe"), "now a file");
    system.addNonRegularFile("C:\\full.cfg", Kind::Directory);
    EXPECT_EQ(system.readFile("C:\\full.cfg"), std::nullopt);
    // An empty regular file reads as an empty string, which is not the same as the missing value
    // given for a device or an absent file.
    system.removeFile("Z:\\dev\\zero");
    system.addFile("Z:\\dev\\zero", "");
    EXPECT_EQ(system.readFile("Z:\\dev\\zero"), "");
}

TEST(EmulatedBeyondTheSession, IsWindowsUntilAWineVersionIsSet) {
    EmulatedSystem system;
    EXPECT_EQ(system.wineVersion(), std::nullopt);
    system.setWineVersion("8.0");
    EXPECT_EQ(system.wineVersion(), std::optional<std::string>("8.0"));
    system.setWineVersion(std::nullopt);
    EXPECT_EQ(system.wineVersion(), std::nullopt);
}

// A test may run the session under 932; its paths are then spelled in 932, so a file
// whose folder is katakana is found by its wide path. No other code page is modelled.
TEST(EmulatedText, TheCodePageIs1252Or932) {
    EmulatedSystem system;
    EXPECT_EQ(system.codePage(), 1252u);
    // A page that is not modelled is refused with an exception instead of being taken for another
    // one.
    EXPECT_THROW(system.setCodePage(437), std::invalid_argument);
    system.setCodePage(932);
    EXPECT_EQ(system.codePage(), 932u);
    // In 932 the pair 83 5C is one character, U+30BD, although its second byte is the code of a
    // backslash. Splitting the path byte by byte would cut the folder name in two, so the wide
    // path below would not be found.
    system.addFile("C:\\\x83\x5c\\machine.cfg", "so");
    EXPECT_EQ(system.readFileWide(u"C:\\\u30bd\\machine.cfg"), "so");
    EXPECT_EQ(system.readFileWide(u"C:\\\u4e9c\\machine.cfg"), std::nullopt);  // unknown pair
    // The file's bytes are read in the code page that is set now, not the one set when it was
    // added. In 1252 the same two bytes are no longer U+30BD, so the wide path finds nothing.
    system.setCodePage(1252);
    EXPECT_EQ(system.readFileWide(u"C:\\\u30bd\\machine.cfg"), std::nullopt);
}

TEST(EmulatedBeyondTheSession, LinksAreFollowedToAFileThatExists) {
    EmulatedSystem system;
    system.setHostViewReadable(true);
    // The literal is split after the escape because E is a hexadecimal digit: written together, it
    // would be read as part of \x7f.
    system.addHostFile("/usr/lib/wine/wine64-preloader",
                       "\x7f"
                       "ELF");
    system.addHostDirectory("/opt/wine-ge/bin", {1, 7});
    system.addHostLink("/proc/31337/exe", "/usr/lib/wine/wine64-preloader");
    // A relative target counts from the folder of the link: /usr/bin/../lib/wine becomes
    // /usr/lib/wine, which leads to the same file as the absolute link above.
    system.addHostLink("/usr/bin/wine", "../lib/wine/wine64-preloader");
    // This link stands for a folder in the middle of a path, so /opt/current/bin below becomes
    // /opt/wine-ge/bin.
    system.addHostLink("/opt/current", "wine-ge");
    // A link to itself leads to no file; following it has to end with no result instead of going
    // round for ever.
    system.addHostLink("/loop", "/loop");

    const std::optional<std::string> preloader("/usr/lib/wine/wine64-preloader");
    EXPECT_EQ(system.hostLinkTarget("/proc/31337/exe"), preloader);
    EXPECT_EQ(system.hostLinkTarget("/usr/bin/wine"), preloader);
    // A path that is not a link is its own target, provided that it exists. A path with no entry,
    // or one without a leading slash, gives nothing.
    EXPECT_EQ(system.hostLinkTarget("/usr/lib/wine/wine64-preloader"), preloader);
    EXPECT_EQ(system.hostLinkTarget("/opt/current/bin"),
              std::optional<std::string>("/opt/wine-ge/bin"));
    EXPECT_EQ(system.hostLinkTarget("/proc/4242/exe"), std::nullopt);
    EXPECT_EQ(system.hostLinkTarget("/loop"), std::nullopt);
    EXPECT_EQ(system.hostLinkTarget("usr/bin/wine"), std::nullopt);
    // With the view unreadable, a link that was resolved a moment ago gives nothing, though its
    // entry was not removed.
    system.setHostViewReadable(false);
    EXPECT_EQ(system.hostLinkTarget("/usr/bin/wine"), std::nullopt);

    EXPECT_EQ(system.ownProgramHostPath(), std::nullopt);
    // The program's own path is kept apart from that view: it is returned here while the view is
    // still unreadable.
    system.setOwnProgramHostPath("/home/player/quenlark/quenlark-report.exe");
    EXPECT_EQ(system.ownProgramHostPath(),
              std::optional<std::string>("/home/player/quenlark/quenlark-report.exe"));
}

}  // namespace

// The session's folders: made with every folder on the way, there wherever a file lies,
// listed by name, and missing otherwise, where no file can be written.
TEST(EmulatedFiles, FoldersAreMadeListedAndMissing) {
    EmulatedSystem system;
    // The closing separator is accepted and does not become part of the name: the folder is found
    // without it below.
    system.addFolder("C:\\Games\\Empty\\");
    system.addFile("C:\\Games\\Docking Station\\machine.cfg", "\"Game Name\" \"Docking Station\"");

    using Names = std::optional<std::vector<std::string>>;
    // The names come back in lower case and in order, not in the order of adding: the empty folder
    // was added first and is listed second. The other folder exists only because a file lies in
    // it.
    EXPECT_EQ(system.folderNames("C:\\Games"), (Names{{"docking station", "empty"}}));
    EXPECT_EQ(system.folderNames("c:/games/docking station"), (Names{{"machine.cfg"}}));
    // A folder with nothing in it gives an empty list, while a missing folder or the path of a
    // file gives no list at all.
    EXPECT_EQ(system.folderNames("C:\\Games\\Empty"), (Names{std::vector<std::string>{}}));
    EXPECT_EQ(system.folderNames("C:\\"), (Names{{"games"}}));
    EXPECT_EQ(system.folderNames("C:\\Absent"), std::nullopt);
    EXPECT_EQ(system.folderNames("C:\\Games\\Docking Station\\machine.cfg"), std::nullopt);

    EXPECT_EQ(system.writeNewFile(u"C:\\Absent\\report.txt", "r"),
              static_cast<std::uint32_t>(win::kErrorPathNotFound));
    // Zero means success. The same call into the missing folder above gave kErrorPathNotFound, so
    // writing does not make folders on the way as addFile does.
    EXPECT_EQ(system.writeNewFile(u"C:\\Games\\Empty\\report.txt", "r"), 0u);
    // The source exists, so the missing folder of the target is what makes the move fail.
    EXPECT_EQ(system.moveFileReplacing(u"C:\\Games\\Empty\\report.txt", u"C:\\Absent\\r.txt"),
              static_cast<std::uint32_t>(win::kErrorPathNotFound));
    EXPECT_EQ(system.writeNewFile(u"C:\\report.txt", "r"), 0u);
    // Files and folders share one list. The folder that was missing is not in it, so the refused
    // write and move did not create it.
    EXPECT_EQ(system.folderNames("C:\\"), (Names{{"games", "report.txt"}}));
}
