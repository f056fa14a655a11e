// The owner of a host file as a row names it: the user's name from the host's
// /etc/passwd, its uid and the file's permission bits. The parser of the file's text
// stands apart, so that it is tested and fuzzed on any bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_api.h"

// The most of /etc/passwd read.
inline constexpr std::size_t kPasswdBytes = 1024 * 1024;

// The name of the first user with `uid` in a passwd text ("name:password:uid:gid:..."
// lines); nothing when no whole line names it.
std::optional<std::string> passwdUserName(std::string_view passwd, std::uint32_t uid);

// "owner " + name + ", uid " + uid + ", mode " + the four octal digits of the mode, or
// without the name when the host's /etc/passwd does not give one; nothing when the host
// does not tell who owns `hostPath`.
std::optional<std::string> hostFileOwnerText(SystemApi& system, const std::string& hostPath);
