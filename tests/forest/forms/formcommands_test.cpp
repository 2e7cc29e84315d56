// A record form over a command that writes its own row, on a copy of the demo project: the
// compartment form runs the planimetry sheet (which equalises the compartment: its row and
// its sub-compartments' rows), the sub-compartment form opens the compartment form and the
// sheet from there. Leaving the form afterwards asks only about what the user typed, and
// "Не" puts back only that: the tables keep the equalised areas, as python3's dbfread reads
// them. Skipped when the demo has not been built or dbfread is missing (outside CI).
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"

#include "reports/forms/bgsetup.h"
#include "reports/forms/mypreview.h"

#include "tests/forest/forms/demofixture.h"
#include "tests/support/peers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sstream>

namespace qm {
namespace {

class FormCommands : public test::DemoForms {
protected:
    void SetUp() override {
        test::DemoForms::SetUp();
        if (IsSkipped()) return;
        // The output dialog sends the sheet to the screen; the preview is closed at once.
        setup = OnDialog<TBGSetup>([](TBGSetup* d) {
            d->PreviewRB->setChecked(true);
            d->bbtnOKClick();
        });
        preview = OnDialog<TfMyPreview>([](TfMyPreview* d) { d->reject(); });
    }

    // dbfread's view of compartment 1: "XA AREA VT" of its row, the sum of its
    // sub-compartments' XA to one decimal, then "XA VT" of its largest part 1/в.
    std::string Compartment1() const {
        const std::string script =
            "from dbfread import DBF\n"
            "f = '" +
            Folder() +
            "'\n"
            "o = [r for r in DBF(f + 'MTO.DBF') if r['OTDEL'].strip() == '1'][0]\n"
            "p = [r for r in DBF(f + 'MTpo.DBF', encoding='cp1251') if r['OTDEL'].strip() == '1']\n"
            "v = [r for r in p if r['POD'].strip() == '\\u0432'][0]\n"
            "print(o['XA'], o['AREA'], o['VT'], '%.1f' % sum(r['XA'] for r in p), v['XA'], v['VT'])\n";
        return test::RunCapture("/usr/bin/python3 -c \"" + Escaped(script) + "\"");
    }
    static std::string Escaped(const std::string& script) {
        std::string out;
        for (char c : script) {
            if (c == '"' || c == '\\' || c == '$') out += '\\';
            out += c;
        }
        return out;
    }
    // Whether the change question of a compartment or a sub-compartment was asked.
    bool Asked() const {
        for (const std::string& m : Messages())
            if (m.find("Желаете ли да запазите направените промени") != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<QTimer> setup, preview;
};

TEST_F(FormCommands, TheCompartmentFormKeepsTheEqualisationItsSheetWrote) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // Compartment 1 of the demo: 40,5 ha in its row, no area in square metres, its parts
    // adding up to 40,5; the equalisation makes it 40,4 (its 404 497 m²) and takes the
    // tenth off its largest part 1/в, so that the parts add up to 40,4.
    ASSERT_EQ(Compartment1(), "40.5 None 2 40.5 6.2 2\n");

    struct tcase {
        const char* typed; // into "Вид територия" before the sheet; none: nothing typed
        int32_t answer;    // to the change question, when it comes
        bool asked;
        const char* after; // dbfread's view afterwards
    };
    const tcase cases[] = {
        {nullptr, mrNo, false, "40.4 404497 2 40.4 6.1 2\n"},
        // What the user typed is asked about, and "Не" puts back that alone.
        {"5", mrNo, true, "40.4 404497 2 40.4 6.1 2\n"},
        {"5", mrYes, true, "40.4 404497 5 40.4 6.1 2\n"},
    };
    for (const tcase& c : cases) {
        dialogs.asked.clear();
        dialogs.answers = {c.answer};
        bool shown = false;
        auto form = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
            shown = true;
            if (c.typed) {
                f->eVT->clear();
                QTest::keyClicks(f->eVT, QString::fromLatin1(c.typed));
            }
            f->bPlan->click();
            EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("eVT"))->text(),
                      QString::fromLatin1(c.typed ? c.typed : "2"))
                << "the form shows the row with what was typed";
            f->bExit->click();
        });
        OpenOtdelForm(nullptr, *doc, "1");
        ASSERT_TRUE(shown);
        EXPECT_EQ(Asked(), c.asked) << (c.typed ? c.typed : "-");
        EXPECT_EQ(Compartment1(), c.after) << (c.typed ? c.typed : "-");
    }
}

TEST_F(FormCommands, TheSubCompartmentFormKeepsWhatTheCompartmentFormWrote) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // On 1/в the user types over its territory kind, opens the compartment form, runs the
    // sheet there (which takes a tenth off 1/в) and leaves both forms, answering "Не".
    dialogs.answers = {mrNo};
    bool shown = false;
    auto otdel = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
        f->bPlan->click();
        f->bExit->click();
    });
    auto pod = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        shown = true;
        QLineEdit* vt = f->FieldEdit("VT");
        vt->clear();
        QTest::keyClicks(vt, QStringLiteral("5"));
        f->bOtdel->click();
        EXPECT_EQ(vt->text(), QStringLiteral("5")) << "the form shows the row with what was typed";
        f->bExit->click();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("в"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Asked()) << "the typed territory kind is asked about";
    EXPECT_EQ(Compartment1(), "40.4 404497 2 40.4 6.1 2\n") << "\"Не\" puts back the typing, not the equalisation";
}

} // namespace
} // namespace qm
