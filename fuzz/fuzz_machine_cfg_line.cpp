// One line of machine.cfg through the line parser: the input's bytes as a line, which
// must parse consistently, and a line built from parts in one of the forms of the
// format, which must yield exactly the pair its parts give.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/machine_cfg.h"
#include "fuzz/cfg_line_builder.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes), size);
    std::string key;
    std::string value;
    if (parseCfgLine(raw, key, value)) {
        // The key is what stands between the first two quotes.
        FUZZ_CHECK(key.find('"') == std::string::npos);
        FUZZ_CHECK(key.size() + value.size() + 2 <= raw.size());
    }

    FuzzedDataProvider input(bytes, size);
    const cfgfuzz::BuiltLine built = cfgfuzz::buildLine(input, 64);
    const bool yielded = parseCfgLine(built.line, key, value);
    FUZZ_CHECK(yielded == built.pair.has_value());
    if (yielded) {
        FUZZ_CHECK(key == built.pair->first);
        FUZZ_CHECK(value == built.pair->second);
    }
    return 0;
}
