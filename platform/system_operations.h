// The operations of SystemApi as one table, for the code that only hands calls on: the
// forwarding base, the fault wrapper, the doubles built on them and the operation list of
// docs/architecture.md. A row names the operation, its member, its result, its parameters,
// the arguments that pass them on and how the call fails when a test fails it. Each row is
// checked against the interface's own declaration, so the table cannot drift from it; an
// operation missing from the table leaves the forwarding base abstract, which does not build.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "platform/system_api.h"

// How a call fails when a test fails it, as Windows fails that call:
//   Empty       nothing, false, an empty view or a failed exchange (the result type's {})
//   Refused     ERROR_ACCESS_DENIED (a registry or file-writing call)
//   RefusedKey  ERROR_ACCESS_DENIED and a null key (a registry open or create)
//   GoneObject  a null handle, lastError ERROR_FILE_NOT_FOUND: the named object has just gone
//   GoneProcess a null handle, lastError ERROR_INVALID_PARAMETER: the process has just ended
//   Released    what it releases is given back, and false reports the failure
//   ReleasedKey the key is closed, and ERROR_INVALID_HANDLE reports the failure
//   WaitFailed  WAIT_FAILED
//   Tells       the call cannot fail: it tells how the last failed call failed (lastError)
//   Never       the call cannot fail (sleep, the clock)
//
// X(Name, member, Result, (parameters), (arguments), failure)
#define QUENLARK_SYSTEM_OPERATIONS(X)                                                              \
    X(RegOpenKey, regOpenKey, std::int32_t,                                                        \
      (const std::string& subKey, std::uint32_t options, std::uint32_t access, RegKey& key),       \
      (subKey, options, access, key), RefusedKey)                                                  \
    X(RegQueryValue, regQueryValue, std::int32_t,                                                  \
      (RegKey key, const std::string& valueName, std::uint32_t* type, std::uint8_t* data,          \
       std::uint32_t* dataSize),                                                                   \
      (key, valueName, type, data, dataSize), Refused)                                             \
    X(RegCreateKey, regCreateKey, std::int32_t,                                                    \
      (const std::string& subKey, std::uint32_t options, std::uint32_t access, RegKey& key),       \
      (subKey, options, access, key), RefusedKey)                                                  \
    X(RegSetValue, regSetValue, std::int32_t,                                                      \
      (RegKey key, const std::string& valueName, std::uint32_t type, const std::uint8_t* data,     \
       std::uint32_t dataSize),                                                                    \
      (key, valueName, type, data, dataSize), Refused)                                             \
    X(RegCloseKey, regCloseKey, std::int32_t, (RegKey key), (key), ReleasedKey)                    \
    X(Snapshot, snapshotProcesses, std::optional<std::vector<ProcessEntry>>, (), (), Empty)        \
    X(OpenProcess, openProcess, Handle,                                                            \
      (std::uint32_t access, bool inheritHandle, std::uint32_t pid), (access, inheritHandle, pid), \
      GoneProcess)                                                                                 \
    X(QueryImageName, queryFullProcessImageName, bool,                                             \
      (Handle process, std::uint32_t flags, std::span<char> buffer, std::uint32_t & size),         \
      (process, flags, buffer, size), Empty)                                                       \
    X(QueryImageNameWide, queryFullProcessImageNameWide, bool,                                     \
      (Handle process, std::uint32_t flags, std::span<char16_t> buffer, std::uint32_t & size),     \
      (process, flags, buffer, size), Empty)                                                       \
    X(CloseHandle, closeHandle, bool, (Handle handle), (handle), Released)                         \
    X(OpenMutex, openMutex, Handle,                                                                \
      (std::uint32_t access, bool inheritHandle, const std::string& name),                         \
      (access, inheritHandle, name), GoneObject)                                                   \
    X(OpenEvent, openEvent, Handle,                                                                \
      (std::uint32_t access, bool inheritHandle, const std::string& name),                         \
      (access, inheritHandle, name), GoneObject)                                                   \
    X(OpenFileMapping, openFileMapping, Handle,                                                    \
      (std::uint32_t access, bool inheritHandle, const std::string& name),                         \
      (access, inheritHandle, name), GoneObject)                                                   \
    X(MapView, mapViewOfFile, MappedView,                                                          \
      (Handle mapping, std::uint32_t access, std::uint32_t offsetHigh, std::uint32_t offsetLow,    \
       std::size_t bytes),                                                                         \
      (mapping, access, offsetHigh, offsetLow, bytes), Empty)                                      \
    X(UnmapView, unmapViewOfFile, bool, (const std::byte* address), (address), Released)           \
    X(LastError, lastError, std::uint32_t, (), (), Tells)                                          \
    X(CopyFromView, copyFromView, bool,                                                            \
      (const std::byte* source, std::span<std::byte> destination), (source, destination), Empty)   \
    X(CopyToView, copyToView, bool, (std::byte * destination, std::span<const std::byte> source),  \
      (destination, source), Empty)                                                                \
    X(WaitForSingle, waitForSingleObject, std::uint32_t, (Handle handle, std::uint32_t timeoutMs), \
      (handle, timeoutMs), WaitFailed)                                                             \
    X(WaitForMultiple, waitForMultipleObjects, std::uint32_t,                                      \
      (std::span<const Handle> handles, bool waitAll, std::uint32_t timeoutMs),                    \
      (handles, waitAll, timeoutMs), WaitFailed)                                                   \
    X(ReleaseMutex, releaseMutex, bool, (Handle mutex), (mutex), Released)                         \
    X(SetEvent, setEvent, bool, (Handle event), (event), Empty)                                    \
    X(ResetEvent, resetEvent, bool, (Handle event), (event), Empty)                                \
    X(Sleep, sleep, void, (std::uint32_t milliseconds), (milliseconds), Never)                     \
    X(NowMs, nowMs, std::uint64_t, (), (), Never)                                                  \
    X(WideToUtf8, wideToUtf8, std::optional<std::string>, (const std::u16string& text), (text),    \
      Empty)                                                                                       \
    X(AnsiToWide, ansiToWide, std::optional<std::u16string>, (const std::string& text), (text),    \
      Empty)                                                                                       \
    X(AnsiToWideStrict, ansiToWideStrict, std::optional<std::u16string>,                           \
      (const std::string& text), (text), Empty)                                                    \
    X(ReadFile, readFile, std::optional<std::string>, (const std::string& path), (path), Empty)    \
    X(ReadFileWide, readFileWide, std::optional<std::string>, (const std::u16string& path),        \
      (path), Empty)                                                                               \
    X(WriteNewFile, writeNewFile, std::uint32_t,                                                   \
      (const std::u16string& path, std::string_view bytes), (path, bytes), Refused)                \
    X(MoveFileReplacing, moveFileReplacing, std::uint32_t,                                         \
      (const std::u16string& from, const std::u16string& to), (from, to), Refused)                 \
    X(RemoveFile, deleteFile, std::uint32_t, (const std::u16string& path), (path), Refused)        \
    X(WineVersion, wineVersion, std::optional<std::string>, (), (), Empty)                         \
    X(OwnWinePrefix, ownWinePrefix, std::optional<std::string>, (), (), Empty)                     \
    X(HostFileId, hostFileId, std::optional<HostFileId>, (const std::string& hostPath),            \
      (hostPath), Empty)                                                                           \
    X(HostFileOwner, hostFileOwner, std::optional<HostFileOwner>, (const std::string& hostPath),   \
      (hostPath), Empty)                                                                           \
    X(HostReadFile, hostReadFile, std::optional<HostFileRead>,                                     \
      (const std::string& hostPath, std::size_t maxBytes), (hostPath, maxBytes), Empty)            \
    X(HostListFolder, hostListFolder, std::optional<std::vector<std::string>>,                     \
      (const std::string& hostPath), (hostPath), Empty)                                            \
    X(HostLinkTarget, hostLinkTarget, std::optional<std::string>, (const std::string& hostPath),   \
      (hostPath), Empty)                                                                           \
    X(OwnProgramHostPath, ownProgramHostPath, std::optional<std::string>, (), (), Empty)           \
    X(TcpExchanges, tcpExchanges, std::vector<TcpExchange>,                                        \
      (std::span<const TcpTarget> targets, const std::string& request, std::size_t maxReply,       \
       std::uint32_t timeoutMs),                                                                   \
      (targets, request, maxReply, timeoutMs), Empty)

// Every operation of the seam, in the table's order.
enum class SystemOperation {
#define QUENLARK_OPERATION_ENUMERATOR(Name, member, Result, parameters, arguments, failure) Name,
    QUENLARK_SYSTEM_OPERATIONS(QUENLARK_OPERATION_ENUMERATOR)
#undef QUENLARK_OPERATION_ENUMERATOR
};

// How a failed call of an operation answers (the table's last column).
enum class OperationFailure {
    Empty,
    Refused,
    RefusedKey,
    GoneObject,
    GoneProcess,
    Released,
    ReleasedKey,
    WaitFailed,
    Tells,
    Never
};

struct OperationRow {
    SystemOperation operation;
    std::string_view member;  // as SystemApi spells it
    OperationFailure failure;
};

inline constexpr std::array kSystemOperations = {
#define QUENLARK_OPERATION_ROW(Name, member, Result, parameters, arguments, failure) \
    OperationRow{SystemOperation::Name, #member, OperationFailure::failure},
    QUENLARK_SYSTEM_OPERATIONS(QUENLARK_OPERATION_ROW)
#undef QUENLARK_OPERATION_ROW
};

// The row of an operation.
constexpr const OperationRow& rowOf(SystemOperation operation) {
    return kSystemOperations[static_cast<std::size_t>(operation)];
}

// Each row's result and parameters are those its member declares.
#define QUENLARK_OPERATION_MATCHES(Name, member, Result, parameters, arguments, failure)         \
    static_assert(std::is_same_v<decltype(&SystemApi::member), Result(SystemApi::*) parameters>, \
                  "the row of " #member " differs from its declaration in SystemApi");
QUENLARK_SYSTEM_OPERATIONS(QUENLARK_OPERATION_MATCHES)
#undef QUENLARK_OPERATION_MATCHES
