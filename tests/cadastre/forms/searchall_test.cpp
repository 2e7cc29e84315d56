// The parcel search offscreen: the fixture's cadastral map attached to a forest map built
// in code.
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/searchall.h"
#include "core/qt/uitext.h"
#include "db/cadastre/cadident.h"
#include "db/codes/dmnom.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "platform/sql/sqlquery.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/messages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <filesystem>

using namespace qm;

namespace {

// Drives the parcel search form without a user: a test fills its boxes, calls Search() and
// compares the rows, the count label, the buttons and the messages collected in dialogs. SetUp
// takes the cadastral map out of the base fixture and hangs it on a forest map, which the form
// receives. Found reads the outcome from one of two queries, depending on whether the search made
// a view file. A derived fixture adds code lists and coded parcels for the grid tests, and a plain
// test covers the key filter of the code boxes.
class SearchAll : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        forest = std::make_unique<tafile>(nullptr);
        forest->CadFiles = std::make_unique<tafilecs>();
        // After the release doc is empty and no longer deletes the map, so tests here reach it
        // through cad.
        cad = doc.release();
        cad->Forest = forest.get();
        // The cast relies on the tafilecs stored in CadFiles just above. A failed assertion in
        // SetUp keeps the test body from running without an attached map.
        ASSERT_TRUE(static_cast<tafilecs*>(forest->CadFiles.get())->Insert(cad));
    }
    void TearDown() override {
        // Reverse of SetUp: the forest map was built on top of the base fixture, so it goes before
        // the base cleans up.
        forest.reset();
        CardWorld::TearDown();
    }
    std::vector<int64_t> Found(TfSearchALL& form) {
        std::vector<int64_t> out;
        // An empty view file name means the result is in Query1; with a view file it is in Query2.
        // Numbers are collected in cursor order, so comparing them checks the sorting too, and the
        // cursor is left at the end.
        tquery& q = form.ViewFile().empty() ? form.Query1() : form.Query2();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName("NOMKE").AsLargeInt());
        return out;
    }
    std::unique_ptr<tafile> forest;
    // Does not own the map. It lets a test alter the attached map before the form is made.
    tafilec* cad = nullptr;
};

TEST_F(SearchAll, EmptyBoxesListEveryParcelInNumberOrder) {
    TfSearchALL form(nullptr, *data, *forest);
    EXPECT_EQ(form.ComboBox4->count(), 1);
    ASSERT_TRUE(form.Search());
    // The expected numbers are the parcel number with its second part times 100: 12.345 is
    // 12034500. The territory's table also has a row 12034501, which must not be listed.
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034500, 12034600, 12034700, 13010000}));
    EXPECT_EQ(form.CountLabel->text(), "Намерени са 4 записа");
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    EXPECT_TRUE(form.ViewFile().empty());
}

TEST_F(SearchAll, NumberRangeAndKindOfData) {
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit1->setText("12.346");
    // Equal bounds must still find the parcel, so both ends of the range are inclusive.
    form.Edit2->setText("12.346");
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034600}));
    EXPECT_EQ(form.CountLabel->text(), "Намерен e 1 запис");
    // With the lower box empty the range runs from the start up to 12.346, which admits 12.345 and
    // 12.346. The kind then drops 12.346, leaving 12034500.
    form.Edit1->clear();
    form.Edit2->setText("12.346");
    form.ComboBox1->setCurrentText(QStringLiteral("Нормални"));
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034500}));
}

TEST_F(SearchAll, QuotesInBoxesStayText) {
    TfSearchALL form(nullptr, *data, *forest);
    // Were this text spliced into the condition as SQL, its second half would be true for each row
    // and all four parcels would come back. As a plain value it matches none.
    form.Edit9->setText("5' or '1'='1");
    ASSERT_TRUE(form.Search());
    EXPECT_TRUE(Found(form).empty());
    EXPECT_EQ(form.CountLabel->text(), "Намерени са 0 записа");
    EXPECT_FALSE(form.BitBtn3->isEnabled());
}

TEST_F(SearchAll, AFailingQueryIsShownAndLeavesNoViewFile) {
    // The map's folder without the territory's tables: the view's query cannot open.
    std::filesystem::create_directories(dir.path / "empty");
    cad->FileName = (dir.path / "empty" / "cad.A").string();
    TfSearchALL form(nullptr, *data, *forest);
    // A value in this box sends the search through the view file, the route whose query is meant
    // to fail here.
    form.Edit33->setText("7");
    EXPECT_FALSE(form.Search());
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    // rfind with position 0 tests only the beginning of the message; what follows the first line
    // is left open.
    EXPECT_EQ(test::DialogTexts(dialogs)[0].rfind("Грешка при търсене на имоти.\n", 0), 0u);
    EXPECT_TRUE(form.ViewFile().empty());
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    // The form is never shown, so isVisible() would be false in any case. isVisibleTo tells
    // whether the label itself was hidden.
    EXPECT_FALSE(form.CountLabel->isVisibleTo(&form));
}

TEST_F(SearchAll, AnUnreadableNumberIsSaid) {
    TfSearchALL form(nullptr, *data, *forest);
    // The second part of the number is missing after the dot. The message has to name the box and
    // repeat the text as typed.
    form.Edit1->setText("12.");
    EXPECT_FALSE(form.Search());
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "Невалиден номер в полето \"Oт номер\": 12.");
}

TEST_F(SearchAll, WithoutAttachedMapsTheFormDoesNotOpen) {
    // A forest map of its own is needed, because the fixture's already has a cadastral map
    // attached.
    tafile bare(nullptr);
    ShowParcelSearch(nullptr, *data, bare);
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{"Нямате заредени данни от кадастъра"}));
}

} // namespace

namespace {

TEST_F(SearchAll, StreetAndLocalityBoxesShowTheirNames) {
    {
        // The block ends the direct access to the tables before the list is refreshed. The street
        // code is stored right-aligned in five characters.
        tcadtables t;
        t.Make("44149", dir.Folder());
        t.nu->PutUlica({"   12", W1251("Витоша"), W1251("ул."), "44149", ""});
        t.Free();
    }
    ASSERT_TRUE(data->tNomUl.Refresh().ok());
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit8->setText("12");
    // setText does not emit editingFinished, so the test emits it to run the lookup. The form pads
    // "12" to "   12", the form in which the code is stored.
    emit form.Edit8->editingFinished();
    EXPECT_EQ(form.Edit8->text(), "   12");
    EXPECT_EQ(form.Edit16->text(), "ул.\"Витоша\"");
    // An unknown code has to clear the name, or the box would go on showing the street of the
    // previous code.
    form.Edit8->setText("99");
    emit form.Edit8->editingFinished();
    EXPECT_EQ(form.Edit16->text(), "");
}

} // namespace

namespace {

// The nomenclature lists of the program folder and the territory's localities and streets,
// with codes for 12.345 and codes no list has for 12.346.
class SearchAllNames : public SearchAll {
protected:
    // Builds in dependency order: the base territory, the list files, the opened lists, then the
    // rows using their codes. The refresh comes last because the SQL writes to the tables apart
    // from the already loaded lists.
    void SetUp() override {
        SearchAll::SetUp();
        const std::filesystem::path prog = dir.path / "prog";
        std::filesystem::create_directories(prog);
        using F = DbfFieldDef;
        test::MakeDbf(prog / "NNTP.DBF", {F{"NTP", 'C', 4}, F{"NAME", 'C', 40}},
                      {{std::string("2100"), W1251("Нива")}});
        test::MakeDbf(prog / "NNTPNEW.DBF", {F{"NTP", 'C', 4}, F{"NAME", 'C', 40}},
                      {{std::string("2110"), W1251("Нива нова")}});
        test::MakeDbf(prog / "NVT.DBF", {F{"VT", 'N', 2}, F{"NAME", 'C', 30}}, {{2.0, W1251("Земеделска")}});
        test::MakeDbf(prog / "Nvtnew.DBF", {F{"VT", 'N', 2}, F{"NAME", 'C', 30}}, {{3.0, W1251("Урбанизирана")}});
        test::MakeDbf(prog / "NVS.DBF", {F{"VS", 'C', 2}, F{"NAME", 'C', 30}}, {{std::string(" 5"), W1251("Частна")}});
        test::MakeDbf(prog / "NZEM.DBF", {F{"NOMER", 'N', 2}, F{"NAME", 'C', 30}}, {{3.0, W1251("В стари граници")}});
        // A global that the forms read their lists from; TearDown has to reset it, or it would
        // outlive the files in this test's folder.
        _dmNom = std::make_unique<T_dmNom>();
        for (const char* list : {"tNntp", "tNntpnew", "tNVT", "tNvtnew", "tNVS", "tNzem"}) {
            ttable* t = _dmNom->Table(list);
            ASSERT_TRUE(t) << list;
            t->SetDatabaseName(prog.string() + "/");
            ASSERT_TRUE(t->Open().ok()) << list;
        }
        const std::string folder = dir.Folder();
        for (const char* sql :
             {"INSERT INTO '44149me.dbf' (MES, IME) VALUES (12, 'Герена')",
              "INSERT INTO '44149nu.dbf' (NOMUL, IME, VID, EKNM) VALUES ('   12', 'Витоша', 'ул.', '44149')",
              "UPDATE '44149ke.dbf' SET NTP='2100', NTPNEW='2110', VT='2', VTNEW='3', VS=' 5', WAST=3, MES=12, "
              "NOMUL='   12', NOM='7' WHERE NOMKE=12034500",
              "UPDATE '44149ke.dbf' SET NTP='9999', NTPNEW='9999', VT='7', VTNEW='8', VS=' 9', WAST=8, MES=99, "
              "NOMUL='   99' WHERE NOMKE=12034600",
              "INSERT INTO '44149im.dbf' (NOMKE, PARCEL, KW) VALUES (12034500, '7', '15')",
              "INSERT INTO '44149im.dbf' (NOMKE, PARCEL, KW) VALUES (12034600, '7', '16')"}) {
            // The statements are UTF-8 literals while the tables hold Windows-1251, hence the
            // conversion in, and back again for the failure text.
            Result<int64_t> run = SqlExecute(folder, W1251(sql));
            ASSERT_TRUE(run.ok()) << sql << ": " << Win1251ToUtf8(run.status().message());
        }
        ASSERT_TRUE(data->tNomME.Refresh().ok());
        ASSERT_TRUE(data->tNomUl.Refresh().ok());
    }
    void TearDown() override {
        _dmNom.reset();
        SearchAll::TearDown();
    }
    // The grid's captions and the texts of the row of the number, column by column.
    static std::vector<QString> Captions(TfSearchALL& form) {
        std::vector<QString> out;
        const QAbstractItemModel* m = form.DBGrid1->model();
        for (int c = 0; c < m->columnCount(); ++c)
            out.push_back(m->headerData(c, Qt::Horizontal).toString());
        return out;
    }
    // Finds the row by the formatted number in column 0 and returns the displayed texts. A number
    // not in the grid gives an empty vector, so callers assert the size before using begin() + 2
    // or an index.
    static std::vector<QString> Row(TfSearchALL& form, int64_t nomke) {
        const QAbstractItemModel* m = form.DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            std::vector<QString> out;
            for (int c = 0; c < m->columnCount(); ++c)
                out.push_back(m->index(r, c).data().toString());
            if (out[0] == QString::fromStdString(FormatCadId(0, true, nomke))) return out;
        }
        return {};
    }
};

TEST_F(SearchAllNames, TheParcelGridShowsTheNamesOfTheCodes) {
    TfSearchALL form(nullptr, *data, *forest);
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Captions(form), (std::vector<QString>{"Номер на имот", "Площ в кв. м", "Адрес", "НТП", "Ново НТП",
                                                    "Вид територия", "Нов начин на тр. ползв.", "Име на местност",
                                                    "Вид собственост", "Начин на възст.", "Тип на данните"}));
    const std::vector<QString> named = Row(form, 12034500);
    ASSERT_EQ(named.size(), 11u);
    // Skips number and area and compares the nine other columns. The address joins the street name
    // with NOM, here 7.
    EXPECT_EQ(std::vector<QString>(named.begin() + 2, named.end()),
              (std::vector<QString>{"ул.\"Витоша\" № 7", "Нива", "Нива нова", "Земеделска", "Урбанизирана", "Герена",
                                    "Частна", "В стари граници", "Нормални"}));
    // Codes no list has: empty names, the address without a street.
    const std::vector<QString> unnamed = Row(form, 12034600);
    ASSERT_EQ(unnamed.size(), 11u);
    EXPECT_EQ(std::vector<QString>(unnamed.begin() + 2, unnamed.end()),
              (std::vector<QString>{"", "", "", "", "", "", "", "", "Проектни"}));
    tquery& q = form.Query1();
    ASSERT_TRUE(q.Locate("NOMKE", {12034500.0}));
    // The query's own field has the street without "№ 7"; the house number is added only in the
    // address column.
    EXPECT_EQ(q.FieldByName("ulname").AsString(), W1251("ул.\"Витоша\""));
}

TEST_F(SearchAllNames, TheOldPlanGridShowsTheLandUseCodeAndTheOldParcel) {
    TfSearchALL form(nullptr, *data, *forest);
    // Both parcels have '7' as PARCEL in the im table, so both are found and KW tells them apart:
    // 15 and 16.
    form.Edit33->setText("7");
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Captions(form),
              (std::vector<QString>{"Номер", "Площ", "Адрес", "НТП", "Нов НТП", "Вид територия", "Предназначение",
                                    "Местност", "Вид собственост", "Начин на възстановяване", "Тип на данните",
                                    "Стар парцел", "Стар квартал"}));
    const std::vector<QString> named = Row(form, 12034500);
    ASSERT_EQ(named.size(), 13u);
    EXPECT_EQ(std::vector<QString>(named.begin() + 2, named.end()),
              (std::vector<QString>{"ул.\"Витоша\" № 7", "2100", "Нива нова", "Земеделска", "Урбанизирана", "Герена",
                                    "Частна", "В стари граници", "Нормални", "7", "15"}));
    const std::vector<QString> unnamed = Row(form, 12034600);
    ASSERT_EQ(unnamed.size(), 13u);
    // The row stores NTP 9999, yet the cell is blank: this column shows a code only when the list
    // has it, as with 2100 above.
    EXPECT_EQ(unnamed[3], "");
    EXPECT_EQ(unnamed[12], "16");
}

TEST(ParcelCodeBoxKeys, DigitsAndEditingKeysPassEverythingElseIsRefused) {
    enum Outcome { Pass, Next, Refuse };
    struct Case {
        char key;
        bool blank; // the street box
        Outcome outcome;
    };
    for (const Case c :
         {Case{'0', false, Pass}, Case{'9', false, Pass}, Case{KeyBackspace, false, Pass}, Case{KeyEsc, false, Pass},
          Case{'\0', false, Pass}, Case{KeyEnter, false, Next}, Case{' ', true, Pass}, Case{' ', false, Refuse},
          Case{'a', true, Refuse}, Case{'.', false, Refuse}, Case{'-', true, Refuse}, Case{'\xE0', false, Refuse}}) {
        // A passed key comes back unchanged; Enter and refused keys come back as '\0', so neither
        // reaches the box. Space depends on the last argument alone, and '\xE0' stands for a byte
        // beyond ASCII.
        const KeyFilterAction a = ParcelCodeBoxKey(c.key, false, c.blank);
        EXPECT_EQ(a.reject, c.outcome == Refuse) << int(c.key);
        EXPECT_EQ(a.nextControl, c.outcome == Next) << int(c.key);
        EXPECT_EQ(a.key, c.outcome == Pass ? c.key : '\0') << int(c.key);
        if (c.outcome == Refuse) {
            EXPECT_EQ(a.message, W1251("Полето не може да садържа стойности букви или символи!"));
        }
    }
    // Ctrl lets the clipboard keys through.
    EXPECT_FALSE(ParcelCodeBoxKey('v', true, false).reject);
}

TEST_F(SearchAll, CodeBoxesRefuseLettersAndEnterFollowsTheFormsOrder) {
    TfSearchALL form(nullptr, *data, *forest);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus and key events need an active window, so the test stops here if the form does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ed1->setFocus();
    // The "a" is dropped and typing goes on, leaving "21" with exactly one message and one beep.
    // The street box further down accepts a space.
    QTest::keyClicks(form.ed1, "2a1");
    EXPECT_EQ(form.ed1->text(), "21");
    EXPECT_EQ(test::DialogTexts(dialogs),
              (std::vector<std::string>{"Полето не може да садържа стойности букви или символи!"}));
    EXPECT_EQ(dialogs.beeps, 1);
    QTest::keyClicks(form.Edit8, "1 2");
    EXPECT_EQ(form.Edit8->text(), "1 2");
    // Enter: "Вид на собств." goes to "Начин на възст.", "Начин на възст." past the locality
    // to "Улица", "Номер" to "Стар пл. номер".
    const std::pair<QLineEdit*, QLineEdit*> moves[] = {{form.ed1, form.ed2},     {form.Edit5, form.Edit6},
                                                       {form.Edit6, form.Edit8}, {form.ed3, form.Edit8},
                                                       {form.Edit8, form.Edit9}, {form.Edit9, form.Edit7}};
    for (const auto& [from, to] : moves) {
        // Focus is set anew for each pair, so one wrong move does not upset the next.
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
    }
    form.close();
}

} // namespace
