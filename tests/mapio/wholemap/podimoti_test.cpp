// Parcel shares of the sub-compartments: a forest map with an attached cadastral map built
// in code, its share table emptied and filled anew; overlaps under 1 m² and compartments
// marked with "*" give no rows.
#include "mapio/wholemap/podimoti.h"

#include "core/pointregistry.h"
#include "core/textutil.h"
#include "db/cadastre/cadimot.h"
#include "db/forest/gs.h"
#include "db/forest/parceltables.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/db/codes/projectfixture.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

// Fixture with a forest map whose tables lie in the test's own folder. Pod and Parcel build
// rectangles that all span 0 to 100 in y, so an overlap in square metres is 100 times the shared
// width in x. A test fills both maps, runs IntersectPodImoti and then reads the share rows from
// the table files, not from memory.
class PodImoti : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        // The name comes first, because Open takes it, and Shares later looks for the tables in
        // the same folder.
        doc.FileName = dir.Folder() + "les.A";
        doc.Gs->Open("JV", doc.FileName);
    }
    void TearDown() override {
        doc.Gs->Open("JV", doc.FileName); // closes the tables before the folder goes
        ProjectFixture::TearDown();
    }

    // A square ring of one line on the registry.
    static tline* Ring(tpointregistry* points, float left, float bottom, float right, float top) {
        // The line holds no coordinates itself, only the inclusive index range First to Last in
        // the registry. The five points must therefore be added in one run, to the registry of the
        // map that will take the line; the fifth repeats the first and closes the ring.
        tline* line = nullptr;
        NewLine(line, points);
        line->First = points->Count();
        for (auto [x, y] : {std::pair{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}})
            points->AddPoint(x, y);
        line->Last = points->Count() - 1;
        line->CalcBounds();
        return line;
    }
    tcontour* Pod(std::string_view otdelNo, std::string_view name, float left, float right) {
        tline* line = Ring(doc.Points.get(), left, 0, right, 100);
        doc.InsertLine(line, 2);
        totdel* otdel = nullptr;
        // A compartment already there is reused, so a and b of the first test both land in
        // compartment 1.
        if (!doc.FindOtdel(otdelNo, otdel)) otdel = doc.NewOtdel(otdelNo);
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = std::string(name);
        contour->AddLine(line, true);
        contour->CalcBounds();
        doc.InsertPodInOtdel(otdel, contour);
        return contour;
    }
    // Returns void because ASSERT_TRUE needs that; a failure there leaves only this helper, not
    // the calling test.
    void Parcel(tafilec& cad, int64_t number, float left, float right) {
        tline* line = Ring(cad.Points.get(), left, 0, right, 100);
        cad.InsertLine(line, 6);
        auto* parcel = new tcadcontour;
        // Names are right-aligned in ten characters: 12034500 gets two leading spaces.
        parcel->Name = PadLeftSpaces(std::to_string(number), 10);
        parcel->AddLine(line, true);
        ASSERT_TRUE(cad.InsertContour(1, parcel));
        parcel->CalcBounds();
    }
    // Finds the share table in any case of letters and reopens the tables before reading it.
    // Without such a file the result is empty, which the row count in the test then catches.
    std::vector<std::vector<std::string>> Shares() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            if (AnsiUpperCase(name) == "JVPOIM.DBF") {
                doc.Gs->Open("JV", doc.FileName); // written rows reach the file
                return Rows(name);
            }
        }
        return {};
    }

    tafile doc{nullptr};
};

// Parcel 12034500 spans x 50 to 150, so it shares 50 x 100 = 5000 m² with a and as much with b:
// two rows. Parcel 12034600 overlaps b by 0.005 x 100 = 0.5 m² and gives none. Sub-compartment c
// covers the same ground as a, so a third row would appear if compartment *2 were counted.
TEST_F(PodImoti, SharesOfOneSquareMetreAndMoreReplaceEveryOldRow) {
    Pod("1", "a", 0, 100);
    Pod("1", "b", 100, 200);
    Pod("*2", "c", 0, 100);
    auto cad = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
    cad->SelectZeml("12345");
    Parcel(*cad, 12034500, 50, 150);       // half of a and half of b
    Parcel(*cad, 12034600, 199.995f, 300); // 0.5 m² of b
    cad->Loaded = 1;
    doc.CadFiles = std::make_unique<tafilecs>();
    // The pointer is released only after the insertion succeeded; a failed assertion returns
    // earlier, with cad still owning the map.
    ASSERT_TRUE(static_cast<tafilecs&>(*doc.CadFiles).Insert(cad.get()));
    cad.release();

    // A row of a sub-compartment the map no longer has.
    tpoimlist old;
    auto* row = new tpoimrec;
    row->Init("12345", 99000100, 10, "1", "z", 0, 0, 0, 0);
    old.Insert(row);
    // No sub-compartment z exists in the map, so replacing rows only for those that do would leave
    // this one behind.
    ASSERT_TRUE(doc.Gs->poim->PutParcels("1", "z", old).ok());

    ASSERT_TRUE(IntersectPodImoti(doc, nullptr).ok());
    const auto rows = Shares();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        // The bar keeps digits of neighbouring cells apart: 12034500 followed directly by a 0
        // would contain 5000 without any such area in the row.
        const std::string joined = [&] {
            std::string s;
            for (const std::string& cell : r)
                s += cell + "|";
            return s;
        }();
        EXPECT_NE(joined.find("12034500"), std::string::npos) << joined;
        EXPECT_NE(joined.find("12345"), std::string::npos) << joined;
        EXPECT_NE(joined.find("5000"), std::string::npos) << joined;
        EXPECT_EQ(joined.find("99000100"), std::string::npos) << joined;
    }
}

// The share record takes the parcel's ownership and territory kinds from the parcel row's
// VS and VT, never its restitution law and way (NWG, WAST): read back by python from both
// tables, each share's cadastre kinds are its parcel row's.
TEST_F(PodImoti, ASharesCadastreKindsAreItsParcelRowsOwnershipAndTerritoryKinds) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    // One sub-compartment covers both parcels entirely, so each parcel gives exactly one share.
    Pod("1", "a", 0, 200);
    auto cad = std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
    cad->SetFileName(dir.Folder() + "cad.A");
    cad->SelectZeml("12345");
    ASSERT_NE(cad->CurZeml->Tables.ke, nullptr);
    // The four kinds differ within each parcel, so a value taken from the wrong field shows: nwg
    // and wast of the first would print 1 3 instead of 5 2.
    const struct {
        int64_t number;
        float left, right;
        int32_t vs, vt, nwg, wast;
    } parcels[] = {
        {12034500, 0, 100, 5, 2, 1, 3},
        {12034600, 100, 200, 1, 4, 7, 9},
    };
    for (const auto& p : parcels) {
        timot rec;
        // The lookup's result is dropped, since these parcels have not been stored yet; PutImot
        // below writes the record with the four kinds set.
        auto& ke = *cad->CurZeml->Tables.ke;
        (void)ke.FindImot(std::to_string(p.number), rec);
        rec.ke.vs = p.vs;
        rec.ke.vt = p.vt;
        rec.ke.nwg = p.nwg;
        rec.ke.wast = p.wast;
        ASSERT_TRUE(ke.PutImot(std::to_string(p.number), rec).ok());
        Parcel(*cad, p.number, p.left, p.right);
    }
    cad->Loaded = 1;
    doc.CadFiles = std::make_unique<tafilecs>();
    ASSERT_TRUE(static_cast<tafilecs&>(*doc.CadFiles).Insert(cad.get()));
    cad.release();

    ASSERT_TRUE(IntersectPodImoti(doc, nullptr).ok());
    doc.Gs->Open("JV", doc.FileName); // written rows reach the file
    doc.CadFiles.reset();             // and the parcel rows too
    // File names are keyed in upper case, so their case on disk does not matter. Each share is
    // printed beside the kinds of the parcel row with the same nomke, or beside -1 -1 when there
    // is no such row.
    const std::string script = "import dbfread,glob,os,sys\n"
                               "f={os.path.basename(p).upper():p for p in glob.glob(sys.argv[1]+'/*')}\n"
                               "read=lambda n:dbfread.DBF(f[n],encoding='cp1251',lowernames=True)\n"
                               "kinds={int(r['nomke']):(int(r['vs']),int(r['vt'])) for r in read('12345KE.DBF')}\n"
                               "for r in read('JVPOIM.DBF'):\n"
                               "  n=int(r['nomke'])\n"
                               "  print(n,'share',int(r['vsk']),int(r['vtk']),'parcel',*kinds.get(n,(-1,-1)))\n";
    { std::ofstream(dir.path / "kinds.py") << script; }
    // The stream that wrote the script was a temporary, already closed here, so python finds the
    // whole text.
    std::istringstream lines(
        test::RunCapture("/usr/bin/python3 " + (dir.path / "kinds.py").string() + " " + dir.path.string()));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // The vectors are compared in order, so a missing, extra or reordered share fails as well as a
    // wrong kind.
    EXPECT_EQ(got, (std::vector<std::string>{"12034500 share 5 2 parcel 5 2", "12034600 share 1 4 parcel 1 4"}));
}

} // namespace
} // namespace qm
