// What the fuzz targets share: a check that aborts (a finding for libFuzzer) when a
// property of the code under test does not hold, and a way to make the byte after an
// emulated mapping unreadable, so that reading one byte past the block is a finding too.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <span>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// How many bytes a view of a whole mapping of `size` bytes spans: whole pages, as on
// Windows; the bytes past the object's end read as zero.
inline std::size_t viewBytesOf(std::size_t size) {
    constexpr std::size_t kPage = 4096;
    return (size + kPage - 1) / kPage * kPage;
}

// The emulated mapping spans whole pages and keeps one spare byte after them; poisoned
// while the guard lives, and readable again before the model frees it.
class MappingEndGuard {
public:
    explicit MappingEndGuard(std::span<std::byte> memory)
        : end_(memory.data() + viewBytesOf(memory.size())) {
        ASAN_POISON_MEMORY_REGION(end_, 1);
    }
    ~MappingEndGuard() { ASAN_UNPOISON_MEMORY_REGION(end_, 1); }
    MappingEndGuard(const MappingEndGuard&) = delete;
    MappingEndGuard& operator=(const MappingEndGuard&) = delete;

private:
    std::byte* end_;
};
