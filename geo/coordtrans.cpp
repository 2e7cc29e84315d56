#include "geo/coordtrans.h"

#include "geo/coordtransdata.h"
#include "geo/ellipsoid.h"

#include <cmath>
#include <stdexcept>

namespace qm {

namespace {

constexpr long double Unit = 100000.0L; // polynomial variables are in units of 100 km
constexpr long double WindowLimit = 10000000.0L;

// The Sofia system is 1950 zone 8 moved by these amounts.
constexpr long double SofiaShiftNorthing = -4680000.0L;
constexpr long double SofiaShiftEasting = -8400000.0L;

constexpr int SysK9 = 3, Sys1950Z8 = 4, Sys1950Z9 = 5, SysUtm34 = 8, SysUtm35 = 9, SysSofia = 10;

// One direction of a polynomial record: (northing, easting) -> (N', E').
bool EvalPolynomial(const tcoordtrans::Coefficients& cn, const tcoordtrans::Coefficients& ce, int terms,
                    long double inN, long double inE, long double outN, long double outE, double northing,
                    double easting, double& resN, double& resE) {
    const long double x = northing - inN;
    const long double y = easting - inE;
    if (terms == 3) {
        resN = static_cast<double>(outN + Unit * cn[0] + cn[1] * x + cn[2] * y);
        resE = static_cast<double>(outE + Unit * ce[0] + ce[1] * x + ce[2] * y);
        return true;
    }
    if (terms != 6 && terms != 10 && terms != 15) return false;
    const long double u = x / Unit;
    const long double v = y / Unit;
    const tcoordtrans::Coefficients t = tcoordtrans::Terms(u, v);
    long double sumN = 0, sumE = 0;
    for (int k = 0; k < terms; ++k) {
        sumN += cn[k] * t[k];
        sumE += ce[k] * t[k];
    }
    resN = static_cast<double>(outN + Unit * sumN);
    resE = static_cast<double>(outE + Unit * sumE);
    return true;
}

// Grid of one system -> geographic -> grid of another; both project on one ellipsoid.
bool ThroughGeographic(const Tprojection* from, const Tprojection* to, double northing, double easting, double& resN,
                       double& resE) {
    if (!from || !to || !from->ellipsoid || !to->ellipsoid) return false;
    const GeoPoint g = GridToGeo(*from->ellipsoid, from->mode, -1, from->zoneWidth, CoordZoneNumber(*from), easting,
                                 northing, from->k0);
    double centralMeridian = -1;
    int zone = CoordZoneNumber(*to);
    const GridPoint p =
        GeoToGrid(*from->ellipsoid, to->mode, centralMeridian, to->zoneWidth, zone, g.longitude, g.latitude, to->k0);
    resN = p.northing;
    resE = p.easting;
    return true;
}

void Mirror(tcoordtrans& reverse, const tcoordtrans& forward) {
    reverse.forwardNorthing = forward.inverseNorthing;
    reverse.forwardEasting = forward.inverseEasting;
    reverse.inverseNorthing = forward.forwardNorthing;
    reverse.inverseEasting = forward.forwardEasting;
    reverse.x0 = forward.X0;
    reverse.y0 = forward.Y0;
    reverse.X0 = forward.x0;
    reverse.Y0 = forward.y0;
    using W = tcoordtrans::Window;
    for (auto [mine, theirs] :
         {std::pair{W::WinSourceNorthing, W::WinTargetNorthing}, std::pair{W::WinSourceEasting, W::WinTargetEasting},
          std::pair{W::WinTargetNorthing, W::WinSourceNorthing}, std::pair{W::WinTargetEasting, W::WinSourceEasting}}) {
        reverse.windowMax[mine] = forward.windowMax[theirs];
        reverse.windowMin[mine] = forward.windowMin[theirs];
    }
    // The number of terms goes with the coefficients; the result is the same as with 15 terms,
    // since the unused coefficients are 0.
    reverse.terms = forward.terms;
    reverse.kind = forward.kind;
}

void PutStored(tcoordtrans& r, const StoredCoordRecord& s) {
    r.terms = s.terms;
    r.x0 = s.x0;
    r.y0 = s.y0;
    r.X0 = s.X0;
    r.Y0 = s.Y0;
    r.windowMin = s.windowMin;
    r.windowMax = s.windowMax;
    r.forwardNorthing = s.forwardNorthing;
    r.forwardEasting = s.forwardEasting;
    r.inverseNorthing = s.inverseNorthing;
    r.inverseEasting = s.inverseEasting;
    r.kind = tcoordtrans::KindPolynomial;
}

// 1970 K9 -> Sofia: the polynomial of 1970 K9 -> 1950 zone 8 with its output moved by the shift
// that makes Sofia coordinates of 1950 zone 8 ones.
void DeriveK9ToSofia(tcoordtrans& r, const tcoordtrans& k9To1950) {
    if (k9To1950.kind != tcoordtrans::KindPolynomial) return;
    const Tprojection* src = r.source;
    const Tprojection* tgt = r.target;
    r = k9To1950;
    r.source = src;
    r.target = tgt;
    r.X0 += SofiaShiftNorthing;
    r.Y0 += SofiaShiftEasting;
    r.windowMax[tcoordtrans::WinTargetNorthing] += SofiaShiftNorthing;
    r.windowMin[tcoordtrans::WinTargetNorthing] += SofiaShiftNorthing;
    r.windowMax[tcoordtrans::WinTargetEasting] += SofiaShiftEasting;
    r.windowMin[tcoordtrans::WinTargetEasting] += SofiaShiftEasting;
}

CoordTransTable& ProgramTable() {
    static CoordTransTable table;
    return table;
}

bool& ProgramTableBuilt() {
    static bool built = false;
    return built;
}

} // namespace

void tcoordtrans::Init(const Tprojection& src, const Tprojection& tgt) {
    source = &src;
    target = &tgt;
    x0 = y0 = X0 = Y0 = 0;
    forwardNorthing.fill(0);
    forwardEasting.fill(0);
    forwardNorthing[1] = 1;
    forwardEasting[2] = 1;
    inverseNorthing = forwardNorthing;
    inverseEasting = forwardEasting;
    windowMax.fill(WindowLimit);
    windowMin.fill(0);
    terms = MaxTerms;
    kind = src.ellipsoid != nullptr && src.ellipsoid == tgt.ellipsoid ? KindGeographic : KindNone;
    left = right = nullptr;
}

void tcoordtrans::SetChain(const tcoordtrans* l, const tcoordtrans* r) {
    if (kind != KindNone) return;
    kind = KindChain;
    left = l;
    right = r;
}

namespace {

// Either direction of a record: forward from source to target, or back from target to source
// (inverse coefficients, origins exchanged, a chain's links in reverse order).
bool Convert(const tcoordtrans& r, bool back, double northing, double easting, double& outNorthing,
             double& outEasting) {
    switch (r.kind) {
    case tcoordtrans::KindPolynomial:
        if (back)
            return EvalPolynomial(r.inverseNorthing, r.inverseEasting, r.terms, r.X0, r.Y0, r.x0, r.y0, northing,
                                  easting, outNorthing, outEasting);
        return EvalPolynomial(r.forwardNorthing, r.forwardEasting, r.terms, r.x0, r.y0, r.X0, r.Y0, northing, easting,
                              outNorthing, outEasting);
    case tcoordtrans::KindGeographic:
        return back ? ThroughGeographic(r.target, r.source, northing, easting, outNorthing, outEasting)
                    : ThroughGeographic(r.source, r.target, northing, easting, outNorthing, outEasting);
    case tcoordtrans::KindChain: {
        const tcoordtrans* first = back ? r.right : r.left;
        const tcoordtrans* second = back ? r.left : r.right;
        double n = 0, e = 0;
        if (!first || !second || !Convert(*first, back, northing, easting, n, e)) return false;
        return Convert(*second, back, n, e, outNorthing, outEasting);
    }
    default:
        return false;
    }
}

} // namespace

bool tcoordtrans::Transform(double northing, double easting, double& outNorthing, double& outEasting) const {
    return Convert(*this, false, northing, easting, outNorthing, outEasting);
}

bool tcoordtrans::TransformBack(double northing, double easting, double& outNorthing, double& outEasting) const {
    return Convert(*this, true, northing, easting, outNorthing, outEasting);
}

const tcoordtrans& CoordTransTable::Record(int source, int target) const {
    if (!ValidCoordSys(source) || !ValidCoordSys(target))
        throw std::out_of_range(std::string("conversion record ")
                                    .append(std::to_string(source))
                                    .append(" -> ")
                                    .append(std::to_string(target))
                                    .append(" outside -1..10"));
    return records_[source + 1][target + 1];
}

tcoordtrans& CoordTransTable::Record(int source, int target) {
    return const_cast<tcoordtrans&>(static_cast<const CoordTransTable&>(*this).Record(source, target));
}

void BuildCoordTransforms(CoordTransTable& table, std::span<const StoredCoordRecord> records) {
    for (int s = CoordSysFirst; s <= CoordSysLast; ++s)
        for (int t = CoordSysFirst; t <= CoordSysLast; ++t)
            table.Record(s, t).Init(CoordSystem(s), CoordSystem(t));

    for (const StoredCoordRecord& stored : records)
        if (IsStoredCoordPair(stored.source, stored.target))
            PutStored(table.Record(stored.source, stored.target), stored);
    DeriveK9ToSofia(table.Record(SysK9, SysSofia), table.Record(SysK9, Sys1950Z8));

    auto chain = [&](int s, int t, int via) {
        table.Record(s, t).SetChain(&table.Record(s, via), &table.Record(via, t));
    };
    chain(SysSofia, Sys1950Z9, Sys1950Z8);
    chain(Sys1950Z9, SysSofia, Sys1950Z8);
    chain(SysSofia, SysUtm35, SysK9);
    chain(SysUtm35, SysSofia, SysK9);

    for (int i = 0; i <= CoordSysLast; ++i)
        for (int j = 0; j < i; ++j)
            Mirror(table.Record(i, j), table.Record(j, i));

    // A chain converts only when both of its links do.
    for (int s = CoordSysFirst; s <= CoordSysLast; ++s)
        for (int t = CoordSysFirst; t <= CoordSysLast; ++t) {
            tcoordtrans& r = table.Record(s, t);
            if (r.kind == tcoordtrans::KindChain && (!r.left || !r.right || !r.left->Defined() || !r.right->Defined()))
                r.kind = tcoordtrans::KindNone;
        }
}

CoordInitReport InitCoordSystems(const std::filesystem::path& dataFile) {
    Ellipsoids();
    CoordTransData data = ReadCoordTransData(dataFile);
    BuildCoordTransforms(ProgramTable(), data.records);
    ProgramTableBuilt() = true;
    CoordInitReport report;
    report.recordsLoaded = static_cast<int>(data.records.size());
    report.problems = std::move(data.problems);
    return report;
}

const CoordTransTable& CoordTransforms() {
    if (!ProgramTableBuilt()) {
        BuildCoordTransforms(ProgramTable(), {});
        ProgramTableBuilt() = true;
    }
    return ProgramTable();
}

const CoordTransTable& ProjectionTable() {
    return CoordTransforms();
}

const tcoordtrans& CoordTransform(int source, int target) {
    return CoordTransforms().Record(source, target);
}

namespace {

// One pass of the WGS84 conversion through UTM zone `zone` (system `utm`): false when the record
// has no conversion or the UTM easting is implausible.
bool GeoThroughUtm(const CoordTransTable& table, int system, int utm, int zone, double easting, double northing,
                   GeoPoint& result) {
    double n = northing, e = easting;
    if (system != utm && !table.Record(system, utm).Transform(northing, easting, n, e)) return false;
    // Written so that an easting or northing that is no number (a damaged map) fails too.
    if (!(e >= 0 && e <= 1000000) || !std::isfinite(n)) return false;
    result = UtmToGeo(Ellipsoids()[EllWgs84], zone, e, n, 0.9996L);
    return true;
}

} // namespace

bool CoordSysToGeo(const CoordTransTable& table, int system, double easting, double northing, double& latitude,
                   double& longitude) {
    if (!ValidCoordSys(system) || system == CoordSysUndefined) return false;
    const int zone = system == SysUtm34 ? 34 : 35;
    const int utm = system == SysUtm34 ? SysUtm34 : SysUtm35;

    GeoPoint result;
    if (!GeoThroughUtm(table, system, utm, zone, easting, northing, result)) return false;

    // A plausible point of another system that comes out west of 24 E is computed once more
    // through zone 34. Only once: near 24 E the two zones can disagree on the side, and switching
    // back and forth would never end. When the second pass cannot be made (no record to zone 34,
    // or an implausible easting) the first pass's position stands.
    const bool plausible = result.longitude >= 22 && result.longitude <= 29;
    if (system != utm && plausible && result.longitude < 24) {
        GeoPoint west;
        if (GeoThroughUtm(table, system, SysUtm34, 34, easting, northing, west)) result = west;
    }
    latitude = result.latitude;
    longitude = result.longitude;
    return true;
}

bool CoordSysToGeo(int system, double easting, double northing, double& latitude, double& longitude) {
    return CoordSysToGeo(CoordTransforms(), system, easting, northing, latitude, longitude);
}

} // namespace qm
