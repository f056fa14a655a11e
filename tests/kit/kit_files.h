// kit-info's whole-file reads and writes, by UTF-16 path.
#pragma once

#include <string>

// Reads the whole file into `bytes` (emptied first); false when it cannot be opened or a
// read fails, with GetLastError saying why.
bool readWholeFile(const std::wstring& path, std::string& bytes);

// Writes `bytes` as the whole file, made anew; false unless every byte was written and the
// file closed.
bool writeWholeFile(const std::wstring& path, const std::string& bytes);
