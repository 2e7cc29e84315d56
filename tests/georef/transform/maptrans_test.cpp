// Control-point transformations of a whole map: the fits and their residuals, refused
// degenerate sets, every element kind moved, the direct transformations, the ".af" report
// and the control-point file.
#include "georef/transform/maptrans.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "map/elements/block.h"
#include "map/elements/drob.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

namespace qm {
namespace {

using namespace std::chrono;

// An affine map: x' = 2x + 0.5y + 100, y' = -0.25x + 3y - 50.
void Affine(double& x, double& y) {
    // Both old values are kept because y still needs the x that the next line overwrites. The
    // point (100, 0) goes to (300, -75).
    const double ox = x, oy = y;
    x = 2 * ox + 0.5 * oy + 100;
    y = -0.25 * ox + 3 * oy - 50;
}

// Gives each old point its exact image under Affine, so that a right affine fit leaves no
// residuals. The coefficients are not set here: Fit or ApplyToMap must work them out from the
// points.
tmaptrans WithImages(std::initializer_list<std::pair<double, double>> olds, uint8_t kind) {
    tmaptrans t;
    t.kind = kind;
    int n = 0;
    for (auto [x, y] : olds) {
        double nx = x, ny = y;
        Affine(nx, ny);
        t.points.emplace_back(std::to_string(++n), x, y, nx, ny);
    }
    return t;
}

// With its single point switched off the fit has nothing to go on; it still succeeds, with the
// identity, and gives the unused point its residuals: 13 - 10 = 3 and 24 - 20 = 4.
TEST(MapTransFit, IdentityWithoutUsedPointsAndResidualsNewMinusOld) {
    tmaptrans t;
    t.points.emplace_back("1", 10, 20, 13, 24);
    t.points[0].used = 0;
    EXPECT_TRUE(t.Fit());
    EXPECT_EQ(std::vector<double>({t.a1, t.b1, t.c1, t.a2, t.b2, t.c2}), std::vector<double>({1, 0, 0, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(t.points[0].resx, 3);
    EXPECT_DOUBLE_EQ(t.points[0].resy, 4);
}

// Four points give eight equations for the six affine coefficients, so zero residuals are a real
// check and do not follow from the count alone.
TEST(MapTransFit, ExactAffineImagesGiveZeroResidualsAndHelmertDoesNot) {
    tmaptrans t = WithImages({{0, 0}, {1000, 0}, {0, 1000}, {700, 300}}, tmaptrans::Affine);
    ASSERT_TRUE(t.Fit());
    EXPECT_NEAR(t.a1, 2, 1e-9);
    EXPECT_NEAR(t.b1, 0.5, 1e-9);
    EXPECT_NEAR(t.c1, 100, 1e-6);
    // The second row is written with y first: y' = a2 y + b2 x + c2. Hence a2 is 3, the factor of
    // y, and b2 is -0.25, the factor of x.
    EXPECT_NEAR(t.a2, 3, 1e-9);
    EXPECT_NEAR(t.b2, -0.25, 1e-9);
    EXPECT_NEAR(t.c2, -50, 1e-6);
    for (const ttranspoint& p : t.points) {
        EXPECT_NEAR(p.resx, 0, 1e-6);
        EXPECT_NEAR(p.resy, 0, 1e-6);
    }
    // The same points are fitted again with only four free values: a1 must equal a2 and b1 must
    // equal -b2, which the images made by Affine cannot satisfy.
    t.kind = tmaptrans::Helmert;
    ASSERT_TRUE(t.Fit());
    EXPECT_DOUBLE_EQ(t.a1, t.a2);
    EXPECT_DOUBLE_EQ(t.b1, -t.b2);
    double worst = 0;
    for (const ttranspoint& p : t.points)
        worst = std::max(worst, std::hypot(p.resx, p.resy));
    EXPECT_GT(worst, 10); // a shear is no similarity
}

// Three points give six equations for four unknowns, and all agree. With c about 1.299 and s =
// 0.75 the point (100, 0) goes to about (139.9, 95).
TEST(MapTransFit, HelmertRecoversASimilarity) {
    // Rotation by 30 degrees, scale 1.5, shift (10, 20).
    const double c = 1.5 * std::cos(std::numbers::pi / 6), s = 1.5 * std::sin(std::numbers::pi / 6);
    tmaptrans t;
    t.kind = tmaptrans::Helmert;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {0.0, 50.0}})
        t.points.emplace_back("p", x, y, c * x - s * y + 10, s * x + c * y + 20);
    ASSERT_TRUE(t.Fit());
    EXPECT_NEAR(t.a1, c, 1e-12);
    // The sign follows from x' = c x - s y + 10: b1 is the factor of y in the first row.
    EXPECT_NEAR(t.b1, -s, 1e-12);
    EXPECT_NEAR(t.c1, 10, 1e-9);
    EXPECT_NEAR(t.c2, 20, 1e-9);
}

TEST(MapTransFit, DegenerateSetsAreRefused) {
    struct tcase {
        const char* what;
        uint8_t kind;
        std::vector<std::pair<double, double>> olds;
    };
    // The almost collinear set lies 0.00001 off a base of 1000, which gives a determinant of about
    // 0.01. A test for exactly zero would let it through, so the fit has to refuse within a
    // tolerance.
    const std::vector<tcase> cases = {
        {"affine, two points", tmaptrans::Affine, {{0, 0}, {100, 0}}},
        {"affine, collinear", tmaptrans::Affine, {{0, 0}, {100, 100}, {250, 250}, {-40, -40}}},
        {"affine, coincident", tmaptrans::Affine, {{5, 5}, {5, 5}, {5, 5}}},
        {"affine, almost collinear", tmaptrans::Affine, {{0, 0}, {1000, 0}, {500, 1e-5}}},
        {"Helmert, one point", tmaptrans::Helmert, {{3, 4}}},
        {"Helmert, coincident", tmaptrans::Helmert, {{3, 4}, {3, 4}}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tmaptrans t;
        t.kind = c.kind;
        // The new places are a plain shift of the old ones, so nothing in the images contradicts
        // itself and the refusal can come only from how the old points lie. The shift also makes
        // the checks below telling: a fit that went through would give c1 = 1000000, not 0.
        for (auto [x, y] : c.olds)
            t.points.emplace_back("p", x, y, x + 1e6, y - 5e5);
        EXPECT_FALSE(t.Fit());
        EXPECT_FALSE(t.FitDetermined());
        EXPECT_EQ(t.a1, 1);
        EXPECT_EQ(t.c1, 0);

        tafile doc(nullptr);
        doc.Points->AddPoint(1, 2);
        // The refusal has to come before anything is moved: the map's point keeps its x and Saved
        // stays 1, where a successful application sets it to 0.
        const Status s = t.ApplyToMap(doc);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(doc.Points->GetPoint(0).x, 1);
        EXPECT_EQ(doc.Saved, 1);
    }
    // The counterpart to the refused Helmert sets: two points that differ are enough, as their
    // four equations match the four unknowns.
    tmaptrans helmert;
    helmert.kind = tmaptrans::Helmert;
    helmert.points.emplace_back("1", 0, 0, 10, 10);
    helmert.points.emplace_back("2", 100, 0, 110, 10);
    EXPECT_TRUE(helmert.Fit()); // two distinct points fix a similarity
}

// A map with a fixed date, file name and reference point in a temporary folder. The report's text
// depends on all three: the date stands in its heading, the file name gives LES1.af, and the
// reference point is added to the offsets it prints.
class MapTransDoc : public test::DocFixture {
protected:
    MapTransDoc() {
        Engine().Today = [] { return year_month_day{year{2009}, month{3}, day{5}}; };
        doc.FileName = dir.Folder() + "LES1.A";
        // X is the easting and Y the northing; coordinates in the map are offsets from this point.
        doc.Origin = {8500000, 4700000};
    }
    test::TempDir dir;

    // Returns the report's bytes as they are, with CR LF kept by the binary mode, or an empty
    // string when no report was written.
    std::string ReadReport() {
        std::ifstream in(dir.path / "LES1.af", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(MapTransDoc, ApplyToMapMovesEveryElementKindOnce) {
    // The two lines close a square of side 100 and meet at (0, 0) and (100, 100), so both ends
    // belong to two lines at once.
    tline* a = Line({{0, 0}, {100, 0}, {100, 100}});
    tline* b = Line({{100, 100}, {0, 100}, {0, 0}}); // shares both end points with a
    tcontour* pod = Pod("1", "a", {a, b});
    pod->LabelX = 50, pod->LabelY = 50;
    Otdel("1")->X = 40, Otdel("1")->Y = 60;
    auto* text = new ttext(0);
    text->X = 10, text->Y = 20;
    ASSERT_TRUE(doc.InsertText(text, 0));
    auto* sign = new tuz(7);
    sign->X = 30, sign->Y = 40;
    ASSERT_TRUE(doc.InsertUz(sign, 7));
    auto* drob = new tdrob(1);
    drob->X = 60, drob->Y = 70;
    drob->Numerator = "1";
    ASSERT_TRUE(doc.InsertDrob(drob, 1));
    auto* ref = new tblockref;
    ref->X = 5, ref->Y = 6;
    doc.BlockRefs->Insert(new tblockmember(ref));
    tline* blockLine = nullptr;
    // This line takes its points from the registry of the block definitions, not from the map's
    // own, so a transformation that walked doc.Points alone would leave it behind.
    NewLine(blockLine, doc.BlockDefs->Points.get());
    blockLine->First = doc.BlockDefs->Points->AddPoint(1, 1);
    blockLine->Last = doc.BlockDefs->Points->AddPoint(2, 2);
    doc.BlockRefs->Insert(new tblockmember(blockLine));
    doc.Corners = {{{0, 0}, {100, 100}, {0, 100}, {100, 0}}};
    // Gives the undo list something to lose: it must be empty after the transformation.
    doc.Undo->Add(new tundogroup(1));
    // A linear object's label placed beside it moves; one at the line's middle (0) or
    // without a place (-1) keeps its mark.
    a->PodLink = std::make_unique<tlinelink>();
    a->PodLink->X = 80, a->PodLink->Y = 90;
    b->PodLink = std::make_unique<tlinelink>();
    b->PodLink->X = 0, b->PodLink->Y = 0;

    // Fit is not called here; ApplyToMap makes the fit itself before it moves the map. Three
    // points that are not in line are just enough for an affine one.
    tmaptrans t = WithImages({{0, 0}, {1000, 0}, {0, 1000}}, tmaptrans::Affine);
    ASSERT_TRUE(t.ApplyToMap(doc).ok());

    // Takes the place now in the map and the place before, and applies Affine to the latter. The
    // tolerance of 0.001 leaves room for float coordinates.
    auto expect = [](float x, float y, double ox, double oy) {
        Affine(ox, oy);
        EXPECT_NEAR(x, ox, 1e-3);
        EXPECT_NEAR(y, oy, 1e-3);
    };
    expect(a->Vertex(a->First + 1).x, a->Vertex(a->First + 1).y, 100, 0);
    // Moved once, (0, 0) lands at (100, -50). Were it moved again for the second line, it would
    // lie at (275, -225).
    expect(b->Vertex(b->Last).x, b->Vertex(b->Last).y, 0, 0); // a shared point moved once
    expect(a->FirstPoint().x, a->FirstPoint().y, 0, 0);
    expect(pod->LabelX, pod->LabelY, 50, 50);
    expect(Otdel("1")->X, Otdel("1")->Y, 40, 60);
    expect(text->X, text->Y, 10, 20);
    expect(sign->X, sign->Y, 30, 40);
    expect(drob->X, drob->Y, 60, 70);
    expect(ref->X, ref->Y, 5, 6);
    expect(blockLine->LastPoint().x, blockLine->LastPoint().y, 2, 2);
    expect(doc.Corners[1].x, doc.Corners[1].y, 100, 100);
    expect(a->PodLink->X, a->PodLink->Y, 80, 90);
    // The pair (0, 0) is a mark and not a place; treated as a place it would have become (100,
    // -50).
    EXPECT_EQ(b->PodLink->X, 0);
    EXPECT_EQ(b->PodLink->Y, 0);
    double lx = 100, ly = 100;
    Affine(lx, ly);
    // The bounds must follow the moved vertices. Those of the line are now at x = 100, 300 and
    // 350, so the right edge is 350.
    EXPECT_NEAR(a->Bounds.Right, std::max(lx, 200.0), 1e-3);
    EXPECT_EQ(doc.Saved, 0);
    EXPECT_EQ(doc.Undo->Count(), 0);
    // The control points were moved with the map: what remains is the identity.
    EXPECT_NEAR(t.a1, 1, 1e-9);
    EXPECT_NEAR(t.c1, 0, 1e-6);
    // The second control point started with old x 1000 and new x 2100; both are 2100 now, so
    // applying the same points again would not move the map twice.
    EXPECT_NEAR(t.points[1].oldx, t.points[1].newx, 1e-6);
}

// The angle of the transformation is in degrees, those of texts and signs in radians: 90 is added
// to the text's 0.25 as pi / 2, giving about 1.82. The line shows the direction: (1, 0) turns to
// (0, 1) about the default centre. No control points are needed.
TEST_F(MapTransDoc, RotationBy90DegreesTurnsPointsTextsAndSigns) {
    tline* line = Line({{1, 0}, {2, 0}});
    auto* text = new ttext(0);
    text->Angle = 0.25f;
    ASSERT_TRUE(doc.InsertText(text, 0));
    auto* sign = new tuz(7);
    ASSERT_TRUE(doc.InsertUz(sign, 7));
    tmaptrans t;
    t.angle = 90;
    ASSERT_TRUE(t.Rotate(doc).ok());
    EXPECT_NEAR(line->FirstPoint().x, 0, 1e-6);
    EXPECT_NEAR(line->FirstPoint().y, 1, 1e-6);
    EXPECT_NEAR(text->Angle, 0.25 + std::numbers::pi / 2, 1e-6);
    EXPECT_NEAR(sign->Angle, std::numbers::pi / 2, 1e-6);
}

TEST_F(MapTransDoc, TranslateAndScaleMoveAboutTheirCentreAndScaleOwnTexts) {
    tline* line = Line({{10, 10}, {20, 30}});
    auto* text = new ttext(0);
    ASSERT_TRUE(doc.InsertText(text, 0));
    // Read before the scaling, which changes the text's own style in place.
    const float w = text->OwnStyle->CharWidth, h = text->OwnStyle->Height;
    tmaptrans t;
    // Moves the line's ends to (15, 3) and (25, 23), the places from which the scaling below
    // starts.
    t.shiftx = 5, t.shifty = -7;
    ASSERT_TRUE(t.Translate(doc).ok());
    EXPECT_FLOAT_EQ(line->FirstPoint().x, 15);
    EXPECT_FLOAT_EQ(line->FirstPoint().y, 3);
    // The centre is set on the line's moved first point, which must therefore stay put, while the
    // last point goes from (25, 23) to (35, 63).
    t.centrex = 15, t.centrey = 3, t.scalex = 2, t.scaley = 3;
    ASSERT_TRUE(t.Scale(doc).ok());
    EXPECT_FLOAT_EQ(line->FirstPoint().x, 15);
    EXPECT_FLOAT_EQ(line->LastPoint().x, 15 + 2 * 10);
    EXPECT_FLOAT_EQ(line->LastPoint().y, 3 + 3 * 20);
    // A text's width follows the scale in x and its height the scale in y, so unequal factors
    // change its proportions.
    EXPECT_FLOAT_EQ(text->OwnStyle->CharWidth, 2 * w);
    EXPECT_FLOAT_EQ(text->OwnStyle->Height, 3 * h);
}

TEST_F(MapTransDoc, EveryApplicationAppendsItsReport) {
    Line({{0, 0}, {10, 10}});
    tmaptrans t;
    // The report prints northing before easting and adds the reference point: the new place (1.5,
    // 2.25) appears as 4700002.25 and 8500001.50.
    t.points.emplace_back("7", 1, 2, 1.5, 2.25);
    t.points.emplace_back("8", 100, 2, 100, 2);
    t.points.emplace_back("9", 1, 200, 1, 200);
    t.points.emplace_back("10", 0, 0, 0, 0);
    // A point that is not used is left out of the report: the expected text goes from point 9
    // straight to the coefficients.
    t.points[3].used = 0;
    t.shiftx = 1;
    // Both calls write a report of their own. The first shows the shift as c1 = 1.000000; the
    // second comes from a fit of the three used points.
    ASSERT_TRUE(t.Translate(doc).ok());
    ASSERT_TRUE(t.ApplyToMap(doc).ok());
    const std::string report = ReadReport();
    const std::string first = "\r\n" + W1251("Грешки на афинната трансформация 05.03.2009 г.") + "\r\n" +
                              W1251("Номер    Нови координати           Стари координати            Разлика") +
                              "\r\n"
                              "     7   4700002.25   8500001.50   4700002.00   8500001.00    0.0000     0.0000\r\n"
                              "     8   4700002.00   8500100.00   4700002.00   8500100.00    0.0000     0.0000\r\n"
                              "     9   4700200.00   8500001.00   4700200.00   8500001.00    0.0000     0.0000\r\n"
                              "a1=       1.00   b1=   0.000000   c1=   1.000000\r\n"
                              "a2=       1.00   b2=   0.000000   c2=   0.000000\r\n";
    // The translation's report: its coefficients and the residuals of the last fit (none yet).
    ASSERT_GE(report.size(), first.size());
    EXPECT_EQ(report.substr(0, first.size()), first);
    // The search starts behind the first report, so a heading found there proves that the second
    // was added and did not replace it.
    EXPECT_EQ(report.find(W1251("Грешки"), first.size()) != std::string::npos, true);
}

// A line holds a name, then old northing and easting, then new northing and easting. In the first
// case the second point becomes 8500020 - 8500000 = 20 and 4700010 - 4700000 = 10. In the second
// the first point's easting is 712345.1, so the set is not taken as absolute and the numbers stay
// as read.
TEST(MapTransLoad, AbsoluteFirstPointMakesEveryPointAnOffset) {
    struct tcase {
        const char* text;
        double oldx, oldy; // of the second point
    };
    const tcase cases[] = {
        {"2\n1 4712345.1 8712345.1 4712346 8712346\n2 4700010 8500020 4700011 8500021\n", 20, 10},
        {"2\r\n1 4712345.1 712345.1 4712346 712346\r\n2 4700010 8500020 4700011 8500021\r\n", 8500020, 4700010},
        {"x\n\n1\t4712345.1   8712345.1 4712346 8712346\n2 4700010 85000x20 junk\n", -8500000 + 85000, 10},
    };
    // The third text has no count, a blank line, mixed separators and a damaged number: 85000x20
    // is read up to the x, as 85000, and the reference point is still subtracted.
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.text);
        tmaptrans t;
        t.points.emplace_back("old", 0, 0, 0, 0);
        (void)t.LoadPointsText(c.text, 8500000, 4700000, CoordSysUndefined);
        // Two points and not three: those read replace the one that was there.
        ASSERT_EQ(t.points.size(), 2u);
        EXPECT_EQ(t.points[1].name, "2");
        EXPECT_NEAR(t.points[1].oldx, c.oldx, 1e-6);
        EXPECT_NEAR(t.points[1].oldy, c.oldy, 1e-6);
    }
    tmaptrans t;
    t.points.emplace_back("kept", 0, 0, 0, 0);
    // A file that cannot be opened differs from one that is read: the points already there stay.
    EXPECT_EQ(t.LoadPoints("/nonexistent/points.txt", 0, 0, CoordSysUndefined), tmaptrans::tfileorigin::NoPoints);
    EXPECT_EQ(t.points.size(), 1u);
}

// A control-point file in another national system: on a UTM 35 map whose content lies around
// control point 59134 of data/control-points, a file in 1970 K9 is converted into the map's
// system before the reference point is subtracted (PROJ's cs2cs puts the point, from its
// BGS 2005 coordinates, at easting 323 471.5642, northing 4 607 943.5165); the same point's
// 1950 zone 8 pair has no conversion to UTM 35 and the file is refused, leaving the points.
TEST(MapTransLoad, AFileOfAnotherSystemIsConvertedOrRefused) {
    InitCodePages();
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    // The destructor makes its call on each way out of the test, including the early return of a
    // failed ASSERT.
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    // The bounds are northing from and to, then easting from and to. The converted point, at
    // northing 4607943.5, lies about 71 m south of the box and is still accepted, so the check
    // leaves a margin around the content.
    const tmaparea demo{true, 4608015, 4611812, 322375, 327630};
    struct tcase {
        const char* what;
        const char* text;
        tmaptrans::tfileorigin origin;
        int system;
        size_t points;
    };
    const tcase cases[] = {
        {"1970 K9", "1\n59134 4483128.257 8628359.095 4483128.257 8628359.095\n", tmaptrans::tfileorigin::Converted, 3,
         1},
        {"1950 zone 8", "1\n59134 4608119.651 8573614.076 4608119.651 8573614.076\n", tmaptrans::tfileorigin::Refused,
         4, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tmaptrans t;
        t.points.emplace_back("kept", 0, 0, 0, 0);
        tpairreading reading;
        EXPECT_EQ(t.LoadPointsText(c.text, 325000, 4610000, 9, demo, &reading), c.origin);
        EXPECT_EQ(reading.system, c.system);
        // The count is 1 in both cases, whether the point was read or the earlier one kept; the
        // name and the coordinates below tell them apart.
        ASSERT_EQ(t.points.size(), c.points);
        // The program's messages are in Windows-1251 and are turned into UTF-8 to be compared with
        // the literals here.
        const std::string told = Win1251ToUtf8(tmaptrans::FileOriginText(c.origin, 9, 325000, 4610000, reading));
        if (c.origin == tmaptrans::tfileorigin::Refused) {
            EXPECT_EQ(t.points[0].name, "kept");
            EXPECT_EQ(told, "Координатите във файла приличат на координати в система \"1950 24(3) зона 8 осн. меридиан "
                            "24\" или \"1930 24(3) зона 8 осн. меридиан 24\", за които няма преобразуване в "
                            "системата на картата \"UTM 27(6) зона 35\". Контролните точки не са прочетени.");
            continue;
        }
        // The expected offsets are about -1528.44 and -2056.48. The 0.2 m allow for the difference
        // between the program's own conversion and PROJ's.
        EXPECT_NEAR(t.points[0].oldx, 323471.5642 - 325000, 0.2);
        EXPECT_NEAR(t.points[0].oldy, 4607943.5165 - 4610000, 0.2);
        // The file gives the same pair as old and new, so a difference would mean that just one of
        // them was converted.
        EXPECT_NEAR(t.points[0].newx, t.points[0].oldx, 1e-9);
        EXPECT_EQ(told.rfind("Координатите във файла са приети за абсолютни в 1970 зона K9 и са преобразувани в UTM "
                             "27(6) зона 35: от тях е извадена опорната точка на картата (Изток 325000.00",
                             0),
                  0u)
            << told;
    }
}

// On a 1970 K9 map around the same point the 1950 and the 1930 zone 8 both land on the map:
// the user is asked, and the file is read in the system chosen (the table's K9 position of
// the point for the 1950 zone), or not at all.
TEST(MapTransLoad, AFileTwoSystemsCouldHoldIsReadAsTheUserSays) {
    InitCodePages();
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    const tmaparea k9{true, 4482000, 4485000, 8627000, 8630000};
    const char* const text = "1\n59134 4608119.651 8573614.076 4608119.651 8573614.076\n";
    // The answer is an index into the buttons offered: 0 takes the first system named in the
    // question, 2 is the refusal at the end.
    for (int answer : {0, 2}) {
        SCOPED_TRACE(answer);
        tmaptrans t;
        t.points.emplace_back("kept", 0, 0, 0, 0);
        tpairreading reading;
        std::string question;
        std::vector<std::string> answers;
        // The callback stands in for the dialog: it keeps the question and the buttons for the
        // checks below and returns the chosen index.
        const auto origin = t.LoadPointsText(text, 8600000, 4400000, 3, k9, &reading,
                                             [&](std::string_view q, const std::vector<std::string>& a, int) {
                                                 question = Win1251ToUtf8(q);
                                                 answers = a;
                                                 return answer;
                                             });
        EXPECT_EQ(question, "Координатите във файла може да са в система \"1950 24(3) зона 8 осн. меридиан 24\" или "
                            "в \"1930 24(3) зона 8 осн. меридиан 24\":\nи в двете лежат върху картата.\nВ коя "
                            "система са координатите?");
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(Win1251ToUtf8(answers[2]), "Отказ");
        const std::string told = Win1251ToUtf8(tmaptrans::FileOriginText(origin, 3, 8600000, 4400000, reading));
        if (answer == 2) {
            EXPECT_EQ(origin, tmaptrans::tfileorigin::Refused);
            EXPECT_EQ(t.points[0].name, "kept");
            EXPECT_EQ(told, "Контролните точки не са прочетени.");
            continue;
        }
        EXPECT_EQ(origin, tmaptrans::tfileorigin::Converted);
        // Answer 0 must lead to the 1950 system, the first in the question, which has number 4
        // here.
        EXPECT_EQ(reading.system, 4);
        ASSERT_EQ(t.points.size(), 1u);
        EXPECT_NEAR(t.points[0].oldx, 8628359.095 - 8600000, 0.2);
        EXPECT_NEAR(t.points[0].oldy, 4483128.257 - 4400000, 0.2);
    }
}

// 1970 K9 control points on a UTM 35 map (control points 57715, 59134 and 59136 of
// data/control-points) whose content is the box of the last two: the first lies 9 km out,
// and the file is read all the same since the rest lie on the map (59134 where PROJ's cs2cs
// puts it). A file of the first point alone is put to the user, naming how far out it lies:
// "Не" (preselected) or no answer reads nothing, "Да" reads it converted.
TEST(MapTransLoad, AFileIsJudgedByItsWholeSetAndAFarOneMayBeTakenAllTheSame) {
    InitCodePages();
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    // Northing first, then easting, both in 1970 K9, the system numbered 3 in the calls below.
    const double k9[3][2] = {{4491926.676, 8624906.288}, {4483128.257, 8628359.095}, {4482714.993, 8634696.633}};
    // Starts inside out, so that the first point converted sets all four bounds.
    tmaparea area{true, 1e9, -1e9, 1e9, -1e9};
    // Starts at 1 to keep the first point out of the box. ConvertPair replaces n and e in place,
    // going from system 3 to system 9.
    for (int i = 1; i < 3; ++i) {
        double n = k9[i][0], e = k9[i][1];
        ASSERT_TRUE(ConvertPair(3, 9, n, e));
        area.minNorthing = std::min(area.minNorthing, n), area.maxNorthing = std::max(area.maxNorthing, n);
        area.minEasting = std::min(area.minEasting, e), area.maxEasting = std::max(area.maxEasting, e);
    }
    // Writes one line of the file with the same pair as old and new place; the count on the file's
    // first line is added below.
    auto line = [&](int i) {
        char text[160];
        std::snprintf(text, sizeof text, "%d %.3f %.3f %.3f %.3f\n", i + 1, k9[i][0], k9[i][1], k9[i][0], k9[i][1]);
        return std::string(text);
    };
    const std::string whole = "3\n" + line(0) + line(1) + line(2), first = "1\n" + line(0);
    double firstN = k9[0][0], firstE = k9[0][1];
    ASSERT_TRUE(ConvertPair(3, 9, firstN, firstE));
    const double firstOut = area.DistanceTo(firstN, firstE);
    // Guards the premise of the cases: if the first point lay near the box, a file of it alone
    // would give no reason to ask.
    ASSERT_GT(firstOut, 4000);
    struct tcase {
        const char* what;
        const std::string* text;
        int answer;
        bool asked;
        tmaptrans::tfileorigin origin;
        size_t points;
    };
    // The answer in the first row is not used, since no question may come up there; the count of
    // questions checks that.
    const tcase cases[] = {
        {"the set", &whole, 0, false, tmaptrans::tfileorigin::Converted, 3},
        {"the first alone, Не", &first, 1, true, tmaptrans::tfileorigin::Refused, 1},
        {"the first alone, no answer", &first, -1, true, tmaptrans::tfileorigin::Refused, 1},
        {"the first alone, Да", &first, 0, true, tmaptrans::tfileorigin::Converted, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        tmaptrans t;
        t.points.emplace_back("kept", 0, 0, 0, 0);
        tpairreading reading;
        std::vector<std::string> questions;
        // Neither a button's index nor the -1 that stands for no answer, so a value never set
        // cannot pass for a real one.
        int preselected = -2;
        const auto origin = t.LoadPointsText(*c.text, 325000, 4610000, 9, area, &reading,
                                             [&](std::string_view q, const std::vector<std::string>&, int pre) {
                                                 questions.push_back(Win1251ToUtf8(q));
                                                 preselected = pre;
                                                 return c.answer;
                                             });
        EXPECT_EQ(origin, c.origin);
        ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
        const std::string told = Win1251ToUtf8(tmaptrans::FileOriginText(origin, 9, 325000, 4610000, reading));
        if (c.asked) {
            // The distance is told in whole kilometres, rounded from the metres measured to the
            // box.
            EXPECT_EQ(questions[0], "Координатите във файла приличат на координати в система \"1970 зона K9\", но в "
                                    "системата на картата \"UTM 27(6) зона 35\" лежат на " +
                                        std::to_string(std::lround(firstOut / 1000)) +
                                        " км от нея.\nДа бъдат ли приети въпреки това?");
            // Index 1 is the refusing button, so confirming without reading takes nothing in.
            EXPECT_EQ(preselected, 1);
        }
        ASSERT_EQ(t.points.size(), c.points);
        if (origin == tmaptrans::tfileorigin::Refused) {
            EXPECT_EQ(t.points[0].name, "kept");
            EXPECT_EQ(told, "Контролните точки не са прочетени.");
            continue;
        }
        EXPECT_EQ(
            told.rfind("Координатите във файла са приети за абсолютни в 1970 зона K9 и са преобразувани в UTM", 0), 0u)
            << told;
        // Compared with the program's own ConvertPair, so the tolerance can be tiny; the check
        // against PROJ below needs 0.2 m.
        for (size_t i = 0; i < c.points; ++i) {
            double n = k9[i][0], e = k9[i][1];
            ASSERT_TRUE(ConvertPair(3, 9, n, e));
            EXPECT_NEAR(t.points[i].oldx, e - 325000, 1e-6);
            EXPECT_NEAR(t.points[i].oldy, n - 4610000, 1e-6);
        }
        if (c.points == 3) {
            EXPECT_NEAR(t.points[1].oldx, 323471.5642 - 325000, 0.2);
            EXPECT_NEAR(t.points[1].oldy, 4607943.5165 - 4610000, 0.2);
        }
    }
}

// Uses no fixture, so the global engine and nomenclature are reset by hand before the map is made.
TEST(MapTransWindow, EveryPointMustLieInTheSourceWindow) {
    ResetEngine();
    ResetNomenclature();
    tafile doc(nullptr);
    doc.Origin = {8500000, 4700000};
    doc.Points->AddPoint(0, 0);
    tcoordtrans record;
    // The window is given in absolute coordinates, northing before easting, while the map holds
    // offsets with the easting as X. The point (0, 0) stands for northing 4700000 and easting
    // 8500000, well inside.
    record.windowMin = {4600000, 8400000, 0, 0};
    record.windowMax = {4800000, 8600000, 0, 0};
    EXPECT_TRUE(MapInTransformWindow(doc, record));
    auto* text = new ttext(0);
    // Gives an easting of 8600001, one metre past the edge at 8600000. The map's registered point
    // is still inside, so the refusal shows that texts are checked too.
    text->X = 100001; // east of the window
    ASSERT_TRUE(doc.InsertText(text, 0));
    EXPECT_FALSE(MapInTransformWindow(doc, record));
}

} // namespace
} // namespace qm
