#include "cli/console_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <optional>

#include "diagnostics/control_bytes.h"
#include "platform/utf_text.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, std::uint32_t value) {
    out += "\\x";
    out += kHex[(value >> 4) & 0x0F];
    out += kHex[value & 0x0F];
}

bool isC1(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

}  // namespace

#ifdef _WIN32
namespace {

HANDLE standardHandle(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace
#endif

bool standardStreamIsConsole(StandardStream stream) {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(standardHandle(stream), &mode) != FALSE;
#else
    return ::isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
#endif
}

std::string escapedForTerminal(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto octet = static_cast<unsigned char>(text[i]);
        const std::size_t length = wellFormedUtf8Length(text, i);
        const bool keptControl = text[i] == '\n' || text[i] == '\t';
        if (length == 1 && (!isControlByte(text[i]) || keptControl)) {
            shown += text[i];
        } else if (length == 2 && octet == 0xC2 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            appendEscaped(shown, octet);
            appendEscaped(shown, static_cast<unsigned char>(text[i + 1]));
        } else if (length <= 1) {
            appendEscaped(shown, octet);
            i += 1;
            continue;
        } else {
            shown.append(text, i, length);
        }
        i += length;
    }
    return shown;
}

std::u16string consoleCharacters(const std::vector<ReportPiece>& pieces, SystemApi& system) {
    std::u16string characters;
    for (const ReportPiece& piece : pieces) {
        if (piece.kind == TextKind::Host) {
            characters += utf8ToUtf16(escapedForTerminal(piece.text));
            continue;
        }
        const std::string escaped = escapeControlBytes(piece.text, "\n\t");
        const std::optional<std::u16string> wide = system.ansiToWide(escaped);
        if (!wide) {
            // The system refused: ASCII is kept, every other byte written out.
            std::string kept;
            for (const char octet : escaped) {
                if (static_cast<unsigned char>(octet) < 0x80) {
                    kept += octet;
                } else {
                    appendEscaped(kept, static_cast<unsigned char>(octet));
                }
            }
            characters += utf8ToUtf16(kept);
            continue;
        }
        for (const char16_t unit : *wide) {
            if (!isC1(unit)) {
                characters += unit;
                continue;
            }
            std::string written;
            appendEscaped(written, unit);
            characters += utf8ToUtf16(written);
        }
    }
    return characters;
}

std::string jsonForTerminal(std::string_view json) {
    std::string shown;
    shown.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto octet = static_cast<unsigned char>(json[i]);
        if (octet == 0xC2 && i + 1 < json.size()) {
            const auto next = static_cast<unsigned char>(json[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                shown += "\\u00";
                shown += kHex[next >> 4];
                shown += kHex[next & 0x0F];
                ++i;
                continue;
            }
        }
        shown += json[i];
    }
    return shown;
}

bool writeConsoleCharacters(std::u16string_view characters, StandardStream stream) {
#ifdef _WIN32
    const HANDLE console = standardHandle(stream);
    // In pieces: a console takes a bounded amount in one call.
    constexpr std::size_t kChunk = 8192;
    while (!characters.empty()) {
        const std::size_t size = characters.size() < kChunk ? characters.size() : kChunk;
        DWORD written = 0;
        if (WriteConsoleW(console, characters.data(), static_cast<DWORD>(size), &written,
                          nullptr) == FALSE ||
            written == 0) {
            return false;
        }
        characters.remove_prefix(written);
    }
    return true;
#else
    static_cast<void>(characters);
    static_cast<void>(stream);
    return false;
#endif
}
