// Reader of the engine's machine.cfg: each line a double-quoted key followed by a
// value (quoted or not). Answers the value of a key, or the directory a key names,
// resolved against the folder of the file. A lookup given a RunMemo reads the file once
// per run; one without reads it anew.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "diagnostics/run_memo.h"
#include "platform/system_api.h"

// Splits one line (without its line end) into key and value. False when the line holds
// no pair; the outputs then hold nothing to use.
bool parseCfgLine(std::string_view line, std::string& key, std::string& value);

// The pairs of a file's text, read line by line as Windows text mode reads it, into
// `pairs` (cleared first; the last line of a repeated key wins).
void parseMachineCfg(std::string_view text, std::map<std::string, std::string>& pairs);

// Reads the file at `path` into `pairs` (the last line of a repeated key wins). False,
// with `pairs` untouched, when the path is empty or the file cannot be read; true, with
// `pairs` holding exactly this file's pairs, otherwise.
bool loadMachineCfg(SystemApi& system, const std::string& path,
                    std::map<std::string, std::string>& pairs);
bool loadMachineCfg(SystemApi& system, RunMemo& memo, const std::string& path,
                    std::map<std::string, std::string>& pairs);

// The value stored under exactly `key`, or empty when the file cannot be read or holds
// no such key.
std::string readCfgValue(SystemApi& system, const std::string& key, const std::string& path);
std::string readCfgValue(SystemApi& system, RunMemo& memo, const std::string& key,
                         const std::string& path);

// The key's value as a directory: an absolute value unchanged, "." as the file's folder,
// anything else appended to the folder with one backslash. Empty when the path is empty
// or the value is missing or empty.
std::string readCfgDirectory(SystemApi& system, const std::string& key, const std::string& path);
std::string readCfgDirectory(SystemApi& system, RunMemo& memo, const std::string& key,
                             const std::string& path);
