#include "db/forest/parceltables.h"

#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

using namespace qm;
using qm::test::ProjectFixture;

namespace {

class ParcelTables : public ProjectFixture {
protected:
    // Shares of sub-compartment 3/1 for the parcel numbers given.
    static std::unique_ptr<tpoimlist> Shares(std::initializer_list<int64_t> numbers) {
        auto list = std::make_unique<tpoimlist>();
        for (int64_t n : numbers) {
            auto* rec = new tpoimrec;
            rec->Init("10450", n, static_cast<float>(n % 1000), "3", "1", 1, 2, 3, 4);
            EXPECT_GE(list->Insert(rec), 0);
        }
        return list;
    }
    // The parcel numbers of the rows of sub-compartment 3/1, in table order.
    std::vector<std::string> ParcelsOf31() {
        std::vector<std::string> numbers;
        for (const auto& row : Rows("ABpoim.DBF"))
            if (row[0] == "    3" && row[1] == "     1") numbers.push_back(row[2]);
        return numbers;
    }
};

TEST_F(ParcelTables, PutParcelsMakesTheRowsEqualToTheList) {
    tpoimdbfile poim;
    poim.Init("AB", MapPath());
    // Another sub-compartment's rows on both sides stay untouched.
    auto before = std::make_unique<tpoimlist>();
    auto* other = new tpoimrec;
    other->Init("10450", 999, 5, "2", "1", 0, 0, 0, 0);
    before->Insert(other);
    ASSERT_TRUE(poim.PutParcels("2", "1", *before).ok());
    ASSERT_TRUE(poim.PutParcels("4", "1", *before).ok());

    struct Step {
        std::initializer_list<int64_t> parcels;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {{3001, 2001, 1001}, {"1001", "2001", "3001"}},               // appended to an empty key (list order by nomke)
        {{7001, 5001, 6001, 4001}, {"4001", "5001", "6001", "7001"}}, // overwritten in place, one appended
        {{8001, 9001}, {"8001", "9001"}},                             // two of four kept, two deleted
        {{}, {}},                                                     // all deleted
    };
    for (const Step& s : steps) {
        // The compartment given as it is typed: its key still matches the stored one.
        ASSERT_TRUE(poim.PutParcels(" 3", "1", *Shares(s.parcels)).ok());
        EXPECT_EQ(ParcelsOf31(), s.expected);
    }
    EXPECT_EQ(Rows("ABpoim.DBF").size(), 2u);
    const auto row = Rows("ABpoim.DBF")[0];
    EXPECT_EQ(row[3], "10450");
}

TEST_F(ParcelTables, ShareListRefusesARepeatedParcel) {
    auto list = Shares({5, 3});
    auto* again = new tpoimrec;
    again->Init("10450", 3, 1, "3", "1", 0, 0, 0, 0);
    EXPECT_EQ(list->Insert(again), -1);
    delete again;
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Row(0)->nomke, 3);
}

TEST_F(ParcelTables, PhotosKeepTheirNumbersAndGetNewOnes) {
    tpicdbfile pic;
    pic.Init("AB", MapPath());
    tpicrec a;
    a.Init(0, "img_0001.jpg", "", "1", "2", 42.1, 23.5, 3);
    pic.PutPic(a);
    EXPECT_EQ(a.pic_id, 1);
    EXPECT_EQ(a.filename, "IMG_0001.JPG");
    tpicrec b;
    b.Init(0, W1251("снимка.jpg"), "", "1", "2", 42.2, 23.6, 3);
    pic.PutPic(b);
    EXPECT_EQ(b.pic_id, 2);

    // The same file in other letter case updates its row and keeps its number.
    tpicrec c;
    c.Init(0, W1251("СНИМКА.JPG"), "", "    1", "     3  ", 42.3, 23.7, 4);
    pic.PutPic(c);
    EXPECT_EQ(c.pic_id, 2);
    EXPECT_EQ(pic.MaxPicId(), 2);
    EXPECT_EQ(Rows("ABpic.DBF").size(), 2u);

    // A name longer than its column is kept cut and keeps its row too.
    const std::string longName = std::string(140, 'p') + ".jpg";
    tpicrec d;
    d.Init(0, longName, "", "1", "2", 42.4, 23.8, 3);
    pic.PutPic(d);
    EXPECT_EQ(d.pic_id, 3);
    d.Init(0, longName, "", "1", "2", 42.4, 23.8, 5);
    pic.PutPic(d);
    EXPECT_EQ(d.pic_id, 3);
    EXPECT_EQ(Rows("ABpic.DBF").size(), 3u);

    tpicrec found;
    ASSERT_TRUE(pic.FindPic(2, found));
    EXPECT_EQ(found.pic_typ, 4);
    EXPECT_EQ(found.pod, "     3"); // read as the engine gives it: without trailing blanks
    EXPECT_DOUBLE_EQ(found.lat, 42.3);
    EXPECT_DOUBLE_EQ(found.pic_date, TodayDateTime());
    EXPECT_EQ(Rows("ABpic.DBF")[1][7], "20240305");

    EXPECT_FALSE(pic.FindPic(7, found));
    EXPECT_EQ(found.pic_id, 7);
    EXPECT_EQ(found.pic_typ, 1);
    EXPECT_EQ(found.filename, "");
}

TEST_F(ParcelTables, PhotoTableWithOtherColumnCountIsRebuilt) {
    WriteTable("ABpic.DBF", {{"PIC_ID", 'N', 10, 0}, {"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}},
               {{4.0, std::string("    1"), std::string("     1  ")}});
    tpicdbfile pic;
    pic.Init("AB", MapPath());
    EXPECT_EQ(pic.Table().FieldCount(), tpicdbfile::kColumnCount);
    EXPECT_EQ(pic.MaxPicId(), 4);
}

} // namespace
