// The emulated named kernel objects (mutexes, events, file mappings and their views),
// and the waits and signals on them. A wait that nothing can satisfy runs out at once.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/emulated/emulated_state.h"

using namespace emulated;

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
    return createReservedFileMapping(name, size, size);
}

std::span<std::byte> EmulatedSystem::createReservedFileMapping(const std::string& name,
                                                               std::size_t size,
                                                               std::size_t committed) {
    auto object = std::make_shared<State::Object>();
    object->kind = State::Kind::Mapping;
    object->name = name;
    // Whole pages, and one spare byte so that even an empty mapping has an address.
    object->memory.assign(wholePages(size) + 1, std::byte{0});
    object->size = size;
    object->committed = wholePages(std::min(committed, size));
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

void EmulatedSystem::truncateBackingFile(const std::string& name, bool truncated) {
    State::Object& object = state_->namedObject(name);
    if (object.kind != State::Kind::Mapping) {
        throw std::invalid_argument("EmulatedSystem: " + name + " is not a file mapping");
    }
    object.pagesFault = truncated;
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

// ---- SystemApi: named objects ----

Handle EmulatedSystem::openMutex(std::uint32_t access, bool, const std::string& name) {
    return state_->openObject(name, State::Kind::Mutex, access);
}

Handle EmulatedSystem::openEvent(std::uint32_t access, bool, const std::string& name) {
    return state_->openObject(name, State::Kind::Event, access);
}

Handle EmulatedSystem::openFileMapping(std::uint32_t access, bool, const std::string& name) {
    return state_->openObject(name, State::Kind::Mapping, access);
}

MappedView EmulatedSystem::mapViewOfFile(Handle mapping, std::uint32_t access,
                                         std::uint32_t offsetHigh, std::uint32_t offsetLow,
                                         std::size_t bytes) {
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
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t available = object.size - start;
    if (available == 0) return {};
    // The view covers whole pages, and may ask for any part of the object's last page;
    // its size counts the committed pages from its start.
    if (bytes > wholePages(object.size) - start) return {};
    const std::size_t end = wholePages(start + (bytes == 0 ? available : bytes));
    const std::size_t committedEnd = std::min(end, object.committed);
    const MappedView view{object.memory.data() + offset,
                          committedEnd > start ? committedEnd - start : 0};
    state_->views.push_back({view.address, view.size, entry->object});
    return view;
}

std::uint32_t EmulatedSystem::lastError() {
    return state_->lastError;
}

bool EmulatedSystem::unmapViewOfFile(const std::byte* address) {
    auto found =
        std::find_if(state_->views.begin(), state_->views.end(),
                     [address](const State::View& view) { return view.address == address; });
    if (found == state_->views.end()) return false;
    state_->views.erase(found);
    return true;
}

// A copy succeeds only within one open view whose pages can be read; anything else (a
// view that was never mapped or is gone, a range past its end, a cut backing file) fails
// as ReadProcessMemory and WriteProcessMemory fail, without touching memory.
bool EmulatedSystem::copyFromView(const std::byte* source, std::span<std::byte> destination) {
    if (destination.empty()) return true;
    const State::View* view = state_->viewHolding(source, destination.size());
    if (view == nullptr || view->mapping->pagesFault) return false;
    std::memcpy(destination.data(), source, destination.size());
    return true;
}

bool EmulatedSystem::copyToView(std::byte* destination, std::span<const std::byte> source) {
    if (source.empty()) return true;
    const State::View* view = state_->viewHolding(destination, source.size());
    if (view == nullptr || view->mapping->pagesFault) return false;
    std::memcpy(destination, source.data(), source.size());
    return true;
}

// ---- SystemApi: waits and signals ----

std::uint32_t EmulatedSystem::waitForSingleObject(Handle handle, std::uint32_t timeoutMs) {
    return waitForMultipleObjects(std::span<const Handle>(&handle, 1), false, timeoutMs);
}

std::uint32_t EmulatedSystem::waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                                     std::uint32_t timeoutMs) {
    if (handles.empty() || handles.size() > kMaxWaitObjects) return win::kWaitFailed;
    std::vector<State::KernelHandle*> entries;
    for (Handle handle : handles) {
        State::KernelHandle* entry = state_->handle(handle);
        if (entry == nullptr || (entry->access & win::kSynchronize) == 0) return win::kWaitFailed;
        if (entry->object && entry->object->kind == State::Kind::Mapping) return win::kWaitFailed;
        // The same handle twice is an invalid parameter when all are waited for; a wait
        // for any one of them takes the first.
        if (waitAll && std::find(entries.begin(), entries.end(), entry) != entries.end()) {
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

std::uint64_t EmulatedSystem::nowMs() {
    return state_->clock;
}

// ---- The session's state: objects ----

Handle EmulatedSystem::State::addHandle(KernelHandle entry) {
    const std::uintptr_t value = nextHandle;
    nextHandle += 4;
    handles.emplace(value, std::move(entry));
    return static_cast<Handle>(value);
}

EmulatedSystem::State::KernelHandle* EmulatedSystem::State::handle(Handle value) {
    auto found = handles.find(static_cast<std::uintptr_t>(value));
    return found == handles.end() ? nullptr : &found->second;
}

EmulatedSystem::State::Object* EmulatedSystem::State::objectHandle(Handle value, Kind kind) {
    KernelHandle* entry = handle(value);
    if (entry == nullptr || !entry->object || entry->object->kind != kind) return nullptr;
    return entry->object.get();
}

Handle EmulatedSystem::State::failOpen(std::int32_t status) {
    lastError = static_cast<std::uint32_t>(status);
    return Handle::Null;
}

Handle EmulatedSystem::State::openObject(const std::string& nameAsPassed, Kind kind,
                                         std::uint32_t access) {
    auto found = objects.find(nameAsPassed.substr(0, nameAsPassed.find('\0')));
    if (found == objects.end()) return failOpen(win::kErrorFileNotFound);
    if (found->second->kind != kind) return failOpen(win::kErrorInvalidHandle);
    const Object& object = *found->second;
    if (object.allowedAccess && (access & ~*object.allowedAccess) != 0) {
        return failOpen(win::kErrorAccessDenied);
    }
    return addHandle({std::nullopt, found->second, access});
}

const EmulatedSystem::State::View* EmulatedSystem::State::viewHolding(const std::byte* address,
                                                                      std::size_t bytes) const {
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    for (const View& view : views) {
        const auto base = reinterpret_cast<std::uintptr_t>(view.address);
        if (start >= base && start - base <= view.size && bytes <= view.size - (start - base)) {
            return &view;
        }
    }
    return nullptr;
}

EmulatedSystem::State::Object& EmulatedSystem::State::namedObject(const std::string& name) {
    auto found = objects.find(name);
    if (found == objects.end()) {
        throw std::out_of_range("EmulatedSystem: no object named \"" + name + "\"");
    }
    return *found->second;
}

bool EmulatedSystem::State::signalled(const KernelHandle& entry) const {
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

bool EmulatedSystem::State::acquire(KernelHandle& entry) {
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
