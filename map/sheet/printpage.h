// Where the printer's sheet lies on the map when a frame is printed, previewed or plotted.
// Main thread only.
#pragma once

#include "core/geometry.h"

namespace qm {

class tramka;

// The sheet in map coordinates (metres) for a printable page of the given millimetres at
// the frame's scale. The frame's bounds are recomputed first. With `center` the sheet is
// centred on the bounds; otherwise its north-west corner lies west and north of the
// bounds' north-west corner by the margins p0, which the frame holds in map metres.
// Empty (0, 0, 0, 0) for a scale that is not positive.
tsinglerect PrintPageRect(tramka& frame, double pageWidthMm, double pageHeightMm);

} // namespace qm
