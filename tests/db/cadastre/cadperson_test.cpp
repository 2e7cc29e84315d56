/*
 * Covers the tables of persons, rights, issuers and localities. A right ties a person's number to
 * an object number, so the rights tests first store rows and then list them by object, or put one
 * again to see whether it updates or appends. Writing goes through PutPerson, PutSobs and PutName.
 * ReadSobs, unlike FindPerson, takes no key and reads the row the table already stands on, so a
 * FindKey has to come before it. The fixture opens persons and rights for territory 44149, and the
 * damage test writes its own file under another code.
 */
#include "db/cadastre/cadfields.h"
#include "db/cadastre/cadperson.h"

#include "tests/db/cadastre/cadtest_support.h"

using namespace qm;
using qm::test::NumberOf;

namespace {

class CadPerson : public qm::test::CadFixture {
protected:
    void SetUp() override {
        CadFixture::SetUp();
        so.Init("44149", Folder());
        ot.Init("44149", Folder());
    }
    // A right of a person on an object.
    void AddRight(int64_t nomke, const char* egn, int vpr, char datatype, const char* nomap = "",
                  const char* nomdok = "") {
        tsobs r;
        r.Init(nomap, datatype, nomke);
        r.egn = egn;
        r.vpr = vpr;
        r.nomdok = nomdok;
        // ASSERT_TRUE returns from this helper alone, so after a failed put the calling test runs
        // on with the row missing.
        ASSERT_TRUE(ot.PutSobs(r, false).ok());
    }
    std::vector<std::string> Owners(const std::string& number, std::bitset<256> kinds, int apartment,
                                    std::string_view datatypes) {
        std::vector<std::string> egns;
        // The numbers are collected in list order, so comparing the vectors checks the sorting as
        // well as the selection.
        auto rights = ot.GetParcelRights(number, kinds, apartment, datatypes);
        for (int i = 0; i < rights->Count(); ++i)
            egns.push_back(rights->Item(i)->egn);
        return egns;
    }

    tsodbfile so;
    totdbfile ot;
};

// A kind is the index of its bit. std::bitset::set throws std::out_of_range for a kind above 255,
// and for a negative one, which the cast turns into a huge index.
std::bitset<256> Kinds(std::initializer_list<int> kinds) {
    std::bitset<256> set;
    for (int k : kinds)
        set.set(static_cast<size_t>(k));
    return set;
}

} // namespace

TEST_F(CadPerson, PersonsAreWrittenAndFoundByTheirNumber) {
    tperson p;
    // Both fields are filled before the failed find to show the difference: the empty person
    // clears the name but leaves the second incoming number alone.
    p.whnomer4 = "kept";
    p.ime = "x";
    EXPECT_FALSE(so.FindPerson("7001011234", p));
    EXPECT_EQ(p.egn, "7001011234");
    EXPECT_EQ(p.vid, 1);
    EXPECT_EQ(p.ime, "");
    EXPECT_EQ(p.whnomer4, "kept") << "not part of an empty person";

    p.ime = W1251("Иван Петров");
    p.nasle = true;
    p.vid = 5;
    p.etaj = "3";
    p.whnomer4 = "W4";
    ASSERT_TRUE(so.PutPerson("7001011234", p).ok());
    // The second put finds the row of the same number and changes it, so the count stays 1 and the
    // later name wins.
    p.ime = W1251("Иван Петров Иванов");
    ASSERT_TRUE(so.PutPerson("7001011234", p).ok());
    EXPECT_EQ(so.Table().LiveCount(), 1u);

    tperson back;
    ASSERT_TRUE(so.FindPerson("7001011234", back));
    EXPECT_EQ(back.ime, W1251("Иван Петров Иванов"));
    EXPECT_TRUE(back.nasle);
    EXPECT_EQ(back.vid, 5);
    EXPECT_EQ(back.etaj, "3");
    EXPECT_EQ(back.whnomer4, "") << "the second incoming number is read, never written";
}

TEST_F(CadPerson, TheRightsOfAnObjectAreListedByKindApartmentAndDataType) {
    AddRight(12003400, "300", 1, ' ');
    AddRight(12003400, "100", 1, ' ');
    AddRight(12003400, "200", 2, '1');
    // A neighbouring parcel, which must stay out of the lists for 12003400.
    AddRight(12003500, "900", 1, ' ');
    // Two apartments of one building share the object number. This one is stored as right-aligned
    // text and must still match the integer 3 of the query.
    AddRight(12003401, "400", 1, ' ', "  3");
    AddRight(12003401, "500", 1, ' ', "4");
    AddRight(4321003400, "600", 1, ' ');

    struct query {
        const char* number;
        std::bitset<256> kinds;
        int apartment;
        const char* datatypes;
        std::vector<std::string> owners;
    };
    // Kind and data type both have to match: person 200 has kind 2 and type '1', so it drops out
    // when the kinds hold 1 alone, and is the one left when the types are "1". An empty type list
    // selects nothing.
    const query rows[] = {
        {"12003400", Kinds({1, 2}), 0, " 1", {"100", "200", "300"}}, // ordered by number
        {" 12003400 ", Kinds({1}), 0, " 1", {"100", "300"}},
        {"12003400", Kinds({1, 2}), 0, "1", {"200"}},
        {"12003400", Kinds({1, 2}), 7, " 1", {"100", "200", "300"}}, // a parcel ignores the apartment
        {"12003401", Kinds({1}), 3, " ", {"400"}},                   // a building: its apartment only
        {"12003400", Kinds({1, 2}), 0, "", {}},
        {"12003499", Kinds({1}), 0, " ", {}},
        {"4321003400", Kinds({1}), 0, " ", {"600"}},
    };
    for (const query& q : rows)
        EXPECT_EQ(Owners(q.number, q.kinds, q.apartment, q.datatypes), q.owners) << q.number << " " << q.datatypes;
}

TEST_F(CadPerson, ARightIsUpdatedInPlaceUnlessItDiffers) {
    AddRight(12003400, "100", 1, ' ', "", "D1");
    AddRight(12003400, "100", 1, ' ', "", "D1");
    EXPECT_EQ(ot.Table().LiveCount(), 1u);
    AddRight(12003400, "100", 2, ' ', "", "D1");
    EXPECT_EQ(ot.Table().LiveCount(), 2u) << "another kind of right";

    tsobs r;
    r.Init("", ' ', 12003400);
    r.egn = "100";
    r.nomdok = "D2";
    ASSERT_TRUE(ot.PutSobs(r, false).ok());
    EXPECT_EQ(ot.Table().LiveCount(), 3u) << "another document";
    ASSERT_TRUE(ot.PutSobs(r, true).ok());
    EXPECT_EQ(ot.Table().LiveCount(), 3u) << "document numbers ignored";
}

TEST_F(CadPerson, RightsAreWrittenAndReadColumnByColumn) {
    tsobs r;
    r.Init("  3", '5', 12003401);
    r.egn = "7001011234";
    r.idp1 = 1;
    r.idp2 = 3;
    // 0 stands for no number and is stored as null, whereas the 12 of the second put is stored as
    // it is.
    r.nomzav = 0;
    r.datdok = "01.02.2003";
    r.dopdoc = true;
    ASSERT_TRUE(ot.PutSobs(r, false).ok());
    ASSERT_TRUE(ot.Table().FindKey({12003401.0}).value());
    EXPECT_TRUE(ot.Table().IsNull(ot.Col("NOMZAV")));
    // The type left at its default is the number -1 in the column but the text "-1" in the record.
    EXPECT_EQ(NumberOf(ot.Table(), "PTYPE"), -1);
    EXPECT_EQ(std::string(ot.Table().Text(ot.Col("DOPDOC"))), "1");

    r.nomzav = 12;
    ASSERT_TRUE(ot.PutSobs(r, false).ok());
    // The table is positioned again after the put, since the raw check and ReadSobs below both
    // work on the current row.
    ASSERT_TRUE(ot.Table().FindKey({12003401.0}).value());
    EXPECT_EQ(NumberOf(ot.Table(), "NOMZAV"), 12);

    tsobs back;
    ot.ReadSobs(back);
    EXPECT_EQ(back.nomke, 12003401);
    EXPECT_EQ(back.nomap, "  3");
    EXPECT_EQ(back.datatype, '5');
    EXPECT_EQ(back.idp2, 3);
    EXPECT_EQ(back.datdok, "01.02.2003");
    EXPECT_EQ(back.regdate, "05.03.2024");
    EXPECT_EQ(back.vpr, 1);
    EXPECT_EQ(back.ptype, "-1");
    EXPECT_TRUE(back.dopdoc);
}

TEST_F(CadPerson, ADamagedValueStopsTheReadOfARightTheFlagOfAnExtraDocumentToo) {
    WriteDamagedRow("44150ot.DBF", OtFields(),
                    {{"NOMKE", 12003400.0},
                     {"EGN", std::string("7001011234")},
                     {"VPR", 2.0},
                     {"PARCEL", 987654321.0},
                     {"DOPDOC", std::string("0")}},
                    "987654321");
    totdbfile damaged;
    damaged.Init("44150", Folder());
    ASSERT_TRUE(damaged.Table().FindKey({12003400.0}).value());
    // Both presets contradict the file, which holds 987654321 and "0", so they survive only if the
    // read really stops at PARCEL.
    tsobs rec;
    rec.parcel = 5;
    rec.dopdoc = true;
    damaged.ReadSobs(rec);
    EXPECT_EQ(rec.egn, "7001011234");
    EXPECT_EQ(rec.vpr, 2);
    EXPECT_EQ(rec.parcel, 5);
    EXPECT_TRUE(rec.dopdoc) << "read after the damaged column, so left as it was";
}

TEST_F(CadPerson, IssuerAndLocalityNamesByCodeAndByName) {
    tizdbfile iz;
    iz.Init("44149", Folder());
    iz.PutName(7, W1251("Служба"));
    iz.PutName(7, W1251("Агенция"));
    EXPECT_EQ(iz.Table().LiveCount(), 1u);
    std::string name;
    EXPECT_TRUE(iz.GetName(7, name));
    EXPECT_EQ(name, W1251("Агенция"));
    int32_t code = 0;
    EXPECT_TRUE(iz.FindByName(W1251("Агенция"), code));
    EXPECT_EQ(code, 7);
    // After the search by name the code index is active again, which leaves the table ready for
    // lookups by code.
    EXPECT_EQ(iz.Table().IndexName(), "cod");
    // A code that is not found empties the output, so the name from the previous lookup cannot be
    // taken for the answer.
    EXPECT_FALSE(iz.GetName(8, name));
    EXPECT_EQ(name, "");

    tmedbfile me;
    me.Init("44149", Folder());
    // The tab in front and the blank behind do not come back: surrounding white space is lost
    // between the put and the get.
    me.PutName(3, std::string("\t") + W1251("Кория") + " ");
    EXPECT_TRUE(me.GetName(3, name));
    EXPECT_EQ(name, W1251("Кория"));
}
