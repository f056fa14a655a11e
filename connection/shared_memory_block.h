// The engine's shared block and the names of a game's four IPC objects. The header is
// read and written as little-endian 32-bit fields at fixed offsets; the data area
// follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

// A header field in bytes the caller holds as its own (the engine's side of the block,
// or a copy of the header). The tool's own reads of a mapped block go through
// block_view.h instead, which cannot fault.
inline std::uint32_t loadField(const std::byte* bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

inline void storeField(std::byte* bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

}  // namespace CreatureConnection
