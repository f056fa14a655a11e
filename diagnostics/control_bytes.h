// Text with its control bytes written out, so that a name or a reply taken from outside
// can be shown without acting on the terminal or the list it is shown in.
#pragma once

#include <string>
#include <string_view>

// True for the C0 control bytes (0x00 to 0x1F) and DEL (0x7F).
bool isControlByte(char byte);

// `text` with every control byte that `keep` does not hold written as \xNN (two
// upper-case hexadecimal digits); every other byte unchanged.
std::string escapeControlBytes(std::string_view text, std::string_view keep = {});
