/*
 * Feeds arbitrary bytes to the text imports and aborts through Broken when a result breaks a rule;
 * a refusal with a message is a valid outcome. Both targets import first with an answer that
 * declines, check that nothing changed, import again with one that goes on, and then read the
 * result back, the map from its written bytes and the tables with SQL statements. The points
 * target builds a new map for each run, while the inventory target keeps one project for the whole
 * process and refills its tables at the start.
 */
#include "tests/mapio/textimport/fuzz/textimport_fuzz.h"

#include "core/codepage.h"
#include "core/pointregistry.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/textimport/textimport.h"
#include "platform/sql/sqlquery.h"
#include "tests/support/fuzzfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::test {

namespace {

// The abort is what a fuzzer records as a crash, together with the input. It does not return, so
// callers may use a result right after the check that it is ok.
[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "text import: %s\n", what.c_str());
    std::abort();
}

// A view of the caller's bytes, not a copy; they may hold zeros and need no closing one.
std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The tables of the run's enterprise, in a folder of its own.
class tfuzzproject {
public:
    tfuzzproject() {
        doc_.SetFileName(folder_.File("FZ0001.A"));
        doc_.Gs->Open("FZ", doc_.FileName);
    }
    ~tfuzzproject() {
        doc_.Gs.reset(); // the tables close before their folder goes
    }
    tafile& Doc() { return doc_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    // Declared before doc_, so the folder exists before the map and is removed after it.
    tfuzzfolder folder_{"textimportfuzz"};
    tafile doc_{nullptr};
};

// Each row's first column, trimmed, through the statement; every one must pass the check.
template <class Check> void CheckRows(const std::filesystem::path& folder, const std::string& sql, Check&& check) {
    Result<SqlQuery> q = SqlQuery::Prepare(folder, sql);
    if (!q.ok()) Broken("a table that does not read back: " + Win1251ToUtf8(q.status().message()));
    for (;;) {
        // Next can fail, report the end with false, or give a row with true; only the first is a
        // broken rule.
        const Result<bool> next = q.value().Next();
        if (!next.ok()) Broken("a row that does not read back");
        if (!next.value()) break;
        check(q.value());
    }
}

} // namespace

int FuzzPointsAndAreas(const uint8_t* data, size_t size) {
    const std::string_view bytes = Text(data, size);
    tafile doc(nullptr);
    // One sub-compartment 1/1 for the area lines to find.
    tline* side = nullptr;
    NewTwoPointLine(side, doc.Points.get(), 2, 0, 0, 100, 0);
    side->AppendPoint(100, 100);
    side->AppendPoint(0, 0);
    doc.InsertLine(side, 2);
    tcontour* pod = nullptr;
    NewPodContour(pod);
    pod->Name = "1";
    pod->AddLine(side, true);
    doc.InsertPodInOtdel(doc.NewOtdel("1"), pod);

    const int32_t before = doc.Points->Count();
    // Lines that do not fit: nothing is read while the user does not go on.
    bool asked = false;
    const Status declined = ImportPointsText(doc, bytes, nullptr, nullptr, {}, [&](const tlinecheck& check) {
        // A file with no line that fits is refused without a question, so a question must come
        // with lines of both kinds.
        if (check.bad.empty() || check.fitting == 0) Broken("a question without lines to leave out or to read");
        asked = true;
        return false;
    });
    if (!declined.ok() && declined.message().empty()) Broken("a refusal without a message");
    // Compared only if the question was asked: a file whose lines all fit is read in this first
    // pass already, and the second adds its points once more.
    if (asked && doc.Points->Count() != before) Broken("points read from a file not taken");
    const Status points = ImportPointsText(doc, bytes, nullptr, nullptr, {}, [](const tlinecheck&) { return true; });
    if (!points.ok() && points.message().empty()) Broken("a refusal without a message");
    if (!MapFileHoldsReference(doc.Origin.X, doc.Origin.Y)) Broken("a reference point the map file cannot hold");
    for (int32_t n = before; n < doc.Points->Count(); ++n) {
        const tpointrec& p = doc.Points->Rec(n);
        if (!MapFileHoldsOffset(p.x, p.y)) Broken("a point the map file cannot hold");
    }
    const float podArea = pod->Area;
    asked = false;
    (void)ReadAreaText(doc, bytes, [&](const tlinecheck&) {
        asked = true;
        return false;
    });
    if (asked && pod->Area != podArea) Broken("an area read from a file not taken");
    (void)ReadAreaText(doc, bytes, [](const tlinecheck&) { return true; });
    // Written as a negated comparison because NaN compares false with everything: a plain test for
    // below 0 would let it pass.
    if (!(pod->Area >= 0)) Broken("an area below 0 or no number");

    const std::string written = WriteForestMap(doc);
    tmapreadoptions options;
    options.FileName = "FZ0001.A";
    tafile again(nullptr);
    const Result<tmapfilereport> read = ReadForestMap(again, written, options);
    if (!read.ok()) Broken("a map that does not open again: " + Win1251ToUtf8(read.status().message()));
    return 0;
}

// The forest units and territories of the run's project, so that lines that give them
// are taken.
void FillUnitsAndTerritories(tgs& gs) {
    gs.EmptyAll();
    // Units and territories 1 to 5 exist, so a line with unit 4 and territory 5 can be taken,
    // while one with unit 6 is a bad line.
    for (int32_t n = 1; n <= 5; ++n) {
        gs.tu->PutName(n, "");
        if (!gs.ze->PutZeml(n, "04279", "").ok()) Broken("a territory not written");
    }
}

int FuzzInventoryText(const uint8_t* data, size_t size) {
    const std::string_view bytes = Text(data, size);
    static tfuzzproject project;
    tafile& doc = project.Doc();
    FillUnitsAndTerritories(*doc.Gs);
    // Lines that do not fit: nothing is written while the user does not go on.
    bool asked = false;
    const tbadlinesask decline = [&](const tlinecheck&) {
        asked = true;
        return false;
    };
    (void)ImportPodText(doc, bytes, nullptr, decline);
    // The tables were emptied above, so a live row can only come from the declined file.
    if (asked && (doc.Gs->po->LiveCount() != 0 || doc.Gs->dv->LiveCount() != 0 || doc.Gs->co->LiveCount() != 0 ||
                  doc.Gs->O->LiveCount() != 0))
        Broken("rows written from a file not taken");
    asked = false;
    (void)ImportZemlText(doc, bytes, nullptr, decline);
    if (asked && doc.Gs->ze->LiveCount() != 5) Broken("territories written from a file not taken");
    // A file without bad lines was written in the first pass without a question, so the tables are
    // put back before the second.
    FillUnitsAndTerritories(*doc.Gs);
    const tbadlinesask goOn = [](const tlinecheck&) { return true; };
    const Status pods = ImportPodText(doc, bytes, nullptr, goOn);
    const Status territories = ImportZemlText(doc, bytes, nullptr, goOn);
    if ((!pods.ok() && pods.message().empty()) || (!territories.ok() && territories.message().empty()))
        Broken("a failure without a message");
    // Every line taken was checked against its tables first: none of its rows is refused.
    if (!pods.ok() && pods.message().rfind(W1251("Ред "), 0) == 0)
        Broken("a row its table refused: " + Win1251ToUtf8(pods.message()));
    // Reopened, every table reads back: the sub-compartment, tree-species and future-
    // composition rows with their keys, the territories with their numbers.
    doc.Gs->Open("FZ", doc.FileName);
    const auto keyed = [](const SqlQuery& row) {
        // DBF text fields are padded with spaces, so a key of nothing but spaces is a missing one.
        if (row.Text(0).find_first_not_of(' ') == std::string::npos ||
            row.Text(1).find_first_not_of(' ') == std::string::npos)
            Broken("a row without its keys");
    };
    for (const char* table : {"FZpo.dbf", "FZdv.dbf", "FZco.dbf"})
        CheckRows(project.Folder(), std::string("select OTDEL,POD from '") + table + "'", keyed);
    CheckRows(project.Folder(), "select LAREA from 'FZpo.dbf'", [](const SqlQuery& row) {
        if (!row.IsNull(0) && row.Number(0) < 0) Broken("an area below 0");
    });
    // The values have no rule here; that each row can be read is the whole check.
    CheckRows(project.Folder(), "select OTDEL from 'FZo.dbf'", [](const SqlQuery&) {});
    CheckRows(project.Folder(), "select ZEML from 'FZze.dbf'", [](const SqlQuery& row) {
        // Territory 0 is no territory, so a 0 counts as missing just like a null.
        if (row.IsNull(0) || row.Number(0) <= 0) Broken("a territory without its number");
    });
    return 0;
}

} // namespace qm::test
