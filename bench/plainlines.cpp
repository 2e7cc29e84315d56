/*
 * Builds a repeatable document of random five-vertex lines and prints such a document as CSV.
 * Vertices go into one point store shared by the document, and a line keeps just its first and
 * last index there, so its points must be added in one unbroken run. The CSV reads those stored,
 * already rounded points back.
 */
#include "bench/plainlines.h"

#include "core/pointregistry.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace qm::bench {

std::unique_ptr<tafile> MakePlainLines(int32_t count, int32_t size) {
    // A size below 1 counts as 1; 16 gives side 4, so 128 by 72 km.
    const double side = std::sqrt(double(std::max(size, 1)));
    const double width = PlainLinesWidth * side, height = PlainLinesHeight * side;
    auto doc = std::make_unique<tafile>(nullptr);
    doc->Origin = {PlainLinesOriginX, PlainLinesOriginY};
    std::mt19937 random(20250611); // its sequence is fixed by the standard
    // Dividing a 32-bit draw by 2^32 gives [0, 1); std::uniform_real_distribution may differ
    // between libraries.
    auto uniform = [&] { return double(random()) / 4294967296.0; };
    auto cm = [](double v) { return float(std::nearbyint(v * 100) / 100); };
    for (int32_t n = 0; n < count; ++n) {
        tline* line = nullptr;
        NewLine(line, doc->Points.get());
        double x = 50 + uniform() * (width - 100), y = 50 + uniform() * (height - 100);
        double heading = uniform() * 2 * std::numbers::pi;
        line->First = doc->Points->Count();
        for (int k = 0; k < 5; ++k) {
            doc->Points->AddPoint(cm(x), cm(y));
            heading += (uniform() - 0.5) * 1.2;
            // Clamping keeps vertices inside the extent, so steps at its edge can be shorter than
            // 40 m.
            x = std::clamp(x + 40 * std::cos(heading), 0.0, width);
            y = std::clamp(y + 40 * std::sin(heading), 0.0, height);
        }
        line->Last = doc->Points->Count() - 1;
        line->CalcBounds();
        doc->InsertLine(line, 2);
    }
    doc->Bounds = {0, 0, float(width), float(height)};
    doc->Corners = {{{0, 0}, {float(width), float(height)}, {0, float(height)}, {float(width), 0}}};
    doc->LastBox = doc->Bounds;
    return doc;
}

std::string PlainLinesCsv(tafile& doc) {
    std::string csv = "WKT,id\n";
    char buf[64];
    int32_t id = 0;
    for (tline* line = doc.LineChains[2].Head; line; line = line->Next) {
        csv += "\"LINESTRING (";
        for (int32_t n = line->First; n <= line->Last; ++n) {
            const tsinglepoint p = doc.Points->GetPoint(n);
            std::snprintf(buf, sizeof buf, "%s%.2f %.2f", n == line->First ? "" : ",", p.x + doc.Origin.X,
                          p.y + doc.Origin.Y);
            csv += buf;
        }
        // The quotes keep the commas between vertices from splitting the WKT field.
        csv += ")\"," + std::to_string(++id) + "\n";
    }
    return csv;
}

} // namespace qm::bench
