// The query builder offscreen on a small project: searching, the current-file filter,
// the remembered conditions, query files, marking the results on the map and deleting
// them from the project.

#include "forest/forms/allsearch.h"
#include "forest/forms/dmdataqt.h"

#include "forest/nomlists.h"
#include "forest/querycatalogue.h"

#include "platform/dbase/dbfpath.h"

#include "core/textutil.h"
#include "tests/forest/forms/mapdeletes.h"
#include "tests/forest/forms/searchfixture.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/killedchild.h"
#include "tests/support/peers.h"
#include "tests/support/writekill.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <cerrno>

namespace qm {
namespace {

// These tests drive the query form without showing it: conditions go in through SetConditions,
// Search or SearchOtdel runs them, and the outcome is read back from the form's queries, the
// dialog texts, the tables and the map document. Page 0 holds the sub-compartments in qAllSearch,
// page 1 the compartments in qAllSearch1. Dialogs are answered from dialogs.answers, so a test
// fills that list before it calls a delete. The remembered conditions outlive a form, so the
// fixture clears them on both sides of a test; left over, they would fill the next form's grid and
// run a search as it opens.
class AllSearchTest : public test::SearchFormFixture {
protected:
    void SetUp() override {
        SearchFormFixture::SetUp();
        RememberedQuery().clear();
    }
    void TearDown() override {
        RememberedQuery().clear();
        SearchFormFixture::TearDown();
    }
    // The connector is converted to the program's code page here, but the bounds are passed on as
    // given, so a bound with Cyrillic text has to arrive converted. The first row of a query takes
    // an empty connector.
    static tconditionrow Row(const char* connector, const char* field, std::string lower, std::string upper) {
        return {W1251(connector), PodFieldNumber(field), std::move(lower), std::move(upper)};
    }
    // Moves the query's own cursor and leaves it past the last record, so a test that needs a
    // current record has to position it again. The values are trimmed because the table pads them:
    // "   12" and its sub-compartment 1 become "12/1".
    static std::vector<std::string> Keys(tquery& q, bool withPod = true) {
        std::vector<std::string> keys;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string key = TrimSpaces(q.FieldByName("OTDEL").AsString());
            if (withPod) key += "/" + TrimSpaces(q.FieldByName("POD").AsString());
            keys.push_back(key);
        }
        return keys;
    }
};

TEST_F(AllSearchTest, ANewFormRunsNothingAndSearchesWhatTheGridSays) {
    TfAllSearch form(nullptr, *doc);
    EXPECT_EQ(form.ConditionGrid()->rowCount(), 1);
    EXPECT_FALSE(form.qAllSearch.Active());

    // Compartment 12 has three sub-compartments, and the second condition drops 12/2, which leaves
    // two. A connector that was ignored would show up here as a third key.
    form.SetConditions({Row("", "OTDEL", "12", "12"), Row("И", "VT", "1", "1")});
    form.Search();
    ASSERT_TRUE(form.qAllSearch.Active());
    EXPECT_EQ(Keys(form.qAllSearch), (std::vector<std::string>{"12/1", "12/3"}));
    EXPECT_EQ(form.CountLabel(0)->text(), QStringLiteral("Намерени са 2 записа"));
    EXPECT_EQ(form.qAllSearch.FieldByName("vtname").AsString().empty(), false) << "territory kind named";

    // Ticking the box narrows the results at once, with no new Search, and the count label has to
    // follow: 12/3 goes and 12/1 stays.
    form.CurrentFileOnly(0)->setChecked(true);
    EXPECT_EQ(Keys(form.qAllSearch), (std::vector<std::string>{"12/1"}));
    EXPECT_EQ(form.CountLabel(0)->text(), QStringLiteral("Намерени са 1 записа"));
}

// The hint over a bound names its code as the project's tables hold it now: a forest unit or
// a land territory renamed or added in the nomenclature browser (which the "Ном." cell opens)
// is named anew, in this form and in the next one.
TEST_F(AllSearchTest, BoundHintsNameTheCodesAsTheirTablesHoldThemNow) {
    ASSERT_TRUE(InsertTU(dir.Folder(), "AB", 3, W1251("Бор")).ok());
    trecze ze{"1", W1251("Велинград"), "10450"};
    ASSERT_TRUE(InsertZeml(dir.Folder(), "AB", ze).ok());
    // Reads the lower bound (column 2) and then the upper bound (column 4) of the two rows, so the
    // texts come as TU lower, TU upper, ZEML lower, ZEML upper.
    const auto hints = [](TfAllSearch& form) {
        std::vector<std::string> texts;
        for (int row = 0; row < 2; ++row)
            for (int column : {2, 4})
                texts.push_back(form.CellHint(row, column).toStdString());
        return texts;
    };
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "TU", "3", "5"), Row("И", "ZEML", "1", "2")});
    // Unit 5 and territory 2 have no row in their tables yet, and a code without a row gives an
    // empty hint.
    ASSERT_EQ(hints(form), (std::vector<std::string>{"Бор", "", "Велинград", ""}));

    // What the browser writes for a renamed and a new unit, and a renamed territory.
    ASSERT_TRUE(UpdateTUName(dir.Folder(), "AB", 3, W1251("Ела")).ok());
    ASSERT_TRUE(InsertTU(dir.Folder(), "AB", 5, W1251("Смърч")).ok());
    ze.NAME = W1251("Юндола");
    ASSERT_TRUE(UpdateZeml(dir.Folder(), "AB", ze).ok());
    // The conditions are not set again after the tables change, so a name kept from the first call
    // would still read "Бор" here. Territory 2 was not added and stays empty.
    EXPECT_EQ(hints(form), (std::vector<std::string>{"Ела", "Смърч", "Юндола", ""}));
    TfAllSearch next(nullptr, *doc);
    next.SetConditions({Row("", "TU", "3", "5"), Row("И", "ZEML", "1", "2")});
    EXPECT_EQ(hints(next), (std::vector<std::string>{"Ела", "Смърч", "Юндола", ""}));
}

TEST_F(AllSearchTest, ABoundThatIsNoNumberIsNamedAndTheOldResultsStay) {
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "VT", "2", "")});
    form.Search();
    ASSERT_EQ(form.qAllSearch.RecordCount(), 2);
    // Put into the statement as it stands, this text would close the condition and match all four
    // sub-compartments. The count of 2 below therefore shows that the bound was refused before any
    // query replaced the old one.
    form.SetConditions({Row("", "VT", "2) or (1=1", "")});
    form.Search();
    EXPECT_EQ(form.qAllSearch.RecordCount(), 2);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("вид територия"), std::string::npos) << Messages()[0];
}

TEST_F(AllSearchTest, ASearchThatFailsSaysWhyOnBothPages) {
    // A project whose tables are not there.
    doc->Gs->code = "ZZ";
    TfAllSearch other(nullptr, *doc);
    other.SetConditions({Row("", "VT", "2", "")});
    other.Search();
    other.OtdelCriterion(0)->setChecked(true);
    other.SearchOtdel();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages()[0].find("ZZpo.dbf"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[1].find("ZZo.dbf"), std::string::npos) << Messages()[1];
    EXPECT_FALSE(other.qAllSearch.Active());
}

TEST_F(AllSearchTest, ConditionsComeBackAtTheNextOpeningUnlessTheGridWasEmpty) {
    {
        TfAllSearch form(nullptr, *doc);
        form.SetConditions({Row("", "VT", "2", ""), Row("ИЛИ", "XA", "1,5", "")});
    }
    ASSERT_EQ(RememberedQuery().size(), 2u);
    {
        TfAllSearch form(nullptr, *doc);
        ASSERT_EQ(form.ConditionGrid()->rowCount(), 2);
        // The bound comes back as the text that was typed, decimal comma included, not as a
        // converted number.
        EXPECT_EQ(form.Conditions()[1].Lower, "1,5");
        EXPECT_TRUE(form.qAllSearch.Active()) << "the remembered query runs at once";
        form.ClearConditions();
    }
    EXPECT_EQ(RememberedQuery().size(), 2u) << "an emptied grid keeps what was remembered";
}

TEST_F(AllSearchTest, QueryFilesRoundTripAndABadFileChangesNothing) {
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "OTDEL", "1", "13"), Row("ИЛИ НЕ", "VT", "2", "2")});
    const std::string file = dir.Folder() + "q.lt2";
    ASSERT_TRUE(form.savefile(file));
    // Empties the grid first, so the two conditions found after loadfile can have come from
    // nowhere but the file.
    form.SetConditions({});
    ASSERT_TRUE(form.loadfile(file));
    ASSERT_EQ(form.Conditions().size(), 2u);
    EXPECT_EQ(form.Conditions()[1].Field, PodFieldNumber("VT"));
    // The length is given because the text holds a zero byte: without it the string would end
    // after ";VT;1", five bytes instead of eight, and the file would no longer be a bad one of
    // this kind.
    test::WriteBytes(dir.path / "bad.lt2", std::string(";VT;1\0;2", 8));
    EXPECT_FALSE(form.loadfile(dir.Folder() + "bad.lt2"));
    EXPECT_EQ(form.Conditions().size(), 2u);
    EXPECT_NE(Messages().back().find("bad.lt2"), std::string::npos);
}

TEST_F(AllSearchTest, MarkingCountsTheResultsOnTheMapAndSelectsEveryContour) {
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "OTDEL", "12", "14")});
    form.Search();
    ASSERT_EQ(form.qAllSearch.RecordCount(), 4);
    form.SetSelected(0, true, false);
    // The message counts records that were found on the map, not contours: four records were
    // found, two of them were processed, and those two own the three contours counted below.
    EXPECT_EQ(Messages().back(), "Бяха обработени 2 записа.");
    totdel* otdel = nullptr;
    ASSERT_TRUE(doc->FindOtdel("12", otdel));
    int selected = 0;
    for (tcontour* c = otdel->Pods; c; c = c->Next)
        selected += c->Selected;
    EXPECT_EQ(selected, 3) << "sub-compartment 2 has two contours";
    form.SetSelected(0, false, false);
    for (tcontour* c = otdel->Pods; c; c = c->Next)
        EXPECT_EQ(c->Selected, 0);

    // Compartment 14 is in the tables but has nothing on the map to mark, so the count is zero and
    // no error is raised.
    form.SetConditions({Row("", "OTDEL", "14", "14")});
    form.Search();
    form.SetSelected(0, false, false);
    EXPECT_EQ(Messages().back(), "Бяха обработени 0 записа.");
}

TEST_F(AllSearchTest, DeletingNeedsAWorkingProjectAndRemovesTheRowsOfEveryTable) {
    {
        TfAllSearch form(nullptr, *doc);
        EXPECT_FALSE(form.DeleteButton(0, false)->isEnabled());
        EXPECT_FALSE(form.DeleteButton(1, true)->isEnabled());
    }
    // Set before the second form is built; the first one, built without it, has its delete buttons
    // disabled.
    doc->ProjectFlag = 1;
    TfAllSearch form(nullptr, *doc);
    EXPECT_TRUE(form.DeleteButton(0, false)->isEnabled());
    form.SetConditions({Row("", "OTDEL", "12", "12")});
    form.Search();
    ASSERT_EQ(form.qAllSearch.RecordCount(), 3);

    dialogs.answers = {mrNo};
    form.DeleteCurrent(0);
    EXPECT_EQ(form.qAllSearch.RecordCount(), 3) << "No to the first question deletes nothing";

    // Answers are used up in order. The first Yes confirms the deletion and the No after it
    // declines deleting from the map as well, which the last check of this test relies on.
    dialogs.answers = {mrYes, mrNo, mrYes, mrNo};
    form.DeleteAll(0);
    EXPECT_EQ(Messages().back(), "Бяха изтрити 3 записа.");
    EXPECT_EQ(form.qAllSearch.RecordCount(), 0);
    // Both tables start with four rows, three of them in compartment 12, so one row is left in
    // each.
    EXPECT_EQ(Rows("ABPO.DBF").size(), 1u);
    EXPECT_EQ(Rows("ABDV.DBF").size(), 1u);
    // The deletes were one command: its record and copies went with its end.
    EXPECT_EQ(test::SwapLeftovers(dir.path), std::vector<std::string>{});
    totdel* otdel = nullptr;
    EXPECT_TRUE(doc->FindOtdel("12", otdel)) << "No to the map question leaves the map";
}

// "Изтриване на всички резултати", from the map too, whose tables cannot be kept (the flush
// of the sub-compartment table fails, as on a failing disk): the tables are put back whole,
// the map keeps its contours, and the messages say so. Kept, the map follows the tables
// (python's dbfread counts the rows).
TEST_F(AllSearchTest, DeletingAllLeavesTheMapAsTheTablesAre) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // Counts in a separate process, so the numbers come from the files on disk and not from tables
    // this process holds open. The output is the ABPO count, then the ABDV count. Rows marked as
    // deleted are not counted by dbfread.
    const auto rows = [this] {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "print(*[len(list(dbfread.DBF(t))) for t in sys.argv[1:]])\" '" +
                                (dir.path / "ABPO.DBF").string() + "' '" + (dir.path / "ABDV.DBF").string() + "'");
    };
    // Gives 0 both when the compartment has no contours and when it is gone from the map, so the
    // last check accepts either.
    const auto contours = [this] {
        totdel* otdel = nullptr;
        int n = 0;
        if (doc->FindOtdel("12", otdel))
            for (tcontour* c = otdel->Pods; c; c = c->Next)
                ++n;
        return n;
    };
    const test::tmapdeletes mapDeletes; // the map window's own deleting, as the program hooks it
    doc->ProjectFlag = 1;
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "OTDEL", "12", "12")});
    form.Search();
    ASSERT_EQ(form.qAllSearch.RecordCount(), 3);
    ASSERT_EQ(rows(), "4 4\n");
    ASSERT_EQ(contours(), 3);

    test::ArmFlushFailure("ABPO.DBF", EIO);
    dialogs.answers = {mrYes, mrYes};
    form.DeleteAll(0);
    // The failure has to be lifted before the second DeleteAll, which repeats the same command and
    // must succeed.
    test::ArmFlushFailure("", 0);
    // A copy, because the recorded dialogs are cleared before the second run and its two questions
    // are compared with these. The four texts are the two questions, the failure and the final
    // count.
    const std::vector<std::string> told = Messages();
    ASSERT_EQ(told.size(), 4u) << ::testing::PrintToString(told);
    // The message names the file as it is spelled on disk, which may differ in letter case from
    // the name used here, so the expected path is looked up.
    const std::optional<std::filesystem::path> po = FindTableFile(dir.path / "ABPO.DBF");
    ASSERT_TRUE(po.has_value());
    // Only the start and the end of the message are compared, since the system's own reason for
    // the failure stands between them.
    EXPECT_EQ(told[2].rfind("Таблицата " + po->string() + " не може да бъде записана на диска: ", 0), 0u) << told[2];
    EXPECT_TRUE(told[2].ends_with("\nТаблиците са оставени, както бяха преди командата.\nГрафиката не е променена."))
        << told[2];
    EXPECT_EQ(told[3], "Бяха изтрити 0 записа.");
    EXPECT_EQ(rows(), "4 4\n");
    EXPECT_EQ(contours(), 3) << "the map is as the tables are";
    EXPECT_EQ(form.qAllSearch.RecordCount(), 3);
    EXPECT_EQ(test::SwapLeftovers(dir.path), std::vector<std::string>{});

    dialogs.asked.clear();
    dialogs.answers = {mrYes, mrYes};
    form.DeleteAll(0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{told[0], told[1], "Бяха изтрити 3 записа."}));
    EXPECT_EQ(rows(), "1 1\n");
    EXPECT_EQ(contours(), 0);
}

// The tree-species table fails after the sub-compartment's row was deleted (another program
// left it without its POD column): the sub-compartment keeps its row, the table is named,
// and no species row is left without its sub-compartment.
TEST_F(AllSearchTest, ADeleteThatFailsInALaterTableLeavesTheSubCompartmentWhole) {
    doc->ProjectFlag = 1;
    const std::optional<std::filesystem::path> dv = FindTableFile(dir.path / "ABdv.dbf");
    ASSERT_TRUE(dv.has_value());
    // The replacement has OTDEL but no POD, so a delete that picks species rows by sub-compartment
    // fails on it. It is built under another name and renamed over the path found above, so no
    // second table differing in letter case is left beside it.
    test::MakeDbf(dir.path / "NEWDV.DBF", {{"OTDEL", 'C', 5, 0}}, {{std::string("   12")}});
    std::filesystem::rename(dir.path / "NEWDV.DBF", *dv);
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "OTDEL", "12", "12")});
    form.Search();
    ASSERT_EQ(form.qAllSearch.RecordCount(), 3);
    dialogs.answers = {mrYes, mrNo};
    form.DeleteCurrent(0);
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("ABdv"), std::string::npos) << Messages().back();
    EXPECT_EQ(Rows("ABPO.DBF").size(), 4u) << "the sub-compartment's row is put back";
    EXPECT_EQ(form.qAllSearch.RecordCount(), 3);
}

TEST_F(AllSearchTest, CompartmentSearchAndDeleteFromTablesAndMap) {
    doc->ProjectFlag = 1;
    TfAllSearch form(nullptr, *doc);
    form.SelectPage(1);
    form.SearchOtdel();
    EXPECT_EQ(form.qAllSearch1.RecordCount(), 2) << "no criterion finds every compartment";
    EXPECT_EQ(Win1251ToUtf8(form.qAllSearch1.FieldByName("PONAME").AsString()), "II клас");
    form.CurrentFileOnly(1)->setChecked(true);
    EXPECT_EQ(form.qAllSearch1.RecordCount(), 1);
    // Unticked again so that the later searches see both compartments; with the filter on, the
    // count would be 1 before anything was deleted.
    form.CurrentFileOnly(1)->setChecked(false);

    form.OtdelCriterion(4)->setChecked(true);
    // "1x" is not a number, and the message has to name the bound by its label. The criterion is
    // switched off afterwards, or the next search would stop at the same bound.
    form.OtdelBound(4, true)->setText(QStringLiteral("1x"));
    form.SearchOtdel();
    EXPECT_NE(Messages().back().find("Площ в ха от"), std::string::npos) << Messages().back();
    form.OtdelCriterion(4)->setChecked(false);

    form.SearchOtdel();
    // DeleteCurrent works on the record the cursor stands on. The key is written with its padding,
    // three spaces and "12", to fill the five characters of OTDEL.
    ASSERT_TRUE(form.qAllSearch1.Locate("OTDEL", {DbfValue(std::string("   12"))}));
    dialogs.answers = {mrYes, mrYes};
    form.DeleteCurrent(1);
    EXPECT_EQ(form.qAllSearch1.RecordCount(), 1);
    EXPECT_EQ(Rows("ABPO.DBF").size(), 1u) << "its sub-compartments go with it";
    totdel* otdel = nullptr;
    EXPECT_FALSE(doc->FindOtdel("12", otdel)) << "and its map compartment";
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST_F(AllSearchTest, ResultsGoToAWorkbookWithSumsUnderTheAreas) {
    QM_NEED_TOOL(test::HavePythonModule("openpyxl"), "python3-openpyxl");
    TfAllSearch form(nullptr, *doc);
    form.SetConditions({Row("", "OTDEL", "12", "14")});
    form.Search();
    const std::string file = dir.Folder() + "ABposeach.xlsx";
    ASSERT_TRUE(form.ExportExcel(0, file));
    const std::string script = dir.Folder() + "read.py";
    // The workbook is loaded without asking for computed values, so openpyxl returns the formulas
    // as text. Line breaks in the right header are printed as "|" to keep that header on one line
    // of output.
    test::WriteBytes(script, R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.max_row, ws.max_column)
print(ws.cell(1, 1).value, ws.cell(1, 2).value, ws.cell(2, 4).value)
print(ws.cell(6, 3).value, ws.cell(6, 4).value)
print(ws.print_title_rows, ws.page_setup.paperSize, ws.page_setup.orientation)
print(ws.oddHeader.center.text)
print(ws.oddHeader.right.text.replace("\n", "|"))
)");
    const std::string out = test::RunCapture("/usr/bin/python3 " + script + " " + file);
    // Six rows are the heading, four records and the sums. The sum ranges start at row 1, the
    // heading, which does no harm because SUM skips text in a range. "$1:$1" repeats the heading
    // on each printed page.
    EXPECT_EQ(out, "6 9\n"
                   "Отдел Подотдел 1.5\n"
                   "=SUM(C1:C5) =SUM(D1:D5)\n"
                   "$1:$1 9 landscape\n"
                   "Резултати от търсенето на подотдели в \n"
                   "||стр &P от &N | &D\n");

    form.SelectPage(1);
    form.SearchOtdel();
    // The folder "none" was not created, so the file cannot be written: the export returns false
    // and its message names the file.
    EXPECT_FALSE(form.ExportExcel(1, dir.Folder() + "none/x.xlsx"));
    EXPECT_NE(Messages().back().find("x.xlsx"), std::string::npos);
}

} // namespace
} // namespace qm
