#include "diagnostics/process_image.h"

#include <algorithm>
#include <array>

std::string queryProcessImagePath(SystemApi& system, std::uint32_t pid) {
    const Handle process = system.openProcess(win::kProcessQueryLimitedInformation, false, pid);
    if (process == Handle::Null) return {};

    std::array<char, win::kMaxPath> buffer{};
    std::uint32_t size = win::kMaxPath;
    std::string path;
    if (system.queryFullProcessImageName(process, 0, buffer, size)) {
        // The buffer holds a zero-terminated path; never read past it or past the buffer.
        const auto limit = buffer.begin() + std::min<std::size_t>(size, buffer.size());
        path.assign(buffer.begin(), std::find(buffer.begin(), limit, '\0'));
    }
    system.closeHandle(process);
    return path;
}

ProcessImagePaths queryProcessImagePaths(SystemApi& system, std::uint32_t pid) {
    const Handle process = system.openProcess(win::kProcessQueryLimitedInformation, false, pid);
    if (process == Handle::Null) return {};

    ProcessImagePaths paths;
    std::array<char, win::kMaxPath> buffer{};
    std::uint32_t size = win::kMaxPath;
    if (system.queryFullProcessImageName(process, 0, buffer, size)) {
        const auto limit = buffer.begin() + std::min<std::size_t>(size, buffer.size());
        paths.path.assign(buffer.begin(), std::find(buffer.begin(), limit, '\0'));
    }
    std::array<char16_t, win::kMaxPath> wideBuffer{};
    std::uint32_t wideSize = win::kMaxPath;
    if (system.queryFullProcessImageNameWide(process, 0, wideBuffer, wideSize)) {
        const auto limit = wideBuffer.begin() + std::min<std::size_t>(wideSize, wideBuffer.size());
        paths.widePath.assign(wideBuffer.begin(), std::find(wideBuffer.begin(), limit, u'\0'));
    }
    system.closeHandle(process);
    return paths;
}
