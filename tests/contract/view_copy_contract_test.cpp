// Copies out of and into a mapped view: what one side writes the other reads, through
// the copies that cannot fault, and a copy of nothing always succeeds.
#include <array>
#include <cstring>
#include <string>

#include "implementations.h"

namespace {

template <typename Fixture>
class ViewCopyContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(ViewCopyContract, Implementations, ImplementationName);

TYPED_TEST(ViewCopyContract, BytesCopiedThroughAViewAreTheMappingsBytes) {
    const std::string name = this->fixture.uniqueName("Contract_copy");
    const std::span<std::byte> memory = this->fixture.createMapping(name, 100);
    std::memcpy(memory.data(), "c2e@", 4);
    SystemApi& system = this->system();
    const Handle mapping = system.openFileMapping(win::kFileMapAllAccess, false, name);
    ASSERT_NE(mapping, Handle::Null);
    const MappedView view = system.mapViewOfFile(mapping, win::kFileMapAllAccess, 0, 0, 0);
    ASSERT_TRUE(view);
    ASSERT_GE(view.size, 100u);

    std::array<std::byte, 4> read{};
    ASSERT_TRUE(system.copyFromView(view.address, read));
    EXPECT_EQ(std::memcmp(read.data(), "c2e@", 4), 0);
    const std::array<std::byte, 4> written{std::byte{'r'}, std::byte{'e'}, std::byte{'p'},
                                           std::byte{'l'}};
    ASSERT_TRUE(system.copyToView(view.address + 96, written));
    EXPECT_EQ(std::memcmp(memory.data() + 96, "repl", 4), 0);
    // The last byte of the view is reached; nothing is copied for an empty range.
    EXPECT_TRUE(system.copyFromView(view.address + view.size - 1, std::span(read).first(1)));
    EXPECT_TRUE(system.copyFromView(view.address, std::span<std::byte>()));
    EXPECT_TRUE(system.copyToView(view.address, std::span<const std::byte>()));

    EXPECT_TRUE(system.unmapViewOfFile(view.address));
    EXPECT_TRUE(system.closeHandle(mapping));
}

}  // namespace
