/*
 * Implements a map line as a contiguous range First..Last of point numbers in a shared registry,
 * with drawing, editing, measuring, distance and crossing searches. Adding a vertex or reversing
 * writes a fresh range at the registry's end and leaves the old points behind, so point numbers
 * held from before such a call no longer belong to the line. Lines and contours refer to each
 * other: a line lists its contours, and a contour lists line references with a direction, so edits
 * that turn, split or join lines must update both sides. Length and Measure reuse a stored measure
 * while the range and the registry's generation are unchanged.
 */
#include "map/elements/line.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/lineoffset.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

// Copies the vertices first..last (in that order, or reversed) to a fresh range at the end
// of the registry; returns the first new point number.
int32_t CopyRange(tpointregistry& registry, int32_t first, int32_t last, bool reversed) {
    // Points are added at the end, so the count beforehand is the number the first copy will get.
    // An empty range adds nothing.
    const int32_t start = registry.Count();
    if (!reversed) {
        for (int32_t i = first; i <= last; ++i) {
            const tsinglepoint p = registry.GetPoint(i);
            registry.AddPoint(p.x, p.y);
        }
    } else {
        for (int32_t i = last; i >= first; --i) {
            const tsinglepoint p = registry.GetPoint(i);
            registry.AddPoint(p.x, p.y);
        }
    }
    return start;
}

bool SamePoint(tsinglepoint a, tsinglepoint b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

// The count of live lines goes up here and down in the destructor, so that a line freed by
// a plain delete (an undo record, an owning pointer) is counted off as well.
tline::tline(tpointregistry* registry, uint8_t type) : Registry(registry), Layer(Nom().CurrentLayer), Type(type) {
    ++Engine().LineSerial;
}

tline::~tline() {
    while (Contours) {
        tlistnode* node = Contours;
        Contours = node->Next;
        // The head has already moved on, because Next cannot be read once the node is gone.
        DisposeListNode(node);
    }
    --Engine().LineSerial;
}

void NewLine(tline*& line, tpointregistry* registry) {
    line = new tline(registry, 0);
}

void NewTwoPointLine(tline*& line, tpointregistry* registry, uint8_t type, float x1, float y1, float x2, float y2) {
    line = new tline(registry, type);
    // The two points are added back to back, as a line's vertices must have consecutive numbers.
    line->First = registry->AddPoint(x1, y1);
    line->Last = registry->AddPoint(x2, y2);
    line->CalcBounds();
}

void DisposeLine(tline*& line) {
    delete line;
    line = nullptr;
}

// n is a point number of the registry, from First to Last, not a position counted from the line's
// start.
tsinglepoint tline::Vertex(int32_t n) const {
    return Registry->GetPoint(n);
}

// --- Element slots ---

void tline::Draw(bool& stop, trealcanvas& canvas) {
    if (stop || !InScaleRange(ScaleRange, Engine().CurrentScaleIndex)) return;
    DrawNormal(stop, canvas);
}

void tline::DrawHighlight(bool& stop, trealcanvas& canvas) {
    DrawColor(stop, canvas, Nom().RedColor);
}

void tline::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (stop || !InScaleRange(ScaleRange, Engine().CurrentScaleIndex)) return;
    Paint(stop, canvas, colour);
}

// Does not test the scale range; Draw does that before calling, so a direct call draws at any
// scale.
void tline::DrawNormal(bool& stop, trealcanvas& canvas) {
    const EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();
    // Levels is a bit mask and one common bit is enough: Levels 5 is drawn at DrawLevel 4 but not
    // at DrawLevel 2.
    if ((Levels & engine.DrawLevel) == 0) return;
    const tlinetype& type = nom.LineTypes[Type];
    uint32_t colour = type.Color;
    // In this mode the type's Shown flag is not consulted. A line bordering both kinds takes the
    // pod colour, which is tested first.
    if (engine.Rezhim == 1) {
        if (BordersPod())
            colour = engine.PodBorderColor;
        else if (BordersImot())
            colour = engine.ImotBorderColor;
    } else if (type.Shown == 0) {
        return;
    }
    // The plotter colour overrides the border colours and the selection.
    if (canvas.Plotter)
        colour = type.PlotColor;
    else if (Selected)
        colour = nom.IndicatedColor;
    Paint(stop, canvas, colour);
}

// Also repairs the range. An invalid one is replaced by a single point at (0, 0), so the line has
// at least one vertex afterwards.
void tline::CalcBounds() {
    if (Last < First || First < 0 || Last >= Registry->Count()) {
        First = Last = Registry->AddPoint(0, 0);
    } else if (Last == First) {
        // A one-point line moves to a new copy of its point on each call, so its point number
        // changes here.
        const tsinglepoint p = Vertex(First);
        First = Last = Registry->AddPoint(p.x, p.y);
    }
    // The box starts from a real vertex; starting from zeros would stretch it to the origin.
    const tsinglepoint p = Vertex(First);
    Bounds = {p.x, p.y, p.x, p.y};
    Registry->ForEachPosition(First + 1, Last, [this](tsinglepoint q) { Bounds.IncludePoint(q.x, q.y); });
}

void tline::GetName(std::string& text) const {
    text = W1251("линия");
}

// The copy names the same registry points as the source, so a point moved in place moves in both
// until one of them gets a fresh range. Contours, PodLink and Number are not taken over. The other
// object must be a tline.
void tline::Assign(const tmapobject& other) {
    tmapobject::Assign(other);
    const auto& source = static_cast<const tline&>(other);
    Registry = source.Registry;
    Next = source.Next;
    PatternStart = source.PatternStart;
    Side = source.Side;
    DoubleRoad = source.DoubleRoad;
    Value = source.Value;
    First = source.First;
    Last = source.Last;
    Visible = source.Visible;
    Levels = source.Levels;
    Type = source.Type;
    Spare = source.Spare;
    Layer = source.Layer;
    Number = 0;
    // What this line owned is released rather than lost.
    PodLink.reset();
    while (Contours) {
        tlistnode* node = Contours;
        Contours = node->Next;
        DisposeListNode(node);
    }
    Unlinked = 0;
}

// --- Vertex editing ---

void tline::PrependPoint(float x, float y) {
    const int32_t start = Registry->AddPoint(x, y);
    if (Last >= First) CopyRange(*Registry, First, Last, false);
    First = start;
    Last = Registry->Count() - 1;
    CalcBounds();
}

void tline::AppendPoint(float x, float y) {
    // Here the old vertices are copied first and the new point closes the range: 3..5 in a
    // registry of 10 points becomes 10..13, with the new point at 13.
    const int32_t start = Registry->Count();
    if (Last >= First) CopyRange(*Registry, First, Last, false);
    Last = Registry->AddPoint(x, y);
    First = start;
    CalcBounds();
}

void tline::Reverse() {
    if (Last >= First) {
        const int32_t start = CopyRange(*Registry, First, Last, true);
        Last = Registry->Count() - 1;
        First = start;
    }
    CalcBounds();
    // The contours must still walk their boundaries the same way round, so their direction flags
    // turn with the vertices.
    FlipInContours(*this);
}

void FlipInContours(tline& line) {
    // Every reference of every contour: a line used twice by one contour is flipped in
    // both places, or the contour's walk would break.
    for (tlistnode* node = line.Contours; node; node = node->Next) {
        tcontour* contour = node->Element;
        bool seen = false;
        // A contour with two nodes in this list is handled at the first one; a second pass would
        // turn its references back.
        for (tlistnode* before = line.Contours; before != node; before = before->Next)
            seen = seen || before->Element == contour;
        if (seen || !contour) continue;
        for (tlineref* ref = contour->Lines; ref; ref = ref->Next)
            if (ref->Line == &line) ref->Forward = ref->Forward ? 0 : 1;
    }
}

// Cuts the line at (x, y). With vertices 10..14 and segment 12, this line keeps copies of 10, 11
// and 12 plus the cut point, and a new line gets the cut point and copies of 13 and 14. Returns
// false with nothing changed when the point is exactly an end or the segment is not the line's.
bool tline::SplitAt(int32_t segment, float x, float y) {
    if (NearEnd(x, y, 0)) return false;
    // A segment that is not one of the line's (a search that found none) splits nothing.
    if (segment < First || segment >= Last) return false;
    tline* second = nullptr;
    NewLine(second, Registry);
    // Must come before this line is shortened: the second line takes the old Last and the old
    // Next, which leaves only its First to set.
    second->Assign(*this);
    second->First = segment + 1;
    second->PrependPoint(x, y);
    if (PodLink) {
        NewLineLink(second->PodLink);
        *second->PodLink = *PodLink;
        // Assign leaves PodLink out, so the link is copied by hand. Show is cleared on the new
        // part, while this line keeps its own setting.
        second->PodLink->Show = 0;
    }

    Last = segment;
    AppendPoint(x, y);
    Next = second;

    // Each node of the contour list stands for one reference: the k-th node of a contour
    // gets the new line beside the contour's k-th reference.
    std::vector<std::pair<tcontour*, int>> seen;
    // The contours are gathered before references are inserted, so the walk does not depend on
    // what the insertion does to the lists.
    std::vector<tcontour*> order;
    for (tlistnode* node = Contours; node; node = node->Next)
        order.push_back(node->Element);
    // Contours A, B, A give the occurrences 0, 0 and 1.
    for (tcontour* contour : order) {
        auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == contour; });
        int occurrence = 0;
        if (it == seen.end())
            seen.emplace_back(contour, 1);
        else
            occurrence = it->second++;
        ContourInsertLineRefAt(*contour, *this, *second, occurrence);
    }
    CalcBounds();
    // Lets the pattern run on across the cut: a first part 30 long that started at 5 gives 35.
    // Length must be taken after the shortening.
    second->PatternStart = static_cast<float>(Length() + PatternStart);
    return true;
}

void tline::ExtendToLine(const tline& other, float tolerance) {
    tsinglepoint foot;
    int32_t segment;
    // The foot of each end on the other line becomes a new end vertex. If the other line has fewer
    // than two vertices, NearestPoint answers 1e30, which no ordinary tolerance admits.
    if (PointCount() > 0 && other.NearestPoint(FirstPoint(), foot, segment) <= tolerance) PrependPoint(foot.x, foot.y);
    if (PointCount() > 0 && other.NearestPoint(LastPoint(), foot, segment) <= tolerance) AppendPoint(foot.x, foot.y);
    CalcBounds();
}

void tline::MakeParallel(tline*& parallel, float offset) {
    // Only the sign of Side counts: Side -2 with offset 3 gives -3, and Side 0 gives 0.
    offset *= static_cast<float>((Side > 0) - (Side < 0));
    std::vector<tsinglepoint> out;
    OffsetPolyline(*this, offset, [&](double x, double y) { out.push_back({float(x), float(y)}); });
    // The parallel is left as it was, so a null one stays null and the caller has to allow for
    // that.
    if (out.empty()) return;

    if (!parallel) {
        NewLine(parallel, Registry);
        parallel->Type = Type;
        parallel->Value = 0;
        parallel->Side = 0;
        parallel->Visible = 1;
        parallel->PatternStart = PatternStart;
    }
    if (parallel->PointCount() == int32_t(out.size())) {
        // The same number of points: the parallel's own range is moved in place.
        for (size_t k = 0; k < out.size(); ++k)
            parallel->Registry->MovePoint(parallel->First + int32_t(k), out[k].x, out[k].y);
    } else {
        // Another count: a fresh range, so that no other line's points are overwritten.
        parallel->First = parallel->Registry->Count();
        for (const tsinglepoint& p : out)
            parallel->Registry->AddPoint(p.x, p.y);
    }
    parallel->Last = parallel->First + int32_t(out.size()) - 1;
    parallel->CalcBounds();
}

// Adds an arc about (cx, cy), with angles in degrees, running from a1 to a2 when forward and from
// a2 to a1 otherwise. A null line is created; an existing one is joined to the arc's start by a
// straight segment.
void AppendArc(tline*& line, bool forward, tpointregistry* registry, float cx, float cy, float r, float a1, float a2) {
    const double span = std::fabs(double(a2) - a1);
    int n = span <= 90 ? 10 : span <= 180 ? 20 : span <= 270 ? 30 : 40;
    const double total = (double(a2) - a1) * std::numbers::pi / 180;
    double step = total / n;
    // Steps are added until half a chord is at most 5, or until there are 360. For r = 100 over 90
    // degrees, 10 steps give 7.85 and 15 give 5.23, so the loop ends at 16 with 4.91.
    while (std::fabs(std::sin(step / 2) * r) > 5 && n < 360) {
        ++n;
        step = total / n;
    }
    double angle = forward ? double(a1) * std::numbers::pi / 180 : double(a2) * std::numbers::pi / 180;
    if (!forward) step = -step;

    if (line && line->Last >= line->First && line->Last != registry->Count() - 1) {
        // The arc must continue the line's range: other points were added after it, so the
        // line moves to a fresh range first.
        line->First = CopyRange(*registry, line->First, line->Last, false);
        line->Last = registry->Count() - 1;
    }
    const int32_t start = registry->AddPoint(float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle)));
    if (!line) {
        NewLine(line, registry);
        line->First = line->Last = start;
    } else {
        line->Last = start;
        if (line->First > line->Last) line->First = start;
    }
    double rx = r * std::cos(angle), ry = r * std::sin(angle);
    // Each point is the previous radius turned by a fixed step, which needs one sine and cosine
    // for the whole arc. The radius stays in doubles and is rounded only when stored, so errors do
    // not build up in single precision.
    const double cs = std::cos(step), sn = std::sin(step);
    for (int k = 0; k < n; ++k) {
        const double nx = rx * cs - ry * sn, ny = rx * sn + ry * cs;
        rx = nx;
        ry = ny;
        line->Last = registry->AddPoint(float(cx + rx), float(cy + ry));
    }
    line->CalcBounds();
}

// --- Queries ---

namespace {

// The generation is compared as well as the point numbers, because the same numbers can come to
// hold other coordinates.
bool Holds(const tlinemeasure& measure, const tline& line) {
    return measure.First == line.First && measure.Last == line.Last &&
           measure.Generation == line.Registry->Generation();
}

// A line's first measure: written over one buffer of the thread's rather than kept. A map's
// first drawing measures each of its patterned lines once, and keeping those measures from
// the start gave that drawing a block of fresh memory for every line (tens of thousands on a
// whole map), which cost it more than the measuring itself; a line drawn again keeps its own.
// The buffer names the points it measured by their registry's generation, which no two
// registries share, so a line of the same point numbers elsewhere never takes it for its own.
struct tmeasurebuffer {
    std::unique_ptr<tlinemeasure> measure;
    // The number of segments the buffer can take. It starts at -1 so that even a line without
    // segments makes the first allocation.
    int32_t room = -1;
};

tmeasurebuffer& MeasureBuffer() {
    thread_local tmeasurebuffer buffer;
    return buffer;
}

} // namespace

// Reads the line's own measure or the thread's buffer when one fits, but never fills either;
// otherwise it sums the segments again.
double tline::Length() const {
    if (measure_ && Holds(*measure_, *this)) return measure_->Length;
    if (Last <= First) return 0;
    if (const tmeasurebuffer& buffer = MeasureBuffer(); buffer.measure && Holds(*buffer.measure, *this))
        return buffer.measure->Length;
    double sum = 0;
    tsinglepoint p = Vertex(First);
    for (int32_t i = First + 1; i <= Last; ++i) {
        const tsinglepoint q = Vertex(i);
        sum += std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        p = q;
    }
    return sum;
}

// The result may lie in the thread's buffer, where measuring another line on the same thread can
// overwrite it, so use the reference before that. A line gets a measure of its own when it has
// been measured before and neither stored one fits.
const tlinemeasure& tline::Measure() const {
    if (measure_ && Holds(*measure_, *this)) return *measure_;
    tmeasurebuffer& buffer = MeasureBuffer();
    if (buffer.measure && Holds(*buffer.measure, *this)) return *buffer.measure;
    const int32_t segments = std::max(0, Last - First);
    tlinemeasure* into;
    if (measured_) {
        // The block is replaced only when the number of segments changes; otherwise its contents
        // are written over.
        if (!measure_ || measure_->SegmentCount() != segments) measure_ = tlinemeasure::Make(segments);
        into = measure_.get();
    } else {
        measured_ = 1;
        if (buffer.room < segments) {
            buffer.measure = tlinemeasure::Make(segments);
            buffer.room = segments;
        }
        // The buffer may have room for more segments than this line has, so the count is set to
        // the line's own.
        buffer.measure->segments_ = segments;
        into = buffer.measure.get();
    }
    tlinemeasure& m = *into;
    m.Generation = Registry->Generation();
    m.First = First;
    m.Last = Last;
    // The same sums in the same order as Length, the vertices read page by page.
    double* lengths = m.Segments();
    double sum = 0;
    if (segments > 0) {
        tsinglepoint p{};
        // The first vertex ends no segment, so counting starts at -1: three vertices fill lengths
        // 0 and 1.
        int32_t i = -1;
        Registry->ForEachPosition(First, Last, [&](tsinglepoint q) {
            if (i >= 0) {
                lengths[i] = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
                sum += lengths[i];
            }
            ++i;
            p = q;
        });
    }
    m.Length = sum;
    return m;
}

// Distance is the sum of the x and y differences, so an offset of (3, 4) counts as 7, not 5. A
// tolerance of 0 asks for an exact match.
bool tline::NearEnd(float x, float y, float tolerance) const {
    if (PointCount() < 1) return false;
    const tsinglepoint l = LastPoint(), f = FirstPoint();
    return std::fabs(l.x - x) + std::fabs(l.y - y) <= tolerance || std::fabs(f.x - x) + std::fabs(f.y - y) <= tolerance;
}

// Compares ends with ends; an end lying on the middle of the other line does not count.
bool tline::EndsTouch(const tline& other, float tolerance) const {
    if (PointCount() < 1) return false;
    const tsinglepoint f = FirstPoint(), l = LastPoint();
    return other.NearEnd(f.x, f.y, tolerance) || other.NearEnd(l.x, l.y, tolerance);
}

// The pairing is 1 for first to first, 2 for first to last, 3 for last to first and 4 for last to
// last; on a tie the lowest wins. Both lines need at least one vertex.
void tline::ClosestEnds(const tline& other, double& distance, int& pairing) const {
    const tsinglepoint f = FirstPoint(), l = LastPoint(), of = other.FirstPoint(), ol = other.LastPoint();
    const double d[4] = {PointDistanceD2(f.x, f.y, of.x, of.y), PointDistanceD2(f.x, f.y, ol.x, ol.y),
                         PointDistanceD2(l.x, l.y, of.x, of.y), PointDistanceD2(l.x, l.y, ol.x, ol.y)};
    distance = d[0];
    pairing = 1;
    for (int k = 1; k < 4; ++k) {
        if (d[k] < distance) {
            distance = d[k];
            pairing = k + 1;
        }
    }
}

bool tline::BoundsIntersect(const tline& other) const {
    return Bounds.Overlaps(other.Bounds);
}

bool tline::BoundsContain(const tline& other) const {
    return Bounds.ContainsRect(other.Bounds);
}

bool tline::InsideRect(const tsinglerect& rect) const {
    return rect.ContainsRect(Bounds);
}

bool tline::EndOutsideRect(const tsinglerect& rect) const {
    if (!Bounds.Overlaps(rect)) return true;
    const tsinglepoint f = FirstPoint(), l = LastPoint();
    return !rect.Contains(f.x, f.y) || !rect.Contains(l.x, l.y);
}

bool InView(const trealcanvas& canvas, const tline& line) {
    return line.Bounds.Overlaps(canvas.ClipRect);
}

bool RectInView(const trealcanvas& canvas, float x1, float y1, float x2, float y2) {
    // The corners are passed on unsorted, so x1 <= x2 and y1 <= y2 are expected.
    return tsinglerect{x1, y1, x2, y2}.Overlaps(canvas.ClipRect);
}

// The foot is held to the segment but t is not, so t tells whether the point lies beyond an end.
// For (0, 0)-(10, 0) and the point (13, 4), t is 1.3, the foot (10, 0) and the distance 5.
float SegmentDistance(tsinglepoint p1, tsinglepoint p2, tsinglepoint point, tsinglepoint& foot, float& t) {
    const float dx = p2.x - p1.x, dy = p2.y - p1.y;
    const float l2 = dx * dx + dy * dy;
    // A segment of almost no length would make the division below meaningless, so it is treated as
    // its first point.
    if (l2 < 1e-10f) {
        t = 0;
        foot = p1;
    } else {
        t = (dx * (point.x - p1.x) + dy * (point.y - p1.y)) / l2;
        if (t <= 0)
            foot = p1;
        else if (t >= 1)
            foot = p2;
        else
            foot = {p1.x + t * dx, p1.y + t * dy};
    }
    return static_cast<float>(std::hypot(double(point.x) - foot.x, double(point.y) - foot.y));
}

float tline::NearestPoint(tsinglepoint point, tsinglepoint& foot, int32_t& segment) const {
    if (PointCount() < 2) {
        // This number lies before the line's range, so SplitAt refuses it. The foot is not set in
        // this case.
        segment = First - 1;
        return 1e30f;
    }
    float best = 1e30f;
    tsinglepoint p = Vertex(First);
    for (int32_t i = First; i < Last; ++i) {
        const tsinglepoint q = Vertex(i + 1);
        tsinglepoint f;
        float t;
        const float d = SegmentDistance(p, q, point, f, t);
        // The strict comparison keeps the earlier segment when the nearest point is a vertex
        // shared by two.
        if (d < best) {
            best = d;
            foot = f;
            segment = i;
        }
        p = q;
    }
    return best;
}

// The tolerance only widens the box for a quick rejection. The distance returned can be larger
// than it, so the caller still has to compare.
float tline::DistanceToPoint(tsinglepoint point, float tolerance, tsinglepoint& foot, int32_t& segment) const {
    foot = point;
    segment = -1;
    tsinglerect box = Bounds;
    box.Grow(tolerance, tolerance);
    if (!box.Contains(point.x, point.y)) return 1e30f;
    return NearestPoint(point, foot, segment);
}

float tline::DistanceToPointInView(const trealcanvas& canvas, tsinglepoint point, tsinglepoint& foot,
                                   int32_t& segment) const {
    foot = point;
    segment = -1;
    if (!InView(canvas, *this)) return 1e30f;
    // Ten canvas units turned into map units: at ScaleX 2 the tolerance is 5.
    return DistanceToPoint(point, 10 / canvas.ScaleX, foot, segment);
}

// Finds a segment with distinct ends at or after the vertex, passing over repeated points, and
// changes vertex to its start. If the remaining points are all equal, p1 and p2 come out the same.
void tline::SegmentAt(int32_t& vertex, tsinglepoint& p1, tsinglepoint& p2) const {
    if (PointCount() < 1) return;
    if (vertex < Last) {
        int32_t i = vertex < First ? First : vertex;
        while (i < Last && SamePoint(Vertex(i), Vertex(i + 1)))
            ++i;
        vertex = i;
        p1 = Vertex(i);
        p2 = Vertex(std::min(i + 1, Last));
        return;
    }
    // At or past the last vertex the search runs backwards. With vertices 5..8 where 7 and 8
    // coincide, the answer is segment 6, from 6 to 7.
    int32_t i = Last;
    while (i > First && SamePoint(Vertex(i - 1), Vertex(i)))
        --i;
    vertex = std::max(i - 1, First);
    p1 = Vertex(vertex);
    p2 = Vertex(i);
}

// Reports the first crossing met in scanning order, which need not be the nearest to either start.
// The outputs are set only when the result is true.
bool tline::Intersect(const tline& other, tsinglepoint& point, int32_t& segment, int32_t& otherSegment) const {
    if (!Bounds.Overlaps(other.Bounds)) return false;
    // The scanned line runs its segments against every segment of the target line.
    const bool swap = Bounds.ContainsRect(other.Bounds);
    const tline& scanned = swap ? other : *this;
    const tline& target = swap ? *this : other;
    tsinglerect window = target.Bounds;
    const float dopusk = Nom().Dopusk;
    window.Grow(dopusk, dopusk);
    // Read once into a vector, as the target's vertices are gone through again for each scanned
    // segment that reaches the window.
    const std::vector<tsinglepoint> tv = [&] {
        std::vector<tsinglepoint> v;
        for (int32_t i = target.First; i <= target.Last; ++i)
            v.push_back(target.Vertex(i));
        return v;
    }();

    // A crossing at a parameter within 1e-4 of the start of a line's first segment or the
    // end of its last one is that line's end point.
    auto atEnd = [](const tline& line, int32_t seg, double t, tsinglepoint p) {
        if (line.NearEnd(p.x, p.y, 0)) return true;
        return (seg == line.First && std::fabs(t) <= 0.0001) || (seg == line.Last - 1 && std::fabs(t - 1) <= 0.0001);
    };

    tsinglepoint a = scanned.PointCount() > 0 ? scanned.FirstPoint() : tsinglepoint{};
    for (int32_t i = scanned.First; i < scanned.Last; ++i) {
        const tsinglepoint b = scanned.Vertex(i + 1);
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const tsinglerect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // Very short segments are passed over, since their direction is too uncertain for a
        // crossing.
        if (std::fabs(dx) + std::fabs(dy) >= 0.05 && box.Overlaps(window)) {
            for (size_t k = 0; k + 1 < tv.size(); ++k) {
                const tsinglepoint c = tv[k], d = tv[k + 1];
                const double ex = double(d.x) - c.x, ey = double(d.y) - c.y;
                if (std::fabs(ex) + std::fabs(ey) < 0.05) continue;
                // For (0, 0)-(10, 0) against (5, -5)-(5, 5) det is 100, s and u are both 0.5 and
                // the crossing is (5, 0). Near 0 the segments are parallel, so lines running along
                // each other give no crossing here.
                const double det = dx * ey - dy * ex;
                if (std::fabs(det) <= 1e-10) continue;
                // a + s (b - a) = c + u (d - c)
                const double s = ((c.x - double(a.x)) * ey - (c.y - double(a.y)) * ex) / det;
                const double u = ((c.x - double(a.x)) * dy - (c.y - double(a.y)) * dx) / det;
                // The small margin keeps a crossing that passes through a vertex from being lost
                // to rounding on both neighbouring segments.
                if (s < -0.0001 || s > 1.0001 || u < -0.0001 || u > 1.0001) continue;
                const tsinglepoint p{float(c.x + u * ex), float(c.y + u * ey)};
                const int32_t targetSeg = target.First + int32_t(k);
                // Two lines meeting end to end are a junction, not a crossing. An end of one that
                // lies within the other still counts.
                if (atEnd(scanned, i, s, p) && atEnd(target, targetSeg, u, p)) continue;
                point = p;
                // Undoes the exchange, so segment belongs to this line and otherSegment to the
                // other.
                segment = swap ? targetSeg : i;
                otherSegment = swap ? i : targetSeg;
                return true;
            }
        }
        // Stands outside the test so that a skipped segment still passes its end on as the next
        // start.
        a = b;
    }
    return false;
}

// --- Contours ---

void tline::AddContour(tcontour* contour) {
    // No check for duplicates: a contour that uses the line twice has two nodes, and SplitAt
    // counts on that.
    tlistnode* node = nullptr;
    NewListNode(node);
    node->Element = contour;
    node->Next = Contours;
    Contours = node;
}

bool tline::RemoveContour(const tcontour* contour) {
    // Walking the links rather than the nodes lets the head be removed like the rest. One node
    // goes per call, so a contour listed twice stays listed once.
    for (tlistnode** link = &Contours; *link; link = &(*link)->Next) {
        if ((*link)->Element == contour) {
            tlistnode* node = *link;
            *link = node->Next;
            DisposeListNode(node);
            return true;
        }
    }
    return false;
}

bool tline::HasContour(const tcontour* contour) const {
    for (const tlistnode* node = Contours; node; node = node->Next)
        if (node->Element == contour) return true;
    return false;
}

// Asks the contour's list of references, while HasContour asks the line's list of contours.
bool LineInContour(const tline& line, const tcontour& contour) {
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        if (ref->Line == &line) return true;
    return false;
}

bool tline::UsedByArea() const {
    for (const tlistnode* node = Contours; node; node = node->Next)
        if (!node->Element->Linear) return true;
    return false;
}

bool tline::BordersPod() const {
    for (const tlistnode* node = Contours; node; node = node->Next)
        if (!node->Element->Linear && node->Element->Kind == 0) return true;
    return false;
}

bool tline::BordersImot() const {
    for (const tlistnode* node = Contours; node; node = node->Next)
        if (!node->Element->Linear && node->Element->Kind == 1) return true;
    return false;
}

// Membership is checked from both sides, without regard to how often a contour is listed. Two
// different lines without contours count as the same; a line compared with itself does not.
bool tline::SameContours(const tline& other) const {
    if (&other == this) return false;
    for (const tlistnode* node = Contours; node; node = node->Next)
        if (!LineInContour(other, *node->Element)) return false;
    for (const tlistnode* node = other.Contours; node; node = node->Next)
        if (!LineInContour(*this, *node->Element)) return false;
    return true;
}

// Called for a line whose course has been taken over by this one: in each contour where the two
// references are neighbours, the joined line's reference is removed. A contour where they are not
// neighbours is left alone.
void tline::AbsorbInContours(tline& joined) {
    std::vector<tcontour*> done;
    for (tlistnode* node = Contours; node; node = node->Next) {
        tcontour* contour = node->Element;
        // A contour listed twice is treated once.
        if (std::find(done.begin(), done.end(), contour) != done.end()) continue;
        done.push_back(contour);
        tlineref* mine = nullptr;
        tlineref* beforeMine = nullptr;
        tlineref* last = nullptr;
        for (tlineref *ref = contour->Lines, *prev = nullptr; ref; prev = ref, ref = ref->Next) {
            if (!mine && ref->Line == this) {
                mine = ref;
                beforeMine = prev;
            }
            last = ref;
        }
        if (!mine) continue;
        // The neighbours of this line's reference, across the end of the list.
        tlineref* after = mine->Next ? mine->Next : contour->Lines;
        // The boundary is a ring, so the reference before the first is the last one in the list.
        tlineref* before = beforeMine ? beforeMine : last;
        tlineref* drop = nullptr;
        // In a contour with a single reference the neighbour is that reference itself, which must
        // not be dropped.
        if (after != mine && after->Line == &joined)
            drop = after;
        else if (before != mine && before->Line == &joined)
            drop = before;
        if (!drop) continue;
        // The joined line's part of the boundary now belongs to this line: its reference
        // goes, and so does the contour's node in the joined line's list.
        tlineref** link = &contour->Lines;
        // Ends without a null test because drop was found in this same list.
        while (*link != drop)
            link = &(*link)->Next;
        *link = drop->Next;
        DisposeContourLineRef(drop);
        joined.RemoveContour(contour);
    }
}

bool TouchesContour(const tline& line, const tcontour& contour) {
    if (!line.Bounds.Overlaps(contour.Bounds)) return false;
    for (int32_t i = line.First; i <= line.Last; ++i) {
        const tsinglepoint p = line.Vertex(i);
        // Result 1 is the only one that does not count as touching, so a vertex on the boundary is
        // enough here, unlike in EntersContour.
        if (ContourLocatePoint(&contour, p.x, p.y) != 1) return true;
    }
    tsinglepoint point;
    int32_t s1, s2;
    // Catches a line that runs right through the contour with no vertex in it. The line's own
    // references are left out.
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        if (ref->Line != &line && line.Intersect(*ref->Line, point, s1, s2)) return true;
    return false;
}

// Only a vertex strictly inside or a real crossing counts, so a line that merely follows the
// boundary does not enter. Bounds are not compared first; ContoursOverlap does that before
// calling.
bool tline::EntersContour(const tcontour& contour) const {
    for (int32_t i = First; i <= Last; ++i) {
        const tsinglepoint p = Vertex(i);
        if (ContourLocatePoint(&contour, p.x, p.y) == 0) return true;
    }
    tsinglepoint point;
    int32_t s1, s2;
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        if (ref->Line != this && Intersect(*ref->Line, point, s1, s2)) return true;
    return false;
}

void LineSampleRect(uint8_t type, tsinglerect& rect) {
    // Kind 7 gets a sample half as wide again as the others. The type must be a valid index into
    // the table, as it is not checked here.
    rect = {0, 0, Nom().LineTypes[type].Kind == 7 ? 15.0f : 10.0f, 5};
}

} // namespace qm
