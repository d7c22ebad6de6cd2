// The libFuzzer target of one reader: KELVANE_FUZZ_CHECK names its entry in entries.h. A fault
// that the entry finds stops the run like a crash, so that libFuzzer keeps the input.
#include "entries.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = KELVANE_FUZZ_CHECK(std::span<const uint8_t>(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
