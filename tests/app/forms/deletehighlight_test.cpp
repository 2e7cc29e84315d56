// Deleting a compartment or sub-compartment "и от графиката" from its form and from the search
// results while the map window, which really paints, highlights it: the window lets go of it
// and draws the map without it, instead of drawing the freed element in XOR.
#include "core/textutil.h"
#include "forest/forms/allsearch.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/forestforms.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "forest/querycatalogue.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/app/forms/demoform.h"

#include <QPushButton>

#include <string>

namespace qm {
namespace {

// The number dialogs answer with the number set here.
class NumberAnswers : public tforestdialogs {
public:
    bool InputOtdel(QWidget*, std::string& otdel) override {
        otdel = number;
        return true;
    }
    std::string number;
};

class DeleteHighlight : public test::DemoFormTest {
protected:
    void SetUp() override {
        test::DemoFormTest::SetUp();
        // The inventory's data module, as at start-up: the forms work on it.
        inventory = std::make_unique<ForestDataSession>();
    }
    void TearDown() override {
        inventory.reset();
        test::DemoFormTest::TearDown();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    TMDIChild& Child() { return Window()->Child(); }
    // The compartment with the most sub-compartment contours, current in the document.
    totdel* BusyOtdel() {
        totdel* best = nullptr;
        int most = -1;
        for (int32_t i = 0; i < Doc().Otdels->Count(); ++i) {
            int n = 0;
            for (tcontour* c = Doc().Otdels->At(i)->Pods; c; c = c->Next)
                ++n;
            if (n > most) {
                most = n;
                best = Doc().Otdels->At(i);
            }
        }
        Doc().CurOtdel = best;
        return best;
    }
    // What the window highlights is a live element of the document, or nothing; and a full
    // drawing with it runs to the end.
    void ExpectLiveHighlightAndADrawing() {
        if (tcontour* held = Child().HighlightedContour()) {
            EXPECT_NE(Doc().OtdelOfPod(held), nullptr);
        }
        if (totdel* held = Child().HighlightedOtdel()) {
            EXPECT_GE(Doc().OtdelIndex(held), 0);
        }
        const int before = Window()->CompletedDrawings();
        Child().Redraw();
        EXPECT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > before && !Window()->RedrawPending(); }));
    }

    std::unique_ptr<ForestDataSession> inventory;
    NumberAnswers numbers;
    ScopedForestDialogs numberScope{numbers};
};

// Данни › Отдел: the compartment renumbered (map too), then deleted with its map contours;
// the form goes on to the next compartment, which the window highlights in its place.
TEST_F(DeleteHighlight, ACompartmentRenumberedThenDeletedFromItsForm) {
    totdel* otdel = BusyOtdel();
    ASSERT_NE(otdel, nullptr);
    const int32_t count = Doc().OtdelCount();
    numbers.number = "  777";
    bool highlighted = false;
    const auto done = OnceOnDialog<TfOtdeli>([&](TfOtdeli& f) {
        dialogs.answers = {mrYes};
        f.bRenumberClick();
        highlighted = Child().HighlightedOtdel() == otdel && otdel->Number == "777";
        dialogs.answers = {mrYes, mrYes};
        f.bDeleteClick();
        dialogs.answers = {mrNo, mrNo};
        QTimer::singleShot(0, f.bExit, &QPushButton::click);
    });
    Trigger("Отдел");
    ASSERT_TRUE(*done);
    EXPECT_TRUE(highlighted) << "the renumbered compartment was the one highlighted";
    totdel* gone = nullptr;
    EXPECT_FALSE(Doc().FindOtdelTrimmed("777", gone));
    EXPECT_EQ(Doc().OtdelCount(), count - 1);
    EXPECT_NE(Child().HighlightedOtdel(), nullptr) << "the next compartment is highlighted";
    ExpectLiveHighlightAndADrawing();
}

// Данни › Подотдел: the sub-compartment deleted with its map contour.
TEST_F(DeleteHighlight, ASubCompartmentDeletedFromItsForm) {
    totdel* otdel = BusyOtdel();
    ASSERT_NE(otdel, nullptr);
    tcontour* pod = otdel->Pods;
    Doc().CurPod = pod;
    const std::string otdelNo = otdel->Number, podName = pod->Name;
    const int32_t count = Doc().PodCount();
    bool highlighted = false;
    const auto done = OnceOnDialog<TfPodotdeli>([&](TfPodotdeli& f) {
        highlighted = Child().HighlightedContour() == pod;
        dialogs.answers = {mrYes, mrYes};
        f.bDeleteClick();
        dialogs.answers = {mrNo, mrNo};
        QTimer::singleShot(0, f.bExit, &QPushButton::click);
    });
    Trigger("Подотдел");
    ASSERT_TRUE(*done);
    EXPECT_TRUE(highlighted);
    tcontour* gone = nullptr;
    EXPECT_FALSE(Doc().FindPodTrimmed(otdelNo, podName, gone));
    EXPECT_EQ(Doc().PodCount(), count - 1);
    ExpectLiveHighlightAndADrawing();
}

// The search results: "Редакция" on a row shows its sub-compartment highlighted; the row then
// deleted with its map contour.
TEST_F(DeleteHighlight, ASubCompartmentDeletedFromTheSearchResultsAfterItsRecordWasShown) {
    totdel* otdel = BusyOtdel();
    ASSERT_NE(otdel, nullptr);
    tcontour* pod = otdel->Pods;
    const std::string otdelNo = otdel->Number, podName = pod->Name;
    Doc().ProjectFlag = 1; // a working project, set by hand
    Doc().ProjectFlagGeneration = 0;
    TfAllSearch search(form.get(), Doc());
    const std::string bound = TrimSpaces(otdelNo);
    search.SetConditions({{"", PodFieldNumber("OTDEL"), bound, bound}});
    search.Search();
    tquery& rows = search.ResultQuery(0);
    bool found = false;
    for (rows.First(); !rows.Eof(); rows.Next())
        if (TrimSpaces(rows.FieldByName("POD").AsString()) == TrimSpaces(OemToAnsiStr(podName))) {
            found = true;
            break;
        }
    ASSERT_TRUE(found) << podName;
    const auto shown =
        OnceOnDialog<TfPodotdeli>([](TfPodotdeli& f) { QTimer::singleShot(0, f.bExit, &QPushButton::click); });
    dialogs.answers = {mrNo, mrNo};
    search.OpenCurrent(0);
    ASSERT_TRUE(*shown);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Child().HighlightedContour(), pod);
    dialogs.answers = {mrYes, mrYes};
    search.DeleteCurrent(0);
    ASSERT_TRUE(WaitIdle());
    tcontour* gone = nullptr;
    EXPECT_FALSE(Doc().FindPodTrimmed(otdelNo, podName, gone));
    EXPECT_EQ(Child().HighlightedContour(), nullptr);
    ExpectLiveHighlightAndADrawing();
}

} // namespace
} // namespace qm
