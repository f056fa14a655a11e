// UTF-8 and UTF-16 conversion, both ways, as Windows converts: anything that does not
// decode (a stray byte, a cut sequence, an overlong form, an unpaired surrogate)
// becomes U+FFFD and the conversion goes on.
#pragma once

#include <string>
#include <string_view>

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
