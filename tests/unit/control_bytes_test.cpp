#include "diagnostics/control_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(EscapeControlBytes, WritesC0AndDelAsHexAndKeepsEverythingElse) {
    struct Case {
        std::string text;
        std::string keep;
        std::string shown;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Docking Station", "", "Docking Station"},
        {"\x1B[2J\x1B]0;title\x07", "", "\\x1B[2J\\x1B]0;title\\x07"},
        {"a\0b"s, "", "a\\x00b"},
        {"\x01\x1F\x20\x7E\x7F", "", "\\x01\\x1F\x20\x7E\\x7F"},
        // Bytes above DEL are text in the code page, not control bytes.
        {"\x80\x9B\xFF", "", "\x80\x9B\xFF"},
        {"line\nnext\tcell\r\n", "\n\t", "line\nnext\tcell\\x0D\n"},
        {"line\nnext\tcell", "", "line\\x0Anext\\x09cell"},
        // A backslash already in the text stays as it is.
        {"C:\\x00", "", "C:\\x00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControlBytes(c.text, c.keep), c.shown) << c.shown;
    }
}

}  // namespace
