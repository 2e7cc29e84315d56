/*
 * Plans which pairs of systems get a stored record, fits them, measures them and writes them as
 * text. Plans names the area of each pair, FitRecords turns it into a source and a target window
 * and fits both directions on the points falling in either, and MeasureRecords fills in the
 * residuals through the program's own conversion table. CoordTransText prints the result, so it
 * has to run after MeasureRecords. Points marked as held out help to shape the windows but stay
 * out of the stored coefficients. The Sofia shift is a fixed record that joins the fitted ones in
 * the table and in the text.
 */
#include "tools/coordfit/records.h"

#include "geo/ellipsoid.h"
#include "tools/coordfit/polyfit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace qm::coordfit {

namespace {

// The 1930 system jumps between the last control point of its west part (GRS80 longitude
// 25.4919) and the first of its east part (25.4987); windows towards it keep a further 0.01
// degrees (some 800 m) away from there.
constexpr double JumpWestLimit = 25.4819;
constexpr double JumpEastLimit = 25.5087;

// The names follow the system numbers, so their order is part of the contract. The strings are
// static and the pointer can be kept; a number outside 0..10 gives "?".
const char* SystemName(int n) {
    static const char* const names[SystemCount] = {
        "1970 K3",     "1970 K5",     "1970 K7", "1970 K9", "1950 zone 8", "1950 zone 9",
        "1930 zone 8", "1930 zone 9", "UTM 34",  "UTM 35",  "Sofia",
    };
    return n >= 0 && n < SystemCount ? names[n] : "?";
}

int Zone1970(int n) {
    return 3 + 2 * n; // K3, K5, K7, K9
}

// The zone number is captured by value, so the predicate stays valid after this call returns. A
// point whose zone is unknown (0) matches no system, since the zones compared are 3, 5, 7 and 9.
std::function<bool(const ControlPoint&)> OwnZone(int system) {
    return [zone = Zone1970(system)](const ControlPoint& p) { return p.zone1970 == zone; };
}

// The arguments go to snprintf unchecked: long double needs an L in the pattern and a std::string
// must be passed as c_str(). One call yields at most 255 characters, so long text is built from
// several calls.
std::string Format(const char* pattern, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

// Used for the low edges, with Up for the high ones, so that rounding cannot push a bounding point
// out of its own window: 4618984.3394 goes down to .339 as a minimum and up to .340 as a maximum.
double Down(double v) {
    return std::floor(v * 1000) / 1000;
}
double Up(double v) {
    return std::ceil(v * 1000) / 1000;
}

// The bounding rectangle of the points in system n, rounded outwards to the millimetre.
Window Bounds(const std::vector<const ControlPoint*>& points, int n) {
    // Starting from reversed extremes lets the first point set all four edges. The list must
    // therefore hold at least one point; FitRecords makes sure of that before it calls.
    Window w{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
             std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const ControlPoint* p : points) {
        w.minN = std::min(w.minN, p->at[n].northing);
        w.minE = std::min(w.minE, p->at[n].easting);
        w.maxN = std::max(w.maxN, p->at[n].northing);
        w.maxE = std::max(w.maxE, p->at[n].easting);
    }
    return {Down(w.minN), Down(w.minE), Up(w.maxN), Up(w.maxE)};
}

// A point in either window is enough, because the record serves both directions and each has to
// hold over its own source window. The pointers lead into set.points, so the set must outlive them
// and not be changed meanwhile.
std::vector<const ControlPoint*> InWindows(const ControlSet& set, int s, int t, const Window& sw, const Window& tw) {
    std::vector<const ControlPoint*> out;
    for (const ControlPoint& p : set.points)
        if (sw.Contains(p.at[s]) || tw.Contains(p.at[t])) out.push_back(&p);
    return out;
}

// Longitudes (GRS80 degrees) of points of a system, near enough to keep a window clear of the
// 1930 jump: the 1970 and 1950 systems through a polynomial to UTM 35 fitted on every control
// point (decimetres off), the 1930 systems through their own projection (the datum moves
// longitudes by less than 0.003 degrees).
class Longitudes {
public:
    // Fits the six polynomials once, for reuse in the many lookups of ClearOfJump. Held-out points
    // take part as well, which does not spoil their role as a check, because these polynomials
    // only place windows and do not reach a stored record. The set needs at least 15 points, or
    // FitPolynomial throws.
    explicit Longitudes(const ControlSet& set) {
        std::vector<PointPair> pairs;
        std::vector<GridXY> from, to;
        for (int s = 0; s <= 5; ++s) {
            pairs.clear();
            from.clear();
            to.clear();
            for (const ControlPoint& p : set.points) {
                pairs.push_back({p.at[s], p.at[9]});
                from.push_back(p.at[s]);
                to.push_back(p.at[9]);
            }
            toUtm35_[s] = FitPolynomial(pairs, RoundedMean(from), RoundedMean(to));
        }
    }

    // Takes systems 0 to 9. The Sofia system (10) has no polynomial here, and the at() below
    // throws std::out_of_range for it. Note the argument order: the projection functions take
    // easting first, while Transform takes northing first.
    double Of(int system, const GridXY& p) const {
        const Tellipsoid& ell = Ellipsoids()[system == 6 || system == 7 ? EllHayford : EllWgs84];
        if (system == 6 || system == 7)
            return GridToGeo(ell, ProjModeGaussKrueger, -1, 3, system == 6 ? 8 : 9, p.easting, p.northing, 0.9999L)
                .longitude;
        if (system == 8 || system == 9)
            return UtmToGeo(ell, system == 8 ? 34 : 35, p.easting, p.northing, 0.9996L).longitude;
        const PolynomialFit& f = toUtm35_.at(static_cast<size_t>(system));
        // A temporary record with just the forward half filled in, so that the polynomial is
        // evaluated by the same code as the stored conversions.
        tcoordtrans t;
        t.kind = tcoordtrans::KindPolynomial;
        t.x0 = f.x0;
        t.y0 = f.y0;
        t.X0 = f.X0;
        t.Y0 = f.Y0;
        t.forwardNorthing = f.northing;
        t.forwardEasting = f.easting;
        double n = 0, e = 0;
        if (!t.Transform(p.northing, p.easting, n, e)) return 0;
        return UtmToGeo(ell, 35, e, n, 0.9996L).longitude;
    }

private:
    std::array<PolynomialFit, 6> toUtm35_{};
};

// Shrinks a window of system n until all of it lies on one side of the 1930 jump, with room to
// spare: the edge that reaches furthest across moves in by 200 m at a time.
Window ClearOfJump(Window w, int n, char side, const Longitudes& lon, const std::string& pair) {
    // Measured in degrees past the limit of the wanted side. For 'W' a longitude of 25.49 gives
    // 0.0081, too far east; for 'E' 25.50 gives 0.0087, too far west, and 25.52 gives -0.0113,
    // which is clear.
    auto across = [&](const GridXY& p) {
        const double l = lon.Of(n, p);
        return side == 'W' ? l - JumpWestLimit : JumpEastLimit - l; // > 0: too near or across
    };
    constexpr int Samples = 64;
    // One edge moves 200 m per round, so the cap allows 2000 km of movement in all and guarantees
    // an end. The size test stops earlier when less than 1000 m is left in either direction.
    for (int round = 0; round < 10000; ++round) {
        if (w.maxN - w.minN < 1000 || w.maxE - w.minE < 1000)
            throw std::runtime_error(pair + ": no window clear of the 1930 jump");
        // Mean reach across of the samples of each edge: south, north, west, east.
        double reach[4] = {};
        bool any = false;
        for (int i = 0; i <= Samples; ++i) {
            const double fN = w.minN + (w.maxN - w.minN) * i / Samples;
            const double fE = w.minE + (w.maxE - w.minE) * i / Samples;
            const double r[4] = {across({w.minN, fE}), across({w.maxN, fE}), across({fN, w.minE}),
                                 across({fN, w.maxE})};
            // Samples that are clear add nothing, so they cannot offset others on the same edge
            // that reach across. Each edge has the same 65 samples, so the plain sums rank the
            // edges as means would.
            for (int k = 0; k < 4; ++k)
                if (r[k] > 0) {
                    reach[k] += r[k];
                    any = true;
                }
        }
        if (!any) return w;
        // Take side 'W' and a window from 24.0 to 25.52 E: the east edge sums to about 2.5, while
        // the north and south edges have just their last two samples across, about 0.05 together.
        // The east edge moves, which costs the window the least area. Equal sums go to the first
        // edge in the order south, north, west, east.
        const int edge = static_cast<int>(std::max_element(reach, reach + 4) - reach);
        if (edge == 0) w.minN += 200;
        if (edge == 1) w.maxN -= 200;
        if (edge == 2) w.minE += 200;
        if (edge == 3) w.maxE -= 200;
    }
    throw std::runtime_error(pair + ": no window clear of the 1930 jump");
}

} // namespace

// Gives 32 plans: 6 between 1970 zones, 24 from a 1970 zone to systems 4 to 9, then 4 -> 8 and 8
// -> 10. The source number is below the target in each of them, as the written file expects.
// FitRecords keeps this order, so it is also the order of the records in the file. A pair added or
// removed here also needs the list in the header text of CoordTransText changed.
std::vector<RecordPlan> Plans() {
    std::vector<RecordPlan> plans;
    // Between two 1970 zones: both zones, so that maps of either convert into the other. 1970 K3
    // -> 1970 K5 keeps the origins and windows it is published with, the area where the four
    // zones meet.
    for (int s = 0; s <= 3; ++s)
        for (int t = s + 1; t <= 3; ++t) {
            RecordPlan p;
            p.source = s;
            p.target = t;
            p.area = std::string("the zones ") + SystemName(s) + " and " + SystemName(t);
            p.region = [zs = Zone1970(s), zt = Zone1970(t)](const ControlPoint& q) {
                return q.zone1970 == zs || q.zone1970 == zt;
            };
            // With both windows given, FitRecords skips the region, the 30-point test and the
            // rounding of bounds. The given origins likewise replace the means of the points, so
            // new control points change the coefficients of this record but not its origins or
            // windows.
            if (s == 0 && t == 1) {
                p.area = "the published windows of this record, where the four 1970 zones meet";
                p.sourceOrigin = GridXY{4675881.0095, 8664113.6779};
                p.targetOrigin = GridXY{4697587.0211, 9404050.1287};
                p.sourceWindow = Window{4618984.339, 8602101.95, 4733059.419, 8727117.797};
                p.targetWindow = Window{4641368.312, 9341661.92, 4754098.016, 9465460.414};
            }
            plans.push_back(p);
        }
    // From a 1970 zone to the other systems: the zone's own area.
    for (int s = 0; s <= 3; ++s)
        for (int t = 4; t <= 9; ++t) {
            RecordPlan p;
            p.source = s;
            p.target = t;
            p.area = std::string("the zone ") + SystemName(s);
            p.region = OwnZone(s);
            // This just marks the target as a 1930 system. Which side is kept is decided in
            // FitRecords by counting the region's points.
            p.side1930 = t == 6 || t == 7; // the side that holds most of the zone
            plans.push_back(p);
        }
    {
        RecordPlan p;
        p.source = 4;
        p.target = 8;
        p.area = "the area of 1950 zone 8, west of 25.5 E";
        p.region = [](const ControlPoint& q) { return q.longitude < 25.5; };
        plans.push_back(p);
    }
    {
        RecordPlan p;
        p.source = 8;
        p.target = 10;
        p.area = "the window of the shift 1950 zone 8 -> Sofia";
        const StoredCoordRecord shift = SofiaShiftRecord();
        // The test uses the point's 1950 zone 8 coordinates, not those of the plan's source, UTM
        // 34, because the first two window values of the shift record are in zone 8. The record is
        // captured by value so that the predicate can outlive this block. Points on the edge count
        // as inside.
        p.region = [shift](const ControlPoint& q) {
            const GridXY z8 = q.at[4];
            return z8.northing >= shift.windowMin[0] && z8.northing <= shift.windowMax[0] &&
                   z8.easting >= shift.windowMin[1] && z8.easting <= shift.windowMax[1];
        };
        plans.push_back(p);
    }
    return plans;
}

// Coefficient 1 on u for the northing and on v for the easting makes the scaling by 100 000
// cancel, which leaves N' = N - x0 + X0. That is 18733.1197 - 4698733.1197 = -4680000 for the
// northing and 100000 - 8500000 = -8400000 for the easting. The target window is the source window
// moved by the same amounts, for example 4577673.231 - 4680000 = -102326.769, so origins, windows
// and the shift constants have to change together.
StoredCoordRecord SofiaShiftRecord() {
    StoredCoordRecord r;
    r.source = 4;
    r.target = 10;
    r.terms = 3;
    r.x0 = 4698733.1197L;
    r.y0 = 8500000.0L;
    r.X0 = 18733.1197L;
    r.Y0 = 100000.0L;
    r.windowMin = {4577673.231L, 8332573.021L, -102326.769L, -67426.979L};
    r.windowMax = {4820297.51L, 8667426.981L, 140297.51L, 267426.981L};
    r.forwardNorthing[1] = r.inverseNorthing[1] = 1;
    r.forwardEasting[2] = r.inverseEasting[2] = 1;
    return r;
}

// For each plan it settles the windows, collects the points in them, fits forward and inverse
// separately and fills one record. The residuals are left for MeasureRecords. A plan that cannot
// be fitted throws and ends the whole run, so a partial list is not returned.
std::vector<FittedRecord> FitRecords(const ControlSet& set) {
    const Longitudes lon(set);
    std::vector<FittedRecord> out;
    for (const RecordPlan& plan : Plans()) {
        const int s = plan.source, t = plan.target;
        const std::string pair = std::string(SystemName(s)) + " -> " + SystemName(t);
        Window sw, tw;
        std::string area = plan.area;
        if (plan.sourceWindow && plan.targetWindow) {
            sw = *plan.sourceWindow;
            tw = *plan.targetWindow;
        } else {
            std::vector<const ControlPoint*> region;
            for (const ControlPoint& p : set.points)
                if (plan.region(p)) region.push_back(&p);
            // Held-out points count here too. With one row in five held out, 30 points leave about
            // 24 for the 15 terms; FitPolynomial still makes its own check on the exact number.
            if (region.size() < 30) throw std::runtime_error(pair + ": too few points in the region");
            sw = Bounds(region, s);
            tw = Bounds(region, t);
            if (plan.side1930) {
                int west = 0, east = 0;
                for (const ControlPoint* p : region)
                    (p->side1930 == 'W' ? west : east) += 1;
                // Each record stays on one side because a single polynomial cannot follow the
                // jump. The side with more of the region's points wins, and a tie goes to the
                // west.
                const char side = west >= east ? 'W' : 'E';
                area += side == 'W' ? ", west of the 1930 jump at 25.49 E" : ", east of the 1930 jump at 25.49 E";
                // Both windows are trimmed, since a point inside either one enters the fit. The
                // source window is checked through the polynomial to UTM 35 and the target window
                // through the 1930 projection itself.
                sw = ClearOfJump(sw, s, side, lon, pair);
                tw = ClearOfJump(tw, t, side, lon, pair);
                // Confirms the trimmed windows against the sides recorded in the tables. A point
                // whose side is unknown ('?') stops the run as well, because it could lie across
                // the jump and bend the fit.
                for (const ControlPoint* p : InWindows(set, s, t, sw, tw))
                    if (p->side1930 != side)
                        throw std::runtime_error(pair + ": point " + p->id + " of the other side of the 1930 jump");
            }
        }
        // From here the windows decide, not the region: points of neighbouring zones that fall
        // inside the rectangles are fitted too, and points of the region cut off by the trimming
        // are left out.
        const std::vector<const ControlPoint*> points = InWindows(set, s, t, sw, tw);
        std::vector<PointPair> forward, inverse;
        std::vector<GridXY> sources, targets;
        int held = 0;
        for (const ControlPoint* p : points) {
            // Held-out points are left out of the origins as well as the fits, so nothing stored
            // in the coefficients or the mean origins depends on them.
            if (p->heldOut) {
                ++held;
                continue;
            }
            forward.push_back({p->at[s], p->at[t]});
            inverse.push_back({p->at[t], p->at[s]});
            sources.push_back(p->at[s]);
            targets.push_back(p->at[t]);
        }
        const GridXY so = plan.sourceOrigin.value_or(RoundedMean(sources));
        const GridXY to = plan.targetOrigin.value_or(RoundedMean(targets));
        // The two fits share one pair of origins with the roles swapped, since the record stores a
        // single source and a single target origin for both directions. The inverse is a fit of
        // its own because the exact inverse of a polynomial is in general not a polynomial.
        const PolynomialFit f = FitPolynomial(forward, so, to);
        const PolynomialFit b = FitPolynomial(inverse, to, so);

        FittedRecord r;
        r.area = area;
        r.fitted = static_cast<int>(forward.size());
        r.heldOut = held;
        StoredCoordRecord& rec = r.record;
        rec.source = s;
        rec.target = t;
        rec.terms = tcoordtrans::MaxTerms;
        rec.x0 = so.northing;
        rec.y0 = so.easting;
        rec.X0 = to.northing;
        rec.Y0 = to.easting;
        // The order is source northing, source easting, target northing, target easting.
        // RecordText and the region of the 8 -> 10 plan rely on it.
        rec.windowMin = {sw.minN, sw.minE, tw.minN, tw.minE};
        rec.windowMax = {sw.maxN, sw.maxE, tw.maxN, tw.maxE};
        rec.forwardNorthing = f.northing;
        rec.forwardEasting = f.easting;
        rec.inverseNorthing = b.northing;
        rec.inverseEasting = b.easting;
        out.push_back(std::move(r));
    }
    return out;
}

// Picks out the half of the window on the record's own source side. For a reverse record from the
// table that is the side it converts from, so CheckRecord needs no special case for direction.
Window SourceWindow(const tcoordtrans& record) {
    using W = tcoordtrans::Window;
    return {static_cast<double>(record.windowMin[W::WinSourceNorthing]),
            static_cast<double>(record.windowMin[W::WinSourceEasting]),
            static_cast<double>(record.windowMax[W::WinSourceNorthing]),
            static_cast<double>(record.windowMax[W::WinSourceEasting])};
}

// Converts each chosen point inside the window, given in source coordinates, and compares the
// result with the same point's table coordinates in the target system. Points::All takes fitted
// and held-out points alike. The set must have both systems filled in.
Residuals CheckConversion(const tcoordtrans& conversion, int source, int target, const ControlSet& set, Points which,
                          const Window& window) {
    Residuals r;
    double sum = 0;
    for (const ControlPoint& p : set.points) {
        if ((which == Points::Fitted && p.heldOut) || (which == Points::HeldOut && !p.heldOut)) continue;
        const GridXY from = p.at[source];
        if (!window.Contains(from)) continue;
        double n = 0, e = 0;
        // A refused conversion keeps the infinite distance, which carries into the RMS and the
        // maximum. The record then misses any goal instead of the point dropping out unnoticed.
        double d = std::numeric_limits<double>::infinity();
        if (conversion.Transform(from.northing, from.easting, n, e))
            d = std::hypot(n - p.at[target].northing, e - p.at[target].easting);
        ++r.count;
        sum += d * d;
        // On equal distances the earlier point stays the worst.
        if (!(d <= r.max)) {
            r.max = d;
            r.worst = p.id;
        }
    }
    // With no point in the window the RMS is 0, which looks like a perfect result. Callers have to
    // test count too, as the goal check in main does.
    r.rms = r.count ? std::sqrt(sum / r.count) : 0;
    return r;
}

Residuals CheckRecord(const tcoordtrans& record, const ControlSet& set, Points which) {
    return CheckConversion(record, record.SourceNumber(), record.TargetNumber(), set, which, SourceWindow(record));
}

// Measures what the program will do with the records rather than the bare polynomials: the table
// is built from copies of them, and both directions are then read back from it. Later changes to a
// record are not seen until this runs again. Without a second set the other residuals are left
// untouched.
void MeasureRecords(std::vector<FittedRecord>& records, const ControlSet& set, const ControlSet* other) {
    std::vector<StoredCoordRecord> stored{SofiaShiftRecord()};
    for (const FittedRecord& r : records)
        stored.push_back(r.record);
    const auto table = std::make_unique<CoordTransTable>();
    BuildCoordTransforms(*table, stored);
    for (FittedRecord& r : records) {
        const tcoordtrans& forward = table->Record(r.record.source, r.record.target);
        const tcoordtrans& inverse = table->Record(r.record.target, r.record.source);
        r.fitForward = CheckRecord(forward, set, Points::Fitted);
        r.heldForward = CheckRecord(forward, set, Points::HeldOut);
        r.fitInverse = CheckRecord(inverse, set, Points::Fitted);
        r.heldInverse = CheckRecord(inverse, set, Points::HeldOut);
        if (other) {
            r.otherForward = CheckRecord(forward, *other, Points::All);
            r.otherInverse = CheckRecord(inverse, *other, Points::All);
        }
    }
}

namespace {

std::string ResidualText(const Residuals& r) {
    return Format("%.4f/%.4f", r.rms, r.max);
}

// Coefficients are in units of 100 000 m, so for a value near 1 the 18th significant digit is
// worth about 1e-12 m. Just the first terms values are written, three per line for the Sofia shift
// and fifteen for a fitted record.
void Numbers(std::string& out, const char* key, const tcoordtrans::Coefficients& c, int terms) {
    out += key;
    for (int i = 0; i < terms; ++i)
        out += Format(" %.18Lg", c[i]);
    out += '\n';
}

// The decimals match the rounding done earlier: four for origins, as in RoundedMean, and three for
// windows, as in Down and Up. Fewer decimals would shift the polynomial away from the one that
// MeasureRecords checked.
void RecordText(std::string& out, const StoredCoordRecord& r) {
    out += Format("record %d %d\n", r.source, r.target);
    out += Format("terms %d\n", r.terms);
    out += Format("source_origin %.4Lf %.4Lf\n", r.x0, r.y0);
    out += Format("target_origin %.4Lf %.4Lf\n", r.X0, r.Y0);
    out +=
        Format("window_min %.3Lf %.3Lf %.3Lf %.3Lf\n", r.windowMin[0], r.windowMin[1], r.windowMin[2], r.windowMin[3]);
    out +=
        Format("window_max %.3Lf %.3Lf %.3Lf %.3Lf\n", r.windowMax[0], r.windowMax[1], r.windowMax[2], r.windowMax[3]);
    Numbers(out, "forward_northing", r.forwardNorthing, r.terms);
    Numbers(out, "forward_easting", r.forwardEasting, r.terms);
    Numbers(out, "inverse_northing", r.inverseNorthing, r.terms);
    Numbers(out, "inverse_easting", r.inverseEasting, r.terms);
    out += "end\n";
}

} // namespace

// The header is fixed prose, so its figures (0.20 m, 0.05 m, 800 m, every fifth point) do not
// follow the constants in the code and have to be edited along with them. Its claim about accuracy
// holds because main calls this after all records have met the goal.
std::string CoordTransText(const std::vector<FittedRecord>& records, const std::string& otherSetName) {
    std::string out =
        "# Stored polynomial conversion records between the national coordinate systems.\n"
        "# Read at start-up from the program folder; the layout is described in geo/coordtransdata.h.\n"
        "# Written by tools/coordfit from the control points in data/control-points (see its README);\n"
        "# run the tool again rather than editing the records by hand.\n"
        "#\n"
        "# System numbers: 0..3 the 1970 zones K3, K5, K7, K9; 4, 5 the 1950 zones 8, 9; 6, 7 the 1930\n"
        "# zones 8, 9; 8, 9 UTM zones 34, 35; 10 the Sofia system. Only the forward record of a pair is\n"
        "# written (source below target); the reverse is made from it, and 1970 K9 -> Sofia is made from\n"
        "# 1970 K9 -> 1950 zone 8. Sofia -> 1950 zone 9 runs through 1950 zone 8, Sofia -> UTM 35 through\n"
        "# 1970 K9.\n"
        "#\n"
        "# Pairs that take a record: 0->1 0->2 0->3 1->2 1->3 2->3; 0..3 -> 4 5 6 7 8 9; 4->8; 8->10; 4->10.\n"
        "#\n"
        "# How the records are made: every record has 15 terms, fitted by least squares, the forward and\n"
        "# the inverse coefficients each on its own, on control points of the record's window; the\n"
        "# origins are the means of those points. Every fifth point of the tables is held out of the\n"
        "# fits and checks them. UTM coordinates come from the BGS 2005 cadastral coordinates (KK,\n"
        "# GRS80); Sofia coordinates are those of 1950 zone 8 less 4 680 000 m northing and 8 400 000 m\n"
        "# easting.\n"
        "#\n"
        "# Windows. Between the old systems (1970, 1950, and 1930 on either side of its jump) one\n"
        "# polynomial holds to a millimetre over the whole country. Towards UTM (BGS 2005) the national\n"
        "# transformation changes at the borders of the 1970 zones and at 24 E, and one polynomial\n"
        "# holds to some centimetres, decimetres at worst, only over an area the size of a 1970 zone.\n"
        "# The 1930 system jumps by some 776 m near 25.49 E. So each record carries windows, a\n"
        "# rectangle in the source system and one in the target system around the points of its\n"
        "# area, and is fitted on every point that falls in either: a record from a 1970 zone covers\n"
        "# that zone, one between two 1970 zones covers both (1970 K3 -> 1970 K5 keeps the windows it\n"
        "# is published with), one towards a 1930 zone keeps to the side of the jump where most of\n"
        "# the zone lies, some 800 m clear of it. Inside its windows every record, in both\n"
        "# directions, converts the control points it was not fitted on to within 0.20 m at worst and\n"
        "# 0.05 m RMS. Outside them a record still converts, but may be off by metres (by the jump,\n"
        "# towards 1930): the transformation dialog asks before it converts a map with points outside\n"
        "# the source window, and marks such points of its point list as outside the area.\n"
        "#\n"
        "# The residuals given with each record are 2D distances in metres, RMS/max, through the\n"
        "# program's own conversion, over the control points inside the windows: those fitted and\n"
        "# those held out";
    // The name affects this sentence alone. The second-set figures further down appear when
    // MeasureRecords was given another set, so the two should be supplied together.
    if (!otherSetName.empty()) out += ", and those of the second set (" + otherSetName + ")";
    out += ".\n"
           "#\n"
           "#   record <source> <target>\n"
           "#   terms <3|6|10|15>\n"
           "#   source_origin <northing> <easting>\n"
           "#   target_origin <northing> <easting>\n"
           "#   window_min <source northing> <source easting> <target northing> <target easting>\n"
           "#   window_max <source northing> <source easting> <target northing> <target easting>\n"
           "#   forward_northing <c0> ... one coefficient per term\n"
           "#   forward_easting <d0> ...\n"
           "#   inverse_northing <c0> ...\n"
           "#   inverse_easting <d0> ...\n"
           "#   end\n"
           "\n"
           "# 1950 zone 8 -> Sofia: a shift, N' = N - 4 680 000, E' = E - 8 400 000.\n";
    // The shift is written first and is not part of records, which is why main reports one record
    // more than the list holds.
    RecordText(out, SofiaShiftRecord());

    for (const FittedRecord& r : records) {
        const int s = r.record.source, t = r.record.target;
        // The area text ends up on a comment line, so it must not contain a line break: whatever
        // followed would lose its leading # and be taken for data.
        out += Format("\n# %s -> %s: %s.\n", SystemName(s), SystemName(t), r.area.c_str());
        out += Format("# %d control points fitted, %d held out. Residuals, RMS/max in metres:\n", r.fitted, r.heldOut);
        auto line = [&](const char* direction, const Residuals& fitted, const Residuals& held,
                        const std::optional<Residuals>& other) {
            out +=
                Format("#   %s %s, held out %s", direction, ResidualText(fitted).c_str(), ResidualText(held).c_str());
            if (other) out += Format(", second set (%d points) %s", other->count, ResidualText(*other).c_str());
            out += "\n";
        };
        line("forward", r.fitForward, r.heldForward, r.otherForward);
        line("inverse", r.fitInverse, r.heldInverse, r.otherInverse);
        RecordText(out, r.record);
    }
    return out;
}

} // namespace qm::coordfit
