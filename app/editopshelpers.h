// Helpers shared by the source files of the map window's editing operations (`tmapedit`).
#pragma once

#include "core/angles.h"
#include "core/codepage.h"
#include "core/geometry.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "map/elements/line.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::editopshelpers {

inline std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

// defaultButton: mbNo for a question whose "Да" deletes or replaces work.
inline bool Yes(std::string_view utf8, TMsgDlgButtons defaultButton = 0) {
    return MessageBoxBg(W(utf8), mtConfirmation, mbYesNo, 0, defaultButton) == mrYes;
}

inline void Say(std::string_view utf8) {
    MessageBoxBg(W(utf8), mtInformation, mbOK, 0);
}

inline constexpr uint32_t Blue = 0xFF0000; // 0x00BBGGRR
// Picked lines are drawn in this colour while they are processed.
inline constexpr uint32_t DimColour = 1;

// |dx| + |dy|: how the contour building measures between line ends.
inline float Manhattan(tsinglepoint a, tsinglepoint b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// Lays a line's vertices anew at the end of its point store (which only appends); the line
// takes the new range once every vertex is laid.
class trelay {
public:
    explicit trelay(tpointregistry& points) : points_(points) {}
    void Add(float x, float y) {
        const int32_t k = points_.AddPoint(x, y);
        if (first_ < 0) first_ = k;
        last_ = k;
    }
    void Copy(int32_t n) {
        const tsinglepoint p = points_.GetPoint(n);
        Add(p.x, p.y);
    }
    void Apply(tline& line) const {
        line.First = first_;
        line.Last = last_;
    }

private:
    tpointregistry& points_;
    int32_t first_ = -1, last_ = -1;
};

// The number of the line's vertex nearest to (x, y); the first of equally near ones.
inline int32_t NearestVertex(const tline& line, float x, float y) {
    int32_t k = line.First;
    double best = 1e30;
    for (int32_t n = line.First; n <= line.Last; ++n) {
        const tsinglepoint p = line.Vertex(n);
        const double d = PointDistanceD(p.x, p.y, x, y);
        if (d < best) {
            best = d;
            k = n;
        }
    }
    return k;
}

} // namespace qm::editopshelpers
