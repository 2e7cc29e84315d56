// bench_plainlines <folder>: writes the data of the full-redraw benchmark into the folder:
// "PLAIN200K.A" (the forest map the window opens), "plainlines.csv" (the same lines as
// WKT, which bench/plainlines_data.sh turns into a GeoPackage) and "plainlines.extent"
// (xmin ymin xmax ymax of the lines, absolute metres, for gdal_rasterize -te).
#include "bench/plainlines.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char* argv[]) {
    using namespace qm;
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_plainlines <folder>\n");
        return 2;
    }
    InitCodePages();
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::unique_ptr<tafile> doc = bench::MakePlainLines();
    const Result<tmapfilereport> saved = SaveToFile(*doc, (folder / "PLAIN200K.A").string());
    if (!saved.ok()) {
        std::fprintf(stderr, "bench_plainlines: %s\n", Win1251ToUtf8(saved.status().message()).c_str());
        return 1;
    }
    std::ofstream(folder / "plainlines.csv", std::ios::binary) << bench::PlainLinesCsv(*doc);
    std::ofstream(folder / "plainlines.extent")
        << std::fixed << bench::PlainLinesOriginX << " " << bench::PlainLinesOriginY << " "
        << bench::PlainLinesOriginX + bench::PlainLinesWidth << " "
        << bench::PlainLinesOriginY + bench::PlainLinesHeight << "\n";
    std::printf("bench_plainlines: %d lines in %s\n", doc->LineCount(), folder.c_str());
    return 0;
}
