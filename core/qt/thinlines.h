// One-pixel lines set straight into a 32-bit picture: the pixels QPainter's raster engine
// sets for a line of its cosmetic (zero-width) pen with round caps, without antialiasing,
// in an opaque colour, found by the same fixed-point stepping (26.6 ends, 16.16 slope), so
// the map window's plain lines cost a few additions per pixel instead of a painter call
// per line. The picture is the same pixel for pixel (tests/core/qt/painterdevice_test.cpp
// compares the two on many lines).
//
// Only lines whose both ends lie inside the clip are set here: the painter cuts a line
// that leaves the picture at fractional positions first, which shifts its pixels, so
// such lines are left to the painter.
#pragma once

#include <QLine>
#include <QRect>
#include <QRgb>

#include <span>
#include <vector>

namespace qm {

// A 32-bit picture in memory: pixels row by row, stride pixels from one row to the next,
// drawing limited to clip (inside the picture).
struct tpicturebits {
    QRgb* bits = nullptr;
    qsizetype stride = 0;
    QRect clip;
};

// Sets colour into the pixels of each line whose ends both lie inside picture.clip; the
// other lines are appended to rest, for the painter. Lines of one colour may be set in any
// order, so the painter may draw rest before or after.
void SetThinLines(std::span<const QLine> lines, const tpicturebits& picture, QRgb colour, std::vector<QLine>& rest);

} // namespace qm
