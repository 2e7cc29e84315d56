// The exports' writers on large inputs: the RTF document of a 20 000-row sub-compartment
// list (built and written as text) and the ".xls" files of 130 000 data-set records (three
// files), in MB/s of output.
#include "reports/gridexport.h"
#include "reports/wordexport.h"

#include "platform/dataset/datasettable.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"
#include "platform/report/tableprinter.h"

#include "core/codepage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// The folder is made on the first call and its path kept for later ones. main calls this again to
// learn what to delete.
fs::path BenchFolder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("qm-exports-bench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The rows are built before the loop, so the time covers turning the table into a document and
// that into RTF text.
void BM_RtfOfList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ttableprinter tp;
    const char* const fields[] = {"OTDEL", "POD", "VGNAME", "VPNAME", "VSNAME", "ZEMLNAME", "LAREA"};
    treporttable table;
    for (const char* f : fields) {
        // The data and the printer get their columns in the same order, and the cells of each row
        // below must follow it too.
        table.columns.push_back(f);
        tp.columns.push_back(MakeColumn(f, W1251("Колона"), 2.0));
    }
    // Twenty sub-compartments to a compartment: i = 19 gives 1 and 20, i = 20 gives 2 and 1, and
    // the last of 20 000 rows gives 1000 and 20.
    for (int i = 0; i < rows; ++i)
        table.rows.push_back({{std::to_string(i / 20 + 1), 0, false, false},
                              {std::to_string(i % 20 + 1), 0, false, false},
                              {W1251("Иглолистни"), 0, false, false},
                              {W1251("Гора"), 0, false, false},
                              {W1251("Държавна"), 0, false, false},
                              {W1251("Село"), 0, false, false},
                              {"12,5", 12.5, true, false}});
    const twordorg org{W1251("държавно горско стопанство"), W1251("ДГС"), W1251("Тестово"), "AB", W1251("Смолян"), {}};
    int64_t bytes = 0;
    for (auto _ : state) {
        const std::string rtf = RtfText(TableReportToWord({"qSpis", "T", false, &tp, &table}, org));
        // SetBytesProcessed expects the total over all iterations, so the size is added up on each
        // pass.
        bytes += static_cast<int64_t>(rtf.size());
        benchmark::DoNotOptimize(rtf.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RtfOfList)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_XlsOfDataSet(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const fs::path folder = BenchFolder();
    {
        // The table object lives in this block alone, so it is gone before ttable opens the same
        // file below.
        std::vector<DbfFieldDef> fields = {
            {"NAME", 'C', 12, 0}, {"SMALL", 'N', 3, 0}, {"BIG", 'N', 7, 0}, {"AREA", 'N', 8, 2}};
        const fs::path path = folder / "T.DBF";
        fs::remove(path); // the benchmark runs this body more than once
        DbfTable d;
        if (!DbfCreateTable(path, fields, kDbfBulgarianDriver).ok() || !d.Open(path).ok()) {
            // SkipWithError marks the run as failed but does not leave the function; the return
            // does that.
            state.SkipWithError("the table could not be made");
            return;
        }
        for (int i = 0; i < records; ++i) {
            // SMALL repeats every 100 rows, while BIG runs from 70000 to 199999 for 130 000
            // records. At one byte a letter, the last NAME has 6 + 6 = 12 characters and just
            // fills its field, so more than a million records would need a wider one.
            const std::vector<DbfValue> row = {W1251("Отдел ") + std::to_string(i), static_cast<double>(i % 100),
                                               70000.0 + i, 1.5};
            (void)d.Append();
            for (size_t c = 0; c < row.size(); ++c)
                (void)d.SetValue(static_cast<int>(c), row[c]);
            (void)d.Post();
        }
    }
    ttable t("qBench");
    t.SetDatabaseName(folder.string() + "/");
    t.SetTableName("T.DBF");
    if (!t.Open().ok()) {
        state.SkipWithError("the table did not open");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        // Each pass exports to the same name. The sizes are taken from the list of files returned,
        // since one export can give several.
        Result<txlsfiles> w = DBGridToXls(t, (folder / "sp.xls").string(), "");
        if (!w.ok()) {
            state.SkipWithError("the export failed");
            return;
        }
        for (const std::string& f : w.value().files)
            bytes += static_cast<int64_t>(fs::file_size(f));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_XlsOfDataSet)->Arg(130000)->Unit(benchmark::kMillisecond);

} // namespace

// A main of its own, in place of BENCHMARK_MAIN, leaves room to delete the folder after the last
// benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code this call reports a failed deletion without throwing, so the exit code
    // stays 0.
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
