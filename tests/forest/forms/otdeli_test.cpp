// The compartment form offscreen on the fixture project.
#include "forest/forms/nomdialogs.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/searchedit.h"
#include "forest/nomlists.h"

#include "map/elements/otdel.h"
#include "reports/sketchsettings.h"

#include "core/engine.h"
#include "tests/forest/forms/formfixture.h"
#include "tests/support/filesizelimit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

class OtdelForm : public FormFixture {
protected:
    std::unique_ptr<TfOtdeli> Open(const std::string& otdel) {
        Module();
        auto form = std::make_unique<TfOtdeli>(nullptr, otdel, doc);
        form->show();
        return form;
    }
    static std::string Current(TfOtdeli& f) { return Win1251ToUtf8(f.cb->currentText().toStdString()); }
};

TEST_F(OtdelForm, OpensShowsAndFollowsTheMap) {
    AddOtdel("  *9");
    auto f = Open("12");
    EXPECT_EQ(f->cb->currentText().toStdString(), "   12");
    EXPECT_EQ(f->lCount->text().toStdString(), "3");
    EXPECT_EQ(Engine().CurrentOtdelNumber, "   12");
    ASSERT_NE(doc.CurOtdel, nullptr);
    EXPECT_EQ(doc.CurOtdel->Number, "12");
    EXPECT_TRUE(f->bPreOtdel->isEnabled());
    EXPECT_EQ(f->windowTitle().toStdString(), "Информация за отдел    12  : AB  Белица РУГ: Пазарджик");
    f.reset();
    // Absent: the last row (by index), no message.
    auto absent = Open("55");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(absent->cb->currentText().toStdString(), "  *9"); // the last by the index
    absent.reset();
    // The pseudo compartment has no pre-compartment sheet and no sub-compartments.
    auto pseudo = Open("*9");
    EXPECT_EQ(pseudo->lCount->text().toStdString(), "0");
    EXPECT_FALSE(pseudo->bPreOtdel->isEnabled());
}

TEST_F(OtdelForm, NavigationAndTheNumberList) {
    auto f = Open("");
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
    f->NavClick(2);
    EXPECT_EQ(f->cb->currentText().toStdString(), "   12");
    EXPECT_FALSE(f->bNext->isEnabled());
    EXPECT_FALSE(f->bLast->isEnabled());
    f->NavClick(1);
    EXPECT_FALSE(f->bFirst->isEnabled());
    EXPECT_FALSE(f->bPrior->isEnabled());
    // Typing 12 and leaving; an empty text goes back to the compartment remembered.
    f->cbChosen("12");
    EXPECT_EQ(f->cb->currentText().toStdString(), "   12");
    f->cbChosen("  ");
    EXPECT_EQ(f->cb->currentText().toStdString(), "   12");
    // A letter is dropped with the message.
    f->cb->lineEdit()->setFocus();
    QTest::keyClick(f->cb, Qt::Key_A); // the keys go to the list, which hands them to its line
    EXPECT_EQ(Messages(), std::vector<std::string>{"Това поле може да съдържа само цифри (0 - 9)"});
}

TEST_F(OtdelForm, SavePostsAndChangeQuestion) {
    auto f = Open("12");
    f->eSL->setFocus();
    QTest::keyClicks(f->eSL, "44");
    f->bSave->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(Rows("ABo.dbf", "SL", "OTDEL=?", {std::string("   12")}), std::vector<std::string>{"44"});
    f.reset();

    auto g = Open("12");
    g->eSL->setFocus();
    g->eSL->selectAll();
    QTest::keyClicks(g->eSL, "5");
    dialogs.answers = {mrCancel};
    g->bExit->click();
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(Messages().back(), "Желаете ли да запазите направените промени в отдел номер    12?");
    dialogs.answers = {mrNo};
    g->bExit->click();
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(Rows("ABo.dbf", "SL", "OTDEL=?", {std::string("   12")}), std::vector<std::string>{"44"});
}

TEST_F(OtdelForm, NewCompartment) {
    auto f = Open("7");
    script.numbers = {{"   12", ""}};
    f->bNewClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"В базата данни вече съществува отдел с такъв номер."});
    EXPECT_EQ(f->cb->currentText().toStdString(), "   12");
    EXPECT_EQ(doc.CurOtdel->Number, "12");
    script.numbers = {{"   30", ""}};
    f->bNewClick();
    EXPECT_EQ(f->cb->currentText().toStdString(), "   30");
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,AREA,TU,PO", "OTDEL=?", {std::string("   30")}),
              std::vector<std::string>{"   30|0|0|0"});
}

TEST_F(OtdelForm, DeleteCompartmentAndItsMap) {
    auto f = Open("12");
    dialogs.answers = {mrYes, mrYes};
    f->bDeleteClick();
    EXPECT_TRUE(Rows("ABo.dbf", "OTDEL", "OTDEL=?", {std::string("   12")}).empty());
    EXPECT_TRUE(Rows("ABpo.dbf", "OTDEL", "OTDEL=?", {std::string("   12")}).empty());
    EXPECT_TRUE(Rows("ABdv.dbf", "OTDEL", "OTDEL=?", {std::string("   12")}).empty());
    EXPECT_EQ(doc.OtdelCount(), 1);
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
}

// A value typed into the compartment and not saved when it is deleted goes with it: the form
// moves on, and no edit of the deleted row is posted (or refused) later.
TEST_F(OtdelForm, DeleteDropsWhatWasTypedIntoTheDeletedRecord) {
    auto f = Open("12");
    f->eSL->setFocus();
    QTest::keyClicks(f->eSL, "44");
    dialogs.answers = {mrYes, mrNo}; // tables only
    f->bDeleteClick();
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,SL"), std::vector<std::string>{"    7|"});
    f->NavClick(0);
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Messages().size(), 2u) << "only the two questions of the delete: " << Messages().back();
}

TEST_F(OtdelForm, RenumberCompartment) {
    auto f = Open("12");
    // 7 exists: refused, the form goes there.
    script.numbers = {{"    7", ""}};
    f->bRenumberClick();
    EXPECT_EQ(Messages().back(), "В базата данни вече съществува отдел с такъв номер.");
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
    // 7 to 12 ... 7's "а" would meet 12's "а" if 12 were free: clash with sub-compartments.
    f->cbChosen("12");
    Exec("DELETE FROM 'ABo.dbf' WHERE OTDEL='    7'", {}); // 7 keeps its sub-compartment only
    AddOtdel("    8");
    Exec("UPDATE 'ABpo.dbf' SET OTDEL='    8' WHERE OTDEL='    7'", {});
    script.numbers = {{"    9", ""}};
    dialogs.answers = {mrYes};
    f->bRenumberClick();
    EXPECT_EQ(f->cb->currentText().toStdString(), "    9");
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL", "OTDEL=?", {std::string("    9")}).size(), 3u);
    EXPECT_EQ(Rows("ABdv.dbf", "OTDEL", "OTDEL=?", {std::string("    9")}).size(), 2u);
    totdel* o = nullptr;
    EXPECT_TRUE(doc.FindOtdelTrimmed("9", o));
    // To 8, which has no row in o but a sub-compartment "а": refused, nothing changes.
    Exec("DELETE FROM 'ABo.dbf' WHERE OTDEL='    8'", {});
    script.numbers = {{"    8", ""}};
    f->bRenumberClick();
    EXPECT_EQ(Messages().back(), "Отделът вече съществува в базата данни.");
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL", "OTDEL=?", {std::string("    9")}).size(), 3u);
}

// A write of the tables that fails part way (a full disk: here the size the process may write,
// which no sub-compartment row lies within): the tables are put back, and the map, asked to
// follow them, keeps the compartment as the tables do instead of losing or renumbering it;
// the failure says so.
TEST_F(OtdelForm, ATableWriteThatFailsLeavesTheMapAsItWas) {
    const uint64_t limit = FirstRowOffset("ABpo.dbf");
    struct Case {
        const char* command;
        void (TfOtdeli::*click)();
        std::vector<int> answers; // the map is asked to follow
    };
    for (const Case& c : {Case{"delete", &TfOtdeli::bDeleteClick, {mrYes, mrYes}},
                          Case{"renumber", &TfOtdeli::bRenumberClick, {mrYes}}}) {
        SCOPED_TRACE(c.command);
        auto f = Open("12");
        dialogs.asked.clear();
        dialogs.answers = {c.answers.begin(), c.answers.end()};
        script.numbers = {{"   30", ""}};
        {
            const tfilesizelimit full(limit);
            ((*f).*c.click)();
        }
        EXPECT_EQ(Rows("ABo.dbf", "OTDEL"), (std::vector<std::string>{"   12", "    7"}));
        EXPECT_EQ(Rows("ABpo.dbf", "OTDEL", "OTDEL=?", {std::string("   12")}).size(), 3u);
        totdel* o = nullptr;
        EXPECT_TRUE(doc.FindOtdelTrimmed("12", o));
        EXPECT_FALSE(doc.FindOtdelTrimmed("30", o));
        ASSERT_FALSE(Messages().empty());
        EXPECT_NE(Messages().back().find("Графиката не е променена."), std::string::npos) << Messages().back();
    }
}

// A value typed into the compartment and not yet saved when "Преномериране" is pressed: the
// renumbered compartment holds it, and the form stands on it with no old number written back
// and the change question still to come.
TEST_F(OtdelForm, RenumberKeepsWhatWasTypedIntoTheRecord) {
    auto f = Open("12");
    f->eSL->setFocus();
    QTest::keyClicks(f->eSL, "44");
    script.numbers = {{"   30", ""}};
    dialogs.answers = {mrYes}; // the map too
    f->bRenumberClick();
    EXPECT_EQ(f->cb->currentText().toStdString(), "   30");
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,SL"), (std::vector<std::string>{"   30|44", "    7|"}));
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL", "OTDEL=?", {std::string("   30")}).size(), 3u);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Messages().size(), 1u) << "only the question on the map: " << Messages().back();
    // No takes the typed value back out of the renumbered compartment.
    dialogs.asked.clear();
    dialogs.answers = {mrNo};
    f->bExit->click();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,SL"), (std::vector<std::string>{"   30|", "    7|"}));
}

// The forest unit is picked in the nomenclature browser, where the user renumbers it first
// (3 to 7, in every compartment and sub-compartment) while a value typed into the compartment
// is not saved yet: the compartment keeps the typed value and the unit's new number, and No
// to the change question takes back only what was typed, not the renumbering.
TEST_F(OtdelForm, AForestUnitRenumberedInThePickerIsNotUndoneByTheForm) {
    ASSERT_TRUE(InsertTU(folder, "AB", 3, U("Бор")).ok());
    auto f = Open("12");
    f->eSL->setFocus();
    QTest::keyClicks(f->eSL, "44");
    script.picking = [&] { RenumberInBrowser(f.get(), kListForestUnits, "3", QStringLiteral("7")); };
    script.codes = {"7"};
    f->bTUClick();
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,TU,SL"), (std::vector<std::string>{"   12|7|44", "    7|7|"}));
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(Messages().empty()) << Messages().back();
    dialogs.answers = {mrNo};
    f->bExit->click();
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,TU,SL"), (std::vector<std::string>{"   12|7|", "    7|7|"}));
    EXPECT_EQ(Rows("ABpo.dbf", "TU", "OTDEL=?", {std::string("   12")}), (std::vector<std::string>{"7", "7", "7"}));
}

TEST_F(OtdelForm, ReturnFromTheSubCompartmentFormByKey) {
    auto f = Open("12");
    Module().tOTPOD.First();
    script.child = [&] { ASSERT_TRUE(DeleteOtdelRows(inv, "   12").ok()); };
    f->OpenPod();
    EXPECT_EQ(script.openedOtdel, "   12");
    EXPECT_EQ(f->cb->currentText().toStdString(), "    7");
    const auto before = Rows("ABo.dbf", "OTDEL,SL,TU,VT");
    dialogs.answers = {mrNo};
    f->bExit->click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL,SL,TU,VT"), before);
}

} // namespace

namespace qm {
namespace {

TEST_F(OtdelForm, SketchRunsTheCompartmentTemplateOfTheCurrentCompartment) {
    auto f = Open("12");
    ASSERT_TRUE(f->bSketch->isEnabled());
    SkicaSettings().Current = 1;
    QString opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start(20);
    f->bSketch->click();
    EXPECT_EQ(SkicaSettings().Current, 0);
    EXPECT_EQ(opened, QStringLiteral("qm::TfBGSetupskica")) << "the sketch's output dialog";
}

} // namespace
} // namespace qm
