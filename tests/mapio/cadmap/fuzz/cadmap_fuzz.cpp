/*
 * Runs one input through the cadastral map reader and writer, and calls abort when a rule is
 * broken, so that the fuzzing engine counts it as a crash. A refused input returns 0 after its
 * result is checked and never reaches the writer.
 */
#include "tests/mapio/cadmap/fuzz/cadmap_fuzz.h"

#include "map/cadastre/afilec.h"
#include "mapio/cadmap/cadmap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::test {

int FuzzCadMapReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tcadreadoptions options;
    options.FileName = "fuzz.A";
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    const tcadmapresult first = ReadCadMap(doc, bytes, options);
    if (!first.Ok) {
        if (first.Message.empty()) std::abort();           // a refusal always says why
        if (!first.Refused && !doc.ReadOnly) std::abort(); // a part read is never saved over the file
        return 0;
    }
    const std::string written = WriteCadMap(doc);
    tafilec again(nullptr, tsinglerect{0, 0, 1000, 1000});
    const tcadmapresult second = ReadCadMap(again, written, options);
    if (!second.Ok) {
        std::fprintf(stderr, "written file refused: %s\n", second.Message.c_str());
        std::abort();
    }
    // Compared with the first output, not the input, because reading may change what it takes,
    // such as dropping a repeated vertex.
    if (WriteCadMap(again) != written) {
        std::fprintf(stderr, "written file read and written again differs\n");
        std::abort();
    }
    return 0;
}

} // namespace qm::test
