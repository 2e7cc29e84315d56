/*
 * Reads arbitrary bytes as a map, writes the accepted document out and reads that back, aborting
 * the process so that the fuzzer records a failure.
 */
#include "tests/mapio/forestmap/fuzz/forestmap_fuzz.h"

#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzForestMapReader(const uint8_t* data, size_t size) {
    // Length comes from size, so embedded zero bytes and empty input reach the reader unchanged.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tmapreadoptions options;
    options.FileName = "fuzz.A";
    tafile doc(nullptr);
    const Result<tmapfilereport> first = ReadForestMap(doc, bytes, options);
    if (!first.ok()) {
        if (first.status().message().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const std::string written = WriteForestMap(doc);
    // A separate document keeps state from the first read out of the second.
    tafile again(nullptr);
    const Result<tmapfilereport> second = ReadForestMap(again, written, options);
    if (!second.ok()) {
        std::fprintf(stderr, "written file refused: %s\n", second.status().message().c_str());
        std::abort();
    }
    return 0;
}

} // namespace qm::test
