// Entry point of the libFuzzer build of the ZEM reader.
#include "tests/mapio/zem/fuzz/zem_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::test::FuzzZemReader(data, size);
}
