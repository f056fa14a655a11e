#include "diagnostics/code_page_text.h"

#include <optional>

#include "platform/utf_text.h"

std::string codePageToUtf8(SystemApi& system, const std::string& bytes) {
    if (const std::optional<std::u16string> wide = system.ansiToWide(bytes)) {
        return utf16ToUtf8(*wide);
    }
    std::string kept;
    kept.reserve(bytes.size());
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x80) {
            kept += byte;
        } else {
            kept += "\xEF\xBF\xBD";
        }
    }
    return kept;
}
