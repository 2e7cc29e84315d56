// bench_plainlines <folder> [size]: writes the data of the full-redraw benchmark into the
// folder: "PLAIN200K.A" (the forest map the window opens), "plainlines.csv" (the same lines
// as WKT, which bench/plainlines_data.sh turns into a GeoPackage) and "plainlines.extent"
// (xmin ymin xmax ymax of the lines, absolute metres, for gdal_rasterize -te). A size of 16
// writes sixteen times the lines over a sixteen times larger extent, as "PLAIN3200K.A",
// "plainlines16.csv" and "plainlines16.extent".
#include "bench/plainlines.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    using namespace qm;
    const int32_t size = argc == 3 ? std::atoi(argv[2]) : 1;
    if (argc < 2 || argc > 3 || size < 1 || size > 64) {
        std::fprintf(stderr, "usage: bench_plainlines <folder> [size 1..64]\n");
        return 2;
    }
    InitCodePages();
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const int32_t count = bench::PlainLineCount * size;
    std::unique_ptr<tafile> doc = bench::MakePlainLines(count, size);
    const std::string map = "PLAIN" + std::to_string(count / 1000) + "K.A";
    const std::string stem = size == 1 ? "plainlines" : "plainlines" + std::to_string(size);
    const Result<tmapfilereport> saved = SaveToFile(*doc, (folder / map).string());
    if (!saved.ok()) {
        std::fprintf(stderr, "bench_plainlines: %s\n", Win1251ToUtf8(saved.status().message()).c_str());
        return 1;
    }
    std::ofstream(folder / (stem + ".csv"), std::ios::binary) << bench::PlainLinesCsv(*doc);
    std::ofstream(folder / (stem + ".extent"))
        << std::fixed << bench::PlainLinesOriginX << " " << bench::PlainLinesOriginY << " "
        << bench::PlainLinesOriginX + doc->Bounds.Right << " " << bench::PlainLinesOriginY + doc->Bounds.Bottom << "\n";
    std::printf("bench_plainlines: %d lines in %s\n", doc->LineCount(), folder.c_str());
    return 0;
}
