// The generated forest map of the map-file benchmarks: 4400 compartments of 10
// sub-compartments, each a square of 4 lines of 12 vertices on a shared grid, plus texts and
// signs; about 50 MB as a file. The same map every run. A scale of 4 or 16 makes as many
// times the compartments, laid out twice or four times as wide and as high (the same
// density), for the growth of a read with the size of the map.
#pragma once

#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"

#include <memory>
#include <string>

namespace qm::bench {

inline std::unique_ptr<tafile> MakeForestMap(int scale = 1) {
    auto doc = std::make_unique<tafile>(nullptr);
    doc->Origin.X = 8500000;
    doc->Origin.Y = 4600000;
    tpointregistry& points = *doc->Points;
    int lines = 0;
    auto side = [&](float x1, float y1, float x2, float y2) {
        tline* line = nullptr;
        NewLine(line, &points);
        for (int i = 0; i <= 11; ++i) {
            const float t = float(i) / 11;
            const int32_t n = points.AddPoint(x1 + (x2 - x1) * t + float(i % 2) * 0.37f, y1 + (y2 - y1) * t);
            if (i == 0) line->First = n;
            line->Last = n;
        }
        line->CalcBounds();
        doc->InsertLine(line, uint8_t(2 + (lines++ % 3)));
        return line;
    };
    int columns = 50;
    while (columns * columns < 2500 * scale)
        columns += 50;
    for (int o = 0; o < 4400 * scale; ++o) {
        totdel* otdel = doc->NewOtdel(std::to_string(o + 1));
        for (int p = 0; p < 10; ++p) {
            const float x = float((o % columns) * 1000 + p * 100), y = float((o / columns) * 1000);
            tcontour* pod = nullptr;
            NewPodContour(pod);
            pod->Name = std::string(1, char(0xA0 + p));
            pod->LabelX = x + 50;
            pod->LabelY = y + 50;
            pod->AddLine(side(x, y, x + 100, y), true);
            pod->AddLine(side(x + 100, y, x + 100, y + 100), true);
            pod->AddLine(side(x + 100, y + 100, x, y + 100), true);
            pod->AddLine(side(x, y + 100, x, y), true);
            doc->InsertPodInOtdel(otdel, pod);
            ttext* text = nullptr;
            NewText(text, uint8_t(1 + p));
            text->X = x + 20;
            text->Y = y + 30;
            text->Text = "label";
            text->Next = doc->TextChains[text->Type];
            doc->TextChains[text->Type] = text;
            tuz* sign = nullptr;
            NewUz(sign, uint16_t(1 + (o * 10 + p) % 300));
            sign->X = x + 70;
            sign->Y = y + 70;
            sign->Next = doc->UzChains[sign->Type];
            doc->UzChains[sign->Type] = sign;
        }
    }
    return doc;
}

} // namespace qm::bench
