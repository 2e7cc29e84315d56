// Entry point of the libFuzzer build of one fuzz target: QM_FUZZ_HEADER names the header
// that declares it and QM_FUZZ_TARGET the function (see qm_fuzzer in tests/CMakeLists.txt).
#include QM_FUZZ_HEADER

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return QM_FUZZ_TARGET(data, size);
}
