// The query builder on a copy of the demo project, opened modally as the map window opens
// it: conditions typed into the grid's editors, "Търси" pressed, and every count compared
// with a plain scan of the demo's sub-compartment file.
#include "forest/forms/allsearch.h"
#include "forest/forms/searchedit.h"

#include "forest/querycatalogue.h"

#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"

#include "core/textutil.h"
#include "tests/forest/forms/demofixture.h"
#include "tests/forest/forms/mapdeletes.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/folderfiles.h"
#include "tests/support/killedchild.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"
#include "tests/support/writekill.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

namespace qm {
namespace {

// Only a visible button counts, so a caption on the page that is not shown is passed over. The
// callers hand the result straight to a click, so the page with the button has to be shown first;
// with no match the result is null.
QPushButton* Button(QWidget* form, const QString& caption) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible()) return b;
    return nullptr;
}

// Each test sets a dialog handler and then calls ShowAllSearch, which holds the test until the
// handler closes the form. The handler therefore only gathers results into locals of the test, and
// the expectations on them mostly come after the call returns.
class DemoQueryBuilder : public test::DemoForms {
protected:
    void SetUp() override {
        test::DemoForms::SetUp();
        // The remembered conditions outlive the form that typed them, so they are cleared before
        // and after each test; otherwise one test's conditions could turn up in the next one's
        // grid.
        RememberedQuery().clear();
    }
    void TearDown() override {
        RememberedQuery().clear();
        test::DemoForms::TearDown();
    }

    // Types a cell as the user does: a click on the cell opens its editor, which takes the
    // item or the text; the next click elsewhere leaves it.
    static void Type(TfAllSearch* form, int row, int column, const QString& text) {
        QTableWidget* grid = form->ConditionGrid();
        const QModelIndex index = grid->model()->index(row, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QWidget* editor = grid->indexWidget(index);
        // The fatal assertions here return from this helper only. Fill and the test carry on after
        // a failed one, so a later wrong count may just be its consequence.
        ASSERT_NE(editor, nullptr) << row << "," << column;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(text);
            ASSERT_GE(at, 0) << text.toStdString();
            box->setCurrentIndex(at);
            // Setting the index from code does not emit activated, which Qt keeps for a choice
            // made by the user, so the signal is sent by hand after the index has changed.
            emit box->activated(at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // With everything selected, the insertion replaces what the cell held instead of
            // adding to it.
            edit->selectAll();
            edit->insert(text);
        }
    }
    // The texts are UTF-8 and must match the combo box items exactly. An empty bound means that
    // the cell is not touched at all, which is how an open range such as "up to 3,5" is made.
    struct tcondition {
        const char* connector; // "" for the first row
        const char* field;     // caption
        const char* lower;
        const char* upper;
    };
    // Expects a grid with a single blank first row, hence the calls to ClearConditions where
    // earlier conditions may be present. Rows after the first are added as they are needed.
    // Columns 0, 1, 2 and 4 take connector, field, lower and upper bound; 3 and 5 are the "Ном."
    // cells. The cell typed last keeps its editor until something else is clicked.
    void Fill(TfAllSearch* form, const std::vector<tcondition>& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r > 0) form->NewCondition();
            const int row = int(r);
            if (r > 0) Type(form, row, 0, QString::fromUtf8(rows[r].connector));
            Type(form, row, 1, QString::fromUtf8(rows[r].field));
            if (*rows[r].lower) Type(form, row, 2, QString::fromUtf8(rows[r].lower));
            if (*rows[r].upper) Type(form, row, 4, QString::fromUtf8(rows[r].upper));
        }
    }

    // An empty field gives -1, so that it equals none of the codes the cases look for. A range
    // that reaches below -1 needs the separate check in Between.
    static double Num(const trawrow& row, const char* column) {
        const std::string text(Trim(row.at(column)));
        return text.empty() ? -1 : std::atof(text.c_str());
    }
    // The test for empty text matters when there is no lower bound: an empty XA reads as -1, which
    // lies between -1e9 and 3.5, yet the row must not count as having an area of up to 3.5.
    static bool Between(const trawrow& row, const char* column, double low, double high) {
        const double v = Num(row, column);
        return v >= low && v <= high && !Trim(row.at(column)).empty();
    }
};

// The expected counts come from predicates in C++ over the raw rows, so they share neither the SQL
// nor the captions with the form.
TEST_F(DemoQueryBuilder, TypedConditionsFindTheRowsAPlainScanCounts) {
    const std::vector<trawrow> po = ScanTable("MTpo.DBF");
    // Pins the size of the demo table, so that a changed or half-read fixture fails here and not
    // as a puzzling difference in some case below.
    ASSERT_EQ(po.size(), 301u);
    // The letter in the form in which POD is stored, since the predicate compares the field
    // without trimming it.
    const std::string a = PodKey(W1251("а"));
    struct tcase {
        const char* name;
        std::vector<tcondition> rows;
        std::function<bool(const trawrow&)> keep;
    };
    // Compartment numbers are compared as text, which orders them properly because they are padded
    // on the left to five characters: "    9" sorts before "   10". The bound "3,5" is typed with
    // a decimal comma and compared with 3.5. In "and not" a row with an empty altitude is kept:
    // Between is false for it, so its negation is true, while a row at 1250 is dropped.
    const std::vector<tcase> cases = {
        {"altitude range",
         {{"", "надморска височина", "1300", "1400"}},
         [](const trawrow& r) { return Between(r, "WISO", 1300, 1400); }},
        {"equal code", {{"", "вид подотдел", "1", "1"}}, [](const trawrow& r) { return Num(r, "VP") == 1; }},
        {"only the upper bound",
         {{"", "площ в ха", "", "3,5"}},
         [](const trawrow& r) { return Between(r, "XA", -1e9, 3.5); }},
        {"compartment keys",
         {{"", "номер на отдел", "10", "20"}},
         [](const trawrow& r) { return r.at("OTDEL") >= "   10" && r.at("OTDEL") <= "   20"; }},
        {"sub-compartment key",
         {{"", "номер на подотдел", "а", "а"}},
         [&](const trawrow& r) { return r.at("POD") == a; }},
        {"empty text is none", {{"", "схема", "", ""}}, [](const trawrow& r) { return Trim(r.at("SHEMA")).empty(); }},
        {"and",
         {{"", "вид подотдел", "1", "1"}, {"И", "надморска височина", "1300", "1400"}},
         [](const trawrow& r) { return Num(r, "VP") == 1 && Between(r, "WISO", 1300, 1400); }},
        {"or",
         {{"", "вид подотдел", "3", "3"}, {"ИЛИ", "вид подотдел", "9", "9"}},
         [](const trawrow& r) { return Num(r, "VP") == 3 || Num(r, "VP") == 9; }},
        {"and not",
         {{"", "код на землище", "1", "2"}, {"И НЕ", "надморска височина", "", "1300"}},
         [](const trawrow& r) { return Between(r, "ZEML", 1, 2) && !Between(r, "WISO", -1e9, 1300); }},
    };
    for (const tcase& c : cases) {
        int expected = 0;
        for (const trawrow& r : po)
            expected += c.keep(r) ? 1 : 0;
        // A case that matches no rows would pass with a search that finds nothing, so each one
        // must have something to find.
        ASSERT_GT(expected, 0) << c.name;
        int found = -1;
        QString label;
        // The handler has to be in place before ShowAllSearch, because that call opens the form
        // modally and comes back only after it has closed.
        auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
            // The form can open with remembered conditions, and Fill counts on a blank first row.
            form->ClearConditions();
            Fill(form, c.rows);
            QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
            // -1 stands for a query that did not open, which keeps it apart from a search that ran
            // and found 0 rows.
            found = form->qAllSearch.Active() ? form->qAllSearch.RecordCount() : -1;
            label = form->CountLabel(0)->text();
            form->reject();
        });
        ShowAllSearch(nullptr, *doc, 0);
        EXPECT_EQ(found, expected) << c.name;
        EXPECT_EQ(label, QStringLiteral("Намерени са %1 записа").arg(expected)) << c.name;
        // The streamed text is evaluated only when the expectation fails, that is when there is at
        // least one message, so front() is not called on an empty list.
        EXPECT_TRUE(Messages().empty()) << c.name << ": " << Messages().front();
    }
}

// A planner's chains of three and four conditions: the rows found are those python keeps
// applying the connectors left to right over the table (leftright.py), key by key.
TEST_F(DemoQueryBuilder, ConnectorsJoinLeftToRightAsTheyAreRead) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    struct tcase {
        const char* name;
        std::vector<tcondition> rows;
        const char* oracle; // the same chain for leftright.py
    };
    // Each chain is chosen so that grouping matters. The first must read as (VP=3 or VG=4) and not
    // PRED1=2. With SQL's own precedence it would be VP=3 or (VG=4 and not PRED1=2), and a row
    // with VP=3 and PRED1=2 would be kept instead of dropped. The oracle text repeats the chain
    // with column names, and null stands for a bound left empty.
    const std::vector<tcase> cases = {
        {"clear cuts or coppice, not protective",
         {{"", "вид подотдел", "3", "3"}, {"ИЛИ", "вид гора", "4", "4"}, {"И НЕ", "Предназначение1", "2", "2"}},
         R"([["", "VP", 3, 3], ["OR", "VG", 4, 4], ["AND NOT", "PRED1", 2, 2]])"},
        {"high or flat, rich, outside two sites",
         {{"", "надморска височина", "1300", ""},
          {"ИЛИ", "наклон в %", "", "10"},
          {"И", "Богатство", "3", "3"},
          {"ИЛИ НЕ", "месторастене", "5", "6"}},
         R"([["", "WISO", 1300, null], ["OR", "NAKLON", null, 10], ["AND", "BOGAT", 3, 3],
            ["OR NOT", "MESTORASTE", 5, 6]])"},
        {"classes of mid-sized stands or a cut, outside the first territory",
         {{"", "стопански клас", "1", "2"},
          {"И", "площ в ха", "3", "6"},
          {"ИЛИ", "Сеч 1", "5", "5"},
          {"И НЕ", "код на землище", "1", "1"}},
         R"([["", "KLAS", 1, 2], ["AND", "XA", 3, 6], ["OR", "SECH1", 5, 5], ["AND NOT", "ZEML", 1, 1]])"},
    };
    const std::string script =
        (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "forest" / "forms" / "leftright.py").string();
    for (const tcase& c : cases) {
        int status = -1;
        // The chain holds quotes, spaces and in one case a line break, so it must be quoted to
        // reach the script as a single argument.
        const std::string out =
            test::RunShell("/usr/bin/python3 " + test::ShellQuote(script) + " " +
                               test::ShellQuote(Folder() + "MTpo.DBF") + " " + test::ShellQuote(c.oracle),
                           &status);
        ASSERT_EQ(status, 0) << out;
        // The script's output is a count followed by keys separated by white space. If it does not
        // start with a number, expected is not positive and the check below stops the test.
        std::istringstream lines(out);
        int expected = -1;
        lines >> expected;
        // Sets leave the order of the rows out of the comparison. They would also hide a row that
        // came twice, which is why the count is compared separately.
        std::set<std::string> expectedKeys;
        for (std::string key; lines >> key;)
            expectedKeys.insert(key);
        ASSERT_GT(expected, 0) << c.name;
        int found = -1;
        std::set<std::string> keys;
        std::string sql;
        auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
            form->ClearConditions();
            Fill(form, c.rows);
            QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
            // Taken before asking whether the query is open, so that a search that failed still
            // shows its SQL in the failure text.
            sql = form->qAllSearch.SQL();
            if (form->qAllSearch.Active()) {
                found = form->qAllSearch.RecordCount();
                // Builds keys in the script's form: OTDEL "   10" with POD "а" becomes "10/а". The
                // padding has to go because the script's keys are read up to the next white space,
                // and the text is turned from Windows-1251 into UTF-8 to match its output.
                for (form->qAllSearch.First(); !form->qAllSearch.Eof(); form->qAllSearch.Next())
                    keys.insert(Win1251ToUtf8(TrimSpaces(form->qAllSearch.FieldByName("OTDEL").AsString()) + "/" +
                                              TrimSpaces(form->qAllSearch.FieldByName("POD").AsString())));
            }
            form->reject();
        });
        ShowAllSearch(nullptr, *doc, 0);
        EXPECT_EQ(found, expected) << c.name << "\n" << sql;
        EXPECT_EQ(keys, expectedKeys) << c.name;
        EXPECT_TRUE(Messages().empty()) << c.name << ": " << Messages().front();
    }
}

// The workbooks of both pages carry the values of their sums: openpyxl's cached values and
// LibreOffice (which does not compute these files' formulas on loading) read the totals
// that dbfread adds up from the demo's tables.
TEST_F(DemoQueryBuilder, TheWorkbookSumsReadAsTheTablesTotals) {
    QM_NEED_TOOL(test::HavePythonModule("openpyxl") && test::HavePythonModule("dbfread"), "python3-openpyxl");
    const std::string pods = dir.Folder() + "MTposeach.xlsx";
    const std::string otdels = dir.Folder() + "MToseach.xlsx";
    bool written = false;
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        form->ClearConditions();
        Fill(form, {{"", "вид подотдел", "1", "1"}});
        QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
        // The second page is searched without conditions, so its total must cover the whole
        // compartment table; the script accordingly sums all of MTO.DBF but only the rows of
        // MTpo.DBF with VP equal to 1.
        form->SearchOtdel();
        written = form->ExportExcel(0, pods) && form->ExportExcel(1, otdels);
        form->reject();
    });
    ShowAllSearch(nullptr, *doc, 0);
    ASSERT_TRUE(written);
    const std::string script = dir.Folder() + "totals.py";
    // data_only makes openpyxl return the values cached in the file instead of the formulas. The
    // totals are looked up in the last used row, with columns counted from 1. Each printed line
    // pairs the workbook's total with the table's own sum, and an empty XA of a compartment adds
    // 0.
    test::WriteBytes(script, R"(import sys, dbfread, openpyxl
pods, otdels, folder = sys.argv[1:]
po = [r for r in dbfread.DBF(folder + "MTpo.DBF", encoding="cp1251") if r["VP"] == 1]
o = list(dbfread.DBF(folder + "MTO.DBF", encoding="cp1251"))
def last(name, column):
    ws = openpyxl.load_workbook(name, data_only=True).active
    return ws.cell(ws.max_row, column).value
print("%.1f %.1f" % (last(pods, 3), sum(r["AREA"] for r in po)))
print("%.1f %.1f" % (last(pods, 4), sum(r["XA"] for r in po)))
print("%.1f %.1f" % (last(otdels, 5), sum(r["XA"] or 0 for r in o)))
)");
    const std::string out =
        test::RunCapture("/usr/bin/python3 " + script + " " + pods + " " + otdels + " " + test::ShellQuote(Folder()));
    std::istringstream lines(out);
    std::vector<double> sums; // the tables' area, hectares, compartments' hectares
    // Reads pairs until one is incomplete. If the script breaks off, for instance because a total
    // has no cached value to format, fewer than three pairs arrive and the size check after the
    // loop fails with the output shown.
    for (double total = 0, expected = 0; lines >> total >> expected;) {
        EXPECT_GT(expected, 0) << sums.size();
        // Both numbers were printed with one decimal, so a difference of 0.05 allows for floating
        // point only: 12.3 against 12.4 already fails.
        EXPECT_NEAR(total, expected, 0.05) << sums.size();
        sums.push_back(expected);
    }
    ASSERT_EQ(sums.size(), 3u) << out;

    // Asked for only here, so that the openpyxl half of the test has already run where LibreOffice
    // is not installed.
    QM_NEED_TOOL(test::HaveSoffice(), "soffice");
    for (const std::string& file : {pods, otdels}) {
        const auto csv = test::SofficeConvert(file, "csv:Text - txt - csv (StarCalc):44,34,76", dir.path);
        ASSERT_FALSE(csv.empty()) << file;
        std::string text = test::ReadAll(csv);
        // The closing line breaks must go first, or the search for the last one would find the end
        // of the file and give an empty row. With a single line rfind finds nothing, and npos + 1
        // wraps to 0, which takes the whole text.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The sums' row: empty cells but for the totals.
        const std::string row = text.substr(text.rfind('\n') + 1);
        // A plain split at commas is enough because this row holds numbers and empty cells only.
        // It relies on the totals being written with a decimal point.
        std::istringstream cells(row);
        std::vector<double> totals;
        for (std::string cell; std::getline(cells, cell, ',');)
            if (!cell.empty()) totals.push_back(std::atof(cell.c_str()));
        // The first workbook ends in two totals, area and hectares, and the second in one; a stray
        // extra value in the row fails the size check.
        const std::vector<double> expected =
            file == pods ? std::vector<double>{sums[0], sums[1]} : std::vector<double>{sums[2]};
        ASSERT_EQ(totals.size(), expected.size()) << row;
        for (size_t i = 0; i < totals.size(); ++i)
            EXPECT_NEAR(totals[i], expected[i], 0.05) << row;
    }
}

// Escape closes what is open in the form (a cell's editor, a list) but never the form: it
// ends through "Изход" or its close box, with the conditions remembered.
TEST_F(DemoQueryBuilder, EscapeLeavesTheFormOpen) {
    QStringList closedBy;
    bool typedKept = false;
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        Fill(form, {{"", "вид подотдел", "1", "1"}});
        QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
        QTableWidget* grid = form->ConditionGrid();
        const QModelIndex upper = grid->model()->index(0, 4);
        // Opens the editor of the upper bound, so that the first Escape has something to close. It
        // stands first among the targets because the later ones take the focus away from it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(upper).center());
        QWidget* targets[] = {grid->indexWidget(upper), grid, form->findChild<QTableView*>(),
                              Button(form, QStringLiteral("Търси"))};
        for (QWidget* target : targets) {
            if (!target) continue;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            if (!form->isVisible()) closedBy << target->metaObject()->className();
            // Once the form is gone the remaining targets prove nothing, so the loop stops at the
            // first one that closed it.
            if (!form->isVisible()) break;
        }
        // The lower bound was typed and left before Escape was pressed in the cell for the upper
        // one, so it must still be there: Escape may drop an open editor but not a value already
        // taken.
        typedKept = grid->item(0, 2) && grid->item(0, 2)->text() == QStringLiteral("1");
        // Pressed only while the form is open, since Button finds visible buttons only and would
        // return null after a wrong close.
        if (form->isVisible()) QTest::mouseClick(Button(form, QStringLiteral("Изход")), Qt::LeftButton);
    });
    ShowAllSearch(nullptr, *doc, 0);
    EXPECT_TRUE(closedBy.isEmpty()) << closedBy.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(typedKept);
    ASSERT_EQ(RememberedQuery().size(), 1u) << "Изход keeps the conditions";
}

// Enter takes what was typed into a cell of the condition grid and leaves the editor; in
// the boxes of page "Отдели" it moves to the next field. It starts no search and presses no
// button there: only a button that has the focus answers it ("Търси" then searches).
TEST_F(DemoQueryBuilder, EnterTakesTheTypedValueAndStartsNoSearch) {
    const std::vector<trawrow> po = ScanTable("MTpo.DBF");
    const auto vp1 = std::count_if(po.begin(), po.end(), [](const trawrow& r) { return Num(r, "VP") == 1; });
    ASSERT_GT(vp1, 0);
    QStringList pressed, drawnDefault, typed;
    bool searchedBefore = true;
    QString focusAfterBound, found;
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        // Listens to all the buttons of the form, so that a press caused by Enter shows up
        // whichever button it hits. At the end the list must hold just the two deliberate presses,
        // in order.
        for (QPushButton* b : form->findChildren<QPushButton*>())
            QObject::connect(b, &QPushButton::clicked, form, [&pressed, b] { pressed << b->text(); });
        Fill(form, {{"", "вид подотдел", "", ""}});
        QTableWidget* grid = form->ConditionGrid();
        // The field cell is current after filling: the others first, so that each click moves
        // to another cell and opens its editor at once.
        for (int column : {4, 2, 1}) {
            const QModelIndex index = grid->model()->index(0, column);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            QWidget* editor = grid->indexWidget(index);
            // A fatal assertion would return from the handler with the form still open, so the
            // failure is noted and the loop goes on to the next column.
            if (!editor) {
                ADD_FAILURE() << "no editor in column " << column;
                continue;
            }
            // Columns 4 and 2 have line edits and get a "1". The field column has a combo box,
            // where Enter must simply keep the chosen item. This gives the expected list "1", "1",
            // "вид подотдел".
            if (qobject_cast<QLineEdit*>(editor)) QTest::keyClicks(editor, QStringLiteral("1"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the editor hands its text to the cell after the key
            typed << grid->item(0, column)->text();
        }
        QTableView* results = form->findChild<QTableView*>();
        // Enter in the results table must not reach a button either; the list of presses would
        // show it.
        results->setFocus();
        QTest::keyClick(results, Qt::Key_Return);
        form->SelectPage(1);
        auto* territory = form->findChild<QCheckBox*>();
        territory->setChecked(true);
        auto* bound = form->findChildren<QLineEdit*>().value(0);
        // There is no break, so the last edit that is both enabled and visible is taken. The box
        // is ticked beforehand so that its bounds can be among the enabled ones; the first edit of
        // the form is only the fallback.
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            if (edit->isEnabled() && edit->isVisible()) bound = edit;
        bound->setFocus();
        QTest::keyClicks(bound, QStringLiteral("1"));
        QTest::keyClick(bound, Qt::Key_Return);
        if (form->focusWidget()) focusAfterBound = form->focusWidget()->metaObject()->className();
        // Has to be read before "Търси" gets the focus, because in a Qt dialog an auto-default
        // button becomes the default one while it is focused.
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->isDefault()) drawnDefault << b->text();
        // Both count labels are still empty if none of the Enter presses so far has started a
        // search on either page.
        searchedBefore = !form->CountLabel(0)->text().isEmpty() || !form->CountLabel(1)->text().isEmpty();
        // Back to the first page, as the search is to run on its conditions and Button looks only
        // among visible buttons.
        form->SelectPage(0);
        QPushButton* search = Button(form, QStringLiteral("Търси"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        found = form->CountLabel(0)->text();
        QTest::mouseClick(Button(form, QStringLiteral("Изход")), Qt::LeftButton);
    });
    ShowAllSearch(nullptr, *doc, 0);
    EXPECT_EQ(typed, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("вид подотдел")}));
    EXPECT_FALSE(searchedBefore) << "no search before \"Търси\"";
    EXPECT_NE(focusAfterBound, QStringLiteral("QLineEdit")) << "Enter moves on from the bound";
    EXPECT_TRUE(drawnDefault.isEmpty()) << drawnDefault.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(pressed, (QStringList{QStringLiteral("Търси"), QStringLiteral("Изход")}));
    EXPECT_EQ(found.toStdString(), "Намерени са " + std::to_string(vp1) + " записа");
}

// The expected second count is worked out from the map itself: of the rows with VP equal to 1,
// those for which FindPod finds a contour in the open document.
TEST_F(DemoQueryBuilder, OnlyTheCurrentFileKeepsTheRowsDrawnInTheMap) {
    const std::vector<trawrow> po = ScanTable("MTpo.DBF");
    int vp1 = 0, drawn = 0;
    for (const trawrow& r : po) {
        if (std::atoi(r.at("VP").c_str()) != 1) continue;
        ++vp1;
        tcontour* contour = nullptr;
        // The table holds Windows-1251 text padded with spaces, while the names in the map are in
        // the OEM code page, so the letter is trimmed and converted before the lookup; otherwise
        // Cyrillic names would not match.
        drawn += doc->FindPod(TrimSpaces(r.at("OTDEL")), AnsiToOemStr(TrimSpaces(r.at("POD"))), contour) ? 1 : 0;
    }
    ASSERT_GT(drawn, 0);
    std::pair<int, int> counts{-1, -1};
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        Fill(form, {{"", "вид подотдел", "1", "1"}});
        QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
        counts.first = form->qAllSearch.RecordCount();
        // The box is clicked after the search and "Търси" is not pressed again, so the results
        // already shown must narrow by themselves before the next count is read.
        form->CurrentFileOnly(0)->click();
        counts.second = form->qAllSearch.RecordCount();
        form->reject();
    });
    ShowAllSearch(nullptr, *doc, 0);
    EXPECT_EQ(counts, std::make_pair(vp1, drawn));
}

// Two dialogs are handled here: the builder, and the code browser that opens over it. The
// browser's handler serves both bounds, so the range becomes 2 to 2 and the search must find just
// the rows with ZEML equal to 2.
TEST_F(DemoQueryBuilder, ACodePickedWithTheNomenclatureButtonIsSearched) {
    const std::vector<trawrow> po = ScanTable("MTpo.DBF");
    int expected = 0;
    for (const trawrow& r : po)
        expected += std::atoi(r.at("ZEML").c_str()) == 2 ? 1 : 0;
    // The land-territory list picks its second row, code 2.
    auto pick = OnDialog<TfSearchEdit>([](TfSearchEdit* browser) {
        browser->grid->selectRow(1);
        browser->bOk->click();
    });
    int found = -1;
    std::string sql;
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        // Both bounds stay blank, so the codes searched can come only from the browser.
        Fill(form, {{"", "код на землище", "", ""}});
        // The "Ном." cells beside both bounds.
        QTableWidget* grid = form->ConditionGrid();
        for (int column : {3, 5})
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, column)).center());
        QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
        found = form->qAllSearch.RecordCount();
        sql = form->qAllSearch.SQL();
        form->reject();
    });
    ShowAllSearch(nullptr, *doc, 0);
    EXPECT_EQ(found, expected) << sql;
}

// Where the first record of a key starts in a table's file, read from its header and field
// descriptors (OTDEL, and POD unless empty); -1 when the file has none.
int64_t RecordAt(const std::string& file, const std::string& otdel, const std::string& pod) {
    const std::string b = test::ReadBytes(file);
    // Anything shorter than the 32-byte DBF header, an empty read included, has no records to look
    // for.
    if (b.size() < 32) return -1;
    // The numbers are little-endian. The cast to uint8_t keeps bytes of 128 and more from turning
    // negative: 0x2D followed by 0x01 gives 45 + 256 = 301.
    auto u16 = [&](size_t at) { return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8; };
    const size_t count = u16(4) | u16(6) << 16, head = u16(8), width = u16(10);
    std::map<std::string, std::pair<size_t, size_t>> at; // name -> offset in the record, length
    // Field descriptors are 32 bytes each and follow the header until a carriage return. Offsets
    // within a record start at 1 because its byte 0 is the deletion mark.
    for (size_t d = 32, pos = 1; d + 32 <= head && b[d] != '\r'; d += 32) {
        std::string name = b.substr(d, 11);
        // The name is padded with zero bytes to 11; without the cut it would not equal the plain
        // names used for the lookup.
        name = name.substr(0, name.find('\0'));
        at[name] = {pos, size_t(uint8_t(b[d + 16]))};
        pos += uint8_t(b[d + 16]);
    }
    for (size_t r = 0; r < count; ++r) {
        const size_t start = head + r * width;
        // The header may promise more records than the file holds, so the scan stops at the first
        // one that is cut short.
        if (start + width > b.size()) break;
        const auto field = [&](const char* name) { return b.substr(start + at[name].first, at[name].second); };
        // Records marked with an asterisk are deleted and skipped. The fields are compared raw, so
        // the key must come padded as stored, "   15" and not "15". A field that the table lacks
        // reads as empty text and so matches no key that has any.
        if (b[start] != '*' && field("OTDEL") == otdel && (pod.empty() || field("POD") == pod)) return int64_t(start);
    }
    return -1;
}

// "Изтриване на всички" on both pages with a delete that fails part way, after the rows of
// the sub-compartment table had gone: a write error in the species rows of the second
// result that has any (the results before it deleted whole), and a species table another
// program left without its POD column. The whole command is put back: every file of the
// project byte for byte as it was (python's dbfread reads the same rows), the contours of
// the results on the map, the results in the grid, and the messages say so. Without the
// fault the same button deletes them all, from the map too.
TEST_F(DemoQueryBuilder, DeletingAllThatFailsPartWayLeavesTheProjectAsItWas) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    const test::tmapdeletes mapDeletes;
    doc->ProjectFlag = 1;
    const std::string dv = Folder() + "MTdv.DBF";
    const std::string dvKept = dir.Folder() + "MTdv.kept";
    // Every case damages the species table in its own way, so a good copy is kept and put back
    // before each case and before the final run without a fault.
    std::filesystem::copy_file(dv, dvKept);
    using tkey = std::pair<std::string, std::string>; // OTDEL, POD as stored ("" on page "Отдели")
    // The contours of the results on the map.
    const auto onMap = [this](const std::vector<tkey>& keys) {
        // A key without a POD counts its compartment once. A key with one counts the contours of
        // that name in the compartment, so the total may exceed the number of keys; what matters
        // is that it is the same before and after.
        int n = 0;
        for (const auto& [otdel, pod] : keys) {
            totdel* o = nullptr;
            if (!doc->FindOtdel(TrimSpaces(otdel), o)) continue;
            if (pod.empty()) {
                ++n;
                continue;
            }
            for (tcontour* c = o->Pods; c; c = c->Next)
                n += c->Name == AnsiToOemStr(TrimSpaces(pod)) ? 1 : 0;
        }
        return n;
    };
    struct tcase {
        const char* name;
        int page;
        std::function<void(const std::vector<tkey>&)> fault; // given the results in the grid's order
        const char* table;                                   // named in the message
    };
    // Goes through the results in the order of the grid, which the delete is expected to follow,
    // and arms a write error at the record of the second one that has species rows. If the first
    // result has none and the next two start at bytes 700 and 900, the error is set at 900, and by
    // then the rows at 700 have been dealt with.
    const auto failSecondSpecies = [&](const std::vector<tkey>& keys) {
        int withSpecies = 0;
        for (const auto& [otdel, pod] : keys) {
            const int64_t at = RecordAt(dv, otdel, pod);
            if (at >= 0 && ++withSpecies == 2) {
                test::ArmWriteFailure("MTdv.DBF", at, EIO);
                return;
            }
        }
        ADD_FAILURE() << "fewer than two results with species rows";
    };
    const std::vector<tcase> cases = {
        {"write error in the species rows", 0, failSecondSpecies, "MTdv"},
        {"write error, page of the compartments", 1, failSecondSpecies, "MTdv"},
        {"species table without POD", 0,
         [&](const std::vector<tkey>&) {
             // The replacement has OTDEL alone and one row for compartment 15, which is within the
             // range searched. It is built under another name and then moved over the real table.
             test::MakeDbf(dir.path / "NEWDV.DBF", {{"OTDEL", 'C', 5, 0}}, {{std::string("   15")}});
             std::filesystem::rename(dir.path / "NEWDV.DBF", dv);
         },
         "MTdv"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(dvKept, dv, std::filesystem::copy_options::overwrite_existing);
        // Messages of the case before would shift the positions checked below. The command asks
        // twice, so two answers are laid ready each time.
        dialogs.asked.clear();
        dialogs.answers = {mrYes, mrYes};
        std::vector<tkey> keys;
        std::map<std::string, std::string> before, after;
        std::map<std::string, std::string> rowsBefore;
        int shownBefore = -1, shownAfter = -1, drawnBefore = -1;
        auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
            form->SelectPage(c.page);
            // Only the first page needs conditions; on the second one the search runs over the
            // compartments without any.
            if (c.page == 0) {
                form->ClearConditions();
                Fill(form, {{"", "номер на отдел", "15", "16"}});
            }
            QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
            // A reference to the query of the page under test, so that the counts before and after
            // the command are read from the same results.
            tquery& results = c.page == 0 ? form->qAllSearch : form->qAllSearch1;
            for (results.First(); !results.Eof(); results.Next())
                keys.emplace_back(results.FieldByName("OTDEL").AsString(),
                                  c.page == 0 ? results.FieldByName("POD").AsString() : std::string());
            shownBefore = results.RecordCount();
            // The fault needs the keys, so it comes after they are collected. It must come before
            // the snapshots, because the case without POD changes a file itself, and the project
            // has to return to that state and not to the untouched one.
            c.fault(keys);
            before = test::FilesUnder(Folder());
            rowsBefore = test::TableDigests(Folder());
            drawnBefore = onMap(keys);
            QTest::mouseClick(Button(form, QStringLiteral("Изтриване на всички")), Qt::LeftButton);
            // Disarms the write error right after the command, so that it cannot hit later writes.
            test::ArmWriteFailure("", 0, 0);
            shownAfter = results.RecordCount();
            after = test::FilesUnder(Folder());
            form->reject();
        });
        ShowAllSearch(nullptr, *doc, c.page);
        // With more than two results there is room for a fault part way, after some work has been
        // done and before the end.
        ASSERT_GT(shownBefore, 2);
        EXPECT_EQ(test::Unlike(before, after), "");
        EXPECT_EQ(test::TableDigests(Folder()), rowsBefore);
        EXPECT_GT(drawnBefore, 0);
        EXPECT_EQ(onMap(keys), drawnBefore) << "the map keeps the results";
        EXPECT_EQ(shownAfter, shownBefore);
        const std::vector<std::string> told = Messages();
        // Two questions, then the error that names the table, then the closing count of 0; the
        // text of the last two is checked by position.
        ASSERT_EQ(told.size(), 4u) << ::testing::PrintToString(told);
        EXPECT_NE(told[2].find(c.table), std::string::npos) << told[2];
        EXPECT_TRUE(
            told[2].ends_with("\nТаблиците са оставени, както бяха преди командата.\nГрафиката не е променена."))
            << told[2];
        EXPECT_EQ(told[3], "Бяха изтрити 0 записа.");
    }

    // Without the fault.
    std::filesystem::copy_file(dvKept, dv, std::filesystem::copy_options::overwrite_existing);
    dialogs.asked.clear();
    dialogs.answers = {mrYes, mrYes};
    std::vector<tkey> keys;
    auto act = OnDialog<TfAllSearch>([&](TfAllSearch* form) {
        form->ClearConditions();
        Fill(form, {{"", "номер на отдел", "15", "16"}});
        QTest::mouseClick(Button(form, QStringLiteral("Търси")), Qt::LeftButton);
        // The keys are collected before the button is pressed, because they are needed afterwards
        // for the count in the message and for the check of the map.
        for (form->qAllSearch.First(); !form->qAllSearch.Eof(); form->qAllSearch.Next())
            keys.emplace_back(form->qAllSearch.FieldByName("OTDEL").AsString(),
                              form->qAllSearch.FieldByName("POD").AsString());
        QTest::mouseClick(Button(form, QStringLiteral("Изтриване на всички")), Qt::LeftButton);
        form->reject();
    });
    ShowAllSearch(nullptr, *doc, 0);
    const std::vector<std::string> told = Messages();
    ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[2], "Бяха изтрити " + std::to_string(keys.size()) + " записа.");
    EXPECT_EQ(onMap(keys), 0);
    // An independent reader counts the rows left for compartments 15 and 16 in the three tables.
    // dbfread skips records marked as deleted, so a row that is only marked counts as gone, and
    // strip removes the padding of the number.
    const std::string left = test::RunCapture(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "print(*[sum(r['OTDEL'].strip() in ('15','16') for r in dbfread.DBF(sys.argv[1]+t, encoding='cp1251'))"
        " for t in ('MTpo.DBF','MTco.DBF','MTdv.DBF')])\" " +
        test::ShellQuote(Folder()));
    EXPECT_EQ(left, "0 0 0\n");
    EXPECT_EQ(test::SwapLeftovers(Folder()), std::vector<std::string>{});
}

} // namespace
} // namespace qm
