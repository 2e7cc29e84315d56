// The forest map file: writing and reading a generated map of about 50 MB, beside a plain
// pass that only splits the same bytes into lines (the floor any text reader stands on) and
// a plain std::from_chars pass that parses every number of the same bytes. The read reports
// its time over each as x_split and x_fromchars (goal: x_fromchars <= 8).
#include "core/engine.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace qm;

int n_lines = 0;

// 4400 compartments of 10 sub-compartments, each a square of 4 lines of 12 vertices on a
// shared grid, plus texts and signs: about 50 MB of file.
std::unique_ptr<tafile> MakeMap() {
    auto doc = std::make_unique<tafile>(nullptr);
    doc->Origin.X = 8500000;
    doc->Origin.Y = 4600000;
    tpointregistry& points = *doc->Points;
    auto side = [&](float x1, float y1, float x2, float y2) {
        tline* line = nullptr;
        NewLine(line, &points);
        for (int i = 0; i <= 11; ++i) {
            const float t = float(i) / 11;
            const int32_t n = points.AddPoint(x1 + (x2 - x1) * t + (i % 2) * 0.37f, y1 + (y2 - y1) * t);
            if (i == 0) line->First = n;
            line->Last = n;
        }
        line->CalcBounds();
        doc->InsertLine(line, uint8_t(2 + (n_lines++ % 3)));
        return line;
    };
    for (int o = 0; o < 4400; ++o) {
        totdel* otdel = doc->NewOtdel(std::to_string(o + 1));
        for (int p = 0; p < 10; ++p) {
            const float x = float((o % 50) * 1000 + p * 100), y = float((o / 50) * 1000);
            tcontour* pod = nullptr;
            NewPodContour(pod);
            pod->Name = std::string(1, char(0xA0 + p));
            pod->LabelX = x + 50;
            pod->LabelY = y + 50;
            pod->AddLine(side(x, y, x + 100, y), true);
            pod->AddLine(side(x + 100, y, x + 100, y + 100), true);
            pod->AddLine(side(x + 100, y + 100, x, y + 100), true);
            pod->AddLine(side(x, y + 100, x, y), true);
            doc->InsertPodInOtdel(otdel, pod);
            ttext* text = nullptr;
            NewText(text, uint8_t(1 + p));
            text->X = x + 20;
            text->Y = y + 30;
            text->Text = "label";
            text->Next = doc->TextChains[text->Type];
            doc->TextChains[text->Type] = text;
            tuz* sign = nullptr;
            NewUz(sign, uint16_t(1 + (o * 10 + p) % 300));
            sign->X = x + 70;
            sign->Y = y + 70;
            sign->Next = doc->UzChains[sign->Type];
            doc->UzChains[sign->Type] = sign;
        }
    }
    return doc;
}

struct tbenchdata {
    std::unique_ptr<tafile> doc;
    std::string bytes;
};

tbenchdata& Data() {
    static tbenchdata data = [] {
        ResetEngine();
        tbenchdata d;
        d.doc = MakeMap();
        d.bytes = WriteForestMap(*d.doc);
        return d;
    }();
    return data;
}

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

// CPU time of this thread, seconds: the machines that run benchmarks are shared, and the
// processor time a side used is steadier than the wall clock when others load them.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Every word of the bytes that reads as a number, parsed with std::from_chars; their sum.
double ParseNumbers(const std::string& bytes) {
    double sum = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
            ++p;
        const char* word = p;
        while (p < end && *p != ' ' && *p != '\r' && *p != '\n' && *p != '\t')
            ++p;
        double value = 0;
        if (std::from_chars(word, p, value).ec == std::errc()) sum += value;
    }
    return sum;
}

template <class Pass> double PassSeconds(Pass pass) {
    const std::string& bytes = Data().bytes;
    const double start = ThreadSeconds();
    for (int i = 0; i < 5; ++i)
        benchmark::DoNotOptimize(pass(bytes));
    return (ThreadSeconds() - start) / 5;
}

double FromCharsSeconds() {
    return PassSeconds(ParseNumbers);
}

double SplitSeconds() {
    return PassSeconds(SplitLines);
}

void BM_SplitLines(benchmark::State& state) {
    const std::string& bytes = Data().bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLines(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void BM_FromCharsNumbers(benchmark::State& state) {
    const std::string& bytes = Data().bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseNumbers(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_WriteForestMap(benchmark::State& state) {
    tbenchdata& data = Data();
    const double split = SplitSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        std::string bytes = WriteForestMap(*data.doc);
        seconds += ThreadSeconds() - start;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["x_split"] = seconds / double(state.iterations()) / split;
}

// The plain passes run between the reads, so that all see the machine alike; all in CPU time.
void BM_ReadForestMap(benchmark::State& state) {
    tbenchdata& data = Data();
    double seconds = 0, split = 0, fromChars = 0;
    tmapreadoptions options;
    options.FileName = "LS0001.A";
    for (auto _ : state) {
        split += SplitSeconds();
        fromChars += FromCharsSeconds();
        tafile doc(nullptr);
        const double start = ThreadSeconds();
        const Result<tmapfilereport> result = ReadForestMap(doc, data.bytes, options);
        const double once = ThreadSeconds() - start;
        seconds += once;
        state.SetIterationTime(once);
        if (!result.ok()) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.bytes.size()));
    state.counters["x_split"] = seconds / split;
    state.counters["x_fromchars"] = seconds / fromChars;
}

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteForestMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadForestMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
