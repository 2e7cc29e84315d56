/*
 * Runs one input through the reader twice: record by record with ReadShpRecords, then as a whole
 * import into a new tafile. A refused input is a normal outcome; only a broken promise about the
 * data handed on aborts.
 */
#include "tests/mapio/shp/fuzz/shp_fuzz.h"

#include "core/pointregistry.h"
#include "map/forest/afile.h"
#include "mapio/shp/shpreader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzShpReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Summed over all records. A point takes two 8-byte doubles, so 48 bytes allow 3 points and a
    // fourth aborts.
    size_t seen = 0;
    (void)ReadShpRecords(bytes, "fuzz.shp", -1, [&](const tshprecord& rec) {
        for (const tdring& part : rec.Parts) {
            seen += part.size();
            for (const tdpoint& p : part)
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
                    std::fprintf(stderr, "a coordinate that is not a number was handed on\n");
                    std::abort();
                }
        }
        // A record cannot hold more points than its bytes.
        if (seen * 16 > size) {
            std::fprintf(stderr, "more points than bytes\n");
            std::abort();
        }
        return true;
    });
    tafile doc(nullptr);
    doc.CoordSystem = 9;
    const int32_t before = doc.Points->Count();
    tshpimport options;
    options.ShpSystem = 3;
    Result<tshpimportresult> r = ImportShapeBytes(doc, bytes, "fuzz.shp", 1000, options);
    // Points the document held beforehand are subtracted; storing more than the result counts is
    // accepted.
    if (r.ok() && doc.Points->Count() - before < r.value().Points) {
        std::fprintf(stderr, "points counted that were not stored\n");
        std::abort();
    }
    return 0;
}

} // namespace qm::test
