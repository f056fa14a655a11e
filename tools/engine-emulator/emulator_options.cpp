/*
 * Turns the emulator's arguments into an EmulatorOptions, one pass from left to right. Each turn
 * of the loop reads one option; those that take a value consume the next argument through
 * needValue or needNumber, which share the loop index and `error` with the loop. The first
 * argument that cannot be understood ends the parse with no value and a message in `error`. The
 * mapping size is checked once the loop is over, so the order of the options does not matter to
 * it.
 */
#include "tools/engine-emulator/emulator_options.h"

#include <charconv>

#include "wire/shared_memory_block.h"

// main prints this for --help and after a parse error. The parser itself does not know --help:
// main handles it when it is the sole argument, and anywhere else it is an unknown option.
const char* const kEmulatorUsage =
    "usage: engine-emulator [--help | options]\n"
    "Creates a game's IPC objects like the engine, prints \"ready\" and answers requests\n"
    "until standard input closes.\n"
    "  --game NAME            game whose objects are made (default Docking Station)\n"
    "  --size BYTES           size of the mapping, header included (default 1048576)\n"
    "  --without OBJECT       leave out mutex, request, result or mem (repeatable)\n"
    "  --deny OBJECT          make mutex, request, result, mem or process (or all)\n"
    "                         with an empty DACL, so that nobody may open it (repeatable)\n"
    "  --magic TEXT           write these four bytes instead of c2e@\n"
    "  --pid N                name process N in the header\n"
    "  --buffer-size N        write N as bufferSize\n"
    "  --never-answer         take requests and never answer them\n"
    "  --die-on-request       end the process when a request comes\n"
    "  --reply TEXT           answer this text to every request\n"
    "  --code N               answer this result code to every request\n"
    "  --reply-data-size N    write N as the reply's dataSize\n"
    "  --abandon-mutex        a thread takes the mutex and ends without releasing it\n"
    "  --log-requests         print a line \"request\" for each request taken\n";

namespace {

// One template serves unsigned and signed targets: "-1" is accepted for the int32 of --code and
// refused for the uint32 options.
template <typename Number>
bool parseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be one decimal number. "12x" leaves ptr short of end, and 4294967296
    // sets ec for a uint32, so both are refused.
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::optional<EmulatorOptions> parseEmulatorOptions(const std::vector<std::string>& arguments,
                                                    std::string& error) {
    EmulatorOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Read ahead for every option, even a plain flag. The flag ignores it and leaves i alone,
        // so the same text is then read as the next option.
        const std::string value = hasValue ? arguments[i + 1] : std::string();
        // Steps i past the value, so the loop does not take it for an option. The value may itself
        // begin with dashes: "--game --size" names the game "--size". Callers must return at once
        // on false, as `error` is already set.
        auto needValue = [&]() {
            if (!hasValue) error = option + " needs a value";
            ++i;
            return hasValue;
        };
        // Parses into a local first, so a failed parse leaves the target as it was. The reference
        // is stripped from the type because decltype of an auto& parameter is a reference.
        auto needNumber = [&](auto& target) {
            if (!needValue()) return false;
            std::remove_reference_t<decltype(target)> number{};
            if (!parseNumber(value, number)) {
                error = option + ": not a number: " + value;
                return false;
            }
            target = number;
            return true;
        };

        if (option == "--game") {
            if (!needValue()) return std::nullopt;
            options.game = value;
        } else if (option == "--size") {
            if (!needNumber(options.mappingSize)) return std::nullopt;
        } else if (option == "--without") {
            if (!needValue()) return std::nullopt;
            // Each use sets one more flag and clears none, so repeated --without options add up.
            if (value == "mutex")
                options.withoutMutex = true;
            else if (value == "request")
                options.withoutRequest = true;
            else if (value == "result")
                options.withoutResult = true;
            else if (value == "mem")
                options.withoutMapping = true;
            else {
                error = "--without: no such object: " + value;
                return std::nullopt;
            }
        } else if (option == "--deny") {
            if (!needValue()) return std::nullopt;
            // These tests are separate ifs, not an else chain, so that "all" can set the five
            // flags in one go; a single name sets just its own.
            const bool all = value == "all";
            if (all || value == "mutex") options.denyMutex = true;
            if (all || value == "request") options.denyRequest = true;
            if (all || value == "result") options.denyResult = true;
            if (all || value == "mem") options.denyMapping = true;
            if (all || value == "process") options.denyProcess = true;
            // With no else chain to catch an unknown name, it has to be ruled out explicitly. A
            // new object name must be added here as well as above.
            if (!all && value != "mutex" && value != "request" && value != "result" &&
                value != "mem" && value != "process") {
                error = "--deny: no such object: " + value;
                return std::nullopt;
            }
        } else if (option == "--magic") {
            if (!needValue()) return std::nullopt;
            // Exactly four, because main loads these bytes as one 32-bit header field.
            if (value.size() != 4) {
                error = "--magic needs exactly four bytes";
                return std::nullopt;
            }
            options.magic = value;
        } else if (option == "--pid") {
            // Goes through a plain integer because the option field is a std::optional, which
            // from_chars cannot fill. The field stays empty unless the option is given, and main
            // then uses the real process id.
            std::uint32_t pid = 0;
            if (!needNumber(pid)) return std::nullopt;
            options.processId = pid;
        } else if (option == "--buffer-size") {
            std::uint32_t size = 0;
            if (!needNumber(size)) return std::nullopt;
            options.bufferSize = size;
        } else if (option == "--never-answer") {
            options.neverAnswer = true;
        } else if (option == "--log-requests") {
            options.logRequests = true;
        } else if (option == "--die-on-request") {
            options.dieOnRequest = true;
        } else if (option == "--reply") {
            if (!needValue()) return std::nullopt;
            options.reply = value;
        } else if (option == "--code") {
            std::int32_t code = 0;
            if (!needNumber(code)) return std::nullopt;
            options.resultCode = code;
        } else if (option == "--reply-data-size") {
            std::uint32_t size = 0;
            if (!needNumber(size)) return std::nullopt;
            options.replyDataSize = size;
        } else if (option == "--abandon-mutex") {
            options.abandonMutex = true;
        } else {
            error = "unknown option: " + option;
            return std::nullopt;
        }
    }
    // main subtracts the header size from this unsigned number to get the data capacity, and a
    // smaller mapping would wrap around to a huge one. A size of 24 passes and leaves no data
    // bytes; 23 is refused.
    if (options.mappingSize < CreatureConnection::kBlockHeaderSize) {
        error = "--size must leave room for the 24-byte header";
        return std::nullopt;
    }
    return options;
}
