// The emulated files (paths compared as the file system compares them) and the UTF-16
// to UTF-8 conversion.
#include <algorithm>
#include <string_view>

#include "platform/emulated/emulated_state.h"
#include "platform/utf_text.h"

using namespace emulated;

// ---- Files ----

void EmulatedSystem::addFile(const std::string& path, std::string contents) {
    state_->files[fileKey(path)] = std::move(contents);
}

void EmulatedSystem::removeFile(const std::string& path) {
    state_->files.erase(fileKey(path));
}

// ---- SystemApi: text and files ----

std::optional<std::string> EmulatedSystem::wideToUtf8(const std::u16string& text) {
    if (state_->injectedFailure(Operation::WideToUtf8)) return std::nullopt;
    // The text is passed zero-terminated (length -1): it ends at its first zero.
    const std::u16string_view upToZero(text.data(), std::min(text.find(u'\0'), text.size()));
    return utf16ToUtf8(upToZero);
}

std::optional<std::string> EmulatedSystem::readFile(const std::string& path) {
    if (state_->injectedFailure(Operation::ReadFile)) return std::nullopt;
    auto found = state_->files.find(fileKey(path));
    if (found == state_->files.end()) return std::nullopt;
    return found->second;
}
