// What one run has already asked the system and may take again: the process snapshot,
// each file read (machine.cfg) by its path, each process's image path, the engine
// directory it located, the search of the host and the bridge. Of the snapshot, the
// files, the image paths and the engine directory only answers are kept; one that failed
// is asked again, since a second try may answer otherwise. The search and the bridge's
// exchange are made once, whatever came of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/bridge.h"
#include "diagnostics/host_engine_scan.h"
#include "diagnostics/process_image.h"
#include "diagnostics/search_deadline.h"
#include "platform/system_api.h"

// Whether the run has looked for a bridge, and what it found.
struct BridgeLookup {
    std::optional<BridgeFinding> found;

    bool operator==(const BridgeLookup&) const = default;
};

// Whether the run has searched the host for engines, and what it found.
struct HostScanLookup {
    std::optional<HostEngineScan> found;

    bool operator==(const HostScanLookup&) const = default;
};

struct RunMemo {
    std::optional<std::vector<ProcessEntry>> snapshot;
    std::map<std::string, std::string> files;
    // Each process's image path in both forms, by pid, once both were obtained: the
    // process check and the engine directory search then name one path.
    std::map<std::uint32_t, ProcessImagePaths> images;
    // The engine directory the run located; empty until one is found. Every look-up of
    // one run then names the same engine, as if they were all made at that moment.
    std::string engineDirectory;
    // Folders this run located whose ANSI form does not name them (a name outside the
    // code page comes back with '?'): the ANSI form -> the UTF-16 form. A file inside
    // one is read by its UTF-16 path.
    std::map<std::string, std::u16string> wideFolders;
    // The bridge and its exchange, looked for once, since the Linux engine's row and the
    // bridge's own row both speak of it.
    std::optional<BridgeLookup> bridge;
    // The search of the host's processes, made once: the process check's row and the
    // rows of the search speak of the same findings.
    std::optional<HostScanLookup> hostScan;
    // The time the search beyond the session has taken, under its one deadline.
    SearchTime searchTime;

    bool operator==(const RunMemo& other) const;
};

// The run's process snapshot: the one kept, or one taken now and kept. Null when none
// is kept and the snapshot cannot be taken.
const std::vector<ProcessEntry>* snapshotOnce(SystemApi& system, RunMemo& memo);

// Both forms of the image path of process `pid`: those kept, or queried now and kept
// when both forms came back.
ProcessImagePaths imagePathsOnce(SystemApi& system, RunMemo& memo, std::uint32_t pid);

// The contents of the file at `path`: those kept, or read now and kept. Null when none
// are kept and the file cannot be read. A path inside one of wideFolders is read by its
// UTF-16 form.
const std::string* readFileOnce(SystemApi& system, RunMemo& memo, const std::string& path);
