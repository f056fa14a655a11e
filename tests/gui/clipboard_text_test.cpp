// The report as the clipboard gets it: each NUL written as a visible symbol, nothing else
// changed.
#include "app/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(ClipboardText, WritesEachNulAsTheSymbolForNullAndKeepsEverythingElse) {
    const std::string symbol = "␀";
    struct Case {
        std::string report, clipboard;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"no NUL at all\n", "no NUL at all\n"},
        {std::string("reply\0", 6) + "\nnext row\n", "reply" + symbol + "\nnext row\n"},
        {std::string("\0\0two\0", 6), symbol + symbol + "two" + symbol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        EXPECT_EQ(clipboardText(c.report).utf8_string(), c.clipboard);
    }
}
