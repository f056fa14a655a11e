// Text of this session (the ANSI code page) where it meets text read from the host
// (UTF-8): a game name from the registry in a row about lc2e, say. Each keeps its kind up
// to there, and the code-page part is made UTF-8 where the two join.
#pragma once

#include <string>

#include "platform/system_api.h"

// `bytes` of the code page as UTF-8, read through `system` as Windows reads them; always
// valid UTF-8. Should the system refuse the conversion, ASCII is kept and every other byte
// becomes U+FFFD.
std::string codePageToUtf8(SystemApi& system, const std::string& bytes);
