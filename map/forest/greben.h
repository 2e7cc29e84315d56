// The comb along a line: ticks at alternating distances, each turned clockwise from the
// line's direction by its slope, optionally joined into a continuous toothed line. The
// lines it makes are linked into the document with one undo group.
//
// Distances and heights are metres (the caller converts the dialog's millimetres); slopes
// are degrees. Coordinates are stored coordinates of the document. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <vector>

namespace qm {

class tline;

struct tgrebenparams {
    float D1 = 0, D2 = 0; // first and second distance
    float H1 = 0, H2 = 0; // first and second height
    float A1 = 0, A2 = 0; // first and second slope, degrees
    uint8_t LineType = 0;
    bool Create = true; // make lines (otherwise only the ticks are placed)
    int Kind = 0;       // 0 ticks only, 1 ticks joined at their ends, 2 one continuous line
};

// One tick: its base point on the line and its end point.
struct tgrebentick {
    tsinglepoint Base;
    tsinglepoint Tip;
};

struct tgrebenpiece {
    tsinglepoint From;
    tsinglepoint To;
};

// The ticks along the line's vertices: one at its first point, then d1 further, then
// alternately d2 and d1 (the distance left over carries across vertices; segments of no
// length are passed over). Odd ticks (1, 3, ...) use h1 and a1, even ones h2 and a2.
// None when the distances would need more than 100000 ticks.
std::vector<tgrebentick> GrebenTicks(const tline& line, const tgrebenparams& p);

// The pieces the comb is drawn with, in the order they are made: every tick (odd ones from
// base to tip, even ones from tip to base); with kinds 1 and 2, before each even tick the
// piece joining the tips of the tick before and this one; with kind 2, before each odd tick
// after the first the piece from the previous base to this base. Pieces shorter than 0.001
// are left out.
std::vector<tgrebenpiece> GrebenPieces(const std::vector<tgrebentick>& ticks, int kind);

} // namespace qm
