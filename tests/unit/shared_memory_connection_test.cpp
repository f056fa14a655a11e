/*
 * Runs a client connection against an emulated system in which a scripted engine owns the mutex,
 * the two events and the shared block, and checks what the client reports and what it leaves
 * behind. A test changes the engine's setup, installs it, then connects or executes; the engine's
 * handler notes the request and returns the reply chosen by the test. Time is the emulated
 * system's virtual clock, so time-outs and pauses can be compared exactly. Wrappers around the
 * system count calls, make them fail or end the engine in the middle of a wait. Nearly every test
 * also checks that the mutex is free and no handle or view remains.
 */
#include "connection/shared_memory_connection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "connection/create_connection.h"
#include "platform/emulated/emulated_engine.h"
#include "platform/emulated/emulated_system.h"
#include "platform/fault_injecting_system.h"
#include "platform/forwarding_system.h"
#include "tests/unit/process_open_filter.h"
#include "wire/shared_memory_block.h"

using namespace CreatureConnection;

namespace {

// These are the names that result from the default game name, so a test can reach the same objects
// as a connection whose settings it left alone.
const std::string kMutex = "Docking Station_mutex";
const std::string kRequest = "Docking Station_request";
const std::string kResult = "Docking Station_result";
const std::string kMemory = "Docking Station_mem";

// Looks at the block behind the connection's back, without a view or a counted copy. Nothing is
// checked here: offset + 4 must lie within the mapping. The bytes are taken in the host's order,
// which matches the block's little-endian fields on a little-endian machine.
std::uint32_t memoryField(EmulatedSystem& system, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, system.fileMappingMemory(kMemory).data() + offset, sizeof value);
    return value;
}

// The counterpart of memoryField, with the same bounds left to the caller. The tests use it to put
// another process id into the block after the engine was installed.
void setMemoryField(EmulatedSystem& system, std::size_t offset, std::uint32_t value) {
    std::memcpy(system.fileMappingMemory(kMemory).data() + offset, &value, sizeof value);
}

// The engine as the tests play it: it records each request and the dataSize the client
// wrote for it, and answers with `reply`.
struct Engine {
    // Adjust this before install, which hands it to installEngine.
    EngineSetup setup;
    // Read afresh for each request, so a test may change it between two exchanges of an installed
    // engine.
    EngineReply reply;
    std::vector<std::string> requests;
    std::vector<std::uint32_t> requestSizes;
    std::function<void()> onRequest;  // runs before the engine answers
    std::uint32_t pid = 0;

    void install(EmulatedSystem& system) {
        // The handler keeps the address of this Engine and a reference to the system. Once
        // installed, an Engine must not be copied or moved elsewhere, and both objects must live
        // as long as requests can arrive.
        setup.handler = [this, &system](const std::string& request) {
            requests.push_back(request);
            // The size is taken before onRequest runs, since that hook may change the block or
            // make its pages fault.
            requestSizes.push_back(memoryField(system, kDataSizeOffset));
            if (onRequest) onRequest();
            return reply;
        };
        // The id is known from here on; a filter or wrapper that needs it has to be built after
        // install.
        pid = installEngine(system, setup);
    }
};

// Differs from the default settings in this one flag. By itself it keeps nothing open: the
// connection must also have been opened by connect, not by execute.
ConnectionConfig persistentConfig() {
    ConnectionConfig config;
    config.persistent = true;
    return config;
}

// One engine in a fresh session, as most tests here need it: a test adjusts `engine`,
// installs it into `system` and makes its exchanges; whatever it did, nothing is left open
// once its connections have gone.
template <class Base = ::testing::Test>
class WithEngine : public Base {
protected:
    // Runs after the test body, when the connections local to it are already destroyed, but while
    // system still exists. A handle or view missed by a destructor therefore fails the test here.
    void TearDown() override { EXPECT_TRUE(system.nothingOpen()); }

    EmulatedSystem system;
    Engine engine;
};
using EngineSession = WithEngine<>;

}  // namespace

TEST(CreateConnection, EveryKindGivesASharedMemoryConnectionWithTheDefaultSettings) {
    EmulatedSystem system;
    // Known, negative and far too large kinds are all tried, because the kind must not change the
    // result or make the creation fail.
    for (const std::int32_t kind : {0, 1, 2, 3, -1, 1000}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<IConnection> connection = createConnection(kind, system);
        ASSERT_NE(connection, nullptr);
        EXPECT_NE(dynamic_cast<SharedMemoryConnection*>(connection.get()), nullptr);
        EXPECT_EQ(connection->getConfig(),
                  (ConnectionConfig{20001, "Docking Station", 5000, false}));
        EXPECT_EQ(connection->getStatus(),
                  (ConnectionStatus{ConnectionState::Disconnected, 2, "", ""}));
        EXPECT_FALSE(connection->isConnected());
    }
    // Creating and destroying a connection without connecting must not open anything that stays
    // behind.
    EXPECT_TRUE(system.nothingOpen());
}

// ---- connect ----

namespace {

// One row for each way in which connect can fail. PrintTo makes the test framework show the row's
// name instead of the raw bytes of the struct.
struct ConnectFailure {
    const char* name;
    friend void PrintTo(const ConnectFailure& row, std::ostream* os) { *os << row.name; }
    // Applied before the engine is installed, to leave out one of its objects or alter the header.
    std::function<void(EngineSetup&)> adjustEngine;
    // Applied after the engine is installed, because an object has to exist before its access can
    // be restricted or its pages cut off. It also lets a row create an object of the wrong type
    // under a name the engine left free.
    std::function<void(EmulatedSystem&)> adjustSystem;
    const char* lastError;
};

class ConnectFailureTest : public WithEngine<::testing::TestWithParam<ConnectFailure>> {};

}  // namespace

// Each row breaks one step, so the message tells which step connect reached. Handles opened by the
// steps before it must be closed again: with no mapping, for example, the mutex and both events
// were already open.
TEST_P(ConnectFailureTest, ReportsTheFirstFailingStepAndLeavesNothingOpen) {
    GetParam().adjustEngine(engine.setup);
    engine.install(system);
    GetParam().adjustSystem(system);

    SharedMemoryConnection connection(system);
    EXPECT_FALSE(connection.connect());
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Error, 2, GetParam().lastError, ""}));
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(system.nothingOpen());

    // execute connects by itself and stops where connect stopped.
    std::string reply = "untouched";
    // The odd start values of reply and code would show any write to the caller's variables; a
    // failed execute has to leave both as they were.
    std::int32_t code = 42;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Error, 2, GetParam().lastError, ""}));
    EXPECT_EQ(reply, "untouched");
    EXPECT_EQ(code, 42);
    // Without a complete connection no request may reach the engine, even where its events exist.
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_TRUE(system.nothingOpen());

    // disconnect on a connection that never opened leaves the Error state alone.
    connection.disconnect();
    // Only the state is compared: a disconnect with nothing to close must not turn Error into
    // Disconnected.
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Error);
}

// Rows that change only one side pass these for the other. An empty std::function would throw when
// the test calls it.
const auto noSystemChange = [](EmulatedSystem&) {};
const auto noEngineChange = [](EngineSetup&) {};

// The rows fall into three groups: an object that is absent or of another type, an object that
// refuses the requested rights, and a block that opens but cannot be used. The first two differ in
// the text in brackets, so a changed mapping from error code to message shows up here.
INSTANTIATE_TEST_SUITE_P(
    , ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"NoMutex", [](EngineSetup& e) { e.createMutex = false; }, noSystemChange,
                       "Failed to open mutex (is the game running?)"},
        // An object that refuses these rights is there: the message says so.
        ConnectFailure{"MutexRefusesAllAccess", noEngineChange,
                       [](EmulatedSystem& s) { s.restrictObjectAccess(kMutex, win::kSynchronize); },
                       "Failed to open mutex (access refused)"},
        ConnectFailure{"RequestEventRefusesAllAccess", noEngineChange,
                       [](EmulatedSystem& s) { s.restrictObjectAccess(kRequest, 0); },
                       "Failed to open request event (access refused)"},
        ConnectFailure{"ResultEventRefusesAllAccess", noEngineChange,
                       [](EmulatedSystem& s) { s.restrictObjectAccess(kResult, 0); },
                       "Failed to open result event (access refused)"},
        ConnectFailure{
            "MappingRefusesAllAccess", noEngineChange,
            [](EmulatedSystem& s) { s.restrictObjectAccess(kMemory, win::kFileMapRead); },
            "Failed to open memory mapped file (access refused)"},
        // Any other failed open keeps the message of an absent object.
        ConnectFailure{"MutexNameHeldByAnEvent", [](EngineSetup& e) { e.createMutex = false; },
                       [](EmulatedSystem& s) { s.createEvent(kMutex, false); },
                       "Failed to open mutex (is the game running?)"},
        ConnectFailure{"MappingNameHeldByAMutex", [](EngineSetup& e) { e.createMapping = false; },
                       [](EmulatedSystem& s) { s.createMutex(kMemory); },
                       "Failed to open memory mapped file (is the game running?)"},
        ConnectFailure{"NoRequestEvent", [](EngineSetup& e) { e.createRequestEvent = false; },
                       noSystemChange, "Failed to open request event (is the game running?)"},
        ConnectFailure{"NoResultEvent", [](EngineSetup& e) { e.createResultEvent = false; },
                       noSystemChange, "Failed to open result event (is the game running?)"},
        ConnectFailure{"NoMapping", [](EngineSetup& e) { e.createMapping = false; }, noSystemChange,
                       "Failed to open memory mapped file (is the game running?)"},
        ConnectFailure{"ViewNotMapped", noEngineChange,
                       [](EmulatedSystem& s) { s.failMapView(kMemory); },
                       "Failed to map shared memory"},
        ConnectFailure{"WrongMagic", [](EngineSetup& e) { e.magic = 0x40653264; }, noSystemChange,
                       "Invalid shared memory magic cookie"},
        // The header is valid, but its pages fault when read: the read fails cleanly.
        ConnectFailure{"BackingFileTruncated", noEngineChange,
                       [](EmulatedSystem& s) { s.truncateBackingFile(kMemory); },
                       "Invalid shared memory magic cookie"},
        // A view shorter than the header (a mapping whose pages are only reserved), even
        // of memory that starts with the magic, is never read past its end.
        ConnectFailure{"ViewShorterThanHeader", [](EngineSetup& e) { e.createMapping = false; },
                       [](EmulatedSystem& s) {
                           // The magic goes straight into the emulated memory, four bytes without
                           // the literal's NUL. With the right magic in place, it is the length of
                           // the view that has to make the check fail.
                           std::memcpy(s.createReservedFileMapping(kMemory, 4096, 0).data(), "c2e@",
                                       4);
                       },
                       "Invalid shared memory magic cookie"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EngineSession, ConnectOpensFourHandlesAndAViewUntilDisconnect) {
    engine.install(system);

    SharedMemoryConnection connection(system);
    ASSERT_TRUE(connection.connect());
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Connected, 2, "", ""}));
    // The four handles are the mutex, the request event, the result event and the file mapping;
    // the view is counted separately.
    EXPECT_EQ(system.openHandleCount(), 4u);
    EXPECT_EQ(system.openViewCount(), 1u);

    // Connecting again while connected changes nothing.
    EXPECT_TRUE(connection.connect());
    // If the second connect opened the objects again, the counts would be 8 and 2, and the first
    // set would be lost.
    EXPECT_EQ(system.openHandleCount(), 4u);
    EXPECT_EQ(system.openViewCount(), 1u);

    // Settings are frozen while connected.
    ConnectionConfig other{1, "Creatures 3", 10, true};
    // setConfig gives no sign that it ignored the call; reading the settings back is how the test
    // finds out.
    connection.setConfig(other);
    EXPECT_EQ(connection.getConfig(), ConnectionConfig{});

    connection.disconnect();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);
    EXPECT_TRUE(system.nothingOpen());

    // The same call now takes effect, since the connection is closed.
    connection.setConfig(other);
    EXPECT_EQ(connection.getConfig(), other);
}

TEST_F(EngineSession, ConnectEmptiesTheLastErrorAndUsesTheConfiguredGame) {
    // The engine's objects carry another name than the default settings ask for, so the first
    // connect finds no mutex although an engine is running.
    engine.setup.gameName = "Creatures 3";
    engine.install(system);

    SharedMemoryConnection connection(system);
    EXPECT_FALSE(connection.connect());
    EXPECT_EQ(connection.getStatus().lastError, "Failed to open mutex (is the game running?)");

    ConnectionConfig config;
    config.gameName = "Creatures 3";
    // The connection is in the Error state here. That does not freeze the settings; being
    // connected does.
    connection.setConfig(config);
    EXPECT_TRUE(connection.connect());
    // The comparison covers the whole status, so it also proves that the message of the failed
    // attempt is gone.
    EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Connected, 2, "", ""}));
    connection.disconnect();
}

TEST_F(EngineSession, DestructionClosesAnOpenConnection) {
    engine.install(system);
    {
        // The inner scope ends the connection without a disconnect, which leaves the closing to
        // its destructor.
        SharedMemoryConnection connection(system);
        ASSERT_TRUE(connection.connect());
        EXPECT_FALSE(system.nothingOpen());
    }
    EXPECT_TRUE(system.nothingOpen());
}

// ---- execute: the request ----

TEST_F(EngineSession, ExecuteSendsTheScriptWithItsNulAndReadsTheReply) {
    engine.reply.data = "DiagnosticTest";
    engine.install(system);

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 99;
    ASSERT_TRUE(connection.execute("execute\nouts \"DiagnosticTest\"", reply, code));
    EXPECT_EQ(engine.requests, std::vector<std::string>{"execute\nouts \"DiagnosticTest\""});
    // The size counts the NUL: 8 characters for "execute" and the line break, 5 for "outs " and 16
    // for the quoted text make 29, plus 1 is 30.
    EXPECT_EQ(engine.requestSizes, std::vector<std::uint32_t>{30});
    EXPECT_EQ(reply, "DiagnosticTest");
    EXPECT_EQ(code, 0);
    // The connection opened by execute is closed again, yet the last response stays readable in
    // the status.
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Disconnected, 2, "", "DiagnosticTest"}));
    // The emulated engine answers without using virtual time, so any value above 0 would mean that
    // the client waited for something.
    EXPECT_EQ(system.clockMs(), 0u);
    // An owner of 0 means that no process holds the mutex, which is how the tests check that it
    // was given back.
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

// Under Wine every copy into or out of the block is a round trip to the server: a
// persistent exchange reads the header once before the request, the engine's pid once it
// is signalled and the header and the reply once it has answered, and writes the script
// and its dataSize. Connecting reads the header once.
TEST_F(EngineSession, AnExchangeCopiesEachPartOfTheBlockOnce) {
    engine.reply.data = "DiagnosticTest";
    engine.install(system);
    // The wrapper counts the calls that pass through it. The connection must be built on the
    // wrapper and not on system, or the counts stay at 0.
    FaultInjectingSystem counted(system);
    SharedMemoryConnection connection(counted);
    connection.setConfig(persistentConfig());

    using Op = FaultInjectingSystem::Operation;
    ASSERT_TRUE(connection.connect());
    // This one read is the header check. It stays in the total below as the leading 1.
    EXPECT_EQ(counted.callCount(Op::CopyFromView), 1);
    EXPECT_EQ(counted.callCount(Op::CopyToView), 0);
    std::string reply;
    std::int32_t code = 99;
    for (int exchange = 1; exchange <= 2; ++exchange) {
        ASSERT_TRUE(connection.execute("outs \"DiagnosticTest\"", reply, code));
        EXPECT_EQ(reply, "DiagnosticTest");
        // Four reads for each exchange give totals of 5 and then 9. The second round shows that
        // the number does not grow or shrink once the connection has been used.
        EXPECT_EQ(counted.callCount(Op::CopyFromView), 1 + 4 * exchange);
        // Two writes for each exchange, the script and its dataSize, make 2 and then 4.
        EXPECT_EQ(counted.callCount(Op::CopyToView), 2 * exchange);
    }
}

namespace {

// The buffer size the header claims and the size of the mapping are set independently, because the
// client must respect the smaller of the two limits.
struct BufferEdge {
    const char* name;
    friend void PrintTo(const BufferEdge& row, std::ostream* os) { *os << row.name; }
    std::uint32_t bufferSize;
    std::size_t mappingSize;
    std::size_t scriptLength;
    // Tells which branch of the test applies: the script arrives whole, or it is refused before
    // anything is sent.
    bool fits;
    // Gives the number of committed bytes when the view is to end before the mapping does; left
    // empty, the setup's committed size stays unset.
    std::optional<std::size_t> committedSize = std::nullopt;
};

class BufferEdgeTest : public WithEngine<::testing::TestWithParam<BufferEdge>> {};

}  // namespace

TEST_P(BufferEdgeTest, AScriptIsSentOnlyWhenItAndItsNulFitTheBlockAndTheView) {
    const BufferEdge& edge = GetParam();
    engine.setup.bufferSize = edge.bufferSize;
    engine.setup.mappingSize = edge.mappingSize;
    engine.setup.committedSize = edge.committedSize;
    engine.reply.data = "ok";
    engine.install(system);

    SharedMemoryConnection connection(system);
    const std::string script(edge.scriptLength, 'x');
    std::string reply;
    std::int32_t code = 0;
    const bool answered = connection.execute(script, reply, code);
    if (edge.fits) {
        EXPECT_TRUE(answered);
        EXPECT_EQ(engine.requests, std::vector<std::string>{script});
        // The engine must see the script length plus one, even for the empty script, whose size is
        // 1.
        EXPECT_EQ(engine.requestSizes,
                  std::vector<std::uint32_t>{static_cast<std::uint32_t>(edge.scriptLength + 1)});
        EXPECT_EQ(reply, "ok");
    } else {
        EXPECT_FALSE(answered);
        EXPECT_EQ(connection.getStatus().lastError, "Script too large for buffer");
        EXPECT_TRUE(engine.requests.empty());
        // Nothing of the script was written.
        if (edge.mappingSize >= kDataOffset + 4) {
            // The field read is four bytes long, hence the guard on the mapping size. The data
            // area starts as zeros, so a script of x characters copied too early would show up as
            // a value other than 0.
            EXPECT_EQ(memoryField(system, kDataOffset), 0u);
        }
    }
    // The default settings are not persistent, so the connection is closed after a refusal as well
    // as after an answer.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

// A script fits when its length + 1 is at most the smaller of bufferSize and the view's size less
// the 24 header bytes. With a view of 4096 bytes that is 4072, so 4071 characters fit and 4072 do
// not. A bufferSize of 0xFFFFFFFF also guards the arithmetic: 24 added to it in 32 bits would wrap
// round to 23.
INSTANTIATE_TEST_SUITE_P(
    , BufferEdgeTest,
    ::testing::Values(BufferEdge{"OneByteShortOfTheBufferFits", 64, 24 + 64, 63, true},
                      BufferEdge{"AsLongAsTheBufferDoesNot", 64, 24 + 64, 64, false},
                      BufferEdge{"EmptyScriptIsOneNul", 64, 24 + 64, 0, true},
                      BufferEdge{"BufferSmallerThanViewLimits", 32, 24 + 64, 31, true},
                      BufferEdge{"BufferSmallerThanViewRefuses", 32, 24 + 64, 32, false},
                      // The view ends with the committed page, before the buffer does.
                      BufferEdge{"BufferBeyondViewFitsTheView", 8192, 8192, 4071, true, 4096},
                      BufferEdge{"BufferBeyondViewRefusesPastTheView", 8192, 8192, 4072, false,
                                 4096},
                      BufferEdge{"ZeroBufferRefusesEvenEmpty", 0, 24 + 64, 0, false},
                      // A view is whole pages: one page holds the header and 4072 bytes.
                      BufferEdge{"OnePageViewRefusesPastItsEnd", 0xFFFFFFFF, 4096, 4072, false},
                      BufferEdge{"OnePageViewFitsUpToItsEnd", 0xFFFFFFFF, 4096, 4071, true}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- execute: the reply ----

namespace {

// The fields before the expected ones describe what the engine leaves in the block; the expected
// ones are what the caller of execute must get.
struct ReplyCase {
    const char* name;
    friend void PrintTo(const ReplyCase& row, std::ostream* os) { *os << row.name; }
    std::string data;
    // When set, this overrides the size the engine announces, so that it can disagree with the
    // length of data.
    std::optional<std::uint32_t> dataSize;
    std::int32_t blockCode;
    std::string expectedReply;
    std::int32_t expectedCode;
};

class ReplyTest : public WithEngine<::testing::TestWithParam<ReplyCase>> {};

}  // namespace

TEST_P(ReplyTest, ReadsDataSizeBytesAndTheResultCode) {
    const ReplyCase& c = GetParam();
    engine.reply.data = c.data;
    engine.reply.dataSize = c.dataSize;
    engine.reply.resultCode = c.blockCode;
    engine.install(system);

    SharedMemoryConnection connection(system);
    // Both variables start with values no row expects, so the empty reply and the code 0 have to
    // be written and cannot pass by chance.
    std::string reply = "stale";
    std::int32_t code = 12345;
    ASSERT_TRUE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(reply, c.expectedReply);
    EXPECT_EQ(code, c.expectedCode);
    // The status must hold the same cut or complete text that the caller received.
    EXPECT_EQ(connection.getStatus().lastResponse, c.expectedReply);
    EXPECT_EQ(connection.getStatus().lastError, "");
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

// A result code of 0 becomes -1 when the text "### Error:" occurs anywhere in the reply, colon
// included; a code other than 0 is passed on whatever the text says. The reply's length comes from
// dataSize and not from a NUL: "done" with a counted NUL stays 5 bytes long, and "abcdef" with a
// dataSize of 3 gives "abc".
INSTANTIATE_TEST_SUITE_P(
    , ReplyTest,
    ::testing::Values(
        ReplyCase{"Plain", "42", std::nullopt, 0, "42", 0},
        ReplyCase{"Empty", "", std::nullopt, 0, "", 0},
        ReplyCase{"ErrorMarkerAtStart", "### Error: bad", std::nullopt, 0, "### Error: bad", -1},
        ReplyCase{"ErrorMarkerInside", "line one\n### Error: x", std::nullopt, 0,
                  "line one\n### Error: x", -1},
        ReplyCase{"ErrorMarkerAlone", "### Error:", std::nullopt, 0, "### Error:", -1},
        ReplyCase{"ShortReplyNotMarked", "### Err", std::nullopt, 0, "### Err", 0},
        ReplyCase{"MarkerWithoutColonNotMarked", "### Error x", std::nullopt, 0, "### Error x", 0},
        ReplyCase{"NonZeroCodeKept", "### Error: bad", std::nullopt, 7, "### Error: bad", 7},
        ReplyCase{"NegativeCodeKept", "nope", std::nullopt, -3, "nope", -3},
        ReplyCase{"CountedNulKept", std::string("done\0", 5), std::nullopt, 0,
                  std::string("done\0", 5), 0},
        ReplyCase{"ShorterDataSizeCuts", "abcdef", 3u, 0, "abc", 0}),
    [](const auto& test) { return std::string(test.param.name); });

namespace {

// The announced dataSize is larger than what can be read in each row; expectedLength is where the
// client has to stop.
struct OversizedReply {
    const char* name;
    friend void PrintTo(const OversizedReply& row, std::ostream* os) { *os << row.name; }
    std::uint32_t bufferSize;
    std::size_t mappingSize;
    std::uint32_t dataSize;
    std::size_t expectedLength;
    std::optional<std::size_t> committedSize = std::nullopt;
};

class OversizedReplyTest : public WithEngine<::testing::TestWithParam<OversizedReply>> {};

}  // namespace

// Too large a dataSize is not an error: execute succeeds with a shortened reply. This differs from
// a script that is too large, which is refused.
TEST_P(OversizedReplyTest, IsCutToWhatTheBlockAndTheViewHold) {
    const OversizedReply& c = GetParam();
    engine.setup.bufferSize = c.bufferSize;
    engine.setup.mappingSize = c.mappingSize;
    engine.setup.committedSize = c.committedSize;
    engine.reply.data = "abc";
    engine.reply.dataSize = c.dataSize;
    engine.install(system);

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 1;
    ASSERT_TRUE(connection.execute("outs 1", reply, code));
    const std::span<std::byte> memory = system.fileMappingMemory(kMemory);
    // The engine wrote just three known bytes, so the rest of the reply is whatever the block
    // holds. It is therefore compared with the memory itself and not with a fixed text.
    EXPECT_EQ(reply, std::string(reinterpret_cast<const char*>(memory.data()) + kDataOffset,
                                 c.expectedLength));
    EXPECT_EQ(reply.substr(0, 3), "abc");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

// The length is the smallest of dataSize, bufferSize and the view's size less 24. For the first
// row that is the smallest of 5000, 64 and 4072, so 64; for the third it is 4072, as both other
// values are 8192.
INSTANTIATE_TEST_SUITE_P(
    , OversizedReplyTest,
    ::testing::Values(OversizedReply{"BeyondTheView", 64, 24 + 64, 5000, 64},
                      OversizedReply{"BeyondTheBufferInsideTheView", 32, 24 + 64, 50, 32},
                      // The view ends with the committed page, before the buffer does.
                      OversizedReply{"BufferAndDataBeyondTheView", 8192, 8192, 8192, 4072, 4096},
                      OversizedReply{"LargestDataSize", 64, 24 + 64, 0xFFFFFFFF, 64}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- execute: the mutex ----

TEST(SharedMemoryConnection, MutexHeldElsewhereTimesOutAfterTheConfiguredTime) {
    // The second value differs from the default, which shows that the wait uses the configured
    // time and not a fixed one.
    for (const std::uint32_t timeoutMs : {5000u, 250u}) {
        SCOPED_TRACE(timeoutMs);
        EmulatedSystem system;
        Engine engine;
        // The engine must not create the mutex itself, because the test needs it to exist with
        // another process as its owner.
        engine.setup.createMutex = false;
        engine.install(system);
        const std::uint32_t otherTool = system.addProcess({u"tool.exe", "C:\\tool.exe"});
        system.createMutex(kMutex, otherTool);

        SharedMemoryConnection connection(system);
        ConnectionConfig config;
        config.timeoutMs = timeoutMs;
        connection.setConfig(config);
        std::string reply;
        std::int32_t code = 0;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        // The state is Disconnected and not Error: opening the connection worked, and it was the
        // exchange that failed.
        EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Disconnected, 2,
                                                            "Failed to acquire mutex", ""}));
        EXPECT_EQ(system.clockMs(), timeoutMs);
        EXPECT_TRUE(engine.requests.empty());
        // A wait that timed out gives no ownership, so the client must not release the mutex
        // either. The other process still has to hold it.
        EXPECT_EQ(system.mutexOwner(kMutex), otherTool);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST_F(EngineSession, AnAbandonedMutexIsGivenBackBeforeTheFailureIsReported) {
    engine.setup.createMutex = false;
    engine.install(system);
    const std::uint32_t crashedTool = system.addProcess({u"tool.exe", "C:\\tool.exe"});
    system.createMutex(kMutex, crashedTool);
    // Ending a process that owns a mutex abandons it. Windows then gives the mutex to the next
    // waiter, with a result that says so.
    system.endProcess(crashedTool);

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    // The message is the same as for a time-out, though the client did own the mutex for a moment.
    // The owner of 0 and the clock at 0 tell the two apart: here it was released, and nothing was
    // waited for.
    EXPECT_EQ(connection.getStatus().lastError, "Failed to acquire mutex");
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
    EXPECT_EQ(system.clockMs(), 0u);
    EXPECT_TRUE(system.nothingOpen());

    // The next exchange gets the mutex at once.
    EXPECT_TRUE(connection.execute("outs 1", reply, code));
    // One request in total: the refused exchange sent none, and the second attempt found a mutex
    // that was no longer marked as abandoned.
    EXPECT_EQ(engine.requests.size(), 1u);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

// ---- execute: no reply ----

// The block's pages start to fault once the connection is open: before the request is
// written, or while the engine works on it (before the reply is read). execute fails
// cleanly, gives the mutex back and closes even a persistent connection, whose view can
// no longer carry an exchange.
TEST(SharedMemoryConnection, ABlockWhosePagesFaultFailsTheExchangeAndClosesTheConnection) {
    struct Case {
        const char* when;
        bool truncateBeforeExecute;
        // Shows at which point the exchange broke off: 0 when the request could not be written, 1
        // when it was the reply that could not be read.
        std::size_t requestsSeen;
    };
    for (const Case& c : {Case{"before the request is written", true, 0},
                          Case{"while the engine answers", false, 1}}) {
        SCOPED_TRACE(c.when);
        EmulatedSystem system;
        Engine engine;
        // The reply and its code of 7 are there to be missed: if either reached the caller, the
        // failed read would have gone unnoticed.
        engine.reply.data = "the reply";
        engine.reply.resultCode = 7;
        if (!c.truncateBeforeExecute) {
            // The hook runs after the request was recorded and before the handler returns its
            // reply, so the pages fault between the two halves of the exchange.
            engine.onRequest = [&system] { system.truncateBackingFile(kMemory); };
        }
        engine.install(system);

        SharedMemoryConnection connection(system);
        connection.setConfig(persistentConfig());
        // Connecting comes before the truncation, because the header check would otherwise fail
        // and execute would never start an exchange.
        ASSERT_TRUE(connection.connect());
        if (c.truncateBeforeExecute) system.truncateBackingFile(kMemory);

        std::string reply = "untouched";
        std::int32_t code = 42;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Disconnected, 2,
                                                            "Failed to access shared memory", ""}));
        EXPECT_EQ(reply, "untouched");
        EXPECT_EQ(code, 42);
        EXPECT_EQ(engine.requests.size(), c.requestsSeen);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        // The failure has to come from the copy that faults, not from a wait that ran its full
        // time.
        EXPECT_LT(system.clockMs(), 5000u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

namespace {

// The engine's process refuses to be opened (ERROR_ACCESS_DENIED) for any access that
// shares a bit with `refused`, as a process of higher rights would.
ProcessOpenFilter processRefuses(EmulatedSystem& target, std::uint32_t enginePid,
                                 std::uint32_t refused) {
    // The filter's function returns an error code to refuse an open and an empty optional to let
    // it through. It captures copies, so it does not depend on the arguments of this function
    // after the return.
    return ProcessOpenFilter(
        target, [=](std::uint32_t access, std::uint32_t pid) -> std::optional<std::uint32_t> {
            // One shared bit is enough to refuse. With refused at 0 no access ever matches, so the
            // filter lets everything pass.
            if (pid == enginePid && (access & refused) != 0) {
                return static_cast<std::uint32_t>(win::kErrorAccessDenied);
            }
            return std::nullopt;
        });
}

}  // namespace

TEST(SharedMemoryConnection, ASilentEngineTimesOutWithTheMutexReleased) {
    // After the wait the engine's process may refuse the existence check: the refusal says
    // that it exists, so that is a time-out too, not an exited engine.
    struct Case {
        // Both rows must end alike. The second refuses a right that the open for waiting does not
        // ask for; otherwise the wait would not take place and the clock would stay at 0.
        const char* what;
        std::uint32_t refusedAccess;
    };
    for (const Case& c :
         {Case{"the process answers the existence check", 0},
          Case{"the process refuses the existence check", win::kProcessQueryLimitedInformation}}) {
        SCOPED_TRACE(c.what);
        EmulatedSystem system;
        Engine engine;
        // The engine takes the request but never signals a result, so the wait can end only by its
        // time.
        engine.reply.kind = EngineReply::Kind::Silent;
        engine.install(system);
        auto refusing = processRefuses(system, engine.pid, c.refusedAccess);

        SharedMemoryConnection connection(refusing);
        std::string reply = "before";
        std::int32_t code = 5;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Disconnected, 2,
                                                            "Timeout waiting for response", ""}));
        EXPECT_EQ(reply, "before");
        EXPECT_EQ(code, 5);
        EXPECT_EQ(engine.requests.size(), 1u);
        // The whole configured time passes once. A second wait, or one for the existence check,
        // would add to it.
        EXPECT_EQ(system.clockMs(), 5000u);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST_F(EngineSession, AResultEventLeftSignalledIsResetBeforeTheRequest) {
    // With manual-reset events a signal stays until someone resets it, which is what makes the
    // leftover below last until the exchange.
    engine.setup.autoResetEvents = false;
    engine.reply.kind = EngineReply::Kind::Silent;
    engine.install(system);
    // Stands for the signal of an earlier exchange. If the client did not reset it, its wait would
    // end at once and it would take the block's present content, its own script included, for the
    // reply.
    system.signalEvent(kResult);

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(connection.getStatus().lastError, "Timeout waiting for response");
    // The full 5000 ms prove that the old signal did not end the wait.
    EXPECT_EQ(system.clockMs(), 5000u);
}

namespace {

// Ends the engine while the client waits for its reply; with `pidTakenOver`, another
// process starts under the same id at once.
class EngineEndsDuringWait : public ForwardingSystem {
public:
    // The model is passed to the base for forwarding and kept here as well, because ending and
    // adding processes are operations on the model.
    EngineEndsDuringWait(EmulatedSystem& target, std::uint32_t enginePid, bool pidTakenOver)
        : ForwardingSystem(target),
          model_(target),
          enginePid_(enginePid),
          pidTakenOver_(pidTakenOver) {}
    // Lets a test confirm that the wait was reached; otherwise an earlier failure could look like
    // the expected result.
    int waits = 0;

    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override {
        ++waits;
        // The engine ends before the wait is forwarded. The client's process handle is open by
        // then, so the forwarded wait finds it signalled already.
        model_.endProcess(enginePid_);
        // The new process asks for the engine's id explicitly. The client's handle still belongs
        // to the ended process, while a new open by id reaches the new one.
        if (pidTakenOver_) model_.addProcess({u"other.exe", "C:\\other.exe", enginePid_});
        return ForwardingSystem::waitForMultipleObjects(handles, waitAll, timeoutMs);
    }

private:
    EmulatedSystem& model_;
    std::uint32_t enginePid_;
    bool pidTakenOver_;
};

}  // namespace

TEST(SharedMemoryConnection, AnEngineEndingDuringTheWaitIsReportedAsExited) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent);
        EmulatedSystem system;
        Engine engine;
        engine.reply.kind = EngineReply::Kind::Silent;
        engine.install(system);
        EngineEndsDuringWait watched(system, engine.pid, false);

        SharedMemoryConnection connection(watched);
        ConnectionConfig config;
        config.persistent = persistent;
        connection.setConfig(config);
        // Connecting first matters for the persistent round: such a connection survives an
        // ordinary time-out, so its closing here is due to the engine's exit.
        ASSERT_TRUE(connection.connect());
        std::string reply;
        std::int32_t code = 0;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(watched.waits, 1);
        // Closed whatever persistent says.
        EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Disconnected, 2,
                                                            "Engine process has exited", ""}));
        // The client waits on the engine's process together with the result event, so the exit
        // wakes it and the 5000 ms are not used up.
        EXPECT_EQ(system.clockMs(), 0u);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST_F(EngineSession, AnEngineWhoseIdWasTakenOverCountsAsATimeOut) {
    engine.reply.kind = EngineReply::Kind::Silent;
    engine.install(system);
    // The third argument gives the engine's id to another process during the wait, unlike in the
    // test above.
    EngineEndsDuringWait watched(system, engine.pid, true);

    SharedMemoryConnection connection(watched);
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(watched.waits, 1);
    // The wait ends at once because the engine's process did, but the check that follows goes by
    // id and finds a living process. The client cannot tell the two apart and reports a time-out
    // with the clock still at 0.
    EXPECT_EQ(connection.getStatus().lastError, "Timeout waiting for response");
    EXPECT_EQ(system.clockMs(), 0u);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

TEST_F(EngineSession, AnEngineThatEndsOnTheRequestIsReportedAsExited) {
    // The engine ends itself while taking the request, without any wrapper, so the client meets
    // its exit on the plain emulated system.
    engine.reply.kind = EngineReply::Kind::ExitProcess;
    engine.install(system);

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(connection.getStatus(), (ConnectionStatus{ConnectionState::Disconnected, 2,
                                                        "Engine process has exited", ""}));
    EXPECT_FALSE(system.processAlive(engine.pid));
    // An upper bound is enough: the exit has to be noticed before the time-out.
    EXPECT_LT(system.clockMs(), 5000u);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
}

TEST(SharedMemoryConnection, AnEngineThatCannotBeOpenedIsNotWaitedFor) {
    // A block naming a process that is gone: neither open succeeds.
    {
        EmulatedSystem system;
        Engine engine;
        engine.install(system);
        // No process has this id, so both the open for waiting and the existence check fail, which
        // together mean an exited engine.
        setMemoryField(system, kProcessIdOffset, 99999);
        SharedMemoryConnection connection(system);
        connection.setConfig(persistentConfig());
        ASSERT_TRUE(connection.connect());
        std::string reply;
        std::int32_t code = 0;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(connection.getStatus().lastError, "Engine process has exited");
        // As with an exit seen during the wait, even a persistent connection is closed, since its
        // block belongs to an engine taken to be gone.
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(system.clockMs(), 0u);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        EXPECT_TRUE(system.nothingOpen());
    }
    // Only the open for waiting fails: the engine is still there, so it is a time-out,
    // though no time passed.
    {
        EmulatedSystem system;
        Engine engine;
        engine.install(system);
        FaultInjectingSystem faults(system);
        SharedMemoryConnection connection(faults);
        // Makes the first OpenProcess call fail and no later one, so the existence check that
        // follows succeeds.
        faults.failCall(FaultInjectingSystem::Operation::OpenProcess, 1);
        std::string reply;
        std::int32_t code = 0;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(connection.getStatus().lastError, "Timeout waiting for response");
        EXPECT_EQ(system.clockMs(), 0u);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(SharedMemoryConnection, AnEngineProcessThatRefusesToBeWatchedIsNamedAsRefused) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent);
        EmulatedSystem system;
        Engine engine;
        engine.reply.kind = EngineReply::Kind::Silent;
        engine.install(system);
        // This refuses the right needed for waiting on the process, whereas the existence check
        // uses another one. The refusal itself becomes the message, not a time-out or an exit.
        auto refusing = processRefuses(system, engine.pid, win::kSynchronize);
        SharedMemoryConnection connection(refusing);
        ConnectionConfig config;
        config.persistent = persistent;
        connection.setConfig(config);
        ASSERT_TRUE(connection.connect());

        std::string reply = "before";
        std::int32_t code = 0;
        EXPECT_FALSE(connection.execute("outs 1", reply, code));
        EXPECT_EQ(connection.getStatus().lastError,
                  "Failed to open engine process (access refused)");
        EXPECT_EQ(reply, "before");
        // The request has already been sent when the open is refused, so the engine may carry out
        // the script although execute reports a failure.
        EXPECT_EQ(engine.requests.size(), 1u);
        // No wait took place, the mutex went back, and a persistent connection stays open.
        EXPECT_EQ(system.clockMs(), 0u);
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        // The refusal says nothing against the block or the engine, so the usual rule applies and
        // persistent decides.
        EXPECT_EQ(connection.isConnected(), persistent);
        connection.disconnect();
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(SharedMemoryConnection, TheEnginesProcessIdIsReadAfterTheRequestIsSignalled) {
    // An engine that names itself in the block only when it takes the request.
    EmulatedSystem system;
    Engine engine;
    engine.install(system);
    // The block first names a process that does not exist. A client that used the id from the
    // header it read before the request would report an exited engine.
    setMemoryField(system, kProcessIdOffset, 99999);
    // Runs inside the handler, after the client's signal and before the reply, and writes the real
    // id just in time for the client's later read.
    engine.onRequest = [&] { setMemoryField(system, kProcessIdOffset, engine.pid); };

    SharedMemoryConnection connection(system);
    std::string reply;
    std::int32_t code = 0;
    EXPECT_TRUE(connection.execute("outs 1", reply, code));
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
    EXPECT_TRUE(system.nothingOpen());
}

// ---- the close-at-end rule ----

namespace {

// The first three settings are the inputs of the rule; staysOpen is the expected outcome after one
// exchange.
struct CloseAtEnd {
    const char* name;
    friend void PrintTo(const CloseAtEnd& row, std::ostream* os) { *os << row.name; }
    bool persistent;
    bool explicitConnect;
    EngineReply::Kind engineDoes;
    bool staysOpen;
};

class CloseAtEndTest : public WithEngine<::testing::TestWithParam<CloseAtEnd>> {};

}  // namespace

TEST_P(CloseAtEndTest, KeepsOnlyAPersistentConnectionThatWasAlreadyOpen) {
    const CloseAtEnd& c = GetParam();
    engine.reply.kind = c.engineDoes;
    engine.install(system);

    SharedMemoryConnection connection(system);
    ConnectionConfig config;
    config.persistent = c.persistent;
    connection.setConfig(config);
    if (c.explicitConnect) {
        ASSERT_TRUE(connection.connect());
    }

    std::string reply;
    std::int32_t code = 0;
    // execute succeeds exactly when the engine answers. Whether the connection stays open is
    // judged separately below.
    EXPECT_EQ(connection.execute("outs 1", reply, code), c.engineDoes == EngineReply::Kind::Answer);
    EXPECT_EQ(connection.isConnected(), c.staysOpen);
    EXPECT_EQ(connection.getStatus().state,
              c.staysOpen ? ConnectionState::Connected : ConnectionState::Disconnected);
    EXPECT_EQ(system.nothingOpen(), !c.staysOpen);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);

    if (c.staysOpen) {
        // A second exchange over the same handles.
        engine.reply.kind = EngineReply::Kind::Answer;
        // The changed reply kind takes effect without a new install because the handler reads it
        // for each request. This is also how a connection that has just timed out proves that it
        // can still be used.
        EXPECT_TRUE(connection.execute("outs 2", reply, code));
        EXPECT_TRUE(connection.isConnected());
        // Still four after two exchanges: the handle for waiting on the engine's process must not
        // remain open between them.
        EXPECT_EQ(system.openHandleCount(), 4u);
        connection.disconnect();
    }
}

// The connection stays open when it is persistent and was opened by connect; opened by execute, it
// is closed even if persistent. A time-out changes nothing in this, as the last three rows show.
INSTANTIATE_TEST_SUITE_P(
    , CloseAtEndTest,
    ::testing::Values(
        CloseAtEnd{"DefaultOpenedByExecute", false, false, EngineReply::Kind::Answer, false},
        CloseAtEnd{"DefaultOpenedByConnect", false, true, EngineReply::Kind::Answer, false},
        CloseAtEnd{"PersistentOpenedByExecute", true, false, EngineReply::Kind::Answer, false},
        CloseAtEnd{"PersistentOpenedByConnect", true, true, EngineReply::Kind::Answer, true},
        CloseAtEnd{"DefaultTimeoutOpenedByConnect", false, true, EngineReply::Kind::Silent, false},
        CloseAtEnd{"PersistentTimeoutOpenedByExecute", true, false, EngineReply::Kind::Silent,
                   false},
        CloseAtEnd{"PersistentTimeoutOpenedByConnect", true, true, EngineReply::Kind::Silent,
                   true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EngineSession, APersistentConnectionStaysOpenThroughARefusedScript) {
    // Room for 15 characters and a NUL, so the 16 characters sent below are one too many.
    engine.setup.bufferSize = 16;
    engine.install(system);

    SharedMemoryConnection connection(system);
    connection.setConfig(persistentConfig());
    ASSERT_TRUE(connection.connect());
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute(std::string(16, 'x'), reply, code));
    // Connected and a message together: lastError describes the latest exchange, not the state of
    // the connection.
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Connected, 2, "Script too large for buffer", ""}));
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
    EXPECT_TRUE(engine.requests.empty());
    connection.disconnect();
}

TEST_F(EngineSession, APersistentConnectionStaysOpenThroughAMutexTimeOut) {
    engine.setup.createMutex = false;
    engine.install(system);
    const std::uint32_t otherTool = system.addProcess({u"tool.exe", "C:\\tool.exe"});
    system.createMutex(kMutex, otherTool);

    SharedMemoryConnection connection(system);
    connection.setConfig(persistentConfig());
    ASSERT_TRUE(connection.connect());
    std::string reply;
    std::int32_t code = 0;
    EXPECT_FALSE(connection.execute("outs 1", reply, code));
    // A busy mutex says nothing about the connection, so it stays usable for the next attempt.
    EXPECT_EQ(connection.getStatus(),
              (ConnectionStatus{ConnectionState::Connected, 2, "Failed to acquire mutex", ""}));
    EXPECT_EQ(system.clockMs(), 5000u);
    // The client's own disconnect comes after this check, so the mutex is still seen with its
    // rightful owner.
    EXPECT_EQ(system.mutexOwner(kMutex), otherTool);
    connection.disconnect();
}

// ---- ping ----

TEST_F(EngineSession, PingNeedsAnOpenConnection) {
    engine.install(system);
    SharedMemoryConnection connection(system);
    // Unlike execute, ping does not connect by itself. An engine is installed, so the failure
    // comes from the closed connection alone.
    EXPECT_FALSE(connection.ping());
    EXPECT_TRUE(engine.requests.empty());
    EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);
}

TEST(SharedMemoryConnection, PingSendsOutsPingAndJudgesOnlyTheResultCode) {
    struct Case {
        EngineReply::Kind kind;
        std::int32_t resultCode;
        std::string data;
        bool expected;
        // The virtual time the ping may take: none when the engine answers, its own limit when it
        // does not.
        std::uint64_t clockMs;
    };
    // The text of the reply does not matter, with one indirect exception: the error marker turns
    // the code 0 into -1, and so the ping fails. The third row returns the very word that was sent
    // and still fails, because its code is 2.
    for (const Case& c : {Case{EngineReply::Kind::Answer, 0, "", true, 0},
                          Case{EngineReply::Kind::Answer, 0, "anything at all", true, 0},
                          Case{EngineReply::Kind::Answer, 2, "ping", false, 0},
                          Case{EngineReply::Kind::Answer, 0, "### Error: no", false, 0},
                          Case{EngineReply::Kind::Silent, 0, "", false, 1000}}) {
        SCOPED_TRACE(c.data);
        EmulatedSystem system;
        Engine engine;
        engine.reply.kind = c.kind;
        engine.reply.resultCode = c.resultCode;
        engine.reply.data = c.data;
        engine.install(system);

        SharedMemoryConnection connection(system);
        ASSERT_TRUE(connection.connect());
        EXPECT_EQ(connection.ping(), c.expected);
        EXPECT_EQ(engine.requests, std::vector<std::string>{"outs \"ping\""});
        // The script has 11 characters, 5 for "outs " and 6 for the quoted word, plus its NUL.
        EXPECT_EQ(engine.requestSizes, std::vector<std::uint32_t>{12});
        // A silent engine costs 1000 ms, not the configured 5000, so ping brings its own time
        // limit.
        EXPECT_EQ(system.clockMs(), c.clockMs);
        // The shorter limit must not remain in the settings once the ping is over.
        EXPECT_EQ(connection.getConfig().timeoutMs, 5000u);
        // Not persistent: the ping's exchange closed the connection.
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(system.mutexOwner(kMutex), 0u);
        EXPECT_TRUE(system.nothingOpen());
    }
}

// ---- connectWithRetry ----

namespace {

// Notes the virtual clock at each connect attempt (each opens the mutex first).
class AttemptClock : public ForwardingSystem {
public:
    explicit AttemptClock(EmulatedSystem& model) : ForwardingSystem(model), model_(model) {}
    std::vector<std::uint64_t> attempts;

    Handle openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) override {
        // Noted before the call is forwarded, so attempts that find no mutex are counted as well.
        attempts.push_back(model_.clockMs());
        return ForwardingSystem::openMutex(access, inheritHandle, name);
    }

private:
    EmulatedSystem& model_;
};

}  // namespace

TEST(ConnectWithRetry, NoAttemptForZeroOrFewer) {
    for (const std::int32_t attempts : {0, -1}) {
        EmulatedSystem system;
        Engine engine;
        engine.install(system);
        AttemptClock watched(system);
        SharedMemoryConnection connection(watched);
        // A working engine is installed, so a single attempt would have succeeded; the result
        // false shows that none was made.
        EXPECT_FALSE(connection.connectWithRetry(attempts, 1000));
        EXPECT_TRUE(watched.attempts.empty());
        EXPECT_TRUE(engine.requests.empty());
        EXPECT_EQ(system.clockMs(), 0u);
        EXPECT_EQ(connection.getStatus().state, ConnectionState::Disconnected);
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(ConnectWithRetry, PausesGrowByDoublingWithJitterAndStopAtTenSeconds) {
    struct Case {
        std::int32_t maxAttempts;
        std::int32_t initialDelayMs;
        // Holds maxAttempts - 1 values, as a pause lies between two attempts.
        std::vector<std::int64_t> delays;  // before jitter, one per pause
    };
    // Each pause doubles the one before and is cut at 10000: 8000 would give 16000 and becomes
    // 10000, and 6000 is followed by 10000 and not 12000. The first pause is not cut, so an
    // initial delay of 2147483647 is used as it stands.
    for (const Case& c :
         {Case{3, 1000, {1000, 2000}}, Case{8, 1000, {1000, 2000, 4000, 8000, 10000, 10000, 10000}},
          Case{3, 6000, {6000, 10000}}, Case{2, 10000, {10000}}, Case{2, 2147483647, {2147483647}},
          Case{1, 1000, {}}}) {
        for (const unsigned seed : {1u, 2u, 3u, 42u, 1234u}) {
            SCOPED_TRACE(testing::Message()
                         << c.maxAttempts << " from " << c.initialDelayMs << " seed " << seed);
            // A fixed seed for std::rand makes a failing run repeatable, and several seeds try
            // different jitter.
            std::srand(seed);
            EmulatedSystem system;  // no engine: every connect fails at once
            AttemptClock watched(system);
            SharedMemoryConnection connection(watched);
            EXPECT_FALSE(connection.connectWithRetry(c.maxAttempts, c.initialDelayMs));
            // This has to be an ASSERT: the loop below reads attempts[i + 1] and would run past
            // the end if attempts were missing.
            ASSERT_EQ(watched.attempts.size(), static_cast<std::size_t>(c.maxAttempts));
            EXPECT_EQ(watched.attempts.front(), 0u);
            for (std::size_t i = 0; i < c.delays.size(); ++i) {
                const auto pause = static_cast<std::int64_t>(watched.attempts[i + 1]) -
                                   static_cast<std::int64_t>(watched.attempts[i]);
                // The jitter runs from -250 to +249, so a pause of 1000 lasts 750 to 1249 ms. It
                // is added after the cut, which lets a pause of 10000 reach 10249. For the largest
                // delay the sum can exceed 32 signed bits, which is why the test counts in 64.
                EXPECT_GE(pause, c.delays[i] - 250) << "pause " << i;
                EXPECT_LE(pause, c.delays[i] + 249) << "pause " << i;
            }
            // No pause after the last attempt.
            EXPECT_EQ(system.clockMs(), watched.attempts.back());
            EXPECT_EQ(connection.getStatus(),
                      (ConnectionStatus{ConnectionState::Error, 2,
                                        "Failed to open mutex (is the game running?)", ""}));
            EXPECT_TRUE(system.nothingOpen());
        }
    }
}

TEST(ConnectWithRetry, PausesOfNoLengthAreNotSlept) {
    for (const unsigned seed : {1u, 7u, 99u}) {
        std::srand(seed);
        EmulatedSystem system;
        AttemptClock watched(system);
        SharedMemoryConnection connection(watched);
        // Even with the largest jitter, -300 gives -51, so no pause is above 0. Passed on as an
        // unsigned number of milliseconds, -51 would become a sleep of about 49 days.
        EXPECT_FALSE(connection.connectWithRetry(4, -300));
        // Four attempts still take place; the missing pauses do not reduce their number.
        EXPECT_EQ(watched.attempts, (std::vector<std::uint64_t>{0, 0, 0, 0}));
        EXPECT_TRUE(system.nothingOpen());
    }
}

TEST(ConnectWithRetry, SucceedsOnceConnectAndPingSucceed) {
    EmulatedSystem system;
    Engine engine;
    engine.install(system);
    AttemptClock watched(system);
    SharedMemoryConnection connection(watched);
    EXPECT_TRUE(connection.connectWithRetry(3, 1000));
    // One attempt at time 0: after a success there is neither a pause nor another try, though
    // three were allowed.
    EXPECT_EQ(watched.attempts, std::vector<std::uint64_t>{0});
    EXPECT_EQ(engine.requests, std::vector<std::string>{"outs \"ping\""});
    // The ping, not persistent, closed the connection again.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
    EXPECT_TRUE(system.nothingOpen());
}

TEST(ConnectWithRetry, AFailedPingCountsAsAFailedAttempt) {
    std::srand(5);
    EmulatedSystem system;
    Engine engine;
    // Connecting succeeds and the ping fails, so the attempts are lost at the second step and not
    // at the first.
    engine.reply.kind = EngineReply::Kind::Silent;
    engine.install(system);
    AttemptClock watched(system);
    SharedMemoryConnection connection(watched);
    // Being persistent, the connection would survive a ping that timed out. Two recorded opens of
    // the mutex then show that the retry closes it before trying again.
    connection.setConfig(persistentConfig());
    EXPECT_FALSE(connection.connectWithRetry(2, 1000));
    ASSERT_EQ(watched.attempts.size(), 2u);
    // Each ping waits its own 1000 ms; the pause lies between them.
    EXPECT_GE(watched.attempts[1], 1000u + 750u);
    // The first ping ends at 1000 and the jittered pause lasts 750 to 1249 ms, so the second
    // attempt starts between 1750 and 2249.
    EXPECT_LE(watched.attempts[1], 1000u + 1249u);
    // After the second attempt there is the 1000 ms of its ping and no further pause.
    EXPECT_EQ(system.clockMs(), watched.attempts[1] + 1000u);
    EXPECT_EQ(engine.requests.size(), 2u);
    EXPECT_EQ(connection.getStatus().lastError, "Timeout waiting for response");
    // The last failed attempt is closed too, although the settings would have kept the connection
    // open.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getConfig().timeoutMs, 5000u);
    EXPECT_EQ(system.mutexOwner(kMutex), 0u);
    EXPECT_TRUE(system.nothingOpen());
}
