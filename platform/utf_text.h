// UTF-8 and UTF-16 conversion, both ways, never failing: anything that does not decode
// (a stray byte, a cut sequence, an overlong form, an encoded surrogate, an unpaired
// surrogate) becomes U+FFFD, one for each ill-formed piece as Unicode recommends, and
// the conversion goes on, as Windows converts without flags.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at `at`; 0 when the
// bytes there are not one.
std::size_t wellFormedUtf8Length(std::string_view text, std::size_t at);

// True when every byte of `text` belongs to a well-formed UTF-8 sequence.
bool isWellFormedUtf8(std::string_view text);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
