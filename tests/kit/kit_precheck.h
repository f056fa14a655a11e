// What the kit's folder must be before anything runs: on a local drive, spelt in the
// ANSI code page (the test programs' output paths go through it), short enough for every
// path written below it, and writable. Each fault is told in one sentence.
#pragma once

#include <string>

// The sentence that stops the run, or empty when the folder will do.
std::string folderFault(const std::wstring& folder);

// The longest path, relative to the kit's folder, that the kit and its tests write.
std::size_t longestRelativePath(const std::wstring& folder);
