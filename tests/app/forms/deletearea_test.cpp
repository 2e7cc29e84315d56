// The deletes of a whole area of the map ("Изтриване в прозорец", "... извън прозорец", "... в
// контур", "... извън контур"), through the menu on the demo: the question comes before
// anything goes and names the contours, lines, signs and texts that will go, with "Не" the
// button Enter presses; Enter leaves the map and its history of edits as they were. A
// rectangle dragged round 4/д alone, answered "Да", takes exactly what the question named:
// 4/д and the neighbours built on its lines, and the history with them.
#include "app/editops.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/undo.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"

#include <QAction>
#include <QMenu>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace qm {
namespace {

// What the map holds that a deletion of an area takes.
struct tholds {
    int32_t Contours = 0, Signs = 0, Texts = 0, Drobs = 0;
    std::set<std::string> Names;       // "compartment/sub-compartment", UTF-8
    std::map<int, double> TaggedLines; // tag -> length of the line and the parts cut from it
};

class DeleteArea : public test::EditDemo {
protected:
    QAction* LinesItem(const char* caption) {
        QMenu* lines = form->Menu(QStringLiteral("Линии"));
        if (!lines) return nullptr;
        for (QAction* a : lines->actions())
            if (a->text() == QString::fromUtf8(caption)) return a;
        return nullptr;
    }
    // 4/д shown large, and the rectangle a user drags round it alone, a few metres off its
    // border; none without 4/д.
    tsinglerect Round4d(tcontour*& pod) {
        pod = Pod("4", "д");
        if (!pod) return {};
        tsinglerect around = pod->Bounds;
        around.Grow(around.Right - around.Left, around.Bottom - around.Top);
        Child().ZoomToRect(around);
        if (!WaitIdle()) pod = nullptr;
        tsinglerect round = pod ? pod->Bounds : tsinglerect{};
        round.Grow(5, 5);
        return round;
    }
    // The menu item given and the rectangle dragged in the map as the user does: its corners
    // clicked.
    void Drag(QAction* item, const tsinglerect& rect) {
        Script({[item] { item->trigger(); }, Click({rect.Left, rect.Top}), Click({rect.Right, rect.Bottom})});
        EndCaptureAfter(3000);
    }
    tcontour* Pod(const char* otdel, const char* pod) {
        tcontour* contour = nullptr;
        return Doc().FindPod(Utf8ToMik(otdel), Utf8ToMik(pod), contour) ? contour : nullptr;
    }
    tholds Holds() {
        tholds h;
        for (int32_t i = 0; i < Doc().Otdels->Count(); ++i)
            for (const tcontour* c = Doc().Otdels->At(i)->Pods; c; c = c->Next) {
                ++h.Contours;
                h.Names.insert(Win1251ToUtf8(OemToAnsiStr(Doc().Otdels->At(i)->Number)) + "/" +
                               Win1251ToUtf8(OemToAnsiStr(c->Name)));
            }
        for (const tuz* head : Doc().UzChains)
            for (const tuz* s = head; s; s = s->Next)
                ++h.Signs;
        for (const ttext* head : Doc().TextChains)
            for (const ttext* t = head; t; t = t->Next)
                ++h.Texts;
        for (const tdrob* head : Doc().DrobChains)
            for (const tdrob* d = head; d; d = d->Next)
                ++h.Drobs;
        for (const auto& chain : Doc().LineChains)
            for (const tline* line = chain.Head; line; line = line->Next)
                if (line->Spare) h.TaggedLines[line->Spare] += line->Length();
        return h;
    }
    // The numbers the question names: contours, lines, signs, texts and fraction labels (0
    // when it names none); none when it names no count.
    static std::vector<int> Named(const std::string& question) {
        static const std::regex counts(
            "контури: (\\d+), линии: (\\d+), знаци: (\\d+), текстове: (\\d+)(, дроби: (\\d+))?\\.");
        std::smatch m;
        if (!std::regex_search(question, m, counts)) return {};
        return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), m[6].matched ? std::stoi(m[6]) : 0};
    }
};

TEST_F(DeleteArea, EachAsksWhatGoesBeforeAndEnterKeepsEverything) {
    tcontour* pod = nullptr;
    const tsinglerect round = Round4d(pod);
    ASSERT_NE(pod, nullptr);
    edittest::ScriptMapDialogs script;
    script.podNumber = pod->Name;
    struct tcase {
        const char* item;
        const char* question;
        bool rectangle;
    };
    const tcase cases[] = {
        {"Изтриване в прозорец", "Сигурни ли сте, че желаете да изтриете данните в прозореца?", true},
        {"Изтриване извън прозорец", "Сигурни ли сте, че желаете да изтриете данните извън прозореца?", true},
        {"Изтриване в контур", "Сигурни ли сте, че желаете да изтриете данните в контура?", false},
        {"Изтриване извън контур", "Сигурни ли сте, че желаете да изтриете данните извън контура?", false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = LinesItem(c.item);
        ASSERT_NE(item, nullptr);
        Doc().Undo->Add(new tundogroup(1));
        const int32_t undo = Doc().Undo->Count();
        Doc().Saved = 1;
        Doc().CurPod = pod;
        const tholds before = Holds();
        dialogs.asked.clear();
        dialogs.answers = {ScriptedDialogs::Enter};
        tmapdialogs& previous = MapDialogs();
        SetMapDialogs(&script);
        if (c.rectangle) {
            Drag(item, round);
            ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty() && ReadyForUser(); }));
        } else {
            item->trigger();
        }
        SetMapDialogs(&previous);
        ASSERT_EQ(dialogs.asked.size(), 1u);
        const std::string asked = Win1251ToUtf8(dialogs.asked.front().text);
        EXPECT_EQ(asked.rfind(c.question, 0), 0u) << asked;
        EXPECT_EQ(Named(asked).size(), 5u) << asked;
        EXPECT_NE(asked.find("не може да бъде отменено"), std::string::npos) << asked;
        EXPECT_EQ(DefaultAnswer(dialogs.asked.front()), mrNo);
        // Enter changed nothing.
        EXPECT_EQ(Doc().Saved, 1);
        EXPECT_EQ(Doc().Undo->Count(), undo);
        const tholds after = Holds();
        EXPECT_EQ(after.Names, before.Names);
        EXPECT_EQ(after.Signs, before.Signs);
        EXPECT_EQ(after.Texts, before.Texts);
        EXPECT_EQ(after.Drobs, before.Drobs);
        EXPECT_EQ(Pod("4", "д"), pod);
    }
}

TEST_F(DeleteArea, ARectangleRound4dTakesWhatTheQuestionNamed) {
    tcontour* pod = nullptr;
    const tsinglerect round = Round4d(pod);
    ASSERT_NE(pod, nullptr);
    // The lines that the rectangle (give or take a pixel) may cut or take are tagged: the
    // parts a cut makes keep the tag.
    tsinglerect reach = round;
    reach.Grow(20, 20);
    int tags = 0;
    for (auto& chain : Doc().LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            line->Spare = line->Bounds.Overlaps(reach) ? uint8_t(++tags) : 0;
    ASSERT_LT(tags, 256);
    Doc().Undo->Add(new tundogroup(1));
    const tholds before = Holds();

    dialogs.asked.clear();
    dialogs.answers = {mrYes};
    QAction* item = LinesItem("Изтриване в прозорец");
    ASSERT_NE(item, nullptr);
    Drag(item, round);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.asked.empty() && ReadyForUser() && Pod("4", "д") == nullptr; }));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    const std::vector<int> named = Named(Win1251ToUtf8(dialogs.asked.front().text));
    ASSERT_EQ(named.size(), 5u);

    const tholds after = Holds();
    std::set<std::string> gone;
    for (const std::string& name : before.Names)
        if (!after.Names.contains(name)) gone.insert(name);
    int linesGone = 0;
    for (const auto& [tag, length] : before.TaggedLines) {
        const auto left = after.TaggedLines.find(tag);
        linesGone += left == after.TaggedLines.end() || left->second < length - 0.01;
    }
    EXPECT_EQ(named[0], before.Contours - after.Contours) << ::testing::PrintToString(gone);
    EXPECT_EQ(named[1], linesGone);
    EXPECT_EQ(named[2], before.Signs - after.Signs);
    EXPECT_EQ(named[3], before.Texts - after.Texts);
    EXPECT_EQ(named[4], before.Drobs - after.Drobs);
    // 4/д went with the neighbours built on its lines, as the question said beforehand.
    for (const char* name : {"3/г", "3/ж", "4/а", "4/д", "4/з", "4/и"})
        EXPECT_TRUE(gone.contains(name)) << name;
    EXPECT_EQ(Doc().Undo->Count(), 0);
}

} // namespace
} // namespace qm
