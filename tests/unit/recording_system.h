// A SystemApi for tests that passes every call on to another one and keeps a line for
// each registry call with the arguments that matter (paths, options, access masks,
// buffer sizes, value types and byte counts). Before a value query it fills the caller's
// buffer with a non-zero pattern, as a real call may leave it, so a reader that looks
// past the byte count the call returns shows it.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system_api.h"

class RecordingSystem final : public SystemApi {
public:
    explicit RecordingSystem(SystemApi& inner) : inner_(inner) {}

    std::vector<std::string> calls;

    std::int32_t regOpenKey(const std::string& subKey, std::uint32_t options, std::uint32_t access,
                            RegKey& key) override {
        calls.push_back("open " + subKey + " options " + std::to_string(options) + " access " +
                        hex(access));
        return inner_.regOpenKey(subKey, options, access, key);
    }
    std::int32_t regQueryValue(RegKey key, const std::string& valueName, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* dataSize) override {
        calls.push_back("query " + valueName + (type ? " type asked" : " no type") +
                        (dataSize ? " size " + std::to_string(*dataSize) : " no size"));
        if (data && dataSize) std::memset(data, 0xAA, *dataSize);
        return inner_.regQueryValue(key, valueName, type, data, dataSize);
    }
    std::int32_t regCreateKey(const std::string& subKey, std::uint32_t options,
                              std::uint32_t access, RegKey& key) override {
        calls.push_back("create " + subKey + " options " + std::to_string(options) + " access " +
                        hex(access));
        return inner_.regCreateKey(subKey, options, access, key);
    }
    std::int32_t regSetValue(RegKey key, const std::string& valueName, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t dataSize) override {
        calls.push_back("set " + valueName + " type " + std::to_string(type) + " size " +
                        std::to_string(dataSize));
        return inner_.regSetValue(key, valueName, type, data, dataSize);
    }
    std::int32_t regCloseKey(RegKey key) override {
        calls.push_back("close");
        return inner_.regCloseKey(key);
    }

    std::optional<std::vector<ProcessEntry>> snapshotProcesses() override {
        return inner_.snapshotProcesses();
    }
    Handle openProcess(std::uint32_t access, bool inheritHandle, std::uint32_t pid) override {
        return inner_.openProcess(access, inheritHandle, pid);
    }
    bool queryFullProcessImageName(Handle process, std::uint32_t flags, std::span<char> buffer,
                                   std::uint32_t& size) override {
        return inner_.queryFullProcessImageName(process, flags, buffer, size);
    }
    bool closeHandle(Handle handle) override { return inner_.closeHandle(handle); }
    Handle openMutex(std::uint32_t access, bool inheritHandle, const std::string& name) override {
        return inner_.openMutex(access, inheritHandle, name);
    }
    Handle openEvent(std::uint32_t access, bool inheritHandle, const std::string& name) override {
        return inner_.openEvent(access, inheritHandle, name);
    }
    Handle openFileMapping(std::uint32_t access, bool inheritHandle,
                           const std::string& name) override {
        return inner_.openFileMapping(access, inheritHandle, name);
    }
    MappedView mapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                             std::uint32_t offsetLow, std::size_t bytes) override {
        return inner_.mapViewOfFile(mapping, access, offsetHigh, offsetLow, bytes);
    }
    bool unmapViewOfFile(const std::byte* address) override {
        return inner_.unmapViewOfFile(address);
    }
    std::uint32_t waitForSingleObject(Handle handle, std::uint32_t timeoutMs) override {
        return inner_.waitForSingleObject(handle, timeoutMs);
    }
    std::uint32_t waitForMultipleObjects(std::span<const Handle> handles, bool waitAll,
                                         std::uint32_t timeoutMs) override {
        return inner_.waitForMultipleObjects(handles, waitAll, timeoutMs);
    }
    bool releaseMutex(Handle mutex) override { return inner_.releaseMutex(mutex); }
    bool setEvent(Handle event) override { return inner_.setEvent(event); }
    bool resetEvent(Handle event) override { return inner_.resetEvent(event); }
    void sleep(std::uint32_t milliseconds) override { inner_.sleep(milliseconds); }
    std::optional<std::string> wideToUtf8(const std::u16string& text) override {
        return inner_.wideToUtf8(text);
    }
    std::optional<std::string> readFile(const std::string& path) override {
        return inner_.readFile(path);
    }

private:
    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", value);
        return text;
    }

    SystemApi& inner_;
};
