// The guarded copy on its own, in this process: pages that fault when read or written
// give false in both directions, the bytes before the fault are copied, and the process
// goes on: the next copy works. (That a fault outside a copy still ends the program, the
// crash report's test shows with crash-on-purpose's "fault-after-guarded-copy".)
#include "platform/win32/guarded_copy.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;

// Two pages reserved together: the first committed read-write and filled with 'a', the
// second as `second` says (reserved only, or committed with that protection).
class TwoPages {
public:
    explicit TwoPages(DWORD second) {
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
        if (base_ == nullptr) return;
        if (VirtualAlloc(base_, kPage, MEM_COMMIT, PAGE_READWRITE) == nullptr) return;
        std::memset(base_, 'a', kPage);
        ready_ = second == 0 || VirtualAlloc(base_ + kPage, kPage, MEM_COMMIT, second) != nullptr;
    }
    ~TwoPages() {
        if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
    }
    TwoPages(const TwoPages&) = delete;
    TwoPages& operator=(const TwoPages&) = delete;

    bool ready() const { return ready_; }
    char* first() const { return base_; }
    char* second() const { return base_ + kPage; }

private:
    char* base_ = nullptr;
    bool ready_ = false;
};

TEST(GuardedCopy, APageThatFaultsFailsTheCopyBothWaysAndTheBytesBeforeItAreCopied) {
    struct Case {
        const char* name;
        DWORD second;   // 0: reserved only
        bool readable;  // a copy out of the second page works
    };
    const Case cases[] = {
        {"reserved only", 0, false},
        {"no access", PAGE_NOACCESS, false},
        {"a guard page", PAGE_READWRITE | PAGE_GUARD, false},
        {"read only", PAGE_READONLY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh pages for each direction: a guard page stops being one once touched.
        TwoPages source(c.second);
        TwoPages destination(c.second);
        ASSERT_TRUE(source.ready() && destination.ready());
        std::vector<char> buffer(64, 'z');
        // From 32 bytes before the end of the first page to 32 into the second.
        EXPECT_EQ(guardedCopy(buffer.data(), source.second() - 32, buffer.size()), c.readable);
        EXPECT_TRUE(
            std::all_of(buffer.begin(), buffer.begin() + 32, [](char b) { return b == 'a'; }));
        std::fill(buffer.begin(), buffer.end(), 'w');
        EXPECT_FALSE(guardedCopy(destination.second() - 32, buffer.data(), buffer.size()));
        EXPECT_TRUE(std::all_of(destination.second() - 32, destination.second(),
                                [](char b) { return b == 'w'; }));
        // The process goes on, and copies where nothing faults work.
        EXPECT_TRUE(guardedCopy(buffer.data(), source.first(), 32));
        EXPECT_TRUE(guardedCopy(destination.first(), buffer.data(), 32));
    }
}

TEST(GuardedCopy, CopiesEveryByteAndNothingForAnEmptyRange) {
    std::vector<unsigned char> from(3 * kPage + 7);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<unsigned char>(i * 31);
    std::vector<unsigned char> to(from.size() + 2, 0xEE);
    ASSERT_TRUE(guardedCopy(to.data() + 1, from.data(), from.size()));
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin() + 1));
    EXPECT_EQ(to.front(), 0xEE);
    EXPECT_EQ(to.back(), 0xEE);
    EXPECT_TRUE(guardedCopy(nullptr, nullptr, 0));
}

}  // namespace
