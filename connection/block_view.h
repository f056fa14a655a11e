// The engine's shared block as the tool reads and writes it in a mapped view. Every byte
// goes through the system's copies, which fail instead of faulting when the peer has left
// pages that cannot be read (a backing file cut short); a failed read gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/system_api.h"
#include "wire/shared_memory_block.h"

namespace CreatureConnection {

// A header field; nothing when the view does not reach it or its bytes cannot be read.
std::optional<std::uint32_t> readBlockField(SystemApi& system, const MappedView& view,
                                            std::size_t offset);
// False when the view does not reach the field or it cannot be written.
bool writeBlockField(SystemApi& system, const MappedView& view, std::size_t offset,
                     std::uint32_t value);

// The whole header in one copy (each copy may be a round trip to the system); nothing
// when the view holds no whole header or it cannot be read.
std::optional<SharedMemoryBlock> readBlockHeader(SystemApi& system, const MappedView& view);

// True when the view holds a whole header that can be read and starts with the magic
// "c2e@". A view too small for the header, or one whose header cannot be read, counts
// as one with a wrong magic.
bool hasValidMagic(SystemApi& system, const MappedView& view);

// The block's processId when hasValidMagic holds; nothing otherwise. One read of the
// header.
std::optional<std::uint32_t> validBlockProcessId(SystemApi& system, const MappedView& view);

// How many data bytes the client may really use, given the header read from this view:
// the smaller of the block's own bufferSize and what the view holds after the header
// (0 when it holds no whole header).
std::size_t usableDataSize(const SharedMemoryBlock& header, const MappedView& view);

// The first `size` bytes of the data area; nothing when the view does not reach them
// or they cannot be read.
std::optional<std::string> readBlockData(SystemApi& system, const MappedView& view,
                                         std::size_t size);
// Writes `bytes` at the start of the data area; false when the view does not reach that
// far or they cannot be written.
bool writeBlockData(SystemApi& system, const MappedView& view, std::span<const std::byte> bytes);

}  // namespace CreatureConnection
