// The emulated session's private state: what each area of the SystemApi keeps, and the
// state's own helpers, defined with the area they serve. Only the area files include it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/emulated_code_pages.h"
#include "platform/emulated/emulated_paths.h"
#include "platform/emulated/emulated_system.h"
#include "platform/utf_text.h"

namespace emulated {

constexpr std::size_t kMaxWaitObjects = 64;  // MAXIMUM_WAIT_OBJECTS
constexpr std::uint64_t kAllocationGranularity = 0x10000;
constexpr std::size_t kPageSize = 4096;

// The whole pages that `bytes` bytes take up.
constexpr std::size_t wholePages(std::size_t bytes) {
    return (bytes + kPageSize - 1) / kPageSize * kPageSize;
}
constexpr std::uint32_t kFileMapAccessBits = 0x001F;  // the section rights a view asks for
constexpr std::uintptr_t kFirstKernelHandle = 0x100;
constexpr std::uintptr_t kFirstRegistryKey = 0x40000000;
constexpr std::uint32_t kFirstPid = 1000;

}  // namespace emulated

struct EmulatedSystem::State {
    struct RegistryNode {
        std::string spelledPath;
        // lowered value name -> (name as first spelled, value)
        std::map<std::string, std::pair<std::string, RegistryValue>> values;
    };
    struct OpenKey {
        std::string keyId;  // keyPathId
        std::uint32_t access = 0;
    };
    struct Process {
        ProcessSetup setup;
        std::uint32_t pid = 0;
        bool alive = true;
    };
    enum class Kind { Mutex, Event, Mapping };
    struct Object {
        Kind kind = Kind::Mutex;
        std::string name;
        std::optional<std::uint32_t> allowedAccess;
        // mutex
        std::uint32_t owner = 0;
        std::uint32_t recursion = 0;
        bool abandoned = false;
        // event
        bool manualReset = false;
        bool signalled = false;
        // file mapping
        std::vector<std::byte> memory;  // whole pages, zero past the object's size
        std::size_t size = 0;
        std::size_t committed = 0;  // bytes from the start, whole pages; the rest is reserved
        bool failMapView = false;
        bool pagesFault = false;  // the backing file was cut short: every copy fails
    };
    struct KernelHandle {
        std::optional<std::size_t> process;  // index into processes
        std::shared_ptr<Object> object;
        std::uint32_t access = 0;
    };
    struct View {
        std::byte* address = nullptr;
        std::size_t size = 0;
        std::shared_ptr<Object> mapping;
    };

    // The ANSI code page of the session: the text conversions and the registry's key
    // names read in it.
    std::uint32_t codePage = emulated::kCodePageWestern;

    std::map<std::string, RegistryNode> registry;  // keyPathId -> node
    std::map<std::string, std::uint32_t> refusedAccess;
    std::map<std::string, std::int32_t> createFailures;
    std::map<std::string, std::int32_t> setFailures;
    std::map<std::uintptr_t, OpenKey> keys;
    std::uintptr_t nextKey = emulated::kFirstRegistryKey;

    std::vector<Process> processes;
    std::uint32_t nextPid = emulated::kFirstPid;

    std::map<std::string, std::shared_ptr<Object>> objects;
    std::map<std::string, std::function<void()>> eventHandlers;
    std::map<std::uintptr_t, KernelHandle> handles;
    std::uintptr_t nextHandle = emulated::kFirstKernelHandle;
    std::vector<View> views;

    std::map<std::string, std::string> files;               // fileKey -> contents
    std::map<std::string, NonRegularFile> nonRegularFiles;  // fileKey -> what it is
    // Files whose paths the code page cannot spell: fileKey of the path's UTF-8 -> contents.
    std::map<std::string, std::string> wideFiles;
    // Folders made with nothing in them yet (by fileKey, without a trailing separator).
    // A folder also exists where a file or another folder lies below it, and a drive's
    // root always does.
    std::set<std::string> folders;
    // Folders (by fileKey, without a trailing separator) where a file cannot be made or
    // moved to, and the status that says why.
    std::map<std::string, std::uint32_t> unwritableFolders;
    std::optional<std::string> wineVersion;
    std::optional<std::string> ownWinePrefix;
    bool hostViewReadable = false;
    // The host's files as a file system holds them, by hostKey: regular files with their
    // bytes, folders without anything in them yet, and the identities of the paths that
    // have one. A folder holds whatever lies below it.
    std::map<std::string, std::string> hostFiles;
    std::set<std::string> hostFolders;
    std::set<std::string>
        hostDanglingLinks;  // names that lead nowhere that opens (a socket's link)
    std::map<std::string, HostFileId> hostDirectories;
    std::map<std::string, HostFileOwner> hostOwners;
    std::map<std::string, std::string> hostLinks;  // link path -> its target as written
    std::optional<std::string> ownProgramHostPath;
    std::map<TcpTarget, TcpPeer> tcpPeers;
    std::map<TcpTarget, std::vector<std::string>> tcpRequests;
    bool ipv6Reachable = true;
    std::uint64_t clock = 0;
    std::uint32_t hostReadCostMs = 0;  // what each read of a host path moves the clock on by

    std::uint32_t lastError = 0;  // what GetLastError would say after the latest failed open

    // True when the key refuses some of the access asked for, as another user's key would.
    bool refusesAccess(const std::string& keyId, std::uint32_t access) const;

    // A new handle to the key, with the access it was opened with.
    RegKey openKeyHandle(const std::string& keyId, std::uint32_t access);

    // Creates every missing key along the path. A new key's path keeps the spelling of
    // the keys that already existed above it.
    RegistryNode& ensureKey(const std::vector<std::string>& parts);

    Process* liveProcess(std::uint32_t pid);

    bool pidAlive(std::uint32_t pid);

    Handle addHandle(KernelHandle entry);

    KernelHandle* handle(Handle value);

    Object* objectHandle(Handle value, Kind kind);

    // A failed open: Null, with `status` left as the last error.
    Handle failOpen(std::int32_t status);

    // As Windows opens a named object: no such name is ERROR_FILE_NOT_FOUND, a name held
    // by an object of another kind ERROR_INVALID_HANDLE, rights the object does not grant
    // ERROR_ACCESS_DENIED.
    // The narrow open calls take a zero-terminated name: an embedded NUL ends it there.
    Handle openObject(const std::string& nameAsPassed, Kind kind, std::uint32_t access);

    // The open view that holds all of [address, address + bytes), or none.
    const View* viewHolding(const std::byte* address, std::size_t bytes) const;

    Object& namedObject(const std::string& name);

    // Whether a wait on this handle would be satisfied now.
    bool signalled(const KernelHandle& entry) const;

    // Applies what a satisfied wait does to the object; true when it was an abandoned
    // mutex.
    static bool acquire(KernelHandle& entry);
};
