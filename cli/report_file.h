// --output FILE: the report written into a file whole. The bytes go into a new file beside
// FILE, which then takes FILE's place, so that a run that fails part way never leaves half
// a report where a whole one stood, and a reader of FILE sees the old report or the new.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system_api.h"

// The path the system opens for FILE, as the command line gave it: under Wine a FILE that
// starts with '/' is a host path, reached through drive Z:; anything else is a path of this
// system as it stands. Nothing when the name cannot be read in the code page.
std::optional<std::u16string> outputFilePath(SystemApi& system, const std::string& file);

// Writes `bytes` into FILE. Nothing when it was written; otherwise the line for standard
// error, "quenlark-report: cannot write " + FILE + ": " + the reason, with its line feed.
std::optional<std::string> writeReportFile(SystemApi& system, const std::string& file,
                                           std::string_view bytes);

// The reason a Windows status gives for a file that cannot be written, in words.
std::string fileWriteReason(std::uint32_t status);
