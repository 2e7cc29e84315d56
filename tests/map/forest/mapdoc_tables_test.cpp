// A forest map document over real project tables: the areas and inventory lines of its
// labels and its photo points from the forest-enterprise data set, and the cadastral maps
// the project register attaches to it.
#include "core/textutil.h"
#include "db/cadastre/cadnom.h"
#include "db/cadastre/cadperson.h"
#include "db/cadastre/cadtables.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/elements/photo.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"
#include "platform/dbase/dbftable.h"
#include "platform/sql/sqlquery.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/db/forest/potable.h"

#include <filesystem>
#include <functional>

namespace qm {
namespace {

// Checks that a map document shows what its DBF tables hold, whoever wrote them last. The fixture
// opens one document on data set "AB" in the project folder, and the tests then write rows through
// the table objects, by SQL or by swapping files on disk. Results are read back through the
// document's links: label info, photo rows, attached cadastral maps. Two tests also compare
// TablesGeneration before and after a write, since that number tells a map window to draw again. A
// file replaced from outside counts only after a look at the disk.
class MapTables : public test::ProjectFixture {
protected:
    // The base fixture goes first because MapPath and the project folder come from it. The
    // nomenclature is reset before the document is made, so that no types from an earlier test
    // reach it.
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        doc = std::make_unique<tafile>(nullptr);
        doc->SetFileName(MapPath());
        doc->Gs->Open("AB", MapPath());
    }
    // Undoes SetUp in reverse: the document goes first, with its tables and attached maps, then
    // the shared lookups and project tables, and the folder's fixture last.
    void TearDown() override {
        doc.reset();
        FreeCadNomLookups();
        FreeProjectTables();
        ResetNomenclature();
        ProjectFixture::TearDown();
    }
    // Literals here are UTF-8 while labels and species rows use Windows-1251. Sub-compartment keys
    // passed to po and PodTable go through Utf8ToMik instead, so the two conversions cannot be
    // swapped.
    static std::string U(const char* utf8) { return Utf8ToWin1251(utf8); }

    std::unique_ptr<tafile> doc;
};

TEST_F(MapTables, LabelsReadTheSubCompartmentAndItsTreeSpecies) {
    WriteTable("NVT.DBF", {{"VT", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"SNAME", 'C', 10, 0}},
               {{3.0, U("Горска територия"), U("ГТ")}});
    WriteTable("NDV.DBF", {{"DV", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"SNAME", 'C', 10, 0}},
               {{10.0, U("Бук"), U("Бк")}, {11.0, U("Дъб"), U("Дб")}, {12.0, U("Габър"), U("Гб")}});
    tpodrec pod;
    doc->Gs->po->FindPod("1", Utf8ToMik("а"), true, pod); // a record cleared for the key
    pod.larea = 2.5;
    pod.vt = 3;
    doc->Gs->po->PutPod("1", Utf8ToMik("а"), true, pod);
    struct trow {
        int32_t dv, et, u;
    };
    int32_t number = 0;
    // Storey code 2 lands in Storey1 with its share and code 3 in Storey2 by name only. So 10/2/60
    // and 11/2/40 give Бк 60 and Дб 40, and 12/3/0 gives just Гб.
    for (const trow& r : {trow{10, 2, 60}, trow{11, 2, 40}, trow{12, 3, 0}}) {
        tdvrec row;
        // The number is raised here and used again by PutRow below, so the three species are
        // stored as rows 1, 2 and 3 of the same sub-compartment.
        doc->Gs->dv->FindRow("1", U("а"), row, ++number); // the species rows take Windows texts
        row.dv = r.dv;
        row.et = r.et;
        row.u = r.u;
        doc->Gs->dv->PutRow("1", U("а"), row, number);
    }

    double hectares = 0;
    ASSERT_TRUE(doc->PodTable->ProjectArea("1", Utf8ToMik("а"), hectares));
    EXPECT_EQ(hectares, 2.5);
    EXPECT_FALSE(doc->PodTable->ProjectArea("1", "9", hectares));
    tpodlabelinfo info;
    ASSERT_TRUE(doc->PodTable->LabelInfo("1", Utf8ToMik("а"), ~0u, info));
    EXPECT_EQ(info.TerritoryKind, U("ГТ"));
    EXPECT_EQ(info.OwnershipKind, ""); // no such lookup table here
    EXPECT_EQ(info.Storey1, (std::vector<std::pair<std::string, int32_t>>{{U("Бк"), 60}, {U("Дб"), 40}}));
    EXPECT_EQ(info.Storey2, std::vector<std::string>{U("Гб")});
    EXPECT_TRUE(doc->PodTable->HasEnterprise());

    // Nothing was stored for "7" before this, so the call has to work without an existing record.
    // The figure comes back through the table object unchanged.
    doc->PodTable->StorePodArea("1", "7", 12345);
    EXPECT_EQ(doc->Gs->po->GetArea("1", "7"), 12345);
    // The missing ownership lookup above must yield an empty text quietly, without adding to the
    // reports.
    EXPECT_TRUE(reports.empty());
}

TEST_F(MapTables, LabelsFollowWhoeverWritesTheTablesBetweenTwoDrawings) {
    WriteTable("NVT.DBF", {{"VT", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"SNAME", 'C', 10, 0}},
               {{3.0, U("Горска територия"), U("ГТ")}, {5.0, U("Земеделска територия"), U("ЗТ")}});
    WriteTable("NDV.DBF", {{"DV", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"SNAME", 'C', 10, 0}},
               {{10.0, U("Бук"), U("Бк")}, {11.0, U("Дъб"), U("Дб")}});
    const std::string pod = Utf8ToMik("а");
    tpodrec row;
    doc->Gs->po->FindPod("1", pod, true, row);
    row.vt = 3;
    doc->Gs->po->PutPod("1", pod, true, row);
    tdvrec species;
    doc->Gs->dv->FindRow("1", U("а"), species, 1);
    species.dv = 10;
    species.et = 2;
    species.u = 90;
    doc->Gs->dv->PutRow("1", U("а"), species, 1);
    // What a drawing's label of the sub-compartment shows.
    const auto label = [&] {
        // Joins the territory kind and the first storey as UTF-8, for example "ГТ Бк90", so that
        // results compare directly with the literals below. A failed read gives "none" and not an
        // empty label.
        tpodlabelinfo info;
        if (!doc->PodTable->LabelInfo("1", pod, ~0u, info)) return std::string("none");
        std::string out = Win1251ToUtf8(info.TerritoryKind);
        for (const auto& [name, share] : info.Storey1)
            out += " " + Win1251ToUtf8(name) + std::to_string(share);
        return out;
    };
    struct twriter {
        const char* who;
        std::function<void()> write;
        const char* label;
    };
    // The writers run in order on the same tables, and each expected label builds on the ones
    // before. Kind 5 gives ЗТ, species 11 turns Бк into Дб, and the replaced file brings kind 3
    // and ГТ back. Moving or removing an entry changes the labels expected after it.
    const twriter writers[] = {
        {"a form through the table object",
         [&] {
             row.vt = 5;
             doc->Gs->po->PutPod("1", pod, true, row);
         },
         "ЗТ Бк90"},
        {"SQL, as a group edit", [&] { ASSERT_TRUE(SqlExecute(dir.path, "UPDATE 'ABdv.DBF' SET DV=11").ok()); },
         "ЗТ Дб90"},
        {"another program replacing the file, seen once the map looks at the disk",
         [&] {
             test::WritePoTable(dir.path, false, "1", U("а"), {3, 0, 0, 1});
             doc->PodTable->LookAtDisk();
         },
         "ГТ Дб90"},
        {"SQL on the territory kinds of the program folder",
         [&] { ASSERT_TRUE(SqlExecute(dir.path, "UPDATE 'NVT.DBF' SET SNAME='GT' WHERE VT=3").ok()); }, "GT Дб90"},
        {"another program replacing the territory kinds while they are open, seen once the map looks at the disk",
         [&] {
             WriteTable("NEWVT.DBF", {{"VT", 'N', 3, 0}, {"NAME", 'C', 30, 0}, {"SNAME", 'C', 10, 0}},
                        {{3.0, U("Горска територия"), U("гора")}});
             // The new table is written under another name and renamed over the old one, so the
             // path changes to a different file while the document may still have the former one
             // open. Writing into NVT.DBF directly would not test that case.
             std::filesystem::rename(dir.path / "NEWVT.DBF", dir.path / "NVT.DBF");
             doc->PodTable->LookAtDisk();
         },
         "гора Дб90"},
    };
    EXPECT_EQ(label(), "ГТ Бк90");
    for (const twriter& w : writers) {
        // Reading twice before the write also gives any kept value the chance to go stale, which
        // the check after the write would then show.
        EXPECT_EQ(label(), label()) << "a second drawing reads the same";
        // What the map window compares after every command, to draw again.
        const uint64_t drawn = doc->TablesGeneration();
        w.write();
        // The generation is compared before the label is read again. A number that moved only on
        // reading would come too late for a window deciding whether to draw.
        EXPECT_NE(doc->TablesGeneration(), drawn) << w.who;
        EXPECT_EQ(label(), w.label) << w.who;
    }
    EXPECT_TRUE(reports.empty());
}

// The owner labels of an attached cadastral map read its territory's persons and rights and
// the document kinds of the program folder: whoever writes them, the generation the map
// window compares moves, so that the window draws again; another program's file is seen
// once the map looks at the disk, as every drawing does.
TEST_F(MapTables, AttachedCadastralMapsFollowWhoeverWritesTheirTables) {
    WriteTable("NDOK.DBF", {{"VIDDOK", 'C', 3, 0}, {"NAME", 'C', 30, 0}}, {{std::string("  1"), U("Нотариален акт")}});
    auto* cad = new tafilec(nullptr, tsinglerect{0, 0, 1000, 1000});
    cad->SetFileName(dir.Folder() + "cad.A");
    cad->SelectZeml("44149");
    ASSERT_NE(cad->CurZeml, nullptr);
    // This reference and cad stay valid after the move into doc->CadFiles, because only the
    // pointer to the container moves, not the objects.
    tcadtables& tables = cad->CurZeml->Tables;
    ASSERT_TRUE(tables.so && tables.ot);
    auto attached = std::make_unique<tafilecs>();
    ASSERT_TRUE(attached->Insert(cad));
    doc->CadFiles = std::move(attached);

    const std::string egn = "7501011234";
    const std::vector<std::string> files = TerritoryTableFiles("44149");
    // Positions 4 and 5 must stay the persons and rights tables in the list TerritoryTableFiles
    // returns, or the writers below would change the wrong files.
    const std::string persons = files[4], rights = files[5];
    const auto owner = [&] {
        tperson person;
        return tables.so->FindPerson(egn, person) ? Win1251ToUtf8(TrimSpaces(person.ime)) : std::string("none");
    };
    struct twriter {
        const char* who;
        std::function<void()> write;
        const char* owner;
    };
    const twriter writers[] = {
        {"the parcel card through the table object",
         [&] {
             tperson person;
             InitPersonRec(egn, person);
             person.ime = U("Иван");
             ASSERT_TRUE(tables.so->PutPerson(egn, person).ok());
         },
         "Иван"},
        {"SQL on the rights",
         [&] { ASSERT_TRUE(SqlExecute(dir.path, "INSERT INTO '" + rights + "' (EGN) VALUES ('" + egn + "')").ok()); },
         "Иван"},
        {"SQL on the document kinds",
         [&] { ASSERT_TRUE(SqlExecute(dir.path, "UPDATE 'NDOK.DBF' SET NAME='Акт'").ok()); }, "Иван"},
        {"another program replacing the persons, seen once the map looks at the disk",
         [&] {
             std::filesystem::copy_file(dir.path / persons, dir.path / "persons.new");
             {
                 DbfTable copy;
                 ASSERT_TRUE(copy.Open(dir.path / "persons.new").ok());
                 copy.First();
                 ASSERT_FALSE(copy.Eof());
                 ASSERT_TRUE(copy.Edit().ok());
                 ASSERT_TRUE(copy.SetValue(copy.FieldIndex("IME"), U("Петър")).ok());
                 ASSERT_TRUE(copy.Post().ok());
             }
             std::filesystem::rename(dir.path / "persons.new", dir.path / persons);
             // The look starts at the document and must reach the tables of the attached map as
             // well.
             doc->LookAtTables();
         },
         "Петър"},
    };
    EXPECT_EQ(owner(), "none");
    for (const twriter& w : writers) {
        const uint64_t drawn = doc->TablesGeneration();
        w.write();
        EXPECT_NE(doc->TablesGeneration(), drawn) << w.who;
        EXPECT_EQ(owner(), w.owner) << w.who;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(MapTables, PhotoPointsComeFromThePhotoTable) {
    tpicrec photo;
    photo.Init(0, "a.jpg", "", "1", "1", 42.5, 27.0, 3);
    doc->Gs->PutPic(photo);
    std::vector<tphotorow> rows;
    ASSERT_TRUE(doc->PhotoTable->ReadRows(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PhotoId, photo.pic_id);
    EXPECT_EQ(rows[0].Kind, 3);
    EXPECT_EQ(rows[0].Latitude, 42.5);
    EXPECT_EQ(rows[0].Longitude, 27.0);

    // The coordinate system and origin are set before loading because the points get their map
    // position then. Longitude 27 comes out at 500000, and taking off the origin's 500000 leaves X
    // near 0.
    doc->CoordSystem = 9;
    doc->Origin = {500000, 4700000};
    doc->LoadPhotos();
    tphoto* point = nullptr;
    ASSERT_TRUE(doc->FindPhoto(photo.pic_id, point));
    EXPECT_EQ(point->Kind, 3);
    EXPECT_NEAR(point->X, 0, 0.01);

    // A document whose data set has no tables reads nothing.
    tafile bare(nullptr);
    EXPECT_FALSE(bare.PhotoTable->ReadRows(rows));
    EXPECT_FALSE(bare.PodTable->HasEnterprise());
}

TEST_F(MapTables, TheRegisterAttachesTheProjectsCadastralMaps) {
    MakeProjectTables(dir.Folder());
    // Only the folder is made here. The test writes no map files into it, yet both registered maps
    // are expected to be attached below.
    std::filesystem::create_directories(dir.path / "cad");
    EXPECT_EQ(doc->ProjectPath(), "les.A");
    doc->OpenCadFiles(); // not registered: nothing
    EXPECT_EQ(doc->CadFiles, nullptr);

    tproject project;
    project.Init(0, "AB", 2024, "", "les.A");
    // The project is stored first, because the map rows below are keyed by project.projid as it
    // stands after this call.
    ProjectsTable->PutProject("AB", doc->ProjectPath(), project);
    for (const char* ekatte : {"10450", "56784"}) {
        tcadloc row;
        row.Init(project.projid, ekatte, std::string("cad\\K") + ekatte + ".A");
        row.visible = std::string(ekatte) == "10450";
        CadlocTable->PutCadloc(project.projid, ekatte, row);
    }
    doc->OpenCadFiles();
    ASSERT_NE(doc->CadFiles, nullptr);
    auto& attached = static_cast<tafilecs&>(*doc->CadFiles);
    ASSERT_EQ(attached.Count(), 2);
    // The lookup must ignore surrounding spaces, letter case and the kind of slash: the register
    // holds cad\K10450.A.
    tafilec* first = doc->FindCadFile(" " + dir.Folder() + "cad/k10450.a ");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Visible);
    EXPECT_EQ(first->Forest, doc.get());
    tafilec* second = doc->FindCadFile(dir.Folder() + "cad/K56784.A");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Visible);
    EXPECT_EQ(first->Owner, nullptr);

    // Paths are kept relative to the data folder with the separators the register writes.
    Engine().DataFolder = (dir.path / "sub").string() + "/";
    // The path is worked out anew on each call: the same file that was les.A above now lies one
    // level up from the data folder.
    EXPECT_EQ(doc->ProjectPath(), "..\\les.A");
}

} // namespace
} // namespace qm
