// What the emulated engine answers to one request: for a request whose first line is
// "execute", the text that the script's outs commands write; for any other request,
// nothing at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `request` is the request text without its terminating NUL. Nothing (no value) when
// the first line is not "execute"; otherwise the concatenated text of every outs
// command whose argument is a string literal, in script order.
std::optional<std::string> caosReply(std::string_view request);
