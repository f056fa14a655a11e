// UTF-16 to UTF-8 as the engine-name comparison relies on it, lone surrogates included;
// the ANSI code page to UTF-16 as the JSON report relies on it, every byte counted, and
// strictly, as the game-name check relies on it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "implementations.h"

namespace {

template <typename Fixture>
class TextContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(TextContract, Implementations, ImplementationName);

TYPED_TEST(TextContract, WideToUtf8ReplacesLoneSurrogatesAndStopsAtTheFirstZero) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"engine.exe", "engine.exe"},
        {"two bytes", u"\u00e9ngine.exe", "\xC3\xA9ngine.exe"},
        {"three bytes", u"\u30a8\u30f3.exe", "\xE3\x82\xA8\xE3\x83\xB3.exe"},
        {"two and three bytes", u"Kr\u00e4he \u20ac.exe", "Kr\xc3\xa4he \xe2\x82\xac.exe"},
        {"a surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a lone high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {"a lone high surrogate at the end", std::u16string{u'a', char16_t(0xDBFF)},
         "a\xEF\xBF\xBD"},
        {"a lone low surrogate", std::u16string{char16_t(0xDC00), u'x'}, "\xEF\xBF\xBDx"},
        {"low before high", std::u16string{char16_t(0xDC00), char16_t(0xD83D)},
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an embedded zero", std::u16string{u'a', u'\0', u'b'}, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->system().wideToUtf8(c.wide), std::optional<std::string>(c.utf8)) << c.what;
    }
}

// One text in the ANSI code page: what the conversion without flags gives, and what the
// strict one gives (nothing where some bytes are not a character).
struct CodePageCase {
    const char* what;
    std::string ansi;
    std::u16string wide;
    std::optional<std::u16string> strict;
};

// Windows-1252, the code page of Wine in the C and English locales and of the model by
// default: every byte is one character, the NUL and the five bytes 1252 leaves undefined
// included, so the strict conversion refuses nothing.
std::vector<CodePageCase> westernCases() {
    std::vector<CodePageCase> cases = {
        {"empty", "", u"", u""},
        {"ASCII", "engine.exe", u"engine.exe", u"engine.exe"},
        {"embedded and final zeros", std::string("a\0b\0", 4), std::u16string(u"a\0b\0", 4),
         std::u16string(u"a\0b\0", 4)},
        {"the euro sign", "\x80", u"\u20ac", u"\u20ac"},
        {"the undefined bytes", "\x81\x8d\x8f\x90\x9d", u"\u0081\u008d\u008f\u0090\u009d",
         u"\u0081\u008d\u008f\u0090\u009d"},
        {"letters of 0x8A and 0x9F", "\x8a\x9f", u"\u0160\u0178", u"\u0160\u0178"},
        {"Latin-1", "Kr\xe4he \xa0\xff", u"Kr\u00e4he \u00a0\u00ff", u"Kr\u00e4he \u00a0\u00ff"},
        {"0x83 and a backslash", "\x83\x5c", u"\u0192\\", u"\u0192\\"},
    };
    return cases;
}

// 932 (Japanese, Wine under LC_ALL=ja_JP.UTF-8), as far as the model knows it: a lead byte
// takes the byte after it as its second (a backslash too), and what is not a character
// becomes U+30FB, or for the four single bytes that are none U+F8F0 to U+F8F3.
std::vector<CodePageCase> japaneseCases() {
    const std::optional<std::u16string> refused;
    std::vector<CodePageCase> cases = {
        {"empty", "", u"", u""},
        {"ASCII and its backslash", "a\\b", u"a\\b", u"a\\b"},
        {"SO, whose second byte is a backslash", "\x83\x5c", u"\u30bd", u"\u30bd"},
        {"hiragana A and N", "\x82\xa0\x82\xf1", u"\u3042\u3093", u"\u3042\u3093"},
        {"katakana A and VU", "\x83\x41\x83\x94", u"\u30a2\u30f4", u"\u30a2\u30f4"},
        {"the middle dot itself", "\x81\x45", u"\u30fb", u"\u30fb"},
        {"the ideographic space", "\x81\x40", u"\u3000", u"\u3000"},
        {"0x80 and half-width katakana", "\x80\xa1\xdf", u"\u0080\uff61\uff9f",
         u"\u0080\uff61\uff9f"},
        {"a lead byte at the end", "a\x83", u"a\u30fb", refused},
        {"a lead byte before a digit, which it takes", "\x81\x39", u"\u30fb", refused},
        {"a lead byte before 0x7F", "\x81\x7f", u"\u30fb", refused},
        {"a pair 932 leaves undefined", "\x85\x40", u"\u30fb", refused},
        {"past the hiragana", "\x82\xf2", u"\u30fb", refused},
        {"a lead byte before a NUL, which it leaves", std::string("\x83\0a", 3),
         std::u16string(u"\u30fb\0a", 3), refused},
        {"embedded zeros", std::string("a\0b\0", 4), std::u16string(u"a\0b\0", 4),
         std::u16string(u"a\0b\0", 4)},
        {"0xA0", "\xa0", u"\uf8f0", refused},
        {"0xFD to 0xFF", "\xfd\xfe\xff", u"\uf8f1\uf8f2\uf8f3", refused},
        {"a lead byte 0xFC at the end", "\xfc", u"\u30fb", refused},
    };
    return cases;
}

// The code pages whose answers these cases hold: 1252 and 932. Windows or Wine set up for
// another language has another page (1250, 1251, 936 ...), whose answers nothing here
// models: the cases step aside there and name the page.
bool modelled(std::uint32_t codePage) {
    return codePage == 1252 || codePage == 932;
}

std::vector<CodePageCase> casesOf(std::uint32_t codePage) {
    return codePage == 932 ? japaneseCases() : westernCases();
}

// Wine's code page follows the locale it starts in: the suite runs these once more in a
// Japanese locale, where the model's 932 is held against Wine's.
TYPED_TEST(TextContract, BothConversionsReadTheCodePageAndCountEveryByte) {
    for (const std::uint32_t codePage : this->fixture.codePages()) {
        if (!modelled(codePage)) GTEST_SKIP() << "no cases for code page " << codePage;
        this->fixture.useCodePage(codePage);
        for (const CodePageCase& c : casesOf(codePage)) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + c.what);
            EXPECT_EQ(this->system().ansiToWide(c.ansi), std::optional<std::u16string>(c.wide));
            EXPECT_EQ(this->system().ansiToWideStrict(c.ansi), c.strict);
        }
    }
}

// Every byte alone, and every pair whose first byte is 0x82 or 0x83, as the code page reads
// them: in 1252 each byte is a character of its own (AnsiToWideReadsEveryByteAsWindows1252Does
// checks which); in 932 as Microsoft publishes the code page, the rows of 0x82 (full-width
// Latin, hiragana) and 0x83 (katakana, Greek) being the ones the model knows whole. What is
// no character becomes U+30FB (U+F8F0 to U+F8F3 for the four single bytes that are none),
// and the strict conversion refuses it.
TYPED_TEST(TextContract, EveryByteAndTwoRowsOfPairsReadAsTheCodePageDoes) {
    struct Range {
        int first;
        int last;
        char16_t character;  // of `first`
    };
    const Range row82[] = {
        {0x4F, 0x58, 0xFF10}, {0x60, 0x79, 0xFF21}, {0x81, 0x9A, 0xFF41}, {0x9F, 0xF1, 0x3041}};
    const Range row83[] = {{0x40, 0x7E, 0x30A1}, {0x80, 0x96, 0x30E0}, {0x9F, 0xAF, 0x0391},
                           {0xB0, 0xB6, 0x03A3}, {0xBF, 0xCF, 0x03B1}, {0xD0, 0xD6, 0x03C3}};
    const auto inRow = [](std::span<const Range> row, int trail) -> std::optional<char16_t> {
        for (const Range& range : row) {
            if (trail >= range.first && trail <= range.last) {
                return static_cast<char16_t>(range.character + (trail - range.first));
            }
        }
        return std::nullopt;
    };
    const std::optional<std::u16string> refused;
    for (const std::uint32_t codePage : this->fixture.codePages()) {
        if (!modelled(codePage)) GTEST_SKIP() << "no cases for code page " << codePage;
        this->fixture.useCodePage(codePage);
        SystemApi& system = this->system();
        std::vector<CodePageCase> cases;
        for (int byte = 0; byte < 256; ++byte) {
            const std::string one(1, static_cast<char>(byte));
            if (codePage == 1252) {
                const std::optional<std::u16string> wide = system.ansiToWide(one);
                ASSERT_TRUE(wide && wide->size() == 1) << "byte " << byte;
                cases.push_back({"a byte of 1252", one, *wide, *wide});
            } else if (byte <= 0x80) {
                cases.push_back({"ASCII or 0x80", one, std::u16string(1, char16_t(byte)),
                                 std::u16string(1, char16_t(byte))});
            } else if (byte >= 0xA1 && byte <= 0xDF) {
                const std::u16string halfWidth(1, static_cast<char16_t>(0xFF61 + byte - 0xA1));
                cases.push_back({"half-width katakana", one, halfWidth, halfWidth});
            } else if (byte == 0xA0 || byte >= 0xFD) {
                cases.push_back({"no character", one,
                                 std::u16string(1, byte == 0xA0 ? char16_t(0xF8F0)
                                                                : char16_t(0xF8F1 + byte - 0xFD)),
                                 refused});
            } else {
                cases.push_back({"a lead byte alone", one, u"\u30fb", refused});
            }
        }
        for (const int lead : {0x82, 0x83}) {
            for (int trail = 0; trail < 256; ++trail) {
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                if (codePage == 1252) {
                    const std::u16string wide =
                        *system.ansiToWide(pair.substr(0, 1)) + *system.ansiToWide(pair.substr(1));
                    cases.push_back({"two bytes of 1252", pair, wide, wide});
                } else if (trail == 0) {
                    cases.push_back({"a lead byte before a NUL", pair,
                                     std::u16string(u"\u30fb\0", 2), refused});
                } else if (const std::optional<char16_t> c =
                               inRow(lead == 0x82 ? std::span<const Range>(row82)
                                                  : std::span<const Range>(row83),
                                     trail)) {
                    cases.push_back(
                        {"a pair of the row", pair, std::u16string(1, *c), std::u16string(1, *c)});
                } else {
                    cases.push_back({"a pair that is no character", pair, u"\u30fb", refused});
                }
            }
        }
        for (const CodePageCase& c : cases) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + c.what + " " +
                         ::testing::PrintToString(c.ansi));
            EXPECT_EQ(system.ansiToWide(c.ansi), std::optional<std::u16string>(c.wide));
            EXPECT_EQ(system.ansiToWideStrict(c.ansi), c.strict);
        }
    }
}

// Every byte alone, against Windows-1252 as Microsoft publishes it: 0x80 to 0x9F are
// the code page's own letters and marks (the five it leaves undefined read as the control
// character of the same number), and every other byte is the character of its number.
TYPED_TEST(TextContract, AnsiToWideReadsEveryByteAsWindows1252Does) {
#if defined(_WIN32)
    // A Windows set up for another language has another ANSI code page, with other
    // answers: the run there names the page it found instead of failing on every byte.
    if (std::is_same_v<TypeParam, Win32Fixture> && GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page here is " << GetACP() << ", not 1252";
    }
#endif
    constexpr char16_t k80To9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t expected =
            byte >= 0x80 && byte <= 0x9F ? k80To9F[byte - 0x80] : static_cast<char16_t>(byte);
        EXPECT_EQ(this->system().ansiToWide(std::string(1, static_cast<char>(byte))),
                  std::optional<std::u16string>(std::u16string(1, expected)))
            << "byte " << byte;
    }
}

}  // namespace
