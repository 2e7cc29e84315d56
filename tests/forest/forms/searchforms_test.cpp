// The tree-species search, the group edits and the check-error list offscreen on the
// small project of the search fixture.

#include "forest/forms/errlist.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/searchdv.h"

#include "db/checks/errtable.h"
#include "platform/dbase/dbfpath.h"
#include "platform/sql/sqlquery.h"
#include "reports/wordexport.h"

#include "core/qt/uitext.h"
#include "core/textutil.h"
#include "tests/forest/forms/searchfixture.h"
#include "tests/support/dbf_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace qm {
namespace {

class SearchFormsTest : public test::SearchFormFixture {
protected:
    void TearDown() override {
        InventoryHooks() = {};
        SearchFormFixture::TearDown();
    }
    // A column of every row of a table file, in file order.
    std::vector<std::string> Column(const std::string& table, const std::string& column) {
        std::vector<std::string> out;
        Result<SqlQuery> q = SqlQuery::Prepare(dir.path, "select " + column + " from '" + table + "'");
        EXPECT_TRUE(q.ok());
        while (q.ok() && q.value().Next().value())
            out.push_back(q.value().Text(0));
        return out;
    }
};

TEST_F(SearchFormsTest, SpeciesSearchFindsMainStoreyRowsAndRefusesText) {
    TfSearchDV form(nullptr, *doc);
    form.Search();
    EXPECT_EQ(form.qSearchDV.RecordCount(), 4);
    form.SpeciesBox()->setText(QStringLiteral("3"));
    form.RangeBox(2)->setChecked(true);
    form.Bound(2, false)->setText(QStringLiteral("30"));
    form.Search();
    EXPECT_EQ(form.qSearchDV.RecordCount(), 0) << "every age is 40";
    form.Bound(2, true)->setText(QStringLiteral("40"));
    form.Bound(2, false)->setText(QStringLiteral("40"));
    form.Search();
    EXPECT_EQ(form.qSearchDV.RecordCount(), 4);
    EXPECT_EQ(form.Mark(true), 2) << "two of the four are on the map";

    form.Bound(2, true)->setText(QStringLiteral("4' or '1'='1"));
    form.Search();
    EXPECT_EQ(form.qSearchDV.RecordCount(), 4) << "the refused search leaves the results";
    EXPECT_NE(Messages().back().find("Възраст от"), std::string::npos);
}

TEST_F(SearchFormsTest, SpeciesSearchOpensTheSubCompartmentAndShowsItselfAgain) {
    std::vector<std::string> opened;
    InventoryHooks().OpenPodForm = [&](QWidget*, tafile&, const std::string& otdel, const std::string& pod) {
        opened.push_back(TrimSpaces(otdel) + "/" + TrimSpaces(pod));
        throw std::runtime_error("the form failed");
    };
    TfSearchDV form(nullptr, *doc);
    form.show();
    form.Search();
    EXPECT_THROW(form.ShowPod(), std::runtime_error);
    EXPECT_EQ(opened, std::vector<std::string>{"12/1"});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(SearchFormsTest, GroupEditOfAllRowsAndOfTheCurrentFile) {
    {
        Tfgreditpod dialog(nullptr, *doc);
        EXPECT_FALSE(dialog.Edit());
        EXPECT_EQ(Messages().back(), "Моля попълнете поне една стойност или натиснете бутона \"Изход\".");
        dialog.ValueBox(0)->setText(QStringLiteral("5"));
        dialog.NaturaB()->setCheckState(Qt::Checked);
        ASSERT_TRUE(dialog.Edit()) << "only the current file by default";
        EXPECT_EQ(Messages().back(), "Бяха редактирани 2 записа.");
    }
    EXPECT_EQ(Column("ABPO.DBF", "VT"), (std::vector<std::string>{"5", "5", "1", "2"}));
    {
        Tfgreditotdel dialog(nullptr, *doc);
        dialog.CurrentFileOnly()->setChecked(false);
        dialog.RangeButton()->setChecked(true);
        dialog.FromBox()->setText(QStringLiteral("20"));
        dialog.ToBox()->setText(QStringLiteral("13"));
        dialog.ValueBox(3)->setText(QStringLiteral("9"));
        ASSERT_TRUE(dialog.Edit());
        EXPECT_EQ(Messages().back(), "Бяха редактирани 1 записа.") << "compartments 13 to 20: only 14";
        dialog.ValueBox(3)->setText(QStringLiteral("9;"));
        EXPECT_FALSE(dialog.Edit());
        EXPECT_NE(Messages().back().find("Стоп. лист"), std::string::npos);
    }
}

// The code lists beside the values of a group edit offer the code tables as their files are
// now: a territory kind another program added while the lists were held open is there.
TEST_F(SearchFormsTest, GroupEditListsOfferWhatAnotherProgramAdded) {
    const std::optional<std::filesystem::path> nvt = FindTableFile(dir.path / "NVT.DBF");
    ASSERT_TRUE(nvt);
    {
        Tfgreditpod dialog(nullptr, *doc);
        ASSERT_EQ(dialog.ValueList(0)->findData(QStringLiteral("99")), -1);
    }
    test::AppendByAnotherProgram(*nvt, {{"VT", 99.0}, {"NAME", W1251("Нова територия")}});
    Tfgreditpod dialog(nullptr, *doc);
    const int at = dialog.ValueList(0)->findData(QStringLiteral("99"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(dialog.ValueList(0)->itemText(at), QStringLiteral("Нова територия"));
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SearchFormsTest, ErrorListFiltersSortsAndShowsTheExchangeLine) {
    {
        TfErrlist form(nullptr, *doc);
        EXPECT_TRUE(form.missing) << "no exchange file, no error table";
    }
    doc->ZemFile = "C:\\old\\AB.ZEM";
    test::WriteBytes(dir.path / "AB.ZEM", "first line\r\nsecond line\r\nthird\r\n");
    {
        Terrdbfile errors;
        errors.Init(dir.Folder() + "AB.A");
        errors.Add(terrrec(111, "   12", "     1  ", 3, 0, 0, 0, 0, "", ""));
        errors.Add(terrrec(111, "   12", "", 1, 0, 0, 0, 0, "", ""));
        errors.Add(terrrec(205, "   14", "", 0, 2, 0, 0, 1, "", ""));
        errors.Add(terrrec(111, "   12", "", 9, 0, 0, 0, 0, "", ""));
    }
    std::vector<std::string> opened;
    InventoryHooks().OpenOtdelForm = [&](QWidget*, tafile&, const std::string& otdel) {
        opened.push_back("o" + TrimSpaces(otdel));
    };
    InventoryHooks().OpenPodForm = [&](QWidget*, tafile&, const std::string& otdel, const std::string& pod) {
        opened.push_back(TrimSpaces(otdel) + "/" + TrimSpaces(pod));
    };
    {
        TfErrlist form(nullptr, *doc);
        ASSERT_FALSE(form.missing);
        EXPECT_EQ(form.qErr.RecordCount(), 4);
        EXPECT_EQ(form.qStat.RecordCount(), 2);
        ASSERT_EQ(form.FilterList()->count(), 3);
        form.FilterList()->setCurrentIndex(1);
        form.ApplyFilterEntry(1);
        EXPECT_EQ(form.qErr.RecordCount(), 3);
        form.SortBy(3);
        form.qErr.First();
        EXPECT_EQ(form.qErr.FieldByName("LINE").AsInteger(), 1);
        EXPECT_EQ(form.LineText(), QStringLiteral("first line"));
        form.ShowCurrent();
        form.SortBy(3);
        form.qErr.First();
        EXPECT_EQ(form.qErr.FieldByName("LINE").AsInteger(), 9);
        EXPECT_EQ(form.LineText(), QString()) << "a line past the file shows nothing";
        ASSERT_TRUE(form.qErr.Locate("LINE", {DbfValue(3.0)}));
        form.ShowCurrent();
        form.show();
        form.hide();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"o12", "12/1"}));
    TfErrlist again(nullptr, *doc);
    EXPECT_EQ(again.qErr.RecordCount(), 3) << "the filter of the last list comes back";
}

// An error of the data test has no line of the exchange file: a composition area of 12/а
// over the stand (213) names the composition's row by its number. The list shows the line
// of the file that holds that row, the table and the field, and that line in the line box;
// for a row the file lacks, no line and the row with its value; an error of the import shows
// its own line.
TEST_F(SearchFormsTest, ErrorListShowsTheLineTheFieldAndTheRowOfADataTestError) {
    doc->ZemFile = "AB.ZEM";
    const std::vector<std::string> lines = {
        "TABLE PODOTDELI",
        "F IDENT    N  6 0 1",
        "F DL       C  2 0 2",
        "F OTDEL    S  4 0 1",
        "F PODOTDEL C  5 0 1",
        "D 1, \"BL\",  12, \"" + Utf8ToMik("а") + "\"",
        "END_TABLE",
        "TABLE COMPOSITE",
        "F DL       C  2 0 2",
        "F OTDEL    S  4 0 1",
        "F PODOTDEL C  5 0 1",
        "F NUMBER   S 2 0 1",
        "F TYPE     S 3 0 2",
        "F PART     N 2 0  ",
        "F BONITET  N 3 0  ",
        "F AREA     N 5 1  ",
        "D \"BL\",  12, \"1\", 1, 21,60,  2,  1.2, \"\"",
        "D \"BL\",  12, \"" + Utf8ToMik("а") + "\", 1, 21,60,  2,  3.4, \"\"",
        "D \"BL\",  12, \"" + Utf8ToMik("а") + "\", 2,  1,40,  1,  4.9, \"\"",
        "END_TABLE",
    };
    std::string zem;
    for (const std::string& line : lines)
        zem += line + "\r\n";
    test::WriteBytes(dir.path / "AB.ZEM", zem);
    const int second = 19;  // the line of row 2 of 12/а, counted from 1
    const int32_t area = 8; // AREA of COMPOSITE
    struct tcase {
        const char* what;
        terrrec rec;
        QString line;   // the column "Ред"
        QString table;  // the column "Таблица"
        QString detail; // the line box
    };
    const std::vector<tcase> cases = {
        {"the data test's, on a row of the file", terrrec(213, "   12", W1251("       а"), 0, 6, 2, 4.9, area, "", ""),
         QString::number(second), QStringLiteral("COMPOSITE, AREA"),
         QString::fromStdString(Win1251ToUtf8(OemToAnsiStr(lines[18])))},
        {"the data test's, on a row the file lacks",
         terrrec(213, "   12", W1251("       а"), 0, 6, 5, 4.9, area, "", ""), QString(),
         QStringLiteral("COMPOSITE, AREA"), QStringLiteral("COMPOSITE, AREA (площ) на 12/а, ред 5: 4,9")},
        {"the import's, with its line", terrrec(213, "   12", "       1", 17, 6, 0, 123.4, area, "", ""),
         QStringLiteral("17"), QStringLiteral("COMPOSITE, AREA"), QString::fromStdString(lines[16])},
        {"a map check's, on no table", terrrec(111, "   12", "       1", 0, 0, 0, 0, 0, "", ""), QString(), QString(),
         QString()},
    };
    {
        Terrdbfile errors;
        errors.Init(dir.Folder() + "AB.A");
        for (const tcase& c : cases)
            errors.Add(c.rec);
    }
    TfErrlist form(nullptr, *doc);
    form.ApplyFilterEntry(0); // every error, whatever an earlier list left remembered
    ASSERT_EQ(form.qErr.RecordCount(), int(cases.size()));
    QAbstractItemModel* model = form.List()->model();
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Ред"));
    form.qErr.First();
    for (int row = 0; row < int(cases.size()); ++row, form.qErr.Next()) {
        const tcase& c = cases[size_t(row)];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(form.qErr.FieldByName("IPARA").AsInteger(), c.rec.ipara);
        EXPECT_EQ(model->index(row, 3).data().toString(), c.line);
        EXPECT_EQ(model->index(row, 4).data().toString(), c.table);
        EXPECT_EQ(form.LineText(), c.detail);
    }
    // "Печат на протокол от тест" prints the list's columns, not the error table's own.
    const trtfdocument printed = DataSetToWord(form.qErr, false, "", twordorg{});
    const trtftable* table = nullptr;
    for (const trtfblock& block : printed.body)
        if (const auto* t = std::get_if<trtftable>(&block)) table = t;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), cases.size() + 1);
    std::vector<std::string> heading, first;
    for (const trtfcell& cell : table->rows[0].cells)
        heading.push_back(Win1251ToUtf8(cell.text));
    for (const trtfcell& cell : table->rows[1].cells)
        first.push_back(TrimSpaces(Win1251ToUtf8(cell.text)));
    EXPECT_EQ(heading, (std::vector<std::string>{"Грешка", "Отдел", "Подотдел", "Ред", "Таблица"}));
    EXPECT_EQ(first, (std::vector<std::string>{"Грешна стойност за площ", "12", "а", std::to_string(second),
                                               "COMPOSITE, AREA"}));
}

// The filter that comes back at the next opening is the error the user chose, found by its
// code in the list of that opening: after the checks ran again and wrote other errors, the
// entry at the old place names another error, and an error no longer found filters nothing.
TEST_F(SearchFormsTest, ErrorListBringsBackTheFilteredErrorNotItsPlaceInTheList) {
    doc->ZemFile = "AB.ZEM";
    const auto write = [&](const std::vector<int32_t>& codes) {
        Terrdbfile errors;
        errors.Init(dir.Folder() + "AB.A");
        errors.Empty();
        int32_t line = 0;
        for (int32_t code : codes)
            errors.Add(terrrec(code, "   12", "", ++line, 0, 0, 0, 0, "", ""));
    };
    write({111, 205, 111});
    {
        TfErrlist form(nullptr, *doc);
        ASSERT_EQ(form.FilterList()->count(), 3);
        form.FilterList()->setCurrentIndex(1);
        form.ApplyFilterEntry(1); // 111
        form.show();
        form.hide();
    }
    // The checks run again: an error of code 95 comes before 111 in the list.
    write({95, 111, 205, 111, 95, 95});
    {
        TfErrlist form(nullptr, *doc);
        ASSERT_EQ(form.FilterList()->count(), 4);
        EXPECT_EQ(form.FilterList()->currentData().toInt(), 111);
        EXPECT_EQ(form.qErr.RecordCount(), 2);
        form.show();
        form.hide();
    }
    write({95, 205});
    TfErrlist form(nullptr, *doc);
    EXPECT_EQ(form.FilterList()->currentIndex(), 0);
    EXPECT_EQ(form.qErr.RecordCount(), 2) << "no filter";
    form.show();
    form.hide(); // and none remembered for the next list
}

// The list shows each message whole: the error column is as wide as its longest text,
// however wide it was before, in the list as the map window opens it.
TEST_F(SearchFormsTest, ErrorListShowsTheMessagesWhole) {
    doc->ZemFile = "AB.ZEM";
    const terrrec wide(110, "   12", "     1  ", 0, 0, 5, 1234.4, 0, "", "");
    {
        Terrdbfile errors;
        errors.Init(dir.Folder() + "AB.A");
        errors.Add(terrrec(111, "   12", "", 1, 0, 0, 0, 0, "", ""));
        errors.Add(wide);
    }
    int width = -1, needed = 0;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfErrlist*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QTableView* list = form->List();
        width = list->columnWidth(0);
        needed = list->fontMetrics().horizontalAdvance(FromAnsi(wide.MessageText()));
        form->accept();
    });
    ShowErrorList(nullptr, *doc);
    EXPECT_GE(width, needed);
    EXPECT_TRUE(Messages().empty());
}

} // namespace
} // namespace qm
