// The questions of the inventory forms whose "Да" deletes rows or contours have "Не" as the
// button Enter presses: an Enter typed on into one of them deletes nothing.
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "tests/forest/forms/formfixture.h"

#include <functional>
#include <string>
#include <vector>

namespace qm::test {
namespace {

class DeleteQuestions : public FormFixture {
protected:
    bool MapHasPod(const char* otdel, const char* pod) {
        totdel* o = nullptr;
        tcontour* c = nullptr;
        return doc.FindOtdelTrimmed(otdel, o) && doc.FindPodInOtdel(AnsiToOemStr(U(pod)), *o, c);
    }
    bool MapHasOtdel(const char* otdel) {
        totdel* o = nullptr;
        return doc.FindOtdelTrimmed(otdel, o);
    }
};

TEST_F(DeleteQuestions, EnterAnswersNoAndKeepsWhatTheQuestionWouldDelete) {
    struct tcase {
        const char* name;
        std::vector<int32_t> answers; // the last one is the Enter into the question checked
        std::function<void()> act;
        const char* question; // how it begins
        std::function<bool()> kept;
    };
    const std::string a = A();
    // The form open on 12/а (or compartment 7) as the program shows it, and its button.
    const auto pod = [&](void (TfPodotdeli::*button)()) {
        return [this, button] {
            Module();
            TfPodotdeli form(nullptr, U("а"), "12", doc);
            form.show();
            (form.*button)();
        };
    };
    const auto otdel = [&] {
        Module();
        TfOtdeli form(nullptr, "7", doc);
        form.show();
        form.bDeleteClick();
    };
    const tcase cases[] = {
        {"sub-compartment",
         {ScriptedDialogs::Enter},
         pod(&TfPodotdeli::bDeleteClick),
         "Наистина ли желаете да изтриете информацията за отдел    12 подотдел",
         [&] {
             return Rows("ABpo.dbf", "OTDEL", "OTDEL=? and POD=?", {std::string("   12"), a}).size() == 1;
         }},
        {"tree species row",
         {ScriptedDialogs::Enter},
         pod(&TfPodotdeli::dvDelete),
         "Сигурни ли сте че искате да изтриете записа за дървесен вид за отдел",
         [&] {
             return Rows("ABdv.dbf", "DV", "OTDEL=? and POD=?", {std::string("   12"), a}).size() == 2;
         }},
        {"compartment",
         {ScriptedDialogs::Enter},
         otdel,
         "Наистина ли желаете да изтриете информацията за отдел",
         [&] { return Rows("ABo.dbf", "OTDEL", "OTDEL=?", {std::string("    7")}).size() == 1; }},
        // "Да" to the tables, then Enter into the question about the map.
        {"sub-compartment's contour",
         {mrYes, ScriptedDialogs::Enter},
         pod(&TfPodotdeli::bDeleteClick),
         "Желаете ли информацията за отдел    12 подотдел",
         [&] { return MapHasPod("12", "а"); }},
        {"compartment's contours",
         {mrYes, ScriptedDialogs::Enter},
         otdel,
         "Желаете ли информацията за отдел",
         [&] { return MapHasOtdel("7"); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.asked.clear();
        dialogs.answers = {c.answers.begin(), c.answers.end()};
        c.act();
        ASSERT_EQ(dialogs.asked.size(), c.answers.size()) << (dialogs.asked.empty() ? "" : Messages().back());
        const DialogRequest& asked = dialogs.asked.back();
        EXPECT_EQ(Win1251ToUtf8(asked.text).rfind(c.question, 0), 0u) << Win1251ToUtf8(asked.text);
        EXPECT_EQ(DefaultAnswer(asked), mrNo);
        EXPECT_TRUE(c.kept());
    }
}

} // namespace
} // namespace qm::test
