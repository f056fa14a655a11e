// The emulated host beyond the session: whether the session runs under Wine.
#include "platform/emulated/emulated_state.h"

void EmulatedSystem::setWineVersion(std::optional<std::string> version) {
    state_->wineVersion = std::move(version);
}

std::optional<std::string> EmulatedSystem::wineVersion() {
    return state_->wineVersion;
}
