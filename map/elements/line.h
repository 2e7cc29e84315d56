// `tline`: the polyline element of every map (boundaries, roads, rivers, contour lines,
// grid lines, cadastral boundaries). A line owns no coordinates: its vertices are the
// consecutive point numbers First..Last of the document's point registry, and every edit
// that changes the vertex list appends a fresh range and points the line at it (the old
// range stays behind in the registry). Contours are built from references to lines; each
// line keeps the list of the contours that use it (one node per reference).
//
// Coordinates are singles in world units (metres, offsets from the document's reference
// point); distances are metres. Main thread only.
#pragma once

#include "core/mapobject.h"
#include "map/elements/podlinks.h"

#include <cstdint>
#include <memory>

namespace qm {

class tpointregistry;
class tcontour;
class trealcanvas;

// What a drawing measures of a line's vertices, kept with the line so that the next drawing
// need not measure them again: the length of each segment and their sum, in metres, as
// tline::Length gives them. It holds while the line names the same point numbers and its
// registry reads them where it did (tpointregistry::Generation): every edit that gives the
// line other points, or moves, merges or parts a point, makes the next drawing measure anew.
// One allocation: the segments' lengths follow the fields. A line's first measure is not
// kept but written over a buffer of the thread's (see tline::Measure).
class tlinemeasure {
public:
    // Room for the given number of segments, their lengths not yet written.
    static std::unique_ptr<tlinemeasure> Make(int32_t segments) {
        return std::unique_ptr<tlinemeasure>(new (segments) tlinemeasure(segments));
    }
    static void operator delete(void* p) { ::operator delete(p); }

    uint64_t Generation = 0;
    int32_t First = 0;
    int32_t Last = -1;
    double Length = 0;
    int32_t SegmentCount() const { return segments_; }
    // Segment i runs from point First + i to First + i + 1.
    double* Segments() { return reinterpret_cast<double*>(this + 1); }
    const double* Segments() const { return reinterpret_cast<const double*>(this + 1); }

private:
    friend class tline; // reuses the thread's buffer for lines of fewer segments
    explicit tlinemeasure(int32_t segments) : segments_(segments) {}
    static void* operator new(size_t size, int32_t segments) {
        return ::operator new(size + sizeof(double) * size_t(segments));
    }
    static void operator delete(void* p, int32_t) { ::operator delete(p); }

    int32_t segments_;
};

class tline : public tmapobject {
public:
    // Init: an empty line of the given type on the registry (not owned), counted among the
    // live lines (Engine().LineSerial).
    tline(tpointregistry* registry, uint8_t type);
    // Done: frees the sub-compartment link and the contour nodes, not the contours nor the
    // points, and counts the line off the live lines.
    ~tline() override;

    // The fields go from the smallest alignment after the base's own to the largest and back
    // to bytes, so that no padding lies between them: a map holds hundreds of thousands of
    // lines.
    uint16_t Levels = 32767;            // boundary classes; drawn when they share a bit with DrawLevel
    tline* Next = nullptr;              // next line of the same type in the document's chain
    tlistnode* Contours = nullptr;      // owned nodes; the contours are not owned
    std::unique_ptr<tlinelink> PodLink; // the sub-compartment the line forms; none for most lines
    tpointregistry* Registry = nullptr; // not owned
    float PatternStart = 0;             // metres along the pattern at which the line starts
    int32_t Number = 0;                 // number in the text map file
    float Value = 0;                    // width of a linear object, or the height of a contour line
    int32_t First = 0;                  // point numbers; Last < First: no vertices
    int32_t Last = 0;
    int32_t CadNumber = 0;
    int8_t Side = 1;        // +1 left, -1 right, 0 none: side of one-sided ornaments and parallels
    uint8_t DoubleRoad = 0; // drawn as a double road (style 4)
    uint8_t Visible = 1;
    uint8_t Layer = 0;
    uint8_t Type = 0;
    uint8_t Unlinked = 0;
    uint8_t Spare = 0;

    // --- Element slots ---
    void Draw(bool& stop, trealcanvas& canvas) override;
    void DrawHighlight(bool& stop, trealcanvas& canvas) override;
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override;
    // At least one vertex afterwards: an empty line gets (0, 0), a one-point line a copy.
    void CalcBounds() override;
    bool CanDelete() const override { return Contours == nullptr; }
    bool CanRotate() const override { return false; }
    bool CanMove() const override { return false; }
    void GetName(std::string& text) const override;
    // Copies the attributes and the vertex range (shared with the source); no number,
    // contours, link or unlinked flag.
    void Assign(const tmapobject& other) override;
    virtual bool IsFree() const { return Contours == nullptr; }

    // The colour rules of the map and then the painter of the line type.
    void DrawNormal(bool& stop, trealcanvas& canvas);

    // --- Vertices ---
    int32_t PointCount() const { return Last >= First ? Last - First + 1 : 0; }
    tsinglepoint Vertex(int32_t n) const; // point number n
    tsinglepoint FirstPoint() const { return Vertex(First); }
    tsinglepoint LastPoint() const { return Vertex(Last); }

    void PrependPoint(float x, float y);
    void AppendPoint(float x, float y);
    // The vertices in reverse order, and every reference of every contour to the line flipped.
    void Reverse();
    // Splits at (x, y) on the segment starting at point number segment; the second part
    // becomes a new line that follows this one in the chain. False at an end point and for
    // a segment that is not the line's.
    bool SplitAt(int32_t segment, float x, float y);
    // Extends each end that lies within tolerance of the other line to its foot there.
    void ExtendToLine(const tline& other, float tolerance);
    // A parallel offset metres to the side Side points to; made when parallel is null.
    void MakeParallel(tline*& parallel, float offset);

    // --- Queries ---
    double Length() const;
    // The measures of the vertices as they are now: those kept from before while they hold,
    // otherwise measured (the pattern painters' walks run on them). A line measured before
    // keeps them; its first measure lies in the thread's buffer, valid until another line's
    // vertices are measured there.
    const tlinemeasure& Measure() const;
    bool NearEnd(float x, float y, float tolerance) const;
    bool EndsTouch(const tline& other, float tolerance) const;
    // pairing 1 first-first, 2 first-last, 3 last-first, 4 last-last.
    void ClosestEnds(const tline& other, double& distance, int& pairing) const;
    bool BoundsIntersect(const tline& other) const;
    bool BoundsContain(const tline& other) const;
    bool InsideRect(const tsinglerect& rect) const;
    bool EndOutsideRect(const tsinglerect& rect) const;
    // Distance to the nearest segment, its foot and the segment's first point number; 1e30
    // with segment First - 1 when the line has fewer than two vertices.
    float NearestPoint(tsinglepoint point, tsinglepoint& foot, int32_t& segment) const;
    float DistanceToPoint(tsinglepoint point, float tolerance, tsinglepoint& foot, int32_t& segment) const;
    float DistanceToPointInView(const trealcanvas& canvas, tsinglepoint point, tsinglepoint& foot,
                                int32_t& segment) const;
    // The first non-zero segment at or after vertex (see the .cpp); vertex is moved to the
    // point number reached.
    void SegmentAt(int32_t& vertex, tsinglepoint& p1, tsinglepoint& p2) const;
    // The first crossing with the other line that is not a shared end point.
    bool Intersect(const tline& other, tsinglepoint& point, int32_t& segment, int32_t& otherSegment) const;

    // --- Contours ---
    void AddContour(tcontour* contour);
    void LinkContour(tcontour* contour) { AddContour(contour); }
    // Removes one node naming the contour; true when there was one.
    bool RemoveContour(const tcontour* contour);
    bool HasContour(const tcontour* contour) const;
    bool UsedByArea() const;
    bool BordersPod() const;
    bool BordersImot() const;
    bool SameContours(const tline& other) const;
    // After joined has been attached to this line's end: drops, in every contour, the
    // reference to joined that stands next to this line's reference.
    void AbsorbInContours(tline& joined);
    bool EntersContour(const tcontour& contour) const;
    bool OutsideContour(const tcontour& contour) const { return !EntersContour(contour); }

    // Paints the line with the painter of its type's style code (map/elements/linepaint.cpp).
    void Paint(bool& stop, trealcanvas& canvas, uint32_t colour);

private:
    // Set by the line's first measure: the next one keeps what it measures. In the byte the
    // fields above leave before measure_.
    mutable uint8_t measured_ = 0;
    // Kept by Measure(); null until the line is drawn with a pattern twice. In the room the
    // bytes above leave before the allocator's next step: a line takes no more memory than
    // before.
    mutable std::unique_ptr<tlinemeasure> measure_;
};

void NewLine(tline*& line, tpointregistry* registry);
void NewTwoPointLine(tline*& line, tpointregistry* registry, uint8_t type, float x1, float y1, float x2, float y2);
// Deletes the line when set and clears the variable.
void DisposeLine(tline*& line);
// Inverts the direction of every reference of every contour to the line.
void FlipInContours(tline& line);
// Adds an arc of radius r about (cx, cy) from a1 to a2 (degrees) to the line, made when
// line is null; forward runs from a1, otherwise from a2.
void AppendArc(tline*& line, bool forward, tpointregistry* registry, float cx, float cy, float r, float a1, float a2);

// Distance from point to the segment p1-p2, its foot and the parameter (0..1 outside the
// inside part clamped to the ends).
float SegmentDistance(tsinglepoint p1, tsinglepoint p2, tsinglepoint point, tsinglepoint& foot, float& t);
bool InView(const trealcanvas& canvas, const tline& line);
bool RectInView(const trealcanvas& canvas, float x1, float y1, float x2, float y2);
bool LineInContour(const tline& line, const tcontour& contour);
bool TouchesContour(const tline& line, const tcontour& contour);
// The world rectangle of a line-type sample in lists.
void LineSampleRect(uint8_t type, tsinglerect& rect);

} // namespace qm
