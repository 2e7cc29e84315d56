// Drawing a forest map document on the recording canvas: the layers in their order, the
// switches that leave layers out, the compartment and sub-compartment labels, stopping a
// paint, and the compartment sketch.
#include "core/fillstyle.h"
#include "core/numtext.h"
#include "map/elements/podlabel.h"
#include "map/forest/mapundo.h"
#include "map/forest/ordinalmaps.h"
#include "map/tablelinks.h"
#include "tests/map/forest/mapdocfixture.h"
#include "tests/support/dotcanvas.h"

#include <algorithm>
#include <map>
#include <set>

namespace qm {
namespace {

using namespace doctest;

constexpr uint32_t ThematicColour = 0x123456;

class MapDraw : public DocWorld {
public:
    // The layers the recorded calls belong to, in drawing order, each run named once.
    std::vector<std::string> Layers() {
        const std::map<uint32_t, std::string> names = {
            {0, "extent"},
            {LineColour, "lines"},
            {OtdelLabelColour, "compartment labels"},
            {PodLabelColour, "sub-compartment labels"},
            {TextColour, "texts"},
            {UzColour, "signs"},
            {DrobColour, "fractions"},
            {Nom().RedColor, "vertices"},
            {LightenColor(Nom().IndicatedColor, 10), "selection"},
            {ThematicColour, "thematic fills"},
            {255, "title block"},
        };
        std::vector<std::string> out;
        auto add = [&](uint32_t colour) {
            const auto it = names.find(colour);
            if (it != names.end() && (out.empty() || out.back() != it->second)) out.push_back(it->second);
        };
        for (const std::string& c : device.Calls) {
            std::istringstream in(c);
            std::string op;
            uint32_t a = 0, b = 0, colour = 0;
            in >> op;
            if (op == "PenColor") {
                in >> colour;
                add(colour);
            } else if (op == "Polygon" || op == "TextOut") {
                if (op == "Polygon") in >> a >> colour;
                if (op == "TextOut") in >> a >> b >> colour;
                add(colour);
            } else if (op == "Bitmap" && (out.empty() || out.back() != "photos")) {
                out.push_back("photos");
            }
        }
        device.Calls.clear();
        return out;
    }
    // The texts drawn (desktop-font texts name themselves).
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const std::string& c : device.Calls)
            if (c.starts_with("TextOut")) out.push_back(c.substr(c.rfind(' ') + 1));
        return out;
    }
    void Draw() { doc->Draw(stop, *canvas); }

    // A little of every layer.
    void Build() {
        tcontour* pod = AddSquarePod("1", "1", 100, 100);
        pod->Selected = 1;
        AddLine({{500, 100}, {600, 100}}, 6);
        AddText("T", 300, 300);
        AddUz(400, 400);
        AddDrob("3", "4", 600, 600);
        AddPhoto(1, 700, 700);
        Otdel("1")->SetPos(150, 190);
        doc->RecalcBounds();
    }
};

TEST_F(MapDraw, LayersComeInTheirOrder) {
    Build();
    Draw();
    EXPECT_EQ(Layers(),
              (std::vector<std::string>{"selection", "extent", "lines", "compartment labels", "sub-compartment labels",
                                        "texts", "signs", "fractions", "photos", "vertices"}));
}

TEST_F(MapDraw, SwitchesLeaveLayersOut) {
    struct tcase {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> layers;
    };
    const std::vector<tcase> cases = {
        {"no box, lines, points or photos",
         [] {
             Engine().DrawFileBox = false;
             Nom().PlotLinesB = false;
             Nom().PlotPoints = false;
             Engine().ShowPhotos = false;
         },
         {"selection", "compartment labels", "sub-compartment labels", "texts", "signs", "fractions"}},
        {"no labels, texts, signs or fractions",
         [] {
             Engine().PlotOtdelNomerB = false;
             Engine().PlotNomerB = false;
             Nom().PlotTextSB = false;
             Nom().PlotUzSB = false;
             Nom().PlotDrobSB = false;
         },
         {"selection", "extent", "lines", "photos", "vertices"}},
        {"a line type shown but out of the visible set",
         [] {
             Nom().VisibleLineTypes.reset(2);
             Nom().VisibleLineTypes.reset(6);
             Nom().PlotPoints = false;
         },
         {"selection", "extent", "compartment labels", "sub-compartment labels", "texts", "signs", "fractions",
          "photos"}},
    };
    for (const tcase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetEngine();
        Engine().Rezhim = 0;
        Nom().PlotLinesB = Nom().PlotPoints = Nom().PlotTextSB = Nom().PlotUzSB = Nom().PlotDrobSB = true;
        Nom().VisibleLineTypes.set();
        doc = std::make_unique<tafile>(nullptr);
        Build();
        k.set();
        Draw();
        EXPECT_EQ(Layers(), k.layers);
    }
}

TEST_F(MapDraw, WithoutTheForestLayerOnlyRastersAndCadastresAreDrawn) {
    std::vector<std::string> log;
    Build();
    doc->Rasters = std::make_unique<FakeRasters>(log);
    doc->CadFiles = std::make_unique<FakeCadFiles>(log);
    Nom().LesoIsVisible = false;
    Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"rasters", "cadastral fills", "cadastral maps"}));
    EXPECT_TRUE(Layers().empty());

    log.clear();
    Nom().LesoIsVisible = true;
    Nom().RasterIsVisible = false;
    Nom().CadastreIsVisible = false;
    Draw();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Layers().empty());
}

TEST_F(MapDraw, CompartmentsAbove10000OnlyLabelThemselves) {
    Nom().PlotLeso = false;
    AddSquarePod("12000", "5", 0, 0);
    AddSquarePod("20000", "6", 200, 0);
    AddSquarePod("9999", "7", 400, 0);
    Draw();
    const std::vector<std::string> texts = Texts();
    for (const char* shown : {"12000", "20000", "9999", "6", "7"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "5"), texts.end());
}

TEST_F(MapDraw, LabelAreas) {
    // A compartment without areas shows 00,0; a sub-compartment its map area in hectares, or
    // with inventory areas its project area; a run of parts of one name is labelled once.
    class tareas : public tpodtable {
    public:
        void StorePodArea(std::string_view, std::string_view, double) override {}
        bool ProjectArea(std::string_view, std::string_view pod, double& hectares) override {
            hectares = pod == "2" ? 1.25 : 0;
            return pod == "2";
        }
    } areas;
    doc->PodTable = &areas;
    Nom().PlotLeso = false;
    AddSquarePod("1", "1", 0, 0, 200); // 4 ha
    Draw();
    EXPECT_EQ(OtdelFraction().Denominator, "00,0");
    EXPECT_EQ(PodFraction().Denominator, "4,0");

    Nom().PlotLeso = true;
    doc = std::make_unique<tafile>(nullptr);
    doc->PodTable = &areas;
    for (int part = 0; part < 3; ++part)
        AddSquarePod("2", "2", float(300 * part), 0);
    device.Calls.clear();
    Draw();
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2"), 2); // the compartment and its first part
    EXPECT_EQ(PodFraction().Denominator, "1,3");               // 1.25 ha, one decimal, a half away from zero
    EXPECT_EQ(OtdelFraction().Denominator, "1,3");             // each name counted once
}

TEST_F(MapDraw, LabelAreasFollowTheTablesAndAreReadOncePerWrite) {
    // The project areas a drawing reads are kept while the tables are as they were: a
    // second drawing reads nothing; a write (the generation moves) has the next one read
    // them again, whoever wrote.
    class tareas : public tpodtable {
    public:
        void StorePodArea(std::string_view, std::string_view, double) override {}
        bool ProjectArea(std::string_view, std::string_view pod, double& hectares) override {
            ++reads;
            hectares = pod == "1" ? first : 2;
            return true;
        }
        uint64_t Generation() override { return generation; }
        double first = 1.25;
        uint64_t generation = 7;
        int reads = 0;
    } areas;
    doc->PodTable = &areas;
    Nom().PlotLeso = true;
    AddSquarePod("1", "1", 0, 0);
    AddSquarePod("1", "2", 300, 0);
    Draw();
    EXPECT_EQ(OtdelFraction().Denominator, "3,3"); // 1.25 + 2 ha
    const int reads = areas.reads;
    EXPECT_EQ(reads, 2) << "each sub-compartment once, the compartment's sum from what they read";
    Draw();
    EXPECT_EQ(areas.reads, reads) << "nothing written, nothing read again";

    areas.first = 4.77;
    Draw();
    EXPECT_EQ(OtdelFraction().Denominator, "3,3") << "a write the tables do not tell of is not seen";
    areas.generation = 8;
    Draw();
    EXPECT_EQ(OtdelFraction().Denominator, "6,8"); // 4.77 + 2 ha
    EXPECT_EQ(areas.reads, 2 * reads);
    totdel* otdel = doc->Otdels->At(0);
    EXPECT_EQ(LabelAreaText(otdel->Pods->DbArea), "4,8");
}

TEST_F(MapDraw, InventoryLinesUnderALabel) {
    class tinventory : public tpodtable {
    public:
        void StorePodArea(std::string_view, std::string_view, double) override {}
        bool ProjectArea(std::string_view, std::string_view, double&) override { return false; }
        bool LabelInfo(std::string_view, std::string_view pod, uint32_t, tpodlabelinfo& info) override {
            ++reads;
            if (pod == "2") return false; // no row
            info.TerritoryKind = "T";
            info.ForestKind = "F";
            info.Storey1 = {{"Bk", 6}, {"Db", 4}};
            info.Storey2 = {"Gb", "Lp"};
            return true;
        }
        int reads = 0;
    } inventory;
    doc->PodTable = &inventory;
    tcontour* pod = AddSquarePod("1", "1", 0, 0);
    struct tcase {
        std::string switches;
        std::string text;
    };
    const tcase cases[] = {
        {"100000", "T"},
        {"001010", "F\n\rBk6;Db4"},
        {"111111", "T\n\rF\n\rBk6;Db4\n\rGb,Lp"},
        {"000000", ""},
    };
    for (const tcase& k : cases) {
        LabelsRecFromString(k.switches);
        inventory.reads = 0;
        EXPECT_EQ(PodInventoryText(*pod, nullptr), k.text) << k.switches;
        EXPECT_EQ(inventory.reads, k.text.empty() ? 0 : 1);
    }
    // A sub-compartment the table has no row for, after one it has: nothing of the label
    // before it.
    tcontour* rowless = AddSquarePod("1", "2", 300, 0);
    LabelsRecFromString("111111");
    EXPECT_EQ(PodInventoryText(*pod, nullptr), "T\n\rF\n\rBk6;Db4\n\rGb,Lp");
    EXPECT_EQ(PodInventoryText(*rowless, nullptr), "");
    LabelsRecFromString("100000");
    Nom().PlotLeso = false;
    Draw();
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "T"), texts.end());
}

TEST_F(MapDraw, AStopDuringTheLinesEndsThePaint) {
    Build();
    for (int i = 0; i < 300; ++i)
        AddLine({{0, float(i)}, {50, float(i)}}, 3);
    // The interrupt test runs a window's event pump; a click there sets the stop flag. It
    // is asked before each line type and every 256 lines: the fifth time inside type 3.
    int checks = 0;
    canvas->InterHook = [&](trealcanvas&) {
        if (++checks == 5) stop = true;
    };
    Draw();
    const std::vector<std::string> layers = Layers();
    EXPECT_EQ(layers.back(), "lines");
    stop = false;

    // The same when the window raises the canvas's interrupt flag.
    checks = 0;
    canvas->InterHook = [&](trealcanvas& c) {
        if (++checks == 5) c.SetInter(true);
    };
    Draw();
    EXPECT_EQ(Layers().back(), "lines");
}

// A stop inside the vertex dots (a map of 600 vertices asks the interrupt test every 256):
// the paint ends without a dot, so a click is answered before the whole batch is drawn.
TEST_F(MapDraw, AStopDuringTheVertexDotsDrawsNone) {
    Build();
    for (int i = 0; i < 300; ++i)
        AddLine({{0, float(i)}, {50, float(i)}}, 3);
    int checks = 0;
    canvas->InterHook = [&](trealcanvas&) { ++checks; };
    Nom().PlotPoints = false;
    Draw();
    const int beforeDots = checks;
    Nom().PlotPoints = true;
    Draw();
    EXPECT_GT(checks, 2 * beforeDots); // the dots asked too
    EXPECT_EQ(Layers().back(), "vertices");

    checks = 0;
    canvas->InterHook = [&](trealcanvas&) {
        if (++checks == beforeDots + 1) stop = true;
    };
    Draw();
    const std::vector<std::string> layers = Layers();
    EXPECT_EQ(std::count(layers.begin(), layers.end(), "vertices"), 0);
    EXPECT_EQ(layers.back(), "photos");
}

TEST_F(MapDraw, VertexDotsAreThoseOfTheLinesHeldAndOfImportedPoints) {
    AddLine({{100, 100}, {200, 100}, {200, 200}});
    tline* gone = AddLine({{200, 200}, {300, 300}, {400, 300}});
    tline* thinned = AddLine({{500, 100}, {550, 150}, {600, 100}});
    // Imported points: one of its own, one where a line has a vertex.
    doc->FreePoints = {doc->Points->AddPoint(700, 700), doc->Points->AddPoint(100, 100)};
    // A line deleted (its record keeps it for undo), and a middle vertex dropped by laying the
    // line again at the end of the store: their points stay in the store.
    doc->RemoveElement(gone);
    doc->Undo->Add(new tundodelete(doc.get(), gone));
    thinned->First = doc->Points->AddPoint(500, 100);
    thinned->Last = doc->Points->AddPoint(600, 100);
    const auto dots = [&] {
        test::tdotcanvas dotCanvas(&device, {0, 0, 1000, 1000});
        doc->DrawPoints(stop, dotCanvas);
        return dotCanvas.Centres;
    };
    using tdots = std::set<std::pair<float, float>>;
    EXPECT_EQ(dots(), (tdots{{100, 100}, {200, 100}, {200, 200}, {500, 100}, {600, 100}, {700, 700}}));
    ASSERT_TRUE(doc->Undo->Undo());
    EXPECT_EQ(dots(),
              (tdots{{100, 100}, {200, 100}, {200, 200}, {300, 300}, {400, 300}, {500, 100}, {600, 100}, {700, 700}}));
}

TEST_F(MapDraw, ACompartmentSketchIsCentredAtTheMapScale) {
    AddSquarePod("7", "1", 1000, 1000, 100);
    Engine().CurrentScale = 10000;
    Engine().DrawFileBox = false;
    double width, height;
    doc->OtdelSketchSize("7", "", 1.0 / 3, width, height);
    EXPECT_NEAR(width, 5.0 / 3, 1e-6); // 100 m grown by a third each side is 1.67 cm at 1:10000
    EXPECT_NEAR(height, 5.0 / 3, 1e-6);
    doc->OtdelSketchSize("7", "9", 1.0 / 3, width, height);
    EXPECT_EQ(width, 0) << "no such sub-compartment";

    // 254 units per inch: one device unit per metre at 1:10000.
    device.Calls.clear();
    doc->DrawOtdelSketch(stop, *canvas, {0, 0, 400, 400}, " 7", 254, 254, true);
    const auto fill = std::find_if(device.Calls.begin(), device.Calls.end(),
                                   [](const std::string& c) { return c.starts_with("Polygon"); });
    ASSERT_NE(fill, device.Calls.end());
    EXPECT_NE(fill->find(std::to_string(LightenColor(0, 10))), std::string::npos);
    EXPECT_NE(fill->find("150 250 250 250 250 150 150 150"), std::string::npos) << *fill;
    EXPECT_EQ(doc->CurOtdel, Otdel("7"));
}

TEST_F(MapDraw, ASubCompartmentSketchIsOfThatSubCompartmentOnly) {
    // Compartment 8: sub-compartment 1 of 100 m, sub-compartment 2 of 200 m beside it.
    AddSquarePod("8", "1", 1000, 1000, 100);
    AddSquarePod("8", "2", 1100, 1000, 200);
    Engine().CurrentScale = 10000;
    Engine().DrawFileBox = false;
    const struct {
        const char* otdel;
        const char* pod;
        double width, height; // cm at 1:10000, grown by a third each side
    } sizes[] = {
        {"8", "", 5.0, 10.0 / 3}, {"8", "2", 10.0 / 3, 10.0 / 3}, {" 8", " 1 ", 5.0 / 3, 5.0 / 3}, {"8", "3", 0, 0},
        {"9", "1", 0, 0},
    };
    for (const auto& s : sizes) {
        double width = -1, height = -1;
        doc->OtdelSketchSize(s.otdel, s.pod, 1.0 / 3, width, height);
        EXPECT_NEAR(width, s.width, 1e-6) << s.otdel << "/" << s.pod;
        EXPECT_NEAR(height, s.height, 1e-6) << s.otdel << "/" << s.pod;
    }

    // Centred on sub-compartment 2, which alone is shaded.
    const std::string shade = std::to_string(LightenColor(0, 10));
    auto shaded = [&] {
        std::vector<std::string> polygons;
        for (const std::string& c : device.Calls)
            if (c.starts_with("Polygon") && c.find(shade) != std::string::npos) polygons.push_back(c);
        return polygons;
    };
    device.Calls.clear();
    doc->DrawOtdelSketch(stop, *canvas, {0, 0, 400, 400}, "8", 254, 254, true, "2");
    std::vector<std::string> polygons = shaded();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_NE(polygons[0].find("100 300 300 300 300 100 100 100"), std::string::npos) << polygons[0];

    // The whole compartment shades both; an absent sub-compartment draws nothing.
    device.Calls.clear();
    doc->DrawOtdelSketch(stop, *canvas, {0, 0, 400, 400}, "8", 254, 254, true);
    EXPECT_EQ(shaded().size(), 2u);
    device.Calls.clear();
    doc->DrawOtdelSketch(stop, *canvas, {0, 0, 400, 400}, "8", 254, 254, true, "3");
    EXPECT_TRUE(device.Calls.empty());
}

} // namespace
} // namespace qm
