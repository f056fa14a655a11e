#include "connection/block_view.h"

#include <array>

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

std::optional<SharedMemoryBlock> readBlockHeader(SystemApi& system, const MappedView& view) {
    std::array<std::byte, kBlockHeaderSize> bytes{};
    if (!reaches(view, 0, bytes.size())) return std::nullopt;
    if (!system.copyFromView(view.address, bytes)) return std::nullopt;
    return SharedMemoryBlock{loadField(bytes.data(), kMagicOffset),
                             loadField(bytes.data(), kProcessIdOffset),
                             static_cast<std::int32_t>(loadField(bytes.data(), kResultCodeOffset)),
                             loadField(bytes.data(), kDataSizeOffset),
                             loadField(bytes.data(), kBufferSizeOffset),
                             loadField(bytes.data(), kBufferSizeOffset + 4)};
}

bool hasValidMagic(SystemApi& system, const MappedView& view) {
    return validBlockProcessId(system, view).has_value();
}

std::optional<std::uint32_t> validBlockProcessId(SystemApi& system, const MappedView& view) {
    const std::optional<SharedMemoryBlock> header = readBlockHeader(system, view);
    if (!header || header->magic != kBlockMagic) return std::nullopt;
    return header->processId;
}

std::size_t usableDataSize(const SharedMemoryBlock& header, const MappedView& view) {
    if (!reaches(view, 0, kBlockHeaderSize)) return 0;
    const std::size_t inView = view.size - kBlockHeaderSize;
    return header.bufferSize < inView ? header.bufferSize : inView;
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
