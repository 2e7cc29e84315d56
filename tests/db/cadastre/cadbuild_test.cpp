/*
 * Checks the classes that keep a territory's building, history, plan, street and parcel tables,
 * the tables of an exchange import, and the maps between code systems. A table object is bound to
 * its folder and code by Init, and records then go in and out through its own methods. Many
 * results are also read straight from the underlying table, since the raw columns show defaults
 * and padding that the record methods do not. Two tests write a table first, to see what happens
 * to rows that were there before.
 */
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadfields.h"
#include "db/cadastre/cadimport.h"

#include "core/feedback.h"
#include "tests/db/cadastre/cadtest_support.h"

using namespace qm;
using qm::test::NumberOf;
using qm::test::TextOf;

namespace {

class CadBuild : public qm::test::CadFixture {};

} // namespace

TEST_F(CadBuild, AnAbsentBuildingGetsARowWithTheDefaults) {
    tsgdbfile sg;
    sg.Init("44149", Folder());
    tsgrada b;
    // A leftover value, set to show that a failed lookup resets the record instead of leaving the
    // caller's old data in it.
    b.oldnom = "x";
    // The result says that the building was absent, yet the call has added its row, as FindKey
    // shows below. PutSgrada later fills that same row, which is why one live record remains at
    // the end.
    EXPECT_FALSE(sg.FindSgrada("4321003401", b));
    EXPECT_EQ(b.const_, 3);
    EXPECT_EQ(b.funcp, 100);
    EXPECT_EQ(b.etaj, 1);
    EXPECT_EQ(b.god, 1900);
    EXPECT_EQ(b.oldnom, "");
    ASSERT_TRUE(sg.Table().FindKey({4321003401.0}).value());
    const DbfTable& t = sg.Table();
    EXPECT_EQ(NumberOf(t, "CONST"), 3);
    EXPECT_EQ(NumberOf(t, "FUNCP"), 100);
    EXPECT_EQ(NumberOf(t, "FUNCPNEW"), 100);
    EXPECT_EQ(TextOf(t, "ETAJ"), "1");
    EXPECT_EQ(TextOf(t, "GOD"), "1900");
    EXPECT_EQ(TextOf(t, "ET2"), "0");
    EXPECT_EQ(NumberOf(t, "LEGAL"), 0);

    b.etaj = 4;
    b.legal = 5;
    sg.PutSgrada("4321003401", b);
    tsgrada back;
    EXPECT_TRUE(sg.FindSgrada("4321003401", back));
    EXPECT_EQ(back.nomke, 4321003401LL);
    EXPECT_EQ(back.etaj, 4);
    EXPECT_EQ(sg.Table().LiveCount(), 1u);
}

TEST_F(CadBuild, FixLegalClearsLegalStatesAboveOne) {
    WriteTable("44149sg.DBF", Defs(SgFields()), {});
    {
        DbfTable t;
        ASSERT_TRUE(t.Open(dir.path / "44149sg.DBF").ok());
        for (double legal : {0.0, 1.0, 2.0, 5.0}) {
            ASSERT_TRUE(t.Append().ok());
            // Adding the legal state to the number gives each row a key of its own: 12003401,
            // 12003402, 12003403 and 12003406.
            ASSERT_TRUE(t.SetValue(0, 12003401.0 + legal).ok());
            ASSERT_TRUE(t.SetValue(t.FieldIndex("LEGAL"), legal).ok());
            ASSERT_TRUE(t.Post().ok());
        }
    }
    tsgdbfile sg;
    sg.Init("44149", Folder());
    tfeedback progress;
    sg.FixLegal(&progress);
    EXPECT_EQ(progress.GetMax(), 4);
    std::vector<double> legal;
    DbfTable& t = sg.Table();
    for (t.First(); !t.Eof(); t.Next())
        legal.push_back(NumberOf(t, "LEGAL"));
    // States 0 and 1 stay as they are, while 2 and 5 become 0.
    EXPECT_EQ(legal, (std::vector<double>{0, 1, 0, 0}));
    // The table must be back on its number order after the pass, because FindKey searches the
    // index that is active.
    EXPECT_EQ(t.IndexName(), "nomke");
}

TEST_F(CadBuild, HistoryKindsAreSetWhenTheTableIsMadeAndLinksAreNotRepeated) {
    WriteTable("44149HI.DBF", Defs(HiFields()),
               {{12000000.0, 1.0, 1.0, DbfValue{}, std::string(""), std::string(""), 9.0},
                {12003400.0},
                {12003401.0},
                {12003401.0, 2.0, 1.0, DbfValue{}, std::string("5")}});
    thidbfile hi;
    hi.Init("44149", Folder());
    std::vector<double> kinds;
    DbfTable& t = hi.Table();
    (void)t.SetIndex("");
    for (t.First(); !t.Eof(); t.Next())
        kinds.push_back(NumberOf(t, "IMTYPE"));
    // The first three kinds follow from the number alone, as with ImtypeOf. The fourth row repeats
    // 12003401 but has more columns filled, and comes out as kind 4.
    EXPECT_EQ(kinds, (std::vector<double>{1, 2, 3, 4}));

    thistrec link{12003400, 12003500, 1, 0, 3, "01.02.2003"};
    ASSERT_TRUE(hi.AddHistory(link).ok());
    link.regdate = "02.02.2003";
    // Only the date differs from the link just added, so the existing row is updated: the count is
    // the four rows of before plus one, and the later date is the one found.
    ASSERT_TRUE(hi.AddHistory(link).ok());
    EXPECT_EQ(t.LiveCount(), 5u);
    // The row is looked up by its second number, so that index has to be active before FindKey.
    ASSERT_TRUE(t.SetIndex("imot2").ok());
    ASSERT_TRUE(t.FindKey({12003500.0}).value());
    EXPECT_EQ(GetDateFieldText(t, t.FieldIndex("REGDATE")), "02.02.2003");
    EXPECT_EQ(std::string(t.Raw(t.FieldIndex("NOMAP2"))), "  3 ");
    // The link carries 0 as its first plan number, and the column is left blank instead of holding
    // a "0".
    EXPECT_EQ(std::string(t.Raw(t.FieldIndex("NOMAP1"))), "    ");
}

TEST_F(CadBuild, PlansStreetsAndParcelData) {
    tnpdbfile np;
    np.Init("44149", Folder());
    np.PutPlan(4, {0, W1251("План 1"), "Z-12", "01.02.2003", "", 7});
    std::string zapn;
    EXPECT_TRUE(np.GetZapn(4, zapn));
    EXPECT_EQ(zapn, "Z-12");
    ASSERT_TRUE(np.Table().FindKey({4.0}).value());
    EXPECT_EQ(TextOf(np.Table(), "NAME"), W1251("План 1"));

    tnudbfile nu;
    nu.Init("44149", Folder());
    nu.PutUlica({"00012", W1251("Витоша"), W1251("ул."), "", "G1"});
    tulica u;
    u.nomul = "00012";
    EXPECT_TRUE(nu.GetUlica(u));
    EXPECT_EQ(u.ime, W1251("Витоша"));
    EXPECT_EQ(u.eknm, "44149") << "an empty EKATTE code is the territory's";
    EXPECT_EQ(u.grao, "G1");
    tulica byName;
    EXPECT_TRUE(nu.FindByName(W1251("Витоша"), byName));
    EXPECT_EQ(byName.nomul, "00012");
    EXPECT_EQ(byName.eknm, "44149");
    // Searching by name must leave the street table on its number order, or a later search by
    // street number would use the wrong index.
    EXPECT_EQ(nu.Table().IndexName(), "nomul");
    tulica absent{"00099", "x", "y", "z", "keep"};
    EXPECT_FALSE(nu.GetUlica(absent));
    EXPECT_EQ(absent.ime, "");
    // A missing street empties the name but leaves grao alone, so a caller can find an old value
    // there after a false result.
    EXPECT_EQ(absent.grao, "keep");

    timdbfile im;
    im.Init("44149", Folder());
    timotdop dop;
    im.GetDop("12003400", dop);
    EXPECT_EQ(im.Table().LiveCount(), 1u) << "an absent parcel gets its row";
    dop.kw = "K7";
    dop.godcad = 1998;
    im.PutDop("12003400", dop);
    timotdop back;
    im.GetDop("12003400", back);
    EXPECT_EQ(back.kw, "K7");
    EXPECT_EQ(back.godcad, 1998);
    EXPECT_EQ(im.Table().LiveCount(), 1u);
}

TEST_F(CadBuild, ExchangeImportDocumentsAndAddresses) {
    tdocdbfile doc;
    doc.Init(Folder(), "IMP", 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "TIMP_0.DBF"));
    struct f8row {
        const char* given;
        const char* stored;
    };
    int32_t id = 1;
    // Only the two-character "05" gets a 1 in front; "5" and "005" are stored as given. A bare
    // year in f4 comes back as the first of January, and f2 also returns as the numeric kind.
    for (const f8row& r : {f8row{"05", "105"}, f8row{"5", "5"}, f8row{"005", "005"}}) {
        tdocfields d;
        d.f2 = "12";
        d.f4 = "1998";
        d.f8 = r.given;
        EXPECT_TRUE(doc.PutDoc(id, d));
        int32_t kind = 0;
        tdocfields back;
        ASSERT_TRUE(doc.GetDoc(id, kind, back));
        EXPECT_EQ(back.f8, r.stored);
        EXPECT_EQ(kind, 12);
        EXPECT_EQ(back.f4, "01.01.1998");
        // Each case needs an id of its own, because PutDoc refuses one that exists.
        ++id;
    }
    tdocfields other;
    other.f2 = "99";
    EXPECT_FALSE(doc.PutDoc(1, other)) << "an existing id stays";

    taddrdbfile addr;
    addr.Init(Folder(), "IMP");
    EXPECT_TRUE(addr.PutAddr(3, {"1000", "12", "5", "", "", "", "x"}));
    EXPECT_FALSE(addr.PutAddr(3, taddrfields{}));
    taddrfields a;
    ASSERT_TRUE(addr.GetAddr(3, a));
    EXPECT_EQ(a.f3, "   12");
    ASSERT_TRUE(addr.Table().SetIndex("F1").ok());
    ASSERT_TRUE(addr.Table().FindKey({3.0}).value());
    // The column holds the number left-aligned in six characters, while GetAddr returned it
    // right-aligned in five.
    EXPECT_EQ(std::string(addr.Table().Raw(addr.Table().FieldIndex("F3"))), "12    ");
    EXPECT_EQ(GetDateFieldText(addr.Table(), addr.Table().FieldIndex("F8")), "05.03.2024");
}

TEST(CadImportCodes, CodeTablesAndMaps) {
    struct row {
        int32_t code, kind, use, old;
    };
    // The codes 99 and -1 get values too instead of an error. Both give kind 5 and use 1, but
    // MapOldCadKind tells them apart with 8 and 2.
    for (const row& r : {row{0, 0, 7, 5}, row{3, 1, 1, 0}, row{7, 7, 7, 7}, row{9, 7, 1, 5}, row{11, 5, 1, 6},
                         row{12, 5, 1, 2}, row{99, 5, 1, 8}, row{-1, 5, 1, 2}}) {
        EXPECT_EQ(MapImotiKindCode(r.code), r.kind) << r.code;
        EXPECT_EQ(MapImotiUseCode(r.code), r.use) << r.code;
        EXPECT_EQ(MapOldCadKind(r.code), r.old) << r.code;
    }
    tstrcodemap strings;
    strings.AddPair("B", "2");
    strings.AddPair("A", "1");
    strings.AddPair("A", "9");
    std::string s;
    EXPECT_TRUE(strings.Find("A", s));
    EXPECT_EQ(s, "1") << "the first pair of a code stays";
    // Three pairs were added, but the repeated "A" does not count. B was added before A, so Find
    // does not depend on pairs arriving in order.
    EXPECT_EQ(strings.Count(), 2);
    tintcodemap ints;
    ints.AddPair(5, 50);
    ints.AddPair(5, 60);
    int32_t n = 0;
    EXPECT_TRUE(ints.Find(5, n));
    EXPECT_EQ(n, 50);
    EXPECT_FALSE(ints.Find(6, n));
}
