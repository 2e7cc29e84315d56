#include "tests/mapio/forestmap/fuzz/forestmap_fuzz.h"

#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzForestMapReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tmapreadoptions options;
    options.FileName = "fuzz.A";
    tafile doc(nullptr);
    const tmapfileresult first = ReadForestMap(doc, bytes, options);
    if (!first.Ok) {
        if (first.Message.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const std::string written = WriteForestMap(doc);
    tafile again(nullptr);
    const tmapfileresult second = ReadForestMap(again, written, options);
    if (!second.Ok) {
        std::fprintf(stderr, "written file refused: %s\n", second.Message.c_str());
        std::abort();
    }
    return 0;
}

} // namespace qm::test
