// The emulated files: paths compared as the file system compares them.
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/emulated/emulated_code_pages.h"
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

void EmulatedSystem::refuseWritesUnder(const std::string& folder, std::uint32_t status) {
    std::string key = fileKey(folder);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    state_->unwritableFolders[key] = status;
}

std::size_t EmulatedSystem::fileCount() const {
    return state_->files.size() + state_->wideFiles.size();
}

namespace {

// Where a file written by a UTF-16 path lives: among the code page's files when the code
// page can spell its path, else among those it cannot.
struct FilePlace {
    std::map<std::string, std::string>* files;
    std::string key;
};

template <class State>
FilePlace placeOf(State& state, const std::u16string& path) {
    if (const std::optional<std::string> narrow = wideToCodePage(state.codePage, path)) {
        return {&state.files, fileKey(*narrow)};
    }
    return {&state.wideFiles, fileKey(utf16ToUtf8(path))};
}

// The status of a write into the folder of `key`, when one of the refused folders holds it.
template <class State>
std::optional<std::uint32_t> refusedWrite(const State& state, const std::string& key) {
    for (const auto& [folder, status] : state.unwritableFolders) {
        if (key.size() > folder.size() && key.starts_with(folder) && key[folder.size()] == '\\') {
            return status;
        }
    }
    return std::nullopt;
}

}  // namespace

// ---- SystemApi: files ----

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
    const std::optional<std::string> narrow = wideToCodePage(state_->codePage, path);
    if (!narrow) return std::nullopt;
    return readFile(*narrow);
}

std::uint32_t EmulatedSystem::writeNewFile(const std::u16string& path, std::string_view bytes) {
    const FilePlace place = placeOf(*state_, path);
    if (const std::optional<std::uint32_t> refused = refusedWrite(*state_, place.key)) {
        return *refused;
    }
    if (place.files->contains(place.key) || state_->nonRegularFiles.contains(place.key)) {
        return static_cast<std::uint32_t>(win::kErrorFileExists);
    }
    (*place.files)[place.key] = std::string(bytes);
    return 0;
}

// As MoveFileExW with MOVEFILE_REPLACE_EXISTING: a file takes the place of a file, never
// of a folder or a device.
std::uint32_t EmulatedSystem::moveFileReplacing(const std::u16string& from,
                                                const std::u16string& to) {
    const FilePlace source = placeOf(*state_, from);
    const FilePlace target = placeOf(*state_, to);
    const auto found = source.files->find(source.key);
    if (found == source.files->end()) return static_cast<std::uint32_t>(win::kErrorFileNotFound);
    if (const std::optional<std::uint32_t> refused = refusedWrite(*state_, target.key)) {
        return *refused;
    }
    if (state_->nonRegularFiles.contains(target.key)) {
        return static_cast<std::uint32_t>(win::kErrorAccessDenied);
    }
    std::string contents = std::move(found->second);
    source.files->erase(found);
    (*target.files)[target.key] = std::move(contents);
    return 0;
}

std::uint32_t EmulatedSystem::deleteFile(const std::u16string& path) {
    const FilePlace place = placeOf(*state_, path);
    if (state_->nonRegularFiles.contains(place.key)) {
        return static_cast<std::uint32_t>(win::kErrorAccessDenied);
    }
    if (place.files->erase(place.key) == 0) {
        return static_cast<std::uint32_t>(win::kErrorFileNotFound);
    }
    return 0;
}
