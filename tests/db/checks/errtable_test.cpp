/*
 * Tests the records that describe errors and the DBF table that stores them. Most cases need no
 * file: a terrrec is built in memory and its caption, title or message is compared with the
 * expected text, some of which takes in a field name looked up by table and field number. The last
 * cases write records through Terrdbfile into a temporary folder and read them back, with the
 * open-table cache made before each test and freed after it.
 */
#include "db/checks/errtable.h"

#include "db/checks/zemfields.h"
#include "db/tables/dbfcache.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "tests/support/errtablerows.h"
#include "tests/support/messages.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;

namespace {

// Results are Win1251 while the literals here are UTF-8, so a text is converted before it is
// compared.
std::string U(const std::string& w1251) {
    return Win1251ToUtf8(w1251);
}

// The fixed arguments reappear in the expected messages: 7 as the row in "в ред 7", "    3" and "
// 2     " as the second compartment and sub-compartment.
terrrec Rec(int32_t code, int32_t table = 0, int32_t ipara = 0, double rpara = 0, int32_t nom = 0) {
    return terrrec(code, "   12", "  1     ", 7, table, ipara, rpara, nom, "    3", "  2     ");
}

TEST(ErrRec, InitCutsTextsToTheirWidths) {
    const terrrec r(5, "1234567", "123456789", 0, 0, 0, 0, 0, "abcdefg", "abcdefghij");
    EXPECT_EQ(r.otdel, "12345");
    EXPECT_EQ(r.pod, "12345678");
    EXPECT_EQ(r.otdel1, "abcde");
    EXPECT_EQ(r.pod1, "abcdefgh");
}

TEST(ErrRec, GroupCaptions) {
    // Codes 100 and 199 probe the ends of one group. At 200 the table number decides, and table 9
    // yields ten blanks.
    struct {
        int32_t code, table;
        const char* text;
    } cases[] = {{99, 0, "Заглавие  "}, {100, 0, "Графика   "}, {199, 0, "Графика   "},
                 {200, 7, "CONTROL "},  {200, 3, "PODOTDELI "}, {250, 9, "          "}};
    for (const auto& c : cases)
        EXPECT_EQ(U(Rec(c.code, c.table).GroupText()), c.text) << c.code << "/" << c.table;
}

TEST(ErrRec, TitlesAndMessages) {
    EXPECT_EQ(U(Rec(500).TitleText()), "Грешка код 500");
    EXPECT_EQ(U(Rec(10).MessageText()), U(Rec(10).TitleText()));
    // ipara carries the version in hundredths, so 123 prints as 1.23.
    EXPECT_EQ(U(Rec(1, 0, 123).MessageText()), "Грешна версия на файла 1.23");
    EXPECT_EQ(U(Rec(106, 0, 42).MessageText()), "Грешнa страна           42");
    EXPECT_EQ(U(Rec(111).MessageText()), "Пресичане с подотдел     3/2");
    EXPECT_EQ(U(Rec(112, 0, 17).MessageText()), "Отворен контур с номер 17");
    // Areas read as the table holds them (rpara has two decimals): a half goes away from zero.
    EXPECT_EQ(U(Rec(116, 0, 0, 31.25).MessageText()), "Голям подотдел     31.3 xa.");
    EXPECT_EQ(U(Rec(116, 0, 0, 105.05).MessageText()), "Голям подотдел    105.1 xa.");
    EXPECT_EQ(U(Rec(208).MessageText()), "Липсва код на отдел        в ред 7 подотдел 1");
    // The two areas differ in unit: rpara is in hectares and rounds from 12.34 to 12.3, ipara is
    // in tenths, so 122 prints as 12.2.
    EXPECT_EQ(U(Rec(222, 0, 122, 12.34).MessageText()),
              "Разлика м/у площта по графика     12.3 ха. и площта от проекта -     12.2ха.");
    EXPECT_EQ(U(Rec(222, 0, 51, 5.05).MessageText()),
              "Разлика м/у площта по графика      5.1 ха. и площта от проекта -      5.1ха.");
    // A figure a check computed reads as its stored row will: 40.15 + 0.30 is the double
    // 40.4499..., which the table holds as 40.45.
    EXPECT_EQ(U(Rec(222, 0, 405, 40.15 + 0.30).MessageText()),
              "Разлика м/у площта по графика     40.5 ха. и площта от проекта -     40.5ха.");
    EXPECT_EQ(U(Rec(116, 0, 0, 0.35 + 100.1).MessageText()), "Голям подотдел    100.5 xa.");
    // Code 110 rounds 1234.4 to whole square metres and inserts pod1 with its padding as the
    // control block's area.
    EXPECT_EQ(U(Rec(110, 0, 5, 1234.4).MessageText()),
              "Разлика м/у площта по графика     1234 кв.м и площта в контролния блок   2      кв.м. за контур 5");
}

TEST(ErrRec, FieldMessagesNameTheExchangeField) {
    // table and nom together select the field name: field 5 of table 4 here.
    EXPECT_EQ(U(Rec(201, 4, 0, 0, 5).MessageText()), "Липсващо поле стопански лист");
    EXPECT_EQ(U(Rec(213, 3, 0, 0, 4).MessageText()), "Грешна стойност за PODOTDEL    ");
    EXPECT_EQ(U(Rec(221, 9, 0, 0, 1).MessageText()), "Липсваща стойност за             ");
}

TEST(ZemFields, NamesPaddedToTwelve) {
    EXPECT_EQ(ZemFieldName(3, 1), "IDENT       ");
    EXPECT_EQ(U(ZemFieldName(4, 49)), "площ за почвоподготовка_1"); // longer: not cut
    EXPECT_EQ(ZemFieldName(4, 24), "STONY       ");
    EXPECT_EQ(ZemFieldName(6, 9), W1251("схема       "));
    EXPECT_EQ(ZemFieldName(0, 1), std::string(12, ' '));
    EXPECT_EQ(ZemFieldName(2, 4), std::string(12, ' '));
    EXPECT_EQ(ZemFieldCount(4), 67);
    EXPECT_EQ(ZemFieldCount(5), 21);
}

class ErrTable : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDbfCache();
        SetDbReportHook(test::CollectDbReports(reports, test::ReportText::Win1251));
    }
    // A test's table is local to its body, so it is destroyed before the cache is freed. The hook
    // writes into reports and is removed while that member still exists.
    void TearDown() override {
        FreeDbfCache();
        SetDbReportHook({});
    }
    static std::vector<terrrec> Rows(Terrdbfile& table) { return test::ErrorRows(table); }

    test::TempDir dir;
    std::vector<std::string> reports;
};

TEST_F(ErrTable, NamedAfterTheMapAndRoundTripsRecords) {
    Terrdbfile table;
    table.Init(dir.Folder() + "north.A");
    // The name is the map's without its extension plus "er": north.A gives norther.DBF.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "norther.DBF"));
    table.Add(terrrec(222, "   12", W1251("  1а    "), 0, 3, 122, 12.34, 4, "    5", W1251("  2б    ")));
    table.Add(Rec(112, 0, 9));
    const std::vector<terrrec> rows = Rows(table);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, 222);
    EXPECT_EQ(rows[0].otdel, "   12");
    // Trailing blanks are lost on the way through the table, leading ones stay: eight characters
    // went in, four come back.
    EXPECT_EQ(rows[0].pod, W1251("  1а"));
    EXPECT_EQ(rows[0].table, 3);
    EXPECT_EQ(rows[0].ipara, 122);
    EXPECT_DOUBLE_EQ(rows[0].rpara, 12.34);
    EXPECT_EQ(rows[0].nom, 4);
    EXPECT_EQ(rows[0].otdel1, "    5");
    EXPECT_EQ(rows[0].pod1, W1251("  2б"));
    EXPECT_EQ(rows[1].ipara, 9);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ErrTable, DeleteCodeRemovesOnlyThatCode) {
    Terrdbfile table;
    table.Init(dir.Folder() + "map.A");
    // The two adjacent 111 rows at the end would expose a loop that skips the row after a deleted
    // one.
    for (int32_t code : {111, 112, 111, 111})
        table.Add(Rec(code));
    table.DeleteCode(111);
    const std::vector<terrrec> rows = Rows(table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, 112);
}

} // namespace
