// A cadastral map built in code for the tests: land territory 44149 with its tables in the
// test's own folder, two parcels sharing a boundary line, a building inside the first, a
// regulation line and an old-cadastre line, two survey points, a sign and a text, drawn on
// a recording canvas where one world unit is one device unit.
//
// Text types draw in the colour 1000 + their number, so that a drawing tells which labels
// it made; line type n draws in 0x100 x n.
#pragma once

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "core/textutil.h"
#include "db/tables/dbfcache.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/mdichild.h"
#include "map/nomenclature/nomenclature.h"
#include "platform/dbase/dbreport.h"
#include "tests/map/elements/pointfonts.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// The map window as the document sees it: the canvas it paints on and the contours it
// was asked to show.
class trecordingwindow : public tmapwindow {
public:
    trecordingdevice device;
    trealcanvas canvas{&device, tdevicerect{0, 0, 1000, 1000}, tsinglerect{0, 0, 1000, 1000}};
    std::vector<bool> shown; // the select flag of every ShowCurCadContour

    trealcanvas& WorldCanvas() override { return canvas; }
    tcanvasdevice* BackBuffer() override { return nullptr; }
    uint32_t FormColor() const override { return 0xFFFFFF; }
    void Redraw() override {}
    void ShowOtdelPod(std::string_view, std::string_view, bool) override {}
    void ShowCurCadContour(bool select) override { shown.push_back(select); }
    void ForgetElement(const tmapobject*) override {}
};

inline constexpr int64_t Parcel1 = 12034500;   // 12.345
inline constexpr int64_t Parcel2 = 12034600;   // 12.346
inline constexpr int64_t Building1 = 12034501; // 12.345.1

inline std::string NumberText(int64_t n) {
    return PadLeftSpaces(std::to_string(n), 10);
}

class CadWorld : public pointtest::PointWorld {
protected:
    void SetUp() override {
        PointWorld::SetUp();
        MakeDbfCache();
        SetDbReportHook(test::CollectDbReports(reports, test::ReportText::Win1251));
        tnomenclature& nom = Nom();
        for (int t = 1; t < TextTypeCount; ++t) {
            ttexttype& type = nom.TextTypes[t];
            type.StylePlotColor = 2000u + t;
            type.ScaledCharWidth = 2;
            type.ScaledHeight = 4;
            type.Slant = float(std::numbers::pi / 2);
            type.FontNo = 1;
            type.StyleColor = 1000u + t;
            type.PlotColor = 2000u + t;
        }
        for (int t = 1; t < 10; ++t) {
            nom.LineTypes[t].Color = 0x100u * t;
            nom.LineTypes[t].PlotColor = 0x10000u * t;
        }
        nom.LineTypes[RegulationLine].Levels = 0x0020;
        nom.LineTypes[ParcelLine].Levels = 0x0004;
        nom.LineTypes[OldLine].Levels = 0x0100;
        tuztype& mark = nom.UzTypes[1]; // the symbol of the survey points
        mark.Kind = '!';
        mark.FontNo = 1;
        mark.ScaledSize = 6;
        mark.Color = 0x0101;
        mark.PlotColor = 0x0202;
        tuztype& signType = nom.UzTypes[SignType];
        signType.Kind = '"';
        signType.FontNo = 1;
        signType.ScaledSize = 10;
        signType.Color = 0x0303;
        signType.PlotColor = 0x0404;
        Engine().Rezhim = 0; // lines in their types' colours
    }
    void TearDown() override {
        doc.reset();
        FreeDbfCache();
        SetDbReportHook(nullptr);
        PointWorld::TearDown();
    }

    static constexpr uint8_t ParcelLine = 6, RegulationLine = 5, OldLine = 7;
    static constexpr int SignType = 10;
    static constexpr uint8_t TextType = 20;

    // A line of the document through the points.
    tline* AddLine(uint8_t type, const std::vector<std::pair<float, float>>& points) {
        auto* line = new tline(doc->Points.get(), type);
        line->First = doc->Points->Count();
        for (auto [x, y] : points)
            doc->Points->AddPoint(x, y);
        line->Last = doc->Points->Count() - 1;
        line->CalcBounds();
        doc->InsertLine(line, type);
        return line;
    }
    tcontour* AddContour(int32_t group, int64_t number, float labelX, float labelY,
                         const std::vector<std::pair<tline*, bool>>& refs, int16_t objectNo = 0) {
        auto* c = new tcadcontour;
        c->Name = NumberText(number);
        c->ObjectNo = objectNo;
        c->Layer = Nom().CurrentLayer;
        c->LabelX = labelX;
        c->LabelY = labelY;
        for (auto [line, forward] : refs)
            c->AddLine(line, forward);
        EXPECT_TRUE(doc->InsertContour(group, c));
        c->CalcBounds();
        return c;
    }

    // Builds the map; named, the territory's tables are made in the test's folder.
    void Build(bool named = true) {
        doc = std::make_unique<tafilec>(&window, tsinglerect{0, 0, 1000, 1000});
        if (named) doc->SetFileName((dir.path / "cad.A").string());
        doc->SelectZeml("44149");
        // Parcel 1 is (100,100)-(300,300), parcel 2 (300,100)-(500,300); both run
        // counter-clockwise and share the line x = 300.
        shared = AddLine(ParcelLine, {{300, 100}, {300, 300}});
        tline* rest1 = AddLine(ParcelLine, {{300, 300}, {100, 300}, {100, 100}, {300, 100}});
        tline* rest2 = AddLine(ParcelLine, {{300, 100}, {500, 100}, {500, 300}, {300, 300}});
        tline* house = AddLine(ParcelLine, {{150, 150}, {200, 150}, {200, 200}, {150, 200}, {150, 150}});
        AddLine(RegulationLine, {{0, 500}, {1000, 500}});
        AddLine(OldLine, {{0, 600}, {1000, 600}});
        parcel1 = AddContour(1, Parcel1, 250, 250, {{shared, true}, {rest1, true}});
        parcel2 = AddContour(1, Parcel2, 400, 200, {{rest2, true}, {shared, false}});
        building = AddContour(1, Building1, 175, 175, {{house, true}});
        doc->CalcTerritoryAreas(false);
        point1 = AddPoint(6, 100, 100, "1", 0);
        point2 = AddPoint(6, 300, 300, "2", 12.5f);
        tuz* s = nullptr;
        NewUzAt(s, SignType, 700, 700, 0);
        EXPECT_TRUE(doc->InsertUz(s, SignType));
        sign = s;
        ttext* t = nullptr;
        NewText(t, TextType);
        t->Text = "AB";
        t->X = 600;
        t->Y = 800;
        t->Style = 0;
        doc->InsertText(t, TextType);
        text = t;
    }
    tpnt* AddPoint(int kind, double x, double y, std::string number, float height) {
        auto* p = new tpnt(static_cast<uint8_t>(kind));
        p->X = x;
        p->Y = y;
        p->Number = std::move(number);
        p->Height = height;
        EXPECT_TRUE(doc->InsertPoint(p, kind));
        return p;
    }

    // The pen colours of a drawing, in order, each run of one colour counted once.
    static std::vector<uint32_t> ColourRuns(const std::vector<std::string>& calls) {
        std::vector<uint32_t> out;
        for (const std::string& c : calls)
            if (c.rfind("PenColor ", 0) == 0) {
                const auto colour = static_cast<uint32_t>(std::stoul(c.substr(9)));
                if (out.empty() || out.back() != colour) out.push_back(colour);
            }
        return out;
    }
    // The strokes (LineTo calls) drawn while the pen had the colour.
    static int StrokesIn(const std::vector<std::string>& calls, uint32_t colour) {
        uint32_t current = 0xFFFFFFFF;
        int n = 0;
        for (const std::string& c : calls) {
            if (c.rfind("PenColor ", 0) == 0) current = static_cast<uint32_t>(std::stoul(c.substr(9)));
            if (c.rfind("LineTo", 0) == 0 && current == colour) ++n;
        }
        return n;
    }
    static bool Has(const std::vector<uint32_t>& runs, uint32_t colour) {
        return std::find(runs.begin(), runs.end(), colour) != runs.end();
    }
    static size_t FirstOf(const std::vector<uint32_t>& runs, uint32_t colour) {
        return static_cast<size_t>(std::find(runs.begin(), runs.end(), colour) - runs.begin());
    }

    TempDir dir;
    trecordingwindow window;
    std::unique_ptr<tafilec> doc;
    std::vector<std::string> reports;
    tline* shared = nullptr;
    tcontour* parcel1 = nullptr;
    tcontour* parcel2 = nullptr;
    tcontour* building = nullptr;
    tpnt* point1 = nullptr;
    tpnt* point2 = nullptr;
    tuz* sign = nullptr;
    ttext* text = nullptr;
};

} // namespace qm::test
