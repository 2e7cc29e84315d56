// Parcel shares of the sub-compartments: a forest map with an attached cadastral map built
// in code, its share table emptied and filled anew; overlaps under 1 m² and compartments
// marked with "*" give no rows.
#include "mapio/wholemap/podimoti.h"

#include "core/pointregistry.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "db/forest/parceltables.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/db/codes/projectfixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm {
namespace {

class PodImoti : public test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        ResetNomenclature();
        doc.FileName = dir.Folder() + "les.A";
        doc.Gs->Open("JV", doc.FileName);
    }
    void TearDown() override {
        doc.Gs->Open("JV", doc.FileName); // closes the tables before the folder goes
        ProjectFixture::TearDown();
    }

    // A square ring of one line on the registry.
    static tline* Ring(tpointregistry* points, float left, float bottom, float right, float top) {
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
        if (!doc.FindOtdel(otdelNo, otdel)) otdel = doc.NewOtdel(otdelNo);
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = std::string(name);
        contour->AddLine(line, true);
        contour->CalcBounds();
        doc.InsertPodInOtdel(otdel, contour);
        return contour;
    }
    void Parcel(tafilec& cad, int64_t number, float left, float right) {
        tline* line = Ring(cad.Points.get(), left, 0, right, 100);
        cad.InsertLine(line, 6);
        auto* parcel = new tcadcontour;
        parcel->Name = PadLeftSpaces(std::to_string(number), 10);
        parcel->AddLine(line, true);
        ASSERT_TRUE(cad.InsertContour(1, parcel));
        parcel->CalcBounds();
    }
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
    ASSERT_TRUE(static_cast<tafilecs&>(*doc.CadFiles).Insert(cad.get()));
    cad.release();

    // A row of a sub-compartment the map no longer has.
    tpoimlist old;
    auto* row = new tpoimrec;
    row->Init("12345", 99000100, 10, "1", "z", 0, 0, 0, 0);
    old.Insert(row);
    ASSERT_TRUE(doc.Gs->poim->PutParcels("1", "z", old).ok());

    ASSERT_TRUE(IntersectPodImoti(doc, nullptr).ok());
    const auto rows = Shares();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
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

} // namespace
} // namespace qm
