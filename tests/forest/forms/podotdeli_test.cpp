// The sub-compartment form offscreen on the fixture project.
#include "forest/forms/nomdialogs.h"
#include "forest/forms/podotdeli.h"
#include "forest/forms/searchedit.h"

#include "forest/forestrun.h"
#include "forest/nomlists.h"
#include "forest/rowlists.h"

#include "map/elements/otdel.h"
#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbfpath.h"

#include "tests/forest/forms/formfixture.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/killedchild.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

class PodForm : public FormFixture {
protected:
    std::unique_ptr<TfPodotdeli> Open(const std::string& otdel, const std::string& pod) {
        Module();
        auto form = std::make_unique<TfPodotdeli>(nullptr, pod, otdel, doc);
        form->show();
        return form;
    }
    std::string Key(const TfPodotdeli& f) { return Win1251ToUtf8(f.LastOtdel() + "/" + f.LastPod()); }
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }
};

TEST_F(PodForm, OpensByKeys) {
    auto f = Open("12", U("б"));
    EXPECT_EQ(Key(*f), "   12/       б");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Win1251ToUtf8(OemToAnsiStr(doc.CurPod->Name)), "б"); // the map follows
    EXPECT_EQ(f->windowTitle().toStdString(), "Информация за отдел:    12   подотдел: б в : AB  Белица РУГ: Пазарджик");
    f.reset();

    auto absent = Open("12", U("я"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Не е намерен запис за Отдел:12 подотдел:я"});
    EXPECT_EQ(Key(*absent), "    7/       а"); // the first row
    absent.reset();

    dialogs.asked.clear();
    auto blank = Open("12", " ");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Key(*blank), "    7/       а");
    // The compartment list offers only compartments with sub-compartments, the sub-compartment list those of 7.
    EXPECT_EQ(blank->cbo->count(), 2);
    EXPECT_EQ(blank->cbpo->count(), 1);
}

// The kind of the enterprise the caption names comes from the enterprises' code table as its
// file is now: an enterprise another program added while the module held the table open is
// named with its kind.
TEST_F(PodForm, TheCaptionNamesTheKindOfAnEnterpriseAnotherProgramAdded) {
    const std::optional<std::filesystem::path> ngs = FindTableFile(dir.path / "NGS.DBF");
    ASSERT_TRUE(ngs);
    test::AppendByAnotherProgram(*ngs, {{"GS", std::string("AB")}, {"IME", U("Белица")}, {"VID", 1.0}});
    auto f = Open("12", U("б"));
    EXPECT_EQ(f->windowTitle().toStdString(),
              "Информация за отдел:    12   подотдел: б в държавна дивечовъдна станция: AB  Белица РУГ: Пазарджик");
}

TEST_F(PodForm, NavigationAndRememberedPages) {
    auto f = Open("12", U("б"));
    ASSERT_TRUE(f->pages->isTabVisible(TfPodotdeli::pgCO));
    f->pages->setCurrentIndex(TfPodotdeli::pgSoil);
    f->NavClick(2); // to 12/1: reduced layout
    EXPECT_EQ(Key(*f), "   12/     1");
    EXPECT_FALSE(f->pages->isTabVisible(TfPodotdeli::pgSech));
    EXPECT_FALSE(f->pages->isTabVisible(TfPodotdeli::pgDV));
    EXPECT_FALSE(f->pages->isTabVisible(TfPodotdeli::pgCO));
    EXPECT_FALSE(f->bNext->isEnabled());
    EXPECT_FALSE(f->bLast->isEnabled());
    f->pages->setCurrentIndex(TfPodotdeli::pgOther);
    f->NavClick(1); // back to a lettered one: the page of the full layout returns
    EXPECT_TRUE(f->pages->isTabVisible(TfPodotdeli::pgCO));
    EXPECT_EQ(f->pages->currentIndex(), TfPodotdeli::pgSoil);
    EXPECT_EQ(ForestRun().ReducedLayoutPage, TfPodotdeli::pgOther);
    f->NavClick(0);
    EXPECT_EQ(Key(*f), "    7/       а");
    EXPECT_FALSE(f->bFirst->isEnabled());
    EXPECT_TRUE(f->bLast->isEnabled());
    EXPECT_TRUE(Messages().empty()); // nothing changed, nothing asked
}

TEST_F(PodForm, TypedNumbersMove) {
    auto f = Open("12", U("б"));
    f->cboChosen("7", true);
    EXPECT_EQ(Key(*f), "    7/       а");
    EXPECT_EQ(f->cbpo->count(), 1);
    f->cboChosen("99", true); // absent: stays
    EXPECT_EQ(Key(*f), "    7/       а");
    f->cboChosen("12", true);
    f->cbpoChosen(PodKey("1"));
    EXPECT_EQ(Key(*f), "   12/     1");
    EXPECT_FALSE(f->pages->isTabVisible(TfPodotdeli::pgCO));
}

TEST_F(PodForm, ChangeQuestionYesNoCancel) {
    auto f = Open("12", U("а"));
    // Cancel keeps the row.
    Type(f->FieldEdit("VT"), QStringLiteral("4"));
    dialogs.answers = {mrCancel};
    f->NavClick(2);
    EXPECT_EQ(Key(*f), "   12/       а");
    EXPECT_EQ(Messages().back(), "Желаете ли да запазите направените промени в подотдел номер    12/а?");
    // No restores the saved values.
    dialogs.answers = {mrNo};
    f->NavClick(2);
    EXPECT_EQ(Key(*f), "   12/       б");
    EXPECT_EQ(Rows("ABpo.dbf", "VT", "OTDEL=? and POD=?", {std::string("   12"), A()}), std::vector<std::string>{""});
    // Yes keeps them.
    Type(f->FieldEdit("VT"), QStringLiteral("5"));
    dialogs.answers = {mrYes};
    f->NavClick(1);
    EXPECT_EQ(Rows("ABpo.dbf", "VT", "OTDEL=? and POD=?", {std::string("   12"), B()}), std::vector<std::string>{"5"});
}

TEST_F(PodForm, NaturaFlagFollowsTheZone) {
    auto f = Open("12", U("а"));
    Type(f->FieldEdit("ZONANB"), QStringLiteral("5"));
    EXPECT_TRUE(f->cbNaturaB->isChecked()); // ticked on leaving the zone
    f->cbNaturaB->setChecked(false);
    dialogs.answers = {mrYes};
    f->NavClick(2);
    EXPECT_EQ(Rows("ABpo.dbf", "NATURAB,ZONANB", "OTDEL=? and POD=?", {std::string("   12"), A()}),
              std::vector<std::string>{"1|5"});
    // Only ticking a box is a change: No puts the flag back.
    dialogs.asked.clear();
    f->cbNaturaH->setChecked(true);
    dialogs.answers = {mrNo};
    f->NavClick(1);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Rows("ABpo.dbf", "NATURAH", "OTDEL=? and POD=?", {std::string("   12"), B()}),
              std::vector<std::string>{""});
}

TEST_F(PodForm, SaveWritesAndCloses) {
    auto f = Open("12", U("а"));
    Type(f->FieldEdit("SHEMA"), QStringLiteral("2x2"));
    f->bSave->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Rows("ABpo.dbf", "SHEMA", "OTDEL=? and POD=?", {std::string("   12"), A()}),
              std::vector<std::string>{"2x2"});
}

TEST_F(PodForm, EmptyProjectCloses) {
    Exec("DELETE FROM 'ABpo.dbf'", {});
    auto f = Open("", "");
    EXPECT_FALSE(f->bNext->isEnabled());
    f->bExit->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PodForm, TreeSpeciesRows) {
    auto f = Open("12", U("а"));
    ASSERT_EQ(Module().qDV.RecordCount(), 2);
    f->gridDV->setCurrentIndex(f->gridDV->model()->index(1, 0)); // the user picks the second row
    ASSERT_EQ(Module().qDV.RecNo(), 1);
    // Before the current (2nd) row; D and the use are written.
    script.positions = {ipBefore};
    script.dvEdit = [](trecdv& r) {
        r.DV = 99;
        r.D = 24;
        r.USAGE = 12.34;
        return true;
    };
    f->dvNew();
    EXPECT_EQ(script.seenDV.NUMBER, 2);
    EXPECT_EQ(script.seenDV.OTDEL, "   12");
    EXPECT_EQ(Rows("ABdv.dbf", "NUMBER,DV,D,USAGE", "OTDEL=? ORDER BY NUMBER", {std::string("   12")}),
              (std::vector<std::string>{"1|11||", "2|99|24|12.3", "3|12||"}));
    EXPECT_EQ(Module().qDV.RecordCount(), 3);
    // OK without a change writes nothing, not even the shift.
    script.positions = {ipStart};
    script.dvEdit = [](trecdv&) { return false; };
    f->dvNew();
    EXPECT_EQ(Rows("ABdv.dbf", "NUMBER,DV", "OTDEL=? ORDER BY NUMBER", {std::string("   12")}),
              (std::vector<std::string>{"1|11", "2|99", "3|12"}));
    // A value wider than its column: refused with the table named, numbers unchanged.
    script.positions = {ipStart};
    script.dvEdit = [](trecdv& r) {
        r.U = 1234;
        return true;
    };
    f->dvNew();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("ABdv.dbf"), std::string::npos) << Messages().back();
    EXPECT_EQ(Rows("ABdv.dbf", "NUMBER,DV", "OTDEL=? ORDER BY NUMBER", {std::string("   12")}),
              (std::vector<std::string>{"1|11", "2|99", "3|12"}));
}

// "Редакция" of a tree-species or future-composition row writes the columns the user changed
// in the dialog: a growing stock (an area) another program wrote into the rows while the
// dialog was up stays, unless the user changed that very column.
TEST_F(PodForm, ARowDialogWritesOnlyWhatTheUserChanged) {
    // Another program sets the column in every row of the table, through a copy renamed into place.
    auto otherProgram = [&](const char* table, const char* column, double value) {
        const std::optional<std::filesystem::path> file = FindTableFile(folder + table);
        ASSERT_TRUE(file);
        const std::filesystem::path copy = file->parent_path() / "OTHER.DBF";
        std::filesystem::copy_file(*file, copy, std::filesystem::copy_options::overwrite_existing);
        SetColumnInEveryRow(copy, column, value);
        std::filesystem::rename(copy, *file);
    };
    struct tcase {
        const char* what;
        std::function<void(trecdv&)> change;
        const char* expected; // NUMBER|W|HOARD of the sub-compartment's rows
    };
    const std::vector<tcase> cases = {
        {"the age changed", [](trecdv& r) { r.W = 40; }, "1|40|77 2||77"},
        {"the growing stock changed too", [](trecdv& r) { r.HOARD = 5; }, "1|40|5 2||77"},
    };
    auto f = Open("12", U("а"));
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        f->gridDV->setCurrentIndex(f->gridDV->model()->index(0, 0));
        script.dvEdit = [&](trecdv& r) {
            otherProgram("ABdv.dbf", "HOARD", 77);
            c.change(r);
            return true;
        };
        f->dvEdit();
        std::string rows;
        for (const std::string& r :
             Rows("ABdv.dbf", "NUMBER,W,HOARD", "OTDEL=? ORDER BY NUMBER", {std::string("   12")}))
            rows += (rows.empty() ? "" : " ") + r;
        EXPECT_EQ(rows, c.expected);
    }
    AddCO("   12", A(), 1, 11);
    f->podotdeliscroll();
    ASSERT_EQ(Module().qCO.RecordCount(), 1);
    script.coEdit = [&](trecco& r) {
        otherProgram("ABco.dbf", "AR", 3.5);
        r.U = 6;
        return true;
    };
    f->coEdit();
    EXPECT_EQ(Rows("ABco.dbf", "U,AR"), std::vector<std::string>{"6|3.5"});
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(PodForm, NewSubCompartmentInANewCompartment) {
    auto f = Open("12", U("а"));
    script.numbers = {{"   15", PodKey(U("в"))}};
    f->bNewClick();
    EXPECT_EQ(script.seenOtdel, "   12");
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL", "OTDEL=?", {std::string("   15")}), std::vector<std::string>{"   15"});
    EXPECT_EQ(Rows("ABpo.dbf", "VT,LAREA", "OTDEL=? and POD=?", {std::string("   15"), PodKey(U("в"))}),
              std::vector<std::string>{"0|0"});
    EXPECT_EQ(Key(*f), "   15/       в");
    // An existing one adds nothing and moves nowhere.
    script.numbers = {{"   12", A()}};
    f->bNewClick();
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL").size(), 5u);
    EXPECT_EQ(Key(*f), "   15/       в");
}

TEST_F(PodForm, DeleteWithAndWithoutTheMap) {
    auto f = Open("12", U("а"));
    dialogs.answers = {mrYes, mrNo}; // tables only
    f->bDeleteClick();
    EXPECT_TRUE(Rows("ABpo.dbf", "OTDEL", "OTDEL=? and POD=?", {std::string("   12"), A()}).empty());
    EXPECT_TRUE(Rows("ABdv.dbf", "DV", "OTDEL=?", {std::string("   12")}).empty());
    EXPECT_EQ(doc.PodCount(), 3);
    EXPECT_EQ(Key(*f), "   12/       б"); // the next row
    dialogs.answers = {mrYes, mrYes};
    f->bDeleteClick();
    EXPECT_EQ(doc.PodCount(), 2);
    EXPECT_EQ(Key(*f), "   12/     1");
}

TEST_F(PodForm, RenumberInAndAcrossCompartments) {
    auto f = Open("12", U("а"));
    // To an existing number: refused, the form stays on the record being renumbered.
    script.numbers = {{"   12", B()}};
    f->bRenumberClick();
    EXPECT_EQ(Messages().back(), "Вече съществъва такъв подотдел в базата данни.");
    EXPECT_EQ(Key(*f), "   12/       а");
    // Within the compartment, the map too.
    dialogs.answers = {mrYes};
    script.numbers = {{"   12", PodKey(U("г"))}};
    f->bRenumberClick();
    EXPECT_EQ(Key(*f), "   12/       г");
    tcontour* c = nullptr;
    EXPECT_TRUE(doc.FindPodTrimmed("12", AnsiToOemStr(U("г")), c));
    // Only the compartment changes: the rows move, the map is not asked and keeps the contour.
    dialogs.asked.clear();
    script.numbers = {{"   20", PodKey(U("г"))}};
    f->bRenumberClick();
    EXPECT_EQ(Key(*f), "   20/       г");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("остава в отдел 12"), std::string::npos);
    EXPECT_EQ(Rows("ABo.dbf", "OTDEL", "OTDEL=?", {std::string("   20")}), std::vector<std::string>{"   20"});
    EXPECT_TRUE(doc.FindPodTrimmed("12", AnsiToOemStr(U("г")), c));
    // The new compartment's row and the renumbering were one command, ended whole.
    EXPECT_EQ(test::SwapLeftovers(folder), std::vector<std::string>{});
}

// A write of the tables that fails part way (a full disk: here the size the process may write,
// which no sub-compartment row lies within): the tables are put back, and the map, asked to
// follow them, keeps the contour as the tables keep the row instead of losing or renaming it;
// the failure says so.
TEST_F(PodForm, ATableWriteThatFailsLeavesTheMapAsItWas) {
    const uint64_t limit = FirstRowOffset("ABpo.dbf");
    struct Case {
        const char* command;
        void (TfPodotdeli::*click)();
        std::vector<int> answers; // the map is asked to follow
    };
    for (const Case& c : {Case{"delete", &TfPodotdeli::bDeleteClick, {mrYes, mrYes}},
                          Case{"renumber", &TfPodotdeli::bRenumberClick, {mrYes}}}) {
        SCOPED_TRACE(c.command);
        auto f = Open("12", U("а"));
        dialogs.asked.clear();
        dialogs.answers = {c.answers.begin(), c.answers.end()};
        script.numbers = {{"   12", PodKey(U("г"))}};
        {
            const tfilesizelimit full(limit);
            ((*f).*c.click)();
        }
        EXPECT_EQ(Rows("ABpo.dbf", "POD", "OTDEL=?", {std::string("   12")}),
                  (std::vector<std::string>{"       а", "       б", "     1"}));
        EXPECT_EQ(Rows("ABdv.dbf", "POD", "OTDEL=?", {std::string("   12")}).size(), 2u);
        tcontour* contour = nullptr;
        EXPECT_TRUE(doc.FindPodTrimmed("12", AnsiToOemStr(U("а")), contour));
        EXPECT_FALSE(doc.FindPodTrimmed("12", AnsiToOemStr(U("г")), contour));
        ASSERT_FALSE(Messages().empty());
        EXPECT_NE(Messages().back().find("Графиката не е променена."), std::string::npos) << Messages().back();
    }
}

// A value typed into the record and not yet saved when "Преномериране" is pressed: the
// renumbered record holds it, the form stands on that record with the change question still
// to come, and no old number is written back over the new one.
TEST_F(PodForm, RenumberKeepsWhatWasTypedIntoTheRecord) {
    auto f = Open("12", U("а"));
    Type(f->FieldEdit("VT"), QStringLiteral("4"));
    dialogs.answers = {mrYes}; // the map too
    script.numbers = {{"   12", PodKey(U("г"))}};
    f->bRenumberClick();
    EXPECT_EQ(Key(*f), "   12/       г");
    EXPECT_EQ(Rows("ABpo.dbf", "POD,VT", "OTDEL=?", {std::string("   12")}),
              (std::vector<std::string>{"       г|4", "       б|", "     1|"}));
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Messages().size(), 1u) << "only the question on the map: " << Messages().back();
    // No takes the typed value back out of the renumbered record.
    dialogs.asked.clear();
    dialogs.answers = {mrNo};
    f->NavClick(0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Rows("ABpo.dbf", "VT", "OTDEL=? and POD=?", {std::string("   12"), PodKey(U("г"))}),
              std::vector<std::string>{""});
}

// A value typed into the record and not saved when it is deleted goes with it: the form
// moves on to the next record, and no edit of the deleted one is posted (or refused) later.
TEST_F(PodForm, DeleteDropsWhatWasTypedIntoTheDeletedRecord) {
    auto f = Open("12", U("а"));
    Type(f->FieldEdit("VT"), QStringLiteral("4"));
    dialogs.answers = {mrYes, mrNo}; // tables only
    f->bDeleteClick();
    EXPECT_EQ(Key(*f), "   12/       б");
    EXPECT_EQ(Rows("ABpo.dbf", "POD,VT", "OTDEL=?", {std::string("   12")}),
              (std::vector<std::string>{"       б|", "     1|"}));
    f->NavClick(0);
    EXPECT_EQ(Key(*f), "    7/       а");
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Messages().size(), 2u) << "only the two questions of the delete: " << Messages().back();
}

TEST_F(PodForm, DeleteAfterARefusedRenumberDeletesTheRecordBeingEdited) {
    auto f = Open("12", U("а"));
    script.numbers = {{"   12", B()}};
    f->bRenumberClick();
    dialogs.asked.clear();
    dialogs.answers = {mrYes, mrNo}; // tables only
    f->bDeleteClick();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().front(), "Наистина ли желаете да изтриете информацията за отдел    12 подотдел        а?");
    EXPECT_TRUE(Rows("ABpo.dbf", "OTDEL", "OTDEL=? and POD=?", {std::string("   12"), A()}).empty());
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL", "OTDEL=? and POD=?", {std::string("   12"), B()}).size(), 1u);
    EXPECT_TRUE(Rows("ABdv.dbf", "DV", "OTDEL=? and POD=?", {std::string("   12"), A()}).empty());
    EXPECT_EQ(Key(*f), "   12/       б"); // the next row
}

TEST_F(PodForm, EmptyNumbersMakeNoRecord) {
    struct tcase {
        bool renumber;
        std::string otdel, pod, message;
    };
    const tcase cases[] = {
        {false, "   12", "", "Не е въведен номер на подотдел. Подотделът не е записан."},
        {false, "", PodKey(U("в")), "Не е въведен номер на отдел. Подотделът не е записан."},
        {true, "   12", "", "Не е въведен номер на подотдел. Подотделът не е записан."},
        {true, "", PodKey(U("в")), "Не е въведен номер на отдел. Подотделът не е записан."},
    };
    auto f = Open("12", U("а"));
    const auto before = Rows("ABpo.dbf", "OTDEL,POD");
    for (const tcase& c : cases) {
        SCOPED_TRACE((c.renumber ? "renumber " : "new ") + c.otdel + "/" + c.pod);
        dialogs.asked.clear();
        // Twice: a second empty key must not make a second record either.
        for (int i = 0; i < 2; ++i) {
            script.numbers = {{c.otdel, c.pod}};
            c.renumber ? f->bRenumberClick() : f->bNewClick();
        }
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(Rows("ABpo.dbf", "OTDEL,POD"), before);
        EXPECT_EQ(Rows("ABo.dbf", "OTDEL", "OTDEL=?", {std::string("     ")}).size(), 0u);
        EXPECT_EQ(Key(*f), "   12/       а");
    }
}

TEST_F(PodForm, RenumberToTheSameNumberDoesNothing) {
    auto f = Open("12", "1");
    script.numbers = {{"   12", PodKey("1")}};
    f->bRenumberClick();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Key(*f), "   12/     1");
}

TEST_F(PodForm, ReturnFromTheCompartmentFormThatDeletedTheRow) {
    auto f = Open("12", U("б"));
    const auto before = Rows("ABpo.dbf", "OTDEL,POD,VT,VS,ZEML", "OTDEL=?", {std::string("    7")});
    script.child = [&] { ASSERT_TRUE(DeleteOtdelRows(inv, "   12").ok()); };
    f->bOtdelClick();
    EXPECT_EQ(script.openedOtdel, "   12");
    EXPECT_EQ(Key(*f), "    7/       а");
    dialogs.answers = {mrNo};
    f->bExit->click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL,POD,VT,VS,ZEML", "OTDEL=?", {std::string("    7")}), before);
}

// The land territory is picked in the nomenclature browser, where the user renumbers it first
// (1 to 7, in every sub-compartment) while a value typed into the record is not saved yet: the
// record keeps the typed value and the territory's new number, and No to the change question
// takes back only what was typed, not the renumbering.
TEST_F(PodForm, ATerritoryRenumberedInThePickerIsNotUndoneByTheForm) {
    ASSERT_TRUE(InsertZeml(folder, "AB", {"1", U("Велинград"), "10450"}).ok());
    auto f = Open("12", U("а"));
    Type(f->FieldEdit("VT"), QStringLiteral("4"));
    script.picking = [&] { RenumberInBrowser(f.get(), kListLandTerritories, "1", QStringLiteral("7")); };
    script.codes = {"7"};
    f->Browse("ZEML", 11);
    EXPECT_EQ(Rows("ABpo.dbf", "OTDEL,POD,VT,ZEML", "OTDEL=?", {std::string("   12")}),
              (std::vector<std::string>{"   12|       а|4|7", "   12|       б||7", "   12|     1||7"}));
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_TRUE(Messages().empty()) << Messages().back();
    dialogs.answers = {mrNo};
    f->NavClick(2);
    EXPECT_EQ(Key(*f), "   12/       б");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Rows("ABpo.dbf", "POD,VT,ZEML", "OTDEL=?", {std::string("   12")}),
              (std::vector<std::string>{"       а||7", "       б||7", "     1||7"}));
}

struct PackedCase {
    const char* what;
    bool dropsShown; // 12/б itself goes, or 12/а before it
    bool readFirst;  // the program reads the table anew before anything is typed
};

class PodFormPacked : public PodForm, public ::testing::WithParamInterface<PackedCase> {};

// Another program deletes a sub-compartment and packs the table while the form shows 12/б,
// and the program may read the table anew before anything is typed (the map drawn again):
// what is typed goes into 12/б where it now stands, or nowhere, with a message, when 12/б
// itself is gone; never into the row that took its record number.
TEST_P(PodFormPacked, WhatIsTypedGoesOnlyIntoTheRowShown) {
    const PackedCase& c = GetParam();
    const std::optional<std::filesystem::path> po = FindTableFile(folder + "ABpo.dbf");
    ASSERT_TRUE(po.has_value());
    auto f = Open("12", U("б"));
    std::set<uint32_t> dropped;
    {
        DbfTable t;
        ASSERT_TRUE(t.Open(*po, DbfOpenMode::ReadOnly).ok());
        const int otdel = t.FieldIndex("OTDEL"), pod = t.FieldIndex("POD");
        for (t.First(); !t.Eof(); t.Next())
            if (t.Text(otdel) == "   12" && t.Text(pod) == (c.dropsShown ? B() : A())) dropped.insert(t.RecNo());
    }
    ASSERT_EQ(dropped.size(), 1u);
    PackByAnotherProgram(*po, dropped);
    if (c.readFirst) DbfLookAtDisk(*po);
    Type(f->FieldEdit("SHEMA"), QStringLiteral("2x2"));
    f->bSave->click();
    EXPECT_EQ(Rows("ABpo.dbf", "SHEMA", "SHEMA=?", {std::string("2x2")}).size(), c.dropsShown ? 0u : 1u)
        << "no other row takes what was typed";
    if (c.dropsShown) {
        ASSERT_FALSE(reports.empty());
        EXPECT_NE(reports.front().find("друга програма"), std::string::npos) << reports.front();
    } else {
        EXPECT_EQ(Rows("ABpo.dbf", "SHEMA", "OTDEL=? and POD=?", {std::string("   12"), B()}),
                  std::vector<std::string>{"2x2"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PodFormPacked,
                         ::testing::Values(PackedCase{"RowBeforeItGoes", false, false},
                                           PackedCase{"ItGoes", true, false},
                                           PackedCase{"RowBeforeItGoesReadAnew", false, true},
                                           PackedCase{"ItGoesReadAnew", true, true}),
                         [](const ::testing::TestParamInfo<PackedCase>& param) { return param.param.what; });

TEST_F(PodForm, BrowseWritesOnlyAChangedCode) {
    auto f = Open("12", U("а"));
    script.codes = {"1"}; // the territory it has
    f->Browse("ZEML", 11);
    EXPECT_EQ(script.lists, std::vector<int>{11});
    EXPECT_EQ(Module().tpo.State(), tdatasetstate::Browse);
    script.codes = {"7"};
    f->Browse("VP", 2);
    EXPECT_EQ(Rows("ABpo.dbf", "VP", "OTDEL=? and POD=?", {std::string("   12"), A()}), std::vector<std::string>{"7"});
}

} // namespace
