// Entry point of the libFuzzer build of the forest map reader.
#include "tests/mapio/forestmap/fuzz/forestmap_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::test::FuzzForestMapReader(data, size);
}
