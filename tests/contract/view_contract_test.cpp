// Views of file mappings: whole pages, only the committed pages counted, the rights a view
// may ask for, offsets, and copies out of pages that are only reserved.
#include <algorithm>
#include <array>
#include <string>

#include "implementations.h"

namespace {

// Base of the typed tests below, each of which runs once per fixture. The handle opened by
// mapWhole stays in mapping_ until release closes it, so every mapWhole is paired with a release
// before the next one; a second call in between would overwrite the handle.
template <typename Fixture>
class ViewContract : public Contract<Fixture> {
protected:
    // Opens the mapping with every right and maps all of it from `offset`.
    MappedView mapWhole(const std::string& name, std::uint32_t offset = 0) {
        // The checks here and in release are EXPECT and not ASSERT where a value is returned:
        // ASSERT leaves the function with a plain return, which needs a void function.
        mapping_ = this->system().openFileMapping(win::kFileMapAllAccess, false, name);
        EXPECT_NE(mapping_, Handle::Null);
        // The zero before the offset is its upper half, and the zero at the end asks for
        // everything from the offset to the end of the mapping.
        return this->system().mapViewOfFile(mapping_, win::kFileMapAllAccess, 0, offset, 0);
    }
    void release(const MappedView& view) {
        // A view that failed to map is skipped, but the handle behind it is still closed.
        if (view) {
            EXPECT_TRUE(this->system().unmapViewOfFile(view.address));
        }
        if (mapping_ != Handle::Null) {
            EXPECT_TRUE(this->system().closeHandle(mapping_));
        }
        mapping_ = Handle::Null;
    }

private:
    Handle mapping_ = Handle::Null;
};
TYPED_TEST_SUITE(ViewContract, Implementations, ImplementationName);

TYPED_TEST(ViewContract, AViewSpansWholePagesAndReadsZeroPastTheObject) {
    struct Case {
        std::size_t mappingSize;
        std::size_t viewSize;
    };
    // The sizes sit around a page boundary: 30 rounds up to 4096, 4096 stays as it is, and 4097
    // already needs a second page, so its view has 8192 bytes.
    for (const Case c : {Case{30, 4096}, Case{4096, 4096}, Case{4097, 8192}, Case{5000, 8192}}) {
        SCOPED_TRACE(c.mappingSize);
        const std::string name = this->fixture.uniqueName("Contract_mem");
        const std::span<std::byte> memory = this->fixture.createMapping(name, c.mappingSize);
        memory[0] = std::byte{'c'};
        // With 4097 bytes this is index 4096, the first byte of the second page, so finding it in
        // the copy shows that the second page holds the object too.
        memory[c.mappingSize - 1] = std::byte{'@'};

        const MappedView view = this->mapWhole(name);
        ASSERT_TRUE(view);
        EXPECT_EQ(view.size, c.viewSize);
        // The filler is not zero, so the zeros checked below must have come from the view and not
        // from the buffer itself.
        std::vector<std::byte> copy(view.size, std::byte{0x55});
        EXPECT_TRUE(this->system().copyFromView(view.address, copy));
        EXPECT_EQ(copy[0], std::byte{'c'});
        EXPECT_EQ(copy[c.mappingSize - 1], std::byte{'@'});
        // For 30 bytes this covers the 4066 that follow; for 4096 the range is empty and the check
        // holds by itself.
        EXPECT_TRUE(std::all_of(copy.begin() + static_cast<std::ptrdiff_t>(c.mappingSize),
                                copy.end(), [](std::byte b) { return b == std::byte{0}; }));
        this->release(view);
    }
}

TYPED_TEST(ViewContract, OnlyTheCommittedPagesFromTheStartAreTheView) {
    struct Case {
        std::size_t mappingSize;
        std::size_t committed;
        std::size_t viewSize;
    };
    // Committing works in pages, so 30 committed bytes count as 4096. With 8192 of 12288
    // committed, the view ends after two of its three pages.
    for (const Case c : {Case{8192, 4096, 4096}, Case{8192, 30, 4096}, Case{12288, 8192, 8192},
                         Case{8192, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.mappingSize) + " bytes, " + std::to_string(c.committed) +
                     " committed");
        const std::string name = this->fixture.uniqueName("Contract_reserved");
        this->fixture.createReservedMapping(name, c.mappingSize, c.committed);
        const MappedView view = this->mapWhole(name);
        // Even a view of reserved pages only is mapped; it holds nothing.
        ASSERT_NE(view.address, nullptr);
        EXPECT_EQ(view.size, c.viewSize);
        this->release(view);
    }
}

TYPED_TEST(ViewContract, ACopyFromPagesThatAreOnlyReservedFails) {
    const std::string name = this->fixture.uniqueName("Contract_reserved");
    this->fixture.createReservedMapping(name, 8192, 4096);
    const MappedView view = this->mapWhole(name);
    ASSERT_EQ(view.size, 4096u);
    std::array<std::byte, 8> copy{};
    // 4088 + 8 is 4096, so this copy ends exactly with the committed page. The next one starts at
    // 4092 and needs four bytes from the reserved page.
    EXPECT_TRUE(this->system().copyFromView(view.address + 4088, copy));
    EXPECT_EQ(this->system().copyFromView(view.address + 4092, copy),
              windowsAnswer(this->fixture, false, true,
                            "Reserved pages (MEM_RESERVE, learn.microsoft.com) have no storage "
                            "and fault when touched, so the guarded copy fails; Wine maps a "
                            "SEC_RESERVE section's pages readable"));
    this->release(view);
}

TYPED_TEST(ViewContract, AViewAsksOnlyForRightsTheMappingHandleHas) {
    const std::string name = this->fixture.uniqueName("Contract_mem");
    this->fixture.createMapping(name, 64);
    SystemApi& system = this->system();
    // The limit comes from this handle and not from the object: it is opened for reading alone, so
    // asking for write or for all access must fail although the object itself is writable.
    const Handle reader = system.openFileMapping(win::kFileMapRead, false, name);
    ASSERT_NE(reader, Handle::Null);
    EXPECT_FALSE(system.mapViewOfFile(reader, win::kFileMapAllAccess, 0, 0, 0));
    EXPECT_FALSE(system.mapViewOfFile(reader, win::kFileMapWrite, 0, 0, 0));
    const MappedView view = system.mapViewOfFile(reader, win::kFileMapRead, 0, 0, 0);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.size, 4096u);
    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    // The first call ended the view, so the same address no longer names one.
    EXPECT_FALSE(system.unmapViewOfFile(view.address));
    EXPECT_TRUE(system.closeHandle(reader));
}

TYPED_TEST(ViewContract, AViewStartsAtAMultipleOfTheAllocationGranularityInsideTheObject) {
    const std::string name = this->fixture.uniqueName("Contract_mem");
    // 70000 bytes end in the 18th page (18 * 4096 = 73728) and pass 65536, which leaves a valid
    // second starting offset inside the object.
    this->fixture.createMapping(name, 70000);
    const Handle mapping = this->system().openFileMapping(win::kFileMapAllAccess, false, name);
    ASSERT_NE(mapping, Handle::Null);
    SystemApi& system = this->system();
    // 4096 is a multiple of the page size but not of the 65536-byte granularity.
    EXPECT_FALSE(system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 4096, 0));
    // Bytes past the object but within its last page may be asked for; past that page not.
    for (const std::size_t bytes : {70001u, 73728u}) {
        const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, bytes);
        EXPECT_EQ(view.size, 73728u) << bytes;
        if (view) {
            EXPECT_TRUE(system.unmapViewOfFile(view.address));
        }
    }
    EXPECT_FALSE(system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 73729));
    // 131072 is 2 * 65536 and so well aligned; it is refused for lying past the object.
    EXPECT_FALSE(system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 131072, 0));
    // From 65536 to the end of the object's last page.
    const MappedView tail = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 65536, 0);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail.size, 8192u);
    EXPECT_TRUE(system.unmapViewOfFile(tail.address));
    // A part of the object: its whole pages.
    const MappedView part = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 100);
    ASSERT_TRUE(part);
    EXPECT_EQ(part.size, 4096u);
    EXPECT_TRUE(system.unmapViewOfFile(part.address));
    EXPECT_TRUE(system.closeHandle(mapping));
}

}  // namespace
