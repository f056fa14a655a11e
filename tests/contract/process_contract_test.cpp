// Processes as the checks see them: the snapshot entry of a running process, opening it,
// and its image path read into a buffer that may be too small.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "implementations.h"

namespace {

template <typename Fixture>
class ProcessContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(ProcessContract, Implementations, ImplementationName);

TYPED_TEST(ProcessContract, ARunningProcessIsListedOnceWithItsFileName) {
    const RunningProcess child = this->fixture.startProcess();
    const auto entries = this->system().snapshotProcesses();
    ASSERT_TRUE(entries.has_value());
    const auto matches = std::count_if(entries->begin(), entries->end(),
                                       [&](const auto& entry) { return entry.pid == child.pid; });
    ASSERT_EQ(matches, 1);
    const auto entry = std::find_if(entries->begin(), entries->end(),
                                    [&](const auto& listed) { return listed.pid == child.pid; });
    EXPECT_EQ(entry->exeName, child.exeName);
}

TYPED_TEST(ProcessContract, AnImageNameBufferTooSmallFailsAndLeavesTheSizeAlone) {
    const RunningProcess child = this->fixture.startProcess();
    const Handle process =
        this->system().openProcess(win::kProcessQueryLimitedInformation, false, child.pid);
    ASSERT_NE(process, Handle::Null);
    const auto length = static_cast<std::uint32_t>(child.imagePath.size());

    std::array<char, win::kMaxPath> buffer{};
    for (const std::uint32_t tooSmall : {length, length / 2}) {
        SCOPED_TRACE(tooSmall);
        std::uint32_t size = tooSmall;  // no room for the terminating zero
        EXPECT_FALSE(this->system().queryFullProcessImageName(process, 0, buffer, size));
        EXPECT_EQ(this->system().lastError(),
                  static_cast<std::uint32_t>(win::kErrorInsufficientBuffer));
        EXPECT_EQ(size, tooSmall);
    }
    std::uint32_t size = length + 1;
    ASSERT_TRUE(this->system().queryFullProcessImageName(process, 0, buffer, size));
    EXPECT_EQ(size, length);
    EXPECT_EQ(std::string(buffer.data(), size), child.imagePath);
    EXPECT_EQ(buffer[size], '\0');
    EXPECT_TRUE(this->system().closeHandle(process));
}

TYPED_TEST(ProcessContract, TheWideImageNameIsTheSamePathInUtf16UnderTheSameSizeRule) {
    const RunningProcess child = this->fixture.startProcess();
    const Handle process =
        this->system().openProcess(win::kProcessQueryLimitedInformation, false, child.pid);
    ASSERT_NE(process, Handle::Null);
    const std::optional<std::u16string> expected = this->system().ansiToWide(child.imagePath);
    ASSERT_TRUE(expected.has_value());
    const auto length = static_cast<std::uint32_t>(expected->size());

    std::array<char16_t, win::kMaxPath> buffer{};
    std::uint32_t size = length;  // no room for the terminating zero
    EXPECT_FALSE(this->system().queryFullProcessImageNameWide(process, 0, buffer, size));
    EXPECT_EQ(size, length);
    size = length + 1;
    ASSERT_TRUE(this->system().queryFullProcessImageNameWide(process, 0, buffer, size));
    EXPECT_EQ(size, length);
    EXPECT_EQ(std::u16string(buffer.data(), size), *expected);
    EXPECT_EQ(buffer[size], u'\0');
    EXPECT_TRUE(this->system().closeHandle(process));
}

TYPED_TEST(ProcessContract, AProcessOpenedOnlyToWaitCannotBeQueriedAndDoesNotSignalWhileItRuns) {
    const RunningProcess child = this->fixture.startProcess();
    const Handle process = this->system().openProcess(win::kSynchronize, false, child.pid);
    ASSERT_NE(process, Handle::Null);
    std::array<char, win::kMaxPath> buffer{};
    std::uint32_t size = win::kMaxPath;
    EXPECT_FALSE(this->system().queryFullProcessImageName(process, 0, buffer, size));
    EXPECT_EQ(size, win::kMaxPath);
    EXPECT_EQ(this->system().waitForSingleObject(process, 0), win::kWaitTimeout);
    EXPECT_TRUE(this->system().closeHandle(process));
    EXPECT_FALSE(this->system().closeHandle(process));
}

TYPED_TEST(ProcessContract, OpeningAProcessThatRefusesGivesAccessDenied) {
    const RunningProcess child = this->fixture.startRefusingProcess();
    EXPECT_EQ(this->system().openProcess(win::kProcessQueryLimitedInformation, false, child.pid),
              Handle::Null);
    EXPECT_EQ(this->system().lastError(), static_cast<std::uint32_t>(win::kErrorAccessDenied));
    // It is still listed.
    const auto entries = this->system().snapshotProcesses();
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(std::count_if(entries->begin(), entries->end(),
                            [&](const auto& entry) { return entry.pid == child.pid; }),
              1);
}

TYPED_TEST(ProcessContract, OpeningAPidThatNoProcessHasGivesInvalidParameter) {
    // Pids are multiples of 4 handed out from the bottom: this one is never in use.
    EXPECT_EQ(this->system().openProcess(win::kProcessQueryLimitedInformation, false, 0x7FFFFFF0),
              Handle::Null);
    EXPECT_EQ(this->system().lastError(), static_cast<std::uint32_t>(win::kErrorInvalidParameter));
}

}  // namespace
