// The delete commands of the map window's tool bar on the demo, offscreen: the question names
// the sign or the text under the click (type and name, the text's first line), answers "Не"
// to Enter and keeps the element, and "Да" takes it out of the saved map; a click where no
// text is asks nothing.
#include "app/commands.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/forms/editdemo.h"
#include "tests/support/messages.h"

#include <QAction>

#include <string>
#include <vector>

namespace qm {
namespace {

class DeleteQuestion : public test::EditDemo {
protected:
    // The first sign of the demo that a click at its place finds.
    tuz* ClickableSign() {
        for (tuz* head : Doc().UzChains)
            for (tuz* s = head; s; s = s->Next) {
                tafile* found = &Doc();
                if (PointInView(Child().WorldCanvas(), s->X, s->Y) && Child().Files().NearestUz(found, s->X, s->Y) &&
                    found->FoundUz == s && !TrimSpaces(s->TypeEntry()->Name).empty())
                    return s;
            }
        return nullptr;
    }
    // The first text of the demo with a first line, and the point inside its box.
    ttext* ClickableText(tsinglepoint& at) {
        for (ttext* head : Doc().TextChains)
            for (ttext* t = head; t; t = t->Next) {
                const std::vector<ttextcorners> boxes = TextBoxes(*t);
                if (boxes.empty() || TextLines(t->Text).front().empty()) continue;
                at = {0, 0};
                for (const tsinglepoint& corner : boxes.front())
                    at = {at.x + corner.x / 4, at.y + corner.y / 4};
                tafile* found = &Doc();
                if (PointInView(Child().WorldCanvas(), at.x, at.y) && Child().Files().TextAt(found, at.x, at.y) &&
                    found->FoundText == t)
                    return t;
            }
        return nullptr;
    }
    bool SignKept(const tuz* sign) {
        for (tuz* s = Doc().UzChains[sign->Type]; s; s = s->Next)
            if (s == sign) return true;
        return false;
    }
    bool TextKept(const ttext* text) {
        for (ttext* head : Doc().TextChains)
            for (ttext* t = head; t; t = t->Next)
                if (t == text) return true;
        return false;
    }
};

TEST_F(DeleteQuestion, TheQuestionNamesWhatItDeletes) {
    Shell().ConfirmDel = true;
    tuz* sign = ClickableSign();
    tsinglepoint textAt{};
    ttext* text = ClickableText(textAt);
    ASSERT_TRUE(sign && text);
    // The sign's type as the sign palette lists it: number and name.
    const std::string signName = Win1251ToUtf8(TrimSpaces(sign->TypeEntry()->Name));
    ASSERT_NE(signName.find(' '), std::string::npos) << signName;
    const std::string firstLine = Win1251ToUtf8(OemToAnsiStr(TextLines(text->Text).front()));
    struct tcase {
        const char* button;
        tsinglepoint at;
        int32_t answer;
        std::string question; // none: nothing is asked
        std::function<bool()> kept;
    };
    const tcase cases[] = {
        {"tbuzdel",
         {sign->X, sign->Y},
         ScriptedDialogs::Enter,
         "Желаете ли да изтриете условен знак " + signName + "?",
         [&] { return SignKept(sign); }},
        {"tbtextdelete", textAt, ScriptedDialogs::Enter, "Желаете ли да изтриете текст „" + firstLine + "“?",
         [&] { return TextKept(text); }},
        // Far outside every text: nothing to name, nothing asked.
        {"tbtextdelete", At(-5, -5), mrYes, "", [] { return true; }},
        {"tbuzdel",
         {sign->X, sign->Y},
         mrYes,
         "Желаете ли да изтриете условен знак " + signName + "?",
         [&] { return !SignKept(sign); }},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.question);
        Doc().Saved = 1;
        dialogs.asked.clear();
        dialogs.answers = {c.answer};
        form->Action(QString::fromLatin1(c.button))->trigger();
        ASSERT_EQ(int(Child().Command()), c.button == std::string("tbuzdel") ? 24 : 29);
        Click(c.at)();
        ASSERT_TRUE(WaitIdle());
        form->Setcommand(cmNone);
        if (c.question.empty()) {
            EXPECT_TRUE(dialogs.asked.empty()) << test::DialogTexts(dialogs).front();
            EXPECT_EQ(Doc().Saved, 1);
            continue;
        }
        ASSERT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{c.question});
        EXPECT_EQ(DefaultAnswer(dialogs.asked.front()), mrNo);
        EXPECT_TRUE(c.kept());
        EXPECT_EQ(Doc().Saved, c.answer == mrYes ? 0 : 1);
    }
}

} // namespace
} // namespace qm
