#include "diagnostics/control_bytes.h"

bool isControlByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F;
}

std::string escapeControlBytes(std::string_view text, std::string_view keep) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char byte : text) {
        if (!isControlByte(byte) || keep.find(byte) != std::string_view::npos) {
            shown += byte;
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        shown += "\\x";
        shown += kHex[value >> 4];
        shown += kHex[value & 0x0F];
    }
    return shown;
}
