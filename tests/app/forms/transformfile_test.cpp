// "Координатни системи" › "Трансформация на файла" on the demo with a raster added and not
// saved, through the window's command path, offscreen: the source's changes are asked about
// first (Cancel converts nothing; Yes saves the source with its raster); the converted map
// carries the raster converted into the new system's raster folder under a name of its own
// (its placement checked against PROJ's cs2cs by python over the two tile files' headers),
// and a raster whose tile file cannot be read is left out with a note; the new map file, its
// settings file and the converted map opened again name the raster.
#include "app/commands.h"
#include "app/forms/maprasters.h"
#include "cadastre/cadfile/cadimport.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "geo/coordtrans.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/elements/line.h"
#include "mapio/forestmap/forestmap.h"
#include "tests/app/forms/convertdialog.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/fixtures.h"
#include "tests/support/peers.h"

#include <QMdiSubWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// The absolute box of a tile file's raster (its bounds plus the reference point its header
// keeps); with a second tile file, the corners of the first converted by cs2cs from UTM zone
// 35 into zone 34 and the largest distance of their box's edges from the second's box.
const char* const TileBoxScript = R"(import struct, subprocess, sys
def box(path):
    data = open(path, 'rb').read(64)
    left, top, right, bottom = struct.unpack_from('<4f', data, 0)
    version, = struct.unpack_from('<i', data, 18)
    rx, ry = struct.unpack_from('<2d', data, 22) if version < 4 else (0.0, 0.0)
    return left + rx, top + ry, right + rx, bottom + ry
old = box(sys.argv[1])
if len(sys.argv) == 2:
    print('%.2f %.2f %.2f %.2f' % old); sys.exit()
new = box(sys.argv[2])
corners = ''.join('%.3f %.3f\n' % (x, y) for x in (old[0], old[2]) for y in (old[1], old[3]))
out = subprocess.run(['cs2cs', '-f', '%.3f', '+proj=utm', '+zone=35', '+datum=WGS84', '+to', '+proj=utm',
                      '+zone=34', '+datum=WGS84'], input=corners, capture_output=True, text=True).stdout.split()
xs, ys = [float(v) for v in out[0::3]], [float(v) for v in out[1::3]]
print('%.3f' % max(abs(min(xs) - new[0]), abs(min(ys) - new[1]), abs(max(xs) - new[2]), abs(max(ys) - new[3])))
)";

// A forest map of forty lines of fifty vertices each, in the system, its reference point at
// (east, north) and its vertices on whole centimetres up to 8 km from it, saved as file.
void GenerateMap(const fs::path& file, int system, double east, double north) {
    tafile map(nullptr);
    map.CoordSystem = system;
    map.Origin = {east, north};
    uint32_t seed = 2024;
    auto centimetres = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>(static_cast<int32_t>((seed >> 4) % 1600001u) - 800000) / 100.0f;
    };
    for (int k = 0; k < 40; ++k) {
        tline* line = nullptr;
        NewLine(line, map.Points.get());
        line->First = map.Points->Count();
        for (int i = 0; i < 50; ++i)
            map.Points->AddPoint(centimetres(), centimetres());
        line->Last = map.Points->Count() - 1;
        line->CalcBounds();
        map.InsertLine(line, 2);
    }
    map.RecalcBounds();
    map.LastBox = map.Bounds;
    ASSERT_TRUE(SaveToFile(map, file.string()).ok());
}

class TransformFile : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return chosen; };
        InstallCadImport();
    }
    void TearDown() override {
        SetRasterChooser({});
        test::DemoFormTest::TearDown();
    }
    TMDIChild& Child() { return Window()->Child(); }
    tafile& Doc() { return *Child().CurFile(); }
    fs::path Demo() const { return dir.path / "data" / "demo"; }
    // "Нов растер" with an image and its world file: 160 x 100 pixels of 10 m whose north-west
    // corner lies at (east, north), UTM zone 35.
    tbit* AddRaster(const std::string& name, double east, double north) {
        const fs::path image = dir.path / (name + ".jpg");
        fs::copy_file(test::FixturePath("raster/placed.jpg"), image);
        std::ofstream(dir.path / (name + ".jpw")) << "10.0\n0.0\n0.0\n-10.0\n" << east << "\n" << north << "\n";
        SetRasterChooser([image](TMapWindow&) { return QStringList{QString::fromStdString(image.string())}; });
        form->Action(QStringLiteral("tbrasternewonly"))->trigger();
        EXPECT_TRUE(WaitFor([&] { return !Window()->RedrawPending(); }));
        for (int32_t i = 0; i < RastersOf(Doc()).Count(); ++i)
            if (RastersOf(Doc()).At(i)->ShortName() == name + ".jpg") return RastersOf(Doc()).At(i);
        return nullptr;
    }
    // "Координатни системи": from one system into another (UTM 35 into UTM 34 unless told),
    // "Трансформация на файла", the answers given.
    void Convert(std::deque<int32_t> answers, int source = 9, int target = 8) {
        test::ConvertThroughDialog(*form, dialogs, std::move(answers), source, target);
        ASSERT_TRUE(WaitIdle());
    }
    std::string Python(const std::vector<std::string>& args) {
        { std::ofstream(dir.path / "tilebox.py") << TileBoxScript; }
        std::string command = "/usr/bin/python3 " + (dir.path / "tilebox.py").string();
        for (const std::string& a : args)
            command += " " + a;
        return test::RunCapture(command);
    }
    static std::string Text(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A point of the attached cadastral map through cs2cs from UTM zone 35 into zone 34.
    static std::pair<double, double> Zone34(double east, double north) {
        std::istringstream out(test::RunCapture("echo '" + std::to_string(east) + " " + std::to_string(north) +
                                                "' | cs2cs -f %.3f +proj=utm +zone=35 +datum=WGS84 +to +proj=utm "
                                                "+zone=34 +datum=WGS84"));
        double e = 0, n = 0;
        out >> e >> n;
        return {e, n};
    }

    // "CAD кадастър" with the fixture v400.cad moved into UTM zone 35, over the demo map: the
    // demo's folder gets v400.a, attached to the demo map.
    void ReadCadastreInUtm35() {
        std::string cad = Text(fs::path(QM_TEST_FIXTURES) / "cad" / "v400.cad");
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"REFERENCE 4700000.00 8500000.00", "REFERENCE 4610000.00 325000.00"},
              {"COORDTYPE 1970,", "COORDTYPE UTM,"}}) {
            const size_t at = cad.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            cad.replace(at, from.size(), to);
        }
        const size_t zone = cad.find(",K9", cad.find("COORDTYPE"));
        ASSERT_NE(zone, std::string::npos);
        cad.replace(zone, 3, ",35");
        std::ofstream(dir.path / "v400.cad", std::ios::binary) << cad;
        chosen = {QString::fromStdString((dir.path / "v400.cad").string())};
        form->Action(QStringLiteral("CAD кадастър"))->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    // A new window with the map of the demo's folder, drawn once (its attached maps read).
    TMapWindow* OpenInNewWindow(const fs::path& map) { return DemoFormTest::OpenInNewWindow(chosen, map); }

    QStringList chosen; // what the file dialogs answer
};

TEST_F(TransformFile, TheSourceIsAskedAboutFirstAndTheRasterFollowsTheMap) {
    QM_NEED_TOOL(test::HavePythonModule("struct") && std::system("cs2cs </dev/null >/dev/null 2>&1") == 0,
                 "python3 and cs2cs");
    ASSERT_EQ(Doc().CoordSystem, 9);
    tbit* raster = AddRaster("scan", 324000, 4610500);
    ASSERT_NE(raster, nullptr);
    // A second raster whose tile file is gone by the time of the conversion, its tiles no
    // longer held in memory.
    tbit* lost = AddRaster("lost", 325000, 4610000);
    ASSERT_NE(lost, nullptr);
    ASSERT_TRUE(fs::remove(lost->TileFileName()));
    RasterTileCache().Clear();
    ASSERT_EQ(Doc().Saved, 0);
    const std::string source = (Demo() / "MT2025.A").string();
    const fs::path converted = Demo() / "MT2025_UTM34.A";
    const std::string sourceText = Text(source);
    const std::string question = "Желаете ли да запазите промените във файла " + MessageName(source) + "?";

    // Cancel at the source's question: nothing is converted, nothing saved.
    Convert({mrYes, mrCancel});
    const std::vector<std::string> asked = test::DialogTexts(dialogs);
    EXPECT_NE(std::find(asked.begin(), asked.end(), question), asked.end()) << ::testing::PrintToString(asked);
    EXPECT_FALSE(fs::exists(converted));
    EXPECT_EQ(Doc().FileName, source);
    EXPECT_EQ(Doc().CoordSystem, 9);
    EXPECT_EQ(Doc().Saved, 0);
    EXPECT_TRUE(Text(source) == sourceText);

    // Yes: the source is saved with its rasters, then converted.
    dialogs.asked.clear();
    Convert({mrYes, mrYes, mrOk, mrOk});
    const std::vector<std::string> said = test::DialogTexts(dialogs);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[1], question);

    const std::string note = "Растерът lost.jpg не е пренесен в MT2025_UTM34.A: Плочка от " +
                             (dir.path / "data" / "rasters_UTM35" / "lost.BMPPRYX").string() +
                             " не може да бъде прочетена";
    EXPECT_NE(std::find(said.begin(), said.end(), note), said.end()) << ::testing::PrintToString(said);
    EXPECT_NE(Text(source).find("BITMAP=scan.jpg,1"), std::string::npos);
    EXPECT_NE(Text(Demo() / "MT2025.ini").find("bitmap0=lost.jpg,1"), std::string::npos);
    ASSERT_TRUE(fs::exists(converted));
    EXPECT_EQ(Doc().FileName, converted.string());
    EXPECT_EQ(Doc().CoordSystem, 8);
    ASSERT_EQ(RastersOf(Doc()).Count(), 1);
    raster = RastersOf(Doc()).At(0);
    EXPECT_EQ(raster->System, 8);
    const std::string text = Text(converted);
    EXPECT_NE(text.find("COORDSYSTEM=8\r\n"), std::string::npos);
    // The raster goes under a name of the converted map's: the zone 34 folder is every map's
    // of that zone.
    EXPECT_EQ(raster->ShortName(), "MT2025_UTM34_scan.jpg");
    EXPECT_NE(text.find("BITMAP=MT2025_UTM34_scan.jpg,1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("BITMAP=lost"), std::string::npos);
    EXPECT_EQ(text.find("lost.jpg"), std::string::npos);

    // The raster in zone 34 lies where PROJ puts its corners, to a pixel of 10 m.
    const fs::path oldTiles = dir.path / "data" / "rasters_UTM35" / "scan.BMPPRYX";
    const fs::path newTiles = dir.path / "data" / "rasters_UTM34" / "MT2025_UTM34_scan.BMPPRYX";
    ASSERT_TRUE(fs::exists(newTiles));
    EXPECT_EQ(Python({oldTiles.string()}), "324000.00 4609500.00 325600.00 4610500.00\n");
    const double off = std::stod(Python({oldTiles.string(), newTiles.string()}));
    EXPECT_LT(off, 10.0);

    // Closed, the converted map's settings name the raster; opened again, it draws from the
    // zone 34 folder where PROJ put it.
    const tsinglerect placed = raster->Bounds;
    const double originX = Doc().Origin.X, originY = Doc().Origin.Y;
    auto* sub = qobject_cast<QMdiSubWindow*>(Window()->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    ASSERT_TRUE(WaitFor([&] { return form->MapWindows().empty(); }));
    // The document writes its settings when it is freed, after the window has gone.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Demo() / "MT2025_UTM34.ini"); }));
    const std::string ini = Text(Demo() / "MT2025_UTM34.ini");
    EXPECT_NE(ini.find("bitmap0=MT2025_UTM34_scan.jpg,1"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("lost"), std::string::npos) << ini;
    form->openfile(QString::fromStdString(converted.string()));
    ASSERT_TRUE(WaitFor([&] { return Window() && Window()->CompletedDrawings() >= 1; }))
        << ::testing::PrintToString(test::DialogTexts(dialogs));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(RastersOf(Doc()).Count(), 1);
    tbit* reread = RastersOf(Doc()).At(0);
    EXPECT_EQ(reread->LoadState, 0);
    EXPECT_EQ(reread->Visible, 1);
    EXPECT_NEAR(reread->Bounds.Left + Doc().Origin.X, placed.Left + originX, 0.01);
    EXPECT_NEAR(reread->Bounds.Bottom + Doc().Origin.Y, placed.Bottom + originY, 0.01);
}

// The demo with a cadastral map in its own system attached ("CAD кадастър") and not saved:
// the source, saved at the question, keeps its link to the map; the conversion converts the
// attached map with it (its box where PROJ puts its corners) and saves it under the new
// system's name, which the converted map file names.
TEST_F(TransformFile, AnAttachedCadastralMapInTheSameSystemGoesWithTheMap) {
    QM_NEED_TOOL(std::system("cs2cs </dev/null >/dev/null 2>&1") == 0, "cs2cs");
    ASSERT_NO_FATAL_FAILURE(ReadCadastreInUtm35());
    auto* maps = dynamic_cast<tafilecs*>(Doc().CadFiles.get());
    ASSERT_TRUE(maps && maps->Count() == 1) << ::testing::PrintToString(test::DialogTexts(dialogs));
    tafilec* map = maps->Item(0);
    ASSERT_EQ(map->CoordSystem, 9);
    const tsinglerect before = map->Bounds;
    const double originX = map->OriginX, originY = map->OriginY;

    dialogs.asked.clear();
    Convert({mrYes, mrYes});
    ASSERT_EQ(Doc().CoordSystem, 8) << ::testing::PrintToString(test::DialogTexts(dialogs));
    maps = dynamic_cast<tafilecs*>(Doc().CadFiles.get());
    ASSERT_TRUE(maps && maps->Count() == 1);
    map = maps->Item(0);
    EXPECT_EQ(map->CoordSystem, 8);
    EXPECT_EQ(fs::path(map->FileName).filename(), "v400_UTM34.a");
    EXPECT_TRUE(fs::exists(Demo() / "v400_UTM34.a"));
    EXPECT_TRUE(fs::exists(Demo() / "v400.a"));
    // Its box is that of its corners as PROJ converts them.
    double minE = 1e30, minN = 1e30, maxE = -1e30, maxN = -1e30;
    for (float x : {before.Left, before.Right})
        for (float y : {before.Top, before.Bottom}) {
            const auto [e, n] = Zone34(x + originX, y + originY);
            minE = std::min(minE, e), maxE = std::max(maxE, e), minN = std::min(minN, n), maxN = std::max(maxN, n);
        }
    EXPECT_NEAR(map->Bounds.Left + map->OriginX, minE, 0.5);
    EXPECT_NEAR(map->Bounds.Right + map->OriginX, maxE, 0.5);
    EXPECT_NEAR(map->Bounds.Top + map->OriginY, minN, 0.5);
    EXPECT_NEAR(map->Bounds.Bottom + map->OriginY, maxN, 0.5);
    // The source, saved first, keeps its own link; the converted map names the new file.
    const std::string source = Text(Demo() / "MT2025.A");
    EXPECT_NE(source.find("file0=demo\\v400.a 1\r\n"), std::string::npos) << source.substr(0, 600);
    const std::string text = Text(Demo() / "MT2025_UTM34.A");
    EXPECT_NE(text.find("file0=demo\\v400_UTM34.a 1\r\n"), std::string::npos) << text.substr(0, 600);
}

// A conversion writes its maps under the new system's names; where another window holds a
// map of that name, as its own or attached, nothing is converted: the window would go on
// showing (and saving) its copy over the new file, or two windows would hold one map.
TEST_F(TransformFile, AConversionNeverWritesOverAMapAnotherWindowHolds) {
    QM_NEED_TOOL(std::system("cs2cs </dev/null >/dev/null 2>&1") == 0, "cs2cs");
    ASSERT_NO_FATAL_FAILURE(ReadCadastreInUtm35());
    TMapWindow* first = Window();
    Convert({mrYes, mrYes});
    ASSERT_EQ(fs::path(Doc().FileName).filename(), "MT2025_UTM34.A");
    ASSERT_NE(Doc().FindCadFile((Demo() / "v400_UTM34.a").string()), nullptr);
    // Another forest map of the folder with the cadastral map in UTM 35 attached.
    fs::copy_file(Demo() / "MT2025.A", Demo() / "MT3.A");
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    const std::vector<fs::path> held{Demo() / "MT2025_UTM34.A", Demo() / "v400_UTM34.a"};
    for (const fs::path& file : held)
        fs::last_write_time(file, stamp);
    // The first writes only the cadastral map the first window has attached; the second, the
    // source again, the first window's forest map as well.
    for (const char* source : {"MT3.A", "MT2025.A"}) {
        SCOPED_TRACE(source);
        TMapWindow* window = OpenInNewWindow(Demo() / source);
        ASSERT_NE(window, first);
        ASSERT_EQ(fs::path(Doc().FileName).filename(), source);
        ASSERT_NE(Doc().FindCadFile((Demo() / "v400.a").string()), nullptr);
        dialogs.asked.clear();
        Convert({mrYes, mrYes});
        const std::vector<std::string> said = test::DialogTexts(dialogs);
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& text) {
            return text.find("е отворена") != std::string::npos;
        })) << ::testing::PrintToString(said);
        for (const fs::path& file : held)
            EXPECT_EQ(fs::last_write_time(file), stamp) << file << " is as the first window shows it";
        EXPECT_FALSE(fs::exists(Demo() / "MT3_UTM34.A"));
        EXPECT_EQ(fs::path(Doc().FileName).filename(), source) << "the map keeps its name";
        EXPECT_EQ(Doc().CoordSystem, 9);
        EXPECT_NE(Doc().FindCadFile((Demo() / "v400.a").string()), nullptr);
    }
}

// "Трансформация на файла" keeps every vertex to the millimetre: the converted map takes a
// reference point near its converted data (its old one converted, to the whole kilometre),
// whatever the record's origins give (none between two UTM zones, where the offsets would
// run 500 km out and step by 3 cm). The vertices in memory and those of the saved file are
// compared with the exact conversion of the source file's absolute coordinates, worked out by
// python (tests/support/forestmapconvert.py: PROJ's cs2cs between UTM zones, the stored
// record of 1970 K9 -> UTM 35 in exact arithmetic); the view the window showed is saved
// converted with the map.
TEST_F(TransformFile, EveryVertexStaysWithinAMillimetreOfItsConversion) {
    QM_NEED_TOOL(std::system("cs2cs </dev/null >/dev/null 2>&1") == 0, "cs2cs");
    const std::string records = Engine().ProgramFolder + CoordTransFileName;
    ASSERT_TRUE(InitCoordSystems(records).ok());
    struct trestore {
        ~trestore() { (void)InitCoordSystems({}); }
    } restore;
    GenerateMap(Demo() / "MTutm_UTM35.A", 9, 300000, 4700000);
    GenerateMap(Demo() / "MTkk_1970K9.A", 3, 8628000, 4483000);
    const struct {
        const char* what;
        fs::path file;
        int from, to;
        const char* converted;
    } cases[] = {
        {"the demo, UTM 35 into UTM 34", Demo() / "MT2025.A", 9, 8, "MT2025_UTM34.A"},
        {"a generated map, UTM 35 into UTM 34", Demo() / "MTutm_UTM35.A", 9, 8, "MTutm_UTM34.A"},
        {"a generated map, 1970 K9 into UTM 35", Demo() / "MTkk_1970K9.A", 3, 9, "MTkk_UTM35.A"},
    };
    const std::string script = (fs::path(QM_TEST_FIXTURES).parent_path() / "support" / "forestmapconvert.py").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (Doc().FileName != c.file.string()) {
            form->openfile(QString::fromStdString(c.file.string()));
            ASSERT_TRUE(WaitFor([&] { return Window() && Doc().FileName == c.file.string(); }) && WaitIdle());
        }
        ASSERT_EQ(Doc().CoordSystem, c.from);
        // The view the window shows, absolute, as the conversion finds it.
        char view[160];
        std::snprintf(view, sizeof view, "%.4f,%.4f,%.4f,%.4f", Doc().LastBox.Left + Doc().Origin.X,
                      Doc().LastBox.Top + Doc().Origin.Y, Doc().LastBox.Right + Doc().Origin.X,
                      Doc().LastBox.Bottom + Doc().Origin.Y);
        const std::string systems =
            std::to_string(c.from) + " " + std::to_string(c.to) + " '" + c.file.string() + "' '" + records + "' ";
        Convert({mrYes, mrYes, mrOk}, c.from, c.to);
        ASSERT_EQ(Doc().CoordSystem, c.to) << ::testing::PrintToString(test::DialogTexts(dialogs));
        ASSERT_EQ(Doc().FileName, (Demo() / c.converted).string());
        EXPECT_EQ(std::fmod(Doc().Origin.X, 1000), 0);
        EXPECT_EQ(std::fmod(Doc().Origin.Y, 1000), 0);

        // In memory: every vertex, with the reference point added in doubles.
        std::istringstream exact(test::RunCapture("/usr/bin/python3 " + script + " exact " + systems));
        double worst = 0;
        size_t count = 0;
        for (const auto& chain : Doc().LineChains)
            for (const tline* line = chain.Head; line; line = line->Next)
                for (int32_t n = line->First; n <= line->Last; ++n) {
                    const tsinglepoint p = line->Vertex(n);
                    if (n > line->First && p.x == line->Vertex(n - 1).x && p.y == line->Vertex(n - 1).y) continue;
                    double e = 0, north = 0;
                    ASSERT_TRUE(exact >> e >> north) << "python gave " << count << " vertices";
                    ++count;
                    worst =
                        std::max({worst, std::fabs(p.x + Doc().Origin.X - e), std::fabs(p.y + Doc().Origin.Y - north)});
                }
        EXPECT_GT(count, 1900u);
        EXPECT_LE(worst, 0.001);

        // The saved file: its two decimals hold every vertex, and the view the window showed,
        // within a millimetre of the nearest centimetre.
        std::istringstream compared(test::RunCapture("/usr/bin/python3 " + script + " compare " + systems + "'" +
                                                     (Demo() / c.converted).string() + "' " + view));
        size_t saved = 0;
        std::string off, boxOff;
        ASSERT_TRUE(compared >> saved >> off >> boxOff);
        EXPECT_EQ(saved, count);
        EXPECT_LE(std::stod(off), 0.006);
        EXPECT_LE(std::stod(boxOff), 0.006);
    }
}

} // namespace
} // namespace qm
