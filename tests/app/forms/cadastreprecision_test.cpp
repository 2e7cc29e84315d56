// A cadastre far from the demo map's reference point, read through the main window's "CAD
// кадастър" offscreen: its map keeps the file's coordinates to the millimetre through a save
// and a reopening, its parcels' areas in the territory's table are those of the file's own
// coordinates, it is still drawn and found in place over the forest map, and a file in
// another coordinate system than the map's is said; a contour the file puts inside another is
// a hole of it in the table, the cards and the lists. The oracle is python3 over the file's
// text and over the table (tests/support/cadgeometry.py).
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/searchall.h"
#include "cadastre/forms/sgradi.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "geo/coordtrans.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/wholemap/coordconv.h"
#include "tests/app/forms/cadreadings.h"
#include "tests/app/forms/convertdialog.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
        return test::SupportScript("cadgeometry.py", mode, file);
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
    // The exchange file written as "EKATTE.cad" and read through "CAD кадастър", every
    // question answered OK; its name. The reading may still run.
    fs::path ReadCad(const std::string& text, const std::string& ekatte) {
        const fs::path file = dir.path / "in" / (ekatte + ".cad");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        chosen = {QString::fromStdString(file.string())};
        dialogs.asked.clear();
        dialogs.answers.assign(8, mrOk);
        form->Action(QStringLiteral("CAD кадастър"))->trigger();
        return file;
    }
    // The parcels' areas in the territory's table: PLOST by NOMKE.
    std::map<std::string, std::string> Plost(const std::string& ekatte) {
        std::map<std::string, std::string> plost;
        for (const std::string& line : Lines(Python("plost", Table(ekatte, "KE")))) {
            std::istringstream row(line);
            std::string nomke, area;
            row >> nomke >> area;
            plost[nomke] = area;
        }
        return plost;
    }
    // The table's key of a parcel the file names "6848.3050".
    static std::string Nomke(const std::string& ident) {
        const size_t dot = ident.find('.');
        return std::to_string(std::stoll(ident.substr(0, dot)) * 1000000 + std::stoll(ident.substr(dot + 1)) * 100);
    }
    // The vertices the parcel card's "Координати" lists for the contour (easting, northing from
    // its cells), the card opened as the map window opens it for a pointed parcel.
    std::vector<tpoint> CardVertices(tafilec& map, tcontour& contour) {
        std::vector<tpoint> listed;
        const auto seen = OnceOnDialog<TfImoti>([&listed](TfImoti& card) {
            const TVertexGrid& grid = *card.VertexGrid;
            for (int32_t row = 1; row < grid.RowCount(); ++row)
                listed.push_back({std::stod(grid.Cell(3, row)), std::stod(grid.Cell(2, row))});
            card.reject();
        });
        Window()->Child().OpenCadRecord(map, &contour, true, true);
        EXPECT_TRUE(*seen);
        return listed;
    }
    // python's lines "a b" as points (easting, northing), or (northing, easting) swapped.
    static std::vector<tpoint> Points(const std::string& text, bool northingFirst) {
        std::vector<tpoint> out;
        for (const std::string& line : Lines(text)) {
            std::istringstream row(line);
            tpoint p;
            row >> p.e >> p.n;
            if (northingFirst) std::swap(p.e, p.n);
            out.push_back(p);
        }
        return out;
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
        const int drawn = Window()->CompletedDrawings();
        const fs::path file =
            ReadCad(ExchangeFile(c.ekatte, c.coordType, c.refN, c.refE, c.north, c.east, parcels), c.ekatte);
        ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle());
        EXPECT_EQ(Said(told), c.otherSystem) << ::testing::PrintToString(test::DialogTexts(dialogs));

        // The parcels' areas in the table are those of the file's coordinates, to the table's
        // two decimals, and so the file's own CONTUR_AREA.
        std::map<std::string, std::string> plost = Plost(c.ekatte);
        const std::vector<std::string> areas = Lines(Python("areas", file));
        ASSERT_EQ(areas.size(), parcels.size());
        int wrong = 0;
        for (const std::string& line : areas) {
            std::istringstream row(line);
            std::string ident, control;
            double exact = 0;
            row >> ident >> exact >> control;
            const std::string nomke = Nomke(ident);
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

// A cadastre far from the demo map's reference point, in another system, converted into the
// map's by "Координатни системи" with the cadastre alone ("Лесоустройство" off): the map saved
// in the new system keeps every vertex within a millimetre of the exact conversion of the
// file's own coordinates (python over the ".CAD" file: PROJ's cs2cs between the UTM zones,
// the stored record of 1970 K9 -> UTM 35 in exact arithmetic), though the copy attached to the
// forest map holds its points in steps of 3 cm to half a metre; the parcels' areas in the
// table are those of the converted coordinates. The parcel card lists a parcel's vertices as
// the file gives them, before the conversion, after it and after another program wrote it.
TEST_F(CadastrePrecision, AFarCadastreIsConvertedAndListedFromItsFile) {
    QM_NEED_TOOL(std::system("cs2cs </dev/null >/dev/null 2>&1") == 0, "cs2cs");
    const std::string records = Engine().ProgramFolder + CoordTransFileName;
    ASSERT_TRUE(InitCoordSystems(records).ok());
    struct trestore {
        ~trestore() {
            (void)InitCoordSystems({});
            ConvertParts() = {};
        }
    } restore;
    const struct {
        const char* name;
        const char* ekatte;
        const char* coordType;
        const char* refN;
        const char* refE;
        int system;
    } cases[] = {
        {"1970 K9, 8 000 km from the map's reference point", "23471", "1970,,K9", "4589000", "8505000", 3},
        {"UTM 34, 500 km from it", "23472", "UTM,,34", "4610000", "830000", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tparcel> parcels;
        const fs::path file =
            ReadCad(ExchangeFile(c.ekatte, c.coordType, c.refN, c.refE, 1500, 1500, parcels), c.ekatte);
        ASSERT_TRUE(WaitIdle());
        tafilec* attached = Doc().FindCadFile((DemoFolder() / (std::string(c.ekatte) + ".a")).string());
        ASSERT_NE(attached, nullptr);
        ASSERT_TRUE(attached->Loaded);
        ASSERT_EQ(attached->CoordSystem, c.system);
        const std::string ident = parcels[17].ident;
        tcontour* parcel = nullptr;
        ASSERT_TRUE(attached->FindContour("6848301700", 1, 0, parcel));
        const auto sameSet = [](std::vector<tpoint> a, std::vector<tpoint> b, double within) {
            std::vector<tpoint> ua, ub;
            for (auto* list : {&a, &b}) {
                auto& unique = list == &a ? ua : ub;
                for (const tpoint& p : Sorted(*list))
                    if (unique.empty() || std::fabs(unique.back().e - p.e) + std::fabs(unique.back().n - p.n) > 0.02)
                        unique.push_back(p);
            }
            if (ua.size() != ub.size())
                return std::string("counts ") + std::to_string(ua.size()) + " and " + std::to_string(ub.size());
            for (size_t i = 0; i < ua.size(); ++i)
                if (std::fabs(ua[i].e - ub[i].e) > within || std::fabs(ua[i].n - ub[i].n) > within)
                    return "vertex " + std::to_string(ua[i].e) + " " + std::to_string(ua[i].n) + " against " +
                           std::to_string(ub[i].e) + " " + std::to_string(ub[i].n);
            return std::string();
        };
        const fs::path script = fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "cadgeometry.py";
        const std::string python = "/usr/bin/python3 " + script.string() + " ";

        // The card before: the file's own centimetres.
        const std::vector<tpoint> given =
            Points(test::RunCapture(python + "ring '" + file.string() + "' " + ident), true);
        ASSERT_GE(given.size(), 6u);
        EXPECT_EQ(sameSet(CardVertices(*attached, *parcel), given, 0.005), "");

        test::ConvertThroughDialog(*form, dialogs, {mrYes, mrYes, mrOk, mrOk}, c.system, 9, false, true);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(attached->CoordSystem, 9) << ::testing::PrintToString(test::DialogTexts(dialogs));
        const fs::path converted = DemoFolder() / (std::string(c.ekatte) + "_UTM35.a");
        ASSERT_EQ(attached->FileName, converted.string());
        EXPECT_EQ(Doc().CoordSystem, 9);

        // The map saved in UTM 35, read alone, against the exact conversion of every vertex.
        const std::string systems = " " + std::to_string(c.system) + " 9 '" + records + "'";
        const std::vector<tpoint> exact =
            Points(test::RunCapture(python + "vertices '" + file.string() + "'" + systems), false);
        ASSERT_EQ(exact.size(), 40u * 8u);
        tafilec reopened(nullptr, tsinglerect{0, 0, 1000, 1000});
        ASSERT_TRUE(reopened.LoadFromFile(converted.string(), nullptr, 0).ok());
        EXPECT_LE(WorstVertex(exact, reopened), 0.001);
        // The extent it was made with, which it keeps, went with it: around every vertex.
        const tsinglerect home = reopened.HomeExtent;
        for (const tpoint& p : exact) {
            const double x = p.e - reopened.OriginX, y = p.n - reopened.OriginY;
            ASSERT_TRUE(x > home.Left - 1 && x < home.Right + 1 && y > home.Top - 1 && y < home.Bottom + 1)
                << p.e << " " << p.n;
        }

        // The card after: the converted file's vertices, to the centimetres it shows.
        std::vector<tpoint> moved =
            Points(test::RunCapture(python + "ring '" + file.string() + "' " + ident + systems), true);
        ASSERT_TRUE(attached->FindContour("6848301700", 1, 0, parcel));
        EXPECT_EQ(sameSet(CardVertices(*attached, *parcel), moved, 0.006), "");

        // The parcels' areas in the table are those of the converted coordinates.
        const std::map<std::string, std::string> plost = Plost(c.ekatte);
        double worstArea = 0;
        for (const std::string& line : Lines(test::RunCapture(python + "areas '" + file.string() + "'" + systems))) {
            std::istringstream row(line);
            std::string name;
            double area = 0;
            row >> name >> area;
            ASSERT_TRUE(plost.count(Nomke(name))) << name;
            worstArea = std::max(worstArea, std::fabs(std::stod(plost.at(Nomke(name))) - area));
        }
        EXPECT_LE(worstArea, 0.015);

        // The file written again by another program, its reference point 25 cm further east:
        // the card lists what the file now holds.
        {
            tafilec other(nullptr, tsinglerect{0, 0, 1000, 1000});
            ASSERT_TRUE(ReadCadMapAlone(other, converted.string()).Ok);
            other.OriginX += 0.25;
            const auto date = fs::last_write_time(converted);
            ASSERT_TRUE(SaveCadMap(other, converted.string(), false).Ok);
            fs::last_write_time(converted, date + std::chrono::seconds(2));
        }
        for (tpoint& p : moved)
            p.e += 0.25;
        EXPECT_EQ(sameSet(CardVertices(*attached, *parcel), moved, 0.006), "");
    }
}

// The areas a list shows: the cells of its column "Площ…" by the cell of the column whose
// title begins with `key`.
std::map<std::string, std::string> ListedAreas(const QTableView& grid, const QString& key) {
    std::map<std::string, std::string> out;
    const QAbstractItemModel* model = grid.model();
    if (!model) return out;
    int area = -1, name = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        if (title.startsWith(QStringLiteral("Площ"))) area = c;
        if (title.startsWith(key) && name < 0) name = c;
    }
    for (int r = 0; area >= 0 && name >= 0 && r < model->rowCount(); ++r)
        out[model->index(r, name).data().toString().trimmed().toStdString()] =
            model->index(r, area).data().toString().trimmed().toStdString();
    return out;
}

// A figure as a form writes it ("980,84", "898" or "Площ : 980,84 кв.м"), read.
double Figure(std::string text) {
    const size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos) return -1;
    text = text.substr(digit);
    std::replace(text.begin(), text.end(), ',', '.');
    return std::stod(text);
}

// A parcel inside another (CONTUR_NESTED, one inner or two on a line, or CONTUR_SURROUND) and
// a building inside a building are holes of the outer one: read through "CAD кадастър", the
// territory's table holds each contour's area less the contours inside it, as python
// measures the file's rings and as the file's own CONTUR_AREA says; a building standing on its
// parcel stays part of it, and a pair the file names twice is taken off once. The parcel card,
// the building card, the card's list of buildings and "Търсене на имоти" show those figures.
TEST_F(CadastrePrecision, AContourInsideAnotherIsAHoleOfItsArea) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    std::ifstream in(fs::path(QM_TEST_FIXTURES) / "cad" / "nested.cad", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(text.empty());
    const int drawn = Window()->CompletedDrawings();
    const fs::path file = ReadCad(text, "23481");
    ASSERT_TRUE(WaitFor([&] { return Window()->CompletedDrawings() > drawn; }) && WaitIdle());

    // "6846.184.1" -> 6846018401
    const auto nomke = test::CadKey;
    std::map<std::string, double> net, gross;
    for (const std::string& line : Lines(Python("net", file))) {
        std::istringstream row(line);
        std::string ident;
        row >> ident >> net[ident];
    }
    std::map<std::string, std::string> control;
    for (const std::string& line : Lines(Python("areas", file))) {
        std::istringstream row(line);
        std::string ident;
        row >> ident >> gross[ident] >> control[ident];
    }
    ASSERT_EQ(net.size(), 9u);
    // What the cases stand for, so that the fixture keeps showing them.
    const struct {
        const char* ident;
        bool holed;
    } outers[] = {
        {"6846.184", true}, {"6846.184.1", true}, {"6846.185", true}, {"6846.186", true}, {"6846.340", false}};
    for (const auto& o : outers)
        EXPECT_EQ(gross[o.ident] - net[o.ident] > 1, o.holed) << o.ident;

    const std::map<std::string, std::string> plost = Plost("23481");
    std::map<std::string, double> shown; // the table's figure, by ident
    for (const auto& [ident, exact] : net) {
        SCOPED_TRACE(ident);
        ASSERT_TRUE(plost.count(nomke(ident)));
        const double stored = std::stod(plost.at(nomke(ident)));
        EXPECT_NEAR(stored, exact, 0.005 + 1e-9) << "gross " << gross[ident];
        EXPECT_NEAR(stored, std::stod(control[ident]), 0.005 + 1e-9);
        shown[ident] = stored;
    }

    tafilec* attached = Doc().FindCadFile((DemoFolder() / "23481.a").string());
    ASSERT_NE(attached, nullptr);
    ASSERT_TRUE(attached->Loaded);
    tcontour *parcel = nullptr, *building = nullptr;
    ASSERT_TRUE(attached->FindContour(nomke("6846.184"), 1, 0, parcel));
    ASSERT_TRUE(attached->FindContour(nomke("6846.184.1"), 1, 0, building));

    // The parcel card and its list of buildings, as the map window opens it for the parcel.
    std::string parcelCard;
    std::map<std::string, std::string> buildings;
    auto seen = OnceOnDialog<TfImoti>([&](TfImoti& card) {
        parcelCard = card.AreaLabel->text().toStdString();
        buildings = ListedAreas(*card.BuildingsGrid, QStringLiteral("№ на сграда"));
        card.reject();
    });
    Window()->Child().OpenCadRecord(*attached, parcel, true, true);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(Figure(parcelCard), shown["6846.184"]) << parcelCard;
    EXPECT_EQ(Figure(buildings["1"]), shown["6846.184.1"]) << ::testing::PrintToString(buildings);
    EXPECT_EQ(Figure(buildings["2"]), shown["6846.184.2"]);

    // The building card, as the map window opens it for a building with the info panel.
    std::string buildingCard;
    seen = OnceOnDialog<TfSgradi>([&](TfSgradi& card) {
        buildingCard = card.AreaLabel->text().toStdString();
        card.reject();
    });
    Window()->Child().OpenCadRecord(*attached, building, false, true);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(Figure(buildingCard), shown["6846.184.1"]) << buildingCard;

    // "Търсене на имоти" over the territory chosen in its box.
    std::map<std::string, std::string> found;
    seen = OnceOnDialog<TfSearchALL>([&](TfSearchALL& search) {
        const int index = search.ComboBox4->findText(QStringLiteral("23481"), Qt::MatchStartsWith);
        if (index >= 0) {
            search.ComboBox4->setCurrentIndex(index);
            emit search.ComboBox4->activated(index);
            if (search.Search()) found = ListedAreas(*search.DBGrid1, QStringLiteral("Номер"));
        }
        search.reject();
    });
    form->Action(QStringLiteral("Търсене на имоти"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return *seen; }));
    for (const char* ident : {"6846.184", "6846.185", "6846.186", "6846.340"})
        EXPECT_EQ(Figure(found[ident]), shown[ident]) << ident << " " << ::testing::PrintToString(found);
}

} // namespace
} // namespace qm
