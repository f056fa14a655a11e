// The checks of a run as one table, in the order runAll makes them. A row names the
// runner's member that makes the check and the kind of text of the rows it adds; the
// runner declares one member for each row and lists the rows in checks(), so a check is
// registered by its row alone. Later checks read what earlier ones found, so the order is
// binding.
#pragma once

// X(member, kind of text of its rows)
//   checkHostEngines: its rows quote the host (prefixes, HOME folders, what lc2e answered).
#define QUENLARK_CHECKS(X)                 \
    X(checkPlatform, CodePage)             \
    X(checkEngineProcesses, CodePage)      \
    X(checkHostEngines, Host)              \
    X(detectRunningGame, CodePage)         \
    X(checkDefaultGame, CodePage)          \
    X(analyzeRegistryMismatches, CodePage) \
    X(checkSharedMemory, CodePage)         \
    X(checkConnection, CodePage)           \
    X(checkBridge, CodePage)
