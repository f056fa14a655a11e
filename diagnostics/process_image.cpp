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
