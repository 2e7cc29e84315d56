// The map window's questions whose "Да" deletes, rebuilds, overwrites or replaces work, asked
// on the demo through the program's own paths: each has "Не" as the button Enter presses,
// and an Enter typed on into it leaves the map and the files as they were.
#include "app/commands.h"
#include "app/editops.h"
#include "app/forms/mainformhelpers.h"
#include "app/forms/thematicdlgs.h"
#include "app/forms/typedialogs.h"
#include "app/mdichild.h"
#include "core/engine.h"
#include "core/scalerange.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/app/editfixture.h"
#include "tests/app/forms/editdemo.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace qm {
namespace {

// Runs a table of actions, each paired with the beginning of the question it must raise, through
// one loop on a single open map. Each pass marks the map saved, scripts one Enter, runs the
// action, then checks the first dialog asked and the state of the map. The passes share that map
// and one sub-compartment, so a case that changed something would upset those after it. The scale
// ranges and the existing file are compared once, after the loop.
class QuestionDefaults : public test::EditDemo {
protected:
    std::string ExistingFile() {
        const std::string name = dir.Folder() + "data/demo/existing.a";
        // The unnamed stream is destroyed at the end of this statement, so the text is written out
        // and the file closed before the name is returned.
        std::ofstream(name) << "kept";
        return name;
    }
};

TEST_F(QuestionDefaults, EnterIntoAQuestionThatWouldDestroyWorkAnswersNo) {
    tcontour* pod = MiddlePodShownLarge();
    ASSERT_NE(pod, nullptr);
    // A copy, so the lookup after each case need not read through pod, which a deletion could
    // leave dangling.
    const std::string name = pod->Name;
    totdel* owner = pod->Owner;
    edittest::ScriptMapDialogs script;
    script.podNumber = name; // a number the compartment has
    const std::string existing = ExistingFile();
    const auto ranges = Engine().DefaultScaleRanges;
    // The picker of the sub-compartment answered by a script: the one in the middle.
    const auto picked = [&](std::function<void()> act) {
        // act is captured by copy because the parameter is gone by the time the returned function
        // runs; script outlives the table, so a reference will do.
        return [&script, act] {
            tmapdialogs& before = MapDialogs();
            SetMapDialogs(&script);
            act();
            SetMapDialogs(&before);
        };
    };
    struct tcase {
        const char* question; // how it begins
        std::function<void()> ask;
    };
    const tcase cases[] = {
        {"Контур с номер ", picked([&] { PodItem("Нов")->trigger(); })},
        {"Желаете ли да изтриете ",
         [&] {
             // Whatever the call does to this variable, pod keeps its address for the comparison
             // at the end of the pass.
             tmapobject* element = pod;
             Child().Edit().DeleteElement(element);
         }},
        {"Желаете ли да регенерирате ", [&] { Child().Edit().MayDelete(pod, true); }},
        {"Сигурни ли сте, че желаете да изтриете данните в контура?", picked([&] {
             Doc().CurPod = pod;
             Child().Edit().DeleteByContour(true);
         })},
        {"Сигурни ли сте, че желаете да изтриете избраните елементи?", [&] { Child().Edit().DeleteSelected(); }},
        {"Да изтрия ли избраните ",
         [&] {
             TdelLineDlg types(nullptr, Doc());
             types.List->selectAll();
             types.DeleteSelected();
         }},
        {"Да сменя ли избрания тип в ",
         [&] {
             TdelLineDlg types(nullptr, Doc());
             types.List->setCurrentRow(0);
             types.Target->setCurrentIndex(1);
             types.ChangeSelected();
         }},
        {"Желаете ли да определите видимостите на елементите", [&] { Tfvidimost(&Doc()).Make(); }},
        {"Желаете ли да възстановите стандартните видимостите?", [&] { Tfvidimost(&Doc()).Standard(); }},
        {"Желаете ли да презапиша файла ", [&] { mainformhelpers::MayOverwrite(QString::fromStdString(existing)); }},
        {"Желаете ли да презапиша файла ",
         [&] { (void)CadastreImportTarget(Doc().FileName, "existing.cad", {Doc().FileName}); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.question);
        // Starting from 1 in each pass lets the check below notice an action that marks the map
        // changed.
        Doc().Saved = 1;
        const int32_t lines = Doc().LineCount();
        dialogs.asked.clear();
        dialogs.answers = {ScriptedDialogs::Enter};
        c.ask();
        // Stops the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(dialogs.asked.empty()) << "nothing was asked";
        const DialogRequest& asked = dialogs.asked.front();
        // rfind from position 0 can match only at the start, so 0 means the text begins with the
        // question.
        EXPECT_EQ(Win1251ToUtf8(asked.text).rfind(c.question, 0), 0u) << Win1251ToUtf8(asked.text);
        EXPECT_EQ(DefaultAnswer(asked), mrNo);
        // Enter changed nothing.
        EXPECT_EQ(Doc().Saved, 1);
        EXPECT_EQ(Doc().LineCount(), lines);
        EXPECT_TRUE(Child().Edit().ContourNumber().empty()) << "a contour is being built again";
        tcontour* found = nullptr;
        // Comparing addresses also catches a sub-compartment deleted and built anew under the same
        // number.
        EXPECT_TRUE(Doc().FindPodInOtdel(name, *owner, found) && found == pod) << "the sub-compartment is gone";
    }
    EXPECT_EQ(Engine().DefaultScaleRanges, ranges);
    std::ifstream file(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kept");
}

} // namespace
} // namespace qm
