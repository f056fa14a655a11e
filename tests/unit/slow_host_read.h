// A double that makes one host read take as long as a test says: the model's clock moves
// on by it once the given path has been read. `Base` is the system it forwards through
// (ForwardingSystem, or a double built on it that takes the model).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/emulated/emulated_system.h"

template <class Base>
class SlowHostRead : public Base {
public:
    SlowHostRead(EmulatedSystem& system, std::string path, std::uint32_t ms)
        : Base(system), model_(system), path_(std::move(path)), ms_(ms) {}
    std::optional<HostFileRead> hostReadFile(const std::string& hostPath,
                                             std::size_t maxBytes) override {
        std::optional<HostFileRead> read = Base::hostReadFile(hostPath, maxBytes);
        if (hostPath == path_) model_.sleep(ms_);
        return read;
    }

private:
    EmulatedSystem& model_;
    std::string path_;
    std::uint32_t ms_;
};
