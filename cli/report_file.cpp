#include "cli/report_file.h"

#include <algorithm>

#include "diagnostics/control_bytes.h"

namespace {

// How many names beside FILE are tried for the new file, when earlier ones are taken (by a
// run at the same moment, or one that ended before it could remove its own).
constexpr int kNewFileNames = 16;

std::u16string newFileName(const std::u16string& path, int attempt) {
    const std::string suffix = ".quenlark-" + std::to_string(attempt) + ".tmp";
    return path + std::u16string(suffix.begin(), suffix.end());
}

std::string failureLine(const std::string& file, const std::string& reason) {
    // FILE is shown with its control bytes written out, so that the line cannot act on the
    // terminal it is written to.
    return "quenlark-report: cannot write " + escapeControlBytes(file) + ": " + reason + "\n";
}

}  // namespace

std::optional<std::u16string> outputFilePath(SystemApi& system, const std::string& file) {
    std::string path = file;
    if (path.starts_with('/') && system.wineVersion()) {
        path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return system.ansiToWideStrict(path);
}

std::string fileWriteReason(std::uint32_t status) {
    switch (status) {
        case 2:
        case 3: return "its folder does not exist";
        case 5: return "access is denied (a folder of that name, or a read-only file or folder)";
        case 19: return "the disk is write-protected";
        case 32:
        case 33: return "another program has the file open";
        case 39:
        case 112: return "the disk is full";
        case 80: return "no new file could be made beside it: the names are taken";
        case 123:
        case 161: return "the name is not a valid path";
        case 206: return "the name is too long";
        default: return "Windows error " + std::to_string(status);
    }
}

std::optional<std::string> writeReportFile(SystemApi& system, const std::string& file,
                                           std::string_view bytes) {
    if (file.empty()) return failureLine(file, "the name is empty");
    const std::optional<std::u16string> path = outputFilePath(system, file);
    if (!path || path->find(u'\0') != std::u16string::npos) {
        return failureLine(file, "the name cannot be read in this system's code page");
    }
    std::uint32_t status = static_cast<std::uint32_t>(win::kErrorFileExists);
    std::u16string fresh;
    for (int attempt = 1; attempt <= kNewFileNames; ++attempt) {
        fresh = newFileName(*path, attempt);
        status = system.writeNewFile(fresh, bytes);
        if (status != static_cast<std::uint32_t>(win::kErrorFileExists)) break;
    }
    if (status == static_cast<std::uint32_t>(win::kErrorFileExists)) {
        return failureLine(file, fileWriteReason(status));
    }
    if (status == 0) status = system.moveFileReplacing(fresh, *path);
    if (status == 0) return std::nullopt;
    // What was written of the new file goes; FILE is as it was.
    system.deleteFile(fresh);
    return failureLine(file, fileWriteReason(status));
}
