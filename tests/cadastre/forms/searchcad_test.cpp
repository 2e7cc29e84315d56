// The code-list browser offscreen on the fixture territory's persons.
#include "cadastre/cadcards.h"
#include "cadastre/forms/searchcad.h"
#include "core/qt/uitext.h"
#include "db/codes/dmnom.h"
#include "platform/dataset/forms/datasetmodel.h"
#include "platform/sql/sqlquery.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/messages.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace qm;

namespace {

// Runs the code-list browser on lists picked by number, such as 10 for persons, 28 for plans and 1
// for land use. The dialog moves and sorts datasets shared with the rest of the program, so tests
// mostly read the dataset's current row after Search(), SortBy() or OK. Several close the dialog
// in an inner block and then check that the list was put back or closed. SetUp adds a person, and
// a derived fixture adds three plans. Other tests cover codes in use, duplicate names and the
// search histories.
class SearchCad : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        tcadtables t;
        t.Make("44149", dir.Folder());
        tperson p;
        // Person numbers are right-aligned in ten characters: six spaces and 4711. Egn() trims
        // them, so the tests compare the bare number.
        InitPersonRec("      4711", p);
        p.ime = W1251("Борис");
        ASSERT_TRUE(t.so->PutPerson("      4711", p).ok());
        t.Free();
        // The persons list was loaded before this record was written; without the refresh the new
        // person would not be found.
        ASSERT_TRUE(data->tFizIUridLica.Refresh().ok());
    }
    std::string Egn() { return TrimSpaces(data->tFizIUridLica.FieldByName("EGN").AsString()); }
};

TEST_F(SearchCad, PersonsByNamePrefixNumberPrefixAndBoth) {
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    EXPECT_TRUE(dialog.windowTitle().startsWith("Физ. и юрид. лица за - "));
    struct Case {
        const char* code;
        const char* name;
        const char* egn; // "" when nothing is found
    };
    // Both boxes must fit the same row: "1" with "Борис" finds nothing, since Борис has number
    // 4711.
    for (const Case c : {Case{"", "лице 2", "200"}, Case{"30", "", "300"}, Case{"3", "Лице", "300"},
                         Case{"4711", "", "4711"}, Case{"1", "Борис", ""}}) {
        // Taken before each search, so the count shows whether this very case raised a message.
        const size_t asked = dialogs.asked.size();
        dialog.CodeEdit->setText(QString::fromUtf8(c.code));
        dialog.NameEdit->setText(QString::fromUtf8(c.name));
        dialog.Search();
        if (*c.egn) {
            EXPECT_EQ(Egn(), c.egn) << c.code << "/" << c.name;
            EXPECT_EQ(dialogs.asked.size(), asked) << c.code << "/" << c.name;
        } else {
            ASSERT_EQ(dialogs.asked.size(), asked + 1);
            EXPECT_EQ(test::DialogTexts(dialogs).back(), "Няма намерени записи");
        }
    }
    // The last code searched is at the front, even though that search found nothing.
    EXPECT_EQ(CodeHistory().Entries().front(), "1");
}

TEST_F(SearchCad, LetterAndDigitJumpForwardWithoutWrapping) {
    ttable& persons = data->tFizIUridLica;
    ASSERT_TRUE(persons.SetIndexName("EGN").ok());
    persons.First();
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    // A digit is looked for in the number and a letter in the name, starting after the current
    // row. So the letter leaves 200 for 300, and "1" fails with the cursor still on 300, because
    // the search does not start over.
    EXPECT_TRUE(dialog.searchchar(QChar('2')));
    EXPECT_EQ(Egn(), "200");
    EXPECT_TRUE(dialog.searchchar(QString::fromUtf8("л")[0]));
    EXPECT_EQ(Egn(), "300");
    EXPECT_FALSE(dialog.searchchar(QChar('1')));
    EXPECT_EQ(Egn(), "300");
    EXPECT_EQ(test::DialogTexts(dialogs).back(), "Не е намерен такъв запис");
}

TEST_F(SearchCad, OkGivesTheRowAndLeavesTheListAsItWas) {
    ttable& persons = data->tFizIUridLica;
    ASSERT_TRUE(persons.SetIndexName("EGN").ok());
    // Index and row are set before the dialog opens, as the state it must bring back.
    ASSERT_TRUE(persons.Locate("EGN", {std::string("200")}));
    std::string code, name;
    {
        TfSearchCad dialog(nullptr, 10, doc.get(), *data);
        dialog.NameEdit->setText(QStringLiteral("Бор"));
        dialog.Search();
        dialog.OkButton->click();
        // Read while the dialog still exists; the strings are declared outside the block to
        // outlast it. The code comes without its padding.
        code = dialog.ChosenCode();
        name = dialog.ChosenName();
    }
    EXPECT_EQ(code, "4711");
    EXPECT_EQ(name, W1251("Борис"));
    EXPECT_EQ(persons.IndexName(), "EGN");
    // The search had moved the shared list to 4711, so being on 200 again shows that the row was
    // restored.
    EXPECT_EQ(Egn(), "200");
}

} // namespace

namespace {

// Runs statements on the fixture territory's tables.
void RunSql(const std::string& folder, std::initializer_list<const char*> statements) {
    // An assertion here leaves only this helper; the calling test is marked as failed but runs on.
    for (const char* sql : statements) {
        Result<int64_t> run = SqlExecute(folder, W1251(sql));
        ASSERT_TRUE(run.ok()) << sql << ": " << Win1251ToUtf8(run.status().message());
    }
}

// The column of the grid that shows the field.
int ColumnOf(TfSearchCad& dialog, const char* field) {
    // The cast holds as long as the grid's model is a DataSetModel. A field the grid does not show
    // gives -1.
    auto* model = static_cast<DataSetModel*>(dialog.Grid->model());
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->ColumnField(c)->FieldName() == field) return c;
    return -1;
}

class SearchCadPlans : public SearchCad {
protected:
    void SetUp() override {
        SearchCad::SetUp();
        // The date format is set on the engine before the inserts, whose dates are written in it.
        Engine().DateSeparator = '.';
        Engine().DateFormatText = "dd.mm.yyyy";
        // Plan 2 has the latest date, while 1 and 3 share one, so a search by date alone has two
        // candidates.
        RunSql(dir.Folder(),
               {"INSERT INTO '44149np.dbf' (PLAN, NAME, ZAPN, ZAPD) VALUES (1, 'P1', 'RD-12', '05.03.2020')",
                "INSERT INTO '44149np.dbf' (PLAN, NAME, ZAPN, ZAPD) VALUES (2, 'P2', 'RD-13', '01.02.2021')",
                "INSERT INTO '44149np.dbf' (PLAN, NAME, ZAPN, ZAPD) VALUES (3, 'P3', 'ZAP-1', '05.03.2020')"});
    }
    // Reads the shared query, which is open only while a dialog for the plans exists.
    int Plan() { return data->qPlanove.FieldByName("PLAN").AsInteger(); }
};

TEST_F(SearchCadPlans, OpensOnThePlanAskedForNewestOrderFirst) {
    {
        TfSearchCad dialog(nullptr, 28, doc.get(), *data, "3");
        EXPECT_TRUE(dialog.windowTitle().startsWith("Номенклатура планове и заповеди за - "));
        EXPECT_EQ(dialog.CodeEdit->toolTip(), "Номер на заповед");
        EXPECT_EQ(dialog.NameEdit->toolTip(), "Дата на заповед");
        EXPECT_EQ(dialog.Status->currentMessage(), "Брой записи : 3");
        EXPECT_EQ(Plan(), 3);
        // The dialog opened on plan 3, but the first row is 2, dated 01.02.2021. OK then takes the
        // row the query is on now, not the one asked for at the start.
        data->qPlanove.First();
        EXPECT_EQ(Plan(), 2);
        dialog.OkButton->click();
        EXPECT_EQ(dialog.ChosenCode(), "2");
    }
    EXPECT_FALSE(data->qPlanove.Active());
}

TEST_F(SearchCadPlans, FindsByOrderNumberAndDate) {
    TfSearchCad dialog(nullptr, 28, doc.get(), *data);
    struct Case {
        const char* number;
        const char* date;
        int plan; // 0: none found
    };
    // The number is matched as a prefix regardless of case. The date alone gives plan 1, the first
    // of two; adding "zap" gives 3. "rd-13" with 05.03.2020 fits no single plan, though each part
    // fits one.
    for (const Case c : {Case{"rd-13", "", 2}, Case{"", "05.03.2020", 1}, Case{"zap", "05.03.2020", 3},
                         Case{"RD", "01.02.2021", 2}, Case{"rd-13", "05.03.2020", 0}, Case{"x' or '1'='1", "", 0}}) {
        const size_t asked = dialogs.asked.size();
        dialog.CodeEdit->setText(QString::fromUtf8(c.number));
        dialog.NameEdit->setText(QString::fromUtf8(c.date));
        dialog.Search();
        if (c.plan != 0) {
            EXPECT_EQ(Plan(), c.plan) << c.number << "/" << c.date;
            EXPECT_EQ(dialogs.asked.size(), asked) << c.number << "/" << c.date;
        } else {
            ASSERT_EQ(dialogs.asked.size(), asked + 1) << c.number;
            EXPECT_EQ(test::DialogTexts(dialogs).back(), "Няма намерени записи");
        }
    }
    // A text already listed keeps its place.
    ASSERT_GE(NameHistory().Entries().size(), 2u);
    // 05.03.2020 was searched again after 01.02.2021 but did not move to the front, and the empty
    // date of the last case was not added.
    EXPECT_EQ(NameHistory().Entries()[0], "01.02.2021");
    EXPECT_EQ(NameHistory().Entries()[1], "05.03.2020");
}

TEST_F(SearchCadPlans, TheDateFieldTakesDatesOfTheProgramsFormat) {
    TfSearchCad dialog(nullptr, 28, doc.get(), *data);
    // Day and month are padded to two digits. The refused texts are a different order of parts, a
    // day February does not have, and a month in words.
    dialog.NameEdit->setText("5.3.2020");
    EXPECT_TRUE(dialog.CheckDateField());
    EXPECT_EQ(dialog.NameEdit->text(), "05.03.2020");
    for (const char* bad : {"2020-03-05", "31.02.2020", "5 март"}) {
        dialog.NameEdit->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(dialog.CheckDateField()) << bad;
        EXPECT_EQ(test::DialogTexts(dialogs).back(), "Моля въведете валидна дата във формата dd.mm.yyyy") << bad;
    }
    // Letters never reach the field.
    dialog.NameEdit->clear();
    // Key events pass through the field's filter, which setText bypasses; that is why the loop
    // above could put letters in.
    QTest::keyClicks(dialog.NameEdit, "1a.2");
    EXPECT_EQ(dialog.NameEdit->text(), "1.2");
}

TEST_F(SearchCadPlans, AColumnTitleSortsUpThenDown) {
    TfSearchCad dialog(nullptr, 28, doc.get(), *data);
    const int plan = ColumnOf(dialog, "PLAN");
    ASSERT_GE(plan, 0);
    dialog.SortBy(plan);
    data->qPlanove.First();
    EXPECT_EQ(Plan(), 1);
    // The second call on the same column reverses the order, so plan 3 comes first.
    dialog.SortBy(plan);
    data->qPlanove.First();
    EXPECT_EQ(Plan(), 3);
    // The issuer's name is no column of the file: the order stays.
    dialog.SortBy(ColumnOf(dialog, "izdname"));
    data->qPlanove.First();
    EXPECT_EQ(Plan(), 3);
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
}

TEST_F(SearchCad, CodesInUseMayNotBeDeleted) {
    // Each statement puts a code to use in one place: a parcel's street, locality and plan, an
    // issuer in ot and another in np, and a second person number in EGN1.
    RunSql(dir.Folder(),
           {"UPDATE '44149ke.dbf' SET NOMUL='   12', MES=12, PLAN=7 WHERE NOMKE=12034500",
            "UPDATE '44149ke.dbf' SET PLAN=8 WHERE NOMKE=12034501", "UPDATE '44149ot.dbf' SET IZ=4 WHERE EGN='100'",
            "UPDATE '44149so.dbf' SET EGN1='555' WHERE EGN='300'",
            "INSERT INTO '44149np.dbf' (PLAN, NAME, IZD) VALUES (1, 'P1', 6)"});
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    struct Case {
        int kind;
        const char* code;
        bool deletable;
    };
    // Codes without a user may go, and so may any code of the unknown kind 9. Plan 8 is used only
    // by row 12034501, which this check does not count, while the check by list name below does.
    for (const Case c : {Case{1, "12", false}, Case{1, "13", true}, Case{2, "12", false}, Case{2, "0", true},
                         Case{2, "13", true}, Case{3, "4", false}, Case{3, "6", false}, Case{3, "5", true},
                         Case{4, "7", false}, Case{4, "8", true}, Case{5, "100", false}, Case{5, "555", false},
                         Case{5, "4711", true}, Case{5, "x' or '1'='1", true}, Case{9, "12", true}})
        EXPECT_EQ(dialog.CanDELETE1(c.kind, c.code), c.deletable) << c.kind << " " << c.code;
    struct ListCase {
        const char* list;
        const char* code;
        bool deletable;
    };
    // Buildings count for the plans here.
    for (const ListCase c :
         {ListCase{"tNomUl", "12", false}, ListCase{"tNomUl", "13", true}, ListCase{"tNomPlanove", "8", false},
          ListCase{"tNomME", "12", false}, ListCase{"tNomIz", "6", false}, ListCase{"tNomIz", "5", true},
          ListCase{"tFizIUridLica", "555", false}, ListCase{"tFizIUridLica", "4711", true},
          ListCase{"tNdok", "1", true}})
        EXPECT_EQ(dialog.CanDELETE(c.list, c.code), c.deletable) << c.list << " " << c.code;
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
}

TEST_F(SearchCad, NewNamesAreTestedAgainstTheirLists) {
    RunSql(dir.Folder(),
           {"INSERT INTO '44149nu.dbf' (NOMUL, IME, VID, EKNM) VALUES ('   12', 'Витоша', 'ул.', '44149')",
            "INSERT INTO '44149iz.dbf' (COD, IME) VALUES (4, 'Община')"});
    // The new rows were written by SQL, so both lists are reloaded before the names are compared
    // with them.
    ASSERT_TRUE(data->tNomUl.Refresh().ok());
    ASSERT_TRUE(data->tNomIz.Refresh().ok());
    TfSearchCad dialog(nullptr, 6, doc.get(), *data);
    EXPECT_TRUE(dialog.TestMesName("Герена")); // no localities yet
    EXPECT_TRUE(dialog.TestUlName("Витоша", "11111"));
    EXPECT_TRUE(dialog.TestIzName("Общ"));
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
    // Outer spaces and letter case do not make a name new: it is trimmed and put in capitals, as
    // the message shows.
    EXPECT_FALSE(dialog.TestUlName(W1251(" витоша "), "44149"));
    EXPECT_FALSE(dialog.TestIzName(W1251("ОБЩИНА")));
    EXPECT_EQ(test::DialogTexts(dialogs),
              (std::vector<std::string>{"Съществува улица със същото име ВИТОША", "Съществува такъв издател ОБЩИНА"}));
}

TEST_F(SearchCad, HistoryListsOfferTheTextsSearchedBefore) {
    // The histories are shared by all dialogs and keep entries from earlier tests, which would
    // upset the counts below.
    CodeHistory().Clear();
    NameHistory().Clear();
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    for (const char* code : {"30", "20", "30"}) {
        dialog.CodeEdit->setText(code);
        dialog.Search();
    }
    dialog.ShowHistory(true);
    // Three searches leave two entries: the repeated "30" keeps its place behind "20" instead of
    // being listed twice.
    ASSERT_EQ(dialog.HistoryList->count(), 2);
    EXPECT_EQ(dialog.HistoryList->item(0)->text(), "20");
    EXPECT_EQ(dialog.HistoryList->item(1)->text(), "30");
    dialog.CodeEdit->clear();
    emit dialog.HistoryList->itemClicked(dialog.HistoryList->item(1));
    EXPECT_EQ(dialog.CodeEdit->text(), "30");
    EXPECT_FALSE(dialog.HistoryList->isVisible());
    dialog.ShowHistory(false);
    // The name box stayed empty in each search, and empty texts are not recorded.
    EXPECT_EQ(dialog.HistoryList->count(), 0);
}

TEST_F(SearchCad, TheLandUseQueryIsSortedByAColumnAndPutBackInCodeOrder) {
    const std::filesystem::path prog = dir.path / "prog";
    std::filesystem::create_directories(prog);
    // The rows are written with 2100 before 1000, so finding 1000 first shows the query's code
    // order and not the order of the file.
    test::MakeDbf(prog / "NNTP.DBF", {DbfFieldDef{"NTP", 'C', 4}, DbfFieldDef{"NAME", 'C', 40}},
                  {{std::string("2100"), W1251("Нива")}, {std::string("1000"), W1251("Язовир")}});
    _dmNom = std::make_unique<T_dmNom>();
    // A component of another type makes this cast throw, which ends the test at once.
    tquery& q = dynamic_cast<tquery&>(*_dmNom->Component("qNNtp"));
    q.SetDatabaseName(prog.string() + "/");
    ASSERT_TRUE(q.Open().ok());
    {
        TfSearchCad dialog(nullptr, 1, doc.get(), *data);
        EXPECT_EQ(q.FieldByName("NTP").AsString(), "1000");
        // By name "Нива" comes before "Язовир", so 2100 moves ahead of 1000.
        dialog.SortBy(ColumnOf(dialog, "NAME"));
        q.First();
        EXPECT_EQ(q.FieldByName("NTP").AsString(), "2100");
        // Search finds nothing in a query list.
        dialog.CodeEdit->setText("1000");
        dialog.Search();
        EXPECT_EQ(q.FieldByName("NTP").AsString(), "2100");
        dialog.OkButton->click();
        EXPECT_EQ(dialog.ChosenCode(), "2100");
    }
    // The dialog is gone by now and has to have returned the shared query to code order.
    q.First();
    EXPECT_EQ(q.FieldByName("NTP").AsString(), "1000");
    EXPECT_EQ(test::DialogTexts(dialogs), std::vector<std::string>{});
    // q refers into this object and must not be used afterwards. The reset comes before the
    // fixture removes the folder with the list file.
    _dmNom.reset();
}

} // namespace
