// The truthful stand-in for a system without the Windows interfaces (the native Linux
// build): real processes from /proc, real files, no registry and no named objects.
//
// Processes: the snapshot lists every /proc/PID whose command line names a program;
// the name is the file name of the first argument (split on '/' and '\\', so a
// program run under Wine shows as engine.exe), in UTF-16. Kernel threads and ended
// processes not yet reaped have an empty command line and are left out: they run no
// program a user could have started, and an ended process is not in a Windows
// snapshot either.
// A process handle holds the open /proc/PID directory: it answers only for the process
// it was opened on, and nothing once that one has ended, even when a new process takes
// the pid. The image path is the target of /proc/PID/exe; for a program run under Wine
// that is the loader Wine runs it with, not the .exe (the Windows build under Wine
// sees the .exe's own path).
//
// Registry: there is none. Every key is absent, so opening one (for any access)
// returns ERROR_FILE_NOT_FOUND and every read finds nothing. Creating a key returns
// ERROR_ACCESS_DENIED: the registry writer first opens, finds the key absent, then
// creates, and so reports "Failed to create key (error 5)", the status a Windows user
// knows as "this may not be written", rather than pretending the write went through.
// No key is ever open, so the calls on a key return ERROR_INVALID_HANDLE.
//
// Named objects: none exist, so every open returns Null and leaves ERROR_FILE_NOT_FOUND
// as the last error; with no view ever mapped, the copies out of and into a view fail;
// the waits on anything return WAIT_FAILED and the signals fail. Sleep is a real sleep,
// and the clock is the steady one.
//
// The last error is kept per system, not per thread: it answers for the latest failed
// open made through this object.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "platform/system_api.h"

class HostSystem final : public SystemApi {
public:
    HostSystem() = default;
    ~HostSystem() override;
    HostSystem(const HostSystem&) = delete;
    HostSystem& operator=(const HostSystem&) = delete;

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

    // Process handles opened and not yet closed.
    std::size_t openHandleCount() const;

private:
    // The target of /proc/PID/exe for an open process handle; nothing when it is not one
    // or the link cannot be read (or is empty).
    std::optional<std::string> imagePathOf(Handle process);

    // Handle value -> descriptor of the open /proc/PID directory. Values are multiples
    // of 4, as on Windows, and not reused while the object lives.
    mutable std::mutex mutex_;
    std::map<std::uintptr_t, int> processDirectories_;
    std::uintptr_t lastHandle_ = 0;
    std::atomic<std::uint32_t> lastError_ = 0;
};
