// The emulated files: paths compared as the file system compares them.
#include <algorithm>
#include <set>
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

// The folder that holds `key`, empty when `key` names no place in a folder.
std::string parentOf(const std::string& key) {
    const std::size_t separator = key.rfind('\\');
    return separator == std::string::npos ? std::string() : key.substr(0, separator);
}

// A drive's root, "c:" as a key without its separator.
bool isDriveRoot(const std::string& key) {
    return key.size() == 2 && key[1] == ':';
}

// Every path held below the folders: the files of both kinds, what is not a regular
// file, and the folders made.
template <class State, class Visit>
void forEachHeldPath(const State& state, Visit visit) {
    for (const auto& [key, contents] : state.files) visit(key);
    for (const auto& [key, contents] : state.wideFiles) visit(key);
    for (const auto& [key, kind] : state.nonRegularFiles) visit(key);
    for (const std::string& key : state.folders) visit(key);
}

// Only a folder on a drive can be missing; a path that names no drive is taken as found.
template <class State>
bool folderExists(const State& state, const std::string& key) {
    if (key.size() < 2 || key[1] != ':') return true;
    if (isDriveRoot(key) || state.folders.contains(key)) return true;
    const auto directory = state.nonRegularFiles.find(key);
    if (directory != state.nonRegularFiles.end()) {
        return directory->second == EmulatedSystem::NonRegularFile::Directory;
    }
    bool holds = false;
    forEachHeldPath(state, [&](const std::string& held) {
        holds = holds ||
                (held.size() > key.size() && held.starts_with(key) && held[key.size()] == '\\');
    });
    return holds;
}

// A key without the separators that may end it.
std::string folderKey(const std::string& path) {
    std::string key = fileKey(path);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

}  // namespace

void EmulatedSystem::addFolder(const std::string& path) {
    for (std::string key = folderKey(path); !key.empty() && !isDriveRoot(key);
         key = parentOf(key)) {
        state_->folders.insert(key);
    }
}

std::optional<std::vector<std::string>> EmulatedSystem::folderNames(const std::string& path) const {
    const std::string key = folderKey(path);
    if (!folderExists(*state_, key)) return std::nullopt;
    std::set<std::string> names;
    forEachHeldPath(*state_, [&](const std::string& held) {
        if (held.size() <= key.size() + 1 || !held.starts_with(key) || held[key.size()] != '\\') {
            return;
        }
        const std::string rest = held.substr(key.size() + 1);
        names.insert(rest.substr(0, rest.find('\\')));
    });
    return std::vector<std::string>(names.begin(), names.end());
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
    if (!folderExists(*state_, parentOf(place.key))) {
        return static_cast<std::uint32_t>(win::kErrorPathNotFound);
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
    if (!folderExists(*state_, parentOf(target.key))) {
        return static_cast<std::uint32_t>(win::kErrorPathNotFound);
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
