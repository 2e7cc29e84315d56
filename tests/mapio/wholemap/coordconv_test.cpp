// Converting a document into another coordinate system: the 100 km shift rounding, the
// file under its new suffix beside the old one, the points against PROJ's cs2cs, the
// register and cadastre rows, and what the two part flags leave alone.
#include "mapio/wholemap/coordconv.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/peers.h"
#include "tests/support/stopafter.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

TEST(CoordConvShift, RoundsToWholeHundredKilometresTiesToEven) {
    const std::pair<double, double> cases[] = {
        {8400000, 8400000}, {4680000, 4700000}, {150000, 200000}, {250000, 200000},
        {-150000, -200000}, {49999, 0},         {50000, 0},       {0, 0},
    };
    for (auto [difference, shift] : cases)
        EXPECT_EQ(RoundShift100km(difference), shift) << difference;
}

class CoordConv : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        MakeProjectTables(dir.Folder());
        InstallCadMapFile();
        ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/coordtrans.txt").ok());
        ConvertParts() = {};
        doc.Gs->code = "JV";
        doc.Gs->name = W1251("Велинград");
        doc.ZemFirm = Utf8ToMik("Горпроект");
        doc.ZemDate = "15.03.2008";
    }
    void TearDown() override {
        ConvertParts() = {};
        FreeProjectTables();
        (void)InitCoordSystems({});
        ProjectFixture::TearDown();
    }
    // A map in the system, named bare + "_" + its short name + ".A", with a file on disk.
    void MakeMap(const std::string& bare, int system, double easting, double northing) {
        doc.CoordSystem = system;
        doc.FileName = dir.Folder() + bare + "_" + CoordSystem(system).shortName + ".A";
        std::ofstream(doc.FileName) << "old";
        doc.Origin = {easting, northing};
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        line->First = doc.Points->AddPoint(0, 0);
        line->Last = doc.Points->AddPoint(1000, 500);
        line->CalcBounds();
        doc.InsertLine(line, 2);
        auto* text = new ttext(0);
        text->X = -300, text->Y = 200;
        doc.InsertText(text, 0);
    }
    // An attached cadastral map in 1950 zone 8 with the territory 12345, read; none when
    // it could not be made.
    tafilec* AttachCadMap() {
        {
            tafilec cad(nullptr, tsinglerect{0, 0, 100, 100});
            cad.CoordSystem = 4;
            cad.OriginX = 8500000;
            cad.OriginY = 4700000;
            cad.SelectZeml("12345");
            if (!SaveCadMap(cad, dir.Folder() + "CAD_1950Z8.A").Ok) return nullptr;
        }
        tafilec* cad = doc.AttachCadFile("CAD_1950Z8.A", true);
        if (!cad || !tafilecs::LoadOnFirstUse(*cad).ok()) return nullptr;
        cad->SelectZeml("12345");
        return cad;
    }
    std::vector<std::pair<double, double>> Absolute() const {
        std::vector<std::pair<double, double>> out;
        for (int32_t n = 0; n < doc.Points->Count(); ++n)
            out.emplace_back(doc.Points->Rec(n).x + doc.Origin.X, doc.Points->Rec(n).y + doc.Origin.Y);
        out.emplace_back(doc.TextChains[0]->X + doc.Origin.X, doc.TextChains[0]->Y + doc.Origin.Y);
        return out;
    }

    tafile doc{nullptr};
};

bool Cs2csInstalled() {
    const std::string program = QM_CS2CS;
    return !program.empty() && access(program.c_str(), X_OK) == 0;
}

std::pair<double, double> Cs2cs(const std::string& from, const std::string& to, double e, double n) {
    char line[128];
    std::snprintf(line, sizeof line, "%.4f %.4f", e, n);
    const std::string command =
        "echo '" + std::string(line) + "' | " + QM_CS2CS + " " + from + " +to " + to + " -f %.4f";
    std::pair<double, double> out{};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (fscanf(pipe, "%lf %lf", &out.first, &out.second) != 2) out = {};
        pclose(pipe);
    }
    return out;
}

TEST_F(CoordConv, Utm34To35IsSavedUnderItsNewSuffixAndRegistered) {
    QM_NEED_TOOL(Cs2csInstalled(), "cs2cs (proj-bin)");
    MakeMap("LES1", 8, 700000, 4700000);
    const std::string oldName = doc.FileName;
    // The old file's project carries over to the new one.
    tproject old;
    old.Init(0, "JV", 1999, W1251("Стара фирма"), "LES1_UTM34.A");
    old.status = 2;
    ProjectsTable->PutProject("JV", "LES1_UTM34.A", old);
    const auto before = Absolute();

    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(8, 9), 8, 9).ok());

    EXPECT_EQ(doc.FileName, dir.Folder() + "LES1_UTM35.A");
    EXPECT_EQ(doc.CoordSystem, 9);
    EXPECT_EQ(doc.Saved, 1);
    EXPECT_TRUE(fs::exists(doc.FileName));
    std::ifstream kept(oldName);
    std::string oldContents;
    kept >> oldContents;
    EXPECT_EQ(oldContents, "old");
    const auto after = Absolute();
    for (size_t i = 0; i < before.size(); ++i) {
        const auto reference = Cs2cs("+proj=utm +zone=34 +ellps=WGS84", "+proj=utm +zone=35 +ellps=WGS84",
                                     before[i].first, before[i].second);
        EXPECT_NEAR(after[i].first, reference.first, 0.1) << i;
        EXPECT_NEAR(after[i].second, reference.second, 0.1) << i;
    }

    tproject row;
    ASSERT_TRUE(ProjectsTable->FindProject("JV", "LES1_UTM35.A", row));
    EXPECT_EQ(row.cs, 9);
    EXPECT_EQ(row.status, 2);
    EXPECT_EQ(row.god, 1999);
    EXPECT_EQ(row.gsime, W1251("Велинград"));
    EXPECT_EQ(doc.ProjectId, row.projid);
    EXPECT_NE(row.projid, old.projid);
}

TEST_F(CoordConv, NewRowTakesFirmDateAndYearFromTheZemTexts) {
    MakeMap("LES2", 4, 8500000, 4700000);
    doc.ZemDate = "1.2.2007";
    const tcoordtrans& record = CoordTransform(4, 10);
    ASSERT_TRUE(record.Defined());
    ASSERT_TRUE(ConvertCoordSys(doc, record, 4, 10).ok());
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES2_" + CoordSystem(10).shortName + ".A");
    // The reference point is the old one converted (1950 zone 8 less 8 400 000 and 4 680 000).
    EXPECT_EQ(doc.Origin.X, 8500000 - 8400000);
    EXPECT_EQ(doc.Origin.Y, 4700000 - 4680000);
    EXPECT_NEAR(doc.Points->Rec(1).x + doc.Origin.X, 8501000 - 8400000, 1e-3);
    EXPECT_NEAR(doc.Points->Rec(1).y + doc.Origin.Y, 4700500 - 4680000, 1e-3);
    tproject row;
    ASSERT_TRUE(ProjectsTable->FindProject("JV", "LES2_" + CoordSystem(10).shortName + ".A", row));
    EXPECT_EQ(row.god, 2007);
    EXPECT_EQ(row.zemdata, "01.02.2007"); // the table keeps it as a date
    EXPECT_EQ(row.firma, W1251("Горпроект"));
    EXPECT_EQ(row.cs, 10);
    EXPECT_EQ(row.status, 0);

    doc.ZemDate = "2007";
    doc.FileName = dir.Folder() + "OTHER.A";
    UpdateProjectRegister(doc, "");
    ASSERT_TRUE(ProjectsTable->FindProject("JV", "OTHER.A", row));
    EXPECT_EQ(row.god, 0);
}

TEST_F(CoordConv, DocumentInAnotherSystemIsOnlyRegistered) {
    MakeMap("LES3", 3, 9500000, 4700000);
    const auto before = Absolute();
    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10).ok());
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES3_" + CoordSystem(3).shortName + ".A");
    EXPECT_EQ(doc.CoordSystem, 3);
    EXPECT_EQ(Absolute(), before);
    tproject row;
    EXPECT_TRUE(ProjectsTable->FindProject("JV", "LES3_" + CoordSystem(3).shortName + ".A", row));
    EXPECT_EQ(row.cs, 3);
}

// A pair without a conversion (1970 K3 -> Sofia) is refused: the map is not given the other
// system's name over its unchanged points.
TEST_F(CoordConv, APairWithoutAConversionIsRefused) {
    MakeMap("LES7", 0, 8500000, 4700000);
    const auto before = Absolute();
    const Status status = ConvertCoordSys(doc, CoordTransform(0, 10), 0, 10);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), W1251("Няма преобразуване от 1970 зона K3 в софийска"));
    EXPECT_EQ(Absolute(), before);
    EXPECT_EQ(doc.CoordSystem, 0);
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES7_1970K3.A");
    EXPECT_FALSE(fs::exists(dir.Folder() + "LES7_SOFIA.A"));
}

TEST_F(CoordConv, OnlyTheCadastralMapWhenTheForestPartIsOff) {
    MakeMap("LES4", 10, 100000, 20000);
    tafilec* cad = AttachCadMap();
    ASSERT_NE(cad, nullptr);
    ConvertParts().Forest = false;
    const auto before = Absolute();
    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10).ok());
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES4_" + CoordSystem(10).shortName + ".A");
    EXPECT_EQ(Absolute(), before);
    EXPECT_EQ(cad->CoordSystem, 10);
    EXPECT_EQ(cad->FileName, dir.Folder() + "CAD_" + CoordSystem(10).shortName + ".A");
    EXPECT_TRUE(fs::exists(cad->FileName));
    EXPECT_TRUE(fs::exists(dir.path / "CAD_1950Z8.A"));
    EXPECT_EQ(cad->OriginX, doc.Origin.X);
    tcadloc link;
    ASSERT_TRUE(CadlocTable->FindCadloc(doc.ProjectId, "12345", link));
    EXPECT_EQ(link.source, "CAD_" + CoordSystem(10).shortName + ".A");
}

// Stopped while the forest part is worked out, the document is left as it was: points,
// reference point, name and system; nothing is saved or registered.
TEST_F(CoordConv, StoppedConversionLeavesTheDocumentAsItWas) {
    MakeMap("LES5", 4, 8500000, 4700000);
    // Enough points for several looks at the stop request.
    tline* line = nullptr;
    NewLine(line, doc.Points.get());
    line->First = doc.Points->Count();
    for (int i = 0; i < 5000; ++i)
        doc.Points->AddPoint(float(i), float(i % 100));
    line->Last = doc.Points->Count() - 1;
    line->CalcBounds();
    doc.InsertLine(line, 2);
    const std::string name = doc.FileName;
    const auto before = Absolute();
    const auto origin = doc.Origin;
    for (int32_t at : {1, 3, 5}) {
        SCOPED_TRACE(at);
        test::tstopafter stop(at);
        const Status status = ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10, &stop);
        EXPECT_EQ(status.code(), StoppedCode);
        EXPECT_EQ(status.message().rfind(W1251("Трансформация на LES5_") + CoordSystem(4).shortName +
                                             ".A: " + W1251("прекъснато при "),
                                         0),
                  0u)
            << status.message();
        EXPECT_FALSE(stop.Stopped());
        EXPECT_EQ(Absolute(), before);
        EXPECT_EQ(doc.Origin.X, origin.X);
        EXPECT_EQ(doc.Origin.Y, origin.Y);
        EXPECT_EQ(doc.FileName, name);
        EXPECT_EQ(doc.CoordSystem, 4);
        EXPECT_FALSE(fs::exists(dir.Folder() + "LES5_" + CoordSystem(10).shortName + ".A"));
        tproject row;
        EXPECT_FALSE(ProjectsTable->FindProject("JV", "LES5_" + CoordSystem(10).shortName + ".A", row));
    }
    // Left to its end, the same run converts and saves.
    test::tstopafter whole;
    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10, &whole).ok());
    EXPECT_GE(whole.Calls, 5);
    EXPECT_EQ(doc.CoordSystem, 10);
    EXPECT_TRUE(fs::exists(doc.FileName));
    EXPECT_NE(Absolute(), before);
}

// A map whose folder cannot be written (the register lies elsewhere): the converted file is
// not saved, the failure says so, and the register gets no row naming a file that is not
// there.
TEST_F(CoordConv, AFailedSaveRegistersNoRowForTheMissingFile) {
    MakeMap("LES8", 4, 8500000, 4700000);
    const fs::path folder = dir.path / "maps";
    fs::create_directories(folder);
    const std::string oldName = (folder / fs::path(doc.FileName).filename()).string();
    fs::rename(doc.FileName, oldName);
    doc.FileName = oldName;
    const std::string newName = (folder / ("LES8_" + CoordSystem(10).shortName + ".A")).string();
    test::AsOrdinaryUser(dir.path, [&] {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const Status status = ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(fs::exists(newName));
        tproject row;
        EXPECT_FALSE(ProjectsTable->FindProject("JV", RegisterPath(newName), row));
    });
}

// A stop after an attached cadastral map was converted and saved keeps that map converted
// (a new run leaves it alone) and the forest part as it was.
TEST_F(CoordConv, StopAfterTheCadastralMapKeepsItAndLeavesTheForestPart) {
    MakeMap("LES6", 4, 8500000, 4700000);
    tafilec* cad = AttachCadMap();
    ASSERT_NE(cad, nullptr);
    const auto before = Absolute();
    const std::string name = doc.FileName;
    test::tstopafter stop;
    stop.StopAtCaption = [](std::string_view caption) { return caption.starts_with(W1251("Запазване на CAD")); };
    const Status status = ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10, &stop);
    EXPECT_EQ(status.code(), StoppedCode);
    EXPECT_EQ(cad->CoordSystem, 10);
    EXPECT_TRUE(fs::exists(cad->FileName));
    EXPECT_EQ(Absolute(), before);
    EXPECT_EQ(doc.FileName, name);
    EXPECT_EQ(doc.CoordSystem, 4);

    // The next run converts the forest part alone; the map converted before stays as it is.
    const double cadOrigin = cad->OriginX;
    ASSERT_TRUE(ConvertCoordSys(doc, CoordTransform(4, 10), 4, 10).ok());
    EXPECT_EQ(doc.CoordSystem, 10);
    EXPECT_EQ(cad->OriginX, cadOrigin);
    EXPECT_EQ(cad->OriginX, doc.Origin.X);
}

} // namespace
} // namespace qm
