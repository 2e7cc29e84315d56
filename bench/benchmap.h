// The generated maps of the benchmarks: a fixed pseudo-random sequence, so every run builds
// the same map, and the free lines scattered over it.
#pragma once

#include "core/pointregistry.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"

#include <cstdint>

namespace qm::bench {

struct tsequence {
    uint64_t state = 0x9E3779B97F4A7C15u;
    double Next(double range) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) / double(1ull << 53) * range;
    }
};

// A line of the type with six vertices, from a random point of the width x height area
// wandering up to 20 units a step.
inline void AddWanderingLine(tafile& doc, tsequence& random, uint8_t type, double width, double height) {
    auto* line = new tline(doc.Points.get(), type);
    line->First = doc.Points->Count();
    float x = float(random.Next(width)), y = float(random.Next(height));
    for (int v = 0; v < 6; ++v) {
        doc.Points->AddPoint(x, y);
        x += float(random.Next(40) - 20);
        y += float(random.Next(40) - 20);
    }
    line->Last = doc.Points->Count() - 1;
    line->CalcBounds();
    doc.InsertLine(line, line->Type);
}

} // namespace qm::bench
