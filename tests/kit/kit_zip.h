// results.zip: the folders a maintainer sends back, in one file that Explorer opens,
// written without any other program (Windows before 10 has no tar.exe, Wine neither).
#pragma once

#include <string>
#include <vector>

// Writes `archive` with every file below each of `folders` (relative to `base`), stored
// uncompressed with UTF-8 names. Empty, or why it could not.
std::string writeZip(const std::wstring& base, const std::vector<std::wstring>& folders,
                     const std::wstring& archive);

// The CRC-32 of ZIP and PNG.
unsigned long crc32Of(const std::string& bytes, unsigned long crc = 0);
