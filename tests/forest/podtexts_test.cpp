// The texts and rules of the record forms that need no window.
#include "forest/podtexts.h"

#include "cadastre/cadcards.h"

#include "map/stringgrid.h"

#include "core/codepage.h"
#include "tests/support/memgrid.h"

#include <gtest/gtest.h>

#include <map>

using namespace qm;

namespace {

using test::tmemgrid;

TEST(PodTexts, LayoutOfANumber) {
    // An empty text and a text of blanks differ: the first is Unchanged, the second Full. A digit
    // followed by two blanks, or a star before the digit, gives Reduced, while a letter in the
    // last of eight places gives Full.
    const std::vector<std::pair<std::string, tpodlayout>> cases = {
        {"", tpodlayout::Unchanged},           {"     1  ", tpodlayout::Reduced}, {"  *1", tpodlayout::Reduced},
        {W1251("       а"), tpodlayout::Full}, {"   ", tpodlayout::Full},
    };
    for (const auto& [text, layout] : cases)
        EXPECT_EQ(PodLayoutOf(text), layout) << "[" << text << "]";
}

TEST(PodTexts, ExcelNameAndClipboard) {
    // Both numbers lose their padding and the star is dropped: "   12" and "*1" become "o12p1".
    EXPECT_EQ(PodExcelFileName("AB", "   12", "*1"), "ABo12p1coor");
    EXPECT_EQ(PodExcelFileName("AB", "  *3", W1251("       а")), "ABo3p" + W1251("а") + "coor");
    tmemgrid grid;
    const char* rows[][4] = {{"№", "point", "X", "Y"}, {"1", "17", "100.00", "200.00"}, {"2", "0", "1.50", "2.50"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetCell(c, r, rows[r][c]);
    // The count includes the heading row, so 3 copies two rows and 1 copies nothing. The first
    // column is left out, and each cell, even the last, is followed by a tab.
    EXPECT_EQ(VertexClipboardText(grid, 3), "17\t100.00\t200.00\t\r\n0\t1.50\t2.50\t\r\n");
    EXPECT_EQ(VertexClipboardText(grid, 1), "");
}

TEST(PodTexts, OrganisationKindAndQuestions) {
    EXPECT_EQ(Win1251ToUtf8(OrgKindText(true, 1)), "държавна дивечовъдна станция");
    EXPECT_EQ(Win1251ToUtf8(OrgKindText(true, 0)), "държавно горско стопанство");
    EXPECT_EQ(OrgKindText(false, 1), "");
    // The compartment keeps its padding in the question, but the sub-compartment is trimmed.
    EXPECT_EQ(Win1251ToUtf8(PodChangeQuestion("   12", W1251("       а"))),
              "Желаете ли да запазите направените промени в подотдел номер    12/а?");
}

} // namespace
