// A copy between two places of this process's own memory that ends in false, never in a
// crash, when either place cannot be read or written (a mapped file cut short, pages that
// are only reserved or were unmapped). No system call names this process, so it works
// the same from any PID namespace under Wine.
#pragma once

#include <cstddef>

// Copies `bytes` bytes from `source` to `destination`; false when an access faulted part
// way, in which case some of the bytes may have been copied.
bool guardedCopy(void* destination, const void* source, std::size_t bytes);
