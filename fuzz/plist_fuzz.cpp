// libFuzzer entry for fuzz::plist (fuzz/fuzz_targets.h); built by the "fuzz" preset, run by scripts/fuzz.sh.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::plist(data, size);
    return 0;
}
