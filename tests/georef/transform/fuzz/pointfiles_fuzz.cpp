/*
 * Feeds one input to five readers, each with a fresh list, then converts what was read towards two
 * systems and writes it in five formats. A broken rule ends the process through Broken, which a
 * fuzzer and the replay test both notice.
 */
#include "tests/georef/transform/fuzz/pointfiles_fuzz.h"

#include "georef/transform/pointfiles.h"
#include "georef/transform/pointgrid.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "point files: %s\n", what);
    std::abort();
}

} // namespace

int FuzzPointFiles(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (tpointreader reader : {prTable, prGarmin, prWaypointPlus, prLeica, prBoif}) {
        tpointlist list;
        // The marker shows whether a refused read touched the list.
        list.Grid.SetCell(pcNumber, 1, "kept");
        if (!ReadPointText(list, reader, bytes, "fuzz.txt").ok()) {
            if (list.Grid.RowCount() != 2 || list.Grid.Cell(pcNumber, 1) != "kept")
                Broken("a failing reader changed the list");
            continue;
        }
        if (list.Grid.RowCount() < 2) Broken("a grid without a row");
        // Both passes share one list, so the second starts from whatever the first left.
        for (int target : {9, 3}) {
            list.Source = 8;
            list.Target = target;
            list.ConvertPoints();
            for (tpointwriter writer : {pwTable, pwWaypointPlus, pwLeica, pwBoif, pwWpt}) {
                const Result<tpointwrite> written = WritePointText(list, writer);
                if (!written.ok()) continue;
                const std::string& out = written.value().bytes;
                // An empty file passes; the size test keeps size() - 2 from wrapping on one byte.
                if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0))
                    Broken("a written file whose last line does not end in CR LF");
            }
        }
    }
    return 0;
}

} // namespace qm::test
