// The records every check produces and stores: results, engine processes, registry
// fixes, and the words the list and the report show for a status and a category.
#pragma once

#include <cstdint>
#include <string>

enum class DiagnosticStatus : std::int32_t { Pass = 0, Warn = 1, Fail = 2, Info = 3 };

enum class DiagnosticCategory : std::int32_t {
    Platform = 0,
    Process = 1,
    Registry = 2,
    SharedMemory = 3,
    Socket = 4,
    Connection = 5,
};

// How a result's texts are to be read. What this session's system gives (registry values,
// machine.cfg, processes and paths of the session, engine replies) is in the ANSI code
// page; what is read from the host beyond the session (/proc, an engine's environment,
// files in its HOME) is UTF-8, or bytes in no encoding at all, as Linux keeps names.
enum class TextKind : std::int32_t { CodePage = 0, Host = 1 };

struct DiagnosticResult {
    std::string testName;
    std::string details;
    DiagnosticStatus status = DiagnosticStatus::Info;
    DiagnosticCategory category = DiagnosticCategory::Platform;
    std::string recommendation;
    TextKind textKind = TextKind::CodePage;

    bool operator==(const DiagnosticResult&) const = default;
};

struct EngineProcessInfo {
    std::string exeName;
    std::uint32_t pid = 0;
    std::string imagePath;

    bool operator==(const EngineProcessInfo&) const = default;
};

struct RegistryFix {
    std::string keyPath;
    std::string valueName;
    std::string currentValue;
    std::string proposedValue;
    std::string reason;
    bool needsUpdate = false;

    bool operator==(const RegistryFix&) const = default;
};

// An engine that runs under Wine in a prefix other than this program's, and the commands
// that run Quenlark there.
struct OtherPrefixEngine {
    std::string name;           // its executable's file name
    std::uint32_t pid = 0;      // the host's (Unix) pid
    std::string prefix;         // its prefix, as a host path
    std::string launcher;       // launcherWord of the Wine or launcher it runs under
    std::string command;        // opens quenlark.exe in that prefix
    std::string reportCommand;  // the same for quenlark-report.exe, its report into a file

    bool operator==(const OtherPrefixEngine&) const = default;
};

// An engine whose environment is longer than can be read, with no WINEPREFIX before the
// cut: its prefix is unknown, and never guessed.
struct UnknownPrefixEngine {
    std::string name;  // its executable's file name
    std::uint32_t pid = 0;

    bool operator==(const UnknownPrefixEngine&) const = default;
};

// "PASS", "WARN", "FAIL", "INFO".
const char* statusWord(DiagnosticStatus status);
// "Platform", "Process", "Registry", "Shared Memory", "Socket", "Connection".
const char* categoryWord(DiagnosticCategory category);
