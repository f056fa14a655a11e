#include "platform/utf_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// How a sequence starting with `lead` goes on: its length, the bits the lead carries,
// and the range allowed for the second byte (which rules out overlong forms, encoded
// surrogates and values past U+10FFFF). Length 0: the byte cannot start a sequence.
struct LeadByte {
    int length = 0;
    char32_t bits = 0;
    std::uint8_t secondLow = 0x80;
    std::uint8_t secondHigh = 0xBF;
};

LeadByte classify(std::uint8_t lead) {
    if (lead < 0x80) return {1, lead};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1Fu};
    if (lead == 0xE0) return {3, 0, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x0D, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, lead & 0x0Fu};
    if (lead == 0xF0) return {4, 0, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, lead & 0x07u};
    if (lead == 0xF4) return {4, 4, 0x80, 0x8F};
    return {};
}

}  // namespace

std::size_t wellFormedUtf8Length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const LeadByte lead = classify(static_cast<std::uint8_t>(text[at]));
    if (lead.length == 0 || text.size() - at < static_cast<std::size_t>(lead.length)) return 0;
    for (int k = 1; k < lead.length; ++k) {
        const std::uint8_t low = k == 1 ? lead.secondLow : 0x80;
        const std::uint8_t high = k == 1 ? lead.secondHigh : 0xBF;
        const auto byte = static_cast<std::uint8_t>(text[at + static_cast<std::size_t>(k)]);
        if (byte < low || byte > high) return 0;
    }
    return static_cast<std::size_t>(lead.length);
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const LeadByte lead = classify(static_cast<std::uint8_t>(text[i]));
        ++i;
        if (lead.length == 0) {
            appendUtf16(out, kReplacement);
            continue;
        }
        char32_t code = lead.bits;
        bool complete = true;
        for (int k = 1; k < lead.length; ++k) {
            const std::uint8_t low = k == 1 ? lead.secondLow : 0x80;
            const std::uint8_t high = k == 1 ? lead.secondHigh : 0xBF;
            const auto byte = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
            if (i >= text.size() || byte < low || byte > high) {
                // The bytes read so far are one bad piece; the next starts afresh.
                complete = false;
                break;
            }
            code = (code << 6) | (byte & 0x3Fu);
            ++i;
        }
        appendUtf16(out, complete ? code : kReplacement);
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                                (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = wellFormedUtf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}
