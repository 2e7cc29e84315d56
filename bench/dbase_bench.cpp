// The dBASE engine against shapelib's DBF reader on the same 200 000-row table: a full scan
// reading every column of every row, and a keyed lookup of one sub-compartment ("otdel+pod"
// tag here; shapelib has no index, so its lookup is a scan that stops at the first match).
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Both the fixture and the rows-per-second figures of the two scans use this count, so changing it
// here keeps them in step.
constexpr int kRows = 200000;

// Both parts are kept padded as the table stores them, so FindKey takes them as they are, while
// the shapelib lookup strips the spaces first.
struct Key {
    std::string otdel, pod;
};

// Right-aligns s with leading spaces: Pad("37", 5) gives three spaces and "37". The comparison
// comes before the subtraction because size_t would wrap for a text longer than width; such a text
// comes back uncut.
std::string Pad(const std::string& s, size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// The table every benchmark reads, written once per run into a private folder.
class Fixture {
public:
    Fixture() {
        // The process id keeps two runs at the same time out of each other's folder, which matters
        // because the destructor deletes the folder whole.
        folder_ = fs::temp_directory_path() / ("qm-dbase-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        path_ = folder_ / "BENCHPO.DBF";
        const std::vector<DbfFieldDef> defs = {{"OTDEL", 'C', 5, 0}, {"POD", 'C', 8, 0}, {"AREA", 'N', 8, 0},
                                               {"XA", 'N', 6, 1},    {"DV", 'N', 3, 0},  {"NAME", 'C', 30, 0},
                                               {"DATEIN", 'D', 0, 0}};
        if (!DbfCreateTable(path_, defs, kDbfBulgarianDriver).ok()) std::abort();
        DbfTable t;
        if (!t.Open(path_).ok()) std::abort();
        // A fixed seed gives the same rows and the same lookup keys in every run, so timings can
        // be compared between runs.
        std::mt19937 random(42);
        std::vector<uint8_t> rows;
        // This buffer is used for its size alone, the number of bytes to copy for one record.
        std::vector<uint8_t> record(t.Layout().recordLength);
        for (int i = 0; i < kRows; ++i) {
            // 2000 compartments of 100 sub-compartments, in shuffled order.
            const int otdel = static_cast<int>(random() % 2000) + 1;
            const int pod = static_cast<int>(random() % 100) + 1;
            // The two spaces are added before padding, so the number ends in the sixth of POD's
            // eight places: 7 becomes five spaces, "7" and two spaces. BM_LookupShapelib relies on
            // this form when it trims.
            Key key{Pad(std::to_string(otdel), 5), Pad(std::to_string(pod) + "  ", 8)};
            // The keys come from the first 1024 rows written, so each lookup has a match and
            // shapelib's scan for it stops within those rows.
            if (keys_.size() < 1024) keys_.push_back(key);
            if (!t.Append().ok()) std::abort();
            (void)t.SetValue(0, key.otdel);
            (void)t.SetValue(1, key.pod);
            (void)t.SetValue(2, static_cast<double>(random() % 1000000));
            (void)t.SetValue(3, static_cast<double>(random() % 10000) / 10);
            (void)t.SetValue(4, static_cast<double>(random() % 200));
            (void)t.SetValue(5, std::string("Sub-compartment ") + std::to_string(i));
            (void)t.SetValue(6,
                             DbfDate{1990 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 12), 1});
            // Append and SetValue serve here to encode a record in the table's buffer. The
            // finished bytes must be copied out before Cancel gives the record up; the rows reach
            // the file together through AppendMany below.
            const uint8_t* buffer = t.CurrentRecord();
            rows.insert(rows.end(), buffer, buffer + record.size());
            t.Cancel();
        }
        // The records lie end to end in rows, recordLength bytes apiece, so the count passed must
        // equal the number of loop turns above.
        if (!t.File()->AppendMany(rows.data(), kRows).ok()) std::abort();
    }
    ~Fixture() { fs::remove_all(folder_); }
    const fs::path& Path() const { return path_; }
    const std::vector<Key>& Keys() const { return keys_; }

private:
    fs::path folder_;
    fs::path path_;
    std::vector<Key> keys_;
};

// The static is built on the first call and shared by the benchmarks. They call this before their
// timed loops, so writing the table does not count in the results.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Opening and closing the table happen inside the loop, as in BM_ScanShapelib. Both sides must
// read the same columns in the same way, 0, 1, 5 and 6 as text and 2, 3 and 4 as numbers, or the
// comparison loses its meaning.
void BM_ScanOurs(benchmark::State& state) {
    const fs::path& path = TheFixture().Path();
    for (auto _ : state) {
        DbfTable t;
        if (!t.Open(path, DbfOpenMode::ReadOnly).ok()) state.SkipWithError("open failed");
        size_t bytes = 0;
        double sum = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            bytes += t.Text(0).size() + t.Text(1).size() + t.Text(5).size();
            sum += t.GetNumber(2).value + t.GetNumber(3).value + t.GetNumber(4).value;
            bytes += t.Text(6).size();
        }
        // Without these two calls the compiler could see that the totals are unused and drop work
        // that is meant to be timed.
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanOurs)->Unit(benchmark::kMillisecond);

void BM_ScanShapelib(benchmark::State& state) {
    const std::string path = TheFixture().Path().string();
    for (auto _ : state) {
        DBFHandle dbf = DBFOpen(path.c_str(), "rb");
        if (!dbf) state.SkipWithError("DBFOpen failed");
        const int n = DBFGetRecordCount(dbf);
        size_t bytes = 0;
        double sum = 0;
        for (int r = 0; r < n; ++r) {
            // DBFGetRecordCount counts deleted records too, so they are passed over by hand. The
            // fixture deletes none, but the check is part of the cost measured.
            if (DBFIsRecordDeleted(dbf, r)) continue;
            bytes += std::strlen(DBFReadStringAttribute(dbf, r, 0)) + std::strlen(DBFReadStringAttribute(dbf, r, 1)) +
                     std::strlen(DBFReadStringAttribute(dbf, r, 5));
            sum += DBFReadDoubleAttribute(dbf, r, 2) + DBFReadDoubleAttribute(dbf, r, 3) +
                   DBFReadDoubleAttribute(dbf, r, 4);
            bytes += std::strlen(DBFReadStringAttribute(dbf, r, 6));
        }
        DBFClose(dbf);
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScanShapelib)->Unit(benchmark::kMillisecond);

// A new DbfTable each time means that AddIndex starts from a table just opened, so the figure is
// opening plus building the tag.
void BM_OpenAndBuildTag(benchmark::State& state) {
    const fs::path& path = TheFixture().Path();
    for (auto _ : state) {
        DbfTable t;
        if (!t.Open(path, DbfOpenMode::ReadOnly).ok() || !t.AddIndex("otdel+pod", "otdel+pod").ok())
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(t.TagNames());
    }
}
BENCHMARK(BM_OpenAndBuildTag)->Unit(benchmark::kMillisecond);

// Opening, building the tag and selecting it stay outside the loop, which leaves the key search
// and one number read to be timed. The || chain runs these steps in order and stops at the first
// that fails.
void BM_LookupOurs(benchmark::State& state) {
    DbfTable t;
    if (!t.Open(TheFixture().Path(), DbfOpenMode::ReadOnly).ok() || !t.AddIndex("otdel+pod", "otdel+pod").ok() ||
        !t.SetIndex("otdel+pod").ok())
        state.SkipWithError("open failed");
    const std::vector<Key>& keys = TheFixture().Keys();
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        // Goes round the keys without end: with 1024 of them, iteration 1024 takes key 0 again.
        const Key& key = keys[i++ % keys.size()];
        Result<bool> found = t.FindKey({key.otdel, key.pod});
        if (!found.ok() || !found.value()) state.SkipWithError("key not found");
        sum += t.GetNumber(2).value;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_LookupOurs);

void BM_LookupShapelib(benchmark::State& state) {
    // The temporary path string lives until the end of this statement, long enough for DBFOpen to
    // read it.
    DBFHandle dbf = DBFOpen(TheFixture().Path().string().c_str(), "rb");
    const int n = DBFGetRecordCount(dbf);
    const std::vector<Key>& keys = TheFixture().Keys();
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        const Key& key = keys[i++ % keys.size()];
        // shapelib trims the texts it returns; the key is compared the same way.
        const std::string otdel = key.otdel.substr(key.otdel.find_first_not_of(' '));
        // For five spaces, "12" less its first digit and two spaces, the first and last non-space
        // are both at 5, so the length is 5 - 5 + 1 = 1. OTDEL has no trailing spaces and needs
        // just the left cut above.
        const std::string pod = key.pod.substr(key.pod.find_first_not_of(' '),
                                               key.pod.find_last_not_of(' ') - key.pod.find_first_not_of(' ') + 1);
        int r = 0;
        // POD is read when OTDEL already matches, and r is left equal to n when no row fits.
        for (; r < n; ++r)
            if (otdel == DBFReadStringAttribute(dbf, r, 0) && pod == DBFReadStringAttribute(dbf, r, 1)) break;
        if (r == n) state.SkipWithError("key not found");
        sum += DBFReadDoubleAttribute(dbf, r, 2);
    }
    DBFClose(dbf);
    benchmark::DoNotOptimize(sum);
}
// Shown in microseconds, while BM_LookupOurs keeps the library's default of nanoseconds; convert
// before comparing the two.
BENCHMARK(BM_LookupShapelib)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
