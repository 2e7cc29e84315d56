#include "tests/cadastre/cadfile/fuzz/cadfile_fuzz.h"

#include "cadastre/cadfile/cadreader.h"
#include "cadastre/cadfile/cadzem.h"
#include "core/codepage.h"
#include "map/cadastre/afilec.h"
#include "mapio/cadmap/cadmap.h"
#include "tests/support/fuzzfolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::test {

namespace {

std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The reader keeps the document tables in the map's folder: one of the run's own.
const tfuzzfolder& Folder() {
    static const tfuzzfolder folder("cadfuzz");
    return folder;
}

// Reads the blocks of the file into the document, then writes the document as a cadastral
// map file, which must read back.
void ReadWriteAndReadBack(TinCadfile& reader, tafilec& doc) {
    reader.Silent = true;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        if (frame.message().empty()) std::abort(); // a refusal always says why
        return;
    }
    (void)reader.ReadBlocks();
    if (reader.Protocol().empty()) std::abort(); // the title line is always written
    reader.CloseText();
    tcadreadoptions options;
    options.FileName = "fuzz.A";
    const std::string written = WriteCadMap(doc);
    tafilec again(nullptr, tsinglerect{0, 0, 1000, 1000});
    const tcadmapresult second = ReadCadMap(again, written, options);
    if (!second.Ok) {
        std::fprintf(stderr, "written file refused: %s\n", Win1251ToUtf8(second.Message).c_str());
        std::abort();
    }
}

} // namespace

int FuzzCadFileReader(const uint8_t* data, size_t size) {
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    doc.SetFileName(Folder().File("fuzz.A"));
    TinCadfile reader(TinCadfile::Variant::ByExt, "fuzz.cad", Text(data, size), true, nullptr, &doc);
    ReadWriteAndReadBack(reader, doc);
    return 0;
}

int FuzzZemCadastre(const uint8_t* data, size_t size) {
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    doc.SetFileName(Folder().File("fuzz.A"));
    TinZemCadfile reader(Folder().File("fuzz.zem"), Text(data, size), nullptr, &doc);
    ReadWriteAndReadBack(reader, doc);
    return 0;
}

} // namespace qm::test
