/*
 * Builds a random map of compartments and sub-compartments with boundary lines, a stream, two
 * roads and label points. MakeLayout cuts a convex oval into relaxed Voronoi cells, cuts those
 * cells again, and BuildPlan welds the result into one graph of shared vertices and edges.
 * TraceLines turns the graph into lines and RingsToLines describes each face by references to
 * them, so a line's index also finds its vertex run and its end vertices. Bend adds points only
 * between vertices, which keeps the graph valid for the routes chosen afterwards. One tdrandom
 * feeds all steps in a fixed order, so a draw that is added, dropped or moved changes what the
 * same seed produces after it.
 */
#include "tools/demogen/demolayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <queue>
#include <stdexcept>
#include <unordered_map>

namespace qm::demo {

tdrandom::tdrandom(uint32_t seed) : engine_(seed) {}

// Divides by 2^32, so a 32-bit engine value gives a result from 0 up to but not including 1; Int
// needs that open upper end.
double tdrandom::Uniform() {
    return double(engine_()) / 4294967296.0;
}

double tdrandom::Range(double low, double high) {
    return low + (high - low) * Uniform();
}

// Both ends are included: Int(5, 8) scales to 0 up to just under 4, truncates to 0..3 and returns
// 5..8. A Uniform() of exactly 1 would give high + 1.
int tdrandom::Int(int low, int high) {
    return low + int(Uniform() * double(high - low + 1));
}

bool tdrandom::Chance(double probability) {
    return Uniform() < probability;
}

// Even-odd test: counts the edges crossed by a ray from p towards larger x. An empty polygon gives
// false.
bool PointInPolygon(const std::vector<tdpoint>& polygon, tdpoint p) {
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const tdpoint& a = polygon[i];
        const tdpoint& b = polygon[j];
        // An end counts as above only when its y is strictly greater, so a vertex level with p is
        // not counted twice. Horizontal edges fail this first test, which also keeps the division
        // away from zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Shoelace sum, positive for a counter-clockwise ring and negative for a clockwise one. Callers
// halve it or compare it directly, and rely on the rings being counter-clockwise.
double TwiceArea(const std::vector<tdpoint>& ring) {
    double sum = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const tdpoint& a = ring[i];
        const tdpoint& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Joins the face's lines into one polygon, turning round those the face runs backwards. It reads
// the current line points, so the result changes when lines are bent or straightened.
std::vector<tdpoint> FaceRing(const tdlayout& layout, const tdface& face) {
    std::vector<tdpoint> ring;
    for (const auto& [index, forward] : face.ring) {
        std::vector<tdpoint> points = layout.lines[size_t(index)].points;
        if (!forward) std::reverse(points.begin(), points.end());
        // Each further line starts on the point where the previous one ended, so its first point
        // is skipped.
        ring.insert(ring.end(), points.begin() + (ring.empty() ? 0 : 1), points.end());
    }
    if (ring.size() > 1) ring.pop_back(); // the ring closes on its first point
    return ring;
}

namespace {

using tpoly = std::vector<tdpoint>;

// Rounds to hundredths. Vertices and bend points both go through it, which lets later code compare
// shared points exactly.
double Round2(double v) {
    return std::nearbyint(v * 100) / 100;
}

double Distance(tdpoint a, tdpoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The part of a convex polygon where (p - m) . n <= 0.
tpoly ClipHalfPlane(const tpoly& poly, tdpoint m, tdpoint n) {
    // Walks the edges, keeping corners on the inner side and adding a point where an edge passes
    // through the line. The order of corners is kept, so a counter-clockwise polygon stays so. The
    // result is empty when nothing lies on the inner side.
    tpoly out;
    const size_t count = poly.size();
    for (size_t i = 0; i < count; ++i) {
        const tdpoint& a = poly[i];
        const tdpoint& b = poly[(i + 1) % count];
        const double da = (a.x - m.x) * n.x + (a.y - m.y) * n.y;
        const double db = (b.x - m.x) * n.x + (b.y - m.y) * n.y;
        // A corner exactly on the line is kept here, and the strict tests below then add no second
        // copy of it.
        if (da <= 0) out.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            // The length of n cancels out, so it need not be a unit vector. With da = -2 and db =
            // 6, t = -2 / -8 = 0.25, a quarter of the way from a to b.
            const double t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

// The Voronoi cell of seeds[i] within the convex region.
tpoly Cell(const tpoly& region, const std::vector<tdpoint>& seeds, size_t i) {
    // Cuts the region by the perpendicular bisector towards each other seed; what is left is
    // nearer to seeds[i] than to the others. The loop stops early once the cell is empty.
    tpoly cell = region;
    for (size_t j = 0; j < seeds.size() && !cell.empty(); ++j) {
        if (j == i) continue;
        const tdpoint m{(seeds[i].x + seeds[j].x) / 2, (seeds[i].y + seeds[j].y) / 2};
        cell = ClipHalfPlane(cell, m, {seeds[j].x - seeds[i].x, seeds[j].y - seeds[i].y});
    }
    return cell;
}

tdpoint Centroid(const tpoly& p) {
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const tdpoint& s = p[i];
        const tdpoint& t = p[(i + 1) % p.size()];
        const double cross = s.x * t.y - t.x * s.y;
        a += cross;
        cx += (s.x + t.x) * cross;
        cy += (s.y + t.y) * cross;
    }
    // A polygon with almost no area would divide by nearly zero, so its first corner stands in, or
    // a default point when it is empty.
    if (std::fabs(a) < 1e-9) return p.empty() ? tdpoint{} : p.front();
    // The sum a is twice the area, so the usual divisor of six times the area is 3 * a.
    return {cx / (3 * a), cy / (3 * a)};
}

// Draws points in the bounding box and keeps those inside the region. The loop has no limit, so
// the region must enclose some area. The number of draws depends on how many points are rejected.
std::vector<tdpoint> RandomPointsIn(const tpoly& region, int count, tdrandom& rng) {
    double l = 1e300, b = 1e300, r = -1e300, t = -1e300;
    for (const tdpoint& p : region) {
        l = std::min(l, p.x), r = std::max(r, p.x);
        b = std::min(b, p.y), t = std::max(t, p.y);
    }
    std::vector<tdpoint> points;
    while (int(points.size()) < count) {
        // Braces evaluate left to right, so x is drawn before y; function arguments would leave
        // that order open.
        const tdpoint p{rng.Range(l, r), rng.Range(b, t)};
        if (PointInPolygon(region, p)) points.push_back(p);
    }
    return points;
}

// Lloyd's relaxation: each seed moves to the centroid of its cell, which evens the cells
// out; the cells of the last round are returned.
std::vector<tpoly> RelaxedCells(const tpoly& region, std::vector<tdpoint>& seeds, int rounds) {
    std::vector<tpoly> cells(seeds.size());
    for (int round = 0; round <= rounds; ++round) {
        for (size_t i = 0; i < seeds.size(); ++i)
            cells[i] = Cell(region, seeds, i);
        // Leaves before the seeds move again, so the returned cells belong to the seeds the caller
        // gets back. With 12 rounds the cells are built 13 times and the seeds moved 12 times.
        if (round == rounds) break;
        for (size_t i = 0; i < seeds.size(); ++i)
            if (!cells[i].empty()) seeds[i] = Centroid(cells[i]);
    }
    return cells;
}

// Reading order on the map: bands from the north, west to east within a band.
std::vector<size_t> ReadingOrder(const std::vector<tdpoint>& seeds, double band) {
    double top = -1e300;
    for (const tdpoint& p : seeds)
        top = std::max(top, p.y);
    std::vector<size_t> order(seeds.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Each seed gets a fixed band number, which keeps the ordering consistent; comparing the
        // distance between two seeds would not. With band 160 and top 1000, y = 900 and y = 850
        // both fall in band 0 and are ordered by x, while y = 830 falls in band 1.
        const int ba = int((top - seeds[a].y) / band), bb = int((top - seeds[b].y) / band);
        return ba != bb ? ba < bb : seeds[a].x < seeds[b].x;
    });
    return order;
}

// The vertices shared by the cells: points closer than 2 cm are one vertex.
class tvertices {
public:
    // Returns the number of an existing vertex near p, or adds p and returns its new number. The
    // first point to arrive sets the coordinates, and later near ones take them over.
    int Add(tdpoint p) {
        p = {Round2(p.x), Round2(p.y)};
        const int64_t cx = Cell(p.x), cy = Cell(p.y);
        // Buckets are 0.05 wide, more than the 0.021 tolerance, so a matching vertex can only be
        // in this bucket or one of the eight around it.
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid_.find(Key(cx + dx, cy + dy));
                if (it == grid_.end()) continue;
                for (int v : it->second)
                    if (Distance(points[size_t(v)], p) < 0.021) return v;
            }
        points.push_back(p);
        grid_[Key(cx, cy)].push_back(int(points.size()) - 1);
        return int(points.size()) - 1;
    }
    // A vertex number is an index into this list, so entries must not be reordered or removed.
    std::vector<tdpoint> points;

private:
    static int64_t Cell(double v) { return int64_t(std::floor(v / 0.05)); }
    // The shift by 2^24 makes both parts non-negative and below 2^26, so keys are distinct for
    // coordinates within about 838,000 of zero.
    static int64_t Key(int64_t x, int64_t y) { return (x + (1 << 24)) * (int64_t(1) << 26) + (y + (1 << 24)); }
    std::unordered_map<int64_t, std::vector<int>> grid_;
};

// A uniform grid of items by their bounding boxes, for the searches of nearby vertices and
// segments.
class tgrid {
public:
    // The visitor gets each bucket by reference, so the same call serves for filling and for
    // searching. An item whose box spans several buckets is stored in each of them, so a search
    // can meet it more than once. Searching also creates the empty buckets it looks at.
    explicit tgrid(double size) : size_(size) {}
    template <class Visit> void Cells(double l, double b, double r, double t, Visit&& visit) {
        for (int64_t x = Coord(l); x <= Coord(r); ++x)
            for (int64_t y = Coord(b); y <= Coord(t); ++y)
                visit(cells_[(x + (1 << 20)) * (int64_t(1) << 22) + (y + (1 << 20))]);
    }

private:
    // Floor rather than truncation, so that buckets keep one width across zero: with size 25, -10
    // falls in bucket -1 and 10 in bucket 0.
    int64_t Coord(double v) const { return int64_t(std::floor(v / size_)); }
    double size_;
    std::unordered_map<int64_t, std::vector<int>> cells_;
};

// Puts every vertex that lies on an edge of a ring (a corner of a neighbouring cell met
// half way along) into that ring, so that both sides of a boundary have the same vertices.
void InsertTJunctions(std::vector<std::vector<int>>& rings, const std::vector<tdpoint>& points) {
    tgrid grid(25);
    for (size_t v = 0; v < points.size(); ++v)
        grid.Cells(points[v].x, points[v].y, points[v].x, points[v].y,
                   [&](std::vector<int>& cell) { cell.push_back(int(v)); });
    for (std::vector<int>& ring : rings) {
        std::vector<int> out;
        for (size_t i = 0; i < ring.size(); ++i) {
            const int a = ring[i], b = ring[(i + 1) % ring.size()];
            const tdpoint pa = points[size_t(a)], pb = points[size_t(b)];
            const double dx = pb.x - pa.x, dy = pb.y - pa.y, len2 = dx * dx + dy * dy;
            std::vector<std::pair<double, int>> on;
            // The box is widened by more than the 0.03 tolerance, so a vertex just beyond the
            // edge's own box, in the next bucket, is still found.
            grid.Cells(std::min(pa.x, pb.x) - 0.05, std::min(pa.y, pb.y) - 0.05, std::max(pa.x, pb.x) + 0.05,
                       std::max(pa.y, pb.y) + 0.05, [&](std::vector<int>& cell) {
                           for (int v : cell) {
                               if (v == a || v == b || len2 <= 0) continue;
                               const tdpoint p = points[size_t(v)];
                               // The position of the vertex's foot along the edge, 0 at a and 1 at
                               // b. For an edge from (0,0) to (10,0) and a vertex at (4,0.01), t
                               // is 0.4 and the distance to the foot 0.01, so the vertex is
                               // inserted.
                               const double t = ((p.x - pa.x) * dx + (p.y - pa.y) * dy) / len2;
                               if (t <= 1e-9 || t >= 1 - 1e-9) continue;
                               if (Distance(p, {pa.x + t * dx, pa.y + t * dy}) < 0.03) on.push_back({t, v});
                           }
                       });
            // Sorting by t puts the vertices in walking order from a to b. The neighbouring ring
            // runs the edge from b to a and gets them in reverse, so the pieces match.
            std::sort(on.begin(), on.end());
            on.erase(std::unique(on.begin(), on.end(), [](auto& x, auto& y) { return x.second == y.second; }),
                     on.end());
            // Only a is written here; b follows as the start of the next edge.
            out.push_back(a);
            for (const auto& [t, v] : on)
                out.push_back(v);
        }
        ring.swap(out);
    }
}

// One key for both directions: (3, 7) and (7, 3) both give 3 * 2^32 + 7.
int64_t EdgeKey(int a, int b) {
    return int64_t(std::min(a, b)) * (int64_t(1) << 32) + std::max(a, b);
}

// The faces on the two sides of each edge of the rings.
struct tedgesides {
    // In both fields -1 means that no face lies on that side, as along the outline.
    int up = -1;   // the face that runs the edge from its lower vertex to its higher one
    int down = -1; // the face that runs it the other way
};

// The welded cells as a planar graph. Rings hold vertex numbers counter-clockwise, so the face
// that runs an edge lies on its left; Sides depends on this.
struct tplan {
    std::vector<tdpoint> points;
    std::vector<std::vector<int>> rings;
    std::unordered_map<int64_t, tedgesides> edges;
    // For each vertex, the vertices one edge away, each listed once although two faces may run the
    // edge.
    std::vector<std::vector<int>> neighbours;

    // (left, right) of the edge walked from a to b.
    std::pair<int, int> Sides(int a, int b) const {
        const tedgesides& s = edges.at(EdgeKey(a, b));
        return a < b ? std::pair{s.up, s.down} : std::pair{s.down, s.up};
    }
    // True where a line has to end: where other than two edges meet, or where the pair of faces
    // changes. Both Sides calls walk in the same direction through v, so left and right are
    // comparable.
    bool IsNode(int v) const {
        const std::vector<int>& n = neighbours[size_t(v)];
        return n.size() != 2 || Sides(n[0], v) != Sides(v, n[1]);
    }
};

// Welds the cells into shared vertices, then records which face runs each edge in which direction.
// Throws std::runtime_error when the cells do not form a proper partition.
tplan BuildPlan(const std::vector<tpoly>& cells) {
    tplan plan;
    tvertices vertices;
    for (const tpoly& cell : cells) {
        std::vector<int> ring;
        for (const tdpoint& p : cell) {
            const int v = vertices.Add(p);
            // Corners closer than the weld tolerance become one vertex, which would otherwise
            // leave an edge from a vertex to itself.
            if (ring.empty() || ring.back() != v) ring.push_back(v);
        }
        while (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        plan.rings.push_back(ring);
    }
    plan.points = vertices.points;
    // Has to come before the edges are recorded. If one cell ran a-b and its neighbour b-v-a, the
    // keys would not match and both sides would look like outline.
    InsertTJunctions(plan.rings, plan.points);
    plan.neighbours.resize(plan.points.size());
    for (size_t f = 0; f < plan.rings.size(); ++f) {
        const std::vector<int>& ring = plan.rings[f];
        if (ring.size() < 3) throw std::runtime_error("a cell collapsed");
        for (size_t i = 0; i < ring.size(); ++i) {
            const int a = ring[i], b = ring[(i + 1) % ring.size()];
            tedgesides& s = plan.edges[EdgeKey(a, b)];
            int& side = a < b ? s.up : s.down;
            // Counter-clockwise neighbours run a shared edge in opposite directions, so a side
            // that is already taken means overlapping or turned cells.
            if (side >= 0) throw std::runtime_error("two cells run one edge the same way");
            side = int(f);
            std::vector<int>& na = plan.neighbours[size_t(a)];
            if (std::find(na.begin(), na.end(), b) == na.end()) na.push_back(b);
            std::vector<int>& nb = plan.neighbours[size_t(b)];
            if (std::find(nb.begin(), nb.end(), a) == nb.end()) nb.push_back(a);
        }
    }
    return plan;
}

// The boundary lines: maximal runs of edges between the same two faces, broken where three
// or more edges meet. vertexRuns receives the vertex numbers along each line.
void TraceLines(const tplan& plan, const std::vector<int>& otdelOfFace, tdlayout& layout,
                std::vector<std::vector<int>>& vertexRuns) {
    std::unordered_map<int64_t, bool> used;
    // Follows edges from a node to the next one and appends the line and its vertex run together,
    // so both lists share one index.
    auto walk = [&](int from, int to) {
        std::vector<int> run{from};
        int prev = from, cur = to;
        used[EdgeKey(prev, cur)] = true;
        run.push_back(cur);
        // The second test ends a closed ring, whose run then starts and finishes on the same
        // vertex.
        while (!plan.IsNode(cur) && cur != from) {
            const std::vector<int>& n = plan.neighbours[size_t(cur)];
            const int next = n[0] == prev ? n[1] : n[0];
            if (used[EdgeKey(cur, next)]) break;
            used[EdgeKey(cur, next)] = true;
            prev = cur;
            cur = next;
            run.push_back(cur);
        }
        // The faces are the same along the whole run, so its first edge speaks for the line.
        auto [left, right] = plan.Sides(run[0], run[1]);
        // Turns an outline run round so that its face is on the left. This makes right < 0 the
        // only test needed for the outline, and left a valid index below.
        if (left < 0) {
            std::reverse(run.begin(), run.end());
            std::swap(left, right);
        }
        tdline line;
        line.left = left;
        line.right = right;
        line.kind = right < 0                                                 ? tdedge::Outer
                    : otdelOfFace[size_t(left)] == otdelOfFace[size_t(right)] ? tdedge::Pod
                                                                              : tdedge::Otdel;
        // MakeLayout later looks for type 3 to find compartment boundaries not yet taken by the
        // stream or a road.
        line.type = line.kind == tdedge::Outer ? 9 : line.kind == tdedge::Otdel ? 3 : 2;
        layout.lines.push_back(line);
        vertexRuns.push_back(run);
    };
    // Starting at nodes makes each line run from node to node; a start in the middle would cut it
    // in two. The used marks keep a line from being traced again from its far end.
    for (size_t v = 0; v < plan.points.size(); ++v) {
        if (!plan.IsNode(int(v))) continue;
        for (int w : plan.neighbours[v])
            if (!used[EdgeKey(int(v), w)]) walk(int(v), w);
    }
    // Rings without a node (a face with a single neighbour all round).
    for (size_t v = 0; v < plan.points.size(); ++v)
        for (int w : plan.neighbours[v])
            if (!used[EdgeKey(int(v), w)]) walk(int(v), w);
}

// Each face's ring as line references, counter-clockwise.
void RingsToLines(const tplan& plan, const std::vector<std::vector<int>>& runs, tdlayout& layout) {
    // Both directions of each edge are entered, so a face finds the line and learns whether it
    // runs along it or against it. The face on the line's left gets true, the one on the right
    // false.
    std::unordered_map<int64_t, std::pair<int, bool>> byEdge; // directed edge -> line, forward
    auto directed = [](int a, int b) { return int64_t(a) * (int64_t(1) << 32) + b; };
    for (size_t l = 0; l < runs.size(); ++l)
        for (size_t i = 0; i + 1 < runs[l].size(); ++i) {
            byEdge[directed(runs[l][i], runs[l][i + 1])] = {int(l), true};
            byEdge[directed(runs[l][i + 1], runs[l][i])] = {int(l), false};
        }
    for (size_t f = 0; f < plan.rings.size(); ++f) {
        const std::vector<int>& ring = plan.rings[f];
        // Start at the end of a line, so that no line is cut in two.
        size_t start = 0;
        for (size_t i = 0; i < ring.size(); ++i)
            if (plan.IsNode(ring[i])) {
                start = i;
                break;
            }
        std::vector<std::pair<int, bool>>& refs = layout.faces[f].ring;
        for (size_t k = 0; k < ring.size(); ++k) {
            const size_t i = (start + k) % ring.size();
            const std::pair<int, bool> ref = byEdge.at(directed(ring[i], ring[(i + 1) % ring.size()]));
            // Consecutive edges of the same line in the same direction become a single reference.
            if (refs.empty() || refs.back() != ref) refs.push_back(ref);
        }
        if (refs.size() > 1 && refs.front() == refs.back()) refs.pop_back();
    }
}

// Bends the straight edges of a line a little, so that the boundaries look drawn from the
// ground rather than ruled; the vertices themselves stay, so shared ends still meet.
std::vector<tdpoint> Bend(const std::vector<tdpoint>& vertices, tdedge kind, tdrandom& rng) {
    // The sideways swing is a share of the edge's length up to a fixed limit: an outer edge of 100
    // gets 8, one of 300 gets 16 instead of 24.
    const double share = kind == tdedge::Outer ? 0.08 : kind == tdedge::Otdel ? 0.07 : 0.06;
    const double most = kind == tdedge::Outer ? 16 : kind == tdedge::Otdel ? 12 : 9;
    std::vector<tdpoint> out{vertices.front()};
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
        const tdpoint a = vertices[i], b = vertices[i + 1];
        const double length = Distance(a, b);
        // Pieces are at most 30 long: a length of 100 gives 4 pieces and 3 points in between, and
        // an edge of up to 30 stays straight.
        const int pieces = std::max(1, int(std::ceil(length / 30)));
        const double amplitude = std::min(share * length, most);
        // Drawn even for edges too short to bend, so each edge uses exactly three random numbers.
        const double c1 = rng.Range(-1, 1), c2 = rng.Range(-0.6, 0.6), c3 = rng.Range(-0.35, 0.35);
        const double nx = length > 0 ? -(b.y - a.y) / length : 0, ny = length > 0 ? (b.x - a.x) / length : 0;
        for (int k = 1; k < pieces; ++k) {
            const double t = double(k) / pieces;
            // Falls to zero at both ends with a flat slope, so the curve leaves its vertices along
            // the straight edge and is less likely to hit other lines there. It is 1 in the middle
            // and 0.5625 at t = 0.25.
            const double taper = std::pow(4 * t * (1 - t), 2);
            const double pi = std::numbers::pi;
            const double d =
                amplitude * taper * (c1 * std::sin(pi * t) + c2 * std::sin(2 * pi * t) + c3 * std::sin(3 * pi * t));
            out.push_back({Round2(a.x + (b.x - a.x) * t + nx * d), Round2(a.y + (b.y - a.y) * t + ny * d)});
        }
        // The vertex goes in unchanged, so lines that end here still share the exact point.
        out.push_back(b);
    }
    // Drops repeated neighbouring points, so that no segment has zero length.
    std::vector<tdpoint> unique{out.front()};
    for (const tdpoint& p : out)
        if (p.x != unique.back().x || p.y != unique.back().y) unique.push_back(p);
    return unique;
}

// Positive when c lies left of the way from a to b, negative when right, zero when the three are
// in line.
double Orient(tdpoint a, tdpoint b, tdpoint c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Exact comparison works because lines that share a vertex copy the same stored coordinates.
bool Same(tdpoint a, tdpoint b) {
    return a.x == b.x && a.y == b.y;
}

// Whether two segments cross or touch anywhere but at a shared end point.
bool SegmentsMeet(tdpoint a, tdpoint b, tdpoint c, tdpoint d) {
    const bool shared = Same(a, c) || Same(a, d) || Same(b, c) || Same(b, d);
    const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (shared) {
        // Segments that share an end meet elsewhere only when they overlap along one line.
        if (o1 != 0 || o2 != 0) return false;
        const tdpoint other1 = Same(a, c) || Same(a, d) ? b : a;
        const tdpoint other2 = Same(c, a) || Same(c, b) ? d : c;
        const tdpoint common = Same(a, c) || Same(a, d) ? a : b;
        // Positive when both segments leave the common point in the same direction. From (0,0),
        // ends (5,0) and (3,0) give 15 and overlap; (5,0) and (-3,0) give -15 and only touch.
        return (other1.x - common.x) * (other2.x - common.x) + (other1.y - common.y) * (other2.y - common.y) > 0;
    }
    // Each segment must have the other's ends on both sides of it, or an end on its line. The box
    // tests decide for segments in one line, where all four values are zero even if they lie far
    // apart.
    return ((o1 > 0) != (o2 > 0) || o1 == 0 || o2 == 0) && ((o3 > 0) != (o4 > 0) || o3 == 0 || o4 == 0) &&
           std::min(a.x, b.x) <= std::max(c.x, d.x) && std::min(c.x, d.x) <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= std::max(c.y, d.y) && std::min(c.y, d.y) <= std::max(a.y, b.y);
}

// The lines some segment of which meets a segment of another line (or of itself, away from
// its neighbours).
std::vector<int> CrossingLines(const tdlayout& layout) {
    struct tseg {
        int line;
        int index;
    };
    std::vector<tseg> segs;
    tgrid grid(40);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const std::vector<tdpoint>& p = layout.lines[l].points;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            segs.push_back({int(l), int(i)});
            const int s = int(segs.size()) - 1;
            // Stored in each bucket its box touches; two segments that meet have overlapping boxes
            // and so share at least one bucket.
            grid.Cells(std::min(p[i].x, p[i + 1].x), std::min(p[i].y, p[i + 1].y), std::max(p[i].x, p[i + 1].x),
                       std::max(p[i].y, p[i + 1].y), [&](std::vector<int>& cell) { cell.push_back(s); });
        }
    }
    std::vector<char> bad(layout.lines.size(), 0);
    for (size_t s = 0; s < segs.size(); ++s) {
        const std::vector<tdpoint>& p = layout.lines[size_t(segs[s].line)].points;
        const tdpoint a = p[size_t(segs[s].index)], b = p[size_t(segs[s].index) + 1];
        grid.Cells(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                   [&](std::vector<int>& cell) {
                       for (int t : cell) {
                           // Takes each pair from its lower segment only. A pair found in several
                           // buckets is just tested again, with the same result.
                           if (size_t(t) <= s) continue;
                           // Neighbouring segments of one line share a vertex by construction and
                           // are not compared.
                           if (segs[size_t(t)].line == segs[s].line &&
                               std::abs(segs[size_t(t)].index - segs[s].index) <= 1)
                               continue;
                           const std::vector<tdpoint>& q = layout.lines[size_t(segs[size_t(t)].line)].points;
                           const tdpoint c = q[size_t(segs[size_t(t)].index)], d = q[size_t(segs[size_t(t)].index) + 1];
                           if (!SegmentsMeet(a, b, c, d)) continue;
                           bad[size_t(segs[s].line)] = 1;
                           bad[size_t(segs[size_t(t)].line)] = 1;
                       }
                   });
    }
    std::vector<int> lines;
    for (size_t l = 0; l < bad.size(); ++l)
        if (bad[l]) lines.push_back(int(l));
    return lines;
}

// The shortest way along compartment boundaries between two vertices; cost multiplies the
// length of each line.
std::vector<int> ShortestWay(const tdlayout& layout, const std::vector<std::pair<int, int>>& ends, int from, int to,
                             const std::vector<double>& cost) {
    // Dijkstra's search over the compartment boundaries, with line ends as vertices. Returns line
    // numbers in order from start to goal; costs must not be negative.
    std::map<int, std::vector<std::pair<int, int>>> graph; // vertex -> (line, other end)
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        if (layout.lines[l].kind != tdedge::Otdel) continue;
        graph[ends[l].first].push_back({int(l), ends[l].second});
        graph[ends[l].second].push_back({int(l), ends[l].first});
    }
    std::map<int, double> dist;
    std::map<int, std::pair<int, int>> back; // vertex -> (line, previous vertex)
    using titem = std::pair<double, int>;
    std::priority_queue<titem, std::vector<titem>, std::greater<>> queue;
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        // A vertex is queued again when a shorter way to it turns up, so older, longer entries are
        // skipped here.
        if (d > dist[v]) continue;
        // The goal's distance is final once it leaves the queue.
        if (v == to) break;
        for (const auto& [line, w] : graph[v]) {
            const std::vector<tdpoint>& p = layout.lines[size_t(line)].points;
            double length = 0;
            for (size_t i = 0; i + 1 < p.size(); ++i)
                length += Distance(p[i], p[i + 1]);
            // With cost 8 a line of 200 counts as 1600, so a detour of up to that length at cost 1
            // is preferred.
            const double nd = d + length * cost[size_t(line)];
            if (!dist.count(w) || nd < dist[w]) {
                dist[w] = nd;
                back[w] = {line, v};
                queue.push({nd, w});
            }
        }
    }
    std::vector<int> way;
    // Empty when the goal cannot be reached, and also when start and goal are the same. A vertex
    // of -1 from OutlineNodeNear has no lines, so it gives an empty way too.
    if (!dist.count(to)) return way;
    for (int v = to; v != from; v = back[v].second)
        way.push_back(back[v].first);
    std::reverse(way.begin(), way.end());
    return way;
}

// The vertex where a compartment boundary reaches the outline nearest to a point.
int OutlineNodeNear(const tdlayout& layout, const std::vector<std::pair<int, int>>& ends,
                    const std::vector<tdpoint>& points, tdpoint target) {
    // Only line ends are marked, which is enough because a compartment boundary reaching the
    // outline makes a node there. Returns -1 when there is no such vertex.
    std::vector<char> onOutline(points.size(), 0), onOtdel(points.size(), 0);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        std::vector<char>& mark = layout.lines[l].kind == tdedge::Outer ? onOutline : onOtdel;
        if (layout.lines[l].kind == tdedge::Pod) continue;
        mark[size_t(ends[l].first)] = mark[size_t(ends[l].second)] = 1;
    }
    int best = -1;
    double bestDistance = 1e300;
    for (size_t v = 0; v < points.size(); ++v)
        if (onOutline[v] && onOtdel[v] && Distance(points[v], target) < bestDistance) {
            best = int(v);
            bestDistance = Distance(points[v], target);
        }
    return best;
}

// A point of the face for a label: the cell's centroid when the bent ring holds it.
tdpoint LabelPoint(const tdlayout& layout, const tdface& face, tdrandom& rng) {
    const std::vector<tdpoint> ring = FaceRing(layout, face);
    const tdpoint c = Centroid(face.cell);
    const tdpoint rounded{std::nearbyint(c.x), std::nearbyint(c.y)};
    // The cell is straight-edged but the drawn ring is bent, so the rounded centroid is tested
    // against the ring.
    if (PointInPolygon(ring, rounded)) return rounded;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const tdpoint p = RandomPointsIn(face.cell, 1, rng).front();
        const tdpoint r{std::nearbyint(p.x), std::nearbyint(p.y)};
        // Tested after rounding to whole units, since rounding can carry a point across the
        // boundary.
        if (PointInPolygon(ring, r)) return r;
    }
    throw std::runtime_error("no label point inside a sub-compartment");
}

} // namespace

tdlayout MakeLayout(const tdlayoutparams& params) {
    tdrandom rng(params.seed);
    tdlayout layout;

    // A gently uneven oval, kept convex so that the cells can be cut with half-planes.
    const double phase = rng.Range(0, 2 * std::numbers::pi);
    // Steps of 5 degrees with rising angle, so the outline runs counter-clockwise; the cells cut
    // from it inherit this, and the face sides and positive areas depend on it.
    for (int i = 0; i < 72; ++i) {
        const double a = 2 * std::numbers::pi * i / 72;
        const double r = 1 + 0.05 * std::cos(2 * a + phase);
        layout.outline.push_back({Round2(params.radiusX * r * std::cos(a)), Round2(params.radiusY * r * std::sin(a))});
    }

    std::vector<tdpoint> otdelSeeds = RandomPointsIn(layout.outline, params.otdels, rng);
    std::vector<tpoly> otdelCells = RelaxedCells(layout.outline, otdelSeeds, 12);
    double total = 0;
    for (const tpoly& c : otdelCells)
        total += TwiceArea(c) / 2;

    std::vector<tpoly> faceCells;
    std::vector<int> otdelOfFace;
    // Compartments are numbered in this reading order, not in the order of the seeds. A radiusY of
    // 1400 gives bands of 400.
    const std::vector<size_t> otdelOrder = ReadingOrder(otdelSeeds, params.radiusY / 3.5);
    layout.otdels.resize(otdelOrder.size());
    for (size_t o = 0; o < otdelOrder.size(); ++o) {
        const tpoly& cell = otdelCells[otdelOrder[o]];
        const double area = TwiceArea(cell) / 2;
        // Sub-compartments are shared out by area: with pods at 200, a compartment with 5% of the
        // area gets 10, and one with 1% gets 5 instead of 2. Rounding and limits mean the sum can
        // differ from params.pods.
        const int count = std::clamp(int(std::lround(params.pods * area / total)), 5, 16);
        std::vector<tdpoint> seeds = RandomPointsIn(cell, count, rng);
        std::vector<tpoly> cells = RelaxedCells(cell, seeds, 6);
        for (size_t i : ReadingOrder(seeds, 160)) {
            // The face's number is taken before its cell is appended, so face numbers, faceCells
            // and otdelOfFace stay in step.
            layout.otdels[o].faces.push_back(int(faceCells.size()));
            faceCells.push_back(cells[i]);
            otdelOfFace.push_back(int(o));
        }
    }

    // All faces go into one plan, so sub-compartments on both sides of a compartment boundary
    // share its vertices.
    const tplan plan = BuildPlan(faceCells);
    // RingsToLines writes into these entries by face number, so they must exist first.
    layout.faces.resize(faceCells.size());
    for (size_t f = 0; f < faceCells.size(); ++f) {
        layout.faces[f].otdel = otdelOfFace[f];
        layout.faces[f].cell = faceCells[f];
    }
    std::vector<std::vector<int>> runs;
    TraceLines(plan, otdelOfFace, layout, runs);
    RingsToLines(plan, runs, layout);
    // First and last vertex number of each line, by line index; the routes and crossings work on
    // these rather than on coordinates.
    std::vector<std::pair<int, int>> ends;
    for (const std::vector<int>& run : runs)
        ends.push_back({run.front(), run.back()});

    // Bent lines; a line that then meets another is drawn straight again, with every line
    // it met, until nothing meets (straight lines of convex cells never do).
    std::vector<std::vector<tdpoint>> straight;
    // The unbent points are kept so that a line can fall back to them; its ends are the same
    // either way.
    for (size_t l = 0; l < runs.size(); ++l) {
        std::vector<tdpoint> points;
        for (int v : runs[l])
            points.push_back(plan.points[size_t(v)]);
        straight.push_back(points);
        layout.lines[l].points = Bend(points, layout.lines[l].kind, rng);
    }
    // A straightened line can touch a bent one that it used to clear, so the check is repeated,
    // for at most 20 rounds.
    for (int round = 0; round < 20; ++round) {
        const std::vector<int> crossing = CrossingLines(layout);
        if (crossing.empty()) break;
        for (int l : crossing)
            layout.lines[size_t(l)].points = straight[size_t(l)];
    }

    // The stream comes down from the high north to the south; the forest road crosses from
    // west to east, the truck road comes in from the south-west to the middle.
    double cx = 0, cy = 0;
    for (const tdpoint& p : layout.outline)
        cx += p.x / double(layout.outline.size()), cy += p.y / double(layout.outline.size());
    std::vector<double> cost(layout.lines.size(), 1.0);
    // Reads cost by reference, so each route sees the prices raised by the routes before it. The
    // start is on the outline; without toOutline the goal is the nearest end of any compartment
    // boundary.
    auto route = [&](tdpoint from, tdpoint to, bool toOutline) {
        const int a = OutlineNodeNear(layout, ends, plan.points, from);
        int b = OutlineNodeNear(layout, ends, plan.points, to);
        if (!toOutline) {
            double best = 1e300;
            for (size_t l = 0; l < layout.lines.size(); ++l)
                for (int v : {ends[l].first, ends[l].second})
                    if (layout.lines[l].kind == tdedge::Otdel && Distance(plan.points[size_t(v)], to) < best) {
                        best = Distance(plan.points[size_t(v)], to);
                        b = v;
                    }
        }
        return ShortestWay(layout, ends, a, b, cost);
    };
    layout.stream =
        route({cx + 0.2 * params.radiusX, cy + params.radiusY}, {cx - 0.1 * params.radiusX, cy - params.radiusY}, true);
    for (int l : layout.stream) {
        layout.lines[size_t(l)].type = 21;
        // Makes the roads avoid running along the stream. Crossing it costs nothing extra, since a
        // crossing is only a shared vertex.
        cost[size_t(l)] = 8;
    }
    layout.road = route({cx - params.radiusX, cy - 0.1 * params.radiusY},
                        {cx + params.radiusX, cy + 0.15 * params.radiusY}, true);
    for (int l : layout.road) {
        // Lines shared with the stream keep type 21, although they stay part of the road's way.
        if (layout.lines[size_t(l)].type == 3) layout.lines[size_t(l)].type = 33;
        // Keeps the truck road off the forest road where another way is cheap enough.
        cost[size_t(l)] = 8;
    }
    layout.truckRoad = route({cx - 0.6 * params.radiusX, cy - 0.8 * params.radiusY}, {cx, cy}, false);
    for (int l : layout.truckRoad)
        if (layout.lines[size_t(l)].type == 3) layout.lines[size_t(l)].type = 32;

    // Crossings of a road and the stream: the vertices they share.
    std::vector<char> onStream(plan.points.size(), 0);
    for (int l : layout.stream)
        onStream[size_t(ends[size_t(l)].first)] = onStream[size_t(ends[size_t(l)].second)] = 1;
    std::vector<char> seen(plan.points.size(), 0);
    for (const std::vector<int>* way : {&layout.road, &layout.truckRoad})
        for (int l : *way)
            for (int v : {ends[size_t(l)].first, ends[size_t(l)].second})
                if (onStream[size_t(v)] && !seen[size_t(v)]) {
                    seen[size_t(v)] = 1;
                    layout.crossings.push_back(plan.points[size_t(v)]);
                }

    // Has to follow the straightening, because the label is tested against the final line points.
    for (tdface& face : layout.faces)
        face.label = LabelPoint(layout, face, rng);
    // A compartment's number goes above the label of its largest sub-compartment.
    for (tdotdel& otdel : layout.otdels) {
        // Each compartment has at least 5 faces, so front() exists. Size is compared on the
        // straight cells, and the first of equal ones wins.
        int largest = otdel.faces.front();
        for (int f : otdel.faces)
            if (TwiceArea(layout.faces[size_t(f)].cell) > TwiceArea(layout.faces[size_t(largest)].cell)) largest = f;
        const tdface& face = layout.faces[size_t(largest)];
        const std::vector<tdpoint> ring = FaceRing(layout, face);
        otdel.label = face.label;
        // Tries 60 units above, below, right and left, and takes the first point inside the face.
        // If none fits, the number stays on the face's own label point.
        for (const tdpoint offset : {tdpoint{0, 60}, tdpoint{0, -60}, tdpoint{60, 0}, tdpoint{-60, 0}})
            if (PointInPolygon(ring, {face.label.x + offset.x, face.label.y + offset.y})) {
                otdel.label = {face.label.x + offset.x, face.label.y + offset.y};
                break;
            }
    }
    return layout;
}

} // namespace qm::demo
