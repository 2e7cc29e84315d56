// The nomenclature lists: enabling, the national-list search, and the project's own lists.
#include "forest/nomlists.h"

#include "tests/forest/forestfixture.h"

using namespace qm;
using namespace qm::test;

namespace {

class NomLists : public ForestFixture {};

TEST_F(NomLists, EnablingMatrix) {
    // New, Edit, Delete, Print, Renumber, OK, Cancel.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "0001111"},  {1, "1111111"},  {2, "0001011"},  {10, "0001011"}, {11, "1111111"},
        {12, "0001111"}, {13, "0001011"}, {15, "0001011"}, {16, "1111111"}, {34, "1111111"},
    };
    // Each expected string has one digit per action in enum order. List 2 with "0001011" allows
    // Print, OK and Cancel, and bars New, Edit, Delete and Renumber. A new action in the enum
    // lengthens the built string and fails every case.
    for (const auto& [list, expected] : cases) {
        std::string got;
        for (int a = naNew; a < naCount; ++a)
            got += NomActionEnabled(list, tnomaction(a)) ? '1' : '0';
        EXPECT_EQ(got, expected) << "list " << list;
    }
    EXPECT_EQ(Win1251ToUtf8(NomListCaption(1)), "Избор на горско-стопански участъци");
    // A number without a list gives a null pointer, so callers must check before using the result.
    EXPECT_EQ(NomList(35), nullptr);
}

TEST_F(NomLists, NationalSearchByCodeAndName) {
    // The higher code is inserted first, so that the answer 44011 below cannot come from being the
    // first of the two in the file.
    for (const char* code : {"44327", "44011"})
        ASSERT_TRUE(ExecStatement(dir.Folder(), {"INSERT INTO 'NZEML.DBF' (OBS,EKNM,IME) VALUES ('2101',?,?)",
                                                 {std::string(code), U("Село")}})
                        .ok());
    auto byCode = SearchNationalTerritory(dir.Folder(), "44", "");
    ASSERT_TRUE(byCode.ok()) << Win1251ToUtf8(byCode.status().message());
    ASSERT_TRUE(byCode.value().has_value());
    EXPECT_EQ(*byCode.value(), "44011");
    // Code 67653 is not inserted by this test, so the row must come from the fixture's table.
    auto byName = SearchNationalTerritory(dir.Folder(), "", U("смол"));
    ASSERT_TRUE(byName.ok() && byName.value().has_value());
    EXPECT_EQ(*byName.value(), "67653");
    // The quote must not break the statement. Finding nothing is a success with an empty optional,
    // distinct from a failed search.
    auto none = SearchNationalTerritory(dir.Folder(), "", U("Ъъъъъ'"));
    ASSERT_TRUE(none.ok()) << Win1251ToUtf8(none.status().message());
    EXPECT_FALSE(none.value().has_value());
}

// A unit's number is also stored in the compartments and sub-compartments, so renumbering must
// reach all three tables or leave rows pointing at a unit that is gone.
TEST_F(NomLists, RenumberUnitInThreeTablesAndKeepUsedOnes) {
    ASSERT_TRUE(InsertTU(folder, "AB", 3, U("Бор'ов")).ok());
    ASSERT_TRUE(InsertTU(folder, "AB", 5, U("Ела")).ok());
    AddOtdel("   12", 3);
    AddOtdel("    8", 5);
    AddPod("   12", "       a", 3);
    EXPECT_EQ(MaxTU(folder, "AB").value(), 5);
    EXPECT_TRUE(TUExists(folder, "AB", 3));
    ASSERT_TRUE(RenumberTURows(folder, "AB", 3, 7).ok());
    // Rows are changed in place: the renumbered unit stays first in the file, so 7 comes before 5.
    EXPECT_EQ(Rows("ABtu.dbf", "TU,NAME"), (std::vector<std::string>{"7|Бор'ов", "5|Ела"}));
    EXPECT_EQ(Rows("ABo.dbf", "TU"), (std::vector<std::string>{"7", "5"}));
    EXPECT_EQ(Rows("ABpo.dbf", "TU"), std::vector<std::string>{"7"});
    // Unit 5 is used only by a compartment: kept.
    auto del = DeleteTUIfUnused(folder, "AB", 5);
    ASSERT_TRUE(del.ok());
    // A unit in use is reported as an ok result holding false; an error status would mean that the
    // delete itself failed.
    EXPECT_FALSE(del.value());
    Exec("DELETE FROM 'ABo.dbf' WHERE TU=5", {});
    del = DeleteTUIfUnused(folder, "AB", 5);
    ASSERT_TRUE(del.ok());
    EXPECT_TRUE(del.value());
    EXPECT_EQ(Rows("ABtu.dbf", "TU"), std::vector<std::string>{"7"});
}

TEST_F(NomLists, LandTerritories) {
    ASSERT_TRUE(InsertZeml(folder, "AB", {"1", U("Велин'град"), "10450"}).ok());
    // The last two arguments are the unit and the land territory, so this sub-compartment uses
    // territory 1 and blocks its delete.
    AddPod("   12", "       a", 0, 1);
    EXPECT_TRUE(ZemlExists(folder, "AB", 1));
    EXPECT_FALSE(DeleteZemlIfUnused(folder, "AB", 1).value());
    ASSERT_TRUE(RenumberZemlRows(folder, "AB", 1, 4).ok());
    EXPECT_EQ(Rows("ABze.dbf", "ZEML,EKNM,NAME"), std::vector<std::string>{"4|10450|Велин'град"});
    EXPECT_EQ(Rows("ABpo.dbf", "ZEML"), std::vector<std::string>{"4"});
    // The record is given as number, name, code, while the rows below are read as number, code,
    // name. The number picks the row, so it must be the renumbered 4, not 1.
    ASSERT_TRUE(UpdateZeml(folder, "AB", {"4", U("Ракитово"), "61813"}).ok());
    EXPECT_EQ(Rows("ABze.dbf", "ZEML,EKNM,NAME"), std::vector<std::string>{"4|61813|Ракитово"});
}

} // namespace
