// The cadastral exchange reader over a generated file of version 4.00: 50 000 parcels in a
// grid of 250 x 200 cells of 20 x 20 m, every side a line of 24 vertices, each parcel
// with its IMOTI, PERSONS and PRAVA rows (about 60 MB). The reading into a map without
// tables (a document without a folder) and the whole import with the territory's tables are
// given as MB/s and as a ratio to a pass that only splits the same bytes into lines; the
// peak resident memory after the reading is given per MB of the file.
#include "cadastre/cadfile/cadimport.h"
#include "cadastre/cadfile/cadreader.h"
#include "core/messagedialogs.h"
#include "db/tables/dbfcache.h"
#include "map/cadastre/afilec.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qm;
namespace fs = std::filesystem;

// The grid gives 200 x 250 = 50 000 parcels and 201 x 250 + 200 x 251 = 50 250 + 50 200 = 100 450
// side lines. The line numbers and parcel identifiers below are computed from these two constants,
// so changing either keeps the references consistent but alters the size of the file.
constexpr int Rows = 200, Cols = 250;

std::string Generate() {
    std::string out;
    out.reserve(64u << 20);
    char buffer[256];
    out +=
        "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nREFERENCE 4700000.00 8500000.00\r\nEND_HEADER\r\nLAYER CADASTER\r\n";
    // Horizontal sides h(r, c) from (c, r) to (c + 1, r), then vertical ones v(r, c).
    auto hNumber = [](int r, int c) { return 1 + r * Cols + c; };
    // The vertical sides are numbered straight after the 50 250 horizontal ones: v(0, 0) is 50251
    // and v(199, 250) is 100450, so the two ranges do not overlap. A row has Cols + 1 vertical
    // sides, hence the different stride.
    auto vNumber = [](int r, int c) { return 1 + (Rows + 1) * Cols + r * (Cols + 1) + c; };
    // Writes the line's header and then its 24 points on a single text line, parted by semicolons.
    // Dividing by 23 puts point 0 on the start and point 23 exactly on the end, so sides meeting
    // at a corner print identical coordinates there. Each point is printed y first and then x, the
    // reverse of the parameters. The shared buffer is copied to the output before it is filled
    // again.
    auto side = [&](int number, double x1, double y1, double x2, double y2) {
        std::snprintf(buffer, sizeof buffer, "L 146 %d 0 0 0\r\n", number);
        out += buffer;
        for (int i = 0; i <= 23; ++i) {
            const double t = i / 23.0;
            std::snprintf(buffer, sizeof buffer, "%d %.2f %.2f%s", i, y1 + (y2 - y1) * t, x1 + (x2 - x1) * t,
                          i == 23 ? "\r\n" : ";");
            out += buffer;
        }
    };
    // One row more than the grid has cells, to close its far edge. A side between two cells is
    // written once and both parcels refer to it by number.
    for (int r = 0; r <= Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            side(hNumber(r, c), c * 20.0, r * 20.0, (c + 1) * 20.0, r * 20.0);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c <= Cols; ++c)
            side(vNumber(r, c), c * 20.0, r * 20.0, c * 20.0, (r + 1) * 20.0);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            // The number is split into an identifier of two parts without padding: 1 gives 1.1,
            // 9999 gives 1.9999, 10000 gives 2.0 and 50000 gives 6.0. Different numbers give
            // different pairs. The POZEMLIMOTI and PRAVA rows repeat this expression, and must,
            // for their IDENT to match the parcel on the map.
            const int p = r * Cols + c + 1;
            std::snprintf(buffer, sizeof buffer, "C 1 %d.%d %.2f %.2f 1\r\n%d %d %d %d\r\n", 1 + p / 10000, p % 10000,
                          r * 20.0 + 10, c * 20.0 + 10, hNumber(r, c), vNumber(r, c + 1), hNumber(r + 1, c),
                          vNumber(r, c));
            out += buffer;
        }
    out += "END_LAYER\r\nTABLE POZEMLIMOTI\r\n";
    // The values of a D row go by position, so each row below has to follow this list of 21
    // fields. The comma that ends the row stands for an empty END_DATE.
    for (const char* f :
         {"IDENT C 20 0",   "VIDT S 1 0",      "NTP S 4 0",      "VIDTOLD S 1 0",  "NTPOLD S 4 0",   "NOMER1 C 10 0",
          "VIDS S 2 0",     "ZACON S 2 0",     "CODZAP S 4 0",   "MESTNOST S 4 0", "PARTIDA C 20 0", "ADDRCODE L 10 0",
          "KVARTAL C 10 0", "PARCEL C 10 0",   "GODCAD N 4 0",   "GODREG N 4 0",   "KAT S 2 0",      "NVAST S 1 0",
          "VAVOD B 1 0",    "BEG_DATE D 10 0", "END_DATE D 10 0"})
        out += std::string("F ") + f + "\r\n";
    for (int p = 1; p <= Rows * Cols; ++p) {
        std::snprintf(buffer, sizeof buffer,
                      "D \"%d.%d\",2,1000,0,0,\"\",1,0,0,0,\"P%d\",0,\"\",\"\",1990,1995,3,1,1,01.01.2000,\r\n",
                      1 + p / 10000, p % 10000, p);
        out += buffer;
    }
    out += "END_TABLE\r\nTABLE PERSONS\r\n";
    for (const char* f : {"PERSON C 13 0", "NAME C 45 0", "NSTATE C 2 0", "ADDRCODE L 10 0", "ADDR C 50 0",
                          "SPERSON C 10 0", "FIRMREG C 50 0", "BEG_DATE D 10 0", "END_DATE D 10 0", "ADDRET C 4 0",
                          "ADDRAP C 4 0", "FLAG B 1 0", "SUBTYPE S 1 0"})
        out += std::string("F ") + f + "\r\n";
    // The person's number is padded to ten digits in the same way in the PRAVA rows, so parcel p
    // belongs to person p. The two commas after the three empty strings leave both dates without a
    // value.
    for (int p = 1; p <= Rows * Cols; ++p) {
        std::snprintf(buffer, sizeof buffer, "D \"%010d\",\"Person %d\",\"BG\",0,\"\",\"\",\"\",,,\"\",\"\",0,1\r\n", p,
                      p);
        out += buffer;
    }
    out += "END_TABLE\r\nTABLE PRAVA\r\n";
    for (const char* f : {"IDENT C 20 0", "DOCCOD L 10 0", "PERSON C 13 0", "PLDOC N 11 3", "PTYPE S 2 0",
                          "SROK D 10 0", "DOCID1 S 3 0", "DOCID2 N 8 3", "DOCIDENT C 30 0", "DOP B 1 0",
                          "BEG_DATE D 10 0", "END_DATE D 10 0", "VIDS S 2 0", "PRAVOVID S 2 0", "END_TIME T 5 0"})
        out += std::string("F ") + f + "\r\n";
    // Each right joins the parcel and the person of the same p. Empty positions stand for PTYPE,
    // SROK, END_DATE and END_TIME, which keeps the row at the 15 fields declared above.
    for (int p = 1; p <= Rows * Cols; ++p) {
        std::snprintf(buffer, sizeof buffer, "D \"%d.%d\",0,\"%010d\",400.000,,,1,1.000,\"\",0,01.01.2000,,1,1,\r\n",
                      1 + p / 10000, p % 10000, p);
        out += buffer;
    }
    out += "END_TABLE\r\n";
    return out;
}

// Builds the text on the first call and keeps it for the whole run, so the benchmarks work on the
// same bytes. The first call also gives line type 70 the code 146, the code the generated L lines
// carry; that change to the shared nomenclature stays in force for the readers that follow.
const std::string& Data() {
    static const std::string data = [] {
        Nom().LineTypes[70].ZemCode = 146; // the parcel boundary
        return Generate();
    }();
    return data;
}

// Counts line feeds only: a carriage return stays part of its line, and a tail without a line feed
// would not be counted. The generated text ends with a line break, so nothing of it is left out.
size_t SplitLines(const std::string& bytes) {
    size_t lines = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const void* nl = std::memchr(p, '\n', size_t(end - p));
        if (!nl) break;
        p = static_cast<const char*>(nl) + 1;
        ++lines;
    }
    return lines;
}

// Mean time of one splitting pass over five, the divisor of the x_split counters. The summed count
// goes to DoNotOptimize so that the passes cannot be dropped as unused work.
double SplitSeconds() {
    const auto start = std::chrono::steady_clock::now();
    size_t lines = 0;
    for (int i = 0; i < 5; ++i)
        lines += SplitLines(Data());
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
}

// Linux gives ru_maxrss in kilobytes, so the result is in units of 1024 KB. It is the highest
// value since the process started and does not fall when memory is freed, so a difference of two
// calls shows only growth beyond the earlier peak.
double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_SplitLines(benchmark::State& state) {
    Data(); // generated before the clock runs
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLines(Data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().size()));
    state.counters["MB"] = double(Data().size()) / 1e6;
}

// The reader gets the text from memory and fills a fresh document in each iteration. The inner
// clock leaves out making and destroying the document and feeds x_split, while the library's own
// time covers the whole loop body. The peak is taken before the loop, after the text exists, so
// the text itself is not charged to the reader.
void BM_ReadCadMapOnly(benchmark::State& state) {
    const double split = SplitSeconds();
    const double before = PeakMb();
    double seconds = 0;
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    for (auto _ : state) {
        tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
        const auto start = std::chrono::steady_clock::now();
        TinCadfile reader(TinCadfile::Variant::ByExt, "bench.cad", Data(), true, nullptr, &doc);
        reader.Silent = true;
        // The blocks are read only if the text opened. SkipWithError does not leave the loop body;
        // the lines after it still run and the loop ends at its next check.
        if (!reader.OpenText().ok() || !reader.ReadBlocks()) state.SkipWithError("read failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().size()));
    state.counters["x_split"] = seconds / double(state.iterations()) / split;
    state.counters["peak_MB_per_file_MB"] = (PeakMb() - before) / (double(Data().size()) / 1e6);
}

// Does the import from a real file, in a folder named by the process number so that two runs at
// once do not share it. Writing the file and measuring the split pass happen before the loop and
// stay out of the time.
void BM_ImportWithTables(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("qm-bench-cad-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "bench.cad";
    {
        // The file is closed before the import opens it by name; until then part of the bytes may
        // still sit in the stream's buffer.
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(Data().data(), 1, Data().size(), out);
        std::fclose(out);
    }
    // Set up once, ahead of the first ImportCad. The cache is freed after the loop, when the last
    // document has already been destroyed, and the folder is removed after that.
    MakeDbfCache();
    InstallCadMapFile();
    InstallCadImport();
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    const double split = SplitSeconds();
    double seconds = 0;
    for (auto _ : state) {
        tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
        const auto start = std::chrono::steady_clock::now();
        if (!doc.ImportCad(file.string(), nullptr, false, 0).ok()) state.SkipWithError("import failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().size()));
    state.counters["x_split"] = seconds / double(state.iterations()) / split;
    FreeDbfCache();
    fs::remove_all(folder);
}

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
// A single iteration, so the peak memory describes one reading. It is registered ahead of the
// import, whose own peak would otherwise already be in the figure it starts from.
BENCHMARK(BM_ReadCadMapOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
// The folder is not emptied between iterations; with one iteration the import does not run over
// what a previous one left there.
BENCHMARK(BM_ImportWithTables)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
