// UTF-8 to UTF-16, as the host reads process names; the other way is tested through
// the wideToUtf8 of HostSystem and of EmulatedSystem, which both convert with it.
#include "platform/utf_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Utf8ToUtf16, DecodesWellFormedTextAndReplacesEachIllFormedPiece) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"ASCII", "engine.exe", u"engine.exe"},
        {"two and three bytes",
         "Cr\xc3\xa9"
         "atures \xe4\xb8\x96",
         u"Cr\u00e9atures \u4e16"},
        {"four bytes make a surrogate pair", "\xf0\x9f\xa5\x9a", u"\U0001F95A"},
        {"the highest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"a byte that never starts a sequence", "a\xffz", u"a\uFFFDz"},
        {"an overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"an overlong three-byte form", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"an encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a sequence cut by the end", "x\xe4\xb8", u"x\uFFFD"},
        {"a sequence cut by another character", "\xe4\xb8x\xf0\x9f\xa5y", u"\uFFFDx\uFFFDy"},
        {"a zero byte is a character", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

}  // namespace
