#include "diagnostics/linux_engines.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/code_page_text.h"
#include "diagnostics/engine_game.h"
#include "diagnostics/host_users.h"
#include "diagnostics/lc2e_port.h"
#include "diagnostics/lc2e_rows.h"
#include "diagnostics/linux_engine_advice.h"
#include "diagnostics/loopback_listeners.h"

namespace {

// The exchange with lc2e: the engine answers at the end of its next tick and closes.
const std::string kCaosRequest = "outs \"DiagnosticTest\"\nrscr\n";
constexpr std::uint32_t kExchangeTimeoutMs = 5000;
constexpr std::size_t kMaxReplyBytes = 1024 * 1024;

// What the look for one lc2e's port gave: a row already (no CAOS to send), or the
// target of its own socket.
struct Probe {
    std::string who;
    std::optional<DiagnosticResult> row;
    TcpTarget target;
    LinuxEngineFinding finding;       // the row's outcome and port, apart from its text
    std::optional<std::string> home;  // its HOME, when it could be read
    std::string game = {};            // what its row says of its game
};

// The host's listeners, read once for all the engines and only when a port is known.
class Listeners {
public:
    explicit Listeners(SystemApi& system) : system_(system) {}
    const std::vector<TcpListener>& all() {
        if (!listeners_) listeners_ = hostLoopbackListeners(system_);
        return *listeners_;
    }

private:
    SystemApi& system_;
    std::optional<std::vector<TcpListener>> listeners_;
};

// Looks for the port of one lc2e and whether it is its own.
class PortSearch {
public:
    PortSearch(SystemApi& system, std::uint32_t pid, Listeners& listeners)
        : system_(system), pid_(pid), listeners_(listeners) {}

    Probe run() {
        Probe probe{lc2e_rows::who(pid_), std::nullopt, {}, {pid_, std::nullopt, {}}, {}};
        const std::string& who = probe.who;
        const std::optional<HostFileRead> environment = hostProcessEnvironment(system_, pid_);
        const EnvironmentValue home =
            environment ? environmentValue(*environment, "HOME") : EnvironmentValue{};
        if (home.state == EnvironmentValue::State::Unknown) {
            probe.row = lc2e_rows::environmentTooLong(who);
            probe.finding.outcome = LinuxEngineOutcome::EnvironmentTooLong;
            return probe;
        }
        if (home.state != EnvironmentValue::State::Set || home.value.empty()) {
            if (ended()) {
                probe.row = lc2e_rows::ended(who);
                probe.finding.outcome = LinuxEngineOutcome::Ended;
            } else {
                probe.row = lc2e_rows::homeUnknown(who);
                probe.finding.outcome = LinuxEngineOutcome::HomeUnreadable;
            }
            return probe;
        }
        const std::string& homePath = home.value;
        probe.home = homePath;

        for (const std::string_view folder : kEngineFolders) {
            const std::string path = homePath + "/" + std::string(folder) + "/port";
            const std::optional<HostFileRead> text = system_.hostReadFile(path, kPortFileBytes);
            if (!text) {
                // A file that is there (it has an identity) but does not open for reading.
                if (!unreadableFile_ && system_.hostFileId(path)) unreadableFile_ = path;
                continue;
            }
            const std::optional<std::uint16_t> port =
                text->cut ? std::nullopt : portNumber(text->bytes);
            if (!port) {
                if (!badFile_) badFile_ = path;
                continue;
            }
            if (tryPort(*port, probe)) return probe;
        }
        // user.cfg names only the first port the engine tries.
        for (const std::string_view folder : kEngineFolders) {
            const std::string path = homePath + "/" + std::string(folder) + "/user.cfg";
            const std::optional<HostFileRead> text = system_.hostReadFile(path, kUserCfgBytes);
            if (!text) continue;
            const std::optional<std::uint16_t> port = userCfgPort(text->bytes);
            if (port && tryPort(*port, probe)) return probe;
        }
        probe.finding.port = firstPort_;
        if (shared_) {
            probe.row = lc2e_rows::sharedPort(who, *firstPort_);
            probe.finding.outcome = LinuxEngineOutcome::SharedPort;
        } else if (firstPort_) {
            probe.row = lc2e_rows::notItsOwnSocket(who, *firstPort_);
            probe.finding.outcome = LinuxEngineOutcome::NotItsSocket;
        } else if (badFile_) {
            probe.row = lc2e_rows::badPortFile(who, *badFile_);
            probe.finding.outcome = LinuxEngineOutcome::InvalidPortFile;
        } else if (unreadableFile_) {
            probe.row = lc2e_rows::unreadablePortFile(who, *unreadableFile_,
                                                      hostFileOwnerText(system_, *unreadableFile_));
            probe.finding.outcome = LinuxEngineOutcome::UnreadablePortFile;
        } else {
            probe.row = lc2e_rows::noPortFile(who, homePath);
            probe.finding.outcome = LinuxEngineOutcome::NoPortFile;
        }
        return probe;
    }

private:
    // Whether the process has ended: its command line is gone, or empty as a zombie's is
    // (it had one when the list was read).
    bool ended() {
        const std::optional<HostFileRead> commandLine =
            system_.hostReadFile("/proc/" + std::to_string(pid_) + "/cmdline", 1);
        return !commandLine || commandLine->bytes.empty();
    }

    // A port file is outside input: CAOS goes only to a socket this process listens on,
    // at the address where no other program's socket takes the connection. True when
    // the port is its own; notes on the way what was seen.
    bool tryPort(std::uint16_t port, Probe& probe) {
        if (!firstPort_) firstPort_ = port;
        const std::vector<TcpListener>& listeners = listeners_.all();
        // Only the sockets that listen on this port are looked for among the engine's
        // descriptors; with none, no descriptor is read.
        std::vector<std::uint64_t> inodes;
        for (const TcpListener& listener : listeners) {
            if (listener.port == port &&
                std::find(inodes.begin(), inodes.end(), listener.inode) == inodes.end()) {
                inodes.push_back(listener.inode);
            }
        }
        if (inodes.empty()) return false;
        const std::vector<std::uint64_t> sockets =
            hostProcessSockets(system_, pid_, inodes).value_or(std::vector<std::uint64_t>{});
        const OwnListener own = ownListener(listeners, sockets, port);
        if (own.reach == OwnListener::Reach::Shadowed) shared_ = true;
        if (own.reach != OwnListener::Reach::Reached) return false;
        probe.target = own.target;
        probe.finding.port = port;
        return true;
    }

    SystemApi& system_;
    std::uint32_t pid_;
    Listeners& listeners_;
    std::optional<std::uint16_t> firstPort_;
    std::optional<std::string> badFile_;
    std::optional<std::string> unreadableFile_;
    bool shared_ = false;
};

LinuxEngineOutcome outcomeOf(TcpOutcome outcome) {
    switch (outcome) {
        case TcpOutcome::Closed: return LinuxEngineOutcome::ClosedWithoutReply;
        case TcpOutcome::Refused: return LinuxEngineOutcome::Refused;
        case TcpOutcome::Unreachable: return LinuxEngineOutcome::Unreachable;
        case TcpOutcome::TimedOut: return LinuxEngineOutcome::TimedOut;
        case TcpOutcome::TooLong: return LinuxEngineOutcome::TooLong;
        case TcpOutcome::NotStarted: return LinuxEngineOutcome::NotStarted;
        case TcpOutcome::Failed: break;
    }
    return LinuxEngineOutcome::ExchangeFailed;
}

}  // namespace

std::vector<DiagnosticResult> linuxEngineRows(SearchDeadlineSystem& system,
                                              const std::vector<const HostProcess*>& engines,
                                              const std::optional<BridgeFinding>& bridge,
                                              std::vector<LinuxEngineFinding>& findings,
                                              std::vector<std::string>& cut) {
    // The rows are host text; the bridge's game name, from the registry, is of the code
    // page, and is made UTF-8 where the advice quotes it.
    std::optional<BridgeFinding> quoted = bridge;
    if (quoted) quoted->game = codePageToUtf8(system, bridge->game);
    Listeners listeners(system);
    std::vector<Probe> probes;
    std::vector<TcpTarget> targets;
    for (const HostProcess* engine : engines) {
        const RefusalWatch watch(system);
        Probe probe = PortSearch(system, engine->pid, listeners).run();
        // Each names its game too, so that engines of two games are told apart.
        probe.game =
            "; it" + engineGamePart(system, linuxMachineCfg(system, engine->pid, engine->argv0),
                                    "the path of its program cannot be read", GameNameBytes::Host);
        if (watch.cut()) {
            cut.push_back(probe.who);
            continue;
        }
        if (!probe.row) targets.push_back(probe.target);
        probes.push_back(std::move(probe));
    }
    // Every engine's exchange at once: ten silent ones cost one time-out, not ten.
    std::vector<TcpExchange> answers;
    if (!targets.empty()) {
        answers = system.tcpExchanges(targets, kCaosRequest, kMaxReplyBytes, kExchangeTimeoutMs);
    }
    std::vector<DiagnosticResult> rows;
    std::size_t answer = 0;
    for (Probe& probe : probes) {
        if (!probe.row) {
            // A call that gave fewer answers than targets failed for the rest.
            const TcpExchange exchange =
                answer < answers.size() ? answers[answer] : TcpExchange{TcpOutcome::Failed, ""};
            ++answer;
            if (exchange.outcome == TcpOutcome::Closed && !exchange.reply.empty()) {
                probe.row = lc2e_rows::answered(probe.who, probe.target.port);
                probe.finding.outcome = LinuxEngineOutcome::Answered;
            } else {
                probe.row = lc2e_rows::exchangeEnded(probe.who, probe.target, exchange.outcome);
                probe.finding.outcome = outcomeOf(exchange.outcome);
            }
        }
        probe.row->details += probe.game;
        probe.row->recommendation = linuxEngineAdvice(probe.finding, probe.home, quoted);
        rows.push_back(std::move(*probe.row));
        findings.push_back(probe.finding);
    }
    return rows;
}
