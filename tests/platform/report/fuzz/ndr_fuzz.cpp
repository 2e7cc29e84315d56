/*
 * Reads any bytes as a snapshot and aborts if an accepted one writes back differently or a refusal
 * has no message.
 */
#include "tests/platform/report/fuzz/ndr_fuzz.h"

#include "platform/report/ndrfile.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzNdrReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Result<tpagestream> read = ReadNdrBytes(bytes, "fuzz.ndr");
    // ok() comes first, so value() is taken only from an accepted snapshot.
    if (read.ok() && NdrBytes(read.value()) != bytes) {
        std::fprintf(stderr, "an accepted snapshot does not write back to its bytes\n");
        std::abort();
    }
    if (!read.ok() && read.status().message().empty()) {
        std::fprintf(stderr, "a refused snapshot without a message\n");
        std::abort();
    }
    return 0;
}

} // namespace qm::test
