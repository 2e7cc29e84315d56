// The ground plan of the demo forest: a convex outline cut into compartments, each
// compartment cut into sub-compartments, kept as boundary lines that the contours on
// their two sides share (no gaps, no overlaps), with a stream and two roads running
// along compartment boundaries.
//
// Coordinates are metres in the map's local frame (offsets from its reference point),
// rounded to centimetres, which is what the map file keeps. The same seed gives the same
// plan on every machine: the random numbers come from std::mt19937, whose sequence the
// standard fixes, and nothing here depends on a library's distributions.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace qm::demo {

struct tdpoint {
    double x = 0;
    double y = 0;
};

// Random numbers that are the same everywhere.
class tdrandom {
public:
    explicit tdrandom(uint32_t seed);
    double Uniform(); // [0, 1)
    double Range(double low, double high);
    int Int(int low, int high); // low..high, both included
    bool Chance(double probability);

private:
    std::mt19937 engine_;
};

// What a boundary line separates; it decides the line type.
enum class tdedge { Outer, Otdel, Pod };

struct tdline {
    std::vector<tdpoint> points; // at least two, consecutive points differ
    int left = -1;               // the sub-compartment that runs the line forward (counter-clockwise)
    int right = -1;              // the one on the other side; -1 outside the forest
    tdedge kind = tdedge::Pod;
    uint8_t type = 2; // line type of the nomenclature
};

struct tdface {
    int otdel = 0;                          // index into tdlayout::otdels
    std::vector<std::pair<int, bool>> ring; // counter-clockwise: line index, run forward
    std::vector<tdpoint> cell;              // the convex cell before the boundaries were bent
    tdpoint label;                          // inside, whole metres
};

struct tdotdel {
    std::vector<int> faces;
    tdpoint label; // inside one of its faces, whole metres
};

struct tdlayout {
    std::vector<tdline> lines;
    std::vector<tdface> faces;
    std::vector<tdotdel> otdels;
    std::vector<tdpoint> outline;   // convex, counter-clockwise
    std::vector<int> stream;        // lines of the stream, from its source down
    std::vector<int> road;          // lines of the forest road, west to east
    std::vector<int> truckRoad;     // lines of the truck road, south to north
    std::vector<tdpoint> crossings; // where a road crosses the stream
};

struct tdlayoutparams {
    uint32_t seed = 20250611;
    int otdels = 30;
    int pods = 300;
    double radiusX = 2500; // half the extent of the outline, metres
    double radiusY = 1900;
};

// The plan. Compartments are numbered from the north-west, their sub-compartments
// likewise; the caller names them.
tdlayout MakeLayout(const tdlayoutparams& params);

// Whether the point lies inside the polygon (even-odd rule).
bool PointInPolygon(const std::vector<tdpoint>& polygon, tdpoint p);
// The closed ring of a face as points, following its lines.
std::vector<tdpoint> FaceRing(const tdlayout& layout, const tdface& face);
// Twice the signed area of a closed ring (positive counter-clockwise), square metres.
double TwiceArea(const std::vector<tdpoint>& ring);

} // namespace qm::demo
