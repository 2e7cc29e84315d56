// The ZEM reader on small files: each case is the standard head and a few lines, with the
// exact error rows it gives (code, keys, line, table kind, parameters, field index) and what
// it leaves in the document and the enterprise's tables.
#include "core/numtext.h"
#include "db/forest/invtables.h"
#include "map/forest/afile.h"
#include "tests/mapio/zem/zemreadfixture.h"

#include <functional>

namespace qm {
namespace {

using test::ErrRow;
using zem::TableComposite;
using zem::TablePodotdeli;
using zem::TablePodotdeli1;
using zem::TableSections;
using zem::TableWoodtype;

// The tests build the text of a ZEM file with the fixture's helpers, run Read on it and compare
// errors.rows as a whole, so an extra, missing or misplaced row fails a case just as a wrong one
// does. Deriving from ZemReadTest lets the test bodies call Table, PodRow, File and L unqualified,
// while RowLine below stands outside the class and has to name it.
class ZemRead : public test::ZemReadTest {
protected:
    // A WOODTYPE row: number, species and the rest 0.
    static std::string WoodRow(const std::string& otdel, const std::string& pod, int number, int species = 21) {
        // The compartment goes in bare and the stand in quotes, so a name such as 1a or *1 stays
        // one text value. The values after the species are fixed and pass the reader's checks: a
        // row with number 2 brings no 210, so what a case reports comes from what it varies.
        return "\"BL\"," + otdel + ",\"" + pod + "\"," + std::to_string(number) + "," + std::to_string(species) +
               ",1,70,1,80,7,22,2,30,250,130,1,260,20,21,\"\",3";
    }
};

// One case of the big test. The lines exclude the standard head, which File puts before them, so
// line numbers in the rows have to be shifted by that head through L or RowLine.
struct ReadCase {
    const char* name;
    // Counted from 1 in L and RowLine; adding or removing a line here moves the expected rows that
    // point at or below it, and also those given at the file's last line, such as 114.
    std::vector<std::string> lines;
    // In order: code, compartment, stand, line, table kind, a whole-number parameter, field index
    // and a fractional value. For 211 and 212 out of PODOTDELI the second key is the contour's
    // number padded to six digits, so contour 7 appears as 000007. Order counts too, because the
    // vectors are compared element by element.
    std::vector<ErrRow> rows;
    // May be null when the error rows say enough. An ASSERT in such a function leaves that
    // function alone, so the loop still empties the tables and goes on with the next case.
    std::function<void(tafile&, tgs&)> check;
};

// The line of the first D row of a block that starts at case line n.
int RowLine(int blockStart, int kind, int row = 0) {
    return test::ZemReadTest::Head + blockStart + test::ZemReadTest::FirstRow(kind) - 1 + row;
}

// Runs the table of cases one after another, each with a new document but in one fixture, so what
// the cases share has to be reset by the loop at the end.
TEST_F(ZemRead, CasesGiveTheirErrorRowsAndStoreWhatTheyHold) {
    using P = ZemRead;
    // A one-row block has its END_TABLE right after the row, so the next block starts at case line
    // pod1 + 2 (17 + 2 = 19), and after a two-row block at pod1 + 3. The cases that join several
    // tables build their line numbers on this.
    const int pod1 = test::ZemReadTest::FirstRow(TablePodotdeli); // length of a one-row PODOTDELI block + 1
    // The standard head already holds contour 1, a square of 10000. That is why a case whose
    // tables never name it ends with a 114 for number 1 at the file's last line, and why PodRow(1,
    // ...) finds a contour without the case drawing one.
    const std::vector<ReadCase> cases = {
        {"a named contour gives no row",
         Table(TablePodotdeli, {PodRow(1, "1", "1")}),
         {},
         [](tafile& doc, tgs& gs) {
             // The stand's name has to arrive in two places: on the contour in the map's
             // compartment list, and as a row of the enterprise's table. The checks look at both,
             // since either could be filled without the other.
             totdel* otdel = nullptr;
             ASSERT_TRUE(doc.FindOtdel("1", otdel));
             ASSERT_NE(otdel->Pods, nullptr);
             EXPECT_EQ(otdel->Pods->Name, "1");
             // Computed from the contour's sides, hence the tolerance. DOCAREA 1.9 from the row is
             // kept apart, as larea.
             EXPECT_NEAR(otdel->Pods->Area, 10000, 0.01);
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.vt, 2);
             EXPECT_EQ(pod.vp, 3);
             EXPECT_EQ(pod.preds[0], 12);
             EXPECT_DOUBLE_EQ(pod.larea, 1.9);
             // The first tree species (DVID, WASR, WISO, DIAM) is kept as well.
             EXPECT_EQ(pod.dv1, 21);
             EXPECT_EQ(pod.w1, 80);
             EXPECT_EQ(pod.h1, 22);
             EXPECT_EQ(pod.d1, 30);
             int32_t age = 0;
             // Reads the age a second time by column name, which shows that the value sits in the
             // table's own column and not just in the record FindPod fills.
             EXPECT_TRUE(gs.po->GetIntField("1", "1", false, "W1", age));
             EXPECT_EQ(age, 80);
             torec o;
             gs.O->FindOtdel("1", o);
             // The compartment has no row of its own in this file; its VT is taken over from the
             // stand's row.
             EXPECT_EQ(o.vt, 2);
         }},
        {"VT 0 with a starred name needs no VT and keys the compartment with a star",
         Table(TablePodotdeli, {PodRow(1, "1", "*1", "0,1,3,1,12,21,80,22,30,0,1.9")}),
         {},
         [](tafile& doc, tgs& gs) {
             // The row says compartment 1 and stand *1, yet both the map and the table must find
             // it under compartment *1. Looking it up under 1 would miss it.
             totdel* otdel = nullptr;
             EXPECT_TRUE(doc.FindOtdel("*1", otdel));
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("*1", "*1", false, pod));
             EXPECT_EQ(pod.vt, 0);
         }},
        {"a Latin letter in a name is 223, a Cyrillic one is not; a contour named twice is 212",
         Table(TablePodotdeli, {PodRow(1, "1", "1a"), PodRow(1, "1", P::Mik("1а"))}),
         {{223, "1", "1a", RowLine(1, TablePodotdeli), TablePodotdeli},
          {212, "1", "000001", RowLine(1, TablePodotdeli, 1), TablePodotdeli}},
         nullptr},
        {"a name not in Cyrillic is one 223 of its stand, at its first row, whatever tables carry it",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1a")}),
                 Table(TableWoodtype, {WoodRow("1", "1a", 1), WoodRow("1", "1a", 2), WoodRow("2", "1a", 1)})}),
         {{223, "1", "1a", RowLine(1, TablePodotdeli), TablePodotdeli},
          {223, "2", "1a", RowLine(pod1 + 2, TableWoodtype, 2), TableWoodtype},
          {226, "2", "1a", RowLine(pod1 + 2, TableWoodtype, 2), TableWoodtype}},
         nullptr},
        {"a row for a contour the layer lacks is 211",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1"), PodRow(7, "1", "2")})}),
         {{211, "1", "000007", RowLine(1, TablePodotdeli, 1), TablePodotdeli}},
         nullptr},
        {"values out of range are 210 and stored as 0; a missing value is 221 and stays",
         Table(TablePodotdeli, {PodRow(1, "1", "1", "10,0,103,6,157,0,0,0,0,0,32000.5")}),
         {{210, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 10, 5},
          {221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 6},
          {210, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 103, 7},
          {210, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 6, 8},
          {210, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 157, 9},
          {213, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 15, 32000.5}},
         [](tafile&, tgs& gs) {
             // Traced by field index: VT 10 (5), VIDPOD 103 (7), PROIZHOD 6 (8) and PREDNA 157 (9)
             // are refused with 210, and DOCAREA 32000.5 (15) with 213, which carries the value
             // itself. The row is still stored, with 0 in their place, so the stand can be found.
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.vt, 0);
             EXPECT_EQ(pod.vp, 0);
             EXPECT_EQ(pod.preds[0], 0);
             EXPECT_EQ(pod.larea, 0);
         }},
        {"a glade (VIDPOD 9) has no forest kind: VIDGORA 0 is its value, no 221",
         Table(TablePodotdeli, {PodRow(1, "1", "1", "2,0,9,0,12,0,0,0,0,0,1.9")}),
         {},
         [](tafile&, tgs& gs) {
             // The same VIDGORA 0 that gives a 221 in a forested stand must pass here without a
             // row and be stored as it is; the kind of the stand, VIDPOD, decides.
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.vg, 0);
             EXPECT_EQ(pod.vp, 9);
         }},
        {"a clearing (VIDPOD 7) has none either",
         Table(TablePodotdeli, {PodRow(1, "1", "1", "2,0,7,0,12,0,0,0,0,0,1.9")}),
         {},
         nullptr},
        {"an unclosed culture (VIDPOD 6) has one: VIDGORA 0 is 221",
         Table(TablePodotdeli, {PodRow(1, "1", "1", "2,0,6,1,12,21,80,22,30,0,1.9")}),
         {{221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 6}},
         nullptr},
        {"a row with fewer values leaves the others empty, surplus values are ignored",
         Table(TablePodotdeli, {"1,\"BL\",1,\"1\"", PodRow(1, "1", "2", "2,1,3,1,12,21,80,22,30,0,1.9,9,9,9")}),
         {{221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 5},
          {221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 6},
          {221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 7},
          {221, "1", "1", RowLine(1, TablePodotdeli), TablePodotdeli, 0, 9},
          {212, "1", "000001", RowLine(1, TablePodotdeli, 1), TablePodotdeli}},
         [](tafile&, tgs& gs) {
             // The second row names contour 1 again, which gives a 212 but does not stop it from
             // being stored. Its three surplus 9s come after DOCAREA and must not push it aside,
             // so larea is still 1.9.
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "2", false, pod));
             EXPECT_DOUBLE_EQ(pod.larea, 1.9);
         }},
        {"fields in another order with one more read the same; a field of another type is 202",
         {"TABLE PODOTDELI", "F DOCAREA  N 8 1", "F EXTRA C 5 0", "F ZAPAS    N 9 0", "F DIAM     N 3 0",
          "F WISO     N 3 0", "F WASR     N 4 0", "F DVID     N 3 0 2", "F PREDNA   S 3 0 2", "F PROIZHOD S 1 0 2",
          "F VIDPOD   S  3 0 2", "F VIDGORA  S  1 0 2", "F VT       S  1 0 2", "F PODOTDEL C  5 0", "F OTDEL    S  4 0",
          "F DL       C  2 0 2", "F ident    N  8 0 1", "   D 1.9,xyz,0,30,22,80,21,12,1,3,1,2,\"1\",1,\"BL\",1",
          "END_TABLE"},
         {{202, "", "", L(8), TablePodotdeli, 0, 10}},
         [](tafile& doc, tgs& gs) {
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_DOUBLE_EQ(pod.larea, 1.9);
             EXPECT_EQ(pod.vp, 3);
             ASSERT_EQ(doc.Otdels->Count(), 1);
             EXPECT_EQ(doc.Otdels->At(0)->Pods->Name, "1");
         }},
        {"the structure of a block: 201, 203, 204, 205, 206 and 215",
         {"TABLE SECTIONS", "F DL   C 2 0 2", "F COD  S 99999999999999999999 1", "D \"BL\",3,\"x\"", "F NAME C 40 0",
          "NONSENSE", "TABLE PODOTDELI", "D 1", "END_TABLE", "JUNK"},
         {{203, "", "", L(3), TableSections, 0, 2},
          {204, "", "", L(3), TableSections, 0, 2},
          {201, "", "", L(1), TableSections, 0, 3},
          {205, "", "", L(1), TableSections},
          {206, "", "", L(6), TableSections},
          {215, "", "", L(7), TableSections},
          {12, "", "", L(10), 0},
          {114, "", "", L(10), 0, 1}},
         [](tafile&, tgs& gs) { EXPECT_EQ(gs.tu->GetName(3), ""); }},
        {"a D line before any F line: 201 for every field, the row read empty and not stored",
         {"TABLE PODOTDELI", "D 1,\"BL\",1,\"1\",2,1,3,1,12,21,80,22,30,0,1.9", "END_TABLE"},
         {{201, "", "", L(1), TablePodotdeli, 0, 1},  {201, "", "", L(1), TablePodotdeli, 0, 2},
          {201, "", "", L(1), TablePodotdeli, 0, 3},  {201, "", "", L(1), TablePodotdeli, 0, 4},
          {201, "", "", L(1), TablePodotdeli, 0, 5},  {201, "", "", L(1), TablePodotdeli, 0, 6},
          {201, "", "", L(1), TablePodotdeli, 0, 7},  {201, "", "", L(1), TablePodotdeli, 0, 8},
          {201, "", "", L(1), TablePodotdeli, 0, 9},  {201, "", "", L(1), TablePodotdeli, 0, 10},
          {201, "", "", L(1), TablePodotdeli, 0, 11}, {201, "", "", L(1), TablePodotdeli, 0, 12},
          {201, "", "", L(1), TablePodotdeli, 0, 13}, {201, "", "", L(1), TablePodotdeli, 0, 14},
          {201, "", "", L(1), TablePodotdeli, 0, 15}, {207, "", "", L(2), TablePodotdeli},
          {208, "", "", L(2), TablePodotdeli},        {209, "", "", L(2), TablePodotdeli},
          {221, "", "", L(2), TablePodotdeli, 0, 5},  {221, "", "", L(2), TablePodotdeli, 0, 6},
          {221, "", "", L(2), TablePodotdeli, 0, 7},  {221, "", "", L(2), TablePodotdeli, 0, 9},
          {211, "", "000000", L(2), TablePodotdeli},  {114, "", "", L(3), 0, 1}},
         [](tafile&, tgs& gs) { EXPECT_TRUE(gs.po->IsEmpty()); }},
        {"unknown layers, blocks, tables and commands",
         {"LAYER RIVERS", "L 139 9 0", "END_LAYER", "STRAY LINE", "TABLE OWNERS", "D 1,2", "END_TABLE", "LAYER LESO",
          "Q 1 2", "END_LAYER"},
         {{10, "", "", L(1), 0},
          {12, "", "", L(4), 0},
          {13, "", "", L(5), 0},
          {109, "", "", L(9), 0},
          {114, "", "", L(10), 0, 1}},
         [](tafile& doc, tgs&) { EXPECT_EQ(doc.LineCount(), 1); }},
        {"elements with codes of no type: 104, 103, 105, 101; a linked text of another kind is 102",
         {"LAYER LESO", "P  40      1 10.5 20.5 0.00 1 ", "S 999      2 30 40 100 1", "L 777      9 0",
          "28000000 5 5; 28000001 6 6;", "T 999      1 50 60 100", "X 5 word the text", "END_LAYER"},
         {{104, "", "", L(2), 0, 40},
          {103, "", "", L(3), 0, 999},
          {105, "", "", L(4), 0, 777},
          {102, "", "", L(7), 0},
          {101, "", "", L(6), 0, 999},
          {114, "", "", L(8), 0, 1}},
         [](tafile& doc, tgs&) {
             ASSERT_NE(doc.UzChains[2], nullptr);
             EXPECT_FLOAT_EQ(doc.UzChains[2]->X, 40);
             EXPECT_FLOAT_EQ(doc.UzChains[2]->Y, 30);
             ASSERT_NE(doc.UzChains[2]->Next, nullptr);
             EXPECT_FLOAT_EQ(doc.UzChains[2]->Next->X, 20.5f);
             EXPECT_FLOAT_EQ(doc.UzChains[2]->Next->Y, 10.5f);
             ASSERT_NE(doc.LineChains[70].Head, nullptr);
             EXPECT_EQ(doc.LineChains[70].Head->PointCount(), 2);
             ASSERT_NE(doc.TextChains[2], nullptr);
             EXPECT_EQ(doc.TextChains[2]->Text, "the text");
         }},
        {"a side of another layer block is 106, a contour without sides 108, a repeated number 107",
         {"LAYER LESO", "C   2      2 50 50", "1 -1", "C   2      3 10 10", "C   2      1 60 60", "1", "END_LAYER",
          "TABLE PODOTDELI"},
         {{106, "", "", L(3), 0, 1},
          {106, "", "", L(3), 0, 1},
          {108, "", "", L(3), 0, 2},
          {108, "", "", L(4), 0, 3},
          {107, "", "", L(5), 0, 1},
          {106, "", "", L(6), 0, 1},
          {108, "", "", L(6), 0, 1},
          {14, "", "", L(8), 0, L(8)},
          {114, "", "", L(8), 0, 1},
          {114, "", "", L(8), 0, 2},
          {114, "", "", L(8), 0, 3}},
         nullptr},
        {"a repeated number: one PODOTDELI row names both contours",
         Concat({{"LAYER LESO", "L 139      1 2", "28000000 0 0; 28000001 0 100; 28000002 100 100; 28000000 0 0;",
                  "C   2      1 30 30", "1", "END_LAYER"},
                 Table(TablePodotdeli, {PodRow(1, "1", "1")})}),
         {{107, "", "", L(4), 0, 1}, {110, "1", "1", L(24), 0, 1, 0, 5000}},
         [](tafile& doc, tgs&) {
             // Both contours numbered 1, the head's square and the triangle drawn here, end up in
             // one compartment under one name. The triangle covers 100 * 100 / 2 = 5000, too far
             // from the control area of number 1, so it gives the 110; the square agrees and gives
             // none.
             ASSERT_EQ(doc.Otdels->Count(), 1);
             totdel* otdel = doc.Otdels->At(0);
             ASSERT_NE(otdel->Pods, nullptr);
             ASSERT_NE(otdel->Pods->Next, nullptr);
             EXPECT_EQ(otdel->Pods->Next->Name, "1");
         }},
        {"a control area 100.0 away gives no 110; control lines of contours the layer lacks are 11",
         Concat({{"CONTROL LESO", "CONTUR_AREA 1 10100.0", "CONTUR_AREA 5 1", "CONTUR_SURROUND 6 1", "END_CONTROL"},
                 Table(TablePodotdeli, {PodRow(1, "1", "1")})}),
         {{11, "", "", L(3), 0, 5}, {11, "", "", L(4), 0, 6}},
         nullptr},
        {"a control area 100.1 away gives 110",
         Concat(
             {Table(TablePodotdeli, {PodRow(1, "1", "1")}), {"CONTROL LESO", "CONTUR_AREA 1 10100.1", "END_CONTROL"}}),
         {{110, "1", "1", L(21), 0, 1, 0, 10000}},
         nullptr},
        {"a compartment label is not stored; a line's value only with its record",
         {"LAYER LESO", "T 503  10000 50 50 100", "\"1\"", "L 505      2 0    4.250", "28000000 0 0; 28000001 0 10;",
          "L 139      3 2", "28000000 0 0; 28000001 0 10;", "L 146      4 0", "28000000 1 1;", "L 535      5 0",
          "28000000 2 2;", "L 175      6 0", "28000000 3 3;", "END_LAYER"},
         {{105, "", "", L(12), 0, 175}, {114, "", "", L(14), 0, 1}},
         [](tafile& doc, tgs&) {
             // Goes through every chain, so the label cannot hide under some other text type. No
             // error row is expected for it either.
             for (ttext* head : doc.TextChains)
                 EXPECT_EQ(head, nullptr);
             ASSERT_NE(doc.LineChains[25].Head, nullptr);
             // The same trailing number means a value just for records that have one: 4.250 after
             // code 505 is kept, while the 139 line, which ends at its own count, reads as 0.
             EXPECT_FLOAT_EQ(doc.LineChains[25].Head->Value, 4.25f);
             EXPECT_FLOAT_EQ(doc.LineChains[2].Head->Value, 0);
             ASSERT_NE(doc.LineChains[70].Head, nullptr);
             ASSERT_NE(doc.LineChains[70].Head->Next, nullptr) << "146 and 175 are type 70";
             // Code 146 is known and 175 is not, so 175 alone gives a 105, yet both lie in chain
             // 70. The second ASSERT above guards against one of them being lost.
             EXPECT_EQ(doc.LineChains[70].Head->Visible, 0);
             ASSERT_NE(doc.LineChains[73].Head, nullptr);
             EXPECT_EQ(doc.LineChains[73].Head->DoubleRoad, 1);
         }},
        {"PODOTDELI1: SOBST 12 and DEPTH 10 are 210 and stored as 0; SOBST 99 and FRONTAGE 9 pass",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1"), PodRow(1, "1", "2")}),
                 Table(TablePodotdeli1, {Pod1Row("1", "1", {{9, "12"}, {26, "10"}, {14, "9"}, {37, "2019"}}),
                                         Pod1Row("1", "2", {{9, "99"}})})}),
         {{212, "1", "000001", RowLine(1, TablePodotdeli, 1), TablePodotdeli},
          {210, "1", "1", RowLine(pod1 + 3, TablePodotdeli1), TablePodotdeli1, 12, 9},
          {210, "1", "1", RowLine(pod1 + 3, TablePodotdeli1), TablePodotdeli1, 10, 26}},
         [](tafile&, tgs& gs) {
             // Of the values in the first row, 12 and 10 fail their checks and turn into 0, while
             // 9 and 2019 beside them are kept: a refused value does not take its neighbours with
             // it.
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.vs, 0);
             EXPECT_EQ(pod.depth, 0);
             EXPECT_EQ(pod.izl, 9);
             // The row's default EKATTE is a known one, so the stand gets the number of a
             // territory; the exact number is left to the EKATTE case further down.
             EXPECT_GT(pod.zeml, 0);
             int32_t year = 0;
             EXPECT_TRUE(gs.po->GetIntField("1", "1", false, "SECHGOD", year));
             EXPECT_EQ(year, 2019);
             ASSERT_TRUE(gs.po->FindPod("1", "2", false, pod));
             EXPECT_EQ(pod.vs, 99);
         }},
        {"PODOTDELI1: a sub-compartment PODOTDELI lacks is 226, an unknown EKATTE 220",
         Table(TablePodotdeli1, {Pod1Row("1", "3", {{4, "11111"}}), Pod1Row("1", "*4", {{4, "11111"}})}),
         {{226, "1", "3", L(69), TablePodotdeli1}, {220, "1", "3", L(69), TablePodotdeli1}, {114, "", "", L(71), 0, 1}},
         nullptr},
        {"PODOTDELI1: EKATTE 00000 is a stand without territory, 220, and takes no number of a territory",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1"), PodRow(1, "1", "2")}),
                 Table(TablePodotdeli1, {Pod1Row("1", "1", {{4, "00000"}}), Pod1Row("1", "2")})}),
         {{212, "1", "000001", RowLine(1, TablePodotdeli, 1), TablePodotdeli},
          {220, "1", "1", RowLine(pod1 + 3, TablePodotdeli1), TablePodotdeli1}},
         [](tafile&, tgs& gs) {
             // Territories are numbered as they are first met. Had 00000 been given number 1, the
             // second stand would have 2; the checks therefore ask for 1 on the second stand and
             // for no territory 2 at all.
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.zeml, 0);
             ASSERT_TRUE(gs.po->FindPod("1", "2", false, pod));
             EXPECT_EQ(pod.zeml, 1);
             std::string eknm, name;
             ASSERT_TRUE(gs.ze->GetZeml(1, eknm, name));
             EXPECT_EQ(eknm, "04279");
             EXPECT_FALSE(gs.ze->GetZeml(2, eknm, name));
         }},
        {"COMPOSITE: an area above the sub-compartment's is 213 and stored as 0",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1", "2,1,3,1,12,21,80,22,30,0,2.4")}),
                 Table(TableComposite, {"\"BL\",1,\"1\",1,21,60,2,2.5,\"\"", "\"BL\",1,\"1\",2,22,40,2,2.4,\"\""})}),
         {{213, "1", "1", RowLine(pod1 + 2, TableComposite), TableComposite, 0, 8, 2.5}},
         [](tafile&, tgs& gs) {
             // The limit is the stand's DOCAREA, 2.4 in this case. 2.5 is above it, so row 1 stays
             // with area 0; 2.4 is equal to it and passes, which fixes the comparison as strictly
             // greater.
             tcorec co;
             ASSERT_TRUE(gs.co->FindRow("1", "1", co, 1));
             EXPECT_EQ(co.ar, 0);
             ASSERT_TRUE(gs.co->FindRow("1", "1", co, 2));
             EXPECT_DOUBLE_EQ(co.ar, 2.4);
         }},
        {"WOODTYPE: NUMBER 12 is 210 and the row is not stored; a row before PODOTDELI is stored",
         Concat({Table(TableWoodtype, {WoodRow("1", "1", 12), WoodRow("1", "1", 2)}),
                 Table(TablePodotdeli, {PodRow(1, "1", "1")})}),
         {{226, "1", "1", RowLine(1, TableWoodtype), TableWoodtype},
          {210, "1", "1", RowLine(1, TableWoodtype), TableWoodtype, 12, 4},
          {226, "1", "1", RowLine(1, TableWoodtype, 1), TableWoodtype}},
         [](tafile&, tgs& gs) {
             // NUMBER is part of the key a row is found by, so an invalid one cannot be replaced
             // by 0 as other values are; the whole row is left out. Row 2 gives a 226, because
             // PODOTDELI has not been read yet, and is stored regardless.
             tdvrec dv;
             EXPECT_FALSE(gs.dv->FindRow("1", "1", dv, 12));
             ASSERT_TRUE(gs.dv->FindRow("1", "1", dv, 2));
             EXPECT_EQ(dv.dv, 21);
         }},
        {"values the checks allow but a column cannot hold are 210 and stored as 0, the row with them",
         Concat({Table(TablePodotdeli, {PodRow(1, "1", "1")}),
                 Table(TableWoodtype, {"\"BL\",1,\"1\",1,21,1,100,1,1000,7,22,100,30,250,130,1,260,20,21,\"\",3"}),
                 Table(TableComposite, {"\"BL\",1,\"1\",1,21,100,100,1.5,\"\""}),
                 Table(TablePodotdeli1, {Pod1Row("1", "1", {{17, "100"}, {20, "100"}, {34, "7"}})})}),
         {{210, "1", "1", RowLine(pod1 + 2, TableWoodtype), TableWoodtype, 100, 7},
          {210, "1", "1", RowLine(pod1 + 2, TableWoodtype), TableWoodtype, 1000, 9},
          {210, "1", "1", RowLine(pod1 + 2, TableWoodtype), TableWoodtype, 100, 12},
          {210, "1", "1", RowLine(pod1 + 2 + FirstRow(TableWoodtype) + 1, TableComposite), TableComposite, 100, 6},
          {210, "1", "1", RowLine(pod1 + 2 + FirstRow(TableWoodtype) + 1, TableComposite), TableComposite, 100, 7},
          {210, "1", "1",
           RowLine(pod1 + 2 + FirstRow(TableWoodtype) + 1 + FirstRow(TableComposite) + 1, TablePodotdeli1),
           TablePodotdeli1, 100, 17},
          {210, "1", "1",
           RowLine(pod1 + 2 + FirstRow(TableWoodtype) + 1 + FirstRow(TableComposite) + 1, TablePodotdeli1),
           TablePodotdeli1, 100, 20}},
         [](tafile&, tgs& gs) {
             // The row must survive its oversized values: 100, 1000 and 100 become 0, while the 7
             // and the closing 3 of the same row are still in place. The same is then asked of
             // COMPOSITE and PODOTDELI1, whose expected lines add up the length of each one-row
             // block before them.
             tdvrec dv;
             ASSERT_TRUE(gs.dv->FindRow("1", "1", dv, 1));
             EXPECT_EQ(dv.dv, 21);
             EXPECT_EQ(dv.u, 0);
             EXPECT_EQ(dv.w, 0);
             EXPECT_EQ(dv.b, 0);
             EXPECT_EQ(dv.p, 7);
             EXPECT_EQ(dv.damage, 3);
             tcorec co;
             ASSERT_TRUE(gs.co->FindRow("1", "1", co, 1));
             EXPECT_EQ(co.u, 0);
             EXPECT_EQ(co.b, 0);
             EXPECT_DOUBLE_EQ(co.ar, 1.5);
             tpodrec pod;
             ASSERT_TRUE(gs.po->FindPod("1", "1", false, pod));
             EXPECT_EQ(pod.naklon, 0);
             EXPECT_EQ(pod.stalk, 0);
             EXPECT_EQ(pod.bogat, 7);
         }},
        {"SECTIONS: code 0 is 224 and stored, a negative code 225, no DL 214, a code twice 216",
         Table(TableSections, {"\"BL\",0,\"" + P::Mik("Нула") + "\"", "\"BL\",-3,\"x\"", "\"\",4,\"y\"",
                               "\"BL\",5,\"" + P::Mik("Пет") + "\"", "\"BL\",5,\"" + P::Mik("Пак") + "\""}),
         {{224, "", "", RowLine(1, TableSections), TableSections},
          {225, "", "", RowLine(1, TableSections, 1), TableSections, -3},
          {214, "", "", RowLine(1, TableSections, 2), TableSections, 4},
          {216, "", "", RowLine(1, TableSections, 4), TableSections, 5},
          {114, "", "", RowLine(1, TableSections, 5), 0, 1}},
         [](tafile&, tgs& gs) {
             // Names come in one Cyrillic encoding (Mik) and are returned in another (Ansi), so
             // the comparison also covers the conversion. Code 4 came without a DL and has no
             // name; for code 5 the later row wins despite its 216.
             EXPECT_EQ(gs.tu->GetName(0), P::Ansi("Нула"));
             EXPECT_EQ(gs.tu->GetName(4), "");
             EXPECT_EQ(gs.tu->GetName(5), P::Ansi("Пак"));
         }},
    };
    // The cases share the fixture, so errors is cleared before each one. reports is not, and
    // gathers over the whole loop for the single check after it.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors = {};
        tafile doc(nullptr);
        // True in each of these cases, however many error rows they give: rows describe the
        // content, while false is kept for a file the reader refuses, as the header tests below
        // show.
        EXPECT_TRUE(Read(doc, File(c.lines)));
        EXPECT_EQ(errors.rows, c.rows);
        if (c.check) c.check(doc, *doc.Gs);
        // Removes the rows this case stored, so that lookups of the next case, such as the one
        // expecting an empty stand table, cannot meet them.
        doc.Gs->EmptyAll();
    }
    // Streaming front() is fine on an empty vector here, because the message of a gtest assertion
    // is evaluated only when the assertion fails.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// A line's points may be split over file lines in any way, with surplus values, leading spaces or
// no closing semicolon. The same five points are given on one file line and on five, and must
// yield the same vertices.
TEST_F(ZemRead, PointLinesOfAnyLengthReadTheSame) {
    const auto read = [this](const std::vector<std::string>& points) {
        tafile doc(nullptr);
        std::vector<std::string> lines = {"LAYER LESO", "L 139      2 0"};
        lines.insert(lines.end(), points.begin(), points.end());
        lines.emplace_back("END_LAYER");
        EXPECT_TRUE(Read(doc, File(lines)));
        std::vector<std::pair<float, float>> vertices;
        // The head has a line of its own, number 1, of the same code and so in the same chain; the
        // test on the number keeps its vertices out. First and Last are both inclusive.
        for (tline* line = doc.LineChains[2].Head; line; line = line->Next)
            if (line->Number == 2)
                for (int32_t p = line->First; p <= line->Last; ++p)
                    vertices.emplace_back(line->Vertex(p).x, line->Vertex(p).y);
        return vertices;
    };
    const auto five = read({"1 1 2; 2 3 4; 3 5 6; 4 7 8; 5 9 10;"});
    const auto one = read({"1 1 2;", "2 3 4 99;", "3 5 6;", "  4 7 8", "5 9 10;"});
    // A point is number, northing, easting, so 1 1 2 becomes the vertex (2, 1); the 99 in the
    // second list is a fourth value and is ignored. Small whole numbers are exact as float, so
    // plain equality will do.
    const std::vector<std::pair<float, float>> expected = {{2, 1}, {4, 3}, {6, 5}, {8, 7}, {10, 9}};
    EXPECT_EQ(five, expected);
    EXPECT_EQ(one, expected);
}

// Covers versions that are accepted and refused, and what the header leaves in the document.
TEST_F(ZemRead, TheHeaderSetsTheDocument) {
    const struct {
        const char* version;
        bool accepted;
        // The version times 100 as a whole number: 2.00 gives 200. 2.1e99 would overflow, so the
        // reader cuts it off at 2000000000.
        int ipara;
    } versions[] = {{"2.10 ", true, 0}, {"2.11", true, 0}, {"2.00", false, 200}, {"2.1e99", false, 2000000000}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        errors = {};
        messages.clear();
        tafile doc(nullptr);
        const std::string file =
            Join({"HEADER", std::string("VERSION    ") + v.version, "PROGRAM    Prog 1 ", "DATE       01.02.2003",
                  "FIRM       " + Mik("Фирма"), "REFERENCE  4600000.5 9500000.25", "WINDOW     -1 -2 300 400",
                  "COORDTYPE  1970," + Mik("Балтийска") + ",K7", "END_HEADER"});
        EXPECT_EQ(Read(doc, file), v.accepted);
        if (!v.accepted) {
            EXPECT_EQ(errors.rows, (std::vector<ErrRow>{{1, "", "", 2, 0, v.ipara}}));
            EXPECT_EQ(messages, std::vector<std::string>{"Грешна версия на файла " + std::string(v.version)});
            // A refused header sets nothing worth comparing, so the checks below are for accepted
            // versions.
            continue;
        }
        EXPECT_TRUE(errors.rows.empty());
        EXPECT_EQ(doc.ZemProgram, "Prog 1 ");
        EXPECT_EQ(doc.ZemDate, "01.02.2003");
        EXPECT_EQ(doc.ZemFirm, Mik("Фирма"));
        // REFERENCE gives northing first: 4600000.5 goes to Y and 9500000.25 to X.
        EXPECT_EQ(doc.Origin.X, 9500000.25);
        EXPECT_EQ(doc.Origin.Y, 4600000.5);
        // 2.11 takes the zone of COORDTYPE (K7); 2.10 finds it from the map (zone 5).
        EXPECT_EQ(doc.CoordSystem, std::string(v.version) == "2.11" ? 2 : 1);
    }
}

// A reference point that no map file can keep (not a number, past the map's range, or
// only half there) refuses the file at its line, as a wrong version does: the tables would
// otherwise fill with the rows of a map that cannot be saved.
TEST_F(ZemRead, AReferencePointAMapCannotKeepRefusesTheFile) {
    // In turn: a value past the range, not a number, infinite, a second value left out, and a
    // second value that is no number. The good half does not save the line.
    for (const char* reference : {"4610000.000 1e300", "nan 9500000", "4600000 -inf", "4600000", "4.6e6 x"}) {
        SCOPED_TRACE(reference);
        errors = {};
        messages.clear();
        tafile doc(nullptr);
        const std::string file =
            Join({"HEADER", "VERSION    2.11", "DATE       01.02.2003", std::string("REFERENCE  ") + reference,
                  "END_HEADER", "LAYER LESO", "P   1      1 10 20 0.00 1", "END_LAYER"});
        EXPECT_FALSE(Read(doc, file));
        EXPECT_EQ(errors.rows, (std::vector<ErrRow>{{119, "", "", 4, 0}}));
        EXPECT_EQ(messages,
                  std::vector<std::string>{"Грешна отправна точка на ред 4: REFERENCE " + std::string(reference)});
        // The origin stays untouched, even where one of the two values could be read, and the
        // point in the layer below is not loaded: reading stops at the refused line.
        EXPECT_EQ(doc.Origin.X, 0);
        EXPECT_EQ(doc.Origin.Y, 0);
        EXPECT_EQ(doc.UzChains[1], nullptr);
        doc.Gs->EmptyAll();
    }
}

// A document that already has an origin keeps it, and the elements of the file are moved to it
// instead.
TEST_F(ZemRead, AReferenceOtherThanTheDocumentsShiftsEveryElement) {
    tafile doc(nullptr);
    doc.Origin.X = 9500100;
    doc.Origin.Y = 4600050;
    EXPECT_TRUE(Read(doc, File({"LAYER LESO", "P   1      1 10 20 0.00 1", "END_LAYER"})));
    ASSERT_NE(doc.UzChains[1], nullptr);
    // The head's reference is 9500000 east, 4600000 north. The point at 10 20 gets X = 20 +
    // 9500000 - 9500100 = -80 and Y = 10 + 4600000 - 4600050 = -40.
    EXPECT_FLOAT_EQ(doc.UzChains[1]->X, -80);
    EXPECT_FLOAT_EQ(doc.UzChains[1]->Y, -40);
    EXPECT_EQ(doc.Origin.X, 9500100);
}

TEST_F(ZemRead, AFileWithoutHeaderIsReadAsTheOldVersion) {
    tafile doc(nullptr);
    // Below 2.10 OTDEL is S 3: the 2.11 definition of S 4 is 203.
    const std::vector<std::string> lines = Table(TablePodotdeli, {PodRow(1, "1", "1")});
    // Join instead of File leaves out the head, and with it the version and contour 1, which is
    // why the row also ends in a 211.
    EXPECT_TRUE(Read(doc, Join(lines)));
    std::vector<int> codes;
    for (const ErrRow& row : errors.rows)
        codes.push_back(row.code * 100 + row.nom);
    // Each number is code * 100 + field index, so 20303 is a 203 for field 3, OTDEL. Fields 3, 4,
    // 7 and 9 have other widths in the old version; the final 21100 is the 211, which names no
    // field.
    EXPECT_EQ(codes, (std::vector<int>{20303, 20304, 20307, 20309, 21100}));
}

TEST_F(ZemRead, ParcelsGoToCompartmentsOfTheirLandUseOnceTheEnterpriseCodeIsGiven) {
    const std::vector<std::string> cadastre = {
        "LAYER CADASTER",
        "L 139      1 2",
        "28000000 1000 1000; 28000001 1000 1100; 28000002 1100 1100; 28000003 1100 1000; 28000004 1000 1000;",
        "C   2    100 1050 1050",
        "1",
        "C   2    200 1050 1050",
        "1",
        "C   2    300 1050 1050",
        "1",
        "C   2 999000000 1050 1050",
        "1",
        "END_LAYER"};
    // The first three rows lead to contours drawn above. 400 has no contour, and the last row
    // names 100 a second time with a 1 in its fourth value; it neither renames the contour nor
    // gives a row.
    const std::vector<std::string> imoti = Concat(
        {cadastre, Table(zem::TableImoti, {"100,12,34,0,1,1222,0,F,\"\",\"\",0", "200,12,35,0,1,1221,0,F,\"\",\"\",0",
                                           "300,12,36,0,3,1221,0,F,\"\",\"\",0", "400,12,37,0,3,1221,0,F,\"\",\"\",0",
                                           "100,12,40,1,1,1221,0,F,\"\",\"\",0"})});
    // The layer takes 12 lines. With 11 fields the first D row is at table + 12, the row of 400 at
    // table + 15 and END_TABLE at table + 17.
    const int table = 13; // the TABLE line of the block

    {
        SCOPED_TRACE("the code asked again until it names an enterprise");
        tscriptedzemprompts prompts;
        // 12 names no enterprise: the program beeps once and shows the settings again, and BL is
        // then taken, hence two showings.
        prompts.Codes = {"12", "BL"};
        tafile doc(nullptr);
        EXPECT_TRUE(Read(doc, File(imoti), &prompts));
        EXPECT_EQ(prompts.SettingsShown, 2);
        EXPECT_EQ(dialogs.beeps, 1);
        // Without a control block every linked contour differs from its control area (110).
        const int end = L(table + 17);
        EXPECT_EQ(errors.rows, (std::vector<ErrRow>{{211, "", "400", L(table + 15), zem::TableImoti},
                                                    {114, "", "", end, 0, 1},
                                                    {110, "999", "04279", end, 0, 999000000, 0, 10000},
                                                    {110, "12000", "12035", end, 0, 200, 0, 10000},
                                                    {110, "15000", "12034", end, 0, 100, 0, 10000},
                                                    {110, "30000", "12036", end, 0, 300, 0, 10000}}));
        std::vector<std::string> contours;
        for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
            for (const tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next)
                contours.push_back(doc.Otdels->At(i)->Number + "/" + c->Name);
        // A parcel's name joins its second and third values, the third padded to three digits: 12
        // and 34 give 12034. The compartment follows from the land use: 1222 went to 15000, 1221
        // to 12000, and a fifth value of 3 to 30000. The list is in numeric order, since as text
        // 999 would come last.
        EXPECT_EQ(contours, (std::vector<std::string>{"999/04279", "12000/12035", "15000/12034", "30000/12036"}));
        torec o;
        doc.Gs->O->FindOtdel("30000", o);
        EXPECT_EQ(o.vt, 3);
        doc.Gs->EmptyAll();
    }
    {
        SCOPED_TRACE("cancelled: the parcels are skipped with one row");
        errors = {};
        tscriptedzemprompts prompts;
        // With no codes to give, the prompt counts as cancelled. The table gives one 207 at its
        // TABLE line instead of one per row, and parcels 100, 200 and 300 stay unnamed (114).
        // 999000000 gets its name from the number alone and so still appears with its 110.
        tafile doc(nullptr);
        EXPECT_TRUE(Read(doc, File(imoti), &prompts));
        const int end = L(table + 17);
        EXPECT_EQ(errors.rows, (std::vector<ErrRow>{{207, "", "", L(table), zem::TableImoti},
                                                    {114, "", "", end, 0, 1},
                                                    {114, "", "", end, 0, 100},
                                                    {114, "", "", end, 0, 200},
                                                    {114, "", "", end, 0, 300},
                                                    {110, "999", "04279", end, 0, 999000000, 0, 10000}}));
    }
}

TEST_F(ZemRead, DamagedFilesGiveRowsAndNeverStopTheReader) {
    // A million groups on a single file line, about 6 MB, to show that neither the length of a
    // line nor the count of its points is limited to a small buffer.
    std::string megaPoints;
    for (int i = 0; i < 1000000; ++i)
        megaPoints += "1 2 3;";
    std::string megaRow = PodRow(1, "1", "1");
    // The extra commas open a million empty values after the last field. Surplus values are
    // ignored, so the case expects no error rows.
    megaRow.append(1000000, ',');
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<ErrRow> rows;
        // What Read must return. Damage in layers and tables still lets it finish; of the cases
        // here just the header cut before its end is refused.
        bool ended = true;
    } cases[] = {
        {"point groups without numbers",
         {"LAYER LESO", "L 139      5 0", "28000000 abc def; 28000001 1 2; 3;", "END_LAYER"},
         {{119, "", "", L(3), 0}, {119, "", "", L(3), 0}, {114, "", "", L(4), 0, 1}}},
        {"positions beyond the map's range",
         {"LAYER LESO", "P   1      1 1e300 5 0.00 1", "S 224      2 5 -2e9 100", "END_LAYER"},
         {{119, "", "", L(2), 0}, {119, "", "", L(3), 0}, {114, "", "", L(4), 0, 1}}},
        {"numbers past 64 bits",
         {"LAYER LESO", "C   2 99999999999999999999999 1 1", "P 99999999999999999999 1 1 1", "END_LAYER"},
         {{108, "", "", L(2), 0, 2147483647},
          {104, "", "", L(3), 0, 2147483647},
          {114, "", "", L(4), 0, 1},
          {114, "", "", L(4), 0, 2147483647}}},
        {"a line of a million points",
         {"LAYER LESO", "L 139      9 0", megaPoints, "END_LAYER"},
         {{114, "", "", L(4), 0, 1}}},
        {"a stray line of megabytes", {std::string(4 << 20, 'Z')}, {{12, "", "", L(1), 0}, {114, "", "", L(1), 0, 1}}},
        {"a D line of a million commas", Concat({Table(TablePodotdeli, {megaRow})}), {}},
        {"a table without END_TABLE",
         {"TABLE PODOTDELI", "F IDENT    N  8 0 1", "D 1"},
         {{201, "", "", L(1), TablePodotdeli, 0, 2},  {201, "", "", L(1), TablePodotdeli, 0, 3},
          {201, "", "", L(1), TablePodotdeli, 0, 4},  {201, "", "", L(1), TablePodotdeli, 0, 5},
          {201, "", "", L(1), TablePodotdeli, 0, 6},  {201, "", "", L(1), TablePodotdeli, 0, 7},
          {201, "", "", L(1), TablePodotdeli, 0, 8},  {201, "", "", L(1), TablePodotdeli, 0, 9},
          {201, "", "", L(1), TablePodotdeli, 0, 10}, {201, "", "", L(1), TablePodotdeli, 0, 11},
          {201, "", "", L(1), TablePodotdeli, 0, 12}, {201, "", "", L(1), TablePodotdeli, 0, 13},
          {201, "", "", L(1), TablePodotdeli, 0, 14}, {201, "", "", L(1), TablePodotdeli, 0, 15},
          {207, "", "", L(3), TablePodotdeli},        {208, "", "", L(3), TablePodotdeli},
          {209, "", "", L(3), TablePodotdeli},        {221, "", "", L(3), TablePodotdeli, 0, 5},
          {221, "", "", L(3), TablePodotdeli, 0, 6},  {221, "", "", L(3), TablePodotdeli, 0, 7},
          {221, "", "", L(3), TablePodotdeli, 0, 9},  {14, "", "", L(3), 0, L(1)}}},
        {"a file cut inside a layer",
         {"LAYER LESO", "L 139      9"},
         {{14, "", "", L(2), 0, L(1)}, {114, "", "", L(2), 0, 1}}},
        {"a file cut inside its control block",
         {"CONTROL LESO", "CONTUR_AREA 1 10000.00"},
         {{14, "", "", L(2), 0, L(1)}, {114, "", "", L(2), 0, 1}}},
        {"a header cut before its end", {"HEADER", "VERSION    2.11"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors = {};
        tafile doc(nullptr);
        EXPECT_EQ(Read(doc, File(c.lines)), c.ended);
        // Numbers too long for 64 bits appear in these rows as 2147483647, the largest int32. An
        // unended block gives a 14 at the last line of the file, with the line where the block was
        // opened as its parameter.
        EXPECT_EQ(errors.rows, c.rows);
        doc.Gs->EmptyAll();
    }
    // The million points are all there.
    tafile doc(nullptr);
    // The index is tied to the order of the list above: a case put in before the million points
    // would make this read another file.
    ASSERT_TRUE(Read(doc, File(cases[3].lines)));
    int32_t vertices = 0;
    for (const tline* line = doc.LineChains[2].Head; line; line = line->Next)
        if (line->Number == 9) vertices = line->PointCount();
    EXPECT_EQ(vertices, 1000000);
}

} // namespace
} // namespace qm
