// A cadastre far from the demo map's reference point, read through the main window's "CAD
// кадастър" offscreen: its map keeps the file's coordinates to the millimetre through a save
// and a reopening, its parcels' areas in the territory's table are those of the file's own
// coordinates, it is still drawn and found in place over the forest map, and a file in
// another coordinate system than the map's is said. The oracle is python3 over the file's
// text and over the table (tests/support/cadgeometry.py).
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QAction>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A centimetre value as the file writes it.
std::string Cm(int64_t cm) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cm < 0 ? "-" : "", static_cast<long long>(std::llabs(cm) / 100),
                  static_cast<long long>(std::llabs(cm) % 100));
    return text;
}

struct tparcel {
    std::string ident;                             // "6848.3050"
    std::vector<std::pair<int64_t, int64_t>> ring; // (northing, easting) in cm from REFERENCE
    double centreN = 0, centreE = 0;               // metres from REFERENCE
};

// Forty parcels of six vertices on a grid starting at (north, east) metres from the reference
// point, each made of two lines (every other one written backwards), with their CONTUR_AREA lines. The
// vertices are centimetres; an area that would end in exactly half a centimetre square
// is moved off the tie, so that every rounding to the table's two decimals agrees.
std::string ExchangeFile(const char* ekatte, const char* coordType, const char* refN, const char* refE, int north,
                         int east, std::vector<tparcel>& parcels) {
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    std::string layer, control;
    int point = 1000;
    for (int k = 0; k < 40; ++k) {
        tparcel p;
        p.ident = "6848." + std::to_string(3000 + k);
        const int64_t n0 = int64_t(north) * 100 + (k / 8) * 7000, e0 = int64_t(east) * 100 + (k % 8) * 7000;
        p.centreN = double(n0) / 100;
        p.centreE = double(e0) / 100;
        for (int i = 0; i < 6; ++i) {
            const double a = i * 3.14159265358979 / 3;
            const double r = 2500 + next(600);
            p.ring.emplace_back(n0 + std::llround(r * std::sin(a)) + next(37),
                                e0 + std::llround(r * std::cos(a)) + next(41));
        }
        for (;;) {
            int64_t twice = 0;
            for (size_t i = 0; i < 6; ++i) {
                const auto& [n1, e1] = p.ring[i];
                const auto& [n2, e2] = p.ring[(i + 1) % 6];
                twice += n1 * e2 - n2 * e1;
            }
            twice = std::llabs(twice); // cm² × 2; the area is twice / 20000 m²
            if (twice % 200 != 100) {
                const int64_t hundredths = (twice + 100) / 200;
                control += "CONTUR_AREA " + p.ident + " " + Cm(hundredths) + "\r\n";
                break;
            }
            p.ring[2].second += 1;
        }
        auto vertices = [&](std::vector<size_t> order) {
            std::string text;
            for (size_t i : order) {
                const auto& [n, e] = p.ring[i % 6];
                text += (text.empty() ? "" : ";") + std::to_string(++point) + " " + Cm(n) + " " + Cm(e);
            }
            return text + "\r\n";
        };
        const int a = 2 * k + 1, b = 2 * k + 2;
        layer += "L 146 " + std::to_string(a) + " 0 0 0\r\n" + vertices({0, 1, 2, 3});
        layer +=
            "L 146 " + std::to_string(b) + " 0 0 0\r\n" + (k % 2 ? vertices({0, 5, 4, 3}) : vertices({3, 4, 5, 6}));
        layer += "C 1 " + p.ident + " " + Cm(std::llround(p.centreN * 100)) + " " + Cm(std::llround(p.centreE * 100)) +
                 " 1\r\n" + std::to_string(a) + " " + std::to_string(b) + "\r\n";
        parcels.push_back(p);
    }
    return std::string("HEADER\r\nVERSION 4.00\r\nEKATTE ") + ekatte + "\r\nSCALE 1:1000\r\nREFERENCE " + refN + " " +
           refE + "\r\nCOORDTYPE " + coordType + "\r\nEND_HEADER\r\nLAYER CADASTER\r\n" + layer +
           "END_LAYER\r\nCONTROL\r\n" + control + "END_CONTROL\r\n";
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct tpoint {
    double e = 0, n = 0;
};

std::vector<tpoint> Sorted(std::vector<tpoint> points) {
    std::sort(points.begin(), points.end(), [](const tpoint& a, const tpoint& b) {
        const int64_t ae = std::llround(a.e * 100), be = std::llround(b.e * 100);
        return ae != be ? ae < be : std::llround(a.n * 100) < std::llround(b.n * 100);
    });
    return points;
}

// The vertices of every line of the map, absolute.
std::vector<tpoint> MapVertices(const tafilec& map) {
    std::vector<tpoint> out;
    for (const tline* head : map.LineChains)
        for (const tline* l = head; l; l = l->Next)
            for (int32_t n = l->First; n <= l->Last; ++n) {
                const tsinglepoint p = l->Vertex(n);
                out.push_back({double(p.x) + map.OriginX, double(p.y) + map.OriginY});
            }
    return out;
}

// The largest distance between the file's vertices and the map's, paired in order.
double WorstVertex(const std::vector<tpoint>& file, const tafilec& map) {
    const std::vector<tpoint> a = Sorted(file), b = Sorted(MapVertices(map));
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max({worst, std::fabs(a[i].e - b[i].e), std::fabs(a[i].n - b[i].n)});
    return worst;
}

class CadastrePrecision : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        InstallCadImport();
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
    fs::path DemoFolder() const { return dir.path / "data" / "demo"; }
    std::string Python(const char* mode, const fs::path& file) {
        const fs::path script = fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "cadgeometry.py";
        return test::RunCapture("/usr/bin/python3 " + script.string() + " " + mode + " '" + file.string() + "'");
    }
    // The territory's table of parcels, whatever the case of its name.
    fs::path Table(const std::string& ekatte, const std::string& code) const {
        for (const auto& entry : fs::directory_iterator(DemoFolder())) {
            std::string name = entry.path().filename().string();
            for (char& c : name)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            if (name == ekatte + code + ".DBF") return entry.path();
        }
        return {};
    }
    bool Said(const std::string& text) const {
        for (const std::string& m : test::DialogTexts(dialogs))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    QStringList chosen;
};

TEST_F(CadastrePrecision, AFarCadastreKeepsItsPointsAndAreasAndIsDrawnInPlace) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    ASSERT_EQ(Doc().CoordSystem, 9); // the demo: UTM zone 35, reference point 325000 / 4610000
    const struct {
        const char* name;
        const char* ekatte;
        const char* coordType;
        const char* refN;
        const char* refE;
        int north, east; // of the data from the file's reference point, metres
        bool otherSystem;
    } cases[] = {
        {"1970 K9, eastings 8 180 km past the map's reference point", "23461", "1970,,K9", "4589000", "8505000", 1500,
         1500, true},
        {"UTM 35, 120 km east of the map's reference point", "23462", "UTM,,35", "4610000", "445000", 1500, 1500,
         false},
        {"UTM 35 on the map, the file's reference point 160 km away", "23463", "UTM,,35", "4500000", "200000", 109500,
         124500, false},
        {"UTM 35 on the map in absolute coordinates, REFERENCE 0 0", "23464", "UTM,,35", "0", "0", 4610500, 326000,
         false},
    };
    const std::string told =
        "е в координатна система 1970 зона K9, а картата е в UTM 27(6) зона 35: той не се показва върху нея.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tparcel> parcels;
        const fs::path file = dir.path / "in" / (std::string(c.ekatte) + ".cad");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            << ExchangeFile(c.ekatte, c.coordType, c.refN, c.refE, c.north, c.east, parcels);
        chosen = {QString::fromStdString(file.string())};
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrOk);
        const int drawn = Window()->CompletedDrawings();
        form->Action(QStringLiteral("CAD кадастър"))->trigger();
        ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle());
        EXPECT_EQ(Said(told), c.otherSystem) << ::testing::PrintToString(test::DialogTexts(dialogs));

        // The parcels' areas in the table are those of the file's coordinates, to the table's
        // two decimals, and so the file's own CONTUR_AREA.
        std::map<std::string, std::string> plost;
        for (const std::string& line : Lines(Python("plost", Table(c.ekatte, "KE")))) {
            std::istringstream row(line);
            std::string nomke, area;
            row >> nomke >> area;
            plost[nomke] = area;
        }
        const std::vector<std::string> areas = Lines(Python("areas", file));
        ASSERT_EQ(areas.size(), parcels.size());
        int wrong = 0;
        for (const std::string& line : areas) {
            std::istringstream row(line);
            std::string ident, control;
            double exact = 0;
            row >> ident >> exact >> control;
            const size_t dot = ident.find('.');
            const std::string nomke =
                std::to_string(std::stoll(ident.substr(0, dot)) * 1000000 + std::stoll(ident.substr(dot + 1)) * 100);
            ASSERT_TRUE(plost.count(nomke)) << nomke;
            if (plost[nomke] != control || std::fabs(std::stod(plost[nomke]) - exact) > 0.005 + 1e-9)
                ADD_FAILURE() << ident << ": PLOST " << plost[nomke] << ", file " << control << ", exact " << exact
                              << (++wrong > 5 ? " (and more)" : "");
            if (wrong > 5) break;
        }

        // The map saved beside the demo keeps every vertex to the millimetre, read back alone.
        std::vector<tpoint> vertices;
        for (const std::string& line : Lines(Python("vertices", file))) {
            std::istringstream row(line);
            tpoint p;
            row >> p.e >> p.n;
            vertices.push_back(p);
        }
        ASSERT_EQ(vertices.size(), 40u * 8u);
        const fs::path saved = DemoFolder() / (std::string(c.ekatte) + ".a");
        tafilec reopened(nullptr, tsinglerect{0, 0, 1000, 1000});
        ASSERT_TRUE(reopened.LoadFromFile(saved.string(), nullptr, 0).ok());
        EXPECT_LE(WorstVertex(vertices, reopened), 0.001);

        // Attached to the demo map it is read onto the map's reference point: drawn in place,
        // within the map's own singles, and a parcel is found where the file puts it.
        tafilec* attached = Doc().FindCadFile(fs::absolute(saved).lexically_normal().string());
        ASSERT_NE(attached, nullptr);
        ASSERT_TRUE(attached->Loaded);
        EXPECT_EQ(attached->OriginX, Doc().Origin.X);
        if (c.otherSystem) continue; // 8 000 km away, in another system: not on this map
        EXPECT_LE(WorstVertex(vertices, *attached), 0.005);
        const tparcel& p = parcels[17];
        const float x = float(std::stod(c.refE) + p.centreE - Doc().Origin.X),
                    y = float(std::stod(c.refN) + p.centreN - Doc().Origin.Y);
        TMDIChild& child = Window()->Child();
        child.ZoomToRect(tsinglerect{x - 100, y - 100, x + 100, y + 100});
        ASSERT_TRUE(WaitIdle());
        tcontour* found = nullptr;
        auto* maps = dynamic_cast<tafilecs*>(Doc().CadFiles.get());
        ASSERT_NE(maps, nullptr);
        EXPECT_EQ(maps->ContourAtPoint(child.WorldCanvas(), x, y, found), attached);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(TrimSpaces(found->Name), "6848301700");
    }
}

} // namespace
} // namespace qm
