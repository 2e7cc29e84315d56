// A sub-compartment built again on a document built in code, driven by scripted clicks and
// answers: "Регенерация" keeps the contour in the map until the new one is placed, so that
// giving it up by any command but the view's own leaves the contour and the lines as they
// were; the new contour takes the old one's place with one undo step; and "Нов" on a number
// the compartment has builds it again over its ground, or one more part of it elsewhere.
#include "tests/app/editfixture.h"

#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "tests/map/forest/mapdump.h"

#include <cmath>
#include <string>
#include <vector>

namespace qm::edittest {
namespace {

using test::DialogTexts;

class RebuildContour : public EditWorld {
protected:
    void SetUp() override {
        EditWorld::SetUp();
        otdel = Otdel("1");
        Doc->CurOtdel = otdel;
        // The square 100..200 of four sides (types alternate, so no two are joined) and a line
        // across it at y 150, beyond both sides.
        left = AddLine({{100, 200}, {100, 100}}, 3);
        pod = AddPod("1", "4",
                     {AddLine({{100, 100}, {200, 100}}, 2), AddLine({{200, 100}, {200, 200}}, 3),
                      AddLine({{200, 200}, {100, 200}}, 2), left});
        AddLine({{80, 150}, {220, 150}}, 4);
        before = test::DumpDocument(*Doc);
    }
    std::vector<tcontour*> Pods(const std::string& name) {
        std::vector<tcontour*> found;
        for (tcontour* c = otdel->Pods; c; c = c->Next)
            if (c->Name == name) found.push_back(c);
        return found;
    }
    // "Регенерация" and a click on the sub-compartment's number, answered "Да".
    void Regenerate() {
        answers.answers.push_back(mrYes);
        child->SetCommand(cmContourRegen);
        child->Click(pod->LabelX, pod->LabelY);
    }
    // "Авто" from a point in the lower half, the number placed there.
    void TraceLowerHalf() {
        host.script = {At(150, 120), At(150, 125)};
        child->Edit().AutoContour();
    }

    totdel* otdel = nullptr;
    tcontour* pod = nullptr;
    tline* left = nullptr;
    std::string before;
};

// Picking the line across and the left side cuts both; then a command. Only the adding of
// lines and the moves of the view go on with the regeneration; any other command, Esc
// (command 0) among them, ends it, and the sub-compartment, its lines and the cuts are as
// before.
TEST_F(RebuildContour, AnyCommandButTheViewsGivesUpTheRegeneration) {
    struct tcase {
        const char* name;
        uint8_t command;
        bool goesOn;
    };
    for (const tcase& c :
         {tcase{"Esc", cmNone, false}, tcase{"a click command", cmPickPod, false},
          tcase{"a command asking for points", cmLineNew, false},
          tcase{"the regeneration again", cmContourRegen, false}, tcase{"pan", cmPan, true},
          tcase{"zoom to a window", cmZoomWindow, true}, tcase{"adding lines", cmContourAddLine, true}}) {
        SCOPED_TRACE(c.name);
        Regenerate();
        ASSERT_TRUE(child->Edit().Regenerating());
        ASSERT_EQ(child->Command(), cmContourAddLine);
        // While it is built again the contour stays in the map.
        ASSERT_EQ(Pods("4"), std::vector<tcontour*>{pod});
        child->Click(120, 150);
        child->Click(100, 170);
        ASSERT_EQ(child->Edit().PickedCount(), 2);
        ASSERT_NE(test::DumpDocument(*Doc), before) << "the picks cut nothing";

        child->SetCommand(c.command);
        EXPECT_EQ(child->Edit().Regenerating(), c.goesOn);
        if (c.goesOn) {
            EXPECT_EQ(child->Edit().PickedCount(), 2);
            child->SetCommand(cmNone);
            EXPECT_FALSE(child->Edit().Regenerating());
        } else if (c.command != cmLineNew) {
            const std::string said = "1/4: регенерацията е прекратена, подотделът е както преди";
            EXPECT_EQ(host.status[2],
                      c.command == cmNone ? said : std::string(CommandInfo(c.command).Status) + " (" + said + ")");
        }
        EXPECT_EQ(child->Edit().PickedCount(), 0);
        EXPECT_TRUE(child->Edit().ContourNumber().empty());
        EXPECT_EQ(Pods("4"), std::vector<tcontour*>{pod});
        EXPECT_NEAR(pod->GrossArea, 10000, 1);
        EXPECT_EQ(test::DumpDocument(*Doc), before);
    }
}

// A regeneration "Авто" finishes: the new contour stands in the old one's place, and one undo
// step gives back the old contour (the same element, whole over the lines the trace cut),
// redo the new one.
TEST_F(RebuildContour, TheNewContourTakesTheOldOnesPlaceAndUndoGivesItBack) {
    Regenerate();
    TraceLowerHalf();
    const std::vector<tcontour*> made = Pods("4");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0], pod);
    EXPECT_NEAR(made[0]->GrossArea, 5000, 1);
    EXPECT_FALSE(child->Edit().Regenerating());
    EXPECT_EQ(child->Command(), cmNone);
    ASSERT_TRUE(Doc->Undo->CanUndo());

    ASSERT_TRUE(Doc->Undo->Undo());
    EXPECT_FALSE(Doc->Undo->CanUndo()) << "more than one step";
    EXPECT_EQ(Pods("4"), std::vector<tcontour*>{pod});
    EXPECT_NEAR(pod->GrossArea, 10000, 1);
    EXPECT_NEAR(pod->Area, 10000, 1);
    // Its lines know it again, and only it.
    for (tlineref* r = pod->Lines; r; r = r->Next) {
        ASSERT_NE(r->Line->Contours, nullptr);
        EXPECT_EQ(r->Line->Contours->Element, pod);
        EXPECT_EQ(r->Line->Contours->Next, nullptr);
    }

    ASSERT_TRUE(Doc->Undo->Redo());
    EXPECT_EQ(Pods("4"), made);
    EXPECT_NEAR(made[0]->GrossArea, 5000, 1);
}

// "Нов" with the number 4, which the compartment has: "Да" builds it again, taking the place
// of the contour whose ground it lies over (one undo step gives that back), or as one more
// part of it where it lies apart; "Не" begins nothing.
TEST_F(RebuildContour, NewOnAnExistingNumberBuildsItAgainOrOneMorePart) {
    tline* apart = AddLine({{500, 500}, {600, 500}, {600, 600}, {500, 600}, {500, 500}}, 2);
    mapDialogs.podNumber = "4";
    struct tcase {
        const char* name;
        int answer;
        bool overIt;
        size_t parts;
    };
    for (const tcase& c : {tcase{"Не", mrNo, true, 1}, tcase{"Да, over its ground", mrYes, true, 1},
                           tcase{"Да, apart", mrYes, false, 2}}) {
        SCOPED_TRACE(c.name);
        answers.asked.clear();
        answers.answers = {c.answer};
        child->SetCommand(cmContourAddLine);
        ASSERT_EQ(DialogTexts(answers),
                  std::vector<std::string>{"Контур с номер 4 вече съществува. Желаете ли да го създадете отново?"});
        if (c.answer == mrNo) {
            EXPECT_TRUE(child->Edit().ContourNumber().empty());
            EXPECT_EQ(Pods("4"), std::vector<tcontour*>{pod});
            continue;
        }
        if (c.overIt) {
            TraceLowerHalf();
        } else {
            host.script = {At(550, 550)};
            child->Click(550, 500);
        }
        EXPECT_EQ(DialogTexts(answers).size(), 1u) << "a refusal: " << DialogTexts(answers).back();
        const std::vector<tcontour*> parts = Pods("4");
        ASSERT_EQ(parts.size(), c.parts);
        if (c.overIt) {
            EXPECT_NE(parts[0], pod);
            EXPECT_NEAR(parts[0]->GrossArea, 5000, 1);
            ASSERT_TRUE(Doc->Undo->Undo());
            EXPECT_EQ(Pods("4"), std::vector<tcontour*>{pod});
            EXPECT_NEAR(pod->GrossArea, 10000, 1);
        } else {
            EXPECT_EQ(parts[0], pod);
            ASSERT_EQ(parts[1]->Lines->Line, apart);
            EXPECT_NEAR(parts[1]->GrossArea, 10000, 1);
        }
    }
}

} // namespace
} // namespace qm::edittest
