// The tree-species and future-composition rows: insert positions, the columns written, and
// a failing insert that leaves the numbers as they were.
#include "forest/rowlists.h"

#include "tests/forest/forestfixture.h"

using namespace qm;
using namespace qm::test;

namespace {

// O and P are space-padded on the left to 5 and 8 characters. The queries match them for equality,
// so the padding is part of the key.
class RowLists : public ForestFixture {
protected:
    const std::string O = "   12", P = U("       а");
    std::vector<int32_t> Numbers() {
        std::vector<int32_t> n;
        // The numbers come back ascending, so a place in this vector is the place of a row in the
        // list, counted from 0. InsertPlan takes both the vector and such a place.
        for (const std::string& r : Rows("ABdv.dbf", "NUMBER", "OTDEL=? and POD=? ORDER BY NUMBER", {O, P}))
            n.push_back(std::stoi(r));
        return n;
    }
    // NUMBER:DV of the rows in NUMBER order.
    std::vector<std::string> NumberedSpecies() {
        return Rows("ABdv.dbf", "NUMBER,DV", "OTDEL=? and POD=? ORDER BY NUMBER", {O, P});
    }
};

TEST_F(RowLists, InsertPositionsOnEmptyAndFourRows) {
    struct tcase {
        int position;
        int current; // place of the selected row
        std::vector<std::string> after;
    };
    // Rows 1..4 carry the species 11..14; the new row 99.
    const std::vector<tcase> cases = {
        {ipStart, 2, {"1|99", "2|11", "3|12", "4|13", "5|14"}},
        {ipBefore, 2, {"1|11", "2|12", "3|99", "4|13", "5|14"}},
        {ipAfter, 2, {"1|11", "2|12", "3|13", "4|99", "5|14"}},
        {ipEnd, 2, {"1|11", "2|12", "3|13", "4|14", "5|99"}},
        {ipBefore, 0, {"1|99", "2|11", "3|12", "4|13", "5|14"}},
        {ipAfter, 3, {"1|11", "2|12", "3|13", "4|14", "5|99"}},
    };
    // With current 2 the selected row is the third, numbered 3. ipBefore gives the new row 3 and
    // moves old 3 and 4 to 4 and 5; ipAfter gives it 4 and moves only the last row.
    for (const tcase& c : cases) {
        // Each case needs the rows 1 to 4 afresh, as the insert before it has renumbered them.
        Exec("DELETE FROM 'ABdv.dbf'", {});
        for (int i = 1; i <= 4; ++i)
            AddDV(O, P, i, 10 + i);
        trecdv r;
        r.OTDEL = O;
        r.POD = P;
        r.DV = 99;
        // Both InsertPlan calls see the same table, since nothing is written between them. The row
        // must carry its number before the insert, which then moves the later rows.
        r.NUMBER = InsertPlan(c.position, Numbers(), c.current).number;
        ASSERT_TRUE(InsertDVRow(folder, "AB", InsertPlan(c.position, Numbers(), c.current), r).ok());
        EXPECT_EQ(NumberedSpecies(), c.after) << "position " << c.position << " at " << c.current;
    }
    // An empty list gives 1 for every position.
    for (int position = ipStart; position <= ipEnd; ++position) {
        const tinsplan plan = InsertPlan(position, {}, 0);
        EXPECT_EQ(plan.number, 1) << position;
        // ipStart asks for a shift even when there is no row to move; the other positions do not.
        EXPECT_EQ(plan.shift, position == ipStart) << position;
    }
}

TEST_F(RowLists, WritesDiameterAndOneDecimalOfUse) {
    trecdv r;
    r.OTDEL = O;
    r.POD = P;
    r.NUMBER = 1;
    r.DV = 5;
    r.D = 28;
    r.USAGE = 12.34;
    // The apostrophe has to reach the column as text and not end an SQL literal.
    r.DAMRANGE = U("Сл'");
    ASSERT_TRUE(InsertDVRow(folder, "AB", InsertPlan(ipEnd, {}, 0), r).ok());
    EXPECT_EQ(Rows("ABdv.dbf", "D,USAGE,DAMRANGE"), std::vector<std::string>{"28|12.3|Сл'"});
    r.D = 31;
    r.USAGE = 7.06;
    // The key of the stored row is passed apart from the new values.
    ASSERT_TRUE(UpdateDVRow(folder, "AB", r, O, P, 1).ok());
    EXPECT_EQ(Rows("ABdv.dbf", "D,USAGE"), std::vector<std::string>{"31|7.1"});

    trecco c;
    c.OTDEL = O;
    c.POD = P;
    c.NUMBER = 1;
    // 2.25 is exact in binary, so this is a true tie: rounding half to even would give 2.2.
    c.AR = 2.25;
    c.SHEMAL = U("2x1'");
    ASSERT_TRUE(InsertCORow(folder, "AB", InsertPlan(ipEnd, {}, 0), c).ok());
    EXPECT_EQ(Rows("ABco.dbf", "AR,SHEMAL"), std::vector<std::string>{"2.3|2x1'"}); // 2.25 a half away from zero
}

TEST_F(RowLists, FailingInsertUndoesTheShift) {
    for (int i = 1; i <= 3; ++i)
        AddDV(O, P, i, 10 + i);
    trecdv r;
    r.OTDEL = O;
    r.POD = P;
    r.U = 12345; // U is two digits wide
    // ipStart makes all three rows move up, so a shift left in place would show as 2, 3, 4 in the
    // last check.
    const tinsplan plan = InsertPlan(ipStart, Numbers(), 0);
    r.NUMBER = plan.number;
    const Status st = InsertDVRow(folder, "AB", plan, r);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(Win1251ToUtf8(st.message()).find("ABdv.dbf"), std::string::npos) << Win1251ToUtf8(st.message());
    EXPECT_EQ(NumberedSpecies(), (std::vector<std::string>{"1|11", "2|12", "3|13"}));
}

TEST_F(RowLists, DeleteLeavesAGap) {
    for (int i = 1; i <= 3; ++i)
        AddDV(O, P, i, 10 + i);
    ASSERT_TRUE(DeleteRow(folder, trowlist::dv, "AB", O, P, 2).ok());
    // The row after the deleted one keeps its 3, so code that reads these lists cannot take NUMBER
    // for a place in the list.
    EXPECT_EQ(NumberedSpecies(), (std::vector<std::string>{"1|11", "3|13"}));
}

} // namespace
