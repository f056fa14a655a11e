// One line of machine.cfg, any bytes, through the line parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/machine_cfg.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(bytes), size);
    std::string key;
    std::string value;
    if (parseCfgLine(line, key, value)) {
        // The key is what stands between the first two quotes.
        FUZZ_CHECK(key.find('"') == std::string::npos);
        FUZZ_CHECK(key.size() + value.size() + 2 <= line.size());
    }
    return 0;
}
