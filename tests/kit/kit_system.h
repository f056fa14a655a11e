// The facts that the results depend on, for results\system.txt: the build the kit was
// made from and its files' hashes, the Windows version and patch level, the processor,
// the rights, the locale and code pages, the screens, the date and the kit's folder.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> systemLines(const std::string& version, const std::string& commit,
                                     const std::wstring& folder);
