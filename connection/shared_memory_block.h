// The engine's shared block and the names of a game's four IPC objects. The header is
// read and written as little-endian 32-bit fields at fixed offsets; the data area
// follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/system_api.h"

namespace CreatureConnection {

struct SharedMemoryBlock {
    std::uint32_t magic;
    std::uint32_t processId;
    std::int32_t resultCode;
    std::uint32_t dataSize;
    std::uint32_t bufferSize;
    std::uint32_t reserved;
    // data follows: bufferSize bytes
};
static_assert(sizeof(SharedMemoryBlock) == 24);

inline constexpr std::uint32_t kBlockMagic = 0x40653263;  // the bytes "c2e@"
inline constexpr std::size_t kBlockHeaderSize = sizeof(SharedMemoryBlock);
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kProcessIdOffset = 4;
inline constexpr std::size_t kResultCodeOffset = 8;
inline constexpr std::size_t kDataSizeOffset = 12;
inline constexpr std::size_t kBufferSizeOffset = 16;
inline constexpr std::size_t kDataOffset = 24;

struct ObjectNames {
    std::string mutex;    // G + "_mutex"
    std::string request;  // G + "_request"
    std::string result;   // G + "_result"
    std::string memory;   // G + "_mem"
};

inline ObjectNames objectNamesFor(const std::string& gameName) {
    return {gameName + "_mutex", gameName + "_request", gameName + "_result", gameName + "_mem"};
}

// Reads a header field; the caller has checked that the view holds the header.
inline std::uint32_t readField(const MappedView& view, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, view.address + offset, sizeof value);
    return value;
}

inline void writeField(const MappedView& view, std::size_t offset, std::uint32_t value) {
    std::memcpy(view.address + offset, &value, sizeof value);
}

// True when the view holds a whole header that starts with the magic "c2e@". A view
// too small for the header is treated like one with a wrong magic.
inline bool hasValidMagic(const MappedView& view) {
    return view.address != nullptr && view.size >= kBlockHeaderSize &&
           readField(view, kMagicOffset) == kBlockMagic;
}

// How many data bytes the client may really use: the smaller of the block's own
// bufferSize and what the view holds after the header.
inline std::size_t usableDataSize(const MappedView& view) {
    if (view.size < kBlockHeaderSize) return 0;
    const std::size_t inView = view.size - kBlockHeaderSize;
    const std::size_t declared = readField(view, kBufferSizeOffset);
    return declared < inView ? declared : inView;
}

}  // namespace CreatureConnection
