// The benchmark data of the window's full redraw: 200 000 plain lines over a 16:9 extent,
// as a forest map document (for the program) and as WKT text (for the peers, through
// ogr2ogr). Both come from one generator so that the two sides draw the very same lines.
//
// Coordinates: the document keeps offsets from its reference point (PlainLinesOrigin),
// rounded to centimetres like the map file; the WKT gives the absolute coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class tafile;

namespace bench {

inline constexpr int32_t PlainLineCount = 200'000;
inline constexpr double PlainLinesOriginX = 300000, PlainLinesOriginY = 4600000;
// The extent of the lines (offsets): 32 km by 18 km, the shape of a 1920 x 1080 window.
inline constexpr double PlainLinesWidth = 32000, PlainLinesHeight = 18000;

// The document: lines of type 2 (a plain boundary), five vertices each. A larger size
// (16: sixteen times the lines) spreads them over an extent as much larger, each side
// sqrt(size) times as long, so that the lines stay as dense and as long.
std::unique_ptr<tafile> MakePlainLines(int32_t count = PlainLineCount, int32_t size = 1);

// One line of CSV per line of the document, "WKT,id" first: LINESTRING in absolute metres.
std::string PlainLinesCsv(tafile& doc);

} // namespace bench
} // namespace qm
