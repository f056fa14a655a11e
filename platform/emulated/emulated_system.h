// A deterministic model of one Windows user session for tests: registry, process
// table, named kernel objects, files and a virtual clock. Single-threaded and never
// blocking: a wait that nothing can satisfy returns WAIT_TIMEOUT at once and moves the
// clock on by the time-out. It counts what callers leave open. Failures at chosen calls
// come from a FaultInjectingSystem wrapped around it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_api.h"

class EmulatedSystem final : public SystemApi {
public:
    // The process that calls through the SystemApi (the tool itself). It owns the
    // mutexes that its waits acquire.
    static constexpr std::uint32_t kCallerPid = 1;

    struct RegistryValue {
        std::uint32_t type = win::kRegSz;
        std::vector<std::uint8_t> data;

        bool operator==(const RegistryValue&) const = default;
    };
    // The whole tree: key path (as first spelled) -> value name -> value. Keys without
    // values appear with an empty map.
    using RegistryTree = std::map<std::string, std::map<std::string, RegistryValue>>;

    struct ProcessSetup {
        std::u16string exeName;  // as the snapshot shows it
        std::string imagePath;   // as QueryFullProcessImageNameA returns it
        std::uint32_t pid = 0;   // 0: the model picks the next free id
        bool openable = true;    // OpenProcess succeeds (for any access); else ERROR_ACCESS_DENIED
        bool queryable = true;   // QueryFullProcessImageNameA succeeds
        bool listed = true;      // appears in snapshots
        // As QueryFullProcessImageNameW returns it; when empty, imagePath read in the
        // session's code page. A folder outside the code page shows as '?' in imagePath.
        std::u16string wideImagePath{};
    };

    EmulatedSystem();
    ~EmulatedSystem() override;
    EmulatedSystem(const EmulatedSystem&) = delete;
    EmulatedSystem& operator=(const EmulatedSystem&) = delete;

    // ---- Text ----
    // The session's ANSI code page: 1252 (the default) or 932. Both conversions read text
    // in it, and the registry spells its key names in it. Throws std::invalid_argument for
    // any other code page.
    void setCodePage(std::uint32_t codePage);
    std::uint32_t codePage() const;

    // ---- Registry model (paths below HKEY_CURRENT_USER, case-insensitive) ----
    void createRegistryKey(const std::string& keyPath);  // with every missing parent
    void setRegistryValue(const std::string& keyPath, const std::string& valueName,
                          std::uint32_t type, std::vector<std::uint8_t> data);
    // A REG_SZ value: the text's bytes and one terminating zero.
    void setRegistryString(const std::string& keyPath, const std::string& valueName,
                           const std::string& text);
    bool registryKeyExists(const std::string& keyPath) const;
    std::optional<RegistryValue> registryValue(const std::string& keyPath,
                                               const std::string& valueName) const;
    RegistryTree registryTree() const;
    // Opening (or creating) this key with an access mask that shares a bit with
    // `accessMask` fails with ERROR_ACCESS_DENIED.
    void refuseRegistryAccess(const std::string& keyPath, std::uint32_t accessMask);
    // RegCreateKeyExA of this path fails with `status`.
    void failRegistryCreate(const std::string& keyPath, std::int32_t status);
    // RegSetValueExA on a handle to this key fails with `status`.
    void failRegistrySet(const std::string& keyPath, std::int32_t status);

    // ---- Process table ----
    std::uint32_t addProcess(const ProcessSetup& setup);  // returns the pid
    // The process ends: it no longer appears or opens, its process handles become
    // signalled and the mutexes it owns are abandoned.
    void endProcess(std::uint32_t pid);
    bool processAlive(std::uint32_t pid) const;

    // ---- Named kernel objects (one namespace, names case-sensitive) ----
    // A mutex, owned by `ownerPid` when it is not 0.
    void createMutex(const std::string& name, std::uint32_t ownerPid = 0);
    void createEvent(const std::string& name, bool manualReset, bool initiallySignalled = false);
    // A file mapping of `size` bytes, zero-filled; returns its memory for the test to fill.
    // Like Windows it spans whole pages: a view of it covers `size` rounded up to 4096.
    std::span<std::byte> createFileMapping(const std::string& name, std::size_t size);
    // A mapping of `size` bytes whose pages are only reserved (SEC_RESERVE) except the
    // first `committed` bytes, rounded up to whole pages. A view spans only the committed
    // pages from its start: none at all when nothing is committed.
    std::span<std::byte> createReservedFileMapping(const std::string& name, std::size_t size,
                                                   std::size_t committed);
    std::span<std::byte> fileMappingMemory(const std::string& name);
    // Opening the object succeeds only for access masks within `allowedAccess`; any other
    // open fails with ERROR_ACCESS_DENIED, as an object whose DACL refuses it. This,
    // failMapView and signalEvent throw std::out_of_range for a name that does not exist.
    void restrictObjectAccess(const std::string& name, std::uint32_t allowedAccess);
    // MapViewOfFile of this mapping fails.
    void failMapView(const std::string& name, bool fail = true);
    // The mapping's backing file is cut short, as another process can do to a mapping
    // it backs with a file: views still map and span their pages, but every copy out of
    // them or into them fails. Throws std::invalid_argument for an object that is not a
    // mapping.
    void truncateBackingFile(const std::string& name, bool truncated = true);
    void removeObject(const std::string& name);
    bool objectExists(const std::string& name) const;
    // Runs after the named event has been set through SetEvent (the engine's side),
    // before SetEvent returns. Its own wait consumes an auto-reset signal.
    void onEventSet(const std::string& name, std::function<void()> handler);
    // Signals an event from the model's side, as another process would. Runs no handler.
    void signalEvent(const std::string& name);
    bool eventSignalled(const std::string& name) const;
    // The pid owning the mutex, 0 when it is free.
    std::uint32_t mutexOwner(const std::string& name) const;

    // ---- Files (paths compared ignoring ASCII case, '/' and '\\' alike) ----
    void addFile(const std::string& path, std::string contents);
    // A file whose path the code page cannot spell: only readFileWide finds it.
    void addFile(const std::u16string& path, std::string contents);
    void removeFile(const std::string& path);
    // What may stand at a path besides a regular file: it opens, but is never read.
    enum class NonRegularFile { Directory, CharacterDevice, Pipe };
    void addNonRegularFile(const std::string& path, NonRegularFile kind);
    // No file can be written or moved into `folder` (nor below it): each try fails with
    // `status` (ERROR_PATH_NOT_FOUND for a folder that is not there, ERROR_ACCESS_DENIED
    // for one that is read-only, ERROR_DISK_FULL).
    void refuseWritesUnder(const std::string& folder, std::uint32_t status);
    // How many regular files there are (for a test to see that nothing was left behind).
    std::size_t fileCount() const;
    // A folder, with every folder on its way, as Windows holds them: a file can be written
    // only into a folder that exists (a drive's root, one made, or one that holds a file),
    // and into one on a drive that does not the write fails with ERROR_PATH_NOT_FOUND.
    void addFolder(const std::string& path);
    // The names directly in a folder, files and folders, sorted and in lower case, as the
    // model compares them; nothing when it is missing.
    std::optional<std::vector<std::string>> folderNames(const std::string& path) const;

    // ---- Beyond the session: the host that Wine runs on ----
    // What wine_get_version answers: nothing (the default) models real Windows.
    void setWineVersion(std::optional<std::string> version);
    // The prefix this session runs in (WINECONFIGDIR), as a host path.
    void setOwnWinePrefix(std::optional<std::string> hostPath);
    // Whether the host's files can be read: off by default (real Windows); on for Wine
    // with its Z: drive, or a native build.
    void setHostViewReadable(bool readable);
    // The host's files, held as a file system holds them: paths compared as the host's
    // file system does (case kept, runs of '/' as one, a trailing '/' ignored); a folder
    // holds whatever lies below it, and lists the next name of each.
    void addHostFile(const std::string& hostPath, std::string contents);
    void removeHostFile(const std::string& hostPath);
    // A folder with nothing in it yet.
    void addHostFolder(const std::string& hostPath);
    // A host directory (or file) and its identity; two paths may share one. Only such
    // paths have an identity.
    void addHostDirectory(const std::string& hostPath, HostFileId id);
    // A host process laid out in /proc as files: /proc/PID/cmdline (argv0 and its zero),
    // /proc/PID/environ (each NAME=VALUE and its zero) when the environment is readable,
    // and when its sockets are, /proc/PID/fd with one descriptor per socket (from 3 up)
    // and its /proc/PID/fdinfo entry naming the socket's inode.
    struct HostProcessSetup {
        std::uint32_t pid = 0;
        std::string argv0;
        std::map<std::string, std::string> environment;
        std::vector<std::uint64_t> sockets;  // inodes of its open sockets
        bool environmentReadable = true;
        bool socketsReadable = true;
    };
    void addHostProcess(const HostProcessSetup& setup);
    // Everything below /proc/PID goes.
    void removeHostProcess(std::uint32_t pid);
    // A symbolic link on the host: `linkPath` (or a path below it) leads to `target`. A
    // link's target may be relative to the link's folder, and may itself be a link.
    void addHostLink(const std::string& linkPath, const std::string& target);
    // Who owns a host path and its permission bits (hostFileOwner), as a native host tells
    // them. None by default; Wine tells none, so a test of Wine sets none.
    void setHostFileOwner(const std::string& hostPath, HostFileOwner owner);
    // How long each read of a host path (its identity, a file, a folder, a link) takes:
    // the clock moves on by it. None by default; under Wine each goes through the Z:
    // drive to the wineserver, and a busy host makes them slow.
    void setHostReadCostMs(std::uint32_t milliseconds);
    // This program's own file as a host path (ownProgramHostPath); nothing by default.
    void setOwnProgramHostPath(std::optional<std::string> hostPath);
    // What a connection to the target's address and port reaches, and how it takes one
    // exchange. A target with no peer refuses. The clock moves on by what the exchange
    // waited.
    struct TcpPeer {
        enum class Behaviour {
            Answer,                // after delayMs, sends `reply` and closes
            Refuse,                // refuses the connection
            Silent,                // accepts, reads, never answers nor closes
            Endless,               // sends `reply` over and over and never closes
            AnswerWithoutClosing,  // sends `reply`, then keeps the connection open
            Reset,                 // reads the request and resets the connection
        };
        Behaviour behaviour = Behaviour::Answer;
        std::string reply;
        std::uint32_t delayMs = 0;
    };
    void listenOnTcp(const TcpTarget& target, TcpPeer peer);
    // The same on 127.0.0.1.
    void listenOnTcp(std::uint16_t port, TcpPeer peer);
    // Whether [::1] can be reached: on by default; off, as with IPv6 turned off, every
    // exchange with it is Unreachable.
    void setIpv6Reachable(bool reachable);
    // The requests sent to the target, in order; the port alone means 127.0.0.1.
    std::vector<std::string> tcpRequests(const TcpTarget& target) const;
    std::vector<std::string> tcpRequests(std::uint16_t port) const;

    // ---- Clock and accounting ----
    std::uint64_t clockMs() const;
    std::size_t openHandleCount() const;  // kernel handles the caller holds
    std::size_t openViewCount() const;
    std::size_t openKeyCount() const;
    // True when nothing opened through the SystemApi is still open.
    bool nothingOpen() const;

    // ---- SystemApi ----
    std::int32_t regOpenKey(const std::string& subKey, std::uint32_t options, std::uint32_t access,
                            RegKey& key) override;
    std::int32_t regQueryValue(RegKey key, const std::string& valueName, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* dataSize) override;
    std::int32_t regCreateKey(const std::string& subKey, std::uint32_t options,
                              std::uint32_t access, RegKey& key) override;
    std::int32_t regSetValue(RegKey key, const std::string& valueName, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t dataSize) override;
    std::int32_t regCloseKey(RegKey key) override;
    std::optional<std::vector<ProcessEntry>> snapshotProcesses() override;
    Handle openProcess(std::uint32_t access, bool inheritHandle, std::uint32_t pid) override;
    bool queryFullProcessImageName(Handle process, std::uint32_t flags, std::span<char> buffer,
                                   std::uint32_t& size) override;
    bool queryFullProcessImageNameWide(Handle process, std::uint32_t flags,
                                       std::span<char16_t> buffer, std::uint32_t& size) override;
    bool closeHandle(Handle handle) override;
    Handle openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) override;
    Handle openEvent(std::uint32_t access, bool inheritHandle, const std::string& name) override;
    Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                           const std::string& name) override;
    MappedView mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                             std::uint32_t offsetLow, std::size_t bytes) override;
    bool unmapViewOfFile(const std::byte* address) override;
    std::uint32_t lastError() override;
    bool copyFromView(const std::byte* source, std::span<std::byte> destination) override;
    bool copyToView(std::byte* destination, std::span<const std::byte> source) override;
    std::uint32_t waitForSingleObject(Handle handle, std::uint32_t timeoutMs) override;
    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override;
    bool releaseMutex(Handle mutex) override;
    bool setEvent(Handle event) override;
    bool resetEvent(Handle event) override;
    void sleep(std::uint32_t milliseconds) override;
    std::uint64_t nowMs() override;
    std::optional<std::string> wideToUtf8(const std::u16string& text) override;
    std::optional<std::u16string> ansiToWide(const std::string& text) override;
    std::optional<std::u16string> ansiToWideStrict(const std::string& text) override;
    std::optional<std::string> readFile(const std::string& path) override;
    std::optional<std::string> readFileWide(const std::u16string& path) override;
    std::uint32_t writeNewFile(const std::u16string& path, std::string_view bytes) override;
    std::uint32_t moveFileReplacing(const std::u16string& from, const std::u16string& to) override;
    std::uint32_t deleteFile(const std::u16string& path) override;
    std::optional<std::string> wineVersion() override;
    std::optional<std::string> ownWinePrefix() override;
    std::optional<HostFileId> hostFileId(const std::string& hostPath) override;
    std::optional<HostFileOwner> hostFileOwner(const std::string& hostPath) override;
    std::optional<HostFileRead> hostReadFile(const std::string& hostPath,
                                             std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> hostListFolder(const std::string& hostPath) override;
    std::optional<std::string> hostLinkTarget(const std::string& hostPath) override;
    std::optional<std::string> ownProgramHostPath() override;
    std::vector<TcpExchange> tcpExchanges(std::span<const TcpTarget> targets,
                                          const std::string& request, std::size_t maxReply,
                                          std::uint32_t timeoutMs) override;

private:
    bool hostPathReachable(const std::string& hostPath) const;

    struct State;
    std::unique_ptr<State> state_;
};
