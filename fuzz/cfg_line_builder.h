// Builds machine.cfg lines from parts chosen by the fuzzer, in every form the reader
// accepts or skips, together with the pair the line must yield. This is the oracle of
// the machine.cfg targets: the expected pair comes from the parts, not from the parser.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cfgfuzz {

using Pair = std::pair<std::string, std::string>;

struct BuiltLine {
    std::string line;          // without its line end
    std::optional<Pair> pair;  // what the line yields, or nothing
};

// Keys and values worth meeting often: the keys the tool asks for (and near misses), the
// game names, path forms and the characters the format treats specially.
inline constexpr std::array<std::string_view, 20> kFragments = {
    "Game Name",
    "Main Directory",
    "Game Directory",
    "Catalogue Directory",
    "game name",
    "Game Name ",
    "Docking Station",
    "Creatures 3",
    "Creatures Village",
    "Creatures Evolution Engine",
    ".",
    "C:\\Games\\",
    "\\\\server\\share",
    "/usr/games",
    "Main",
    " ",
    "\t",
    "\r",
    "\\",
    "=",
};

// Text of up to `maxBytes` bytes, built from fragments and raw bytes, none of them in
// `forbidden` (such bytes become 'x').
inline std::string part(FuzzedDataProvider& in, std::size_t maxBytes, std::string_view forbidden) {
    std::string text;
    const int pieces = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < pieces && text.size() < maxBytes; ++i) {
        if (in.ConsumeBool()) {
            text += kFragments[in.ConsumeIntegralInRange<std::size_t>(0, kFragments.size() - 1)];
        } else {
            text += in.ConsumeRandomLengthString(maxBytes);
        }
    }
    if (text.size() > maxBytes) text.resize(maxBytes);
    for (char& c : text) {
        if (forbidden.find(c) != std::string_view::npos) c = 'x';
    }
    return text;
}

// A run of up to three of the given characters.
inline std::string run(FuzzedDataProvider& in, std::string_view characters) {
    std::string text;
    const int length = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < length; ++i) {
        text += characters[in.ConsumeIntegralInRange<std::size_t>(0, characters.size() - 1)];
    }
    return text;
}

// The value as the reader keeps it: trailing blanks, tabs, carriage returns and line
// feeds cut, unless the value holds nothing else.
inline std::string cutTrailing(const std::string& value) {
    const std::size_t last = value.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? value : value.substr(0, last + 1);
}

inline constexpr std::string_view kNoQuote{"\"\n", 2};
inline constexpr std::string_view kLineBytes{"\n", 1};

// One line in one of the forms: a quoted value closed (with text after it), a quoted
// value left open, a bare value, a key with nothing after it, a line without a quote, a
// line with one quote. Any bytes, NULs included, except a line feed. The key is often
// one the tool asks for (or a near miss), so that repeats and lookups meet it.
inline BuiltLine buildLine(FuzzedDataProvider& in, std::size_t maxPart) {
    enum Form { Closed, Open, Bare, KeyOnly, NoQuote, OneQuote, kForms };
    const int form = in.ConsumeIntegralInRange(0, kForms - 1);
    if (form == NoQuote) return {part(in, maxPart, kNoQuote), std::nullopt};
    if (form == OneQuote) {
        std::string line = part(in, maxPart, kNoQuote) + "\"";
        line += part(in, maxPart, kNoQuote);
        return {line, std::nullopt};
    }

    const std::string prefix = part(in, 8, kNoQuote);
    const std::string key = in.ConsumeBool()
                                ? std::string(kFragments[in.ConsumeIntegralInRange(0, 5)])
                                : part(in, maxPart, kNoQuote);
    std::string line = prefix + "\"" + key + "\"" + run(in, " \t");
    if (form == KeyOnly) return {line, std::nullopt};

    std::string value = part(in, maxPart, form == Bare ? kLineBytes : kNoQuote);
    if (form == Bare && (value.empty() || value[0] == ' ' || value[0] == '\t' || value[0] == '"')) {
        value.insert(0, 1, 'v');  // a bare value starts at its first character
    }
    value += run(in, " \t\r");
    if (form == Closed) {
        line += "\"" + value + "\"" + part(in, maxPart, kLineBytes);
    } else if (form == Open) {
        line += "\"" + value;
    } else {
        line += value;
    }
    return {line, Pair{key, cutTrailing(value)}};
}

}  // namespace cfgfuzz
