// The cadastral map file: writing and reading a generated map of 200 900 lines and 50 000
// parcels (a grid of 250 x 200 parcels of 40 m, each side two lines of three vertices),
// with 10 000 texts, 5 000 signs and 20 000 survey points; opening it from a file (its
// territory's tables made beside it on the first run); and the heap a read map takes per
// byte of its file.
#include "core/engine.h"
#include "core/pointregistry.h"
#include "db/tables/dbfcache.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Generates one cadastral map and times writing it, reading it back from memory and opening it
// from disk. The map is built once, on first use, and kept in three forms: the document for the
// writer, its bytes for the reader and a file in a temporary folder for the opener. Lines are made
// first, side by side along the grid, and parcels then refer to them, so neighbouring parcels
// share their common side. Each read or open fills a fresh document of the same extent, whose
// release is left out of the timing.
constexpr int kColumns = 250, kRows = 200;
constexpr float kCell = 40;

std::unique_ptr<tafilec> NewDoc() {
    return std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, kColumns * kCell, kRows * kCell});
}

// Two lines from a to b, meeting in the middle; each has three vertices.
void Side(tafilec& doc, std::vector<tline*>& tails, float ax, float ay, float bx, float by, tline* out[2]) {
    const float mx = (ax + bx) / 2, my = (ay + by) / 2;
    // A side from (0,0) to (40,0) gives one line from (0,0) to (20,0) and another from (20,0) to
    // (40,0). The meeting point is stored twice, once for each line.
    const float ends[3][2] = {{ax, ay}, {mx, my}, {bx, by}};
    for (int half = 0; half < 2; ++half) {
        const auto type = static_cast<uint8_t>(5 + (tails.size() + half) % 3);
        auto* line = new tline(doc.Points.get(), type);
        line->Type = type;
        const float x1 = ends[half][0], y1 = ends[half][1], x2 = ends[half + 1][0], y2 = ends[half + 1][1];
        // The three points are added one after another, so First to Last is an unbroken run of
        // indices. The middle one lies a quarter unit off in x and y, as in (0,0), (10.25,0.25),
        // (20,0).
        line->First = doc.Points->AddPoint(x1, y1);
        doc.Points->AddPoint((x1 + x2) / 2 + 0.25f, (y1 + y2) / 2 + 0.25f);
        line->Last = doc.Points->AddPoint(x2, y2);
        // Appends to the document's chain of this type without walking it. An empty tail must mean
        // an empty chain, so the same tails have to be passed for all sides of a document.
        if (tails[type])
            tails[type]->Next = line;
        else
            doc.LineChains[type] = line;
        tails[type] = line;
        // The halves are returned in order from a to b; the parcels rely on this when they walk a
        // side backwards.
        out[half] = line;
    }
}

std::unique_ptr<tafilec> MakeMap() {
    auto doc = NewDoc();
    // The origin is kept apart from the point coordinates, which start at 0. A float near 8420000
    // steps by whole units and would lose the quarter unit that bends the lines.
    doc->OriginX = 8420000;
    doc->OriginY = 4650000;
    doc->SelectZeml("44149");
    std::vector<tline*> tails(LineTypeCount, nullptr);
    // Horizontal sides [row 0..kRows][column], vertical sides [row][column 0..kColumns].
    std::vector<std::array<tline*, 2>> across((kRows + 1) * kColumns), up(kRows * (kColumns + 1));
    // 201 x 250 horizontal and 200 x 251 vertical sides make 100 450, or 200 900 lines at two
    // each.
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            Side(*doc, tails, float(c) * kCell, float(r) * kCell, float(c + 1) * kCell, float(r) * kCell,
                 across[r * kColumns + c].data());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            Side(*doc, tails, float(c) * kCell, float(r) * kCell, float(c) * kCell, float(r + 1) * kCell,
                 up[r * (kColumns + 1) + c].data());
    int32_t n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto* parcel = new tcadcontour;
            parcel->Name = std::to_string(1000000 + int64_t(n++) * 100);
            // Pads the name on the left to ten characters. The numbers run from 1000000 to
            // 5999900, so three spaces are added; a name longer than ten would make the unsigned
            // difference wrap.
            parcel->Name.insert(0, 10 - parcel->Name.size(), ' ');
            parcel->LabelX = float(c) * kCell + kCell / 2;
            parcel->LabelY = float(r) * kCell + kCell / 2;
            const auto& south = across[r * kColumns + c];
            // Vertical sides have one more column than parcels, hence the stride of kColumns + 1.
            // This parcel's east side is the west side of the next one.
            const auto& east = up[r * (kColumns + 1) + c + 1];
            const auto& north = across[(r + 1) * kColumns + c];
            const auto& west = up[r * (kColumns + 1) + c];
            // The references form one closed walk. The first parcel goes (0,0), (40,0), (40,40),
            // (0,40) and back. North and west were built in the opposite direction, so they are
            // taken reversed, second half first; another order would break the walk.
            parcel->AddLine(south[0], true);
            parcel->AddLine(south[1], true);
            parcel->AddLine(east[0], true);
            parcel->AddLine(east[1], true);
            parcel->AddLine(north[1], false);
            parcel->AddLine(north[0], false);
            parcel->AddLine(west[1], false);
            parcel->AddLine(west[0], false);
            doc->InsertContour(1, parcel);
        }
    for (int i = 0; i < 10000; ++i) {
        auto* text = new ttext(20);
        text->Text = "parcel " + std::to_string(i);
        // Column and row come from the remainder and the integer quotient, one text per cell:
        // number 251 is in column 1, row 1, at (45,45).
        text->X = float(i % kColumns) * kCell + 5;
        text->Y = float(i / kColumns) * kCell + 5;
        doc->InsertText(text, 20);
    }
    for (int i = 0; i < 5000; ++i) {
        auto* sign = new tuz(10);
        sign->X = float(i % kColumns) * kCell + 30;
        sign->Y = float(i / kColumns) * kCell + 30;
        doc->InsertUz(sign, 10);
    }
    for (int i = 0; i < 20000; ++i) {
        auto* point = new tpnt(6);
        // Survey points sit on the grid corners, where parcels meet, and fill the first 80 rows.
        point->X = float(i % kColumns) * kCell;
        point->Y = float(i / kColumns) * kCell;
        point->Number = std::to_string(i + 1);
        doc->InsertPoint(point, 6);
    }
    return doc;
}

struct tbenchdata {
    std::unique_ptr<tafilec> doc;
    std::string bytes;
    std::filesystem::path folder;
};

// Built by the first benchmark that asks, and shared by the rest. The callers fetch it before
// their loops, so making the map and its file is not timed.
tbenchdata& Data() {
    static tbenchdata data = [] {
        ResetEngine();
        MakeDbfCache();
        tbenchdata d;
        d.doc = MakeMap();
        d.bytes = WriteCadMap(*d.doc);
        // The process id keeps the folders of simultaneous runs apart.
        d.folder = std::filesystem::temp_directory_path() / ("qm-cadmap-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d.folder);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a benchmark opens it.
        std::ofstream(d.folder / "cad.A", std::ios::binary) << d.bytes;
        return d;
    }();
    return data;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately are counted only in hblkhd; without it a big array
    // could be missed.
    return info.uordblks + info.hblkhd;
}

void BM_WriteCadMap(benchmark::State& state) {
    tbenchdata& data = Data();
    for (auto _ : state) {
        std::string bytes = WriteCadMap(*data.doc);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["MB"] = double(data.bytes.size()) / 1e6;
}

void BM_ReadCadMap(benchmark::State& state) {
    tbenchdata& data = Data();
    tcadreadoptions options;
    options.FileName = "cad.A";
    double heapPerByte = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto doc = NewDoc();
        const tcadmapresult result = ReadCadMap(*doc, data.bytes, options);
        // The first reading was taken before the document was made and this one while it is alive,
        // so the difference covers the whole document. The value of the last pass is reported.
        heapPerByte = double(HeapInUse() - before) / double(data.bytes.size());
        if (!result.Ok) state.SkipWithError("read failed");
        // Freeing the document is kept out of the read time, yet happens before the next pass
        // takes its starting heap size.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["heap_per_file_byte"] = heapPerByte;
}

// From the file: its bytes, the reading, the territory's tables and the map's settings.
void BM_OpenCadMapFile(benchmark::State& state) {
    tbenchdata& data = Data();
    const std::string file = (data.folder / "cad.A").string();
    for (auto _ : state) {
        auto doc = NewDoc();
        const tcadmapresult result = LoadCadMap(*doc, file, nullptr);
        if (!result.Ok) state.SkipWithError("open failed");
        state.PauseTiming();
        doc->SettingsKnown = false; // leaves the folder as it was
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
}

BENCHMARK(BM_WriteCadMap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadCadMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCadMapFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
