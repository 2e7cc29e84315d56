// Nearest-element searches of a forest map document and of the documents of a window:
// distances by kind, strict wins, the sub-compartment under the cursor, and what an
// attached cadastral map's answer changes.
#include "map/forest/afilecollection.h"

#include "tests/map/forest/mapdocfixture.h"

#include <filesystem>

namespace qm {
namespace {

using namespace doctest;

class MapSearch : public DocWorld {
public:
    // Two sub-compartments side by side sharing the boundary x = 100: "1" over 0..100 and
    // "2" over 100..200 (y 0..100), both running counter-clockwise.
    void TwoPods() {
        tline* shared = AddLine({{100, 0}, {100, 100}});
        tline* west = AddLine({{100, 100}, {0, 100}, {0, 0}, {100, 0}});
        tline* east = AddLine({{100, 0}, {200, 0}, {200, 100}, {100, 100}});
        west1 = AddPodRefs("1", "1", {{west, true}, {shared, true}});
        east2 = AddPodRefs("1", "2", {{east, true}, {shared, false}});
    }
    tcontour* AddPodRefs(const std::string& otdelNo, const std::string& name,
                         const std::vector<std::pair<tline*, bool>>& refs) {
        auto* contour = new tcontour;
        contour->Name = name;
        for (auto [line, forward] : refs)
            contour->AddLine(line, forward);
        contour->CalcArea();
        contour->CalcBounds();
        contour->SetPos(contour->InnerX, contour->InnerY); // the label at the inner point
        doc->InsertPodInOtdel(Otdel(otdelNo), contour);
        return contour;
    }
    // A document of the window, built by add and named name.
    tafile* Window(tafilecollection& docs, const std::string& name, const std::function<void()>& add) {
        doc = std::make_unique<tafile>(nullptr);
        add();
        doc->FileName = name;
        tafile* d = doc.get();
        docs.Insert(doc.release());
        return d;
    }

    tcontour* west1 = nullptr;
    tcontour* east2 = nullptr;
    std::vector<std::string> log;
};

TEST_F(MapSearch, SignsAndPhotoPointsAreNearestByManhattanDistance) {
    AddUz(103, 104);               // 5 away in a straight line, 7 in Manhattan distance
    tuz* nearer = AddUz(105, 100); // 5 and 5
    AddPhoto(1, 103, 104);
    tphoto* photo = AddPhoto(2, 105, 100, 3);
    tuz* sign = nullptr;
    ASSERT_TRUE(doc->NearestUz(sign, 100, 100));
    EXPECT_EQ(sign, nearer);
    tphoto* found = nullptr;
    ASSERT_TRUE(doc->NearestPhoto(found, 100, 100));
    EXPECT_EQ(found, photo);
    Nom().LesoIsVisible = false;
    EXPECT_FALSE(doc->NearestUz(sign, 100, 100));
}

TEST_F(MapSearch, ANearerCandidateMustBeStrictlyNearer) {
    ttext* text = AddText("T", 200, 200);
    ASSERT_TRUE(TextHitTest(*text, 206, 210));
    tline* close = AddLine({{206.001f, 150}, {206.001f, 250}});
    float distance;
    ASSERT_TRUE(doc->NearestElement(*canvas, distance, 206, 210));
    EXPECT_EQ(doc->FoundElement, text); // its box holds the point: distance 0
    EXPECT_EQ(distance, 0);

    tline* through = AddLine({{150, 210}, {250, 210}}); // distance 0, met first (line chains come first)
    ASSERT_TRUE(doc->NearestElement(*canvas, distance, 206, 210));
    EXPECT_EQ(doc->FoundElement, through);
    (void)close;
}

TEST_F(MapSearch, LinesOfStyles12And23AreFoundOnlyWhilePlotted) {
    Nom().LineTypes[12].Kind = 12;
    AddLine({{0, 10}, {100, 10}}, 12);
    tline* far = AddLine({{0, 16}, {100, 16}}, 2);
    float fx, fy, distance;
    int32_t segment;
    tline* line = nullptr;
    ASSERT_TRUE(doc->NearestLine(*canvas, fx, fy, segment, distance, line, 50, 11));
    EXPECT_EQ(line->Type, 12);
    EXPECT_EQ(distance, 1);
    EXPECT_EQ(fy, 10);
    Nom().PlotEl = false;
    ASSERT_TRUE(doc->NearestLine(*canvas, fx, fy, segment, distance, line, 50, 11));
    EXPECT_EQ(line, far);
    Nom().VisibleLineTypes.reset(2);
    EXPECT_FALSE(doc->NearestLine(*canvas, fx, fy, segment, distance, line, 50, 11));
}

TEST_F(MapSearch, TheSubCompartmentUnderThePoint) {
    TwoPods();
    tcontour* contour = nullptr;
    totdel* otdel = nullptr;
    ASSERT_TRUE(doc->PodAt(*canvas, contour, otdel, 60, 50));
    EXPECT_EQ(contour, west1);
    EXPECT_EQ(doc->CurOtdel, Otdel("1"));
    ASSERT_TRUE(doc->PodAt(*canvas, contour, otdel, 120, 30));
    EXPECT_EQ(contour, east2);
    EXPECT_FALSE(doc->PodAt(*canvas, contour, otdel, 100, 50)); // on the boundary itself
    EXPECT_EQ(contour, nullptr);
    ASSERT_TRUE(doc->PodAt(*canvas, contour, otdel, 1, 99)); // beside a corner
    EXPECT_EQ(contour, west1);
}

TEST_F(MapSearch, LabelSearches) {
    TwoPods();
    AddSquarePod("2", "1", 500, 500);
    Otdel("1")->SetPos(100, 50);
    Otdel("2")->SetPos(550, 550);
    totdel* otdel = nullptr;
    ASSERT_TRUE(doc->NearestOtdel(otdel, 400, 400));
    EXPECT_EQ(otdel, Otdel("2"));
    tcontour* contour = nullptr;
    ASSERT_TRUE(doc->NearestPod(contour, otdel, 140, 40));
    EXPECT_EQ(contour, east2);
    EXPECT_EQ(otdel, Otdel("1"));
    std::string otdelNo, podName;
    ASSERT_TRUE(doc->NearestPodNames(otdelNo, podName, 40, 40));
    EXPECT_EQ(otdelNo + "/" + podName, "1/1");
    EXPECT_EQ(doc->CurPod, west1);
    EXPECT_EQ(doc->CurOtdel, Otdel("1"));
}

TEST_F(MapSearch, ACadastralWinnerLeavesTheCurrentSubCompartmentAlone) {
    TwoPods();
    auto* cad = new FakeCadFiles(log);
    doc->CadFiles.reset(cad);
    tcontour parcel; // a contour of the attached map
    cad->contour = &parcel;
    cad->answerDistance = 1;
    doc->CurPod = east2;
    doc->CurOtdel = Otdel("1");
    std::string otdelNo = "x", podName = "y";
    EXPECT_TRUE(doc->NearestPodNames(otdelNo, podName, 40, 40));
    EXPECT_EQ(otdelNo + podName, "");
    EXPECT_EQ(doc->FoundCadFile, cad->Map());
    EXPECT_EQ(doc->CurPod, east2);
    EXPECT_EQ(doc->CurOtdel, Otdel("1"));

    // The same through the window's documents.
    tafilecollection docs("window");
    tafile* owner = doc.get();
    docs.Insert(doc.release());
    tafile* out = nullptr;
    EXPECT_TRUE(docs.NearestPodNames(otdelNo, podName, out, 40, 40));
    EXPECT_EQ(out, owner);
    EXPECT_EQ(owner->CurPod, east2);
    EXPECT_TRUE(docs.NearestPod(out, 40, 40));
    EXPECT_EQ(owner->CurPod, east2);

    // With the cadastre hidden the document's own sub-compartment wins.
    Nom().CadastreIsVisible = false;
    EXPECT_TRUE(docs.NearestPodNames(otdelNo, podName, out, 40, 40));
    EXPECT_EQ(otdelNo + "/" + podName, "1/1");
    EXPECT_EQ(owner->CurPod, west1);
    EXPECT_EQ(owner->FoundCadFile, nullptr);
}

TEST_F(MapSearch, TheNearestElementMayComeFromAnAttachedMap) {
    AddUz(110, 100);
    auto* cad = new FakeCadFiles(log);
    doc->CadFiles.reset(cad);
    tcontour parcel;
    cad->contour = &parcel;
    cad->answerDistance = 2;
    float distance;
    ASSERT_TRUE(doc->NearestElement(*canvas, distance, 100, 100));
    EXPECT_EQ(doc->FoundElement, &parcel);
    EXPECT_EQ(distance, 2);
    EXPECT_TRUE(doc->FoundInCad);
    EXPECT_EQ(doc->FoundCadFile, cad->Map());
    cad->answerDistance = 10; // as far as the sign: the sign, met first, stays
    ASSERT_TRUE(doc->NearestElement(*canvas, distance, 100, 100));
    EXPECT_EQ(doc->FoundElement, doc->UzChains[7]);
    EXPECT_FALSE(doc->FoundInCad);
    EXPECT_EQ(doc->FoundCadFile, nullptr);
}

TEST_F(MapSearch, TheWindowAsksEveryDocument) {
    tafilecollection docs("window");
    EXPECT_TRUE(docs.AllSaved());
    const tsinglerect none = docs.GetBounds();
    EXPECT_TRUE(none.Equals({0, 0, 1000, 1000}));

    tafile* a = Window(docs, "b.A", [&] {
        AddUz(106, 100); // 6 in both measures
        AddSquarePod("1", "1", 0, 0);
        Otdel("1")->SetPos(0, 0);
        AddText("A", 500, 500);
    });
    tafile* b = Window(docs, "a.A", [&] {
        AddUz(103, 104); // 5 in a straight line, 7 in Manhattan
        AddSquarePod("2", "1", 300, 300);
        Otdel("2")->SetPos(300, 300);
        AddDrob("1", "2", 700, 700);
    });
    EXPECT_EQ(docs.Doc(0), b); // ordered by full path
    EXPECT_EQ(a->FileName, (std::filesystem::current_path() / "b.A").string());
    EXPECT_FALSE(docs.AllSaved());
    tsinglerect bounds = docs.GetBounds();
    EXPECT_TRUE(bounds.Equals({0, 0, 5000, 5000})) << bounds.Right;

    tafile* out = nullptr;
    ASSERT_TRUE(docs.NearestUz(out, 100, 100));
    EXPECT_EQ(out, b); // nearer in a straight line, although the other document's sign is nearer by its own measure
    EXPECT_EQ(b->FoundUz, b->UzChains[7]);
    EXPECT_EQ(b->FoundElement, b->UzChains[7]);

    ASSERT_TRUE(docs.NearestOtdel(out, 250, 250));
    EXPECT_EQ(out, b);
    EXPECT_EQ(b->CurOtdel->Number, "2");

    std::string otdelNo, podName;
    ASSERT_TRUE(docs.NearestPodNames(otdelNo, podName, out, 50, 50));
    EXPECT_EQ(out, a); // both find one; the later document answers
    EXPECT_EQ(otdelNo, "1");

    ASSERT_TRUE(docs.TextAt(out, 506, 510));
    EXPECT_EQ(out, a);
    EXPECT_EQ(a->FoundText, a->TextChains[5]);
    ASSERT_TRUE(docs.DrobAt(out, 700, 700));
    EXPECT_EQ(out, b);
    EXPECT_EQ(b->FoundDrob, b->DrobChains[3]);

    a->FoundLine = a->LineChains[2].Head;
    out = a;
    float fx, fy;
    int32_t segment;
    ASSERT_TRUE(docs.NearestLine(*canvas, out, fx, fy, segment, 305, 350));
    EXPECT_EQ(out, b);
    EXPECT_EQ(a->FoundLine, nullptr); // the document passed in forgets its line first
    EXPECT_EQ(b->FoundLine, b->LineChains[2].Head);
    EXPECT_EQ(fx, 300);

    ASSERT_TRUE(docs.PodAt(*canvas, out, 350, 350));
    EXPECT_EQ(out, b);
    EXPECT_EQ(b->CurPod, b->Otdels->At(0)->Pods);
    float distance = 1e30f;
    ASSERT_TRUE(docs.NearestElement(*canvas, distance, out, 301, 399));
    EXPECT_EQ(out, b);
}

TEST_F(MapSearch, ADocumentRenamedInPlaceIsStillFoundAndTakenOut) {
    // Three maps of one window; the first is renamed without leaving the list, as a
    // conversion into another coordinate system does.
    tafilecollection docs("window");
    tafile* mt = Window(docs, "/p/MT.A", [] {});
    tafile* mt2 = Window(docs, "/p/MT2.A", [] {});
    tafile* mt3 = Window(docs, "/p/MT3.A", [] {});
    ASSERT_EQ(docs.Doc(0), mt);
    mt->FileName = "/p/MT_UTM34.A";
    EXPECT_EQ(docs.IndexOf(mt), 0);
    EXPECT_EQ(docs.IndexOf(mt2), 1);
    docs.Refile();
    EXPECT_EQ(docs.Doc(0), mt2);
    EXPECT_EQ(docs.Doc(1), mt3);
    EXPECT_EQ(docs.Doc(2), mt);

    // Renamed again and not refiled, it still leaves the list when it closes, and an
    // insertion afterwards keeps the order by name.
    mt->FileName = "/p/A.A";
    docs.Delete(mt);
    delete mt;
    ASSERT_EQ(docs.Count(), 2);
    EXPECT_EQ(docs.IndexOf(mt2), 0);
    mt2->FileName = "/p/Z.A";
    tafile* b = Window(docs, "/p/B.A", [] {});
    EXPECT_EQ(docs.Doc(0), b);
    EXPECT_EQ(docs.Doc(1), mt3);
    EXPECT_EQ(docs.Doc(2), mt2);
}

} // namespace
} // namespace qm
