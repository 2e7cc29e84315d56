/*
 * Feeds arbitrary bytes to the coefficient parser and stops the process at the first broken
 * promise. The parsed problems and records are checked first, and only then are the records built
 * into a table whose conversions are run. A rejected input is a normal outcome, so bytes that
 * yield only problems still pass.
 */
#include "tests/geo/fuzz/coordtransdata_fuzz.h"

#include "geo/coordtrans.h"
#include "geo/coordtransdata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

namespace {

// Aborts rather than returning an error, so a failed check ends the run like a crash, in builds
// with NDEBUG too.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "coordinate coefficients: %s\n", what);
    std::abort();
}

template <typename Values> bool AllFinite(const Values& values) {
    for (const long double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

void CheckRecord(const StoredCoordRecord& r) {
    if (!IsStoredCoordPair(r.source, r.target)) Broken("a record of a pair that takes none");
    if (r.terms != 3 && r.terms != 6 && r.terms != 10 && r.terms != 15) Broken("a record with another number of terms");
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.X0) || !std::isfinite(r.Y0) ||
        !AllFinite(r.windowMin) || !AllFinite(r.windowMax) || !AllFinite(r.forwardNorthing) ||
        !AllFinite(r.forwardEasting) || !AllFinite(r.inverseNorthing) || !AllFinite(r.inverseEasting))
        Broken("a record with a value that is no number");
    // The finite check must come first: a comparison with NaN is false, so a NaN bound would pass
    // here. Equal bounds are accepted.
    for (size_t i = 0; i < r.windowMin.size(); ++i)
        if (r.windowMin[i] > r.windowMax[i]) Broken("a window upside down");
}

} // namespace

int FuzzCoordTransData(const uint8_t* data, size_t size) {
    const CoordTransData read =
        ParseCoordTransData(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    for (const std::string& problem : read.problems)
        if (!problem.starts_with("fuzz.txt, ")) Broken("a problem that names no file and line");
    // Each record is compared with the earlier ones only, record 2 with 0 and 1. Direction counts:
    // 0 to 4 and 4 to 0 are different pairs.
    for (size_t i = 0; i < read.records.size(); ++i) {
        CheckRecord(read.records[i]);
        for (size_t j = 0; j < i; ++j)
            if (read.records[j].source == read.records[i].source && read.records[j].target == read.records[i].target)
                Broken("a pair taken twice");
    }
    CoordTransTable table;
    BuildCoordTransforms(table, read.records);
    // Both indices start at -1, so lookups below the first system are exercised too. The converted
    // values are discarded; only completing the calls matters.
    for (int source = -1; source < CoordSysCount - 1; ++source)
        for (int target = -1; target < CoordSysCount - 1; ++target) {
            const tcoordtrans& record = table.Record(source, target);
            double northing = 0, easting = 0;
            (void)record.Transform(4698733.1197, 8500000.0, northing, easting);
            (void)record.TransformBack(4698733.1197, 8500000.0, northing, easting);
        }
    return 0;
}

} // namespace qm::test
