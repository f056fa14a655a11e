// The emulated files (paths compared as the file system compares them) and the text
// conversions: UTF-16 to UTF-8, and the session's code page to UTF-16.
#include <algorithm>
#include <string_view>

#include "platform/emulated/emulated_state.h"
#include "platform/file_read_limit.h"
#include "platform/utf_text.h"

using namespace emulated;

// ---- Files ----

void EmulatedSystem::addFile(const std::string& path, std::string contents) {
    state_->nonRegularFiles.erase(fileKey(path));
    state_->files[fileKey(path)] = std::move(contents);
}

void EmulatedSystem::addFile(const std::u16string& path, std::string contents) {
    state_->wideFiles[fileKey(utf16ToUtf8(path))] = std::move(contents);
}

void EmulatedSystem::removeFile(const std::string& path) {
    state_->files.erase(fileKey(path));
    state_->nonRegularFiles.erase(fileKey(path));
}

void EmulatedSystem::addNonRegularFile(const std::string& path, NonRegularFile kind) {
    state_->files.erase(fileKey(path));
    state_->nonRegularFiles[fileKey(path)] = kind;
}

// ---- SystemApi: text and files ----

std::optional<std::string> EmulatedSystem::wideToUtf8(const std::u16string& text) {
    // The text is passed zero-terminated (length -1): it ends at its first zero.
    const std::u16string_view upToZero(text.data(), std::min(text.find(u'\0'), text.size()));
    return utf16ToUtf8(upToZero);
}

// The session's ANSI code page is Windows-1252, the one of English and Western European
// Windows: bytes below 0x80 and from 0xA0 up are the same code points, and 0x80 to 0x9F
// map as Windows maps them, the five bytes 1252 leaves undefined to the C1 controls of the
// same value. Every byte is a character, so nothing is ever replaced.
std::optional<std::u16string> EmulatedSystem::ansiToWide(const std::string& text) {
    static constexpr char16_t kHighControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        wide +=
            byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return wide;
}

std::optional<std::string> EmulatedSystem::readFile(const std::string& path) {
    // As every system reads: a regular file of at most the limit, nothing otherwise.
    auto found = state_->files.find(fileKey(path));
    if (found == state_->files.end()) return std::nullopt;
    if (!fileSizeReadable(found->second.size())) return std::nullopt;
    return found->second;
}

// A file added by a path the code page cannot spell is found only here; any other path
// is spelled in the code page and read as readFile reads it. The same bound holds.
std::optional<std::string> EmulatedSystem::readFileWide(const std::u16string& path) {
    const auto found = state_->wideFiles.find(fileKey(utf16ToUtf8(path)));
    if (found != state_->wideFiles.end()) {
        if (!fileSizeReadable(found->second.size())) return std::nullopt;
        return found->second;
    }
    // Each byte of the code page and the character it stands for.
    std::string everyByte(256, '\0');
    for (std::size_t byte = 0; byte < everyByte.size(); ++byte) {
        everyByte[byte] = static_cast<char>(byte);
    }
    const std::u16string characters = ansiToWide(everyByte).value_or(u"");
    std::string narrow;
    for (const char16_t c : path) {
        const std::size_t byte = characters.find(c);
        if (byte == std::u16string::npos) return std::nullopt;
        narrow += static_cast<char>(byte);
    }
    return readFile(narrow);
}
