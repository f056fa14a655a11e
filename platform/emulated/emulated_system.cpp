// The emulated Windows session: every SystemApi call is answered from in-memory tables
// with the status codes, handle rules and wait results of the real API.
#include "platform/emulated/emulated_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/utf_text.h"

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Splits a registry path below HKEY_CURRENT_USER into its key names. An empty path
// names HKEY_CURRENT_USER itself; an empty component (a leading, doubled or trailing
// backslash) makes the path malformed.
std::optional<std::vector<std::string>> splitKeyPath(const std::string& path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty()) return std::nullopt;
        parts.push_back(std::move(part));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// A file path as the file system compares it: ASCII case folded, either slash taken as
// the separator and runs of separators read as one.
std::string fileKey(const std::string& path) {
    std::string key;
    for (char c : lowerAscii(path)) {
        if (c == '/') c = '\\';
        if (c == '\\' && !key.empty() && key.back() == '\\') continue;
        key += c;
    }
    return key;
}

constexpr std::size_t kMaxWaitObjects = 64;  // MAXIMUM_WAIT_OBJECTS
constexpr std::uint64_t kAllocationGranularity = 0x10000;
constexpr std::uint32_t kFileMapAccessBits = 0x001F;  // the section rights a view asks for
constexpr std::uintptr_t kFirstKernelHandle = 0x100;
constexpr std::uintptr_t kFirstRegistryKey = 0x40000000;
constexpr std::uint32_t kFirstPid = 1000;

}  // namespace

struct EmulatedSystem::State {
    struct RegistryNode {
        std::string spelledPath;
        // lowered value name -> (name as first spelled, value)
        std::map<std::string, std::pair<std::string, RegistryValue>> values;
    };
    struct OpenKey {
        std::string keyId;  // lowered path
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
        std::vector<std::byte> memory;
        std::size_t size = 0;
        bool failMapView = false;
    };
    struct KernelHandle {
        std::optional<std::size_t> process;  // index into processes
        std::shared_ptr<Object> object;
        std::uint32_t access = 0;
    };
    struct View {
        std::byte* address = nullptr;
        std::shared_ptr<Object> mapping;
    };

    std::map<std::string, RegistryNode> registry;  // lowered path -> node
    std::map<std::string, std::uint32_t> refusedAccess;
    std::map<std::string, std::int32_t> createFailures;
    std::map<std::string, std::int32_t> setFailures;
    std::map<std::uintptr_t, OpenKey> keys;
    std::uintptr_t nextKey = kFirstRegistryKey;

    std::vector<Process> processes;
    std::uint32_t nextPid = kFirstPid;
    bool failSnapshots = false;

    std::map<std::string, std::shared_ptr<Object>> objects;
    std::map<std::string, std::function<void()>> eventHandlers;
    std::map<std::uintptr_t, KernelHandle> handles;
    std::uintptr_t nextHandle = kFirstKernelHandle;
    std::vector<View> views;

    std::map<std::string, std::string> files;  // fileKey -> contents
    std::uint64_t clock = 0;

    std::map<Operation, int> callCounts;
    std::map<Operation, std::set<int>> failingCalls;

    // Counts one call of the operation; true when a failure was injected for it.
    bool injectedFailure(Operation operation) {
        const int call = ++callCounts[operation];
        auto found = failingCalls.find(operation);
        if (found == failingCalls.end()) return false;
        return found->second.erase(call) > 0;
    }

    // True when the key refuses some of the access asked for, as another user's key would.
    bool refusesAccess(const std::string& keyId, std::uint32_t access) const {
        auto refused = refusedAccess.find(keyId);
        return refused != refusedAccess.end() && (refused->second & access) != 0;
    }

    // A new handle to the key, with the access it was opened with.
    RegKey openKeyHandle(const std::string& keyId, std::uint32_t access) {
        const std::uintptr_t value = nextKey;
        nextKey += 4;
        keys.emplace(value, OpenKey{keyId, access});
        return static_cast<RegKey>(value);
    }

    // Creates every missing key along the path. A new key's path keeps the spelling of
    // the keys that already existed above it.
    RegistryNode& ensureKey(const std::vector<std::string>& parts) {
        RegistryNode* node = &registry[""];
        std::string id;
        for (const std::string& part : parts) {
            if (!id.empty()) id += '\\';
            id += lowerAscii(part);
            const std::string spelled =
                node->spelledPath.empty() ? part : node->spelledPath + "\\" + part;
            node = &registry.try_emplace(id, RegistryNode{spelled, {}}).first->second;
        }
        return *node;
    }

    Process* liveProcess(std::uint32_t pid) {
        for (Process& process : processes) {
            if (process.pid == pid && process.alive) return &process;
        }
        return nullptr;
    }

    bool pidAlive(std::uint32_t pid) { return pid == kCallerPid || liveProcess(pid) != nullptr; }

    Handle addHandle(KernelHandle entry) {
        const std::uintptr_t value = nextHandle;
        nextHandle += 4;
        handles.emplace(value, std::move(entry));
        return static_cast<Handle>(value);
    }

    KernelHandle* handle(Handle value) {
        auto found = handles.find(static_cast<std::uintptr_t>(value));
        return found == handles.end() ? nullptr : &found->second;
    }

    Object* objectHandle(Handle value, Kind kind) {
        KernelHandle* entry = handle(value);
        if (entry == nullptr || !entry->object || entry->object->kind != kind) return nullptr;
        return entry->object.get();
    }

    Handle openObject(const std::string& name, Kind kind, std::uint32_t access) {
        auto found = objects.find(name);
        if (found == objects.end() || found->second->kind != kind) return Handle::Null;
        const Object& object = *found->second;
        if (object.allowedAccess && (access & ~*object.allowedAccess) != 0) return Handle::Null;
        return addHandle({std::nullopt, found->second, access});
    }

    Object& namedObject(const std::string& name) {
        auto found = objects.find(name);
        if (found == objects.end()) {
            throw std::out_of_range("EmulatedSystem: no object named \"" + name + "\"");
        }
        return *found->second;
    }

    // Whether a wait on this handle would be satisfied now.
    bool signalled(const KernelHandle& entry) const {
        if (entry.process) return !processes[*entry.process].alive;
        const Object& object = *entry.object;
        switch (object.kind) {
            case Kind::Event: return object.signalled;
            case Kind::Mutex:
                return object.owner == 0 || object.owner == kCallerPid || object.abandoned;
            case Kind::Mapping: return false;
        }
        return false;
    }

    // Applies what a satisfied wait does to the object; true when it was an abandoned
    // mutex.
    static bool acquire(KernelHandle& entry) {
        if (entry.process) return false;
        Object& object = *entry.object;
        if (object.kind == Kind::Event) {
            if (!object.manualReset) object.signalled = false;
            return false;
        }
        const bool wasAbandoned = object.abandoned;
        if (object.owner == kCallerPid && !wasAbandoned) {
            ++object.recursion;
        } else {
            object.owner = kCallerPid;
            object.recursion = 1;
            object.abandoned = false;
        }
        return wasAbandoned;
    }
};

EmulatedSystem::EmulatedSystem() : state_(std::make_unique<State>()) {
    state_->ensureKey({});  // HKEY_CURRENT_USER itself
}
EmulatedSystem::~EmulatedSystem() = default;

// ---- Registry model ----

void EmulatedSystem::createRegistryKey(const std::string& keyPath) {
    auto parts = splitKeyPath(keyPath);
    if (!parts) throw std::invalid_argument("EmulatedSystem: malformed key path " + keyPath);
    state_->ensureKey(*parts);
}

void EmulatedSystem::setRegistryValue(const std::string& keyPath, const std::string& valueName,
                                      std::uint32_t type, std::vector<std::uint8_t> data) {
    auto parts = splitKeyPath(keyPath);
    if (!parts) throw std::invalid_argument("EmulatedSystem: malformed key path " + keyPath);
    auto& values = state_->ensureKey(*parts).values;
    auto [entry, inserted] = values.try_emplace(lowerAscii(valueName), valueName, RegistryValue{});
    entry->second.second = RegistryValue{type, std::move(data)};
}

void EmulatedSystem::setRegistryString(const std::string& keyPath, const std::string& valueName,
                                       const std::string& text) {
    std::vector<std::uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    setRegistryValue(keyPath, valueName, win::kRegSz, std::move(data));
}

bool EmulatedSystem::registryKeyExists(const std::string& keyPath) const {
    return state_->registry.count(lowerAscii(keyPath)) > 0;
}

std::optional<EmulatedSystem::RegistryValue> EmulatedSystem::registryValue(
    const std::string& keyPath, const std::string& valueName) const {
    auto key = state_->registry.find(lowerAscii(keyPath));
    if (key == state_->registry.end()) return std::nullopt;
    auto value = key->second.values.find(lowerAscii(valueName));
    if (value == key->second.values.end()) return std::nullopt;
    return value->second.second;
}

EmulatedSystem::RegistryTree EmulatedSystem::registryTree() const {
    RegistryTree tree;
    for (const auto& [id, node] : state_->registry) {
        // HKEY_CURRENT_USER itself shows only when it holds values.
        if (id.empty() && node.values.empty()) continue;
        auto& values = tree[node.spelledPath];
        for (const auto& [valueId, named] : node.values) values[named.first] = named.second;
    }
    return tree;
}

void EmulatedSystem::refuseRegistryAccess(const std::string& keyPath, std::uint32_t accessMask) {
    state_->refusedAccess[lowerAscii(keyPath)] = accessMask;
}

void EmulatedSystem::failRegistryCreate(const std::string& keyPath, std::int32_t status) {
    state_->createFailures[lowerAscii(keyPath)] = status;
}

void EmulatedSystem::failRegistrySet(const std::string& keyPath, std::int32_t status) {
    state_->setFailures[lowerAscii(keyPath)] = status;
}

// ---- Process table ----

std::uint32_t EmulatedSystem::addProcess(const ProcessSetup& setup) {
    std::uint32_t pid = setup.pid;
    if (pid == 0) {
        while (state_->pidAlive(state_->nextPid)) state_->nextPid += 4;
        pid = state_->nextPid;
        state_->nextPid += 4;
    } else if (state_->pidAlive(pid)) {
        throw std::invalid_argument("EmulatedSystem: pid " + std::to_string(pid) + " is in use");
    }
    state_->processes.push_back({setup, pid, true});
    return pid;
}

void EmulatedSystem::endProcess(std::uint32_t pid) {
    State::Process* process = state_->liveProcess(pid);
    if (process == nullptr) return;
    process->alive = false;
    auto abandon = [pid](State::Object& object) {
        if (object.kind == State::Kind::Mutex && object.owner == pid) {
            object.owner = 0;
            object.recursion = 0;
            object.abandoned = true;
        }
    };
    // Mutexes still reachable through the caller's handles are abandoned too.
    for (auto& [name, object] : state_->objects) abandon(*object);
    for (auto& [value, entry] : state_->handles) {
        if (entry.object) abandon(*entry.object);
    }
}

bool EmulatedSystem::processAlive(std::uint32_t pid) const {
    return state_->liveProcess(pid) != nullptr;
}

void EmulatedSystem::failSnapshots(bool fail) {
    state_->failSnapshots = fail;
}

// ---- Named kernel objects ----

void EmulatedSystem::createMutex(const std::string& name, std::uint32_t ownerPid) {
    auto object = std::make_shared<State::Object>();
    object->kind = State::Kind::Mutex;
    object->name = name;
    if (ownerPid != 0) {
        if (state_->pidAlive(ownerPid)) {
            object->owner = ownerPid;
            object->recursion = 1;
        } else {
            object->abandoned = true;
        }
    }
    state_->objects[name] = std::move(object);
}

void EmulatedSystem::createEvent(const std::string& name, bool manualReset,
                                 bool initiallySignalled) {
    auto object = std::make_shared<State::Object>();
    object->kind = State::Kind::Event;
    object->name = name;
    object->manualReset = manualReset;
    object->signalled = initiallySignalled;
    state_->objects[name] = std::move(object);
}

std::span<std::byte> EmulatedSystem::createFileMapping(const std::string& name, std::size_t size) {
    auto object = std::make_shared<State::Object>();
    object->kind = State::Kind::Mapping;
    object->name = name;
    // One spare byte so that even an empty mapping has an address.
    object->memory.assign(size + 1, std::byte{0});
    object->size = size;
    const std::span<std::byte> memory(object->memory.data(), size);
    state_->objects[name] = std::move(object);
    return memory;
}

std::span<std::byte> EmulatedSystem::fileMappingMemory(const std::string& name) {
    auto found = state_->objects.find(name);
    if (found == state_->objects.end() || found->second->kind != State::Kind::Mapping) return {};
    return {found->second->memory.data(), found->second->size};
}

void EmulatedSystem::restrictObjectAccess(const std::string& name, std::uint32_t allowedAccess) {
    state_->namedObject(name).allowedAccess = allowedAccess;
}

void EmulatedSystem::failMapView(const std::string& name, bool fail) {
    state_->namedObject(name).failMapView = fail;
}

void EmulatedSystem::removeObject(const std::string& name) {
    state_->objects.erase(name);
}

bool EmulatedSystem::objectExists(const std::string& name) const {
    return state_->objects.count(name) > 0;
}

void EmulatedSystem::onEventSet(const std::string& name, std::function<void()> handler) {
    if (handler) {
        state_->eventHandlers[name] = std::move(handler);
    } else {
        state_->eventHandlers.erase(name);
    }
}

void EmulatedSystem::signalEvent(const std::string& name) {
    State::Object& object = state_->namedObject(name);
    if (object.kind != State::Kind::Event) {
        throw std::invalid_argument("EmulatedSystem: " + name + " is not an event");
    }
    object.signalled = true;
}

bool EmulatedSystem::eventSignalled(const std::string& name) const {
    auto found = state_->objects.find(name);
    return found != state_->objects.end() && found->second->kind == State::Kind::Event &&
           found->second->signalled;
}

std::uint32_t EmulatedSystem::mutexOwner(const std::string& name) const {
    auto found = state_->objects.find(name);
    if (found == state_->objects.end() || found->second->kind != State::Kind::Mutex) return 0;
    return found->second->owner;
}

// ---- Files ----

void EmulatedSystem::addFile(const std::string& path, std::string contents) {
    state_->files[fileKey(path)] = std::move(contents);
}

void EmulatedSystem::removeFile(const std::string& path) {
    state_->files.erase(fileKey(path));
}

// ---- Clock and accounting ----

std::uint64_t EmulatedSystem::clockMs() const {
    return state_->clock;
}
std::size_t EmulatedSystem::openHandleCount() const {
    return state_->handles.size();
}
std::size_t EmulatedSystem::openViewCount() const {
    return state_->views.size();
}
std::size_t EmulatedSystem::openKeyCount() const {
    return state_->keys.size();
}

bool EmulatedSystem::nothingOpen() const {
    return openHandleCount() == 0 && openViewCount() == 0 && openKeyCount() == 0;
}

void EmulatedSystem::failCall(Operation operation, int nth) {
    if (nth < 1) throw std::invalid_argument("EmulatedSystem: failCall counts from 1");
    state_->failingCalls[operation].insert(state_->callCounts[operation] + nth);
}

// ---- SystemApi: registry ----

std::int32_t EmulatedSystem::regOpenKey(const std::string& subKey, std::uint32_t options,
                                        std::uint32_t access, RegKey& key) {
    key = RegKey::Null;
    if (state_->injectedFailure(Operation::RegOpenKey)) return win::kErrorAccessDenied;
    if (options != 0) return win::kErrorInvalidParameter;
    if (!splitKeyPath(subKey)) return win::kErrorFileNotFound;
    const std::string id = lowerAscii(subKey);
    if (state_->registry.count(id) == 0 && !id.empty()) return win::kErrorFileNotFound;
    if (state_->refusesAccess(id, access)) return win::kErrorAccessDenied;
    key = state_->openKeyHandle(id, access);
    return win::kSuccess;
}

std::int32_t EmulatedSystem::regQueryValue(RegKey key, const std::string& valueName,
                                           std::uint32_t* type, std::uint8_t* data,
                                           std::uint32_t* dataSize) {
    if (state_->injectedFailure(Operation::RegQueryValue)) return win::kErrorAccessDenied;
    auto open = state_->keys.find(static_cast<std::uintptr_t>(key));
    if (open == state_->keys.end()) return win::kErrorInvalidHandle;
    if ((open->second.access & win::kKeyQueryValue) == 0) return win::kErrorAccessDenied;
    if (data != nullptr && dataSize == nullptr) return win::kErrorInvalidParameter;
    const auto& values = state_->registry[open->second.keyId].values;
    auto found = values.find(lowerAscii(valueName));
    if (found == values.end()) return win::kErrorFileNotFound;
    const RegistryValue& value = found->second.second;
    const auto needed = static_cast<std::uint32_t>(value.data.size());
    if (type != nullptr) *type = value.type;
    if (dataSize == nullptr) return win::kSuccess;
    if (data == nullptr) {
        *dataSize = needed;
        return win::kSuccess;
    }
    if (*dataSize < needed) {
        *dataSize = needed;
        return win::kErrorMoreData;
    }
    if (needed > 0) std::memcpy(data, value.data.data(), needed);
    *dataSize = needed;
    return win::kSuccess;
}

std::int32_t EmulatedSystem::regCreateKey(const std::string& subKey, std::uint32_t options,
                                          std::uint32_t access, RegKey& key) {
    key = RegKey::Null;
    if (state_->injectedFailure(Operation::RegCreateKey)) return win::kErrorAccessDenied;
    if (options != win::kRegOptionNonVolatile) return win::kErrorInvalidParameter;
    auto parts = splitKeyPath(subKey);
    if (!parts) return win::kErrorInvalidParameter;
    const std::string id = lowerAscii(subKey);
    auto failure = state_->createFailures.find(id);
    if (failure != state_->createFailures.end()) return failure->second;
    if (state_->refusesAccess(id, access)) return win::kErrorAccessDenied;
    state_->ensureKey(*parts);
    key = state_->openKeyHandle(id, access);
    return win::kSuccess;
}

std::int32_t EmulatedSystem::regSetValue(RegKey key, const std::string& valueName,
                                         std::uint32_t type, const std::uint8_t* data,
                                         std::uint32_t dataSize) {
    if (state_->injectedFailure(Operation::RegSetValue)) return win::kErrorAccessDenied;
    auto open = state_->keys.find(static_cast<std::uintptr_t>(key));
    if (open == state_->keys.end()) return win::kErrorInvalidHandle;
    if ((open->second.access & win::kKeySetValue) == 0) return win::kErrorAccessDenied;
    auto failure = state_->setFailures.find(open->second.keyId);
    if (failure != state_->setFailures.end()) return failure->second;
    if (data == nullptr && dataSize > 0) return win::kErrorInvalidParameter;
    std::vector<std::uint8_t> bytes;
    if (dataSize > 0) bytes.assign(data, data + dataSize);
    auto& values = state_->registry[open->second.keyId].values;
    auto [entry, inserted] = values.try_emplace(lowerAscii(valueName), valueName, RegistryValue{});
    entry->second.second = RegistryValue{type, std::move(bytes)};
    return win::kSuccess;
}

std::int32_t EmulatedSystem::regCloseKey(RegKey key) {
    return state_->keys.erase(static_cast<std::uintptr_t>(key)) > 0 ? win::kSuccess
                                                                    : win::kErrorInvalidHandle;
}

// ---- SystemApi: processes ----

std::optional<std::vector<ProcessEntry>> EmulatedSystem::snapshotProcesses() {
    if (state_->injectedFailure(Operation::Snapshot) || state_->failSnapshots) {
        return std::nullopt;
    }
    std::vector<ProcessEntry> entries;
    for (const State::Process& process : state_->processes) {
        if (process.alive && process.setup.listed) {
            entries.push_back({process.setup.exeName, process.pid});
        }
    }
    return entries;
}

Handle EmulatedSystem::openProcess(std::uint32_t access, bool, std::uint32_t pid) {
    if (state_->injectedFailure(Operation::OpenProcess)) return Handle::Null;
    for (std::size_t i = 0; i < state_->processes.size(); ++i) {
        const State::Process& process = state_->processes[i];
        if (process.pid == pid && process.alive) {
            if (!process.setup.openable) return Handle::Null;
            return state_->addHandle({i, nullptr, access});
        }
    }
    return Handle::Null;
}

bool EmulatedSystem::queryFullProcessImageName(Handle process, std::uint32_t flags,
                                               std::span<char> buffer, std::uint32_t& size) {
    if (state_->injectedFailure(Operation::QueryImageName)) return false;
    State::KernelHandle* entry = state_->handle(process);
    if (entry == nullptr || !entry->process || flags != 0) return false;
    constexpr std::uint32_t queryRights =
        win::kProcessQueryLimitedInformation | win::kProcessQueryInformation;
    if ((entry->access & queryRights) == 0) return false;
    const State::Process& target = state_->processes[*entry->process];
    if (!target.setup.queryable) return false;
    const std::string& path = target.setup.imagePath;
    const std::size_t capacity = std::min<std::size_t>(size, buffer.size());
    if (path.size() + 1 > capacity) return false;
    std::memcpy(buffer.data(), path.data(), path.size());
    buffer[path.size()] = '\0';
    size = static_cast<std::uint32_t>(path.size());
    return true;
}

bool EmulatedSystem::closeHandle(Handle handle) {
    return state_->handles.erase(static_cast<std::uintptr_t>(handle)) > 0;
}

// ---- SystemApi: named objects ----

Handle EmulatedSystem::openMutex(std::uint32_t access, bool, const std::string& name) {
    if (state_->injectedFailure(Operation::OpenMutex)) return Handle::Null;
    return state_->openObject(name, State::Kind::Mutex, access);
}

Handle EmulatedSystem::openEvent(std::uint32_t access, bool, const std::string& name) {
    if (state_->injectedFailure(Operation::OpenEvent)) return Handle::Null;
    return state_->openObject(name, State::Kind::Event, access);
}

Handle EmulatedSystem::openFileMapping(std::uint32_t access, bool, const std::string& name) {
    if (state_->injectedFailure(Operation::OpenFileMapping)) return Handle::Null;
    return state_->openObject(name, State::Kind::Mapping, access);
}

MappedView EmulatedSystem::mapViewOfFile(Handle mapping, std::uint32_t access,
                                         std::uint32_t offsetHigh, std::uint32_t offsetLow,
                                         std::size_t bytes) {
    if (state_->injectedFailure(Operation::MapView)) return {};
    State::KernelHandle* entry = state_->handle(mapping);
    if (entry == nullptr || !entry->object || entry->object->kind != State::Kind::Mapping) {
        return {};
    }
    // The view may ask only for rights the mapping handle was opened with.
    const std::uint32_t wanted = access & kFileMapAccessBits;
    if (wanted == 0 || (wanted & ~entry->access) != 0) return {};
    State::Object& object = *entry->object;
    if (object.failMapView) return {};
    const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0 || offset > object.size) return {};
    const std::size_t available = object.size - static_cast<std::size_t>(offset);
    if (bytes > available || (bytes == 0 && available == 0)) return {};
    const MappedView view{object.memory.data() + offset, bytes == 0 ? available : bytes};
    state_->views.push_back({view.address, entry->object});
    return view;
}

bool EmulatedSystem::unmapViewOfFile(const std::byte* address) {
    auto found =
        std::find_if(state_->views.begin(), state_->views.end(),
                     [address](const State::View& view) { return view.address == address; });
    if (found == state_->views.end()) return false;
    state_->views.erase(found);
    return true;
}

// ---- SystemApi: waits and signals ----

std::uint32_t EmulatedSystem::waitForSingleObject(Handle handle, std::uint32_t timeoutMs) {
    return waitForMultipleObjects(std::span<const Handle>(&handle, 1), false, timeoutMs);
}

std::uint32_t EmulatedSystem::waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                                     std::uint32_t timeoutMs) {
    if (state_->injectedFailure(Operation::Wait)) return win::kWaitFailed;
    if (handles.empty() || handles.size() > kMaxWaitObjects) return win::kWaitFailed;
    std::vector<State::KernelHandle*> entries;
    for (Handle handle : handles) {
        State::KernelHandle* entry = state_->handle(handle);
        if (entry == nullptr || (entry->access & win::kSynchronize) == 0) return win::kWaitFailed;
        if (entry->object && entry->object->kind == State::Kind::Mapping) return win::kWaitFailed;
        // The same handle twice is an invalid parameter.
        if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
            return win::kWaitFailed;
        }
        entries.push_back(entry);
    }
    if (waitAll) {
        const bool all = std::all_of(entries.begin(), entries.end(),
                                     [this](auto* entry) { return state_->signalled(*entry); });
        if (all) {
            std::optional<std::uint32_t> abandoned;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (State::acquire(*entries[i]) && !abandoned) {
                    abandoned = static_cast<std::uint32_t>(i);
                }
            }
            return abandoned ? win::kWaitAbandoned + *abandoned : win::kWaitObject0;
        }
    } else {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!state_->signalled(*entries[i])) continue;
            const auto index = static_cast<std::uint32_t>(i);
            return State::acquire(*entries[i]) ? win::kWaitAbandoned + index
                                               : win::kWaitObject0 + index;
        }
    }
    // Nothing can change while the caller waits: the wait runs out at once. An endless
    // wait on something that never comes would hang a real program; here it is a fault.
    if (timeoutMs == win::kInfinite) return win::kWaitFailed;
    state_->clock += timeoutMs;
    return win::kWaitTimeout;
}

bool EmulatedSystem::releaseMutex(Handle mutex) {
    State::Object* object = state_->objectHandle(mutex, State::Kind::Mutex);
    if (object == nullptr || object->owner != kCallerPid) return false;
    if (--object->recursion == 0) object->owner = 0;
    return true;
}

bool EmulatedSystem::setEvent(Handle event) {
    State::KernelHandle* entry = state_->handle(event);
    if (entry == nullptr || !entry->object || entry->object->kind != State::Kind::Event ||
        (entry->access & win::kEventModifyState) == 0) {
        return false;
    }
    const std::shared_ptr<State::Object> object = entry->object;
    object->signalled = true;
    auto handler = state_->eventHandlers.find(object->name);
    if (handler != state_->eventHandlers.end()) {
        // The other side was waiting on this event and goes to work at once; its wait
        // consumes an auto-reset signal.
        if (!object->manualReset) object->signalled = false;
        const std::function<void()> run = handler->second;
        run();
    }
    return true;
}

bool EmulatedSystem::resetEvent(Handle event) {
    State::KernelHandle* entry = state_->handle(event);
    if (entry == nullptr || !entry->object || entry->object->kind != State::Kind::Event ||
        (entry->access & win::kEventModifyState) == 0) {
        return false;
    }
    entry->object->signalled = false;
    return true;
}

void EmulatedSystem::sleep(std::uint32_t milliseconds) {
    state_->clock += milliseconds;
}

// ---- SystemApi: text and files ----

std::optional<std::string> EmulatedSystem::wideToUtf8(const std::u16string& text) {
    if (state_->injectedFailure(Operation::WideToUtf8)) return std::nullopt;
    // The text is passed zero-terminated (length -1): it ends at its first zero.
    const std::u16string_view upToZero(text.data(), std::min(text.find(u'\0'), text.size()));
    return utf16ToUtf8(upToZero);
}

std::optional<std::string> EmulatedSystem::readFile(const std::string& path) {
    if (state_->injectedFailure(Operation::ReadFile)) return std::nullopt;
    auto found = state_->files.find(fileKey(path));
    if (found == state_->files.end()) return std::nullopt;
    return found->second;
}
