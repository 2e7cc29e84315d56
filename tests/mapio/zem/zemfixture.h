// The fixture of the ZEM tests: a program folder seeded from the build's share folder (the
// enterprise BL "Благоевград" with EKATTE 04279 in its lookups), a data folder, a fixed
// date (05.03.2024), scripted dialogs, a small nomenclature of the tests' own with exchange
// codes, and a text font of fixed widths (every character 0.5 units wide), so that text
// anchors can be worked out by hand.
//
// The nomenclature: line types 2 (code 139), 25 (505, carries a value), 30 (71), 5 (no
// code); text types 1 (501; characters 15 wide, 20 high at 1:10000) and 10 (502; 12.5 and
// 17.5); fraction type 1 writes its numerator in text type 1 and its denominator in 10;
// sign types 1 (point code 1) and 20 (224).
#pragma once

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/programfolder.h"
#include "core/strokefont.h"
#include "db/checks/errtable.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/tempdir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

class ZemTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_TRUE(SeedProgramFolder(QM_SHARE_DIR, dir.path).ok());
        Engine().DataFolder = dir.Folder() + "data/";
        Engine().FirmaName = W1251("Горпроект");
        ResetNomenclature();
        UseTestNomenclature();
        savedFonts_ = StrokeFonts();
        tstrokefont& font = StrokeFonts()[1];
        font = tstrokefont();
        font.Scale = 8;
        font.Widths.fill(4);
        for (size_t c = 32; c < 256; ++c)
            font.Defined.set(c);
    }
    void TearDown() override {
        StrokeFonts() = savedFonts_;
        ResetNomenclature();
        FreeProjectTables();
        ProjectFixture::TearDown();
    }

    static void UseTestNomenclature() {
        tnomenclature& nom = Nom();
        nom.LineTypes[2].ZemCode = 139;
        nom.LineTypes[25].ZemCode = 505;
        nom.LineTypes[30].ZemCode = 71;
        nom.LineTypes[70].ZemCode = 146;
        nom.LineTypes[73].ZemCode = 535;
        nom.LineTypes[74].ZemCode = 536;
        ttexttype& t1 = nom.TextTypes[1];
        t1.ZemCode = 501;
        t1.Height = 2.0f;
        t1.CharWidth = 1.5f;
        t1.FontNo = 1;
        ttexttype& t10 = nom.TextTypes[10];
        t10.ZemCode = 502;
        t10.Height = 1.75f;
        t10.CharWidth = 1.25f;
        t10.FontNo = 1;
        nom.TextTypes[3].ZemCode = 503;
        nom.DrobTypes[1].NumTextType = 1;
        nom.DrobTypes[1].DenTextType = 10;
        nom.UzTypes[1].ZemCode = 1;
        nom.UzTypes[20].ZemCode = 224;
        SetNomenclatureScale(10000);
    }

    static std::string Mik(const char* utf8) { return Utf8ToMik(utf8); }
    static std::string Ansi(const char* utf8) { return W1251(utf8); }

    // --- Building a document ---

    // A line of the points (x east, y north), not yet linked into the document.
    static tline* MakeLine(tafile& doc, const std::vector<std::pair<float, float>>& points, uint8_t type = 2) {
        auto* line = new tline(doc.Points.get(), type);
        line->First = doc.Points->Count();
        for (auto [x, y] : points)
            doc.Points->AddPoint(x, y);
        line->Last = doc.Points->Count() - 1;
        if (!points.empty()) line->CalcBounds(); // it would give an empty line a vertex
        return line;
    }
    // Links lines of one type so that the chain holds them in the order given.
    static void InsertInOrder(tafile& doc, const std::vector<tline*>& lines) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            doc.InsertLine(*it, (*it)->Type);
    }
    static totdel* Otdel(tafile& doc, const std::string& number, float x, float y) {
        totdel* otdel = nullptr;
        if (!doc.FindOtdel(number, otdel)) otdel = doc.NewOtdel(number);
        otdel->X = x;
        otdel->Y = y;
        return otdel;
    }
    // A sub-compartment contour of the lines, each run forward, with its label point.
    static tcontour* AddPod(tafile& doc, totdel* otdel, const std::string& name, const std::vector<tline*>& lines,
                            float labelX, float labelY) {
        auto* contour = new tcontour;
        contour->Name = name;
        for (tline* line : lines)
            contour->AddLine(line, true);
        contour->LabelX = labelX;
        contour->LabelY = labelY;
        contour->CalcBounds();
        doc.InsertPodInOtdel(otdel, contour);
        return contour;
    }

    // The enterprise BL of a map in the data folder, its tables made.
    std::string OpenProject(tafile& doc, const std::string& name = "les") {
        const std::filesystem::path folder = dir.path / "proj";
        std::filesystem::create_directories(folder);
        const std::string map = (folder / (name + ".A")).string();
        doc.FileName = map;
        doc.Gs->Open("BL", map);
        return map;
    }

    // The document of the golden files: two compartments, a contour of lines of 8, 7 and 3
    // vertices with two cut-out contours, a contour of 20 sides, a linear object, a contour
    // named in Cyrillic, a line without vertices and one of a type without code, a double
    // road, two texts, a fraction label and two signs; and the rows of its tables.
    void BuildSample(tafile& doc) {
        OpenProject(doc);
        doc.Origin.X = 9500000;
        doc.Origin.Y = 4600000;
        doc.CoordSystem = 3;

        tline* la = MakeLine(doc, {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}, {100, 25}, {100, 50}});
        tline* lb = MakeLine(doc, {{100, 50}, {100, 75}, {100, 100}, {75, 100}, {50, 100}, {25, 100}, {0, 100}});
        tline* lc = MakeLine(doc, {{0, 100}, {0, 50}, {0, 0}});
        tline* ring1 = MakeLine(doc, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
        tline* ring2 = MakeLine(doc, {{60, 60}, {80, 60}, {80, 80}, {60, 80}, {60, 60}});
        std::vector<tline*> polygon;
        const auto side = [&](float x1, float y1, float x2, float y2) {
            polygon.push_back(MakeLine(doc, {{x1, y1}, {x2, y2}}));
        };
        for (int i = 0; i < 5; ++i)
            side(200 + 20.0f * static_cast<float>(i), 0, 220 + 20.0f * static_cast<float>(i), 0);
        for (int i = 0; i < 5; ++i)
            side(300, 20.0f * static_cast<float>(i), 300, 20 + 20.0f * static_cast<float>(i));
        for (int i = 0; i < 5; ++i)
            side(300 - 20.0f * static_cast<float>(i), 100, 280 - 20.0f * static_cast<float>(i), 100);
        for (int i = 0; i < 5; ++i)
            side(200, 100 - 20.0f * static_cast<float>(i), 200, 80 - 20.0f * static_cast<float>(i));
        tline* ring3 = MakeLine(doc, {{400, 0}, {500, 0}, {500, 100}, {400, 100}, {400, 0}});
        tline* empty = MakeLine(doc, {}, 5);
        tline* valued = MakeLine(doc, {{0, -20}, {300, -20}}, 25);
        valued->Value = 4;
        tline* road = MakeLine(doc, {{0, -40}, {300, -40}}, 30);
        road->DoubleRoad = 1;

        std::vector<tline*> boundaries = {la, lb, lc, ring1, ring2};
        boundaries.insert(boundaries.end(), polygon.begin(), polygon.end());
        boundaries.push_back(ring3);
        InsertInOrder(doc, boundaries);
        doc.InsertLine(empty, 5);
        doc.InsertLine(valued, 25);
        doc.InsertLine(road, 30);

        totdel* one = Otdel(doc, "1", 150, 50);
        totdel* two = Otdel(doc, "2", 450, 50);
        AddPod(doc, one, "1", {la, lb, lc}, 50, 50);
        AddPod(doc, one, "1", polygon, 250, 50);
        tcontour* cut2 = AddPod(doc, one, "2", {ring1}, 20, 20);
        tcontour* cut3 = AddPod(doc, one, "3", {ring2}, 70, 70);
        for (tcontour* cut : {cut2, cut3}) {
            NewPodLink(cut->CutLink);
            cut->CutLink->OtdelNo = "1";
            cut->CutLink->PodName = "1";
        }
        tcontour* linear = AddPod(doc, one, "4", {valued}, 150, -20);
        linear->Linear = 1;
        AddPod(doc, two, Mik("а"), {ring3}, 450, 50);

        auto* t1 = new ttext(1);
        t1->Text = Mik("Бор");
        t1->Style = 7;
        t1->SetPos(100, 200);
        doc.InsertText(t1, 1);
        auto* t2 = new ttext(10);
        t2->Text = "x";
        t2->Style = 2;
        t2->Spacing = 0.5f;
        t2->Angle = 3.14159265f;
        t2->SetPos(120, 210);
        doc.InsertText(t2, 10);
        auto* fraction = new tdrob(1);
        fraction->Numerator = Mik("а");
        fraction->Denominator = "12.5";
        fraction->SetPos(300, 400);
        doc.InsertDrob(fraction, 1);
        auto* point = new tuz(1);
        point->SetPos(50, 60);
        doc.InsertUz(point, 1);
        auto* sign = new tuz(20);
        sign->SetPos(70, 80);
        doc.InsertUz(sign, 20);

        FillSampleTables(*doc.Gs);
    }

    void FillSampleTables(tgs& gs) {
        tpodrec a;
        a.Clear("1", "1");
        a.vt = 2, a.vg = 1, a.vp = 3, a.pr1 = 1, a.dv1 = 21, a.w1b = 80, a.h1 = 22, a.d1 = 30, a.larea = 1.9;
        a.preds = {12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
        a.zeml = 1, a.secsect = 3, a.vs = 1, a.klas = 10, a.oblast = 2, a.podpoas = 3, a.wiso = 850, a.izl = 4;
        a.relef = 2, a.mestoraste = 12, a.naklon = 25, a.stroej = 1, a.status = 2, a.stalk = 80;
        a.shema = Ansi("8Б2Ц"), a.pochva = 5, a.mehs = 2, a.kamen = 1, a.platnost = 2, a.depth = 3, a.wlajnost = 4;
        a.erozia = 1, a.erosion1 = 2, a.explan1 = Ansi("сл"), a.erosion2 = 3, a.explan2 = Ansi("ср");
        a.osnskala = 15, a.bogat = 3, a.neleso = 0, a.sech = 20, a.sechs = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        a.nasoka = 1, a.pcp1 = 2, a.pcparea1 = 0.25, a.pcp2 = 3, a.pcparea2 = 1.5, a.merge = 2;
        a.shemal = Ansi("5Бк"), a.purpos = 4, a.pasha = 1, a.naturah = true, a.naturab = false;
        a.mestoob = 150, a.zonanh = 1200, a.zonanb = 0;
        gs.po->PutPod("1", "1", false, a);
        ASSERT_TRUE(gs.po->SetIntField("1", "1", false, "SECHGOD", 2020).ok());

        tpodrec b;
        b.Clear("1", "2");
        b.vt = 2, b.vg = 2, b.vp = 3, b.pr1 = 2, b.dv1 = 1, b.w1b = 40, b.h1 = 15, b.d1 = 18, b.larea = 0.1;
        b.preds[0] = 5, b.zeml = 1, b.vs = 2;
        gs.po->PutPod("1", "2", false, b);

        tpodrec f;
        f.Clear("2", Ansi("а"));
        f.vt = 2, f.vg = 1, f.vp = 101, f.dv1 = 287, f.w1b = 120, f.h1 = 30, f.d1 = 50, f.larea = 1.0;
        f.preds[0] = 150, f.zeml = 1, f.vs = 99, f.wiso = 1200;
        gs.po->PutPod("2", Ansi("а"), false, f);

        torec o1;
        o1.Clear("1");
        o1.sl = 5, o1.tu = 1, o1.po = 2;
        gs.PutOtdel("1", o1);
        torec o2;
        o2.Clear("2");
        o2.sl = 6, o2.tu = 2, o2.po = 1;
        gs.PutOtdel("2", o2);

        gs.tu->PutName(1, Ansi("Бор, Ела"));
        gs.tu->PutName(2, Ansi("Ела"));
        ASSERT_TRUE(gs.ze->PutZeml(1, "04279", Ansi("Благоевград")).ok());

        tdvrec dv1;
        dv1.Init("1", 1, "1");
        dv1.dv = 21, dv1.et = 1, dv1.u = 70, dv1.pr = 1, dv1.w = 80, dv1.p = 7, dv1.h = 22, dv1.b = 2, dv1.d = 30;
        dv1.hoard = 250, dv1.hoardh = 130, dv1.hoardm = 1, dv1.hoardk = 260, dv1.usage = 20, dv1.usagek = 21;
        dv1.damrange = "1-2,3", dv1.damage = 3;
        gs.dv->PutRow("1", "1", dv1, 1);
        tdvrec dv2;
        dv2.Init("1", 2, "1"); // no species: left out
        gs.dv->PutRow("1", "1", dv2, 2);
        tdvrec dv3;
        dv3.Init("1", 3, "1");
        dv3.dv = 1, dv3.u = 30;
        gs.dv->PutRow("1", "1", dv3, 3);
        tdvrec dvf;
        dvf.Init("2", 1, Ansi("а"));
        dvf.dv = 287, dvf.u = 90, dvf.h = 30;
        gs.dv->PutRow("2", Ansi("а"), dvf, 1);

        tcorec co1;
        co1.Clear("1", 1, "1");
        co1.dv = 21, co1.u = 60, co1.b = 2, co1.ar = 1.2, co1.shemal = Ansi("1Б");
        gs.co->PutRow("1", "1", co1, 1);
        tcorec co5;
        co5.Clear("2", 5, Ansi("а"));
        co5.dv = 1, co5.u = 40, co5.b = 1, co5.ar = 0.4;
        gs.co->PutRow("2", Ansi("а"), co5, 5);
    }

    // The bytes of a golden file of tests/fixtures/zem.
    static std::string Golden(const char* name) {
        return ReadBytes(std::filesystem::path(QM_TEST_FIXTURES) / "zem" / name);
    }

    ScriptedDialogs dialogs;
    DialogsScope dialogsScope{dialogs};

private:
    tstrokefonttable savedFonts_;
};

} // namespace qm::test
