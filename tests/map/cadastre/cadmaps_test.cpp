#include "tests/map/cadastre/cadfixture.h"

#include "core/fillstyle.h"
#include "core/inifile.h"
#include "db/cadastre/cadimot.h"
#include "map/cadastre/cadmaps.h"
#include "platform/dbase/dbftable.h"
#include "tests/support/dbf_test_support.h"

#include <algorithm>

namespace qm::test {
namespace {

class CadMapsTest : public CadWorld {
protected:
    void SetUp() override {
        CadWorld::SetUp();
        InitCadMaps();
    }
    void TearDown() override {
        CadMaps().FreeAll();
        CadWorld::TearDown();
    }
    static ttemmap* MapNamed(std::string_view utf8) {
        for (tbaseobject* item : CadMaps().Items())
            if (static_cast<ttemmap*>(item)->Name == W1251(utf8)) return static_cast<ttemmap*>(item);
        return nullptr;
    }
    std::string IniPath() const { return (dir.path / "maps.ini").string(); }
    static int Polygons(const std::vector<std::string>& calls) {
        return int(
            std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Polygon", 0) == 0; }));
    }
    void PutParcel(int64_t number, int32_t mes, int32_t vs, char datatype = ' ') {
        timot rec;
        auto& ke = *doc->CurZeml->Tables.ke;
        (void)ke.FindImot(std::to_string(number), rec);
        rec.ke.mes = mes;
        rec.ke.vs = vs;
        rec.ke.datatype = datatype;
        ASSERT_TRUE(ke.PutImot(std::to_string(number), rec).ok());
    }
};

TEST_F(CadMapsTest, TenMapsAreMadeAtStartUpInNameOrder) {
    ttemmapcollection& maps = CadMaps();
    ASSERT_EQ(maps.Count(), 10);
    for (int32_t i = 1; i < maps.Count(); ++i)
        EXPECT_LE(maps.Item(i - 1)->Name, maps.Item(i)->Name);
    EXPECT_FALSE(AnyCadMapActive());
    const ttemmap* ownership = MapNamed("Вид собственост");
    ASSERT_NE(ownership, nullptr);
    EXPECT_EQ(ownership->Classes->Count(), 15);
    EXPECT_EQ(ownership->Classes->Find(2)->Fill.Percent, 50);
    EXPECT_EQ(MapNamed("Сгради")->Levels, 2);
    EXPECT_EQ(MapNamed("Местност")->Classes->Find(0)->Fill.Percent, 30);
    EXPECT_EQ(MapNamed("Имоти"), nullptr) << "made only from maps.ini";
    // Percents are taken modulo 101.
    EXPECT_EQ(ttemrec1(1, "x", 0, 150).Fill.Percent, 49);
}

TEST_F(CadMapsTest, MapsAndClassesGoToMapsIniAndComeBack) {
    ttemmap* ownership = MapNamed("Вид собственост");
    ownership->Active = 1;
    ownership->All = 1;
    ownership->Mode = 14;
    ownership->DataTypes.set('1');
    ownership->Classes->Find(5)->Fill.Color = 0x123456;
    ownership->Classes->Find(5)->Shown = 0;
    ASSERT_TRUE(CadMaps().SaveIni(IniPath()));
    const MemIniFile saved = MemIniFile::Open(IniPath());
    const std::string section = W1251("Вид собственост");
    EXPECT_EQ(saved.ReadString(section, "datatypes", ""), "110");
    EXPECT_EQ(saved.ReadString(section, "map0", ""), W1251("1,Държавна публична,2,255,0,1.00,0.00,0.18,100,1"));
    EXPECT_EQ(saved.ReadString(section, "map4", ""), W1251("5,Частна,2,1193046,0,1.00,0.00,0.18,100,0"));

    InitCadMaps();
    EXPECT_FALSE(AnyCadMapActive());
    CadMaps().LoadIni(IniPath());
    ownership = MapNamed("Вид собственост");
    EXPECT_TRUE(AnyCadMapActive());
    EXPECT_EQ(ownership->All, 1);
    EXPECT_EQ(ownership->Mode, 14);
    EXPECT_TRUE(ownership->DataTypes.test('1'));
    EXPECT_FALSE(ownership->DataTypes.test('5'));
    EXPECT_EQ(ownership->Classes->Find(5)->Fill.Color, 0x123456u);
    EXPECT_EQ(ownership->Classes->Find(5)->Shown, 0);
    EXPECT_EQ(ownership->Classes->Count(), 15);
}

// "maps.ini" is read at start-up and written when the settings are saved; another run of
// the program on the same program folder may have stored its maps in between. A map left
// as it was read is not written back over that; one changed in this run is.
TEST_F(CadMapsTest, OnlyTheMapsChangedInThisRunGoOverWhatAnotherRunStored) {
    const std::string ownership = W1251("Вид собственост"), category = W1251("Категория");
    WriteBytes(IniPath(), "[" + ownership + "]\r\nactive=0\r\n[" + category + "]\r\nactive=0\r\n");
    CadMaps().LoadIni(IniPath());
    // The other run turns both maps on and stores them.
    {
        MemIniFile other = MemIniFile::Open(IniPath());
        other.WriteInteger(ownership, "active", 1);
        other.WriteInteger(category, "active", 1);
        ASSERT_TRUE(other.UpdateFile().ok());
    }
    // This one changes the category map only.
    MapNamed("Категория")->All = 1;
    ASSERT_TRUE(CadMaps().SaveIni(IniPath()));
    const MemIniFile saved = MemIniFile::Open(IniPath());
    EXPECT_EQ(saved.ReadInteger(ownership, "active", -1), 1) << "the other run's map stays";
    EXPECT_EQ(saved.ReadInteger(category, "all", -1), 1);
    EXPECT_EQ(saved.ReadInteger(category, "active", -1), 0) << "this run's map as this run has it";
    // A map the file has no section of is written as it stands.
    EXPECT_EQ(saved.ReadString(W1251("Сгради"), "type", ""), MapNamed("Сгради")->Type);
    // Stored now, the category map is not written again over a later change of the other's.
    {
        MemIniFile other = MemIniFile::Open(IniPath());
        other.WriteInteger(category, "mode", 9);
        ASSERT_TRUE(other.UpdateFile().ok());
    }
    ASSERT_TRUE(CadMaps().SaveIni(IniPath()));
    EXPECT_EQ(MemIniFile::Open(IniPath()).ReadInteger(category, "mode", -1), 9);
}

TEST_F(CadMapsTest, SectionsOfUnknownMapsMakeTheKindTheirTypeNames) {
    WriteBytes(
        IniPath(),
        W1251("[Моята карта]\r\ntype=трайно предназначение\r\nactive=1\r\n"
              "[Сгради 2]\r\ntype=сгради\r\n"
              "[Капитал]\r\ntype=Имоти\r\n"
              "[Без вид]\r\nall=1\r\n"
              "[Трайно предназначение]\r\nmap0=1,Чужд,2,65535,0,1,0,0.18,100,1\r\nmap1=9,Нов,2,0,0,1,0,0.18,100,1\r\n"
              "[Категория]\r\nmap0=11,Единадесета,2,16711680,0,1,0,0.18,150\r\n"));
    CadMaps().LoadIni(IniPath());
    EXPECT_EQ(CadMaps().Count(), 12);
    const ttemmap* mine = MapNamed("Моята карта");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(W1251("трайно предназначение"), mine->Type);
    ASSERT_NE(mine->Classes->Find(4), nullptr) << "a permanent-purpose map, not a buildings map";
    EXPECT_EQ(mine->Classes->Find(4)->Name, W1251("Горска територия"));
    EXPECT_EQ(mine->Active, 1);
    ASSERT_NE(MapNamed("Сгради 2"), nullptr);
    EXPECT_EQ(MapNamed("Сгради 2")->Classes->Count(), 2);
    EXPECT_EQ(MapNamed("Капитал"), nullptr);
    EXPECT_EQ(MapNamed("Без вид"), nullptr);
    // A yellow first class in the permanent-purpose section: its built-in classes stay.
    const ttemmap* purpose = MapNamed("Трайно предназначение");
    EXPECT_EQ(purpose->Classes->Count(), 7);
    EXPECT_EQ(purpose->Classes->Find(1)->Name, W1251("Урбанизирана територия"));
    const ttemrec1* eleventh = MapNamed("Категория")->Classes->Find(11);
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(eleventh->Fill.Percent, 49);
    EXPECT_EQ(eleventh->Shown, 1) << "a class without its last value stays shown";
}

TEST_F(CadMapsTest, ActiveMapsPaintTheirContoursByClass) {
    Build();
    std::unique_ptr<ttemmap> parcels = MakeTemMap(ttemkind::Parcels);
    parcels->Active = 1;
    parcel1->Selected = 1;
    parcels->Draw(stop, *canvas, *doc);
    auto calls = Take();
    EXPECT_EQ(Polygons(calls), 1) << "only the selected parcel";
    ASSERT_FALSE(calls.empty());
    parcels->All = 1;
    parcels->Draw(stop, *canvas, *doc);
    EXPECT_EQ(Polygons(Take()), 2) << "both parcels, not the building";
    // A DATATYPE letter outside the map's set keeps a parcel unpainted.
    parcel2->AttrPending = 0;
    parcel2->TypeChar = '1';
    parcels->Draw(stop, *canvas, *doc);
    EXPECT_EQ(Polygons(Take()), 1);
    parcels->DataTypes.set('1');
    parcels->Draw(stop, *canvas, *doc);
    EXPECT_EQ(Polygons(Take()), 2);
    EXPECT_EQ(canvas->PenMode, pmCopy);
    parcels->Active = 0;
    parcels->Draw(stop, *canvas, *doc);
    EXPECT_TRUE(Take().empty());

    // Classes from the parcel table: localities 10, 20, ... give class 0, 0 none; an
    // ownership kind without a class leaves the parcel unpainted.
    PutParcel(Parcel1, 20, 13);
    PutParcel(Parcel2, 0, 5);
    std::unique_ptr<ttemmap> locality = MakeTemMap(ttemkind::Locality);
    std::unique_ptr<ttemmap> ownership = MakeTemMap(ttemkind::OwnershipKind);
    EXPECT_EQ(locality->Classify(*parcel1), 0);
    EXPECT_EQ(locality->Classify(*parcel2), -1);
    EXPECT_EQ(locality->Classify(*building), -1);
    ownership->Active = 1;
    ownership->All = 1;
    ownership->DataTypes.set('1');
    ownership->Draw(stop, *canvas, *doc);
    calls = Take();
    ASSERT_EQ(Polygons(calls), 1);
    EXPECT_NE(
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& c) { return c.rfind("Polygon 0 " + std::to_string(0x808080), 0) == 0; }),
        calls.end())
        << "parcel 2 in the colour of private property";
    std::unique_ptr<ttemmap> buildings = MakeTemMap(ttemkind::Buildings);
    EXPECT_EQ(buildings->Classify(*building), 1);
    EXPECT_EQ(buildings->Classify(*parcel1), -1);
}

// The land-use maps take their classes from the code list of the program folder, which
// another program may write while the maps are shown: the next drawing finds its new codes
// (and a list that was missing at the first drawing), not only the first one.
TEST_F(CadMapsTest, TheLandUseClassesFollowTheirCodeListWhoeverWritesIt) {
    Engine().ProgramFolder = dir.Folder();
    const std::filesystem::path list = dir.path / "NNTPNEW.DBF";
    std::unique_ptr<ttemmap> map = MakeTemMap(ttemkind::LandUse);
    map->Prepare(); // as a drawing prepares it, before the list is there
    const int32_t builtIn = map->Classes->Count();
    using F = DbfFieldDef;
    test::MakeDbf(list, {F{"NTP", 'C', 4}, F{"NAME", 'C', 40}}, {{std::string("2110"), W1251("Нива")}});
    map->Prepare();
    ASSERT_NE(map->Classes->Find(2110), nullptr);
    EXPECT_EQ(map->Classes->Find(2110)->Name, W1251("Нива"));
    EXPECT_EQ(map->Classes->Find(2120), nullptr);
    {
        // Another program adds a code, through a handle of its own.
        DbfTable t;
        ASSERT_TRUE(t.Open(list).ok());
        ASSERT_TRUE(t.Append().ok());
        ASSERT_TRUE(t.SetValue(0, std::string("2120")).ok());
        ASSERT_TRUE(t.SetValue(1, W1251("Ливада")).ok());
        ASSERT_TRUE(t.Post().ok());
    }
    map->Prepare();
    const ttemrec1* added = map->Classes->Find(2120);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name, W1251("Ливада"));
    EXPECT_EQ(map->Classes->Count(), builtIn + 2) << "each code once";
    map->Prepare();
    EXPECT_EQ(map->Classes->Count(), builtIn + 2);
}

} // namespace
} // namespace qm::test
