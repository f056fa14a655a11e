#include "diagnostics/bridge_texts.h"

namespace {

constexpr std::size_t kShownReplyBytes = 64;

std::string_view fileNamePart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string bridgeHostText(const BridgeFinding& bridge) {
    if (bridge.hostPid == 0) return {};
    const std::string pid = "the block names PID " + std::to_string(bridge.hostPid);
    const std::string_view name = fileNamePart(bridge.hostImagePath);
    return name.empty() ? pid : pid + " (" + std::string(name) + ")";
}

std::string bridgeNameText(const BridgeFinding& bridge) {
    const std::string host = bridgeHostText(bridge);
    return host.empty() ? bridge.game : bridge.game + ", " + host;
}

std::string shownReply(std::string_view reply) {
    reply = reply.substr(0, reply.find('\0'));
    if (reply.size() <= kShownReplyBytes) return std::string(reply);
    return std::string(reply.substr(0, kShownReplyBytes)) + "...";
}
