#include "connection/block_view.h"

#include <array>

#include "connection/shared_memory_block.h"

namespace CreatureConnection {

namespace {

// True when [offset, offset + bytes) lies inside the view.
bool reaches(const MappedView& view, std::size_t offset, std::size_t bytes) {
    return view.address != nullptr && offset <= view.size && bytes <= view.size - offset;
}

}  // namespace

std::optional<std::uint32_t> readBlockField(SystemApi& system, const MappedView& view,
                                            std::size_t offset) {
    std::array<std::byte, sizeof(std::uint32_t)> bytes{};
    if (!reaches(view, offset, bytes.size())) return std::nullopt;
    if (!system.copyFromView(view.address + offset, bytes)) return std::nullopt;
    return loadField(bytes.data(), 0);
}

bool writeBlockField(SystemApi& system, const MappedView& view, std::size_t offset,
                     std::uint32_t value) {
    std::array<std::byte, sizeof(std::uint32_t)> bytes{};
    if (!reaches(view, offset, bytes.size())) return false;
    storeField(bytes.data(), 0, value);
    return system.copyToView(view.address + offset, bytes);
}

bool hasValidMagic(SystemApi& system, const MappedView& view) {
    if (!reaches(view, 0, kBlockHeaderSize)) return false;
    return readBlockField(system, view, kMagicOffset) == kBlockMagic;
}

std::optional<std::uint32_t> validBlockProcessId(SystemApi& system, const MappedView& view) {
    if (!hasValidMagic(system, view)) return std::nullopt;
    return readBlockField(system, view, kProcessIdOffset);
}

std::optional<std::size_t> usableDataSize(SystemApi& system, const MappedView& view) {
    if (!reaches(view, 0, kBlockHeaderSize)) return 0;
    const std::optional<std::uint32_t> declared = readBlockField(system, view, kBufferSizeOffset);
    if (!declared) return std::nullopt;
    const std::size_t inView = view.size - kBlockHeaderSize;
    return *declared < inView ? *declared : inView;
}

std::optional<std::string> readBlockData(SystemApi& system, const MappedView& view,
                                         std::size_t size) {
    if (!reaches(view, kDataOffset, size)) return std::nullopt;
    std::string data(size, '\0');
    const std::span<std::byte> destination(reinterpret_cast<std::byte*>(data.data()), size);
    if (!system.copyFromView(view.address + kDataOffset, destination)) return std::nullopt;
    return data;
}

bool writeBlockData(SystemApi& system, const MappedView& view, std::span<const std::byte> bytes) {
    if (!reaches(view, kDataOffset, bytes.size())) return false;
    return system.copyToView(view.address + kDataOffset, bytes);
}

}  // namespace CreatureConnection
