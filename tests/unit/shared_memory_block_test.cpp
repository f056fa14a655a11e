// The block layout as both sides of the exchange write and read it: the header's fields
// little-endian at their offsets, a block shorter than the header, and the request an
// engine takes from its data area.
#include "wire/shared_memory_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace CreatureConnection;

// The loop runs over the string's length, so a NUL inside the text becomes a byte like the others.
std::vector<std::byte> bytesOf(const std::string& text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

}  // namespace

TEST(SharedMemoryBlock, HeaderFieldsStandLittleEndianAtTheirOffsets) {
    // Eight bytes of data area follow the header, and the 0xEE fill makes a stray write there
    // visible.
    std::vector<std::byte> block(kBlockHeaderSize + 8, std::byte{0xEE});
    storeHeader(block, {.magic = kBlockMagic,
                        .processId = 0x04030201,
                        .resultCode = -2,
                        .dataSize = 0x0C0B0A09,
                        .bufferSize = 0x100,
                        .reserved = 0});

    const std::vector<std::byte> header(block.begin(), block.begin() + kBlockHeaderSize);
    // Lowest byte first: 0x04030201 becomes 01 02 03 04, and -2, which is 0xFFFFFFFE, becomes FE
    // FF FF FF. The bufferSize literal needs its explicit length of 4, because it starts with a
    // NUL and would otherwise make an empty string.
    const std::vector<std::byte> expected =
        bytesOf(std::string("c2e@") +
                "\x01\x02\x03\x04"
                "\xFE\xFF\xFF\xFF"
                "\x09\x0A\x0B\x0C" +
                std::string("\x00\x01\x00\x00", 4) + std::string(4, '\0'));
    EXPECT_EQ(header, expected);
    // The data area is not touched.
    EXPECT_EQ(block[kDataOffset], std::byte{0xEE});
    EXPECT_EQ(loadField(block.data(), kProcessIdOffset), 0x04030201u);
    EXPECT_EQ(static_cast<std::int32_t>(loadField(block.data(), kResultCodeOffset)), -2);
    EXPECT_EQ(kDataOffset, kBlockHeaderSize);
}

TEST(SharedMemoryBlock, ABlockShorterThanTheHeaderKeepsOnlyTheFieldsThatFit) {
    // Ten bytes hold the magic at 0 to 3 and the process id at 4 to 7. The result code would need
    // 8 to 11, so it is left out whole instead of being written in part.
    std::vector<std::byte> block(10, std::byte{0xEE});
    storeHeader(block, {kBlockMagic, 7, 0, 0, 99, 0});

    EXPECT_EQ(loadField(std::span<const std::byte>(block), kMagicOffset), kBlockMagic);
    EXPECT_EQ(loadField(std::span<const std::byte>(block), kProcessIdOffset), 7u);
    // Past the end: nothing written, and read as 0.
    EXPECT_EQ(block[8], std::byte{0xEE});
    EXPECT_EQ(block[9], std::byte{0xEE});
    EXPECT_EQ(loadField(std::span<const std::byte>(block), kResultCodeOffset), 0u);
    EXPECT_EQ(loadField(std::span<const std::byte>(block), kBufferSizeOffset), 0u);
}

TEST(SharedMemoryBlock, TheRequestIsTheDataUpToItsNulWithinDataSizeAndTheBlock) {
    struct Case {
        const char* what;
        std::string data;  // the data area
        std::uint32_t dataSize;
        std::string request;
    };
    // The request ends at whichever comes first: the NUL, dataSize or the end of the block. In the
    // first row dataSize is 14 (9 characters, the NUL, 4 of junk), yet the NUL ends the request
    // after 9.
    const Case cases[] = {
        {"ends at its NUL", std::string("outs \"hi\"\0junk", 14), 14, "outs \"hi\""},
        {"no NUL: dataSize bytes", "outs 1outs 2", 6, "outs 1"},
        {"dataSize beyond the block: the block's end", "abc", 1000, "abc"},
        {"dataSize 0", "abc", 0, ""},
        {"empty data area", "", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::byte> block(kBlockHeaderSize);
        storeHeader(block, {kBlockMagic, 1, 0, c.dataSize, 1024, 0});
        const std::vector<std::byte> data = bytesOf(c.data);
        // The block starts as a bare header, so the appended bytes begin at kDataOffset and the
        // block ends exactly where they do.
        block.insert(block.end(), data.begin(), data.end());

        EXPECT_EQ(requestInBlock(block), c.request);
    }
    // A block that ends inside the header holds no request.
    const std::array<std::byte, 20> shortBlock{};
    // Twenty bytes are four fewer than the header.
    EXPECT_EQ(requestInBlock(shortBlock), "");
}

TEST(SharedMemoryBlock, ObjectNamesAreTheGameNameWithTheirSuffixes) {
    const ObjectNames names = objectNamesFor("Docking Station");
    EXPECT_EQ(names.mutex, "Docking Station_mutex");
    EXPECT_EQ(names.request, "Docking Station_request");
    EXPECT_EQ(names.result, "Docking Station_result");
    EXPECT_EQ(names.memory, "Docking Station_mem");
}
