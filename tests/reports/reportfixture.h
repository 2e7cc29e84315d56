// The fixture of the report tests: a program folder with the code lists the lists read
// ("NGS.DBF", "NVG.DBF", "NVP.DBF", "NVS.DBF", "NVT.DBF"), a project AB with its
// sub-compartments and land territories, its map document, a fixed date, and a scripted
// report ui that answers the dialogs and keeps what the run showed.
#pragma once

#include "reports/reportcontext.h"
#include "reports/reportui.h"

#include "db/forest/gs.h"
#include "map/forest/afile.h"
#include "platform/report/pagerender.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/enginereset.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// Gives report tests a prepared program folder, project and map document, and answers the dialogs
// in a person's place. A test derived from ReportFixture may rewrite the sub-compartment table
// with WritePods or set the answer fields of ui, and then passes doc, context and ui to RunReport.
// During the run the scripted ui answers from those fields and records the pages, messages and
// calls. TableRows turns recorded pages into comparable strings, while RunCommand and Files look
// at what is on disk. The recorded lists keep growing over several runs, so a test clears those it
// counts.
class tscriptedreportui : public treportui {
public:
    bool OutputSetup(treportcontext& context, treportsetup& s) override {
        // Counted before setupOk is looked at, so a refused setup adds one too; an unchanged count
        // means the run did not get this far.
        ++setups;
        sheetNumberSeen = context.CurrentReportNumber;
        if (!setupOk) return false;
        s.ReportDest = dest;
        s.OutputFileName = fileName;
        s.NativeOutput = native;
        s.copies = copies;
        return true;
    }
    bool PickCriterion(int kind, int32_t& code) override {
        // The kind is recorded even when the picker is then cancelled. Codes are used up from the
        // front, one a call, so the call after the last code cancels and leaves code untouched.
        kinds.push_back(kind);
        if (criteria.empty()) return false;
        code = criteria.front();
        criteria.pop_front();
        return true;
    }
    void StatusBegin(std::string_view) override { ++statusShown; }
    bool StatusPage(int page) override {
        statusPages.push_back(page);
        // With 0 no page is cancelled; with 3, pages 1 and 2 return true and page 3 returns false.
        // The page is already in statusPages by then, so the cancelled one is recorded too.
        return cancelAtPage == 0 || page < cancelAtPage;
    }
    void StatusEnd() override { ++statusHidden; }
    // Keeps a copy of the pages, so a test can examine them after the run has ended.
    void Preview(treportcontext&, const tpagestream& pages, const treportsetup&) override { previews.push_back(pages); }
    Status Print(const tpagestream& pages, const tprintjob& job) override {
        // One entry a call, whatever the number of copies; that number is found in lastJob.
        printed.push_back(pages);
        lastJob = job;
        return Status();
    }
    // Texts arrive in Windows-1251 and are kept as UTF-8, so tests compare them with plain
    // literals.
    void Message(std::string_view text) override { messages.push_back(Win1251ToUtf8(text)); }
    tpageedges UnprintableEdges(const std::string&, bool) override { return edges; }

    // Answers.
    bool setupOk = true;
    treportdest dest = rdPreview;
    std::string fileName;
    bool native = false;
    int copies = 1;
    std::deque<int32_t> criteria; // codes picked; empty: the picker is cancelled
    int cancelAtPage = 0;         // "Отказ" on that page
    tpageedges edges;             // what the printer cannot print

    // What the run showed.
    int setups = 0;
    // Stays -1 until the first OutputSetup, which notes the report number the context holds at
    // that moment.
    int sheetNumberSeen = -1;
    std::vector<int> kinds;
    int statusShown = 0, statusHidden = 0;
    std::vector<int> statusPages;
    std::vector<tpagestream> previews, printed;
    tprintjob lastJob;
    std::vector<std::string> messages; // UTF-8
};

// One sub-compartment row of the fixture.
struct tpodrow {
    std::string otdel, pod; // as stored (right-aligned keys), UTF-8
    int vg, vp, vs, vt, zeml;
    double larea;
};

// The table rows of the pages as "cell|cell|..." (the lines of a wrapped cell joined by a
// blank, empty cells left out), found by the boxes of the rows below tableTop; the heading
// rows are left out and the last row is the footer.
inline std::vector<std::string> TableRows(const tpagestream& pages, double tableTop) {
    std::vector<std::string> rows;
    for (const treportpage& page : pages.pages) {
        std::vector<const treportitem*> boxes;
        // Starts far to the right of the sheet. The leftmost box of each page then marks the first
        // column, and each box at that x stands for one row; a page without boxes gives no rows.
        double left = 1e9;
        for (const treportitem& it : page.items)
            if (it.kind == titemkind::Box && it.y >= tableTop - 1e-9) {
                boxes.push_back(&it);
                left = std::min(left, it.x);
            }
        std::vector<const treportitem*> rowBoxes;
        for (const treportitem* b : boxes)
            if (b->x == left) rowBoxes.push_back(b);
        std::sort(rowBoxes.begin(), rowBoxes.end(), [](auto* a, auto* b) { return a->y < b->y; });
        for (const treportitem* row : rowBoxes) {
            std::vector<const treportitem*> cells;
            // Cells join a row only when their top is exactly equal to that of its first box.
            for (const treportitem* b : boxes)
                if (b->y == row->y) cells.push_back(b);
            std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->x < b->x; });
            std::vector<std::string> texts(cells.size());
            for (const treportitem& it : page.items) {
                // Strictly between top and bottom, so a text lying on a border line belongs to
                // neither row.
                if (it.kind != titemkind::Text || it.y <= row->y || it.y >= row->y2) continue;
                // The first cell from the left that holds the text's x takes it, so a text on a
                // shared edge goes to the left cell and is not counted twice. Lines of a wrapped
                // cell are joined in the order of page.items, not by height.
                for (size_t c = 0; c < cells.size(); ++c)
                    if (it.x >= cells[c]->x - 1e-9 && it.x <= cells[c]->x2 + 1e-9) {
                        texts[c] += (texts[c].empty() ? "" : " ") + Win1251ToUtf8(it.text);
                        break;
                    }
            }
            std::string line;
            // A row whose cells are all empty still gives an entry, the empty string.
            for (const std::string& t : texts)
                if (!t.empty()) line += (line.empty() ? "" : "|") + t;
            // Drops a heading on each page where it is repeated, but only one that begins with
            // "Отдел" and has a second cell. The heading of another kind of table stays in the
            // result, and the caller has to remove it.
            if (line.rfind("Отдел|", 0) == 0) continue;
            rows.push_back(line);
        }
    }
    return rows;
}

inline std::string RunCommand(const std::string& command) {
    std::string out;
    // Error output is discarded and the exit status is not looked at, so a missing tool and a
    // command without output both give an empty string.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Files of a folder.
inline std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // The directory iterator has no set order; sorting makes two listings comparable with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// googletest builds a new object for each test, so document, context and records start fresh. A
// derived SetUp has to call this one first, as it creates the folders and the document that later
// steps use.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(programPath);
        std::filesystem::create_directories(projectPath);
        Engine().ProgramFolder = programPath.string() + "/";
        Engine().DecimalSeparator = ',';
        // A fixed day gives the page heads a stable date, 05.03.2024.
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2024} / 3 / 5}; };
        using F = DbfFieldDef;
        // VID decides the kind of organisation: 0 on AB comes out as ДГС, 1 on DD as ДДС.
        MakeDbf(programPath / "NGS.DBF", {F{"GS", 'C', 2}, F{"IME", 'C', 30}, F{"VID", 'N', 1}},
                {{W1251("AB"), W1251("Тестово"), 0.0}, {W1251("DD"), W1251("Дивечово"), 1.0}});
        MakeDbf(programPath / "NVG.DBF", {F{"VG", 'N', 2}, F{"NAME", 'C', 30}},
                {{1.0, W1251("Иглолистни")}, {2.0, W1251("Широколистни")}});
        MakeDbf(programPath / "NVP.DBF", {F{"VP", 'N', 3}, F{"NAME", 'C', 30}},
                {{1.0, W1251("Гора")}, {2.0, W1251("Поляна")}, {3.0, W1251("Сечище")}});
        MakeDbf(
            programPath / "NVS.DBF", {F{"VS", 'N', 2}, F{"NAME", 'C', 30}},
            {{1.0, W1251("Държавна")}, {2.0, W1251("ДГФ друга")}, {3.0, W1251("Общинска")}, {5.0, W1251("Частна")}});
        MakeDbf(programPath / "NVT.DBF", {F{"VT", 'N', 2}, F{"NAME", 'C', 30}},
                {{1.0, W1251("Горска")}, {2.0, W1251("Земеделска")}, {3.0, W1251("Урбанизирана")}});
        MakeDbf(projectPath / "ABze.dbf", {F{"ZEML", 'N', 3}, F{"EKNM", 'C', 5}, F{"NAME", 'C', 30}},
                {{1.0, W1251("12345"), W1251("Село")}, {2.0, W1251("23456"), W1251("Град")}});
        WritePods(DefaultRows());
        doc = std::make_unique<tafile>(nullptr);
        doc->FileName = (projectPath.string() + "/") + "AB2024.A";
        doc->Gs = std::make_unique<tgs>();
        doc->Gs->code = "AB";
        doc->Gs->name = W1251("Тестово");
        doc->Gs->rdgname = W1251("Смолян");
    }

    // Pseudo rows, several kinds, unknown codes (VG 9, ZEML 9), a lettered sub-compartment,
    // a zero area, and areas whose tenths tie.
    static std::vector<tpodrow> DefaultRows() {
        // The rows stand out of key order, 12 before 3, so a list that comes out in order shows
        // that the report sorts.
        return {{"   12", "     1  ", 1, 1, 1, 1, 1, 2.35},  {"    3", "     2  ", 2, 2, 2, 1, 2, 0.15},
                {"    3", "     1  ", 1, 3, 3, 2, 1, 4.05},  {"    3", "     1а ", 2, 1, 1, 1, 2, 1.25},
                {"   *5", "     1  ", 1, 1, 1, 1, 1, 100.0}, {"    4", "    *1  ", 1, 1, 2, 1, 1, 200.0},
                {"    4", "     7  ", 9, 1, 1, 3, 9, 0.0},   {"    5", "     1  ", 2, 2, 5, 2, 2, 10.25}};
    }

    void WritePods(const std::vector<tpodrow>& rows, bool withArea = true) {
        using F = DbfFieldDef;
        std::vector<F> fields = {F{"OTDEL", 'C', 5}, F{"POD", 'C', 8}, F{"VG", 'N', 2},  F{"VP", 'N', 3},
                                 F{"VS", 'N', 2},    F{"VT", 'N', 2},  F{"ZEML", 'N', 3}};
        // This field and its value below hang on the same flag, which keeps the fields and the row
        // values in step.
        if (withArea) fields.push_back(F{"LAREA", 'N', 10, 2});
        std::vector<std::vector<DbfValue>> values;
        for (const tpodrow& r : rows) {
            std::vector<DbfValue> v = {W1251(r.otdel), W1251(r.pod), double(r.vg),  double(r.vp),
                                       double(r.vs),   double(r.vt), double(r.zeml)};
            if (withArea) v.push_back(r.larea);
            values.push_back(v);
        }
        // SetUp has already written this table, so a test that calls WritePods again replaces all
        // of its rows. Removing a file that is not there is no error.
        std::filesystem::remove(projectPath / "ABpo.dbf");
        MakeDbf(projectPath / "ABpo.dbf", fields, values);
    }

    // Members are destroyed in reverse order: ui and context go before doc, to which the context
    // points after a run, and reset goes last. dir has to stand before the two paths, since their
    // initialisers read dir.path.
    EngineReset reset;
    TempDir dir;
    std::filesystem::path programPath = dir.path / "prog";
    std::filesystem::path projectPath = dir.path / "proj";
    FixedClock clock;
    std::unique_ptr<tafile> doc;
    treportcontext context;
    tscriptedreportui ui;
};

} // namespace qm::test
