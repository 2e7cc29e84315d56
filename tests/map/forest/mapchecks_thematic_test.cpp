// Forest thematic maps: the list, the classes of each kind, painting, settings and the
// nomenclature blocks.
#include "core/codepage.h"
#include "core/fillstyle.h"
#include "core/inifile.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomfile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "tests/core/callcanvas.h"
#include "tests/map/forest/docfixture.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Follows the thematic maps from a contour's data to the colour painted for it, and their classes
// through the files that keep them. Tests place squares and inventory rows in the fixture's
// document, switch a map on, and compare the recorded fills with the class colours, or ask
// Classify directly. The others send classes through the settings ini, the nomenclature file and
// the NAMES.DBF table. The list behind LesoMaps() is global, so the fixture builds it before each
// test and frees it afterwards.
class Thematic : public qm::test::DocFixture {
protected:
    // Without a rebuild, an Active flag or a changed class from one test would still be in the
    // global list when the next one draws.
    Thematic() { BuildOrdinalMaps(); }
    ~Thematic() override { FreeOrdinalMaps(); }

    // Returns the first map with the number, so of two equal ones the earlier, and null when there
    // is none. Most callers dereference the result at once and must ask for a number the list
    // holds.
    tordinalmap* MapNo(int32_t number) {
        for (int32_t i = 0; i < LesoMaps().Count(); ++i)
            if (LesoMaps().Map(i)->Number == number) return LesoMaps().Map(i);
        return nullptr;
    }
    // The fill colours painted by the active maps, one per painted contour, in order.
    std::vector<uint32_t> Painted() {
        // The window has to take in the squares placed by the tests, which lie between 0 and 850.
        qm::testing::tcallcanvas canvas({-100, -100, 2000, 2000});
        bool stop = false;
        DrawOrdinalMaps(LesoMaps(), stop, canvas, doc);
        std::vector<uint32_t> colours;
        // The prefix is 14 characters long, so the colour starts at position 14, and stoul stops
        // at the first character after its digits.
        for (const std::string& call : canvas.Calls)
            if (call.starts_with("FillPolygon 0 "))
                colours.push_back(static_cast<unsigned>(std::stoul(call.substr(14))));
        return colours;
    }
    // A class is painted in its colour lightened by its percentage, so the raw Color would not
    // match the recorded call.
    static uint32_t Fill(const tordinalclass& c) { return LightenColor(c.Color, c.Percent); }
};

TEST_F(Thematic, SeventeenMapsInNumberOrder) {
    ASSERT_EQ(LesoMaps().Count(), 17);
    // Strictly ascending, which also shows that no two built-in maps share a number.
    for (int32_t i = 1; i < LesoMaps().Count(); ++i)
        EXPECT_LT(LesoMaps().Map(i - 1)->Number, LesoMaps().Map(i)->Number);
    // The count includes class 0, so the last index here is 99.
    EXPECT_EQ(MapNo(27)->ClassCount(), 100);
    EXPECT_EQ(Win1251ToUtf8(MapNo(27)->Classes[98]->Name), "Държавна собственост по чл.6");
    EXPECT_EQ(MapNo(27)->Classes[50]->Percent, 0);
    EXPECT_EQ(MapNo(8)->ClassCount(), 40);
    EXPECT_EQ(Win1251ToUtf8(MapNo(5)->Classes[4]->Name), "\u0406V стопански лист");
    EXPECT_FALSE(AnyOrdinalMapActive());

    // An equal number goes after those already there.
    auto second = MakeOrdinalMap(7);
    // The plain pointer is kept because release() hands the map over to the list.
    tordinalmap* extra = second.get();
    LesoMaps().Insert(second.release());
    // MapNo finds the built-in map 7, the earlier of the two, and the new one must stand directly
    // behind it.
    EXPECT_EQ(LesoMaps().Map(LesoMaps().IndexOf(MapNo(7)) + 1), extra);
}

TEST_F(Thematic, CompartmentsCycleOverEveryClass) {
    // The squares are 50 wide and 100 apart, so each compartment is a contour of its own.
    for (int n = 1; n <= 8; ++n)
        Square(std::to_string(n), "1", static_cast<float>(n) * 100.0f, 0, 50);
    tordinalmap& map = *MapNo(7);
    map.Active = true;
    const std::vector<uint32_t> colours = Painted();
    ASSERT_EQ(colours.size(), 8u); // 4 and 8 painted too
    // Class 0 takes no part in the cycle: compartments 1, 2, 3 get classes 1, 2, 3, then 4 gets
    // class 1 again and 8 gets class 2.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(colours[n - 1], Fill(*map.Classes[(n - 1) % 3 + 1])) << n;
}

TEST_F(Thematic, SubCompartmentsByTheirFirstCharacter) {
    tordinalmap& map = *MapNo(8);
    map.Active = true;
    const char* names[] = {"1", "9", "а", "я", "ю", "ы", "*"};
    float x = 0;
    for (const char* name : names) {
        // Contour names are in the MIK code page while class names are in Windows-1251, so the
        // same letter is converted differently here and in the lookup below.
        Square("1", Utf8ToMik(name), x, 0, 50);
        x += 100;
    }
    std::vector<uint32_t> expected;
    // The expected classes are looked up by name, so the test does not depend on their indices.
    for (const char* name : {"1", "9", "а", "я", "ю"})
        for (const auto& c : map.Classes)
            if (c->Name == W1251(name)) expected.push_back(Fill(*c));
    // The chain is ordered by name; ы (no class) and "*" stay unpainted.
    const std::vector<uint32_t> colours = Painted();
    ASSERT_EQ(colours.size(), 5u);
    // Only the set of colours and how often each occurs matter, so both sides are sorted before
    // comparing.
    std::vector<uint32_t> sortedColours = colours, sortedExpected = expected;
    std::sort(sortedColours.begin(), sortedColours.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedColours, sortedExpected);
}

TEST_F(Thematic, ClassesThatStayUnpainted) {
    tordinalmap& map = *MapNo(1); // sub-compartment column vg
    map.Active = true;
    // Makes the classes up to index 3, so that Classes[2] and Classes[3] exist and the value 4 has
    // no class.
    map.EnsureClass(3);
    map.Classes[2]->Color = 0x123456;
    map.Classes[3]->Shown = 0;
    // Only the 2 is painted: 0 and -1 name no class to paint, class 3 is not shown, and 4 lies
    // past the last class.
    const int32_t values[] = {0, -1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::to_string(i + 1);
        Square("1", name, static_cast<float>(i) * 100.0f, 0, 50);
        inventory.Row("1", name).Ints["vg"] = values[i];
    }
    // This contour has the paintable value 2, so only its Linear flag keeps it out of the result.
    tcontour* road = Square("1", "6", 600, 0, 50);
    road->Linear = 1;
    inventory.Row("1", "6").Ints["vg"] = 2;
    EXPECT_EQ(Painted(), std::vector<uint32_t>{Fill(*map.Classes[2])});
}

TEST_F(Thematic, KindsClassifyByTheirColumns) {
    tcontour* c = Square("1", "1", 0, 0, 10);
    tordinalmap& sech = *MapNo(4);
    // A reference into the inventory: each change below is what the next Classify reads, and
    // assigning a whole list drops the columns of the map tested before.
    auto& ints = inventory.Row("1", "1").Ints;
    // The first column decides when its value is 2, but with 5 or 14 the class comes from sech2.
    ints = {{"sech1", 5}, {"sech2", 9}};
    EXPECT_EQ(sech.Classify(*c), 9);
    ints["sech1"] = 2;
    EXPECT_EQ(sech.Classify(*c), 2);
    ints["sech1"] = 14;
    EXPECT_EQ(sech.Classify(*c), 9);

    tordinalmap& natura = *MapNo(31);
    // The two flags combine into one class: naturab alone gives 1, naturah alone 2, both together
    // 3.
    ints = {{"naturab", 1}, {"naturah", 0}};
    EXPECT_EQ(natura.Classify(*c), 1);
    ints["naturah"] = 1;
    EXPECT_EQ(natura.Classify(*c), 3);
    ints["naturab"] = 0;
    EXPECT_EQ(natura.Classify(*c), 2);

    // This map reads its value from the compartment and not from the sub-compartment's row.
    inventory.Otdels["1"]["sl"] = 4;
    EXPECT_EQ(MapNo(5)->Classify(*c), 4);

    // A field map takes the class straight from the column named in its second argument.
    tfieldmap field(W1251("поле"), "KLAS");
    ints["KLAS"] = 7;
    EXPECT_EQ(field.Classify(*c), 7);
}

TEST_F(Thematic, ClassTextRoundTrip) {
    tordinalclass c(W1251("име"), 0x00FF00, 5, 1, 2.5f, 45, 70);
    c.Width = 0.35f;
    c.Shown = 0;
    // The colour is written in decimal, 0x00FF00 as 65280, the measures with two decimals, and
    // Shown comes last. The name is not part of the text.
    EXPECT_EQ(c.ToString(), "1,65280,0,2.50,45.00,0.35,70,0");
    // Starts from other values than c, so equal texts afterwards show that FromString really set
    // the fields.
    tordinalclass back({}, 0, 0, 2, 10, 0, 100);
    back.FromString(c.ToString());
    EXPECT_EQ(back.ToString(), c.ToString());
    back.FromString("2,255,0,1.00,0.00,0.10,100"); // seven values: Shown stays
    EXPECT_EQ(back.Shown, 0);
    EXPECT_EQ(back.Color, 255u);
}

TEST_F(Thematic, SettingsRoundTrip) {
    test::TempDir dir;
    const std::string file = dir.Folder() + "quillmarsh.ini";
    tordinalmap& map = *MapNo(7);
    map.Active = true;
    map.Classes[2]->Color = 0xABCDEF;
    // Class 5 is the sixth counting class 0, so the reading has to enlarge the newly made map to
    // hold what was written.
    map.EnsureClass(5);
    ASSERT_TRUE(WriteOrdinalMaps(LesoMaps(), file));

    tordinalmaplist list;
    for (int32_t number : {7, 8})
        list.Insert(MakeOrdinalMap(number).release());
    ReadOrdinalMaps(list, file);
    // The file describes 17 maps, yet the list stays at two: sections of built-in maps that are
    // not in the list add nothing.
    ASSERT_EQ(list.Count(), 2);
    tordinalmap& read = *list.Map(0);
    EXPECT_TRUE(read.Active);
    EXPECT_FALSE(list.Map(1)->Active);
    ASSERT_EQ(read.ClassCount(), 6);
    EXPECT_EQ(read.Classes[2]->Color, 0xABCDEFu);

    const MemIniFile ini = MemIniFile::Open(file);
    // The section "maps" holds the length of the list and, under "map" with the number, whether
    // that map is active.
    EXPECT_EQ(ini.ReadInteger("maps", "count", 0), 17);
    EXPECT_TRUE(ini.ReadBool("maps", "map7", false));
}

TEST_F(Thematic, UnknownSectionsMakeOwnershipMapsByExactType) {
    MemIniFile ini;
    ini.WriteString("Mine", "type", W1251("вид собственост"));
    ini.WriteString("Mine", "active", "1");
    // Differs from the section above only in its capital first letter, and that is enough for it
    // to make no map.
    ini.WriteString("Other", "type", W1251("Вид собственост"));
    ini.WriteString("maps", "count", "17");
    const int32_t before = LesoMaps().Count();
    ReadOrdinalMaps(LesoMaps(), ini);
    ASSERT_EQ(LesoMaps().Count(), before + 1);
    tordinalmap* mine = nullptr;
    for (int32_t i = 0; i < LesoMaps().Count(); ++i)
        if (LesoMaps().Map(i)->Name == "Mine") mine = LesoMaps().Map(i);
    ASSERT_NE(mine, nullptr);
    // A map made from a section takes the section's name and the number 27 of the built-in
    // ownership map, so the two can be told apart only by name.
    EXPECT_EQ(mine->Number, 27);
    EXPECT_TRUE(mine->Active);
    EXPECT_TRUE(AnyOrdinalMapActive());
}

TEST_F(Thematic, NomenclatureBlock) {
    tordinalmap& map = *MapNo(2);
    std::string text;
    map.WriteNom(text);
    // Colours are decimal, class 0 is left out, and a line with 0 closes the block.
    EXPECT_EQ(text, W1251(" 2 пожарна опасност\r\n"
                          "  1      255        0     0    2   10.00    0.00   0.10 I клас\t0 4 100 1\r\n"
                          "  2 16711680        0     0    2   10.00    0.00   0.10 II клас\t0 4 100 1\r\n"
                          " 0\r\n"));
    // The heading of a field map also carries its column name. Its single class has no name, so
    // the tab follows the blank directly.
    tfieldmap field(W1251("поле"), "KLAS");
    field.EnsureClass(1);
    text.clear();
    field.WriteNom(text);
    // In the columns of the other maps.
    EXPECT_EQ(text,
              W1251("28 KLAS поле\r\n  1 16777215        0     0    2   10.00    0.00   0.10 \t0 4 100 1\r\n 0\r\n"));
    text.clear();
    WriteOrdinalMapsNom(LesoMaps(), text);
    // After the closing 0 of the last map, a line with -1 ends the whole list.
    EXPECT_TRUE(text.ends_with(" 0\r\n-1\r\n"));
}

// A map the user made by a field is read back from the nomenclature file after a restart,
// after the built-in maps, with its classes; the settings file then switches it on.
TEST_F(Thematic, FieldMapComesBackFromTheNomenclatureFile) {
    test::TempDir dir;
    const std::string nom = dir.Folder() + "Quillmarsh.nom";
    const std::string ini = dir.Folder() + "quillmarsh.ini";
    auto made = std::make_unique<tfieldmap>(W1251("изложение 2"), "IZL");
    // The classes share out the fields between them, each set away from the values a new class is
    // written with, so a column lost or swapped in the file would show.
    made->EnsureClass(3);
    made->Classes[1]->Name = W1251("север");
    made->Classes[1]->Color = 0x00A0B0C0;
    made->Classes[1]->Percent = 40;
    made->Classes[2]->Name = W1251("юг и запад");
    made->Classes[2]->FillKind = 0;
    made->Classes[2]->Spacing = 2.5f;
    made->Classes[2]->HatchAngle = -135;
    made->Classes[2]->Width = 0.35f;
    made->Classes[3]->Shown = 0;
    made->Active = true;
    // The name and the classes are copied now because FreeOrdinalMaps below destroys the map they
    // belong to.
    const std::string name = made->Name;
    std::vector<tordinalclass> kept;
    for (const auto& c : made->Classes)
        kept.push_back(*c);
    LesoMaps().Append(made.release());
    ASSERT_TRUE(WriteNomenclature(nom).ok());
    ASSERT_TRUE(WriteOrdinalMaps(LesoMaps(), ini));

    // The restart: the built-in maps, the nomenclature, the settings.
    FreeOrdinalMaps();
    BuildOrdinalMaps();
    // The nomenclature goes first: it puts the field map into the list, and the settings can
    // switch on only a map they find there.
    ASSERT_TRUE(ReadNomenclature(nom).Read);
    ReadOrdinalMaps(LesoMaps(), ini);
    ASSERT_EQ(LesoMaps().Count(), 18);
    // Index 17 is the place after the 17 built-in maps, and the cast checks that the map came back
    // as a field map.
    auto* back = dynamic_cast<tfieldmap*>(LesoMaps().Map(17));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, name);
    EXPECT_EQ(back->FieldName, "IZL");
    EXPECT_TRUE(back->Active);
    ASSERT_EQ(back->ClassCount(), 4);
    // Starts at 1 because the nomenclature block does not hold class 0.
    for (int32_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        const tordinalclass& a = kept[size_t(i)];
        const tordinalclass& b = *back->Classes[size_t(i)];
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Color, a.Color);
        EXPECT_EQ(b.Percent, a.Percent);
        EXPECT_EQ(b.FillKind, a.FillKind);
        EXPECT_FLOAT_EQ(b.Spacing, a.Spacing);
        EXPECT_FLOAT_EQ(b.HatchAngle, a.HatchAngle);
        EXPECT_FLOAT_EQ(b.Width, a.Width);
        EXPECT_EQ(b.Shown, a.Shown);
    }
    // The built-in maps keep their order, and a second reading makes no second map.
    EXPECT_EQ(LesoMaps().Map(16)->Number, 32);
    ASSERT_TRUE(ReadNomenclature(nom).Read);
    EXPECT_EQ(LesoMaps().Count(), 18);
}

TEST_F(Thematic, ClassNamesFromTheProgramFolder) {
    test::TempDir dir;
    Engine().ProgramFolder = dir.Folder();
    // Code 2 comes before code 1, so the map must grow past a gap; the row of type vp must not
    // name class 1, and code 0 must not add a class.
    test::MakeDbf(dir.path / "NAMES.DBF", {{"type", 'C', 5, 0}, {"code", 'N', 4, 0}, {"print", 'C', 30, 0}},
                  {{std::string("vg"), 2.0, W1251("иглолистни")},
                   {std::string("vp"), 1.0, W1251("друго")},
                   {std::string("vg"), 0.0, W1251("нула")},
                   {std::string("vg"), 1.0, W1251("широколистни")}});
    auto map = MakeOrdinalMap(1); // the constructor reads the names of its code
    ASSERT_EQ(map->ClassCount(), 3);
    EXPECT_EQ(Win1251ToUtf8(map->Classes[2]->Name), "иглолистни");
    EXPECT_EQ(map->Classes[2]->Color, 0x0000FFu);
    EXPECT_EQ(map->Classes[2]->Percent, 5);
    EXPECT_EQ(Win1251ToUtf8(map->Classes[1]->Name), "широколистни");
    EXPECT_EQ(map->Classes[1]->Color, 0xFFFFFFu); // added as a gap for class 2, not by its own row
    // Habitats read only when asked, and a missing table reaches the caller.
    EXPECT_FALSE(MakeOrdinalMap(32)->LoadNames());
}

// The class names come from "names", which the settings dialog or another program may write
// while the maps are shown: the next drawing shows the names the table has then, and a table
// that was missing when the map was made gives its names once it is there.
TEST_F(Thematic, ClassNamesFollowTheirTableWhoeverWritesIt) {
    test::TempDir dir;
    Engine().ProgramFolder = dir.Folder();
    const std::filesystem::path names = dir.path / "NAMES.DBF";
    auto map = MakeOrdinalMap(1); // before the table is there
    map->Active = true;
    tordinalmaplist list;
    // The list only borrows the map here; it has to be taken out again at the end, or both the
    // list and the unique_ptr would delete it.
    list.Insert(map.get());
    Square("1", "1", 0, 0, 50);
    inventory.Row("1", "1").Ints["vg"] = 1;
    // The canvas is thrown away: drawing matters here only because it makes the map look at its
    // names table again.
    auto draw = [&] {
        qm::testing::tcallcanvas canvas({-100, -100, 2000, 2000});
        bool stop = false;
        DrawOrdinalMaps(list, stop, canvas, doc);
    };
    // Draws while the table is missing, so the next call shows that its absence was not remembered
    // for good.
    draw();
    test::MakeDbf(names, {{"type", 'C', 5, 0}, {"code", 'N', 4, 0}, {"print", 'C', 30, 0}},
                  {{std::string("vg"), 1.0, W1251("широколистни")}});
    draw();
    ASSERT_EQ(map->ClassCount(), 2);
    EXPECT_EQ(Win1251ToUtf8(map->Classes[1]->Name), "широколистни");
    {
        // Another program renames the class and adds one, through a handle of its own.
        DbfTable t;
        ASSERT_TRUE(t.Open(names).ok());
        // Edit works on the current record, so the table is first placed on the row of class 1.
        // Fields are numbered in the order of the table: type, code, print.
        t.First();
        ASSERT_TRUE(t.Edit().ok());
        ASSERT_TRUE(t.SetValue(2, W1251("издънкови")).ok());
        ASSERT_TRUE(t.Post().ok());
        ASSERT_TRUE(t.Append().ok());
        ASSERT_TRUE(t.SetValue(0, std::string("vg")).ok());
        ASSERT_TRUE(t.SetValue(1, 2.0).ok());
        ASSERT_TRUE(t.SetValue(2, W1251("иглолистни")).ok());
        ASSERT_TRUE(t.Post().ok());
    }
    draw();
    // Class 0, the renamed class 1 and the added class 2.
    ASSERT_EQ(map->ClassCount(), 3);
    EXPECT_EQ(Win1251ToUtf8(map->Classes[1]->Name), "издънкови");
    EXPECT_EQ(Win1251ToUtf8(map->Classes[2]->Name), "иглолистни");
    list.AtDelete(0); // the map is the test's
}

} // namespace
