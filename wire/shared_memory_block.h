// The engine's shared block and the names of a game's four IPC objects: the one place
// of the layout, shared by the connection, the engine in the emulated system and the
// engine emulator. It sits below connection/ and platform/ and depends on nothing but the
// standard library. The header is read
// and written as little-endian 32-bit fields at fixed offsets; the data area follows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

inline void storeField(std::byte* bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
    }
}

// The same within a block of bytes.size() bytes that may end before the field (an
// engine's mapping smaller than a header): a field past the end reads as 0 and is not
// written.
inline std::uint32_t loadField(std::span<const std::byte> bytes, std::size_t offset) {
    return offset + 4 <= bytes.size() ? loadField(bytes.data(), offset) : 0;
}

inline void storeField(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
    if (offset + 4 <= bytes.size()) storeField(bytes.data(), offset, value);
}

// Writes every field of `header` at its offset, as far as the block reaches.
inline void storeHeader(std::span<std::byte> bytes, const SharedMemoryBlock& header) {
    storeField(bytes, kMagicOffset, header.magic);
    storeField(bytes, kProcessIdOffset, header.processId);
    storeField(bytes, kResultCodeOffset, static_cast<std::uint32_t>(header.resultCode));
    storeField(bytes, kDataSizeOffset, header.dataSize);
    storeField(bytes, kBufferSizeOffset, header.bufferSize);
    storeField(bytes, kBufferSizeOffset + 4, header.reserved);
}

// The request a client left in a block the engine holds: the data area up to its first
// NUL, at most dataSize bytes, never past the end of the block.
inline std::string requestInBlock(std::span<const std::byte> bytes) {
    if (bytes.size() <= kDataOffset) return {};
    const std::size_t inBlock = bytes.size() - kDataOffset;
    const std::size_t declared = loadField(bytes, kDataSizeOffset);
    std::string request(reinterpret_cast<const char*>(bytes.data() + kDataOffset),
                        declared < inBlock ? declared : inBlock);
    const std::size_t nul = request.find('\0');
    if (nul != std::string::npos) request.resize(nul);
    return request;
}

}  // namespace CreatureConnection
