// The forest map file: writing and reading a generated map of about 50 MB, beside a plain
// pass that only splits the same bytes into lines (the floor any text reader stands on) and
// a plain std::from_chars pass that parses every number of the same bytes. The read reports
// its time over each as x_split and x_fromchars (goal: x_fromchars <= 8).
#include "bench/forestmapgen.h"
#include "bench/fromchars.h"
#include "core/engine.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace qm;

struct tbenchdata {
    std::unique_ptr<tafile> doc;
    std::string bytes;
};

tbenchdata& Data() {
    static tbenchdata data = [] {
        ResetEngine();
        tbenchdata d;
        d.doc = bench::MakeForestMap();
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
    return bench::ParseNumbers(bytes.data(), bytes.data() + bytes.size()).sum;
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
