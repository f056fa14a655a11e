#include "cli/outside_text.h"

#include "diagnostics/code_page_text.h"
#include "platform/utf_text.h"

std::string outsideTextToUtf8(SystemApi& system, const std::string& bytes) {
    return codePageToUtf8(system, bytes);
}

std::string hostTextToUtf8(const std::string& bytes) {
    return utf16ToUtf8(utf8ToUtf16(bytes));
}
