#include "tests/cadastre/cadfile/fuzz/cadfile_fuzz.h"

#include "cadastre/cadfile/cadreader.h"
#include "core/codepage.h"
#include "map/cadastre/afilec.h"
#include "mapio/cadmap/cadmap.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzCadFileReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    TinCadfile reader(TinCadfile::Variant::ByExt, "fuzz.cad", bytes, true, nullptr, &doc);
    reader.Silent = true;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        if (frame.message().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    (void)reader.ReadBlocks();
    if (reader.Protocol().empty()) std::abort(); // the title line is always written
    tcadreadoptions options;
    options.FileName = "fuzz.A";
    const std::string written = WriteCadMap(doc);
    tafilec again(nullptr, tsinglerect{0, 0, 1000, 1000});
    const tcadmapresult second = ReadCadMap(again, written, options);
    if (!second.Ok) {
        std::fprintf(stderr, "written file refused: %s\n", Win1251ToUtf8(second.Message).c_str());
        std::abort();
    }
    return 0;
}

} // namespace qm::test
