#include "tests/map/cadastre/cadfixture.h"

#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadperson.h"
#include "map/sheet/ramka.h"

#include <algorithm>
#include <sstream>

namespace qm::test {
namespace {

class CadDrawing : public CadWorld {
protected:
    // The position of the first recorded call that starts with prefix; calls.size() when none.
    static size_t FirstCall(const std::vector<std::string>& calls, const std::string& prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) return i;
        return calls.size();
    }
    static std::string Pen(uint32_t colour) { return "PenColor " + std::to_string(colour); }
    // The device x of the strokes drawn in the colour.
    static std::vector<int> StrokeXs(const std::vector<std::string>& calls, uint32_t colour) {
        std::vector<int> xs;
        uint32_t current = 0xFFFFFFFF;
        for (const std::string& c : calls) {
            std::istringstream in(c);
            std::string op;
            in >> op;
            if (op == "PenColor") in >> current;
            if (op == "LineTo" && current == colour) {
                int x = 0;
                in >> x;
                xs.push_back(x);
            }
        }
        return xs;
    }
    int ParcelLabelStrokes() {
        Take();
        parcel1->Group->DrawLabel(*canvas, *parcel1, 0, 0);
        const auto calls = Take();
        int strokes = 0;
        for (uint32_t colour : ColourRuns(calls))
            if (colour >= 1000) strokes += StrokesIn(calls, colour);
        return strokes;
    }
};

TEST_F(CadDrawing, TheScreenPassDrawsLayerByLayer) {
    Build();
    parcel2->Selected = 1;
    doc->Draw(stop, *canvas, false);
    const auto calls = Take();
    // Selected fill, then regulation, old-cadastre and the other lines in their level
    // passes, then contour labels, signs, texts and survey points.
    const size_t fill = FirstCall(calls, "Polygon 0 65280");
    const std::vector<size_t> order = {fill,
                                       FirstCall(calls, Pen(0x500)),
                                       FirstCall(calls, Pen(0x700)),
                                       FirstCall(calls, Pen(0x600)),
                                       FirstCall(calls, Pen(1101)),
                                       FirstCall(calls, Pen(0x0303)),
                                       FirstCall(calls, Pen(1020)),
                                       FirstCall(calls, Pen(0x0101))};
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_LT(order[i], calls.size()) << "step " << i;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(StrokesIn(calls, 1101), 3 + 3) << "the parcels' labels 345 and 346";
    EXPECT_EQ(StrokesIn(calls, 1102), 2) << "the building's label 01";
    EXPECT_EQ(StrokesIn(calls, 1005), 5) << "the height 12.50 beside the second point";
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Polygon", 0) == 0; }), 1)
        << "only the selected contour is filled";
}

TEST_F(CadDrawing, PassesFollowTheSwitchesLevelsStopFlagAndBreak) {
    Build();
    Nom().CadLevels = 0x0070;
    doc->Draw(stop, *canvas, false);
    auto runs = ColourRuns(Take());
    EXPECT_TRUE(Has(runs, 0x500));
    EXPECT_FALSE(Has(runs, 0x600));
    EXPECT_FALSE(Has(runs, 0x700));
    EXPECT_FALSE(Has(runs, 1101)) << "parcel labels need bit 4";
    EXPECT_EQ(Nom().CadLevels, 0x0070) << "the level passes put the word back";

    Nom().CadLevels = 0xFFFF;
    Nom().ShowCadContours = false;
    Nom().ShowPnts = false;
    Nom().PlotLinesC = false;
    doc->Draw(stop, *canvas, false);
    runs = ColourRuns(Take());
    EXPECT_FALSE(Has(runs, 0x600) || Has(runs, 1101) || Has(runs, 0x0101));
    EXPECT_TRUE(Has(runs, 0x0303) && Has(runs, 1020));

    stop = true;
    doc->Draw(stop, *canvas, false);
    EXPECT_TRUE(Take().empty());
    stop = false;
    canvas->InterHook = [](trealcanvas& c) { c.SetInter(true); };
    doc->Draw(stop, *canvas, false);
    EXPECT_FALSE(Has(ColourRuns(Take()), 0x0303)) << "a break ends the pass";
    canvas->InterHook = nullptr;
    doc->Visible = 0;
    doc->Draw(stop, *canvas, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CadDrawing, ThePenPassDrawsOutlinesAndPlotterColours) {
    Build();
    doc->Visible = 0; // the pen pass needs only the ready flag
    canvas->Plotter = true;
    doc->DrawPen(stop, *canvas, false);
    const auto runs = ColourRuns(Take());
    for (uint32_t colour : {0x50000u, 0x60000u, 2101u, 0x0404u, 2020u, 0x0202u})
        EXPECT_TRUE(Has(runs, colour)) << std::hex << colour;
    EXPECT_FALSE(Has(runs, 1101)) << "no labels on the plotter";
    EXPECT_LT(FirstOf(runs, 0x50000), FirstOf(runs, 0x60000));
}

TEST_F(CadDrawing, ParcelLabelsFollowTheNumberModeAreaAndKindOfParcel) {
    Build();
    struct row {
        int32_t mode;
        int32_t showArea;
        int strokes; // characters drawn
    };
    for (const row& c : {row{0, 0, 3}, row{1, 0, 6}, row{2, 0, 5}, row{3, 0, 6}, row{0, 1, 10}}) {
        Nom().ImotNumberMode = c.mode;
        Nom().ShowImotArea = c.showArea;
        EXPECT_EQ(ParcelLabelStrokes(), c.strokes) << c.mode << " " << c.showArea;
    }
    Nom().ImotNumberMode = 0;
    Nom().ShowImotArea = 0;

    // The text type follows the restoration method, the property kind and the data type.
    struct typerow {
        uint8_t wast, nwg;
        char datatype;
        uint32_t colour;
    };
    Nom().ImotKindSet.set('1');
    Nom().ImotKindSet.set('5');
    for (const typerow& c :
         {typerow{1, 2, ' ', 1145}, typerow{1, 4, ' ', 1050}, typerow{1, 5, ' ', 1126}, typerow{7, 0, ' ', 1145},
          typerow{3, 2, ' ', 1049}, typerow{3, 3, ' ', 1101}, typerow{1, 2, '1', 1077}, typerow{0, 0, '5', 1078}}) {
        parcel1->AttrPending = 0;
        parcel1->CadAttr1 = c.wast;
        parcel1->CadKind = c.nwg;
        parcel1->TypeChar = c.datatype;
        parcel1->Group->DrawLabel(*canvas, *parcel1, 0, 0);
        EXPECT_EQ(ColourRuns(Take()), std::vector<uint32_t>{c.colour})
            << int(c.wast) << " " << int(c.nwg) << c.datatype;
    }
    // A kind letter outside the set draws nothing; the letters come from the parcel table.
    Nom().ImotKindSet.reset('5');
    parcel1->Group->DrawLabel(*canvas, *parcel1, 0, 0);
    EXPECT_TRUE(Take().empty());
    timot rec;
    (void)doc->CurZeml->Tables.ke->FindImot(std::to_string(Parcel1), rec);
    rec.ke.wast = 1;
    rec.ke.nwg = 4;
    rec.ke.datatype = ' ';
    ASSERT_TRUE(doc->CurZeml->Tables.ke->PutImot(std::to_string(Parcel1), rec).ok());
    parcel1->AttrPending = 1;
    parcel1->Group->DrawLabel(*canvas, *parcel1, 0, 0);
    EXPECT_EQ(ColourRuns(Take()), std::vector<uint32_t>{1050});
}

TEST_F(CadDrawing, OwnersStandUnderTheParcelLabelInHalfSizedLetters) {
    Build();
    const std::string egn = "7501011234";
    tsobs right;
    right.Init("", ' ', Parcel1);
    right.egn = egn;
    right.nomdok = "12";
    right.datdok = "01.02.2003";
    ASSERT_TRUE(doc->CurZeml->Tables.ot->PutSobs(right, false).ok());
    tperson person;
    InitPersonRec(egn, person);
    person.ime = W1251("Иван");
    ASSERT_TRUE(doc->CurZeml->Tables.so->PutPerson(egn, person).ok());
    Nom().ShowImotOwners = 1;
    // The test font draws the characters 32..127 as one stroke each, Cyrillic not at all:
    // "345", then ", " " " and the 10 digits of the owner line, then " 12/01.02.2003 .".
    EXPECT_EQ(ParcelLabelStrokes(), 3 + 13 + 16);
    EXPECT_FLOAT_EQ(Nom().TextTypes[101].ScaledHeight, 4) << "the type's size comes back";
    EXPECT_FLOAT_EQ(Nom().TextTypes[101].ScaledCharWidth, 2);
    Nom().ShowImotOwners = 0;
    EXPECT_EQ(ParcelLabelStrokes(), 3);
}

TEST_F(CadDrawing, ALabelOutsideTheFrameMovesToTheVisiblePartOfItsParcel) {
    Build();
    doc->Frame->box = {0, 0, 280, 1000};
    parcel1->LabelX = 290; // outside the frame; the parcel reaches into it up to x = 280
    parcel1->LabelY = 250;
    doc->Draw(stop, *canvas, false);
    const auto xs = StrokeXs(Take(), 1101);
    ASSERT_EQ(xs.size(), 6u);
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 190) << "the centre of (100..280) x (100..300)";
}

TEST_F(CadDrawing, TheFloorLabelPointOfATinyBuildingFarFromTheOriginIsFound) {
    Build(false);
    // A triangle of 10 cm, 300 km from the reference point: the search grid's steps are
    // smaller than the spacing of singles there, and the building's lower middle lies
    // outside it.
    const float x = 300000, y = 300000, d = 0.1f;
    tline* edge = AddLine(ParcelLine, {{x, y}, {x + d, y + d}, {x, y + d}, {x, y}});
    tcontour* shed = AddContour(1, Building1 + 1, x, y, {{edge, true}});
    ComputeSecondLabelPoint(*shed);
    EXPECT_NEAR(shed->Label2X, x, 0.2);
    EXPECT_NEAR(shed->Label2Y, y, 0.2);
}

TEST_F(CadDrawing, RegistryPointsShowTheirNumbers) {
    Build();
    Nom().ShowRegistryPoints = 1;
    Nom().RegistryLabelMode = 1;
    Nom().ShowAllRegistryPoints = false;
    Nom().PlotUzSC = false; // the sign's circle would be recorded as an ellipse too
    doc->Points->SetData(shared->First, 1234);
    doc->Draw(stop, *canvas, false);
    const auto calls = Take();
    EXPECT_EQ(StrokesIn(calls, 1003), 3) << "1234 shows as 234";
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Ellipse", 0) == 0; }), 1)
        << "one numbered point, one dot";
}

TEST_F(CadDrawing, FilingKeepsChainsTreesAndTheBoundsFlagRight) {
    Build();
    // A text of type 300 goes to type 1; unlinking clears the bounds flag wherever the
    // text stands in its chain.
    ttext* first = nullptr;
    ttext* second = nullptr;
    NewText(first, 0);
    NewText(second, 0);
    doc->InsertText(first, 300);
    doc->InsertText(second, 1);
    EXPECT_EQ(first->Type, 1);
    EXPECT_EQ(doc->TextChains[1], second);
    for (ttext* t : {second, first}) {
        doc->BoundsValid = 1;
        doc->UnlinkText(t);
        EXPECT_EQ(doc->BoundsValid, 0);
        delete t;
    }
    EXPECT_EQ(doc->TextChains[1], nullptr);
    EXPECT_EQ(doc->CountTexts(), 1);

    // A sign is held once per place; a survey point equal to one held is refused.
    EXPECT_FALSE(doc->InsertUz(sign, SignType));
    tuz* twin = nullptr;
    NewUzAt(twin, SignType, 700, 700, 0);
    EXPECT_FALSE(doc->InsertUz(twin, SignType));
    delete twin;
    auto* again = new tpnt(6);
    again->X = 100.004;
    again->Y = 100;
    again->Number = "1";
    EXPECT_FALSE(doc->InsertPoint(again, 6));
    delete again;
    EXPECT_EQ(doc->CountLines(), 6);
    EXPECT_EQ(doc->CountContours(), 3);
    doc->RecalcBounds(nullptr, false);
    EXPECT_EQ(doc->BoundsValid, 1);
    pointtest::ExpectRect(doc->Bounds, 0, 100, 1000, 800); // a text counts by its position
    doc->RecalcBounds(nullptr, true);
    EXPECT_FLOAT_EQ(doc->Bounds.Bottom, 804); // expanded, the text reaches 4 above its line
}

} // namespace
} // namespace qm::test
