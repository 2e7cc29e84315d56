// Shapefile exchange against GDAL as the peer (the ogr2ogr program, run as a process, so its
// start-up of some tens of milliseconds is part of its figure):
// - writing 20 000 sub-compartments (squares of 100 m with 40 vertices each, stand-type
//   attributes without tables) beside ogr2ogr writing the same polygons from GeoJSON;
// - reading a Shapefile of 1 000 000 vertices (1 000 polygons of 1 000) into a map beside
//   ogr2ogr -f Memory reading it.
// The ratio is ours / peer per run; the peers are skipped when ogr2ogr is not installed.
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/shp/shpreader.h"
#include "mapio/shp/shpwriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace qm;
namespace fs = std::filesystem;

// Times this program's Shapefile export and import, and the same jobs done by ogr2ogr on matching
// geometry. MakeDocument and the GeoJSON writer lay out the same 20 000 squares with the same
// numbering, one as map objects, the other as text; BigShapefile makes the one file that both
// readers open. Inputs are built before the timing loops, so their cost stays out of the figures.
// Everything written goes into the folder that Folder() creates on first use and that is removed
// at program exit.
constexpr int Pods = 20000;

// The run's folder, removed with everything in it when the program ends.
struct tbenchfolder {
    // The process id in the name keeps two runs at the same time from sharing, and then deleting,
    // one folder.
    fs::path path = fs::temp_directory_path() / ("qm-bench-exchange-" + std::to_string(::getpid()));
    tbenchfolder() { fs::create_directories(path); }
    ~tbenchfolder() {
        std::error_code ec;
        // The error_code overload does not throw on a file system error; an exception leaving a
        // destructor would end the program.
        fs::remove_all(path, ec);
    }
};

fs::path Folder() {
    static const tbenchfolder folder;
    return folder.path;
}

bool HaveOgr2ogr() {
    return std::system("command -v ogr2ogr >/dev/null 2>&1") == 0;
}

// 200 x 100 squares, ten sub-compartments to a compartment, each ring one closed line.
std::unique_ptr<tafile> MakeDocument() {
    auto doc = std::make_unique<tafile>(nullptr);
    doc->Origin.X = 400000;
    doc->Origin.Y = 4700000;
    doc->CoordSystem = 9;
    for (int i = 0; i < Pods; ++i) {
        // Squares fill rows of 200: i = 399 is column 199 of row 1, so x0 = 19900 and y0 = 100.
        // Coordinates are kept small by leaving the large part in Origin, as float has only about
        // seven digits.
        const float x0 = float(i % 200) * 100, y0 = float(i / 200) * 100;
        auto* line = new tline(doc->Points.get(), 2);
        // First is the count before the points are added and Last the count less one after them,
        // so the line covers one unbroken run of indices: 0 to 40 for the first square. No other
        // points may be added in between.
        line->First = doc->Points->Count();
        for (int k = 0; k < 40; ++k) {
            // Ten vertices to a side, corner included: k = 13 is side 1, step 3, which gives (x0 +
            // 100, y0 + 30).
            const int side = k / 10, step = k % 10;
            const float t = float(step) * 10;
            const float x = side == 0 ? x0 + t : side == 1 ? x0 + 100 : side == 2 ? x0 + 100 - t : x0;
            const float y = side == 0 ? y0 : side == 1 ? y0 + t : side == 2 ? y0 + 100 : y0 + 100 - t;
            doc->Points->AddPoint(x, y);
        }
        // Repeats the first corner to close the ring, 41 points for 40 distinct vertices.
        doc->Points->AddPoint(x0, y0);
        line->Last = doc->Points->Count() - 1;
        line->CalcBounds();
        doc->InsertLine(line, 2);
        const std::string otdelNo = std::to_string(i / 10 + 1);
        totdel* otdel = nullptr;
        // Ten squares in a row share a number (i = 0 to 9 give "1", i = 19999 gives "2000"), so
        // the compartment is made for the first and found for the other nine.
        if (!doc->FindOtdel(otdelNo, otdel)) otdel = doc->NewOtdel(otdelNo);
        auto* contour = new tcontour;
        contour->Name = std::to_string(i % 10 + 1);
        contour->AddLine(line, true);
        contour->LabelX = x0 + 50;
        contour->LabelY = y0 + 50;
        contour->CalcBounds();
        doc->InsertPodInOtdel(otdel, contour);
    }
    return doc;
}

void BM_ShpExport20000(benchmark::State& state) {
    const std::unique_ptr<tafile> doc = MakeDocument();
    const std::string base = (Folder() / "ours").string();
    for (auto _ : state) {
        tshpo writer;
        writer.InitNas(base, true, false, doc.get());
        if (!writer.Run().ok()) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * Pods);
}
BENCHMARK(BM_ShpExport20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ogr2ogrGeoJsonToShp20000(benchmark::State& state) {
    if (!HaveOgr2ogr()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const fs::path json = Folder() / "pods.geojson";
    {
        std::ofstream out(json);
        // With the default six digits 4700010 would come out as 4.70001e+06; twelve print it in
        // full.
        out.precision(12);
        out << "{\"type\":\"FeatureCollection\",\"features\":[";
        for (int i = 0; i < Pods; ++i) {
            const double x0 = 400000 + (i % 200) * 100.0, y0 = 4700000 + (i / 200) * 100.0;
            out << (i ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"OTDEL\":\"" << i / 10 + 1
                << "\",\"POD\":\"" << i % 10 + 1 << "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
            // k = 40 wraps to corner 0 through k % 40, since a GeoJSON ring must end on its first
            // position.
            for (int k = 0; k <= 40; ++k) {
                const int side = (k % 40) / 10, step = (k % 40) % 10;
                const double t = step * 10.0;
                const double x = side == 0 ? x0 + t : side == 1 ? x0 + 100 : side == 2 ? x0 + 100 - t : x0;
                const double y = side == 0 ? y0 : side == 1 ? y0 + t : side == 2 ? y0 + 100 : y0 + 100 - t;
                out << (k ? "," : "") << "[" << x << "," << y << "]";
            }
            out << "]]}}";
        }
        out << "]}";
    }
    // Each iteration writes the same peer.shp, hence -overwrite. The figure includes parsing the
    // GeoJSON.
    const std::string command = "ogr2ogr -overwrite -f 'ESRI Shapefile' '" + (Folder() / "peer.shp").string() + "' '" +
                                json.string() + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    state.SetItemsProcessed(state.iterations() * Pods);
}
// The work happens in a child process, whose processor time is not counted as this one's, so wall
// time is used here and for our side too.
BENCHMARK(BM_Ogr2ogrGeoJsonToShp20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 000 polygons of 1 000 vertices, written once.
std::string BigShapefile() {
    const fs::path shp = Folder() / "big.shp";
    // Both reading benchmarks ask for this file, and the library may call each several times; only
    // the first request builds it.
    if (!fs::exists(shp)) {
        tshpbuilder builder;
        for (int p = 0; p < 1000; ++p) {
            tdring ring;
            // Centres stand 1000 m apart, 40 to a row, and the radius is 400 m, so neighbours
            // never touch. p = 999 is column 39, row 24.
            const double cx = 400000 + (p % 40) * 1000.0, cy = 4700000 + (p / 40) * 1000.0;
            for (int k = 0; k < 999; ++k) {
                // The negative angle makes the ring run clockwise, the direction a Shapefile
                // expects of an outer ring. k stops at 998 because 999 would give the first point
                // again.
                const double a = -2 * M_PI * k / 999;
                ring.push_back({cx + 400 * std::cos(a), cy + 400 * std::sin(a)});
            }
            builder.AddPolygon({ring});
        }
        std::ofstream(shp, std::ios::binary) << builder.Shp();
        std::ofstream(Folder() / "big.shx", std::ios::binary) << builder.Shx();
        // One row for each of the 1 000 polygons, as a Shapefile pairs shapes and table rows by
        // position.
        std::ofstream(Folder() / "big.dbf", std::ios::binary)
            << BuildCharDbf({{"ID", 'C', 4, 0}}, std::vector<std::vector<std::string>>(1000, {"1"}), 0x57);
    }
    return shp.string();
}

void BM_ShpImport1MVertices(benchmark::State& state) {
    const std::string shp = BigShapefile();
    for (auto _ : state) {
        // A fresh document for each iteration keeps imports from piling up; making and destroying
        // it is part of the measured time.
        tafile doc(nullptr);
        doc.CoordSystem = 9;
        tshpimport options;
        options.ShpSystem = 9;
        options.ContourLineType = 7;
        if (!ImportShapefile(doc, shp, 1000, options).ok()) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ShpImport1MVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ogr2ogrShpToMemory1MVertices(benchmark::State& state) {
    if (!HaveOgr2ogr()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    // The Memory driver writes no file, so the peer, like our import, ends with the data in
    // memory.
    const std::string command = "ogr2ogr -f Memory mem '" + BigShapefile() + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Ogr2ogrShpToMemory1MVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
