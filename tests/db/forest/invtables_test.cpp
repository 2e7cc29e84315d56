/*
 * Runs the inventory tables of an enterprise, and the nomenclature lookups that name it, against
 * real DBF files in a temporary folder. A tgs opens the whole set of tables for an enterprise code
 * and a map path, while single tables such as tpodbfile and tdvdbfile are also initialised on
 * their own. Records go in through the Put and Set calls under normalised keys, then come back
 * through the Find and Get calls or are read straight from the file, which shows what was really
 * stored. The later tests change the nomenclature files behind open tables and check when the
 * names held by a tgs catch up. Failures of a table write are caught by the fixture's report hook,
 * so an empty reports list is part of several checks.
 */
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/forest/keys.h"

#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;
using qm::test::PackByAnotherProgram;
using qm::test::ProjectFixture;

namespace {

// Adds nothing to the fixture and only gives the suite its name. Program folder and project folder
// are the same here, so a nomenclature table put down with WriteTable is found by the lookups.
class InvTables : public ProjectFixture {};

// Turns a UTF-8 literal into the Win1251 text that records and tables hold. Any Cyrillic text
// given to or expected from a table has to pass through it.
std::string U(std::string_view utf8) {
    return W1251(utf8);
}

TEST_F(InvTables, ProjectTablesAreCreatedFromTheirFieldListsAndReopen) {
    struct Expect {
        const char* file;
        size_t columns;
        std::span<const tdefrec> fields;
    };
    // The column counts are written out beside the field lists on purpose of comparison: the file
    // and the list must each match the number, so a column added to a list makes this test fail
    // until the count is changed too.
    const Expect expected[] = {
        {"ABpo.DBF", 93, PoFieldList()}, {"ABdv.DBF", 20, DvFieldList()},    {"ABco.DBF", 8, CoFieldList()},
        {"ABO.DBF", 10, OFieldList()},   {"ABtu.DBF", 7, TuFieldList()},     {"ABze.DBF", 3, ZeFieldList()},
        {"ABsl.DBF", 6, SlFieldList()},  {"ABpoim.DBF", 9, PoimFieldList()}, {"ABpic.DBF", 9, PicFieldList()},
    };
    {
        tgs gs;
        gs.Open("ab", MapPath()); // a lower-case code names the files in upper case
        EXPECT_EQ(gs.code, "AB");
        EXPECT_TRUE(gs.AllEmpty());
    }
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.file);
        ASSERT_TRUE(std::filesystem::exists(dir.path / e.file));
        DbfTable t;
        ASSERT_TRUE(t.Open(dir.path / e.file).ok());
        EXPECT_EQ(t.LanguageDriverName(), "BGDB868");
        ASSERT_EQ(static_cast<size_t>(t.FieldCount()), e.columns);
        ASSERT_EQ(e.fields.size(), e.columns);
        // Columns are compared by position, so the order of a field list is part of the file's
        // structure. Width is compared for character and numeric columns, whose definitions choose
        // it.
        for (int i = 0; i < t.FieldCount(); ++i) {
            const DbfFieldDef def = DbfFieldOf(e.fields[static_cast<size_t>(i)]);
            EXPECT_EQ(t.Field(i).name, def.name);
            EXPECT_EQ(t.Field(i).type, def.type);
            if (def.type == 'C' || def.type == 'N') {
                EXPECT_EQ(t.Field(i).width, def.width) << def.name;
            }
            EXPECT_EQ(t.Field(i).decimals, def.decimals) << def.name;
        }
    }
    // A few columns as the inventory writes them.
    DbfTable po;
    ASSERT_TRUE(po.Open(dir.path / "ABpo.DBF").ok());
    // Each pair is width and decimals, so XA is N(6,1). These literals catch a change made in the
    // field list itself, which the comparison above would follow without failing.
    const std::pair<const char*, std::pair<int, int>> columns[] = {
        {"AREA", {8, 0}}, {"XA", {6, 1}}, {"LAREA", {10, 2}}, {"PCPAREA2", {8, 2}}, {"ZonanH", {5, 0}}};
    for (const auto& [name, shape] : columns) {
        const DbfField& f = po.Field(po.FieldIndex(name));
        EXPECT_EQ(f.width, shape.first) << name;
        EXPECT_EQ(f.decimals, shape.second) << name;
    }

    // Opened again, nothing is rebuilt and no row appears.
    tgs again;
    // The set was created under "ab" and is opened as "AB": both spellings must reach the same
    // files.
    again.Open("AB", MapPath());
    EXPECT_TRUE(again.AllEmpty());
    EXPECT_EQ(again.dv->RecordCount(), 0);
    EXPECT_TRUE(reports.empty());

    // One compartment row in a single table is enough for the set to stop counting as empty.
    torec o;
    o.Clear("1");
    again.PutOtdel("1", o);
    EXPECT_FALSE(again.AllEmpty());
}

TEST_F(InvTables, TableFileNameIsTheFileTheTableObjectOpens) {
    tgs gs;
    gs.Open("AB", MapPath());
    const std::pair<const tgsdbfile*, const char*> tables[] = {
        {gs.po.get(), "po"}, {gs.O.get(), "O"}, {gs.poim.get(), "poim"}, {gs.pic.get(), "pic"}};
    // TableFileName works out the path without a table object. It has to agree with the folder and
    // name of the opened table, or code using the static function would look at a different file.
    for (const auto& [table, code] : tables) {
        SCOPED_TRACE(code);
        EXPECT_EQ(tgsdbfile::TableFileName("AB", code, MapPath()), table->Folder() + table->BareName());
    }
}

TEST_F(InvTables, MissingSubCompartmentGivesClearedRecord) {
    tpodbfile po;
    po.Init("AB", MapPath());
    tpodrec rec;
    // A leftover value, to show that a failed search clears the record instead of leaving the
    // caller's old data in it.
    rec.vg = 9;
    EXPECT_FALSE(po.FindPod("12", "1", false, rec));
    EXPECT_EQ(rec.otdel, "   12");
    // The sub-compartment key is eight characters wide: the number ends in the sixth column and
    // the last two are kept for letters. The compartment is right-aligned in five.
    EXPECT_EQ(rec.pod, "     1  ");
    // The two sech fields clear to -1, unlike vg and area, which clear to 0.
    EXPECT_EQ(rec.sech1, -1);
    EXPECT_EQ(rec.sech2, -1);
    EXPECT_EQ(rec.vg, 0);
    EXPECT_EQ(rec.area, 0);
}

TEST_F(InvTables, SubCompartmentRoundTripsUnderNormalisedKeys) {
    tpodbfile po;
    po.Init("AB", MapPath());
    tpodrec rec;
    // Normalising drops the letter of a compartment, so "12a" becomes "   12". A sub-compartment
    // that is only a letter goes into the eighth column, after seven blanks.
    rec.Clear("12a", U("б"));
    rec.vt = 1;
    rec.area = 12345;
    rec.xa = 1.2;
    rec.w1 = 99; // the read copy is not written
    rec.w1b = 45;
    // sech1 and sech2 are not set here; on reading they are filled from the first two elements, 1
    // and 2.
    rec.sechs = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rec.preds[9] = 110;
    rec.larea = 1.25;
    rec.shemal = U("Бк6Gd4");
    rec.explan2 = "E2";
    rec.naturab = true;
    rec.zonanb = 12345;
    po.PutPod("12a", U("б"), false, rec);

    // Found through other spellings of the same keys; a map text (MIK) converts first.
    tpodrec back;
    ASSERT_TRUE(po.FindPod(" 12 ", AnsiToOemStr(U("б")), true, back));
    EXPECT_EQ(back.otdel, "   12");
    EXPECT_EQ(back.pod, "       " + U("б"));
    EXPECT_EQ(back.vt, 1);
    EXPECT_EQ(back.area, 12345);
    EXPECT_DOUBLE_EQ(back.xa, 1.2);
    // Column W1 was written from w1b, and reading fills both fields from it, so the 99 put into w1
    // is gone.
    EXPECT_EQ(back.w1, 45);
    EXPECT_EQ(back.w1b, 45);
    EXPECT_EQ(back.sech1, 1);
    EXPECT_EQ(back.sech2, 2);
    EXPECT_EQ(back.sechs[8], 9);
    EXPECT_EQ(back.preds[9], 110);
    EXPECT_DOUBLE_EQ(back.larea, 1.25);
    EXPECT_EQ(back.shemal, U("Бк6Gd4"));
    EXPECT_EQ(back.explan2, "E2");
    EXPECT_TRUE(back.naturab);
    EXPECT_FALSE(back.naturah);
    EXPECT_EQ(back.zonanb, 12345);

    int32_t w1 = 0;
    // Reads a single column by its name under the same normalised keys, without filling a record.
    EXPECT_TRUE(po.GetIntField("12", U("б"), false, "W1", w1));
    EXPECT_EQ(w1, 45);

    // A second put of the same keys overwrites the row.
    back.vt = 2;
    // The first put used "12a" and this one "12". Both normalise to the same key, so the row count
    // must stay at one.
    po.PutPod("12", U("б"), false, back);
    EXPECT_EQ(Rows("ABpo.DBF").size(), 1u);
    ASSERT_TRUE(po.FindPod("12", U("б"), false, rec));
    EXPECT_EQ(rec.vt, 2);
}

TEST_F(InvTables, SetAreaAppendsTheRowWithSquareMetresAndHectares) {
    tpodbfile po;
    po.Init("AB", MapPath());
    // The area is given in square metres and fills two columns: AREA rounds 25432.4 to 25432, and
    // XA holds hectares with one decimal, 2.54324 becoming 2.5.
    ASSERT_TRUE(po.SetArea("7", "3", 25432.4).ok());
    const auto rows = Rows("ABpo.DBF");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "    7");
    EXPECT_EQ(rows[0][1], "     3");
    EXPECT_EQ(rows[0][2], "25432");
    EXPECT_EQ(rows[0][3], "2.5");
    // GetArea returns the stored whole number, not the 25432.4 passed in. For a sub-compartment
    // without a row it returns 0, so a caller cannot tell a missing row from an area of zero.
    EXPECT_DOUBLE_EQ(po.GetArea("7", "3"), 25432);
    EXPECT_EQ(po.GetArea("7", "4"), 0);
}

// The map writes a contour's area into its sub-compartment's row after another program
// packed the table under the open handle: the area goes into that row where it now stands,
// not into the row that took its record number.
TEST_F(InvTables, SetAreaAfterAnotherProgramPackedTheTableWritesItsOwnRow) {
    tpodbfile po;
    po.Init("AB", MapPath());
    for (const char* pod : {"1", "2", "3"})
        ASSERT_TRUE(po.SetArea("7", pod, 1000).ok());
    // Removing the first record moves "2" from the second place to the first and "3" from the
    // third to the second. A write by the remembered record number 2 would land in the row of "3".
    PackByAnotherProgram(dir.path / "ABpo.DBF", {0});
    ASSERT_TRUE(po.SetArea("7", "2", 5000).ok());
    const auto rows = Rows("ABpo.DBF");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "     2");
    EXPECT_EQ(rows[0][2], "5000");
    EXPECT_EQ(rows[1][1], "     3");
    EXPECT_EQ(rows[1][2], "1000") << "the row that took its record number";
}

TEST_F(InvTables, TreeSpeciesListFindAndPut) {
    tdvdbfile dv;
    dv.Init("AB", MapPath());
    // Written out of order so that the list is seen to come back by NUMBER, not in the order of
    // the records in the file.
    for (int n : {2, 1, 3}) {
        tdvrec r;
        r.Init("5", n, "1");
        r.dv = n * 10;
        r.w = 40 + n;
        r.h = 18;
        r.usage = 12.5;
        r.damrange = "A1";
        dv.PutRow("5", "1", r, n);
    }
    tdvrec other;
    other.Init("5", 1, "2");
    other.dv = 0; // a row without species: only keys, NUMBER and DV are read
    other.w = 77;
    dv.PutRow("5", "2", other, 1);

    auto list = dv.GetList("5", "1");
    // The row put under sub-compartment "2" must stay out of this list.
    ASSERT_EQ(list->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->Row(i)->number, i + 1);
        EXPECT_EQ(list->Row(i)->dv, (i + 1) * 10);
        EXPECT_EQ(list->Row(i)->damrange, "A1");
        EXPECT_DOUBLE_EQ(list->Row(i)->usage, 12.5);
    }

    tdvrec found;
    ASSERT_TRUE(dv.FindRow("5", "1", found, 3));
    EXPECT_EQ(found.w, 43);
    EXPECT_FALSE(dv.FindRow("5", "1", found, 4));
    // After a miss the record is cleared but carries the number asked for, 4, and none of the
    // values left from row 3.
    EXPECT_EQ(found.number, 4);
    EXPECT_EQ(found.dv, 0);
    EXPECT_EQ(found.w, 0);

    tdvrec bare;
    bare.w = 5;
    ASSERT_TRUE(dv.FindRow("5", "2", bare, 1));
    EXPECT_EQ(bare.dv, 0);
    EXPECT_EQ(bare.w, 0); // FindRow starts from a cleared record; W is not read for DV 0

    // Overwrite in place: still four rows.
    found.Init("5", 2, "1");
    found.dv = 99;
    dv.PutRow("5", "1", found, 2);
    // Three species rows of sub-compartment 1 and one of sub-compartment 2; a put that appended
    // would make five.
    EXPECT_EQ(Rows("ABdv.DBF").size(), 4u);
    ASSERT_TRUE(dv.FindRow("5", "1", found, 2));
    EXPECT_EQ(found.dv, 99);
}

TEST_F(InvTables, FailedRowWriteIsShownAndNothingIsWritten) {
    tdvdbfile dv;
    dv.Init("AB", MapPath());
    tdvrec r;
    r.Init("5", 1, "1");
    // Three digits hold at most 999, so 1000 cannot be stored and the write has to fail.
    r.dv = 1000; // DV is N(3,0)
    dv.PutRow("5", "1", r, 1);
    ASSERT_EQ(reports.size(), 1u);
    // The caller learns of the failure through the report hook. rfind with position 0 tests that
    // the message starts with the table's code.
    EXPECT_EQ(reports[0].rfind("dv ", 0), 0u);
    // The message names the row by its keys: compartment in five characters, a slash,
    // sub-compartment in eight, then the number as three digits.
    EXPECT_NE(reports[0].find("    5/     1  001"), std::string::npos) << reports[0];
    // The row begun for the failed write must not remain in the table, not even with its keys
    // alone.
    EXPECT_TRUE(Rows("ABdv.DBF").empty());
}

TEST_F(InvTables, OutdatedStructuresAreRebuiltKeepingRows) {
    // dv whose D cannot hold 100, po with fewer than 93 columns.
    WriteTable("ABdv.DBF",
               {{"OTDEL", 'C', 5, 0},
                {"POD", 'C', 8, 0},
                {"NUMBER", 'N', 2, 0},
                {"DV", 'N', 3, 0},
                {"ET", 'N', 2, 0},
                {"U", 'N', 2, 0},
                {"PR", 'N', 2, 0},
                {"W", 'N', 3, 0},
                {"P", 'N', 3, 0},
                {"H", 'N', 3, 0},
                {"B", 'N', 2, 0},
                {"D", 'N', 2, 0}},
               {{std::string("    1"), std::string("     1  "), 1.0, 21.0, 1.0, 5.0, 1.0, 60.0, 7.0, 20.0, 2.0, 28.0}});
    WriteTable("ABpo.DBF", {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1}},
               {{std::string("    1"), std::string("     1  "), 15000.0, 1.5}});
    // Init itself compares the structure and rebuilds the file, so the old tables must be in the
    // folder before it runs. A rebuild that succeeds reports nothing.
    tdvdbfile dv;
    dv.Init("AB", MapPath());
    tpodbfile po;
    po.Init("AB", MapPath());
    EXPECT_TRUE(reports.empty());

    DbfTable t;
    ASSERT_TRUE(t.Open(dir.path / "ABdv.DBF").ok());
    EXPECT_EQ(t.FieldCount(), 20);
    // D is looked up by name and must have grown from two digits, at most 99, to three. Below, the
    // old value 28 is read back from the rebuilt table.
    EXPECT_EQ(t.Field(t.FieldIndex("D")).width, 3);
    tdvrec r;
    ASSERT_TRUE(dv.FindRow("1", "1", r, 1));
    EXPECT_EQ(r.dv, 21);
    EXPECT_EQ(r.d, 28);

    DbfTable p;
    ASSERT_TRUE(p.Open(dir.path / "ABpo.DBF").ok());
    EXPECT_EQ(p.FieldCount(), 93);
    tpodrec pr;
    ASSERT_TRUE(po.FindPod("1", "1", false, pr));
    EXPECT_EQ(pr.area, 15000);
    EXPECT_DOUBLE_EQ(pr.xa, 1.5);
}

TEST_F(InvTables, LandTerritoryNumbersAreNeverGivenTwice) {
    tzedbfile ze;
    ze.Init("AB", MapPath());
    // The call looks a code up and, when it is new, adds a row with the next number. It therefore
    // writes to the project, although its result reads like a plain lookup.
    EXPECT_EQ(ze.ZemlOfEknm("68134", U("София")), 1);
    EXPECT_EQ(ze.ZemlOfEknm("56784", U("Пловдив")), 2);
    EXPECT_EQ(ze.ZemlOfEknm("68134", "other"), 1); // known: its number, nothing written
    EXPECT_EQ(Rows("ABze.DBF").size(), 2u);

    std::string eknm, name;
    ASSERT_TRUE(ze.GetZeml(2, eknm, name));
    EXPECT_EQ(eknm, "56784");
    EXPECT_EQ(name, U("Пловдив"));
    // A miss also empties the output texts, so the values of territory 2 read just before do not
    // linger.
    EXPECT_FALSE(ze.GetZeml(9, eknm, name));
    EXPECT_TRUE(eknm.empty());

    // After territory 1 is deleted a new code takes 3, not the row count + 1 (which is 2).
    ze.Table().First();
    ASSERT_TRUE(ze.Table().Delete().ok());
    EXPECT_EQ(ze.ZemlOfEknm("10450", U("Велинград")), 3);

    // Putting an existing number replaces that row's name; the number itself stays 3.
    ASSERT_TRUE(ze.PutZeml(3, "10450", U("Велинград ново")).ok());
    ASSERT_TRUE(ze.GetZeml(3, eknm, name));
    EXPECT_EQ(name, U("Велинград ново"));
}

TEST_F(InvTables, CompartmentsFutureCompositionAndForestUnits) {
    tgs gs;
    gs.Open("AB", MapPath());

    torec o;
    // Unlike FindPod, GetOtdel leaves the other fields alone when the compartment has no row: 3.5
    // survives, while the key is normalised and vt becomes 0.
    o.xa = 3.5;
    gs.GetOtdel("4", o);
    EXPECT_EQ(o.otdel, "    4");
    EXPECT_EQ(o.vt, 0); // no row
    EXPECT_DOUBLE_EQ(o.xa, 3.5);
    // "4b" and " 4" both normalise to "    4". The second call succeeds without adding a row,
    // which the count of one confirms.
    ASSERT_TRUE(gs.O->AddOtdel("4b").ok());
    ASSERT_TRUE(gs.O->AddOtdel(" 4").ok());
    EXPECT_EQ(Rows("ABO.DBF").size(), 1u);
    o.tu = 3;
    o.sl = 12;
    o.vt = 1;
    o.xa = 45.7;
    gs.PutOtdel("4", o);
    torec back;
    gs.GetOtdel("4", back);
    EXPECT_EQ(back.tu, 3);
    EXPECT_EQ(back.sl, 12);
    EXPECT_EQ(back.vt, 1);
    EXPECT_DOUBLE_EQ(back.xa, 45.7);

    tcorec c;
    // Clear takes compartment, number, sub-compartment, while PutRow and FindRow take the number
    // last. Both numbers are plain integers here and must agree.
    c.Clear("4", 1, "2");
    c.dv = 31;
    c.u = 6;
    c.ar = 2.5;
    c.shemal = "x";
    gs.co->PutRow("4", "2", c, 1);
    tcorec cb;
    ASSERT_TRUE(gs.co->FindRow("4", "2", cb, 1));
    EXPECT_EQ(cb.dv, 31);
    EXPECT_DOUBLE_EQ(cb.ar, 2.5);
    EXPECT_EQ(cb.shemal, "x");

    gs.tu->PutName(3, U("Горна река"));
    // The second put under number 3 replaces the name, so the table keeps one row. A number
    // without a row gives an empty name.
    gs.tu->PutName(3, U("Долна река"));
    EXPECT_EQ(gs.tu->GetName(3), U("Долна река"));
    EXPECT_EQ(gs.tu->GetName(4), "");
    EXPECT_EQ(Rows("ABtu.DBF").size(), 1u);
}

TEST_F(InvTables, DataSetWithoutTablesAnswersClearedRecords) {
    tgs gs;
    // Init sets the code without opening any tables, whereas Open needs a map path. The getters
    // must then still answer with normalised keys instead of failing.
    gs.Init("AB");
    tpodrec rec;
    EXPECT_FALSE(gs.GetPod("3", "2", false, rec));
    EXPECT_EQ(rec.otdel, "    3");
    EXPECT_EQ(rec.sech1, -1);
    torec o;
    gs.GetOtdel("3", o);
    // vt tells the two cases apart: 2 when there is no table to ask, 0 when the table is open but
    // has no such row.
    EXPECT_EQ(o.vt, 2);
    // A set without tables does not count as empty, so a false result here is no proof that rows
    // exist.
    EXPECT_FALSE(gs.AllEmpty());
}

TEST_F(InvTables, ProgramFolderLookups) {
    WriteTable("NGS.DBF",
               {{"GS", 'C', 2, 0}, {"IME", 'C', 30, 0}, {"EKNM", 'C', 5, 0}, {"SNAME", 'C', 30, 0}, {"VID", 'N', 4, 0}},
               {{std::string("BV"), U("ДГС Велинград"), std::string("10450"), U("Велинград"), 0.0},
                {std::string("BC"), U("ДЛС Чепино"), std::string("10450"), U("Чепино"), 1.0}});
    WriteTable("NZEML.DBF", {{"EKNM", 'C', 5, 0}, {"IME", 'C', 20, 0}, {"SELO", 'C', 4, 0}},
               {{std::string("10450"), U("Велинград"), U(" гр.")}});
    WriteTable("NRDG.DBF", {{"RDG", 'C', 1, 0}, {"IME", 'C', 30, 0}}, {{std::string("B"), U("РДГ Пазарджик")}});

    const tgsinfo info = GetGsInfo("BC");
    EXPECT_EQ(info.ime, U("ДЛС Чепино"));
    EXPECT_EQ(info.sname, U("Чепино"));
    EXPECT_EQ(info.eknm, "10450");
    EXPECT_EQ(info.vid, 1);
    EXPECT_EQ(EnterpriseKindName(info.vid), U("ДЛС"));
    EXPECT_EQ(GetGsInfo("ZZ").ime, "");
    // The name is SELO followed by IME. The leading blank of " гр." is dropped and no space is put
    // between the two parts.
    EXPECT_EQ(GetZemlName("10450"), U("гр.Велинград"));
    EXPECT_EQ(GetZemlName("99999"), "");
    EXPECT_EQ(GetRdgName("BZ"), U("РДГ Пазарджик")); // only the first character counts

    tgs gs;
    // The code is turned to upper case before the lookup, so "bv" finds the BV row, and its first
    // letter selects directorate B.
    gs.Open("bv", MapPath());
    EXPECT_EQ(gs.name, U("ДГС Велинград"));
    EXPECT_EQ(gs.rdgname, U("РДГ Пазарджик"));
    EXPECT_EQ(gs.vid, 0);
}

// The identity a map's enterprise keeps follows ngs and nrdg: a name corrected, an
// enterprise put in after the map was opened (a ZEM export asks for its name) and another
// program's new nrdg are what it holds after FollowIdentity; an identity set by hand stays.
TEST_F(InvTables, AnEnterprisesIdentityFollowsItsNomenclature) {
    const std::vector<DbfFieldDef> ngsColumns = {
        {"GS", 'C', 2, 0}, {"IME", 'C', 30, 0}, {"EKNM", 'C', 5, 0}, {"SNAME", 'C', 30, 0}, {"VID", 'N', 4, 0}};
    WriteTable("NGS.DBF", ngsColumns,
               {{std::string("BV"), U("ДГС Велинград"), std::string("10450"), U("Велинград"), 0.0}});
    WriteTable("NRDG.DBF", {{"RDG", 'C', 1, 0}, {"IME", 'C', 30, 0}}, {{std::string("B"), U("РДГ Пазарджик")}});
    tgs gs, missing;
    gs.Open("BV", MapPath());
    // BC has no row in NGS yet. The set must remember its code, since the name can be filled in
    // only when the row appears.
    missing.Init("BC");
    EXPECT_EQ(missing.name, "");
    gs.FollowIdentity();
    EXPECT_EQ(gs.name, U("ДГС Велинград")) << "nothing written: nothing read again";

    {
        // A nomenclature form corrects the name and puts the missing enterprise in.
        DbfTable ngs;
        ASSERT_TRUE(ngs.Open(dir.path / "NGS.DBF").ok());
        ngs.First();
        ASSERT_TRUE(ngs.Edit().ok());
        ASSERT_TRUE(ngs.SetValue(ngs.FieldIndex("IME"), U("ДГС Велинград-юг")).ok());
        ASSERT_TRUE(ngs.Post().ok());
        ASSERT_TRUE(ngs.Append().ok());
        for (const auto& [column, value] : {std::pair{"GS", std::string("BC")}, std::pair{"IME", U("ДЛС Чепино")}})
            ASSERT_TRUE(ngs.SetValue(ngs.FieldIndex(column), value).ok());
        ASSERT_TRUE(ngs.SetValue(ngs.FieldIndex("VID"), 1.0).ok());
        ASSERT_TRUE(ngs.Post().ok());
    }
    // Writing to the nomenclature does not touch a tgs that is already open. Its name and
    // directorate change only when FollowIdentity is called.
    EXPECT_EQ(gs.name, U("ДГС Велинград")) << "a copy until followed";
    gs.FollowIdentity();
    missing.FollowIdentity();
    EXPECT_EQ(gs.name, U("ДГС Велинград-юг"));
    EXPECT_EQ(missing.name, U("ДЛС Чепино"));
    EXPECT_EQ(missing.vid, 1);

    // Another program puts a new nrdg in place.
    test::MakeDbf(dir.path / "nrdg.new", {{"RDG", 'C', 1, 0}, {"IME", 'C', 30, 0}},
                  {{std::string("B"), U("РДГ Смолян")}});
    // The name now belongs to a different file, not to changed contents of the old one, so
    // following has to notice the replacement as well as rows edited in place.
    std::filesystem::rename(dir.path / "nrdg.new", dir.path / "NRDG.DBF");
    gs.FollowIdentity();
    EXPECT_EQ(gs.rdgname, U("РДГ Смолян"));

    // Neither Open nor Init was called, so there is no code to look up and following must not wipe
    // the name.
    tgs byHand;
    byHand.name = U("Тестово");
    byHand.FollowIdentity();
    EXPECT_EQ(byHand.name, U("Тестово"));
}

// A map opened while the program folder had no ngs and no nrdg: the files another program
// puts there later are what the identity holds after FollowIdentity.
TEST_F(InvTables, AnIdentityReadWithoutItsNomenclatureFollowsItsComing) {
    tgs gs;
    gs.Open("BV", MapPath());
    EXPECT_EQ(gs.name, "");
    // A follow while the files are absent must leave the name empty and must not stop a later
    // follow from finding them.
    gs.FollowIdentity();
    EXPECT_EQ(gs.name, "") << "still none";
    test::MakeDbf(
        dir.path / "ngs.new",
        {{"GS", 'C', 2, 0}, {"IME", 'C', 30, 0}, {"EKNM", 'C', 5, 0}, {"SNAME", 'C', 30, 0}, {"VID", 'N', 4, 0}},
        {{std::string("BV"), U("ДГС Велинград"), std::string("10450"), U("Велинград"), 0.0}});
    test::MakeDbf(dir.path / "nrdg.new", {{"RDG", 'C', 1, 0}, {"IME", 'C', 30, 0}},
                  {{std::string("B"), U("РДГ Пазарджик")}});
    // Each file is written under another name first, so it appears under its final name complete,
    // with its row already in it.
    std::filesystem::rename(dir.path / "ngs.new", dir.path / "NGS.DBF");
    std::filesystem::rename(dir.path / "nrdg.new", dir.path / "NRDG.DBF");
    gs.FollowIdentity();
    EXPECT_EQ(gs.name, U("ДГС Велинград"));
    EXPECT_EQ(gs.eknm, "10450");
    EXPECT_EQ(gs.rdgname, U("РДГ Пазарджик"));
}

// Another program corrects the enterprise, the settlement and the directorate while this
// one holds their tables open from an earlier map: a map opened next, and every name looked
// up from then on, reads the corrected rows, and the map's identity does not keep the old
// names as if they were read at the new generation.
TEST_F(InvTables, LookupsReadWhatAnotherProgramWroteIntoTheirOpenTables) {
    const std::vector<DbfFieldDef> ngsColumns = {
        {"GS", 'C', 2, 0}, {"IME", 'C', 30, 0}, {"EKNM", 'C', 5, 0}, {"SNAME", 'C', 30, 0}, {"VID", 'N', 4, 0}};
    const std::vector<DbfFieldDef> zemlColumns = {{"EKNM", 'C', 5, 0}, {"IME", 'C', 20, 0}, {"SELO", 'C', 4, 0}};
    const std::vector<DbfFieldDef> rdgColumns = {{"RDG", 'C', 1, 0}, {"IME", 'C', 30, 0}};
    WriteTable("NGS.DBF", ngsColumns,
               {{std::string("BV"), U("ДГС Велинград"), std::string("10450"), U("Велинград"), 0.0}});
    WriteTable("NZEML.DBF", zemlColumns, {{std::string("10450"), U("Велинград"), U(" гр.")}});
    WriteTable("NRDG.DBF", rdgColumns, {{std::string("B"), U("РДГ Пазарджик")}});
    tgs first;
    first.Open("BV", MapPath());
    ASSERT_EQ(first.name, U("ДГС Велинград"));
    // These two checks also make sure that the lookup tables have been read and are held open
    // before the files are replaced below.
    ASSERT_EQ(GetZemlName("10450"), U("гр.Велинград"));

    // Another program writes each table anew beside it and renames it into place.
    const auto replace = [&](const char* name, const std::vector<DbfFieldDef>& columns,
                             const std::vector<DbfValue>& row) {
        WriteTable("NEW.DBF", columns, {row});
        std::filesystem::rename(dir.path / "NEW.DBF", dir.path / name);
    };
    replace("NGS.DBF", ngsColumns, {std::string("BV"), U("ДГС Велинград-юг"), std::string("10450"), U("Юг"), 1.0});
    replace("NZEML.DBF", zemlColumns, {std::string("10450"), U("Велинград-юг"), U(" с.")});
    replace("NRDG.DBF", rdgColumns, {std::string("B"), U("РДГ Смолян")});

    tgs second;
    // No FollowIdentity and no freeing of the lookup tables comes before this: opening a map must
    // by itself notice the replaced files.
    second.Open("BV", MapPath());
    EXPECT_EQ(second.name, U("ДГС Велинград-юг"));
    EXPECT_EQ(second.sname, U("Юг"));
    EXPECT_EQ(second.vid, 1);
    EXPECT_EQ(second.rdgname, U("РДГ Смолян"));
    second.FollowIdentity();
    EXPECT_EQ(second.name, U("ДГС Велинград-юг")) << "followed, not kept as it was read";
    EXPECT_EQ(GetGsInfo("BV").ime, U("ДГС Велинград-юг"));
    EXPECT_EQ(GetZemlName("10450"), U("с.Велинград-юг")) << "the name an import writes into the project";
    EXPECT_EQ(GetRdgName("B"), U("РДГ Смолян"));
    // The set opened before the replacement still has to catch up, even though the second one has
    // already made the lookups read the new files.
    first.FollowIdentity();
    EXPECT_EQ(first.name, U("ДГС Велинград-юг"));
}

} // namespace
