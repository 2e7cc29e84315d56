// Conversion records between the coordinate systems and the 12 x 12 table of them, built once at
// start-up: stored polynomial records read from the program folder, conversions through
// geographic coordinates between zones of one ellipsoid, chains of two records, and mirrored
// reverse records. Also the conversion of a point of any system to WGS84 latitude and longitude.
//
// Points are passed in geodetic order, (northing, easting), as absolute coordinates in metres:
// callers add a document's reference point before converting and subtract the new one after.
// The table is built and read on the main thread only.
#pragma once

#include "geo/coordsys.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qm {

struct StoredCoordRecord;

// The conversion from a source system to a target system.
struct tcoordtrans {
    enum Kind : uint8_t { KindNone = 0, KindPolynomial = 1, KindGeographic = 2, KindChain = 3 };
    // Indices into the windows.
    enum Window { WinSourceNorthing = 0, WinSourceEasting = 1, WinTargetNorthing = 2, WinTargetEasting = 3 };
    static constexpr int MaxTerms = 15;
    using Coefficients = std::array<long double, MaxTerms>;

    const Tprojection* source = nullptr;
    const Tprojection* target = nullptr;
    long double x0 = 0, y0 = 0; // source origin (northing, easting), subtracted from the input
    long double X0 = 0, Y0 = 0; // target origin (northing, easting), added to the output
    // Polynomial coefficients over the terms 1, u, v, u2, v2, uv, u3, v3, u2v, uv2, u4, v4, u3v,
    // uv3, u2v2 (u of the northing, v of the easting, both in units of 100 000 m).
    Coefficients forwardNorthing{};
    Coefficients forwardEasting{};
    Coefficients inverseNorthing{};
    Coefficients inverseEasting{};
    // Range of points for which the record is valid, by Window index. The conversions do not test
    // it; the zone checks of the transformation dialogs do.
    std::array<long double, 4> windowMax{};
    std::array<long double, 4> windowMin{};
    int32_t terms = MaxTerms; // 3, 6, 10 or 15
    uint8_t kind = KindNone;
    const tcoordtrans* left = nullptr; // a chain runs left, then right
    const tcoordtrans* right = nullptr;

    // The identity polynomial with origins 0, the window 0..10 000 000, 15 terms; kind 2 when both
    // systems project on the same ellipsoid, otherwise 0.
    void Init(const Tprojection& src, const Tprojection& tgt);
    // Makes a record without a conversion into the chain (l, r); a record with one keeps it.
    void SetChain(const tcoordtrans* l, const tcoordtrans* r);

    // The polynomial terms at (u, v), in the order of the coefficients.
    static Coefficients Terms(long double u, long double v) {
        return {1,
                u,
                v,
                u * u,
                v * v,
                u * v,
                u * u * u,
                v * v * v,
                u * u * v,
                u * v * v,
                u * u * u * u,
                v * v * v * v,
                u * u * u * v,
                u * v * v * v,
                u * u * v * v};
    }

    // Whether the record converts at all (the "defined" flag).
    bool Defined() const { return kind != KindNone; }
    int SourceNumber() const { return source ? source->number : CoordSysUndefined; }
    int TargetNumber() const { return target ? target->number : CoordSysUndefined; }
    // The origins in the order the map model reads them: x0, y0, X0, Y0.
    long double e1() const { return x0; }
    long double e2() const { return y0; }
    long double e3() const { return X0; }
    long double e4() const { return Y0; }

    // Converts a point of the source system into the target system. Returns false, and leaves the
    // outputs as they were, when the record has no conversion (kind 0, a chain with a missing link
    // or an unsupported number of terms).
    [[nodiscard]] bool Transform(double northing, double easting, double& outNorthing, double& outEasting) const;
    // The inverse: a point of the target system back into the source system.
    [[nodiscard]] bool TransformBack(double northing, double easting, double& outNorthing, double& outEasting) const;
};

// The 12 x 12 table of records, indexed by source and target number (-1..10). The records of a
// chain point into the table, so it is neither copied nor moved.
class CoordTransTable {
public:
    CoordTransTable() = default;
    CoordTransTable(const CoordTransTable&) = delete;
    CoordTransTable& operator=(const CoordTransTable&) = delete;

    // Throws std::out_of_range for a number outside -1..10.
    const tcoordtrans& Record(int source, int target) const;
    tcoordtrans& Record(int source, int target);

private:
    std::array<std::array<tcoordtrans, CoordSysCount>, CoordSysCount> records_;
};

// Builds a table: every record initialised, the stored records (the pairs IsStoredCoordPair
// accepts) put in place, 1970 K9 -> Sofia derived from 1970 K9 -> 1950 zone 8, the chains through
// 1950 zone 8 and 1970 K9 to and from the Sofia system, and every record below the diagonal made
// the reverse of the one above it. A pair whose record was not supplied stays without conversion,
// and so does a chain with such a link.
void BuildCoordTransforms(CoordTransTable& table, std::span<const StoredCoordRecord> records);

// Name of the data file of stored records in the program folder.
inline constexpr const char* CoordTransFileName = "coordtrans.txt";

struct CoordInitReport {
    int recordsLoaded = 0;
    std::vector<std::string> problems; // Windows-1251, one line each
    bool ok() const { return problems.empty(); }
};

// Start-up: reads the stored records from dataFile and builds the program's table. A missing or
// faulty file is reported; the table is built from whatever records were sound.
[[nodiscard]] CoordInitReport InitCoordSystems(const std::filesystem::path& dataFile);

// The program's table (built without stored records when InitCoordSystems has not run).
const CoordTransTable& CoordTransforms();
// The same table under the name the map model uses.
const CoordTransTable& ProjectionTable();
// CoordTransforms().Record(source, target).
const tcoordtrans& CoordTransform(int source, int target);

// WGS84 latitude and longitude (degrees) of an absolute point (easting, northing) of system s,
// computed through UTM zone 35 (zone 34 for system 8); a point of another system that comes out
// between 22 E and 24 E is computed once more through zone 34, the first result standing when
// that second pass cannot be made. Writes the
// results and returns true on success; returns false and writes nothing when the system has no
// conversion to the UTM zone, the UTM easting falls outside 0..1 000 000 or the UTM point is not
// a finite number. Points of the 1950
// and 1930 systems and of the undefined system give false (they have no record to UTM 35).
[[nodiscard]] bool CoordSysToGeo(const CoordTransTable& table, int system, double easting, double northing,
                                 double& latitude, double& longitude);
[[nodiscard]] bool CoordSysToGeo(int system, double easting, double northing, double& latitude, double& longitude);

} // namespace qm
