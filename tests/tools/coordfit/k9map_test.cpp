// A forest map drawn in 1970 K9 through the program, offscreen: the transformation dialog
// offers 1970 K9 -> Sofia, converts the map to UTM 35 and back, and its KML lies, as GDAL
// reads it, where the control points say. The map's corners are control points of the zone,
// one sub-compartment east of 24 E and one west of it (where geographic positions go through
// UTM 34).
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "georef/forms/transdialog.h"
#include "georef/transform/maptrans.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/wholemap/coordconv.h"
#include "tests/support/tempdir.h"
#include "tests/tools/coordfit/controlfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using coordfit::ControlPoint;

constexpr int K9 = 3, Utm35 = 9, Sofia = 10, K3 = 0;

// Five points of zone K9 in a box of longitude and latitude, in order around their centre.
std::vector<const ControlPoint*> Corners(double lonMin, double lonMax, double latMin, double latMax) {
    std::vector<const ControlPoint*> out;
    for (const ControlPoint& p : FirstSet().points)
        if (p.zone1970 == 9 && p.longitude >= lonMin && p.longitude <= lonMax && p.latitude >= latMin &&
            p.latitude <= latMax && out.size() < 5)
            out.push_back(&p);
    double cn = 0, ce = 0;
    for (const ControlPoint* p : out) {
        cn += p->at[K9].northing / static_cast<double>(out.size());
        ce += p->at[K9].easting / static_cast<double>(out.size());
    }
    std::sort(out.begin(), out.end(), [&](const ControlPoint* a, const ControlPoint* b) {
        return std::atan2(a->at[K9].northing - cn, a->at[K9].easting - ce) <
               std::atan2(b->at[K9].northing - cn, b->at[K9].easting - ce);
    });
    return out;
}

class K9Map : public ::testing::Test {
protected:
    K9Map() {
        ResetEngine();
        ResetNomenclature();
        Engine().DecimalSeparator = '.';
        scope.emplace(dialogs); // after ResetEngine, which forgets installed dialogs
        EXPECT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
        hooks.ConvertDocument = [](tafile& d, const tcoordtrans& r, int s, int t) {
            return ConvertCoordSys(d, r, s, t);
        };

        east = Corners(24.3, 24.8, 41.75, 42.1);
        west = Corners(23.1, 23.6, 42.25, 42.6);
        doc.FileName = dir.Folder() + "LES_1970K9.A";
        doc.CoordSystem = K9;
        // The reference point between the two, in whole kilometres.
        doc.Origin = {std::round((east[0]->at[K9].easting + west[0]->at[K9].easting) / 2000) * 1000,
                      std::round((east[0]->at[K9].northing + west[0]->at[K9].northing) / 2000) * 1000};
        totdel* otdel = doc.NewOtdel("1");
        Pod(otdel, "1", east);
        Pod(otdel, "2", west);
        doc.RecalcBounds();
    }
    ~K9Map() override {
        scope.reset();
        ResetEngine();
        ResetNomenclature();
    }

    // A sub-compartment whose closed boundary runs through the points.
    void Pod(totdel* otdel, const std::string& name, const std::vector<const ControlPoint*>& corners) {
        auto* line = new tline(doc.Points.get(), 2);
        line->First = doc.Points->Count();
        float lx = 0, ly = 0;
        for (size_t i = 0; i <= corners.size(); ++i) {
            const coordfit::GridXY p = corners[i % corners.size()]->at[K9];
            const auto x = static_cast<float>(p.easting - doc.Origin.X);
            const auto y = static_cast<float>(p.northing - doc.Origin.Y);
            doc.Points->AddPoint(x, y);
            if (i < corners.size()) {
                lx += x / static_cast<float>(corners.size());
                ly += y / static_cast<float>(corners.size());
            }
        }
        line->Last = doc.Points->Count() - 1;
        line->CalcBounds();
        doc.InsertLine(line, 2);
        auto* contour = new tcontour;
        contour->Name = name;
        contour->AddLine(line, true);
        contour->LabelX = lx;
        contour->LabelY = ly;
        contour->CalcBounds();
        doc.InsertPodInOtdel(otdel, contour);
    }

    // The largest distance of the map's boundary vertices from the corners in system n.
    double WorstVertex(int system) const {
        double worst = 0;
        const std::vector<const ControlPoint*>* pods[2] = {&east, &west};
        size_t index = 0;
        for (const auto* corners : pods) {
            for (size_t i = 0; i <= corners->size(); ++i, ++index) {
                const tsinglepoint v = doc.Points->GetPoint(static_cast<int32_t>(index));
                const coordfit::GridXY p = (*corners)[i % corners->size()]->at[system];
                worst = std::max(worst, std::hypot(v.x + doc.Origin.X - p.easting, v.y + doc.Origin.Y - p.northing));
            }
        }
        return worst;
    }

    // Converts the map on the dialog's last page, as the user does, answering Yes.
    void Convert(int source, int target) {
        Tfedittrans dialog(doc, trans, hooks, tpProjections);
        dialog.SetPair(source, target);
        ASSERT_TRUE(dialog.RunButton()->isEnabled());
        dialogs.answers = {mrYes};
        dialogs.asked.clear();
        dialog.RunClick();
        EXPECT_EQ(dialog.result(), TransResultRun);
        // Every vertex lies inside the record's window: no question about coordinates outside.
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].text.find(W1251("извън")), std::string::npos);
    }

    TempDir dir;
    tafile doc{nullptr};
    tmaptrans trans;
    ttranshooks hooks;
    ScriptedDialogs dialogs;
    std::optional<DialogsScope> scope;
    std::vector<const ControlPoint*> east, west;
};

TEST_F(K9Map, TheDialogOffersK9ToSofia) {
    Tfedittrans dialog(doc, trans, hooks, tpProjections);
    EXPECT_EQ(dialog.SourceList()->currentIndex(), K9 + 1);
    dialog.SetPair(K9, Sofia);
    EXPECT_TRUE(dialog.RunButton()->isEnabled());
    dialog.SetPair(K3, Sofia);
    EXPECT_FALSE(dialog.RunButton()->isEnabled());
}

TEST_F(K9Map, ConvertsToUtm35AndBack) {
    ASSERT_EQ(east.size(), 5u);
    ASSERT_EQ(west.size(), 5u);
    ASSERT_LT(WorstVertex(K9), 0.01); // only the rounding of the stored singles

    Convert(K9, Utm35);
    EXPECT_EQ(doc.CoordSystem, Utm35);
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES_UTM35.A");
    EXPECT_TRUE(fs::exists(dir.path / "LES_UTM35.A"));
    EXPECT_LE(WorstVertex(Utm35), 0.20);

    Convert(Utm35, K9);
    EXPECT_EQ(doc.CoordSystem, K9);
    EXPECT_EQ(doc.FileName, dir.Folder() + "LES_1970K9.A");
    EXPECT_LE(WorstVertex(K9), 0.05);
}

// The KML of the K9 map as GDAL reads it: every corner where KK puts its control point, as
// PROJ computes it.
TEST_F(K9Map, KmlLiesWhereTheControlPointsSay) {
    QM_NEED_TOOL(HaveCs2cs(), "cs2cs (proj-bin)");
    QM_NEED_TOOL(std::system("command -v ogrinfo >/dev/null 2>&1") == 0, "ogrinfo (gdal-bin)");
    const std::string file = dir.Folder() + "les.kml";
    ASSERT_TRUE(WriteKml(file, doc, true).ok());

    std::vector<std::array<double, 2>> kk;
    for (const auto* corners : {&east, &west})
        for (const ControlPoint* p : *corners)
            kk.push_back({p->kk.easting, p->kk.northing});
    const auto expected = Cs2cs(KkProj, "+proj=longlat +ellps=GRS80", kk, dir.path);
    ASSERT_EQ(expected.size(), 10u);

    const std::string info = RunCapture("ogrinfo -ro -al -q '" + file + "'");
    std::smatch polygon;
    std::string rest = info;
    std::vector<std::array<double, 2>> vertices;
    const std::regex polygonRe(R"(POLYGON(?: Z)? \(\(([^)]*)\)\))");
    while (std::regex_search(rest, polygon, polygonRe)) {
        std::istringstream coords(std::regex_replace(polygon[1].str(), std::regex(","), " , "));
        std::string token;
        std::vector<double> numbers;
        auto flush = [&] {
            if (numbers.size() >= 2) vertices.push_back({numbers[0], numbers[1]});
            numbers.clear();
        };
        while (coords >> token)
            if (token == ",")
                flush();
            else
                numbers.push_back(std::stod(token));
        flush();
        rest = polygon.suffix();
    }
    ASSERT_EQ(vertices.size(), 12u) << info; // two rings of five corners, each closed

    // Metres between two longitude-latitude points this close.
    auto metres = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
        constexpr double PerDegree = 111195.0;
        return std::hypot((a[0] - b[0]) * PerDegree * std::cos(a[1] * M_PI / 180), (a[1] - b[1]) * PerDegree);
    };
    for (const auto& want : expected) {
        double nearest = 1e9;
        for (const auto& got : vertices)
            nearest = std::min(nearest, metres(want, got));
        EXPECT_LE(nearest, 0.20) << want[0] << " " << want[1];
    }
}

// Photo positions in every 1970 zone, K3 among them: a held-out point of the zone goes to
// latitude and longitude where KK puts it, and back to where it was.
TEST(PhotoPositions, EveryZoneOf1970ConvertsBothWays) {
    ResetEngine();
    ASSERT_TRUE(InitCoordSystems(std::string(QM_SHARE_DIR) + "/" + CoordTransFileName).ok());
    constexpr double PerDegree = 111195.0;
    for (const auto& [system, zone] : {std::pair{K3, 3}, {1, 5}, {2, 7}, {K9, 9}}) {
        SCOPED_TRACE(zone);
        tafile doc{nullptr};
        doc.CoordSystem = system;
        int checked = 0;
        for (const ControlPoint& p : FirstSet().points) {
            if (!p.heldOut || p.zone1970 != zone || checked == 20) continue;
            ++checked;
            doc.Origin = {std::round(p.at[system].easting / 1000) * 1000,
                          std::round(p.at[system].northing / 1000) * 1000};
            const auto x = static_cast<float>(p.at[system].easting - doc.Origin.X);
            const auto y = static_cast<float>(p.at[system].northing - doc.Origin.Y);
            double lat = 0, lon = 0;
            doc.MapToGeo(x, y, lat, lon);
            EXPECT_LE(std::hypot((lon - p.longitude) * PerDegree * std::cos(lat * M_PI / 180),
                                 (lat - p.latitude) * PerDegree),
                      0.20)
                << p.id;
            float bx = 0, by = 0;
            ASSERT_TRUE(doc.GeoToMap(bx, by, p.longitude, p.latitude)) << p.id;
            EXPECT_LE(std::hypot(bx - x, by - y), 0.20) << p.id;
        }
        EXPECT_EQ(checked, 20);
    }
    ResetEngine();
}

} // namespace
} // namespace qm::test
