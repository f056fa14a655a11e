#include "diagnostics/machine_cfg.h"

#include <optional>
#include <utility>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kTrailing = " \t\r\n";

}  // namespace

bool parseCfgLine(std::string_view line, std::string& key, std::string& value) {
    if (line.empty()) return false;

    const std::size_t open = line.find('"');
    if (open == std::string_view::npos || open + 1 == line.size()) return false;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    key.assign(line.substr(open + 1, close - open - 1));

    const std::size_t start = line.find_first_not_of(kBlanks, close + 1);
    if (start == std::string_view::npos) return false;

    std::string_view raw;
    if (line[start] == '"') {
        const std::size_t end = line.find('"', start + 1);
        raw = line.substr(start + 1,
                          end == std::string_view::npos ? std::string_view::npos : end - start - 1);
    } else {
        raw = line.substr(start);
    }

    // Trailing blanks and line-end characters go, unless they are all the value holds.
    const std::size_t last = raw.find_last_not_of(kTrailing);
    if (last != std::string_view::npos) raw = raw.substr(0, last + 1);
    value.assign(raw);
    return true;
}

bool loadMachineCfg(SystemApi& system, const std::string& path,
                    std::map<std::string, std::string>& pairs) {
    RunMemo memo;
    return loadMachineCfg(system, memo, path, pairs);
}

bool loadMachineCfg(SystemApi& system, RunMemo& memo, const std::string& path,
                    std::map<std::string, std::string>& pairs) {
    if (path.empty()) return false;
    const std::string* contents = readFileOnce(system, memo, path);
    if (contents == nullptr) return false;

    parseMachineCfg(*contents, pairs);
    return true;
}

void parseMachineCfg(std::string_view text, std::map<std::string, std::string>& pairs) {
    pairs.clear();
    // Lines as Windows text mode reads them: a line ends at a line feed, and a carriage
    // return right before that line feed belongs to the line end. Any other carriage
    // return is an ordinary character. The last line may have no line end.
    std::string key;
    std::string value;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        std::string_view line;
        if (end == std::string_view::npos) {
            line = text.substr(begin);
            end = text.size();
        } else {
            line = text.substr(begin, end - begin);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        if (parseCfgLine(line, key, value)) pairs.insert_or_assign(key, value);
        begin = end + 1;
    }
}

std::string readCfgValue(SystemApi& system, const std::string& key, const std::string& path) {
    RunMemo memo;
    return readCfgValue(system, memo, key, path);
}

std::string readCfgValue(SystemApi& system, RunMemo& memo, const std::string& key,
                         const std::string& path) {
    std::map<std::string, std::string> pairs;
    if (!loadMachineCfg(system, memo, path, pairs)) return {};
    const auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second;
}

std::string readCfgDirectory(SystemApi& system, const std::string& key, const std::string& path) {
    RunMemo memo;
    return readCfgDirectory(system, memo, key, path);
}

std::string readCfgDirectory(SystemApi& system, RunMemo& memo, const std::string& key,
                             const std::string& path) {
    if (path.empty()) return {};

    const std::size_t separator = path.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? path : path.substr(0, separator);

    std::string value = readCfgValue(system, memo, key, path);
    if (value.empty()) return {};

    const bool absolute =
        value.front() == '/' || value.front() == '\\' || (value.size() >= 2 && value[1] == ':');
    if (absolute) return value;
    if (value == ".") return folder;
    return folder + "\\" + value;
}
