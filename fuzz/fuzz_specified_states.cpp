// A state of the model from bytes: one byte for each axis of the generated states, and the
// rest as more lines of the engine's machine.cfg. A runner that searches beyond the
// session shows exactly what one that does not shows, since the state holds nothing
// beyond it: the report, the window's rows and boxes, --check and the JSON document.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tests/support/generated_states.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const generated::State state = generated::stateFromBytes(data, size);
    const std::size_t used = size < generated::kAxisCount ? size : generated::kAxisCount;
    const std::string cfgTail(reinterpret_cast<const char*>(data) + used, size - used);
    const std::optional<std::string> difference =
        generated::firstDifference(generated::shownBy(state, BeyondSessionSearch::On, cfgTail),
                                   generated::shownBy(state, BeyondSessionSearch::Off, cfgTail));
    if (difference) {
        std::fprintf(stderr, "state: %s\n%s\n", generated::describe(state).c_str(),
                     difference->c_str());
    }
    FUZZ_CHECK(!difference);
    return 0;
}
