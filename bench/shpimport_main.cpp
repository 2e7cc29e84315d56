// bench_shpimport: the Shapefile import of about 1 000 000 vertices, for bench/shpimport_peer.sh,
// and the map of 40 000 imported polygons whose redraw bench/redraw_shp40k.sh measures.
//   bench_shpimport make <folder>         writes SHP1M.shp, .shx and .dbf there (a fixed seed)
//   bench_shpimport make40k <folder>      writes SHP40K.shp, .shx and .dbf there (a fixed seed)
//   bench_shpimport <file.shp>            imports the file into a new map as the import command
//                                         does: header, record count from the ".shx", the
//                                         attribute rows read for the dialog's grid, the reference
//                                         point from the box, then the import itself
//   bench_shpimport memory <file.shp> [n] the same from the three files' bytes in memory, n times
//                                         (default 5) into a new map each; prints every processor
//                                         time and their median in milliseconds
//   bench_shpimport save <file.shp> <map> imports the file into a new map and saves it, its view
//                                         (LASTBOX) the whole map, and writes the Shapefile's box
//                                         (xmin ymin xmax ymax) beside it as <map>.extent
//
// The data: polygons in a grid of square cells, each side cut into steps whose points lie up to
// 1.5 m off the straight side, so that two neighbours share every point of their common side
// exactly (the merges of coincident vertices are part of the work). SHP1M: 1 000 polygons in a
// 40 x 25 grid of 1 km cells, 250 steps of 4 m a side; each ring has 1 000 distinct points and
// its closing one: 1 001 000 vertices. SHP40K: 40 000 polygons in a 250 x 160 grid of 100 m
// cells, 10 steps of 10 m a side (41 vertices a ring), like the sub-compartments of a large
// forest map.
#include "core/codepage.h"
#include "core/pointregistry.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/shp/shpreader.h"
#include "mapio/shp/shpwriter.h"
#include "platform/dbase/dbftable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <time.h>

namespace {

using namespace qm;
namespace fs = std::filesystem;

constexpr double East0 = 400000, North0 = 4700000;

struct tgrid {
    const char* Name; // of the files, without the extension
    int CellsX, CellsY, Steps;
    double Cell;
};

constexpr tgrid Grid1M{"SHP1M", 40, 25, 250, 1000}, Grid40K{"SHP40K", 250, 160, 10, 100};

int Make(const fs::path& folder, const tgrid& grid) {
    const int CellsX = grid.CellsX, CellsY = grid.CellsY, Steps = grid.Steps;
    const double Cell = grid.Cell, Step = Cell / Steps;
    // Offsets across the grid lines: rows[j][i] for the horizontal line y = j, columns[i][j]
    // for the vertical line x = i; none at the grid's corners.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> off(-1.5, 1.5);
    const auto offsets = [&](int lines, int along) {
        std::vector<std::vector<double>> o(static_cast<size_t>(lines), std::vector<double>(static_cast<size_t>(along)));
        for (auto& line : o)
            for (size_t k = 0; k < line.size(); ++k)
                line[k] = k % size_t(Steps) ? std::round(off(rng) * 100) / 100 : 0;
        return o;
    };
    const auto rows = offsets(CellsY + 1, CellsX * Steps);
    const auto columns = offsets(CellsX + 1, CellsY * Steps);
    const auto onRow = [&](int j, int at) {
        return tdpoint{East0 + at * Step, North0 + j * Cell + rows[size_t(j)][size_t(at)]};
    };
    const auto onColumn = [&](int i, int at) {
        return tdpoint{East0 + i * Cell + columns[size_t(i)][size_t(at)], North0 + at * Step};
    };
    tshpbuilder builder;
    std::vector<std::vector<std::string>> attributes;
    for (int j = 0; j < CellsY; ++j)
        for (int i = 0; i < CellsX; ++i) {
            tdring ring;
            for (int k = 0; k < Steps; ++k)
                ring.push_back(onRow(j, i * Steps + k));
            for (int k = 0; k < Steps; ++k)
                ring.push_back(onColumn(i + 1, j * Steps + k));
            for (int k = Steps; k > 0; --k)
                ring.push_back(onRow(j + 1, i * Steps + k));
            for (int k = Steps; k > 0; --k)
                ring.push_back(onColumn(i, j * Steps + k));
            builder.AddPolygon({ring});
            attributes.push_back({std::to_string(j * CellsX / 10 + i / 10 + 1), std::to_string(i % 10 + 1)});
        }
    fs::create_directories(folder);
    const fs::path shp = folder / (std::string(grid.Name) + ".shp");
    std::ofstream(shp, std::ios::binary) << builder.Shp();
    std::ofstream(fs::path(shp).replace_extension(".shx"), std::ios::binary) << builder.Shx();
    std::ofstream(fs::path(shp).replace_extension(".dbf"), std::ios::binary)
        << BuildCharDbf({{"OTDEL", 'C', 4, 0}, {"POD", 'C', 3, 0}}, attributes, 0x57);
    std::printf("%s: %d polygons, %d vertices\n", shp.c_str(), builder.Count(), builder.Count() * (4 * Steps + 1));
    return 0;
}

// The file's bytes, at most limit of them.
std::string ReadAll(const fs::path& path, size_t limit = std::string::npos) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (!in) return bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(std::min(static_cast<size_t>(in.tellg()), limit));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

struct tfiles {
    std::string shp, shx, dbf; // bytes
};

// The attribute rows as the import dialog lists them.
size_t ReadRows(DbfTable& table) {
    size_t cells = 0;
    for (table.First(); !table.Eof(); table.Next())
        for (int i = 0; i < table.FieldCount(); ++i)
            cells += DbfTextToAnsi(table.GetString(i), tdbfcodepage::Win1251).size();
    return cells;
}

// What the import command does after the file is chosen. shp holds the main file's bytes,
// or only its header when path names the file to import.
Result<tshpimportresult> Import(tafile& doc, const std::string& path, const tfiles& files) {
    Result<tshpheader> header = ParseShpHeader(files.shp, path);
    if (!header.ok()) return header.status();
    Result<int32_t> count = ShxRecordCount(files.shx, path);
    if (!count.ok()) return count.status();
    DbfTable table;
    const Status opened = path.empty()
                              ? table.OpenBytes(std::vector<uint8_t>(files.dbf.begin(), files.dbf.end()), "dbf")
                              : table.Open(fs::path(path).replace_extension(".dbf"), DbfOpenMode::ReadOnly);
    if (!opened.ok()) return opened;
    ReadRows(table);
    doc.CoordSystem = 9;
    tshpimport options;
    options.ShpSystem = 9;
    options.LineType = 2;
    options.ContourLineType = 2;
    const tdpoint origin = ShpImportOrigin(doc, options, header.value().Box);
    doc.Origin.X = origin.X;
    doc.Origin.Y = origin.Y;
    return path.empty() ? ImportShapeBytes(doc, files.shp, "memory.shp", count.value(), options)
                        : ImportShapefile(doc, path, count.value(), options);
}

int Report(const Result<tshpimportresult>& r, const tafile& doc) {
    if (!r.ok()) {
        std::fprintf(stderr, "bench_shpimport: %s\n", Win1251ToUtf8(r.status().message()).c_str());
        return 1;
    }
    // Page by page: finding each record by its number would cost more than a twentieth of
    // the import it reports on.
    int32_t own = 0;
    const tpointregistry& points = *doc.Points;
    for (int32_t first = 0; first < points.Count(); first += points.RecordsPerPage()) {
        const tpointrec* rec = &points.Rec(first);
        for (int32_t n = first, end = std::min(points.Count(), first + points.RecordsPerPage()); n < end; ++n, ++rec)
            own += rec->link < 0;
    }
    std::printf("%d records, %d lines, %d vertices, %d of their own\n", r.value().Records, r.value().Lines,
                doc.Points->Count(), own);
    return 0;
}

int WholeProcess(const std::string& shp) {
    // The dialog reads the header and the index; the import reads the main file itself.
    const tfiles files{ReadAll(shp, kShpHeaderSize), ReadAll(fs::path(shp).replace_extension(".shx")), {}};
    tafile doc(nullptr);
    return Report(Import(doc, shp, files), doc);
}

int FromMemory(const std::string& shp, int repeats) {
    const tfiles files{ReadAll(shp), ReadAll(fs::path(shp).replace_extension(".shx")),
                       ReadAll(fs::path(shp).replace_extension(".dbf"))};
    // Processor time, which a loaded machine disturbs less than the wall clock.
    const auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const double start = now();
        tafile doc(nullptr);
        const Result<tshpimportresult> r = Import(doc, {}, files);
        ms.push_back(now() - start);
        if (i + 1 < repeats) continue;
        if (const int failed = Report(r, doc)) return failed;
    }
    for (double t : ms)
        std::printf("import from memory: %.1f ms\n", t);
    std::sort(ms.begin(), ms.end());
    std::printf("median %.1f ms\n", ms[ms.size() / 2]);
    return 0;
}

int SaveImported(const std::string& shp, const std::string& map) {
    const tfiles files{ReadAll(shp, kShpHeaderSize), ReadAll(fs::path(shp).replace_extension(".shx")), {}};
    tafile doc(nullptr);
    const Result<tshpimportresult> r = Import(doc, shp, files);
    if (const int failed = Report(r, doc)) return failed;
    // The window zooms to the bounds the import leaves, as the import command does.
    doc.LastBox = doc.Bounds;
    const Result<tmapfilereport> saved = SaveToFile(doc, map);
    if (!saved.ok()) {
        std::fprintf(stderr, "bench_shpimport: %s\n", Win1251ToUtf8(saved.status().message()).c_str());
        return 1;
    }
    const Result<tshpheader> header = ParseShpHeader(files.shp, shp);
    if (!header.ok()) return 1;
    const auto& box = header.value().Box;
    std::ofstream(map + ".extent") << std::fixed << box.Xmin << ' ' << box.Ymin << ' ' << box.Xmax << ' ' << box.Ymax
                                   << '\n';
    std::printf("saved %s\n", map.c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    qm::InitCodePages();
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2], Grid1M);
    if (argc == 3 && std::strcmp(argv[1], "make40k") == 0) return Make(argv[2], Grid40K);
    if (argc == 4 && std::strcmp(argv[1], "save") == 0) return SaveImported(argv[2], argv[3]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "memory") == 0)
        return FromMemory(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 5);
    if (argc == 2) return WholeProcess(argv[1]);
    std::fprintf(
        stderr,
        "usage: bench_shpimport make|make40k <folder> | <file.shp> | memory <file.shp> [n] | save <file.shp> <map>\n");
    return 2;
}
