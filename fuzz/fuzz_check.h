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

// The emulated mapping keeps one spare byte after its memory; poisoned while the guard
// lives, and readable again before the model frees it.
class MappingEndGuard {
public:
    explicit MappingEndGuard(std::span<std::byte> memory) : end_(memory.data() + memory.size()) {
        ASAN_POISON_MEMORY_REGION(end_, 1);
    }
    ~MappingEndGuard() { ASAN_UNPOISON_MEMORY_REGION(end_, 1); }
    MappingEndGuard(const MappingEndGuard&) = delete;
    MappingEndGuard& operator=(const MappingEndGuard&) = delete;

private:
    std::byte* end_;
};
