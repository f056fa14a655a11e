// A bridge: a program in this session that hosts the shared memory of a game outside the
// three and relays its CAOS to an engine that this session cannot reach. CAOSProxy's
// inverter (cpxinvrt.exe) is one: it hosts the game CPXSHM for the Linux engine and names
// it as "Default Game" under the CyberLife Technology key. Tools find a bridge as they
// find any game, by the Default Game that a company key names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/beyond_session_search.h"
#include "diagnostics/caos_round_trip.h"
#include "platform/system_api.h"

struct RunMemo;

struct BridgeFinding {
    std::string game;           // the Default Game that names it
    std::uint32_t hostPid = 0;  // the process its block names; 0 when the block is not valid
    std::string hostImagePath;  // that process's image path; empty when it cannot be read
    CaosRoundTrip trip;         // the connection test's exchange, with this game's objects
    std::string exception;      // what interrupted the exchange, if anything did

    // The engine behind the bridge answered the test script.
    bool reached() const {
        return exception.empty() && trip.outcome == CaosRoundTrip::Outcome::Answered &&
               trip.resultCode == 0;
    }
    bool operator==(const BridgeFinding&) const = default;
};

// The first Default Game, CyberLife Technology's before Gameware Development's, that
// names a game outside the three (compared without regard to ASCII case, as Windows
// compares object names) and has at least one of its four objects; the exchange is made
// through them. Nothing when there is none.
std::optional<BridgeFinding> findBridge(SystemApi& system);

// The run's bridge: the one looked for already, or looked for now and kept, whatever
// came of it, so that every row of the run speaks of the same exchange. Nothing, and
// nothing asked, when the run does not search beyond the session.
const std::optional<BridgeFinding>& bridgeOnce(SystemApi& system, RunMemo& memo,
                                               BeyondSessionSearch search);
