#include "diagnostics/launcher_files.h"

#include <charconv>

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void appendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A 'single-quoted' YAML scalar on one line: '' stands for one quote.
std::optional<std::string> singleQuoted(std::string_view value) {
    if (value.size() < 2 || value.back() != '\'') return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\'') {
            if (i + 2 >= value.size() || value[i + 1] != '\'') return std::nullopt;
            ++i;
        }
        text += value[i];
    }
    return text;
}

// A "double-quoted" YAML scalar on one line, with the escapes PyYAML writes for names.
std::optional<std::string> doubleQuoted(std::string_view value) {
    if (value.size() < 2 || value.back() != '"') return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i + 2 >= value.size()) return std::nullopt;
        const char escape = value[++i];
        std::size_t digits = 0;
        switch (escape) {
            case '\\': text += '\\'; continue;
            case '"': text += '"'; continue;
            case '/': text += '/'; continue;
            case ' ': text += ' '; continue;
            case 't': text += '\t'; continue;
            case 'x': digits = 2; break;
            case 'u': digits = 4; break;
            case 'U': digits = 8; break;
            default: return std::nullopt;
        }
        if (i + digits + 1 >= value.size()) return std::nullopt;
        std::uint32_t code = 0;
        const char* from = value.data() + i + 1;
        const auto [stop, error] = std::from_chars(from, from + digits, code, 16);
        if (error != std::errc{} || stop != from + digits || code > 0x10FFFF) return std::nullopt;
        appendUtf8(text, code);
        i += digits;
    }
    return text;
}

std::optional<std::string> plainScalar(std::string_view value) {
    constexpr std::string_view kIndicators = "[]{},#&*!|>%@`";
    if (value.empty() || kIndicators.find(value.front()) != std::string_view::npos ||
        value.find(" #") != std::string_view::npos || value == "~" || value == "null" ||
        value == "Null" || value == "NULL") {
        return std::nullopt;
    }
    return std::string(value);
}

bool within(const std::string& path, std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || root.front() != '/') return false;
    if (root == "/") return true;
    return path == root || path.starts_with(root + "/");
}

struct XdgFolder {
    std::string_view name;
    std::string_view underHome;
};
constexpr XdgFolder kXdgFolders[] = {
    {"xdg-desktop", "Desktop"},     {"xdg-documents", "Documents"}, {"xdg-download", "Downloads"},
    {"xdg-music", "Music"},         {"xdg-pictures", "Pictures"},   {"xdg-public-share", "Public"},
    {"xdg-templates", "Templates"}, {"xdg-videos", "Videos"},       {"xdg-data", ".local/share"},
    {"xdg-config", ".config"},      {"xdg-cache", ".cache"},
};

// The host folder a filesystem entry names; nothing for one that names no user folder.
std::optional<std::string> grantedFolder(std::string_view entry, const std::string& home) {
    if (entry == "host" || entry == "/") return std::string("/");
    if (entry == "home" || entry == "~") return home;
    if (entry.starts_with("~/")) return home + std::string(entry.substr(1));
    if (entry.starts_with('/')) return std::string(entry);
    for (const XdgFolder& xdg : kXdgFolders) {
        if (!entry.starts_with(xdg.name)) continue;
        const std::string_view rest = entry.substr(xdg.name.size());
        if (!rest.empty() && rest.front() != '/') continue;
        return home + "/" + std::string(xdg.underHome) + std::string(rest);
    }
    return std::nullopt;
}

}  // namespace

BottleName bottleConfigName(const HostFileRead& config) {
    const std::string_view all(config.bytes);
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t newline = all.find('\n', start);
        if (newline == std::string_view::npos && config.cut) break;
        const std::size_t end = std::min(newline, all.size());
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("Name:")) continue;
        const std::string_view rest = line.substr(5);
        if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t' && rest != "\r") continue;
        const std::string_view value = trimmed(rest);
        // A long plain name is folded onto the lines below, indented.
        const std::string_view next = start < all.size() ? all.substr(start) : std::string_view();
        if (value.empty() || next.starts_with(' ') || next.starts_with('\t')) {
            return {std::nullopt, value.empty() && !next.starts_with(' ') && !next.starts_with('\t')
                                      ? "has an empty Name:"
                                      : "has a Name: over more than one line"};
        }
        std::optional<std::string> name = value.front() == '\''  ? singleQuoted(value)
                                          : value.front() == '"' ? doubleQuoted(value)
                                                                 : plainScalar(value);
        if (!name) return {std::nullopt, "has a Name: in a form this tool does not read"};
        if (name->empty()) return {std::nullopt, "has an empty Name:"};
        return {std::move(name), ""};
    }
    if (config.cut) {
        return {std::nullopt, "has no Name: line in its first " +
                                  std::to_string(kBottleConfigBytes / 1024) + " KiB"};
    }
    return {std::nullopt, "has no Name: line"};
}

std::vector<std::string> flatpakFilesystems(std::string_view keyfile) {
    std::vector<std::string> entries;
    bool inContext = false;
    std::size_t start = 0;
    while (start < keyfile.size()) {
        const std::size_t end = std::min(keyfile.find('\n', start), keyfile.size());
        const std::string_view line = trimmed(keyfile.substr(start, end - start));
        start = end + 1;
        if (line.starts_with('[')) {
            inContext = line == "[Context]";
            continue;
        }
        if (!inContext || !line.starts_with("filesystems")) continue;
        std::string_view value = trimmed(line.substr(11));
        if (!value.starts_with('=')) continue;
        value = trimmed(value.substr(1));
        while (!value.empty()) {
            const std::size_t semicolon = std::min(value.find(';'), value.size());
            std::string_view entry = value.substr(0, semicolon);
            value = value.substr(std::min(semicolon + 1, value.size()));
            for (const std::string_view mode : {":ro", ":rw", ":create"}) {
                if (entry.ends_with(mode)) entry.remove_suffix(mode.size());
            }
            if (!entry.empty()) entries.emplace_back(entry);
        }
    }
    return entries;
}

void applyFlatpakFilesystems(std::vector<std::string>& granted,
                             const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        if (entry.starts_with('!')) {
            std::erase(granted, entry.substr(1));
        } else {
            granted.push_back(entry);
        }
    }
}

bool flatpakGrants(const std::vector<std::string>& granted, const std::string& home,
                   const std::string& path) {
    for (const std::string& entry : granted) {
        const std::optional<std::string> folder = grantedFolder(entry, home);
        if (folder && within(path, *folder)) return true;
    }
    return false;
}

std::optional<std::uint32_t> statusParentPid(std::string_view status) {
    std::size_t start = 0;
    while (start < status.size()) {
        const std::size_t end = std::min(status.find('\n', start), status.size());
        std::string_view line = status.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("PPid:")) continue;
        line = trimmed(line.substr(5));
        std::uint32_t pid = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
        if (line.empty() || error != std::errc{} || stop != line.data() + line.size() || pid == 0) {
            return std::nullopt;
        }
        return pid;
    }
    return std::nullopt;
}

std::optional<std::string> umuRunOf(const HostFileRead& commandLine) {
    const std::string_view all(commandLine.bytes);
    std::size_t start = 0;
    for (int argument = 0; argument < 4 && start < all.size(); ++argument) {
        const std::size_t zero = all.find('\0', start);
        if (zero == std::string_view::npos && commandLine.cut) break;
        const std::size_t end = std::min(zero, all.size());
        const std::string_view word = all.substr(start, end - start);
        start = end + 1;
        const std::string_view name = word.substr(word.rfind('/') + 1);
        if (word.starts_with('/') && (name == "umu-run" || name == "umu_run.py")) {
            return std::string(word);
        }
    }
    return std::nullopt;
}
