/*
 * Drives the territory tables through one record type: FindImot fills a timot from the row of a
 * number, or from the table's template when there is no row, and PutImot writes the record back as
 * an update or an append. The tests therefore tend to find first, change fields, put, and then
 * look at the raw columns through Table() to see what was stored rather than what the reader makes
 * of it. Separate table classes fill their own part of the record, such as ke, rg, le, pm or pk,
 * with their own key scaling. Subcompartment and insert texts are compared as plain strings.
 */
#include "db/cadastre/cadfields.h"
#include "db/cadastre/cadimot.h"

#include "tests/db/cadastre/cadtest_support.h"

using namespace qm;
using qm::test::NumberOf;
using qm::test::TextOf;

namespace {

class CadImot : public qm::test::CadFixture {
protected:
    void SetUp() override {
        CadFixture::SetUp();
        // Init creates the missing table file, so a test starts with an open table without rows.
        // Tests that need an old or damaged parcel file write it first, under 44150.
        ke.Init("44149", Folder());
        ASSERT_TRUE(ke.CheckOpen());
    }
    // Positions the raw table on a parcel row.
    bool Row(double nomke) { return ke.Table().FindKey({nomke}).value(); }

    tkedbfile ke;
};

} // namespace

TEST_F(CadImot, AnAbsentParcelReadsAsTheTemplateAndChangesNothing) {
    timot rec;
    rec.note = "kept";
    rec.ke.docarea = 55;
    // The blanks around the key are ignored, and 4321003400 lies above 4294967295, the largest
    // unsigned 32-bit value. A false result still overwrites the record.
    EXPECT_FALSE(ke.FindImot(" 4321003400 ", rec));
    EXPECT_EQ(rec.nomke, 4321003400LL) << "the number needs 64 bits";
    EXPECT_EQ(rec.state, 1);
    EXPECT_EQ(rec.ke.ntp, 3110);
    EXPECT_EQ(rec.ke.ntpnew, 1000);
    EXPECT_EQ(rec.ke.vs, 5);
    EXPECT_EQ(rec.ke.nomul, "     ");
    EXPECT_TRUE(rec.ke.reg);
    EXPECT_EQ(rec.ke.docarea, 0);
    EXPECT_EQ(rec.ke.regdate, "05.03.2024");
    EXPECT_EQ(rec.ke.datatype, ' ');
    EXPECT_EQ(rec.note, "") << "the template replaces the whole record";
    EXPECT_EQ(ke.Table().LiveCount(), 0u);

    // The caller's template gives the defaults of numbers that are not in the table.
    ke.Template().ke.ntp = 2000;
    EXPECT_FALSE(ke.FindImot("12003400", rec));
    EXPECT_EQ(rec.ke.ntp, 2000);
}

TEST_F(CadImot, AParcelIsWrittenAndFoundByItsSixtyFourBitNumber) {
    timot rec;
    // The failed find does real work here: it puts the number and the template defaults in rec,
    // and the put stores those too. That is why regdate comes back below without being set in this
    // test.
    ASSERT_FALSE(ke.FindImot("4321003400", rec));
    rec.plost = 1234.5;
    rec.ke.ntp = 2110;
    rec.ke.vs = 5;
    rec.ke.nomul = "00012";
    rec.ke.nom = "5A";
    rec.ke.kat = 4;
    rec.ke.datatype = '1';
    // Day and month are padded on the way through, 7.3.2002 reading back as 07.03.2002, while
    // 31.02.2002 is no date and leaves a null that reads as an empty text.
    rec.ke.skicadata = "7.3.2002";
    rec.ke.enddate = "31.02.2002";
    rec.ke.docarea = 1200;
    ASSERT_TRUE(ke.PutImot("4321003400", rec).ok());
    ASSERT_TRUE(ke.PutImot("4321003400", rec).ok()) << "the second put updates the same row";
    EXPECT_EQ(ke.Table().LiveCount(), 1u);

    ASSERT_TRUE(Row(4321003400.0));
    EXPECT_EQ(TextOf(ke.Table(), "NTP"), "2110");
    // The kind is held as right-aligned text of two characters, so 5 is stored as a blank and a 5.
    EXPECT_EQ(std::string(ke.Table().Raw(ke.Col("VS"))), " 5");
    EXPECT_EQ(NumberOf(ke.Table(), "IMTYPE"), 2);
    EXPECT_TRUE(ke.Table().IsNull(ke.Col("ENDDATE"))) << "a date that does not exist empties the column";

    timot back;
    back.note = "kept";
    ASSERT_TRUE(ke.FindImot("4321003400", back));
    EXPECT_EQ(back.nomke, 4321003400LL);
    EXPECT_EQ(back.plost, 1234.5);
    EXPECT_EQ(back.ke.ntp, 2110);
    EXPECT_EQ(back.ke.vs, 5);
    EXPECT_EQ(back.ke.nomul, "00012");
    EXPECT_EQ(back.ke.nom, "5A");
    EXPECT_EQ(back.ke.kat, 4);
    EXPECT_EQ(back.ke.datatype, '1');
    EXPECT_EQ(back.ke.skicadata, "07.03.2002");
    EXPECT_EQ(back.ke.enddate, "");
    EXPECT_EQ(back.ke.regdate, "05.03.2024");
    EXPECT_EQ(back.ke.docarea, 1200);
    EXPECT_EQ(back.note, "kept") << "fields the table does not hold keep the caller's values";
}

TEST_F(CadImot, TheKindOfANewRowFollowsItsNumber) {
    struct row {
        int64_t nomke;
        double imtype;
    };
    // The number's parts decide: 12000000 has neither parcel nor building and gives 1, 12003400
    // has parcel 34 and gives 2, 12003401 adds building 1 and gives 3.
    for (const row& r : {row{12000000, 1}, row{12003400, 2}, row{12003401, 3}}) {
        timot rec;
        const std::string key = std::to_string(r.nomke);
        (void)ke.FindImot(key, rec);
        ASSERT_TRUE(ke.PutImot(key, rec).ok());
        ASSERT_TRUE(Row(static_cast<double>(r.nomke)));
        EXPECT_EQ(NumberOf(ke.Table(), "IMTYPE"), r.imtype) << r.nomke;
    }
    // A kind already set stays.
    ASSERT_TRUE(Row(12003401));
    // Edit, SetValue and Post go round PutImot to plant a 4, which the number rule would not give,
    // since 12003401 yields 3.
    ASSERT_TRUE(ke.Table().Edit().ok());
    ASSERT_TRUE(ke.Table().SetValue(ke.Col("IMTYPE"), 4.0).ok());
    ASSERT_TRUE(ke.Table().Post().ok());
    timot rec;
    ASSERT_TRUE(ke.FindImot("12003401", rec));
    ASSERT_TRUE(ke.PutImot("12003401", rec).ok());
    ASSERT_TRUE(Row(12003401));
    EXPECT_EQ(NumberOf(ke.Table(), "IMTYPE"), 4);
}

TEST_F(CadImot, SetPlostChangesTheAreaOnlyByATenthOrMore) {
    // 0.05 is less than a tenth away from the default area 0, so the row is appended but its area
    // stays 0.
    ke.SetPlost("12003400", 0.05);
    EXPECT_EQ(ke.Table().LiveCount(), 1u) << "an absent number is appended with the defaults";
    ASSERT_TRUE(Row(12003400));
    EXPECT_EQ(NumberOf(ke.Table(), "PLOST"), 0);
    EXPECT_EQ(TextOf(ke.Table(), "NTP"), "3110");

    struct change {
        double area;
        double stored;
    };
    ke.SetPlost("12003400", 100.0);
    // The rows run in order, each against the area the previous one left. 100.05 is 0.05 away and
    // is ignored. 100.1 must be stored although 100.1 - 100.0 in doubles comes out just under 0.1,
    // so a plain >= 0.1 test would fail this row.
    for (const change& c : {change{100.05, 100.0}, change{100.1, 100.1}, change{100.0, 100.0}}) {
        ke.SetPlost("12003400", c.area);
        ASSERT_TRUE(Row(12003400));
        EXPECT_DOUBLE_EQ(NumberOf(ke.Table(), "PLOST"), c.stored) << c.area;
    }
}

TEST_F(CadImot, OldOneCharacterOwnershipKindsAreNotedAndKept) {
    auto defs = Defs(KeFields());
    // Column 4 is the ownership kind, two characters wide in the current structure; a width of 1
    // makes the old form.
    defs[4].width = 1;
    WriteTable("44150KE.DBF", defs, {});
    tkedbfile old;
    old.Init("44150", Folder());
    EXPECT_TRUE(Engine().KeOldVsCodes);
    timot rec;
    (void)old.FindImot("12003400", rec);
    rec.ke.vs = 7;
    ASSERT_TRUE(old.PutImot("12003400", rec).ok());
    ASSERT_TRUE(old.FindImot("12003400", rec));
    EXPECT_EQ(rec.ke.vs, 7);
    // The flag lives on the engine and follows the table whose fields were bound last, so binding
    // the current table again clears what the old one set.
    ke.BindFields();
    EXPECT_FALSE(Engine().KeOldVsCodes);
}

TEST_F(CadImot, ADamagedValueStopsTheParcelReadAndTheTableIsRepaired) {
    WriteDamagedRow("44150KE.DBF", KeFields(),
                    {{"NOMKE", 12003400.0}, {"KAT", 4.0}, {"DOCAREA", 1200.0}, {"A2", 987654321.0}, {"A3", 123.0}},
                    "987654321");
    tkedbfile damaged;
    damaged.Init("44150", Folder());
    timot rec;
    // The presets differ from the stored values, 55 against 123 for A3, so an untouched field can
    // be told from one that was read.
    rec.ke.a2 = 7;
    rec.ke.a3 = 55;
    rec.ke.kvnomer4 = "kept";
    // The find still returns true: the row exists, and the read merely stops at A2.
    ASSERT_TRUE(damaged.FindImot("12003400", rec));
    EXPECT_EQ(rec.ke.kat, 4) << "the fields before the damaged one are read";
    EXPECT_EQ(rec.ke.docarea, 1200);
    EXPECT_EQ(rec.ke.a2, 7) << "the damaged one and those after it keep their values";
    EXPECT_EQ(rec.ke.a3, 55);
    EXPECT_EQ(rec.ke.kvnomer4, "kept");

    timot again;
    // This read gets past A2 and reaches the 123 in A3; the damaged number itself now reads as 0.
    ASSERT_TRUE(damaged.FindImot("12003400", again));
    EXPECT_EQ(again.ke.a2, 0) << "the table was repaired";
    EXPECT_EQ(again.ke.a3, 123);
}

TEST_F(CadImot, TheRegulationTableIsKeyedByTheParcelTimesAHundred) {
    WriteTable("44149RG.DBF", Defs(RgFields()),
               {{1200.0, 10.0, 7.0, 1.0, 1.0, std::string("F"), 1.0, 89.0},
                {1300.0, 20.0, 1.0, 1.0, 1.0, std::string("F"), 1.0}});
    trgdbfile rg;
    rg.Init("44149", Folder());
    timot rec;
    // Parcel 12 is looked up as 12 * 100 = 1200, while the record carries the unscaled 12.
    ASSERT_TRUE(rg.FindImot("12", rec));
    EXPECT_EQ(rec.nomke, 12);
    EXPECT_EQ(rec.rg.otr, 7);
    EXPECT_EQ(rec.rg.vs, 3) << "a public plot cannot be private";
    ASSERT_TRUE(rg.Table().FindKey({1200.0}).value());
    EXPECT_EQ(NumberOf(rg.Table(), "VS"), 3) << "and is written back";

    ASSERT_TRUE(rg.FindImot("13", rec));
    EXPECT_EQ(rec.rg.vs, 5);

    // The failed find fills rec for number 14, and the put stores it under 14 * 100 = 1400.
    ASSERT_FALSE(rg.FindImot("14", rec));
    ASSERT_TRUE(rg.PutImot("14", rec).ok());
    EXPECT_TRUE(rg.Table().FindKey({1400.0}).value());
}

TEST_F(CadImot, OtherTablesMoveTheirOwnParts) {
    tledbfile le;
    le.Init("44149", Folder());
    timot rec;
    ASSERT_FALSE(le.FindImot("12003056", rec));
    EXPECT_EQ(rec.le.podnomer, W1251("б2"));
    EXPECT_EQ(rec.le.vt, 2);
    rec.le.zapas = 12.5;
    ASSERT_TRUE(le.PutImot("12003056", rec).ok());
    timot back;
    ASSERT_TRUE(le.FindImot("12003056", back));
    EXPECT_EQ(back.le.zapas, 12.5);
    EXPECT_EQ(back.le.podnomer, W1251("б2"));

    tpmdbfile pm;
    pm.Init("44149", Folder());
    ASSERT_FALSE(pm.FindImot("7", rec));
    EXPECT_EQ(rec.nomke, 7);
    // The pm part holds numbers without their last two digits: 120034 is stored as 12003400 and 15
    // as 1500, and reading divides them again. The key 7 is not scaled.
    rec.pm.nomke = 120034;
    rec.pm.parcel = 15;
    rec.pm.ured = true;
    rec.pm.datdok = "01.02.2003";
    ASSERT_TRUE(pm.PutImot("7", rec).ok());
    ASSERT_TRUE(pm.Table().FindKey({7.0}).value());
    EXPECT_EQ(NumberOf(pm.Table(), "NOMKE"), 12003400);
    EXPECT_EQ(NumberOf(pm.Table(), "PARCEL"), 1500);
    ASSERT_TRUE(pm.FindImot("7", back));
    EXPECT_EQ(back.pm.nomke, 120034);
    EXPECT_EQ(back.pm.parcel, 15);
    EXPECT_EQ(back.pm.datdok, "01.02.2003");

    tpkdbfile pk;
    pk.Init("44149", Folder());
    ASSERT_FALSE(pk.FindImot("5", rec));
    EXPECT_EQ(rec.pk.god, 1900);
    EXPECT_EQ(rec.pk.layer, 1);
    // A good status does not mean that a row was written: this put reports ok and leaves the table
    // empty.
    ASSERT_TRUE(pk.PutImot("5", rec).ok());
    EXPECT_EQ(pk.Table().LiveCount(), 0u) << "network rows are not written through the record";
}

TEST(CadImotText, SubCompartmentTexts) {
    struct row {
        int64_t number;
        const char* text;
    };
    // Up to 100 the text is one of 27 letters and a suffix: for 56, 55 % 27 = 1 picks the second
    // letter and 55 / 27 = 2 is the suffix, which is left out when it is 0. From 101 on, 100 is
    // subtracted, so 155 gives 55. Long numbers count by their last digits, so 12003001 reads as
    // 1; zero and negatives give an empty text.
    for (const row& r : {row{1, "а"}, row{27, "я"}, row{28, "а1"}, row{56, "б2"}, row{82, "а3"}, row{100, "у3"},
                         row{101, "1"}, row{155, "55"}, row{12003001, "а"}, row{0, ""}, row{-5, ""}})
        EXPECT_EQ(SubCompartmentText(r.number), W1251(r.text)) << r.number;
}

TEST_F(CadImot, TheInsertTextsOfAParcelQuoteItsTexts) {
    timot rec;
    ASSERT_FALSE(ke.FindImot("4321003400", rec));
    rec.plost = 1234.5;
    rec.ke.vs = 5;
    rec.ke.nomul = "00012";
    rec.ke.nom = "5'A";
    rec.ke.kat = 4;
    rec.ke.nwg = 7;
    rec.ke.datatype = '1';
    rec.ke.regdate = "29.02.2024";
    rec.ke.enddate = "31.02.2024";
    rec.ke.docarea = 12.345;
    const auto sql = ke.MakeInsertSql(rec);
    ASSERT_TRUE(sql);
    // Columns and values are two lists matched by position, so a column added to one needs its
    // value at the same place in the other.
    EXPECT_EQ(sql->columns, "(ekatte,nomke,ntp,ntpnew,vt,vtnew,vs,plost,nomul,nom,typ,kat,kat2,kat3,wast,mes,nwg,"
                            "datatype,regdate,enddate,docarea,imtype)");
    // An inner quote is doubled, 5'A becoming '5''A'. Areas get two decimals, 12.345 becoming
    // 12.35. The impossible 31.02.2024 turns into an unquoted null, while the leap day 29.02.2024
    // stays.
    EXPECT_EQ(sql->values, " values ('44149',4321003400,'3110','1000','" + std::to_string(rec.ke.vt) + "','" +
                               std::to_string(rec.ke.vtnew) + "',' 5',1234.50,'00012','5''A'," +
                               std::to_string(rec.ke.typ) + ",4,0,0," + std::to_string(rec.ke.wast) + "," +
                               std::to_string(rec.ke.mes) + ",'7','1','29.02.2024',null,12.35," +
                               std::to_string(ImtypeOf(rec.nomke)) + ")");
    EXPECT_EQ(ke.Table().LiveCount(), 0u) << "nothing is run";

    // The other parcel tables build nothing.
    tledbfile le;
    le.Init("44149", Folder());
    EXPECT_FALSE(le.MakeInsertSql(rec));
}
