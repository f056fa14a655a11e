#include "diagnostics/engine_game.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "diagnostics/code_page_text.h"
#include "diagnostics/engine_locator.h"
#include "diagnostics/machine_cfg.h"
#include "platform/file_read_limit.h"

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

// `folder` + "/" + `name`, spelled as the folder holds it: the exact name when the host
// has it, else the one entry that differs from it only in ASCII case.
std::optional<std::string> entryOf(SystemApi& system, const std::string& folder,
                                   const std::string& name) {
    const std::optional<std::vector<std::string>> entries = system.hostListFolder(folder);
    if (!entries) return std::nullopt;
    std::optional<std::string> folded;
    for (const std::string& entry : *entries) {
        if (entry == name) return folder + "/" + entry;
        if (!folded && lowerAscii(entry) == lowerAscii(name)) folded = folder + "/" + entry;
    }
    return folded;
}

}  // namespace

std::string engineGamePart(SystemApi& system, const std::optional<std::string>& cfgHostPath,
                           const std::string& whyNoPath, GameNameBytes bytes) {
    const auto unknown = [](const std::string& why) {
        return " runs a game that cannot be told (" + why + ")";
    };
    if (!cfgHostPath) return unknown(whyNoPath);
    // As the session reads its own: a regular file of at most the bound, or nothing.
    const std::optional<HostFileRead> read = system.hostReadFile(*cfgHostPath, kMaxFileReadBytes);
    if (!read || read->cut) return unknown(*cfgHostPath + " cannot be read");
    std::map<std::string, std::string> pairs;
    parseMachineCfg(read->bytes, pairs);
    const std::string game = identifyGameIn(pairs);
    if (game == kGenericEngineName) return unknown(*cfgHostPath + " names no game");
    return " runs " + (bytes == GameNameBytes::CodePage ? codePageToUtf8(system, game) : game);
}

std::optional<std::string> prefixMachineCfg(SystemApi& system, const std::string& prefix,
                                            const std::string& windowsProgram) {
    // A program started by its host path (wine /games/ds/engine.exe) is where it says.
    if (windowsProgram.starts_with('/')) {
        return windowsProgram.substr(0, windowsProgram.rfind('/') + 1) + "machine.cfg";
    }
    const bool drive = windowsProgram.size() > 3 && windowsProgram[1] == ':' &&
                       (windowsProgram[2] == '\\' || windowsProgram[2] == '/') &&
                       ((windowsProgram[0] >= 'A' && windowsProgram[0] <= 'Z') ||
                        (windowsProgram[0] >= 'a' && windowsProgram[0] <= 'z'));
    if (!drive) return std::nullopt;
    std::vector<std::string> folders;
    std::string part;
    for (const char c : std::string_view(windowsProgram).substr(3)) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) folders.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part is the program; machine.cfg lies beside it.
    std::string base = prefix;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += "/dosdevices/" + lowerAscii(windowsProgram.substr(0, 2));
    std::string exact = base;
    for (const std::string& folder : folders) exact += "/" + folder;
    exact += "/machine.cfg";
    if (system.hostReadFile(exact, 0)) return exact;

    for (const std::string& folder : folders) {
        const std::optional<std::string> next = entryOf(system, base, folder);
        if (!next) return exact;
        base = *next;
    }
    return entryOf(system, base, "machine.cfg").value_or(exact);
}

std::optional<std::string> linuxMachineCfg(SystemApi& system, std::uint32_t pid,
                                           const std::string& argv0) {
    std::optional<std::string> program;
    if (argv0.starts_with('/')) {
        program = argv0;
    } else {
        program = system.hostLinkTarget("/proc/" + std::to_string(pid) + "/exe");
    }
    if (!program || !program->starts_with('/')) return std::nullopt;
    return program->substr(0, program->rfind('/') + 1) + "machine.cfg";
}
