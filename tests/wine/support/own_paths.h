// Where this test program is and where its temporary files go, in UTF-8 (the wide calls
// take them as UTF-16 through fromUtf8 in wide_text.h), so that a folder with any letters
// works: the ANSI calls would give a folder outside the code page as "?".
#pragma once

#include <string>

// This program's own path, from GetModuleFileNameW; empty when Windows gives none.
std::string ownImagePath();

// The temporary folder with its backslash at the end, from GetTempPathW; empty when
// Windows gives none.
std::string temporaryFolder();
