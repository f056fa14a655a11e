/*
 * Describes a host file's owner and mode in one line, such as "owner games, uid 5, mode 0644".
 * hostFileOwnerText asks for the owner and passwdUserName looks up the uid's name; without a name
 * the text goes straight to the uid.
 */
#include "diagnostics/host_users.h"

#include <charconv>
#include <cstdio>

std::optional<std::string> passwdUserName(std::string_view passwd, std::uint32_t uid) {
    std::size_t start = 0;
    while (start < passwd.size()) {
        const std::size_t end = passwd.find('\n', start);
        const std::string_view line = passwd.substr(
            start, end == std::string_view::npos ? passwd.size() - start : end - start);
        // Moved on before the checks, so that a malformed line can be skipped without being read
        // again.
        start = end == std::string_view::npos ? passwd.size() : end + 1;
        const std::size_t nameEnd = line.find(':');
        if (nameEnd == std::string_view::npos || nameEnd == 0) continue;
        const std::size_t passwordEnd = line.find(':', nameEnd + 1);
        if (passwordEnd == std::string_view::npos) continue;
        const std::size_t uidEnd = line.find(':', passwordEnd + 1);
        if (uidEnd == std::string_view::npos) continue;
        const std::string_view field = line.substr(passwordEnd + 1, uidEnd - passwordEnd - 1);
        std::uint32_t value = 0;
        const auto [stop, error] =
            std::from_chars(field.data(), field.data() + field.size(), value);
        // The uid field must be a number to its end: "10x" is not taken for 10.
        if (field.empty() || error != std::errc{} || stop != field.data() + field.size()) continue;
        if (value == uid) return std::string(line.substr(0, nameEnd));
    }
    return std::nullopt;
}

std::optional<std::string> hostFileOwnerText(SystemApi& system, const std::string& hostPath) {
    const std::optional<HostFileOwner> owner = system.hostFileOwner(hostPath);
    if (!owner) return std::nullopt;
    std::string text = "owner ";
    const std::optional<HostFileRead> passwd = system.hostReadFile("/etc/passwd", kPasswdBytes);
    // A cut file is not searched, as the entry may lie beyond the cut.
    if (passwd && !passwd->cut) {
        if (const std::optional<std::string> name = passwdUserName(passwd->bytes, owner->uid)) {
            text += *name + ", ";
        }
    }
    char mode[8];
    // The mask drops the file type and leaves at most four octal digits: 0100644 becomes 0644.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(owner->mode & 07777u));
    return text + "uid " + std::to_string(owner->uid) + ", mode " + mode;
}
