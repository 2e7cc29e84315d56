// Entry point of the libFuzzer build of the cadastral map reader.
#include "tests/mapio/cadmap/fuzz/cadmap_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qm::test::FuzzCadMapReader(data, size);
}
