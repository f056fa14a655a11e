// The real Windows API behind the SystemApi seam: each operation is the one Windows
// call it names, with the caller's arguments passed through; only the copies through a
// view are made in-process (guarded_copy.h). Compiled only for Windows; windows.h stays
// out of it: the sources and their private win32_handles.h include it.
#pragma once

#include "platform/system_api.h"

class Win32System final : public SystemApi {
public:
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
};
