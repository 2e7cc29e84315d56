// The title rows of a map frame with the real fonts and nomenclature: where the frame has
// room they stand where the layout table puts them; on a narrow frame no row's ink covers
// another row, the scale texts or the scale bar, whatever the window's scale; and the
// frame's bounds hold every row.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/strokefont.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"
#include "map/nomenclature/nomscale.h"
#include "map/sheet/gridlines.h"
#include "map/sheet/ramka.h"
#include "tests/core/callcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

// What the frame hands over in document mode.
class tcollected : public tgridsink {
public:
    struct ttitle {
        uint8_t type, anchor;
        float x, y;
        std::string text;
    };
    std::vector<ttitle> texts;
    std::vector<std::vector<tsinglepoint>> bar; // the lines of type 5

    void Polyline(uint8_t lineType, const std::vector<tsinglepoint>& points) override {
        if (lineType == 5) bar.push_back(points);
    }
    void SheetName(float, float, const std::string&) override {}
    void Text(uint8_t type, uint8_t anchor, float x, float y, const std::string& text) override {
        texts.push_back({type, anchor, x, y, text});
    }
};

class TitleLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        ResetNomenclature();
        Engine().ProgramFolder = QM_SHARE_DIR "/";
        std::string detail;
        ASSERT_TRUE(LoadStrokeFonts(&detail).ok()) << detail;
        ASSERT_TRUE(ReloadNomenclature().Read);
        SetNomenclatureScale(10000);
    }
    void TearDown() override {
        ResetNomenclature();
        ResetEngine();
    }

    // The ink of one text as its strokes lie, at the frame's scale; empty for no ink.
    static tsinglerect Ink(const tramka& frame, const tcollected::ttitle& t) {
        const tnomscale own(frame.scale);
        testing::tcallcanvas canvas({-1e7f, -1e7f, 1e7f, 1e7f});
        ttext element(t.type);
        element.Style = t.anchor;
        element.Text = t.text;
        element.X = t.x;
        element.Y = t.y;
        bool stop = false;
        element.DrawColor(stop, canvas, 0);
        tsinglerect ink = tsinglerect::EmptyRect();
        for (const testing::tworldline& l : canvas.Lines) {
            ink.Union({float(std::min(l.x1, l.x2)), float(std::min(l.y1, l.y2)), float(std::max(l.x1, l.x2)),
                       float(std::max(l.y1, l.y2))});
        }
        return ink;
    }
};

TEST_F(TitleLayout, RowsStandApartOnEveryFrameAndInsideItsBounds) {
    struct tcase {
        float widthcm, heightcm;
        double scale;
        uint8_t type;
        float windowScale;
    };
    // The demo's frame at 1:35 000 on an A4 sheet, narrow frames at 1:10 000 in both styles,
    // a long text in every row, and the default frame.
    const tcase cases[] = {{15, 11, 35000, 2, 10000}, {7.5f, 5.4f, 35000, 2, 10000}, {15, 20, 10000, 2, 10000},
                           {16, 22, 10000, 3, 25000}, {12, 12, 5000, 2, 10000},      {70, 50, 10000, 2, 10000}};
    for (const tcase& c : cases) {
        for (const bool longTexts : {false, true}) {
            SCOPED_TRACE(std::to_string(c.widthcm) + " cm at 1:" + std::to_string(int(c.scale)) + " style " +
                         std::to_string(c.type) + (longTexts ? " long texts" : ""));
            SetNomenclatureScale(c.windowScale);
            tramka frame;
            frame.scale = c.scale;
            frame.type = c.type;
            frame.widthcm = c.widthcm;
            frame.heightcm = c.heightcm;
            if (longTexts)
                for (std::string& text : frame.texts)
                    text = Utf8ToMik("ДЪРЖАВНО ГОРСКО СТОПАНСТВО \"ТИХОЛЕС\" - РАЗРАБОТИЛ:");
            tcollected got;
            frame.GenerateInto(got);
            frame.CalcBounds();
            // The scale bar with its labels is one thing that takes room.
            tsinglerect bar = tsinglerect::EmptyRect();
            for (const auto& line : got.bar)
                for (const tsinglepoint& p : line)
                    bar.Union({p.x, p.y, p.x, p.y});
            // The corner numbers of style 2, the eighteen rows, the labels of the bar.
            const size_t first = c.type == 2 ? 4 : 0;
            ASSERT_EQ(got.texts.size(), first + 18 + size_t(frame.scaleparts + 1));
            std::vector<std::pair<std::string, tsinglerect>> inks;
            for (size_t i = first; i < got.texts.size(); ++i) {
                const tsinglerect ink = Ink(frame, got.texts[i]);
                if (ink.Empty()) continue;
                if (i >= first + 18) {
                    bar.Union(ink);
                    continue;
                }
                inks.push_back({"row " + std::to_string(i - first + 1), ink});
                EXPECT_TRUE(frame.Bounds.ContainsRect(ink)) << "row " << i - first + 1;
            }
            inks.push_back({"scale bar", bar});
            // Each column keeps the order of its rows.
            for (size_t i = 0; i + 1 < 18; ++i) {
                const ttitlerow &row = TitleRowLayout[i], &next = TitleRowLayout[i + 1];
                if (row.Fx == next.Fx && row.Direction == next.Direction && row.TextType == next.TextType) {
                    EXPECT_GT(got.texts[first + i].y, got.texts[first + i + 1].y) << "rows " << i + 1 << ", " << i + 2;
                }
            }
            for (size_t a = 0; a < inks.size(); ++a)
                for (size_t b = a + 1; b < inks.size(); ++b)
                    EXPECT_FALSE(inks[a].second.Overlaps(inks[b].second)) << inks[a].first << " and " << inks[b].first;
        }
    }
    SetNomenclatureScale(10000);
    EXPECT_EQ(Engine().CurrentScale, 10000);
}

// Where nothing is in the way the rows keep the places of the layout table and the bounds
// are those of the table's rows.
TEST_F(TitleLayout, TheDefaultFrameKeepsTheTablePlaces) {
    tramka frame;
    frame.box = {0, 0, 7000, 5000};
    tcollected got;
    frame.GenerateInto(got);
    ASSERT_GE(got.texts.size(), 4u + 18u); // after the four corner numbers
    const float k = 10, d = 15 * k, w = 7000, h = 5000;
    for (size_t i = 0; i < 18; ++i) {
        const ttitlerow& row = TitleRowLayout[i];
        EXPECT_FLOAT_EQ(got.texts[4 + i].x, row.Fx * w) << i + 1;
        EXPECT_FLOAT_EQ(got.texts[4 + i].y, row.Fy * h + row.Direction * d + frame.textdy[i] * k) << i + 1;
    }
    frame.CalcBounds();
    EXPECT_TRUE(frame.Bounds.Equals({-d, -d - 300, w + d, h + d + 300 + Nom().TextTypes[66].ScaledHeight}));
}

} // namespace
} // namespace qm
