// The forest-fund balance (8), ОГФ 1 (9) and ОГФ 2, 3 and 6 (15 to 17) on the fixture
// project of ogffixture.h, every printed cell worked out by hand from the fixture's rows
// (the letters a to n name its species rows; weighted areas xa*u/10: a 6.0, b 3.0, c 1.0,
// d 5.0, e 2.8, f 1.2, g 2.0, h 0.35, i 3.15, j 0.45, k 4.05, l 1.0, m 0.5, n 0.3).
#include "reports/balgf.h"
#include "reports/ogf1.h"
#include "reports/ogf236.h"
#include "reports/runreport.h"
#include "tests/reports/ogffixture.h"

#include "platform/dbase/dbftable.h"
#include "platform/report/pagerender.h"
#include "platform/report/reportnumber.h"
#include "tests/support/peers.h"

#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class OgfForms : public test::OgfFixture {};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The table rows below top as "cell|cell|..." with each cell trimmed, the heading rows
// (those starting with headingStart) left out.
std::vector<std::string> BodyRows(const tpagestream& pages, double top, const std::string& headingStart) {
    std::vector<std::string> rows;
    for (const std::string& r : test::TableRows(pages, top)) {
        if (!headingStart.empty() && r.rfind(headingStart, 0) == 0) continue;
        std::string out, cell;
        std::istringstream cells(r);
        while (std::getline(cells, cell, '|'))
            out += (out.empty() ? "" : "|") + Trim(cell);
        rows.push_back(out);
    }
    return rows;
}

TEST_F(OgfForms, TheBalanceSumsTerritoriesByOwnershipAndHidesEmptyOnes) {
    RunReport(8, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    const tpagestream& pages = ui.previews.front();
    EXPECT_DOUBLE_EQ(pages.width, 29.7); // landscape
    // Село: VS1 10.00 + VS2 5.50 state, VS5 3.50, VS99 6.00. Град: VS1 1.05 + 0.35 state,
    // VS3 4.25 + VS4 2.00 = 6.25 -> 6,3 municipal, total 7.65 -> 7,7 (a half away from
    // zero). Territory 150 (three digits) has no name; territory 3 has only kind 12 and is
    // hidden.
    const std::vector<std::string> expected = {"Село|-|15,5|-|3,5|-|-|-|-|-|-|6,0|25,0",
                                               "Град|-|1,4|6,3|-|-|-|-|-|-|-|-|7,7",
                                               "Няма данни|-|-|-|-|0,5|-|-|-|-|-|-|0,5",
                                               // The printed rows: 25,0 + 7,7 + 0,5 = 33,2.
                                               "Общо в ха:|-|16,9|6,3|3,5|0,5|-|-|-|-|-|6,0|33,2"};
    EXPECT_EQ(BodyRows(pages, 3.6, "Землище|"), expected);
    // The total column and the totals row are shaded 10 %, under the 20 % of the heading.
    std::map<int, int> shades;
    for (const treportitem& it : pages.pages[0].items)
        if (it.kind == titemkind::Box) ++shades[it.shade];
    EXPECT_EQ(shades[10], 3 + 13) << "three territory rows' totals and the 13 cells of the totals row";
    EXPECT_EQ(shades[20], 13);
    EXPECT_FALSE(fs::exists(programPath / "BalGF.dbf"));
    EXPECT_EQ(context.CurrentTablePrinter, nullptr);
}

TEST_F(OgfForms, Ogf1PrintsFourBlocksWithTotalsAndSharesWorkedOutByHand) {
    for (int run = 0; run < 2; ++run) {
        RunReport(9, doc.get(), "", 0, context, ui);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    }
    ASSERT_EQ(ui.previews.size(), 2u);
    // Every hectare in one row, one row per land kind: the whole area 35.45 is the sum of the
    // rows 1 (10.0 + 4.25) and 2 (5.5), land kinds 3 (2.0 of forest kind 5, in no column),
    // 5 (0.35), 6 (3.5), 7 (1.05), 10 (6.0), 11 (0.45) and 12 (2.35 without a forest kind, in
    // no column). Cells, footers and shares are exact sums rounded once, a half away from
    // zero (14.25 -> 14,3; 9.75 -> 9,8; 1.05 -> 1,1).
    const std::vector<std::string> expected = {
        "Ест. пр. 0.4-1.0|10,0|4,3|-|-|-|14,3|40,2", // S1 a, b at fullness 7; S3 e at 5
        "Ест. пр. 0.1-0.3|-|5,5|-|-|-|5,5|15,5",     // S2, forest kind 7, fullness 3
        "Култура|-|-|-|-|-|2,0|5,6", "Тополова плантация|-|-|0,4|-|-|0,4|1,0",
        "Всичко насаждения:|10,0|9,8|0,4|-|-|22,1|62,3", "Незатворена култура|-|-|-|-|3,5|3,5|9,9",
        "Всичко залесена площ:|10,0|9,8|0,4|-|3,5|25,6|72,2", "Сечище|-|-|-|1,1|-|1,1|3,0",
        "Всичко незал. дървопр.:|-|-|-|1,1|-|1,1|3,0", "Горски разсадник|6,0|-|-|-|-|6,0|16,9",
        "Ливада|0,5|-|-|-|-|0,5|1,3", "Скали и сипеи|-|-|-|-|-|2,4|6,6", "Всичко недървопр. площ:|6,5|-|-|-|-|8,8|24,8",
        // The four blocks hold the whole area.
        "всичко устроена площ:|16,5|9,8|0,4|1,1|3,5|35,5|100,0", "в тч дъропр. площ:|10,0|9,8|0,4|1,1|3,5|26,7|75,2"};
    EXPECT_EQ(BodyRows(ui.previews[0], 3.6, "Вид на земите|"), expected);
    EXPECT_EQ(ui.previews[0], ui.previews[1]);
    const togf1totals& t = OgfRows().ogf1;
    EXPECT_EQ(t.grand, 3545);
    EXPECT_EQ(t.blocks[0], (std::array<int64_t, 6>{1000, 975, 35, 0, 0, 2210}));
    EXPECT_EQ(t.blocks[1], (std::array<int64_t, 6>{0, 0, 0, 0, 350, 350}));
    EXPECT_EQ(t.blocks[2], (std::array<int64_t, 6>{0, 0, 0, 105, 0, 105}));
    EXPECT_EQ(t.blocks[3], (std::array<int64_t, 6>{645, 0, 0, 0, 0, 880}));
    EXPECT_EQ(context.CurrentReportTable, programPath.string() + "/BalOGF1.DBF");
    EXPECT_FALSE(fs::exists(programPath / "BalOGF1.DBF"));
    for (const std::string& f : test::Files(programPath))
        EXPECT_EQ(f.rfind("sql", 0), std::string::npos) << f;
}

TEST_F(OgfForms, Ogf1BlockFiltersAndShares) {
    struct tcase {
        int mode, threshold, vp;
        bool accepted;
    };
    for (const tcase& c : std::vector<tcase>{{1, 6, 5, true},
                                             {1, 6, 6, false},
                                             {2, 6, 6, true},
                                             {2, 6, 7, false},
                                             {3, 10, 10, false},
                                             {3, 10, 11, true},
                                             {4, 0, 6, false},
                                             {4, 0, 7, true},
                                             {4, 0, 9, true},
                                             {4, 0, 10, false},
                                             {0, 0, 10, true}})
        EXPECT_EQ(Ogf1FilterAccepts(c.mode, c.threshold, c.vp), c.accepted) << c.mode << " " << c.vp;
    // Shares in tenths of a per cent: a half away from zero, none of nothing.
    EXPECT_EQ(ShareTenths(1, 8), 125 / 1); // 12.5 %
    EXPECT_EQ(ShareTenths(1, 16), 63);     // 6.25 % -> 6.3
    EXPECT_EQ(ShareTenths(3, 16), 188);    // 18.75 % -> 18.8
    EXPECT_EQ(ShareTenths(-1, 16), -63);
    EXPECT_EQ(ShareTenths(3110, 3110), 1000);
    EXPECT_EQ(ShareTenths(5, 0), 0);
}

// The footers and the grand total are exact sums, rounded once when they print, so that the
// whole area is the enterprise's; every row, forest kinds 5 and none included, is in it.
TEST(Ogf1Compose, FootersAndTheWholeAreExactSums) {
    std::vector<togf1row> rows(4);
    rows[0].vp = 1;
    rows[0].vg = {15, 25, 5, 0, 0, 35, 0}; // 0,80
    rows[1].vp = 3;
    rows[1].vg = {5, 5, 5, 5, 7, 5, 3}; // 0,35: kind 5 and none in no column
    rows[2].vp = 6;
    rows[2].vg = {125, 0, 0, 0, 0, 0, 0}; // 1,25
    rows[3].vp = 11;
    rows[3].vg = {0, 45, 0, 0, 0, 0, 0}; // 0,45
    togf1totals totals;
    const std::vector<togf1line> lines = ComposeOgf1(rows, {}, totals);
    EXPECT_EQ(totals.grand, 285);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1].cells[5], 35);
    const togf1line& stands = lines[2];
    ASSERT_TRUE(stands.footer);
    EXPECT_EQ(stands.cells, (std::array<int64_t, 6>{20, 30, 10, 5, 40, 115}));
    EXPECT_EQ(stands.shareTenths, 404); // 1,15 of 2,85
    EXPECT_EQ(lines[lines.size() - 2].cells[5], 285);
    EXPECT_EQ(lines[lines.size() - 2].shareTenths, 1000);
    EXPECT_EQ(lines.back().cells[5], 240); // the wooded area: 0,80 + 0,35 + 1,25
}

// Expected values of ОГФ 2 (tenths of a hectare) and ОГФ 3 (m3) of the rows that are not 0.
struct tformrow {
    int row;
    std::vector<int64_t> ogf2; // total, I .. VIII
    std::vector<int64_t> ogf3; // total, I .. VIII, over-storey
};

const std::vector<tformrow>& ExpectedRows() {
    static const std::vector<tformrow> rows = {
        // a 20 y, b 21 y, c over-storey at 161 y (total only), l without age, m 100 y, n 141 y.
        {1, {118, 60, 30, 0, 0, 5, 0, 0, 3}, {655, 300, 200, 0, 0, 80, 0, 0, 25, 50}},
        {3, {73, 60, 0, 0, 0, 0, 0, 0, 3}, {325, 300, 0, 0, 0, 0, 0, 0, 25, 0}},
        {4, {30, 0, 30, 0, 0, 0, 0, 0, 0}, {200, 0, 200, 0, 0, 0, 0, 0, 0, 0}},
        {5, {10, 0, 0, 0, 0, 0, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 0, 0, 0, 50}},
        {6, {5, 0, 0, 0, 0, 5, 0, 0, 0}, {80, 0, 0, 0, 0, 80, 0, 0, 0, 0}},
        // d (kind 7, 160 y) and e (age 0: ОГФ 3's class I only); f in storey 3 only in ОГФ 3's total.
        {13, {78, 0, 0, 0, 0, 0, 0, 0, 50}, {580, 150, 0, 0, 0, 0, 0, 0, 400, 0}},
        {15, {28, 0, 0, 0, 0, 0, 0, 0, 0}, {150, 150, 0, 0, 0, 0, 0, 0, 0, 0}},
        {16, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {21, {50, 0, 0, 0, 0, 0, 0, 0, 50}, {400, 0, 0, 0, 0, 0, 0, 0, 400, 0}},
        {29, {78, 0, 0, 0, 0, 0, 0, 0, 50}, {580, 150, 0, 0, 0, 0, 0, 0, 400, 0}},
        {31, {196, 60, 30, 0, 0, 5, 0, 0, 53}, {1235, 450, 200, 0, 0, 80, 0, 0, 425, 50}},
        // j 0.45 and k 4.05 at 50 y: 4.50; alone they go a half away from zero, to 0,5 and 4,1.
        {33, {45, 0, 0, 45, 0, 0, 0, 0, 0}, {100, 0, 0, 100, 0, 0, 0, 0, 0, 0}},
        {35, {41, 0, 0, 41, 0, 0, 0, 0, 0}, {90, 0, 0, 90, 0, 0, 0, 0, 0, 0}},
        {36, {5, 0, 0, 5, 0, 0, 0, 0, 0}, {10, 0, 0, 10, 0, 0, 0, 0, 0, 0}},
        // h 0.35 -> 0,4 and i 3.15 -> 3,2 at 12 y; the rest of the group is 3.50 - 0.35 - 3.15 = 0.
        {42, {35, 35, 0, 0, 0, 0, 0, 0, 0}, {80, 80, 0, 0, 0, 0, 0, 0, 0, 0}},
        {47, {4, 4, 0, 0, 0, 0, 0, 0, 0}, {20, 20, 0, 0, 0, 0, 0, 0, 0, 0}},
        {49, {32, 32, 0, 0, 0, 0, 0, 0, 0}, {60, 60, 0, 0, 0, 0, 0, 0, 0, 0}},
        {52, {276, 95, 30, 45, 0, 5, 0, 0, 53}, {1415, 530, 200, 100, 0, 80, 0, 0, 425, 50}},
        {53, {50, 0, 0, 0, 0, 0, 0, 0, 50}, {400, 0, 0, 0, 0, 0, 0, 0, 400, 0}},
    };
    return rows;
}

TEST_F(OgfForms, Ogf2AndOgf3CellsWorkedOutByHand) {
    RunReport(15, doc.get(), "", 0, context, ui);
    RunReport(16, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 2u);
    const togfrows& t = OgfRows();
    const std::vector<togfrowdef>& defs = Ogf23RowDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        const int row = int(i + 1);
        EXPECT_EQ(Win1251ToUtf8(t.ogf2[i].label), defs[i].label);
        std::vector<int64_t> two(9, 0), three(10, 0);
        if (defs[i].kind == togfrowkind::Empty) {
            two.assign(9, -10);
            three.assign(10, -1);
        }
        for (const tformrow& e : ExpectedRows())
            if (e.row == row) {
                two = e.ogf2;
                three = e.ogf3;
            }
        std::vector<int64_t> got2, got3(t.ogf3[i].values.begin(), t.ogf3[i].values.end());
        for (double v : t.ogf2[i].values)
            got2.push_back(std::llround(v * 10));
        EXPECT_EQ(got2, two) << "ОГФ2 row " << row;
        EXPECT_EQ(got3, three) << "ОГФ3 row " << row;
    }
    // The printed rows: areas with one decimal, zero as "-", separators blank and unframed.
    const std::vector<std::string> rows2 = BodyRows(ui.previews[0], 2.5, "");
    EXPECT_EQ(rows2[4], "Всичко иглолистни|11,8|6,0|3,0|-|-|0,5|-|-|0,3");
    EXPECT_NE(std::find(rows2.begin(), rows2.end(), "Общо за всички видове гори|27,6|9,5|3,0|4,5|-|0,5|-|-|5,3"),
              rows2.end());
    const std::vector<std::string> rows3 = BodyRows(ui.previews[1], 2.5, "");
    EXPECT_NE(std::find(rows3.begin(), rows3.end(), "Всичко високостъблени гори|1235|450|200|-|-|80|-|-|425|50"),
              rows3.end());
    EXPECT_EQ(context.CurrentReportNumber, 16);
    EXPECT_EQ(context.CurrentReportShell, "rsOGF3");
    EXPECT_EQ(Win1251ToUtf8(context.CurrentReportTitle),
              "ОГФ3 за Държавно горско стопанство Тестово\n\rОтчет за разпределение на ЗАПАСА без клони");
}

TEST_F(OgfForms, Ogf6WeighsAreasByParticipationOnSevenLandscapePages) {
    RunReport(17, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 1u);
    EXPECT_EQ(ui.previews[0].PageCount(), 7);
    EXPECT_DOUBLE_EQ(ui.previews[0].width, 29.7);
    struct tcell {
        int kind, fullness;                         // fullness 11 "Всичко", 12 "ср. пълнота"
        std::vector<std::pair<int, int64_t>> slots; // slot (1-based, 14 the total), tenths
        const char* label;
    };
    const std::vector<tcell> cells = {
        // Kind 1: a 6.0 (20 y) and b 3.0 (21 y) at 0.7; c 1.0 at 0.3 over 160 y; m 0.5 at 1.0.
        {1, 3, {{14, 10}}, "0,3"},
        {1, 7, {{1, 60}, {2, 30}, {14, 90}}, "0,7"},
        {1, 10, {{5, 5}, {14, 5}}, "1,0"},
        {1, 11, {{1, 60}, {2, 30}, {5, 5}, {14, 105}}, "Всичко"},
        // (3 x 1.0 + 7 x 9.0 + 10 x 0.5) / 10.5 = 6.76 tenths -> 0.7.
        {1, 12, {{1, 7}, {2, 7}, {5, 10}, {14, 7}}, "ср. пълнота"},
        {2, 2, {{3, 12}, {14, 12}}, "0,2"},
        {2, 5, {{14, 28}}, "0,5"},                 // age 0
        {2, 12, {{3, 2}, {14, 4}}, "ср. пълнота"}, // (2 x 1.2 + 5 x 2.8) / 4.0 = 4.1
        {3, 9, {{8, 3}, {14, 3}}, "0,9"},          // n at 141 y
        {4, 8, {{10, 45}, {14, 45}}, "0,8"},       // j + k at 50 y: class 46-50
        {5, 6, {{6, 20}, {14, 20}}, "0,6"},        // g at 30 y: class 26-30
        {6, 4, {{3, 35}, {14, 35}}, "0,4"},        // h + i at 12 y: class 11-15
        {7, 3, {{14, 50}}, "0,3"},                 // d at 160 y: past the last class
        {7, 11, {{14, 50}}, "Всичко"},
    };
    const togfrows& t = OgfRows();
    for (const tcell& c : cells) {
        const togf6rrec& rec = t.ogf6[size_t((c.kind - 1) * 12 + c.fullness - 1)];
        std::array<int64_t, 14> expected{};
        for (const auto& [slot, tenths] : c.slots)
            expected[size_t(slot - 1)] = tenths;
        std::array<int64_t, 14> got{};
        for (size_t k = 0; k < 14; ++k)
            got[k] = std::llround(rec.values[k] * 10);
        EXPECT_EQ(got, expected) << "kind " << c.kind << " row " << c.fullness;
        EXPECT_EQ(Win1251ToUtf8(rec.label), c.label);
    }
    // A fullness without species rows: empty label, zeros.
    EXPECT_EQ(t.ogf6[0].label, "");
    EXPECT_EQ(t.ogf6[0].values[13], 0.0);
}

TEST_F(OgfForms, StatementsOfChosenCells) {
    const std::vector<togfrowdef>& d = Ogf23RowDefs();
    const std::string from = " suma from \"dvpoall.dbf\" where ";
    struct tcase {
        std::string got, expected;
    };
    const std::vector<tcase> cases = {
        {Ogf23CellSql(2, d[0], 0), "SELECT sum(xa*u/10)" + from + " dvtyp= 1"},
        {Ogf23CellSql(2, d[2], 3),
         "SELECT DV,sum(xa*u/10)" + from + "( dvtyp= 1 and dv=1) and  ((W>=41) AND (W<=60)) group by dv"},
        {Ogf23CellSql(2, d[14], 0),
         "SELECT DV,sum(xa*u/10)" + from +
             " dvtyp= 2 and dv=11 and  (vg=1 or vg=2 or vg=7) and (et=1 or et=2)  group by dv"},
        {Ogf23CellSql(3, d[14], 0),
         "SELECT DV,sum(hoard)" + from + " dvtyp= 2 and dv=11 and  (vg=1 or vg=2 or vg=7)  group by dv"},
        {Ogf23CellSql(3, d[0], 1), "SELECT sum(hoard)" + from + "( dvtyp= 1) and  (((W>=0) AND (W<=20)) and (et=2)) "},
        {Ogf23CellSql(3, d[0], 8), "SELECT sum(hoard)" + from + "( dvtyp= 1) and  (((W>=141)) and (et=2)) "},
        {Ogf23CellSql(3, d[0], 9), "SELECT sum(hoard)" + from + "( dvtyp= 1) and  (et=1) "},
        {Ogf23CellSql(2, d[41], 0), "SELECT sum(xa*u/10)" + from + " (vg=6) or (dv in (27,29,74,120,154,108)) "},
        {Ogf23CellSql(2, d[41], 1),
         "SELECT sum(xa*u/10)" + from + "( (vg=6) or (dv in (27,29,74,120,154,108)) ) and  ((W>=1) AND (W<=20))"},
        {Ogf23CellSql(2, d[46], 0), "SELECT DV,sum(xa*u/10)" + from + " dv= 27 and  (vg=6) group by dv"},
        {Ogf23CellSql(2, d[52], 0), "SELECT DV,sum(xa*u/10)" + from + " dv= 21 and  (vg=7)  group by dv"},
        {Ogf23CellSql(2, d[50], 0), ""}, // row 51 is a summary
        {Ogf23CellSql(2, d[1], 0), ""},  // "в.т.ч"
        {Ogf6CellSql(1, 7, 0), "SELECT p,sum(xa*u/10)" + from + "vg=\"1\" and p=7 group by P"},
        {Ogf6CellSql(5, 6, 6),
         "SELECT p,sum(xa*u/10)" + from + "vg=\"5\" and p=6 and  ((W>=26) AND (W<=30)) group by P"},
        {Ogf6CellSql(2, 1, 8),
         "SELECT p,sum(xa*u/10)" + from + "vg=\"2\" and p=1 and  ((W>=141) AND (W<=160)) group by P"},
        {BalGFSql("AB"), "select zeml,vs,sum(LAREA) from 'ABpo.dbf' where (otdel not like '%*%') and (pod not like "
                         "'%*%') group by zeml,vs"},
        {Ogf1Statements("/p/", "AB", "sqlB.sql", "sqlC.sql").fileC3,
         "select tpo.vp,tpo.vg,tpo.larea,tdv.*  from 'ABpo.dbf' tpo left join '/p/sqlB.sql' tdv on tpo.otdel=tdv.otdel "
         "and tpo.POD=tdv.pod where et='2' and min_OF_p<'4' and (vp='1' or vp='2') and (tpo.otdel not like '%*%') "
         "and (tpo.pod not like '%*%')"},
        {DvPoAllCreateSql("/m/"),
         "CREATE TABLE \"/m/dvpoall.dbf\" (OTDEL CHAR(5),POD   CHAR(8),XA    NUMERIC(6,1),vg    SMALLINT,vp    "
         "SMALLINT,W     SMALLINT,U     SMALLINT,et    SMALLINT,dv    SMALLINT,dvname CHAR(30),dvtyp  SMALLINT,HOARD  "
         "INTEGER,P      SMALLINT)"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
    // The row tables: 53 rows, the group totals shaded, row 51 the rest of its group.
    ASSERT_EQ(d.size(), 53u);
    EXPECT_EQ(d[50].kind, togfrowkind::Summary);
    EXPECT_EQ(d[50].plus, std::vector<int>{42});
    EXPECT_EQ(d[50].minus, (std::vector<int>{44, 45, 46, 47, 48, 49, 50}));
    for (int r : {1, 13, 29, 31, 33, 42})
        EXPECT_TRUE(d[size_t(r - 1)].shaded) << r;
}

TEST_F(OgfForms, TwoRunsGiveTheSameTablesAndTheWorkingTableIsReplaced) {
    RunReport(15, doc.get(), "", 0, context, ui);
    const auto first = OgfRows().ogf2;
    RunReport(15, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(OgfRows().ogf2[i].values, first[i].values) << i;
    EXPECT_EQ(ui.previews[0], ui.previews[1]);
    EXPECT_TRUE(fs::exists(projectPath / "dvpoall.dbf"));
    // Without species row a (6.0 at 20 y) the next run counts 11.8 - 6.0 = 5.8.
    std::vector<test::togfdv> species = Species();
    species.erase(species.begin());
    WriteProject(Pods(), species);
    RunReport(15, doc.get(), "", 0, context, ui);
    EXPECT_DOUBLE_EQ(OgfRows().ogf2[0].values[0], 5.8);
    EXPECT_DOUBLE_EQ(OgfRows().ogf2[0].values[1], 0.0);
    for (const std::string& f : test::Files(programPath))
        EXPECT_EQ(f.rfind("sql", 0), std::string::npos) << f;
}

TEST_F(OgfForms, AFailingCellStopsTheFormNamingRowAndClassAndPrintsNothing) {
    RunReport(15, doc.get(), "", 0, context, ui);
    const auto before = OgfRows().ogf2;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path);
    // The working table vanishes while the busy window shows: the first cell fails.
    OgfBusy().show = [this](const std::string&) { fs::remove(projectPath / "dvpoall.dbf"); };
    RunReport(15, doc.get(), "", 0, context, ui);
    OgfBusy() = {};
    fs::current_path(cwd);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].rfind("ОГФ2, ред 1 \"Всичко иглолистни\", общо: ", 0), 0u) << ui.messages[0];
    EXPECT_EQ(ui.previews.size(), 1u); // only the first run's
    EXPECT_FALSE(fs::exists(dir.path / "e.txt"));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(OgfRows().ogf2[i].values, before[i].values);
}

TEST_F(OgfForms, MissingTablesColumnsAndWorkingTablesAreNamedAndNothingPrints) {
    struct tcase {
        const char* name;
        uint8_t report;
        std::function<void()> spoil;
        const char* message;
    };
    const std::vector<tcase> cases = {
        {"NoSpeciesList", 15, [this] { fs::remove(programPath / "ndv.dbf"); }, "Липсва таблицата "},
        {"NoSpeciesRows", 9, [this] { fs::remove(projectPath / "ABdv.dbf"); }, "ABdv.dbf"},
        {"NoFullness", 9,
         [this] {
             fs::remove(projectPath / "ABdv.dbf");
             test::MakeDbf(projectPath / "ABdv.dbf", {{"OTDEL", 'C', 5}, {"POD", 'C', 8}, {"ET", 'N', 1}}, {});
         },
         "В таблицата ABdv.dbf липсва колоната P."},
        {"NoWoodedArea", 16,
         [this] {
             fs::remove(projectPath / "ABpo.dbf");
             test::MakeDbf(projectPath / "ABpo.dbf",
                           {{"OTDEL", 'C', 5}, {"POD", 'C', 8}, {"VG", 'N', 2}, {"VP", 'N', 3}}, {});
         },
         "В таблицата ABpo.dbf липсва колоната XA."},
        {"Ogf1TableCannotBeMade", 9, [this] { fs::create_directories(programPath / "BalOGF1.DBF"); },
         "BalOGF1.DBF не може да бъде създадена"},
        {"BalanceTableCannotBeMade", 8, [this] { fs::create_directories(programPath / "BalGF.dbf"); },
         "BalGF.dbf не може да бъде създадена"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the whole fixture.
        fs::remove_all(programPath / "BalOGF1.DBF");
        fs::remove_all(programPath / "BalGF.dbf");
        WriteSpeciesList();
        WriteProject(Pods(), Species());
        ui.messages.clear();
        ui.previews.clear();
        c.spoil();
        RunReport(c.report, doc.get(), "", 0, context, ui);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.message), std::string::npos) << ui.messages[0];
        EXPECT_TRUE(ui.previews.empty());
    }
}

TEST_F(OgfForms, AnEnterpriseMissingFromTheListPrintsAnEmptyKind) {
    fs::remove(programPath / "NGS.DBF");
    test::MakeDbf(programPath / "NGS.DBF", {{"GS", 'C', 2}, {"IME", 'C', 30}, {"VID", 'N', 1}},
                  {{W1251("DD"), W1251("Дивечово"), 1.0}});
    RunReport(15, doc.get(), "", 0, context, ui);
    RunReport(9, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(Win1251ToUtf8(context.CurrentReportTitle).rfind("ОГФ2 за  Тестово\n\r", 0), 0u);
    bool head = false;
    for (const treportitem& it : ui.previews[1].pages[0].items)
        head = head || (it.kind == titemkind::Text && Win1251ToUtf8(it.text) == "  Тестово");
    EXPECT_TRUE(head);
}

// The fixture recomputed by a script of its own over the same files.
constexpr const char* kCheckScript = R"PY(
import sys
from decimal import Decimal, ROUND_HALF_EVEN
from dbfread import DBF
proj, prog = sys.argv[1], sys.argv[2]
po = [r for r in DBF(proj + '/ABpo.dbf', encoding='cp1251') if '*' not in r['OTDEL'] and '*' not in r['POD']]
dv = list(DBF(proj + '/ABdv.dbf', encoding='cp1251'))
typ = {r['DV']: r['DVTYP'] for r in DBF(prog + '/ndv.dbf', encoding='cp1251')}
def h(x): return int((Decimal(str(x)) * 100).to_integral_value(ROUND_HALF_EVEN))
def key(r): return (r['OTDEL'], r['POD'])
# The balance: area per territory of the kinds 0 to 11 and 99.
bal = {}
for r in po:
    if r['VS'] is not None and (0 <= r['VS'] <= 11 or r['VS'] == 99):
        bal[r['ZEML']] = bal.get(r['ZEML'], 0) + h(r['LAREA'])
for z, v in sorted(bal.items()): print('bal', z, v)
# ОГФ 1: rows by land kind; the stands 1 and 2 by the least fullness above 0 of storey 2
# (below 4 the second row, else the first); forest kinds 5 and none in no column.
minp = {}
for r in dv:
    if r['ET'] == 2 and r['P'] is not None and r['P'] > 0:
        minp[key(r)] = min(minp.get(key(r), 99), r['P'])
# The sums are exact, in hundredths.
cells = {}
for r in po:
    vp, vg = r['VP'], r['VG']
    if vp is None: continue
    if vp <= 2:
        vp = 2 if minp.get(key(r), 99) < 4 else 1
    c = (vp, 2 if vg == 7 else vg if vg in (1, 2, 3, 4, 6) else 'none')
    cells[c] = cells.get(c, 0) + h(r['LAREA'])
blocks, grand = [0, 0, 0, 0], 0
for (vp, vg), v in cells.items():
    a = v
    grand += a
    if vp < 6: blocks[0] += a
    elif vp == 6: blocks[1] += a
    elif 7 <= vp <= 9: blocks[2] += a
    else: blocks[3] += a
print('ogf1', grand, *blocks)
# ОГФ 2 and 3: the group totals of rows 1, 13, 33 and 42.
pod = {key(r): r for r in po}
g2, g3 = [0, 0, 0, 0], [0, 0, 0, 0]
kind6 = {}
for r in dv:
    p = pod.get(key(r))
    if p is None: continue
    t, vg, code, et = typ.get(r['DV']), p['VG'], r['DV'], r['ET']
    area = h(p['XA']) * (r['U'] or 0) // 10
    stock = r['HOARD'] or 0
    groups = [t == 1,
              t == 2 and vg in (1, 2, 7) and code not in (27, 29, 74, 120, 154, 108),
              t == 2 and vg == 4,
              vg == 6 or code in (27, 29, 74, 120, 154, 108)]
    for i, inside in enumerate(groups):
        if inside:
            g2[i] += area if (i != 1 or et in (1, 2)) else 0
            g3[i] += stock
    if vg is not None and 1 <= vg <= 7 and r['P'] is not None and 1 <= r['P'] <= 10:
        kind6.setdefault(vg, {}).setdefault(r['P'], 0)
        kind6[vg][r['P']] += area
print('ogf2', *g2)
print('ogf3', *g3)
for k in range(1, 8):
    tenths = sum(int((Decimal(v) / 10).to_integral_value(ROUND_HALF_EVEN)) for v in kind6.get(k, {}).values())
    print('ogf6', k, tenths)
)PY";

TEST_F(OgfForms, AnIndependentScriptOverTheSameFilesAgrees) {
    RunReport(9, doc.get(), "", 0, context, ui);
    RunReport(17, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    std::vector<togf23values> two, three;
    ASSERT_TRUE(FillOgf23Values(projectPath.string(), 2, two).ok());
    ASSERT_TRUE(FillOgf23Values(projectPath.string(), 3, three).ok());
    Result<std::vector<tbalgfrow>> bal = PrepareBalGF(projectPath.string(), programPath.string(), "AB");
    ASSERT_TRUE(bal.ok());
    std::ostringstream ours;
    for (const tbalgfrow& r : bal.value())
        if (!r.Empty()) ours << "bal " << r.zeml << " " << r.Total() << "\n";
    const togf1totals& t = OgfRows().ogf1;
    ours << "ogf1 " << t.grand << " " << t.blocks[0][5] << " " << t.blocks[1][5] << " " << t.blocks[2][5] << " "
         << t.blocks[3][5] << "\n";
    ours << "ogf2 " << two[0][0] << " " << two[12][0] << " " << two[32][0] << " " << two[41][0] << "\n";
    ours << "ogf3 " << three[0][0] << " " << three[12][0] << " " << three[32][0] << " " << three[41][0] << "\n";
    for (int k = 1; k <= 7; ++k)
        ours << "ogf6 " << k << " " << std::llround(OgfRows().ogf6[size_t((k - 1) * 12 + 10)].values[13] * 10) << "\n";

    const fs::path script = dir.path / "ogfcheck.py";
    std::ofstream(script) << kCheckScript;
    const std::string theirs = test::RunCommand("/usr/bin/python3 " + script.string() + " " + projectPath.string() +
                                                " " + programPath.string());
    QM_NEED_TOOL(!theirs.empty(), "python3-dbfread");
    EXPECT_EQ(theirs, ours.str());
    // The hand-worked figures again: the grand total 31.10 and the group totals.
    EXPECT_NE(theirs.find("ogf1 3545 2210 350 105 880\n"), std::string::npos) << theirs;
    EXPECT_NE(theirs.find("ogf2 1180 780 450 350\n"), std::string::npos) << theirs;
}

// A generated project: sub-compartments of every forest kind and code, species rows whose
// participation adds up to at most 10, whole-hectare wooded areas (so ОГФ 6 needs no
// rounding), blank ages and fullness here and there.
struct tgenerated {
    std::vector<test::togfpo> pods;
    std::vector<test::togfdv> species;
    std::map<int, double> woodedByKind;
};

tgenerated Generate(uint32_t seed, int count) {
    std::mt19937 rnd(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    static const int codes[] = {1, 2, 3, 4, 11, 16, 17, 21, 27, 29, 76, 200};
    static std::vector<std::string> keys;
    tgenerated g;
    keys.clear();
    keys.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        keys.push_back(std::string(5 - std::to_string(i / 5 + 1).size(), ' ') + std::to_string(i / 5 + 1));
        keys.push_back(std::string(6 - std::to_string(i % 5 + 1).size(), ' ') + std::to_string(i % 5 + 1) + "  ");
    }
    for (int i = 0; i < count; ++i) {
        const char* otdel = keys[size_t(2 * i)].c_str();
        const char* pod = keys[size_t(2 * i + 1)].c_str();
        const int vg = pick(0, 7);
        const double xa = pick(0, 30);
        g.pods.push_back({otdel, pod, double(vg), double(pick(1, 12)), double(pick(0, 12)), double(pick(1, 4)),
                          double(pick(0, 5000)) / 100.0, xa});
        g.woodedByKind[vg] += xa;
        int left = 10;
        for (int s = pick(0, 4); s > 0 && left > 0; --s) {
            const int u = pick(1, left);
            left -= u;
            g.species.push_back({otdel, pod, double(codes[pick(0, 11)]), pick(0, 9) == 0 ? -1.0 : double(pick(0, 200)),
                                 double(u), double(pick(1, 3)), double(pick(0, 900)),
                                 pick(0, 9) == 0 ? -1.0 : double(pick(0, 10))});
        }
    }
    return g;
}

TEST_F(OgfForms, GroupsAddUpAndNoKindExceedsItsWoodedAreaOnGeneratedProjects) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const tgenerated g = Generate(seed, 60);
        WriteProject(g.pods, g.species);
        ASSERT_TRUE(PrepareDvPoAll(projectPath.string(), programPath.string(), "AB").ok());
        for (int form : {2, 3}) {
            std::vector<togf23values> v;
            Status st = FillOgf23Values(projectPath.string(), form, v);
            ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
            const size_t columns = form == 2 ? 9 : 10;
            struct tgroup {
                int total, first, last;
            };
            for (const tgroup& gr : std::vector<tgroup>{{1, 3, 11}, {13, 15, 27}, {33, 35, 40}, {42, 44, 51}})
                for (size_t k = 0; k < columns; ++k) {
                    int64_t sum = 0;
                    for (int r = gr.first; r <= gr.last; ++r)
                        sum += v[size_t(r - 1)][k];
                    EXPECT_EQ(sum, v[size_t(gr.total - 1)][k])
                        << "form " << form << " row " << gr.total << " column " << k;
                }
            for (size_t k = 0; k < columns; ++k)
                EXPECT_EQ(v[51][k], v[30][k] + v[32][k] + v[41][k]);
        }
        std::array<togf6rrec, 84> six;
        ASSERT_TRUE(FillOgf6(projectPath.string(), six).ok());
        for (int k = 1; k <= 7; ++k) {
            const double total = six[size_t((k - 1) * 12 + 10)].values[13];
            EXPECT_LE(total, g.woodedByKind.count(k) ? g.woodedByKind.at(k) : 0.0) << "kind " << k;
        }
    }
}

// Cells of the generated projects counted by a plain pass over the generated rows, without
// SQL: all conifers (row 1) and white pine (row 3, a statement grouped by the code), every
// class of both forms. The projects follow one another in the same folder, so a table kept
// from an earlier fill would show.
TEST_F(OgfForms, CellsOfGeneratedProjectsAgreeWithAPlainCount) {
    for (uint32_t seed : {4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        const tgenerated g = Generate(seed, 80);
        WriteProject(g.pods, g.species);
        ASSERT_TRUE(PrepareDvPoAll(projectPath.string(), programPath.string(), "AB").ok());
        std::map<std::string, const test::togfpo*> pods;
        for (const test::togfpo& p : g.pods)
            pods[std::string(p.otdel) + p.pod] = &p;
        // Codes up to 8 are conifers; 200 is missing from the species list.
        auto conifer = [](double dv) { return dv >= 1 && dv <= 8; };
        for (int row : {1, 3}) {
            togf23values two{}, three{};
            for (const test::togfdv& s : g.species) {
                const test::togfpo& p = *pods.at(std::string(s.otdel) + s.pod);
                if (!conifer(s.dv) || (row == 3 && s.dv != 1)) continue;
                const int64_t area = int64_t(p.xa * s.u * 10); // hundredths
                const int64_t stock = int64_t(s.hoard);
                const int w = int(s.w); // -1: blank, in no class
                two[0] += area;
                three[0] += stock;
                for (int k = 1; k <= 8; ++k) {
                    if (w >= 20 * k - 19 && w <= 20 * k) two[size_t(k)] += area;
                    const bool inClass = k == 1   ? w >= 0 && w <= 20
                                         : k == 8 ? w >= 141
                                                  : w >= 20 * k - 19 && w <= 20 * k;
                    if (s.et == 2 && inClass) three[size_t(k)] += stock;
                }
                if (s.et == 1) three[9] += stock;
            }
            if (two[0] <= 0) two.fill(0);
            if (three[0] <= 0) three.fill(0);
            two[9] = 0;
            std::vector<togf23values> v2, v3;
            ASSERT_TRUE(FillOgf23Values(projectPath.string(), 2, v2).ok());
            ASSERT_TRUE(FillOgf23Values(projectPath.string(), 3, v3).ok());
            EXPECT_EQ(v2[size_t(row - 1)], two) << "ОГФ2 row " << row;
            EXPECT_EQ(v3[size_t(row - 1)], three) << "ОГФ3 row " << row;
            EXPECT_GT(two[1] + two[2] + three[9], 0) << "the project tests too little";
        }
    }
}

// A fill reads the working table once for all its statements, and lets it go when it ends,
// also when a cell fails half-way.
TEST_F(OgfForms, AFillReadsTheWorkingTableOnceAndReleasesItWhenItEnds) {
    ASSERT_TRUE(PrepareDvPoAll(projectPath.string(), programPath.string(), "AB").ok());
    const fs::path table = projectPath / "dvpoall.dbf";
    ASSERT_EQ(DbfFile::Find(table), nullptr);
    std::set<std::pair<const DbfFile*, uint64_t>> seen;
    int ticks = 0, failAt = 0;
    OgfBusy().tick = [&] {
        ++ticks;
        if (std::shared_ptr<DbfFile> f = DbfFile::Find(table)) seen.insert({f.get(), f->LoadCount()});
        // Another program rebuilds the table without the age column.
        if (ticks == failAt) {
            fs::remove(table);
            test::MakeDbf(table, {{"OTDEL", 'C', 5}, {"POD", 'C', 8}}, {});
        }
    };
    for (int form : {2, 3}) {
        SCOPED_TRACE(form);
        seen.clear();
        ticks = 0;
        std::vector<togf23values> v;
        ASSERT_TRUE(FillOgf23Values(projectPath.string(), form, v).ok());
        EXPECT_GT(ticks, 50);
        EXPECT_EQ(seen.size(), 1u) << "one file, read once";
        EXPECT_EQ(DbfFile::Find(table), nullptr);
    }
    std::array<togf6rrec, 84> six;
    seen.clear();
    ASSERT_TRUE(FillOgf6(projectPath.string(), six).ok());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(DbfFile::Find(table), nullptr);

    failAt = 5;
    ticks = 0;
    std::vector<togf23values> v;
    const Status st = FillOgf23Values(projectPath.string(), 2, v);
    OgfBusy() = {};
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(Win1251ToUtf8(st.message()).rfind("ОГФ2, ред ", 0), 0u) << Win1251ToUtf8(st.message());
    EXPECT_EQ(DbfFile::Find(table), nullptr);
}

TEST_F(OgfForms, EachFormToPdfShowsItsNumbers) {
    ui.dest = rdFile;
    ui.native = true;
    struct tcase {
        uint8_t report;
        int pages;
        std::vector<std::string> patterns;
    };
    const std::vector<tcase> cases = {
        {8,
         1,
         {"Баланс на ГФ по землища и вид собственост", "Село +- +15,5",
          "Общо в ха: +- +16,9 +6,3 +3,5 +0,5 +- +- +- +- +- +6,0 +33,2"}},
        {9, 1, {"Ест. пр. 0.4-1.0 +10,0 +4,3", "всичко устроена площ: +16,5 +9,8 +0,4 +1,1 +3,5 +35,5 +100,0"}},
        {15, 1, {"ОГФ2 за Държавно горско стопанство +Тестово", "Всичко иглолистни +11,8 +6,0 +3,0 +- +- +0,5"}},
        {16, 1, {"Всичко високостъблени гори +1235 +450 +200"}},
        {17, 7, {"Иглолистни, всички предназначения", "0,7 +6,0 +3,0 +0,0", "ср. пълнота +0,7 +0,7"}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(int(c.report));
        const std::string pdf = (dir.path / ("form" + std::to_string(c.report) + ".pdf")).string();
        ui.fileName = pdf;
        RunReport(c.report, doc.get(), "", 0, context, ui);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
        const std::string text = test::RunCommand("pdftotext -layout " + pdf + " -");
        QM_NEED_TOOL(!text.empty(), "pdftotext");
        for (const std::string& p : c.patterns)
            EXPECT_TRUE(std::regex_search(text, std::regex(p))) << p << "\n" << text;
        const std::string info = test::RunCommand("pdfinfo " + pdf);
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(c.pages) + "\n"))) << info;
        const bool landscape = c.report == 17 || c.report == 8;
        EXPECT_TRUE(std::regex_search(info, std::regex(landscape ? "Page size: +842 x 595" : "Page size: +595 x 842")))
            << info;
    }
}

TEST_F(OgfForms, CancelInTheOutputDialogPrintsNothingAndLeavesNoWorkingTable) {
    ui.setupOk = false;
    for (uint8_t report : {uint8_t(8), uint8_t(9), uint8_t(15), uint8_t(17)}) {
        RunReport(report, doc.get(), "", 0, context, ui);
        EXPECT_TRUE(ui.previews.empty()) << int(report);
        EXPECT_TRUE(ui.messages.empty()) << int(report);
    }
    EXPECT_EQ(ui.setups, 4);
    for (const std::string& f : test::Files(programPath)) {
        EXPECT_NE(f, "BalOGF1.DBF");
        EXPECT_NE(f, "BalGF.dbf");
        EXPECT_EQ(f.rfind("sql", 0), std::string::npos) << f;
    }
}

// The forest kinds the program ships, one stand of each (land kind 1, fullness 0.7, one
// species row): every kind is where its name says in ОГФ 1, 2, 3 and 6. Areas and stocks
// worked out by hand: kind k holds k + 0.5 ha and 100 k m³.
class ShippedForestKinds : public test::OgfFixture {
protected:
    void SetUp() override {
        test::OgfFixture::SetUp();
        fs::copy_file(fs::path(QM_SHARE_DIR) / "NVG.DBF", programPath / "NVG.DBF",
                      fs::copy_options::overwrite_existing);
        DbfTable nvg;
        ASSERT_TRUE(nvg.Open(programPath / "NVG.DBF").ok());
        for (nvg.First(); !nvg.Eof(); nvg.Next())
            names[int(std::llround(nvg.GetNumber(nvg.FieldIndex("VG")).value))] =
                Trim(Win1251ToUtf8(nvg.GetString(nvg.FieldIndex("NAME"))));
        std::vector<test::togfpo> pods;
        std::vector<test::togfdv> species;
        for (const auto& [kind, name] : names) {
            pods.push_back({kOtdel, kPods[kind], double(kind), 1, 1, 1, kind + 0.5, kind + 0.5});
            // Pine in the coniferous stand, poplar in the poplars, hornbeam in the coppice,
            // oak in the coppice for conversion, beech elsewhere.
            const double dv = kind == 1 ? 1 : kind == 7 ? 21 : kind == 6 ? 17 : kind == 4 ? 76 : 11;
            species.push_back({kOtdel, kPods[kind], dv, 30, 10, 2, 100.0 * kind, 7});
        }
        WriteProject(pods, species);
    }
    static constexpr const char* kOtdel = "    1";
    static constexpr const char* kPods[] = {"",         "     1  ", "     2  ", "     3  ", "     4  ",
                                            "     5  ", "     6  ", "     7  ", "     8  ", "     9  "};
    std::map<int, std::string> names; // the shipped kinds, UTF-8
};

TEST_F(ShippedForestKinds, EachKindIsWhereItsNameSays) {
    // The kinds the forms know and the word of their column or row; a kind of the list that
    // a form has no place for would lose its hectares there.
    const std::map<int, std::string> words = {{1, "иглолистни"}, {2, "широколистни"},  {3, "реконструкция"},
                                              {4, "превръщане"}, {6, "нискостъблени"}, {7, "топол"}};
    std::vector<int> kinds;
    for (const auto& [kind, name] : names) {
        kinds.push_back(kind);
        const auto word = words.find(kind);
        ASSERT_NE(word, words.end()) << "kind " << kind << " " << name << " has no column in ОГФ 1";
        EXPECT_NE(Win1251ToUtf8(AnsiLowerCase(W1251(name))).find(word->second), std::string::npos)
            << "kind " << kind << " " << name;
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 6, 7}));

    for (const uint8_t report : {uint8_t(9), uint8_t(15), uint8_t(16), uint8_t(17)})
        RunReport(report, doc.get(), "", 0, context, ui);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_EQ(ui.previews.size(), 4u);

    // ОГФ 1: pine 1.5, broadleaved 2.5 + poplars 7.5, reconstruction 3.5, conversion 4.5,
    // coppice 6.5; the row's total is its columns.
    const std::vector<std::string> ogf1 = BodyRows(ui.previews[0], 3.6, "Вид на земите|");
    ASSERT_FALSE(ogf1.empty());
    EXPECT_EQ(ogf1[0], "Ест. пр. 0.4-1.0|1,5|10,0|3,5|4,5|6,5|26,0|100,0");

    // ОГФ 2 and 3: every kind but reconstruction, in the group of its kind.
    const togfrows& t = OgfRows();
    const std::vector<std::pair<int, int64_t>> area = {{1, 15},  {13, 100}, {29, 100}, {31, 115},
                                                       {33, 45}, {42, 65},  {52, 225}, {53, 75}};
    for (const auto& [row, tenths] : area)
        EXPECT_EQ(std::llround(t.ogf2[size_t(row - 1)].values[0] * 10), tenths) << "ОГФ2 row " << row;
    const std::vector<std::pair<int, int32_t>> stock = {{1, 100}, {13, 900}, {33, 400}, {42, 600}, {52, 2000}};
    for (const auto& [row, m3] : stock)
        EXPECT_EQ(t.ogf3[size_t(row - 1)].values[0], m3) << "ОГФ3 row " << row;

    // ОГФ 6: each kind on its page under its name, its stand in the page's total.
    for (int kind = 1; kind <= 7; ++kind) {
        const auto name = names.find(kind);
        const double total = name == names.end() ? 0 : kind + 0.5;
        EXPECT_DOUBLE_EQ(t.ogf6[size_t((kind - 1) * 12 + 10)].values[13], total) << "ОГФ6 kind " << kind;
        std::string head;
        for (const treportitem& it : ui.previews[3].pages[size_t(kind - 1)].items)
            if (it.kind == titemkind::Text && Win1251ToUtf8(it.text).find("всички предназначения") != std::string::npos)
                head = Win1251ToUtf8(it.text);
        EXPECT_EQ(head, name == names.end() ? "" : name->second + ", всички предназначения") << "ОГФ6 kind " << kind;
    }
}

// A program folder and a project folder whose names hold an apostrophe and a double quote:
// every statement of the balance and the statistical forms names its files quoted.
class OgfFormsInQuotedFolders : public test::OgfFixture {
protected:
    void SetUp() override {
        programPath = dir.path / "o'prog \"1\"";
        projectPath = dir.path / "d'proj \"2\"";
        test::OgfFixture::SetUp();
    }
};

TEST_F(OgfFormsInQuotedFolders, TheBalanceAndTheFormsRun) {
    for (const uint8_t report : std::vector<uint8_t>{8, 9, 15, 16, 17}) {
        SCOPED_TRACE(report);
        RunReport(report, doc.get(), "", 0, context, ui);
        ASSERT_TRUE(ui.messages.empty()) << ui.messages.front();
    }
    EXPECT_EQ(ui.previews.size(), 5u);
    EXPECT_GT(OgfRows().ogf1.grand, 0); // the rows were read
}

} // namespace
} // namespace qm
