/*
 * Keeps the rows of two dBase tables, projects and land territories, tied together by PROJID.
 * Constant column lists give the layout of new files, and column maps tie the columns to record
 * fields. A search leaves the table standing on the row it found, and the row readers and writers
 * work on that current row, so the search has to come first. A project's territories are reached
 * in two steps: its key gives the id, and the id gives the rows of the second table through the
 * global pointer.
 */
#include "db/projects/projects.h"

#include "db/tables/dbfields.h"
#include "db/tables/fieldlist.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"
#include "core/textutil.h"

#include <algorithm>
#include <filesystem>

namespace qm {

namespace {

// The number of entries must equal tprojectsdbfile::kColumnCount (11): CheckStructure restructures
// an open table whose field count differs from it.
constexpr tcolumn kProjectsColumns[] = {
    {"PROJID", 'N', 10, 0}, {"GS", 'C', 2},     {"GOD", 'N', 4, 0}, {"PATH", 'C', 200},
    {"STATUS", 'N', 2, 0},  {"TESTDATE", 'D'},  {"APPRIN", 'D'},    {"FIRMA", 'C', 100},
    {"ZEMDATA", 'D'},       {"GSIME", 'C', 30}, {"CS", 'N', 2, 0},
};

// Six entries, to agree with tcadlocdbfile::kColumnCount. NAME has no counterpart in kCadlocMap,
// so tcadloc neither receives nor supplies it.
constexpr tcolumn kCadlocColumns[] = {
    {"PROJID", 'N', 10, 0}, {"NAME", 'C', 50}, {"EKNM", 'C', 5}, {"VISIBLE", 'L'}, {"SOURCE", 'C', 50}, {"DATEIN", 'D'},
};

using enum tcolumnconv;

// The map path is kept in upper case.
constexpr tcolumnmap<tproject> kProjectMap[] = {
    {"PROJID", Int, Field<&tproject::projid>},
    {"GS", Text, Field<&tproject::gs>, 2},
    {"GOD", Int, Field<&tproject::god>},
    {"FIRMA", Text, Field<&tproject::firma>},
    {"PATH", Upper, Field<&tproject::path>},
    {"STATUS", Int, Field<&tproject::status>},
    {"TESTDATE", Date, Field<&tproject::testdate>, 10},
    {"APPRIN", Date, Field<&tproject::apprin>, 10},
    {"ZEMDATA", Date, Field<&tproject::zemdata>, 10},
    {"GSIME", Text, Field<&tproject::gsime>},
    {"CS", Int, Field<&tproject::cs>},
};
// A map that does not fit the column list stops the build, so change the two together.
static_assert(ColumnMapFits(kProjectMap, kProjectsColumns));

constexpr tcolumnmap<tcadloc> kCadlocMap[] = {
    {"PROJID", Int, Field<&tcadloc::projid>},      {"EKNM", Text, Field<&tcadloc::eknm>, 5},
    {"VISIBLE", Bool, Field<&tcadloc::visible>},   {"SOURCE", Text, Field<&tcadloc::source>},
    {"DATEIN", Date, Field<&tcadloc::datein>, 10},
};
static_assert(ColumnMapFits(kCadlocMap, kCadlocColumns));

} // namespace

std::span<const tdefrec> ProjectsFieldList() {
    return FieldListOnce<kProjectsColumns>();
}

std::span<const tdefrec> CadlocFieldList() {
    return FieldListOnce<kCadlocColumns>();
}

// The whole record is reset before the arguments are read, so none of them may be a view of this
// record's own strings. The path is taken as given; upper-casing is left to the caller.
void tproject::Init(int32_t id, std::string_view code, int32_t year, std::string_view firm, std::string_view mapPath) {
    *this = tproject{};
    projid = id;
    gs = Left(code, 2);
    god = year;
    firma = std::string(firm);
    path = std::string(mapPath);
}

void tcadloc::Init(int32_t id, std::string_view ekatte, std::string_view sourcePath) {
    projid = id;
    eknm = Left(ekatte, 5);
    source = std::string(sourcePath);
    visible = true;
    datein = Left(TodayText(), 10); // "dd.mm.yyyy"
}

// ---- projects ---------------------------------------------------------------------------------

void tprojectsdbfile::Init(const std::string& programFolder) {
    tdbfile::Init(programFolder + "projects", {"projid", "gs", "god"});
}

bool tprojectsdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName() + ".dbf", ProjectsFieldList()); // spelled "projects.dbf"
    return true;
}

// Only the number of columns is compared, so a changed type or width with the same count goes
// unnoticed here.
void tprojectsdbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() != kColumnCount) (void)Restructure();
}

void tprojectsdbfile::BindFields() {
    columns_.Bind(Table(), kProjectMap);
}

// Both GS and PATH must match. The caller upper-cases the path, since the column map stores it so.
bool tprojectsdbfile::LocateProject(std::string_view gs, const std::string& upperPath) {
    BindFields();
    const int fGs = columns_.Field("GS");
    const int fPath = columns_.Field("PATH");
    if (fGs < 0 || fPath < 0) return false;
    // The texts as their columns keep them: a longer path is stored cut to the width.
    auto stored = [&](std::string_view text, int field) {
        // With PATH 200 wide, a path of 230 characters is searched by its first 200; the full text
        // could not equal the stored one.
        return std::string(text.substr(0, Table().Field(field).width));
    };
    Result<bool> found = Table().Locate({fGs, fPath}, {stored(gs, fGs), stored(upperPath, fPath)});
    // A failed search is recorded as the table's error and answered like a missing row.
    if (!found.ok()) SetError(found.status());
    return found.ok() && found.value();
}

void tprojectsdbfile::ReadRow(tproject& rec) {
    tfieldreader r(Table());
    columns_.Read(r, rec);
}

// The caller must have called Edit or Append first; this fills the mapped columns and posts the
// row.
Status tprojectsdbfile::WriteRow(const tproject& rec) {
    trowwriter w(Table());
    columns_.Write(w, rec);
    return w.Post();
}

// A table that cannot be opened gives the same answer as an unregistered project, so false alone
// does not tell the two apart.
bool tprojectsdbfile::FindProject(std::string_view gs, std::string_view path, tproject& rec) {
    const std::string upperPath = AnsiUpperCase(path);
    if (!CheckOpenFresh() || !LocateProject(gs, upperPath)) {
        rec.Init(0, gs, 1900, "", upperPath);
        return false;
    }
    ReadRow(rec);
    return true;
}

// Walks the whole table and leaves it at the end, so a caller that needs a certain row must search
// again. Ids 3, 7 and 5 give 7, and PutProject then assigns 8; the gaps are not refilled.
int32_t tprojectsdbfile::MaxProjectId() {
    if (!CheckOpen()) return 0;
    BindFields();
    DbfTable& t = Table();
    // The index in use is noted here and set again after the walk, so the caller's order is kept.
    const std::string active = t.IndexName();
    (void)t.SetIndex("");
    int32_t largest = 0;
    const int fProjid = columns_.Field("PROJID");
    for (t.First(); !t.Eof(); t.Next())
        largest = std::max(largest, FieldInt(t, fProjid));
    (void)t.SetIndex(active);
    return largest;
}

// The gs and path arguments serve only the search; the row is written from the record. Its gs and
// path must therefore hold the same key, or a later search will miss the row.
void tprojectsdbfile::PutProject(std::string_view gs, std::string_view path, tproject& rec) {
    // Fresh rows: another program may have registered the project, or taken the next id.
    if (!CheckOpenFresh()) return;
    const std::string upperPath = AnsiUpperCase(path);
    const bool found = LocateProject(gs, upperPath);
    Status st;
    if (found) {
        // The id is taken from the row before the write, because WriteRow stores PROJID too and
        // would otherwise replace the registered id with the caller's.
        rec.projid = FieldInt(Table(), columns_.Field("PROJID"));
        st = Table().Edit();
    } else {
        // The id is worked out before Append, as the walk in MaxProjectId moves the table off its
        // current row.
        rec.projid = MaxProjectId() + 1;
        st = Table().Append();
    }
    if (st.ok()) st = WriteRow(rec);
    if (!st.ok()) DbReport(W1251("error  "), st.message());
}

bool tprojectsdbfile::GetProjectCadlocs(std::string_view gs, std::string_view path,
                                        std::unique_ptr<tcollection>& list) {
    tproject rec;
    if (!FindProject(gs, path, rec) || !CadlocTable) return false;
    return CadlocTable->ListByProject(rec.projid, list);
}

// ---- cadloc -----------------------------------------------------------------------------------

void tcadlocdbfile::Init(const std::string& programFolder) {
    tdbfile::Init(programFolder + "cadloc", {"projid", "eknm"});
}

bool tcadlocdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName() + ".dbf", CadlocFieldList()); // spelled "cadloc.dbf"
    return true;
}

void tcadlocdbfile::CheckStructure() {
    if (!Table().Active()) return;
    if (Table().FieldCount() != kColumnCount) (void)Restructure();
    // Tested again because the table may not be open after the restructuring above.
    if (!Table().Active()) return;
    const int visible = Table().FieldIndex("VISIBLE");
    if (visible < 0 || Table().Field(visible).kind != DbfKind::Logical) (void)Restructure();
}

void tcadlocdbfile::BindFields() {
    columns_.Bind(Table(), kCadlocMap);
}

void tcadlocdbfile::ReadRow(tcadloc& rec) {
    tfieldreader r(Table());
    columns_.Read(r, rec);
}

// Relies on the first tag, "projid", which puts a project's rows next to each other. With ids 4,
// 7, 7, 9 in index order, a call for 7 starts at the second row and stops at 9. The list is
// replaced only once a first row is found.
bool tcadlocdbfile::ListByProject(int32_t projid, std::unique_ptr<tcollection>& list) {
    if (!CheckOpenFresh() || IndexExpressions().empty()) return false;
    DbfTable& t = Table();
    if (!t.SetIndex(TagNames()[0]).ok()) return false;
    BindFields();
    Result<bool> found = t.FindKey({static_cast<double>(projid)});
    if (!found.ok() || !found.value()) return false;
    list = std::make_unique<tcollection>(2, 2);
    const int fProjid = columns_.Field("PROJID");
    for (; !t.Eof() && t.HasRecord() && FieldInt(t, fProjid) == projid; t.Next()) {
        auto rec = std::make_unique<tcadloc>();
        // Init must precede ReadRow: it sets today's date, which would otherwise overwrite the
        // DATEIN read from the row.
        rec->Init(projid, FieldStr(t, columns_.Field("EKNM")), FieldStr(t, columns_.Field("SOURCE")));
        ReadRow(*rec);
        // release() gives up the record, so from here on the list holds the only pointer to it.
        list->Insert(rec.release());
    }
    return true;
}

bool tcadlocdbfile::LocatePair(int32_t projid, std::string_view eknm) {
    BindFields();
    const int fProjid = columns_.Field("PROJID");
    const int fEknm = columns_.Field("EKNM");
    if (fProjid < 0 || fEknm < 0) return false;
    Result<bool> found = Table().Locate({fProjid, fEknm}, {static_cast<double>(projid), std::string(eknm)});
    if (!found.ok()) SetError(found.status());
    return found.ok() && found.value();
}

// When the pair is not found, the record is still usable: visible, dated today and with an empty
// source.
bool tcadlocdbfile::FindCadloc(int32_t projid, std::string_view eknm, tcadloc& rec) {
    if (!CheckOpenFresh() || !LocatePair(projid, eknm)) {
        rec.Init(projid, eknm, "");
        return false;
    }
    ReadRow(rec);
    return true;
}

void tcadlocdbfile::PutCadloc(int32_t projid, std::string_view eknm, const tcadloc& rec) {
    // Fresh rows: a pair another program wrote is updated, not appended a second time.
    if (!CheckOpenFresh()) return;
    // The search runs before BeginRow and leaves the table on the pair's row when there is one;
    // the negated answer marks a missing pair as new.
    Status st = BeginRow(Table(), !LocatePair(projid, eknm));
    if (st.ok()) {
        trowwriter w(Table());
        columns_.Write(w, rec);
        st = w.Post();
    }
    if (!st.ok()) DbReport(W1251("error  "), st.message());
}

// ---- the program's register tables -----------------------------------------------------------

tprojectsdbfile* ProjectsTable = nullptr;
tcadlocdbfile* CadlocTable = nullptr;

void MakeProjectTables(const std::string& programFolder) {
    // A repeated call replaces both tables, so pointers copied from the globals earlier are no
    // longer valid.
    FreeProjectTables();
    ProjectsTable = new tprojectsdbfile;
    ProjectsTable->Init(programFolder);
    CadlocTable = new tcadlocdbfile;
    CadlocTable->Init(programFolder);
}

uint64_t ProjectsRegisterGeneration() {
    if (!ProjectsTable) return 0;
    ProjectsTable->LookAtDisk();
    return ProjectsTable->Generation();
}

// The pointers are cleared because other functions test them for null, and so that a second call
// deletes nothing.
void FreeProjectTables() {
    delete ProjectsTable;
    ProjectsTable = nullptr;
    delete CadlocTable;
    CadlocTable = nullptr;
}

// Works on the text of the paths alone, without looking at the disk, and keeps the case of
// letters. With the data folder "/data", "/data/x/../les/LES.A" becomes "les\LES.A".
std::string RegisterPath(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(Engine().DataFolder).lexically_normal());
    // The path is kept as given only when no relative form exists, as when just one of the two
    // paths is absolute. One beside the data folder comes out with leading ".." steps.
    std::string text = Utf8ToWin1251(relative.empty() ? path : relative.generic_string());
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace qm
