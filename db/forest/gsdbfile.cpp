/*
 * Names, opens and searches the tables of one enterprise's project. Init derives the file name and
 * passes it to the base with the tags; the key searches here go through FindFirstRow, which leaves
 * the cursor on the first match, and callers step on with Next while the row tests still hold.
 * Such a walk needs the table ordered by its first tag, and the row tests need the column numbers
 * that a search binds.
 */
#include "db/forest/gsdbfile.h"

#include "db/tables/dbfields.h"

#include "core/filehelpers.h"

namespace qm {

std::string tgsdbfile::TableFileName(std::string_view prefix, std::string_view tableCode, const std::string& path) {
    return SplitFileName(path).folder + std::string(prefix.substr(0, 2)) + std::string(tableCode);
}

void tgsdbfile::Init(std::string_view prefix, std::string_view tableCode, const std::string& path,
                     const std::vector<std::string>& tags) {
    // Counting from position 0, substr accepts a shorter or empty text and keeps it whole.
    prefix_ = std::string(prefix.substr(0, 2));
    tableCode_ = std::string(tableCode.substr(0, 3));
    // The file keeps the whole code ("poim"); only the stored code is cut.
    tdbfile::Init(TableFileName(prefix, tableCode, path), tags);
}

bool tgsdbfile::CreateFile() {
    CreateDbfTable(Folder(), TableName(), FieldList());
    return true;
}

bool tgsdbfile::RemovedByOther(const std::string& otdelKey, const std::string& podKey) {
    if (!CheckOpenFresh()) return false;
    DbfTable& t = Table();
    std::vector<std::pair<int, std::string>> columns{{BindField(t, "OTDEL"), otdelKey}};
    if (!podKey.empty()) columns.emplace_back(BindField(t, "POD"), podKey);
    return t.File() && t.File()->RemovedByOther(columns);
}

void tgsdbfile::BindKeyFields() {
    fOtdel_ = BindField(Table(), "OTDEL");
    fPod_ = BindField(Table(), "POD");
}

bool tgsdbfile::FindKeyRow(const std::string& otdelKey, const std::string& podKey) {
    return FindFirstRow({otdelKey, podKey});
}

bool tgsdbfile::FindOtdelRows(const std::string& otdelKey) {
    // The key stops after its first part, so the search matches only the compartment's share of
    // otdel+pod.
    return FindFirstRow({otdelKey});
}

bool tgsdbfile::FindFirstRow(const std::vector<DbfValue>& key) {
    DbfTable& t = Table();
    // A table that already has an order keeps it; the first tag is set only where none is.
    if (t.IndexName().empty() && !TagNames().empty()) (void)t.SetIndex(TagNames()[0]);
    Result<bool> found = t.FindKey(key);
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFieldsOnce();
    return found.value();
}

bool tgsdbfile::RowHasKey(const std::string& otdelKey, const std::string& podKey) const {
    // The stored texts in place, not copies: every row of every label passes here.
    const DbfTable& t = Table();
    return t.HasRecord() && SameKeyText(FieldText(t, fOtdel_), otdelKey) && SameKeyText(FieldText(t, fPod_), podKey);
}

bool tgsdbfile::RowHasOtdel(const trowbytes& row, std::string_view otdelKey) const {
    return row.HasRecord() && SameKeyText(row.Text(fOtdel_), otdelKey);
}

bool tgsdbfile::FindNumberedRow(const std::string& otdelKey, const std::string& podKey, int32_t number) {
    if (!FindKeyRow(otdelKey, podKey)) return false;
    DbfTable& t = Table();
    const int fNumber = BindField(t, "NUMBER");
    // Nothing here relies on NUMBER order within a key, so the whole run of rows is tried before
    // the answer is false.
    for (; !t.Eof() && RowHasKey(otdelKey, podKey); t.Next())
        if (FieldInt(t, fNumber) == number) return true;
    return false;
}

} // namespace qm
