/*
 * Turns the peer's arguments into a HostileOptions in two stages. The loop reads each option, with
 * its value where it takes one, and stops at the first it cannot understand. The checks after it
 * compare options with each other, which has to wait until all are read because they may come in
 * any order. The rest of the program relies on those checks, for example when it uses the file
 * path for a cut without testing it again.
 */
#include "tools/hostile-peer/hostile_options.h"

#include <charconv>

const char* const kHostileUsage =
    "usage: hostile-peer [--help | options]\n"
    "Creates a game's IPC objects with a block that faults when read, prints \"ready\" and\n"
    "answers requests without touching the block until standard input closes.\n"
    "  --game NAME            game whose objects are made (default Docking Station)\n"
    "  --size BYTES           size of the mapping, header included (default 65536)\n"
    "  --file PATH            back the block with this file (created; removed at the end)\n"
    "  --cut WHEN             cut that file to 0 bytes (from the Linux side, under Wine):\n"
    "                         start (before \"ready\"), request (when the first request\n"
    "                         comes) or command (when standard input says \"cut\")\n"
    "  --reserve-only         only reserve the block's pages (SEC_RESERVE)\n"
    "  --commit BYTES         with --reserve-only: commit the first BYTES, header included\n";

namespace {

// Accepts only a complete decimal number that fits 32 bits: "", "-1", "64k" and 4294967296 are all
// refused.
bool parseNumber(const std::string& text, std::uint32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::optional<HostileOptions> parseHostileOptions(const std::vector<std::string>& arguments,
                                                  std::string& error) {
    HostileOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // An option that takes a value must be listed here as well as handled below; otherwise its
        // value stays empty and the next argument is read as an option.
        const bool takesValue = option == "--game" || option == "--size" || option == "--file" ||
                                option == "--cut" || option == "--commit";
        if (takesValue && i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        // The check above guarantees that a next argument exists. Moving i here keeps the loop
        // from reading the value as an option.
        const std::string value = takesValue ? arguments[++i] : std::string();
        if (option == "--game") {
            options.game = value;
        } else if (option == "--size" || option == "--commit") {
            std::uint32_t number = 0;
            if (!parseNumber(value, number)) {
                error = option + ": not a number: " + value;
                return std::nullopt;
            }
            (option == "--size" ? options.size : options.commit) = number;
        } else if (option == "--file") {
            options.file = value;
        } else if (option == "--cut") {
            if (value == "start") {
                options.cut = HostileOptions::Cut::AtStart;
            } else if (value == "request") {
                options.cut = HostileOptions::Cut::OnRequest;
            } else if (value == "command") {
                options.cut = HostileOptions::Cut::OnCommand;
            } else {
                error = "--cut: start, request or command, not " + value;
                return std::nullopt;
            }
        } else if (option == "--reserve-only") {
            options.reserveOnly = true;
        } else {
            error = "unknown option: " + option;
            return std::nullopt;
        }
    }
    // Equal means both were given or neither was. Exactly one must be chosen, since it decides how
    // the block is made.
    if (options.file.has_value() == options.reserveOnly) {
        error = "give either --file or --reserve-only";
        return std::nullopt;
    }
    // Cutting shortens the backing file, so a reserved block has nothing to cut.
    if (options.cut != HostileOptions::Cut::Never && !options.file) {
        error = "--cut needs --file";
        return std::nullopt;
    }
    // The committed bytes are the first part of the mapping; committing all of it, with both
    // numbers equal, is allowed.
    if (options.commit > options.size) {
        error = "--commit cannot exceed --size";
        return std::nullopt;
    }
    return options;
}
