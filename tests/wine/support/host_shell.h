// Running commands on the host (Linux) from a test under Wine: Wine starts a host
// program through Z:, but gives no handle to wait on, so each script writes its exit
// status to a file that the test waits for. Scripts run with this process's own Unix
// environment (WINEPREFIX and TMPDIR included), in a scratch folder of the build tree.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// A fresh folder of its own below the build tree, as a host path; removed with what is in
// it when the object goes.
class HostFolder {
public:
    HostFolder();
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    bool ready() const { return ready_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool ready_ = false;
};

// Runs `script` with /bin/sh and waits for it (at most `timeoutMs`); its exit status, or
// nothing when it could not be started or did not end in time.
std::optional<int> runOnHost(const std::string& script, DWORD timeoutMs = 30000);

// A host file's contents read through Z:, or nothing when it cannot be opened.
std::optional<std::string> readHostFile(const std::string& hostPath);

// Waits until the host file holds `text` (or, with `text` empty, exists); false when it
// still does not after `timeoutMs`.
bool waitForHostFile(const std::string& hostPath, const std::string& text, DWORD timeoutMs);

// A word that /bin/sh takes as it is.
std::string shellQuoted(const std::string& word);
