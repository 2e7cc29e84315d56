#include "core/qt/thinlines.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qm {

namespace {

// Steps one pixel at a time along the major axis from a to b (a <= b) and sets the pixel
// of the minor coordinate, which starts at m (a 16.16 value) and grows by inc (the slope,
// 16.16, truncated towards zero). The start: the round cap moves the line's beginning half
// a pixel back (m less half the slope), then the minor coordinate is taken at the first
// pixel's centre, rounded towards the line's end when it rises; the end cap takes the last
// pixel in.
template <class Put> void Step(int a, int b, int minor, int delta, Put&& put) {
    // Truncated like the painter's; in 32 bits while they suffice (the common short stroke).
    const int64_t inc = std::abs(delta) < 32768 ? int64_t((delta * 65536) / (b - a)) : int64_t(delta) * 65536 / (b - a);
    int64_t m = int64_t(minor) * 65536 - (inc >> 1);
    m += ((32 + (inc > 0 ? 32 : 0)) * inc) >> 6;
    for (int i = a; i <= b; ++i, m += inc)
        put(i, int(m >> 16));
}

} // namespace

void SetThinLines(std::span<const QLine> lines, const tpicturebits& picture, QRgb colour, std::vector<QLine>& rest) {
    const int left = picture.clip.left(), top = picture.clip.top(), right = picture.clip.right(),
              bottom = picture.clip.bottom();
    QRgb* const bits = picture.bits;
    const qsizetype stride = picture.stride;
    for (const QLine& line : lines) {
        int x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
        if (std::min(x1, x2) < left || std::max(x1, x2) > right || std::min(y1, y2) < top ||
            std::max(y1, y2) > bottom) {
            rest.push_back(line);
            continue;
        }
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            if (y1 > y2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            Step(y1, y2, x1, x2 - x1, [&](int y, int x) { bits[qsizetype(y) * stride + x] = colour; });
        } else if (x1 != x2) {
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            Step(x1, x2, y1, y2 - y1, [&](int x, int y) { bits[qsizetype(y) * stride + x] = colour; });
        } else {
            bits[qsizetype(y1) * stride + x1] = colour; // a line of no length is one pixel
        }
    }
}

} // namespace qm
