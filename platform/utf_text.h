// UTF-8 and UTF-16 conversion, both ways, never failing: anything that does not decode
// (a stray byte, a cut sequence, an overlong form, an encoded surrogate, an unpaired
// surrogate) becomes U+FFFD, one for each ill-formed piece as Unicode recommends, and
// the conversion goes on, as Windows converts without flags.
#pragma once

#include <string>
#include <string_view>

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
