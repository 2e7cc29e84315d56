// "Списък на подотделите" of a generated project: the whole run (query, names, layout, PDF)
// in pages per second, beside the same SELECT over the same rows in native SQLite, and
// LibreOffice headless turning the rows as an RTF table into a PDF (on a 2 000-row cut:
// the 20 000 rows take it many minutes). Ratios are ours over the peer's.
#include "bench/benchdbf.h"

#include "reports/reportcontext.h"
#include "reports/reportui.h"
#include "reports/runreport.h"

#include "db/forest/gs.h"
#include "map/forest/afile.h"
#include "platform/report/pagerender.h"

#include "core/codepage.h"
#include "core/engine.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qm;

namespace {

// Times the report engine against two other programs on the same generated rows. Rows makes the
// data from the row number alone, so every benchmark of one size works on equal input. For our
// side tproject writes the rows as DBF tables in a temporary folder, and RunReport works from
// there and hands its pages to tbenchui, which answers in place of the windows. The SQLite
// benchmark binds the rows into a table, and the LibreOffice one writes them out as RTF. The data
// are prepared before each timing loop starts.
struct tbenchrow {
    std::string otdel, pod;
    int vg, vp, vs, vt, zeml;
    double larea;
};

std::vector<tbenchrow> Rows(int count) {
    std::vector<tbenchrow> rows;
    for (int i = 0; i < count; ++i) {
        // Fifty rows share one otdel: rows 0 to 49 get 1, row 50 starts 2, and 20 000 rows end at
        // 400.
        std::string otdel = std::to_string(1 + i / 50);
        // Padding on the left makes text order equal number order: "    2" sorts before "   10".
        // The number must have at most five digits, as 5 - size is unsigned and would wrap.
        otdel.insert(0, 5 - otdel.size(), ' ');
        std::string pod = std::to_string(1 + i % 50);
        pod.insert(0, 6 - pod.size(), ' ');
        // Two blanks fill pod up to the eight characters of its field. The codes cycle within 1 to
        // 7, so each has a name in the tables tproject writes. larea runs from 1.0 to 10.6 and
        // starts again every 97 rows.
        rows.push_back({otdel, pod + "  ", 1 + i % 3, 1 + i % 4, 1 + i % 5, 1 + i % 3, 1 + i % 7, 0.1 * (i % 97) + 1});
    }
    return rows;
}

// A program folder and a project of count rows.
struct tproject {
    fs::path root;
    std::vector<tbenchrow> rows;
    explicit tproject(int count) : rows(Rows(count)) {
        // The process number and the row count keep runs side by side, and the two sizes, in
        // folders of their own.
        root = fs::temp_directory_path() /
               ("qm-reports-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        // Clears what an earlier process with the same number may have left.
        fs::remove_all(root);
        fs::create_directories(root / "prog");
        fs::create_directories(root / "proj");
        using F = DbfFieldDef;
        // AB ties the project together: it is the code in this row, the start of the project's
        // table names and the code given to the document.
        bench::PostDbf(root / "prog" / "NGS.DBF", {F{"GS", 'C', 2}, F{"IME", 'C', 30}, F{"VID", 'N', 1}},
                       {{W1251("AB"), W1251("Тестово"), 0.0}});
        const char* lists[][2] = {{"NVG.DBF", "VG"}, {"NVP.DBF", "VP"}, {"NVS.DBF", "VS"}, {"NVT.DBF", "VT"}};
        for (const auto& l : lists) {
            std::vector<std::vector<DbfValue>> names;
            // Seven codes cover the largest value that Rows gives to any coded column.
            for (int c = 1; c <= 7; ++c)
                names.push_back({double(c), W1251("Вид ") + std::to_string(c)});
            bench::PostDbf(root / "prog" / l[0], {F{l[1], 'N', 3}, F{"NAME", 'C', 30}}, names);
        }
        std::vector<std::vector<DbfValue>> ze;
        for (int c = 1; c <= 7; ++c)
            ze.push_back({double(c), std::to_string(10000 + c), W1251("Землище ") + std::to_string(c)});
        bench::PostDbf(root / "proj" / "ABze.dbf", {F{"ZEML", 'N', 3}, F{"EKNM", 'C', 5}, F{"NAME", 'C', 30}}, ze);
        std::vector<std::vector<DbfValue>> po;
        // The values go by position and must keep the order of the field list below.
        for (const tbenchrow& r : rows)
            po.push_back(
                {r.otdel, r.pod, double(r.vg), double(r.vp), double(r.vs), double(r.vt), double(r.zeml), r.larea});
        bench::PostDbf(root / "proj" / "ABpo.dbf",
                       {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"VG", 'N', 2}, F{"VP", 'N', 3}, F{"VS", 'N', 2},
                        F{"VT", 'N', 2}, F{"ZEML", 'N', 3}, F{"LAREA", 'N', 10, 2}},
                       po);
    }
    ~tproject() { fs::remove_all(root); }
};

// Plays the user's part without windows. The PDF is made inside Print, so its cost falls within
// the timed run.
class tbenchui : public treportui {
public:
    bool OutputSetup(treportcontext&, treportsetup& s) override {
        // The printer is chosen so that the pages come to Print, where they are turned into a PDF
        // and counted.
        s.ReportDest = rdPrinter;
        return true;
    }
    bool PickCriterion(int, int32_t&) override { return false; }
    void StatusBegin(std::string_view) override {}
    bool StatusPage(int) override { return true; }
    void StatusEnd() override {}
    void Preview(treportcontext&, const tpagestream&, const treportsetup&) override {}
    Status Print(const tpagestream& pages, const tprintjob&) override {
        Result<std::string> pdf = PdfBytes(pages);
        // A run without a PDF would give a meaningless time, so the whole benchmark ends here.
        if (!pdf.ok()) std::abort();
        bytes = pdf.value().size();
        pageCount = pages.PageCount();
        return Status();
    }
    // Nobody is there to read a message, so it goes to the error stream, converted from
    // Windows-1251, and ends the process.
    void Message(std::string_view text) override {
        std::fprintf(stderr, "%s\n", Win1251ToUtf8(text).c_str());
        std::abort();
    }
    size_t bytes = 0;
    int pageCount = 0;
};

void BM_ListToPdf(benchmark::State& state) {
    // Declared first and so destroyed last: the folder is removed only after the document, context
    // and ui are gone.
    tproject project(int(state.range(0)));
    Engine().ProgramFolder = (project.root / "prog").string() + "/";
    tafile doc(nullptr);
    // No map file is written under this name; it points to the folder where the project's tables
    // stand.
    doc.FileName = (project.root / "proj" / "AB.A").string();
    doc.Gs = std::make_unique<tgs>();
    doc.Gs->code = "AB";
    treportcontext context;
    tbenchui ui;
    int pages = 0;
    for (auto _ : state) {
        RunReport(3, &doc, "", 0, context, ui);
        // Summed over all iterations for the rate, while ui.pageCount holds the last run alone.
        // Three runs of 40 pages in 2 s give pages = 40 and pages/s = 60.
        pages += ui.pageCount;
    }
    state.counters["pages"] = ui.pageCount;
    state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListToPdf)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same rows in an in-memory SQLite table, the list's SELECT read to its end.
void BM_NativeSelect(benchmark::State& state) {
    const std::vector<tbenchrow> rows = Rows(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "create table po(otdel text, pod text, vg int, vp int, vs int, vt int, zeml int, larea real)",
                 nullptr, nullptr, nullptr);
    // One transaction around all the inserts spares a commit for each row.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into po values(?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
    for (const tbenchrow& r : rows) {
        sqlite3_bind_text(ins, 1, r.otdel.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, r.pod.c_str(), -1, SQLITE_TRANSIENT);
        // Parameters count from 1: otdel and pod take 1 and 2, these five take 3 to 7, and larea
        // takes 8.
        const int ints[] = {r.vg, r.vp, r.vs, r.vt, r.zeml};
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_int(ins, 3 + i, ints[i]);
        sqlite3_bind_double(ins, 8, r.larea);
        sqlite3_step(ins);
        // A statement must be reset before it can be bound and stepped again.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* q = nullptr;
        // Prepared inside the loop, so parsing and planning count as part of the query. The
        // generated keys hold no asterisk, so every row passes the filter and is sorted.
        sqlite3_prepare_v2(db,
                           "select * from po where (otdel not like '%*%') and (pod not like '%*%') order by OTDEL,POD",
                           -1, &q, nullptr);
        size_t n = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            // Reading as text makes SQLite convert the numbers too, so every cell of the row is
            // really fetched.
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(q, c));
            ++n;
        }
        sqlite3_finalize(q);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_NativeSelect)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The rows as an RTF table, turned into a PDF by LibreOffice headless.
void BM_LibreOfficeRtfToPdf(benchmark::State& state) {
    // The shell returns nonzero when soffice is not on the path; the benchmark is then reported as
    // skipped.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("qm-reports-bench-lo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the whole file is on disk before soffice opens it.
        std::ofstream rtf(dir / "spis.rtf", std::ios::binary);
        rtf << "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\fs16\n";
        const int widths[] = {680, 850, 2270, 1470, 1760, 1590, 1250};
        for (const tbenchrow& r : Rows(int(state.range(0)))) {
            rtf << "\\trowd";
            int x = 0;
            // RTF wants the right edge of each cell, not its width, so x adds up: 680, 1530, 3800
            // and so on to 9870.
            for (int w : widths)
                rtf << "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" << (x += w);
            char area[32];
            std::snprintf(area, sizeof area, "%.1f", r.larea);
            // Seven cells, one for each width above; vt is left out.
            rtf << "\\intbl " << r.otdel << "\\cell " << r.pod << "\\cell Vid " << r.vg << "\\cell Vid " << r.vp
                << "\\cell Vid " << r.vs << "\\cell Zeml " << r.zeml << "\\cell\\qr " << area << "\\cell\\row\n";
        }
        rtf << "}\n";
    }
    // soffice writes the PDF into the current folder, so changing there first keeps it within what
    // is removed at the end.
    const std::string command =
        "cd " + dir.string() + " && soffice --headless --convert-to pdf spis.rtf >/dev/null 2>&1";
    // The work is done in a child process, so the wall time shows it and this process's processor
    // time does not. Starting soffice is included.
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("soffice failed");
    fs::remove_all(dir);
}
BENCHMARK(BM_LibreOfficeRtfToPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is made, which picks its platform then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
