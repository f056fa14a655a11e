// A very small reading of CAOS: enough to find outs commands and their string literals,
// and to step over the literals of every other command.
#include "tools/engine-emulator/caos_reply.h"

#include <cctype>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the string literal that starts at request[pos] (a double quote) and returns its
// text with the escapes \n, \" and \\ undone; pos ends after the closing quote.
std::string readStringLiteral(std::string_view text, std::size_t& pos) {
    std::string value;
    ++pos;  // opening quote
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos++];
        if (c == '\\' && pos < text.size()) {
            const char escaped = text[pos++];
            c = escaped == 'n' ? '\n' : escaped;
        }
        value.push_back(c);
    }
    if (pos < text.size()) ++pos;  // closing quote
    return value;
}

std::string lowered(std::string_view word) {
    std::string result(word);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

std::optional<std::string> caosReply(std::string_view request) {
    const std::size_t lineEnd = request.find('\n');
    std::string_view firstLine = request.substr(0, lineEnd);
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.remove_suffix(1);
    if (firstLine != "execute") return std::nullopt;
    if (lineEnd == std::string_view::npos) return std::string();

    const std::string_view script = request.substr(lineEnd + 1);
    std::string output;
    std::size_t pos = 0;
    while (pos < script.size()) {
        if (isBlank(script[pos])) {
            ++pos;
        } else if (script[pos] == '"') {
            readStringLiteral(script, pos);
        } else {
            const std::size_t start = pos;
            while (pos < script.size() && !isBlank(script[pos]) && script[pos] != '"') ++pos;
            if (lowered(script.substr(start, pos - start)) != "outs") continue;
            while (pos < script.size() && isBlank(script[pos])) ++pos;
            if (pos < script.size() && script[pos] == '"') {
                output += readStringLiteral(script, pos);
            }
        }
    }
    return output;
}
