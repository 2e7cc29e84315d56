/*
 * Gives reports temporary query files, a check of their input tables, the wording of an
 * enterprise's kind and name, and the delivery of finished pages. The query-file object tracks the
 * names it hands out and deletes those files when it goes; the rest are free functions without
 * shared state. Failures to write, to read a table's columns or to deliver pages come back as a
 * status, while an unknown organisation kind is just left empty.
 */
#include "reports/reportwork.h"

#include "reports/reportcontext.h"

#include "platform/report/ndrfile.h"
#include "platform/report/pagerender.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/textutil.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>

namespace qm {

// The slash is added here once because the other methods join folder and name directly; an empty
// folder stays empty, which leaves the names relative to the current directory.
tqueryfiles::tqueryfiles(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

// Goes through every name drawn, including those never written or already removed, so a file need
// not exist here.
tqueryfiles::~tqueryfiles() {
    for (const std::string& n : names_)
        DeleteFileIfExists(folder_ + n);
}

// The name is recorded before it is returned, so the file is cleaned up even if writing it fails
// halfway. Draws repeat until a name is free.
std::string tqueryfiles::Draw() {
    static std::mt19937 generator;
    generator.seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<uint32_t> draw(0, 1109999999);
    while (true) {
        const std::string name = "sql" + std::to_string(draw(generator)) + ".sql";
        // The folder alone is not enough to check: a name drawn earlier has no file until it is
        // written, so the list is searched too.
        bool used = FileExistsFind(folder_ + name);
        for (const std::string& n : names_)
            used = used || n == name;
        if (used) continue;
        names_.push_back(name);
        return name;
    }
}

// Takes a name from Draw; a file under another name would not be deleted by the destructor. Binary
// mode keeps the line end exactly as given.
Status tqueryfiles::Write(const std::string& name, const std::string& sql) {
    const std::string path = folder_ + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sql << "\r\n";
    // Closed before the test, so that an error while flushing the last bytes is reported too.
    out.close();
    if (!out) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан."));
    return Status();
}

// The name stays in the list, so it is not drawn again by this object.
void tqueryfiles::Remove(const std::string& name) {
    DeleteFileIfExists(folder_ + name);
}

// The file is looked for first, so a missing table gets its own message instead of a query error.
// The query is only prepared, as its column list is enough and no row is read. The first missing
// column ends the check.
Status CheckTableColumns(const std::string& folder, const std::string& table,
                         std::initializer_list<const char*> columns) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    if (!FileExistsFind(path + table)) return Status(1, W1251("Липсва таблицата ") + MessageName(path + table) + ".");
    Result<SqlQuery> q = SqlQuery::Prepare(folder, "select * from " + SqlQuote(table));
    if (!q.ok()) return q.status();
    for (const char* c : columns)
        if (q.value().ColumnIndex(c) < 0)
            return Status(1, W1251("В таблицата ") + MessageName(table) + W1251(" липсва колоната ") + c + ".");
    return Status();
}

// An empty code, a failed query and an unknown code all give empty texts, with which KindAndName
// returns the bare name. The capital flag affects only the long form of the forest enterprise.
torgkind OrganisationKind(const std::string& programFolder, const std::string& code, bool capital) {
    torgkind kind;
    if (code.empty()) return kind;
    Result<SqlQuery> q = SqlQuery::Prepare(programFolder, "select VID from 'NGS.DBF' where GS=?");
    if (!q.ok() || !q.value().Bind(1, DbfValue(code)).ok()) return kind;
    Result<bool> row = q.value().Next();
    if (!row.ok() || !row.value()) return kind;
    if (std::llround(q.value().Number(0)) == 1) {
        kind.longForm = W1251("държавна дивечовъдна станция");
        kind.shortForm = W1251("ДДС");
    } else {
        kind.longForm = W1251(capital ? "Държавно горско стопанство" : "държавно горско стопанство");
        kind.shortForm = W1251("ДГС");
    }
    return kind;
}

namespace {

// The length of the kind a name begins with ("ДГС ", "ДЛС ", ...), its blank included; 0
// for none.
size_t LeadingKind(std::string_view name) {
    // Lengths are in bytes, one per letter in Windows-1251, so "ДГС " gives 4.
    for (const char* kind : {"ДГС", "ДЛС", "ДДС", "ДЛ"}) {
        const std::string word = W1251(kind);
        // The blank must follow at once, so "ДЛС Тихолес" does not match "ДЛ", and a name that is
        // only "ДГС" has no leading kind. The size test comes first because it guards the read of
        // that next character.
        if (name.size() > word.size() && name.substr(0, word.size()) == word && name[word.size()] == ' ')
            return word.size() + 1;
    }
    return 0;
}

} // namespace

// With the kind "ДГС", "Тихолес" becomes "ДГС Тихолес", while "ДЛС Тихолес" keeps its own kind
// even though it differs from the one passed.
std::string KindAndName(std::string_view kind, std::string_view name) {
    const std::string_view trimmed = Trim(name);
    if (kind.empty() || LeadingKind(trimmed) != 0) return std::string(trimmed);
    return std::string(kind) + " " + std::string(trimmed);
}

// The second trim takes further blanks after the kind: "ДГС  Тихолес" is cut by 4 and still begins
// with one.
std::string NameWithoutKind(std::string_view name) {
    const std::string_view trimmed = Trim(name);
    return std::string(Trim(trimmed.substr(LeadingKind(trimmed))));
}

// Follows ReportDest, the user's choice, not DefaultDest. A preview reports success once closed,
// since it returns no status; printing and file writing pass theirs on.
Status OutputPages(treportui& ui, treportcontext& context, const treportsetup& setup, const tpagestream& pages) {
    switch (setup.ReportDest) {
    case rdPreview:
        ui.Preview(context, pages, setup);
        return Status();
    case rdPrinter: {
        // The page list is left empty, which means all pages.
        tprintjob job;
        job.printerName = setup.printerName;
        job.copies = setup.copies;
        job.collate = setup.collate;
        job.duplex = setup.duplex;
        return ui.Print(pages, job);
    }
    case rdFile:
        if (setup.OutputFileName.empty()) return Status(1, W1251("Не е посочен файл за отчета."));
        // The flag chooses the format: PDF when set, otherwise the NDR page file.
        if (setup.NativeOutput) return WritePdfFile(pages, setup.OutputFileName);
        return WriteNdrFile(pages, setup.OutputFileName);
    }
    return Status();
}

} // namespace qm
