#include "tests/map/nomenclature/fuzz/nomfile_fuzz.h"

#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

namespace {

// The file of the tables that a written file reads back into; aborts when it is refused.
std::string WrittenAgain(const std::string& written) {
    tnomtables tables;
    BuildNomDefaults(tables);
    const Status read = ParseNomenclature(written, tables, "fuzz.nom");
    if (!read.ok()) {
        std::fprintf(stderr, "written file refused: %s\n", read.message().c_str());
        std::abort();
    }
    return FormatNomenclature(tables, 10000);
}

} // namespace

int FuzzNomFileReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The thematic-map blocks are read from any file; each class read has its number.
    for (const tnomthematicblock& block : ParseNomThematicBlocks(bytes))
        for (const auto& [number, c] : block.Classes)
            if (number == 0 || number == -1) std::abort();
    tnomtables tables;
    BuildNomDefaults(tables);
    const Status read = ParseNomenclature(bytes, tables, "fuzz.nom");
    if (!read.ok()) {
        if (read.message().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    // A written file reads back into tables that write the same file. What a file of an
    // older version holds and the current version does not read back (the pens, the
    // two-column numbers of old text names) goes with the first writing.
    std::string written = FormatNomenclature(tables, 10000);
    const size_t eol = bytes.find_first_of("\r\n");
    if (NomFileVersion(bytes.substr(0, eol)) < "V3.00") written = WrittenAgain(written);
    if (WrittenAgain(written) != written) {
        std::fprintf(stderr, "written file reads back otherwise\n");
        std::abort();
    }
    return 0;
}

} // namespace qm::test
