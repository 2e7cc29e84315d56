/*
 * Shows a dBASE table as a dataset: row ids are the file's record numbers, and the active index
 * and ranges decide which are shown and in what order. DoOpen opens the file, builds missing tags
 * and maps dataset columns to file columns. CollectRows, RowBefore and RowInRange must agree on
 * one order, because the dataset finds rows by binary search. Key searches run over the visible
 * rows, so the filter counts there too. Edits work on the table's own current record, which GoTo
 * sets first.
 */
#include "platform/dataset/datasettable.h"

#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbftag.h"

#include "core/codepage.h"
#include "core/textutil.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace qm {

namespace {

// Null means record order: no index is chosen, the file is closed or it has no such tag. The
// pointer must be fetched again after a write, which may rebuild the tags.
const DbfTag* TagOf(const DbfTable& table, const std::string& name) {
    if (name.empty() || !table.File()) return nullptr;
    return table.File()->FindTag(name);
}

// Whether the tag's leading columns are these columns.
bool TagLeadsWith(const DbfTag& tag, const std::vector<int>& columns) {
    // The order counts: a tag on columns 3, 1, 4 leads with {3, 1} but not with {1, 3} or {1}.
    const std::vector<int> parts = tag.Fields();
    if (columns.empty() || columns.size() > parts.size()) return false;
    return std::equal(columns.begin(), columns.end(), parts.begin());
}

} // namespace

ttable::ttable(std::string name) : tdataset(std::move(name)) {}

ttable::~ttable() {
    Close(); // while the table is whole: observers hear it close
}

std::string ttable::ShownName() const {
    if (tableName_.empty()) return tdataset::ShownName();
    return (Caption().empty() ? Utf8ToWin1251("таблицата") : Caption()) + " " + MessageName(tableName_);
}

std::string ttable::TablePath() const {
    // An absolute table name replaces the folder, as path joining does. A name without an
    // extension gets one: "stock" becomes "stock.dbf".
    fs::path path = fs::path(databaseName_) / tableName_;
    if (!path.has_extension()) path += ".dbf";
    return path.string();
}

// ---- opening ---------------------------------------------------------------------------

Status ttable::DoOpen(std::vector<ColumnInfo>& columns) {
    Status st = table_.Open(TablePath(), readOnly_ ? DbfOpenMode::ReadOnly : DbfOpenMode::ReadWrite);
    if (!st.ok()) return st;
    for (const std::string& expression : IndexDefs) {
        // The expression serves as the tag's name too, so a tag built at an earlier opening is
        // found and not built again.
        if (expression.empty() || TagOf(table_, expression)) continue;
        st = table_.AddIndex(expression, expression);
        if (!st.ok()) {
            table_.Close();
            return st;
        }
    }
    if (!indexName_.empty()) {
        // A name given while the table was closed is checked only here; on failure the file is
        // closed again, so no half-opened table is left.
        st = UseIndex(indexName_);
        if (!st.ok()) {
            table_.Close();
            return st;
        }
    }
    openedColumns_.clear();
    fileColumns_.clear();
    for (int i = 0; i < table_.FieldCount(); ++i) {
        const DbfField& f = table_.Field(i);
        columns.push_back({f.name, FieldTypeOf(f), f.width, f.decimals});
        openedColumns_.push_back(f.name);
        // At opening both numberings are the same; FileColumn corrects the map when the structure
        // changes later.
        fileColumns_.push_back(i);
    }
    mappedStructure_ = table_.File()->StructureVersion();
    return {};
}

void ttable::DoClose() {
    table_.Close();
    // Only the range of the master's key is dropped here; the range from SetRange is left as it
    // is.
    keyRange_ = false;
    key_.clear();
    openedColumns_.clear();
    fileColumns_.clear();
}

// Dataset columns keep the numbers they had at opening, while the file's may shift. On a new
// structure version they are looked up again by name: opened as CODE, NAME, QTY, a file that lost
// NAME gives 1 for column 2, and a negative number for column 1.
int ttable::FileColumn(int column) const {
    if (!table_.File() || column < 0 || static_cast<size_t>(column) >= openedColumns_.size()) return -1;
    if (table_.File()->StructureVersion() != mappedStructure_) {
        for (size_t i = 0; i < openedColumns_.size(); ++i)
            fileColumns_[i] = table_.FieldIndex(openedColumns_[i]);
        mappedStructure_ = table_.File()->StructureVersion();
    }
    return fileColumns_[static_cast<size_t>(column)];
}

Status ttable::DoRefresh() {
    return table_.Refresh();
}

uint64_t ttable::SourceVersion() const {
    return table_.File() ? table_.File()->Version() : 0;
}

// The tag of that name, built from the name as its expression when the file has none.
Status ttable::UseIndex(const std::string& name) {
    if (TagOf(table_, name)) return {};
    Status st = table_.AddIndex(name, name);
    if (!st.ok())
        return DbfError(kDbfErrIndex,
                        "Таблица " + table_.Path().string() + ": няма индекс \"" + Win1251ToUtf8(name) + "\"");
    return {};
}

// ---- index and ranges ------------------------------------------------------------------

Status ttable::SetIndexName(std::string name) {
    // On a closed table the name is only stored; DoOpen looks for the tag.
    if (!Active()) {
        indexName_ = std::move(name);
        userRange_ = false;
        return {};
    }
    // The edit is left before anything changes, so a post that fails leaves the old index in
    // force.
    if (!LeaveEdit(false)) return LastError();
    if (!name.empty()) {
        Status st = UseIndex(name);
        if (!st.ok()) return st;
    }
    indexName_ = std::move(name);
    // The bounds were key values for the old index and say nothing about the new one.
    userRange_ = false;
    // The cursor stays on its record, which now has another place.
    InvalidateRows(true);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

std::vector<std::string> ttable::IndexNames() const {
    return table_.TagNames();
}

// Positions in the tag's order, with end exclusive. Without a tag there are no positions, and
// CollectRows does not ask.
ttable::Bounds ttable::RangeBounds() const {
    const DbfTag* tag = TagOf(table_, indexName_);
    if (!tag) return {};
    const DbfRows rows = table_.File()->Rows();
    Bounds b{0, tag->Order().size()};
    if (userRange_) {
        // An empty bound leaves its side open. Rows equal to the high bound are included, since
        // the end is the upper bound of that key.
        if (!low_.empty())
            if (Result<DbfSearchKey> k = tag->MakeKey(low_); k.ok()) b.begin = tag->LowerBound(rows, k.value());
        if (!high_.empty())
            if (Result<DbfSearchKey> k = tag->MakeKey(high_); k.ok()) b.end = tag->UpperBound(rows, k.value());
    }
    if (keyRange_) {
        if (Result<DbfSearchKey> k = tag->MakeKey(key_); k.ok()) {
            // The key range narrows the user's range: positions 20 to 60 and 40 to 80 leave 40 to
            // 60.
            b.begin = std::max(b.begin, tag->LowerBound(rows, k.value()));
            b.end = std::min(b.end, tag->UpperBound(rows, k.value()));
        }
    }
    // Ranges that do not meet would cross: 20 to 30 with 40 to 80 gives begin 40 and end 30.
    // Raising end to 40 makes that an empty range, which CollectRows can copy from.
    b.end = std::max(b.end, b.begin);
    return b;
}

Status ttable::SetRange(const std::vector<DbfValue>& low, const std::vector<DbfValue>& high) {
    if (!Active()) return DbfError(kDbfErrState, "Таблицата не е отворена");
    const DbfTag* tag = TagOf(table_, indexName_);
    if (!tag) return DbfError(kDbfErrIndex, "Таблица " + table_.Path().string() + ": няма активен индекс");
    // Both bounds are tried before the edit or the old range is touched, so a refused call changes
    // nothing. RangeBounds itself silently skips a bound it cannot make a key from.
    for (const auto* bound : {&low, &high}) {
        if (bound->empty()) continue;
        Result<DbfSearchKey> k = tag->MakeKey(*bound);
        if (!k.ok()) return k.status();
    }
    if (!LeaveEdit(false)) return LastError();
    userRange_ = true;
    low_ = low;
    high_ = high;
    InvalidateRows(false);
    Notify(tdatasetevent::DataSetChanged);
    return {};
}

void ttable::CancelRange() {
    // Without a range nothing happens: no post, no jump to the first row, no event.
    if (!userRange_) return;
    if (!LeaveEdit(false)) return;
    userRange_ = false;
    low_.clear();
    high_.clear();
    InvalidateRows(false);
    Notify(tdatasetevent::DataSetChanged);
}

// True means the index does the matching; false leaves it to Passes. A key on column 2 can use an
// index on columns 2, 5 but not one on 5, 2. The old key is dropped first, so an empty key simply
// clears the range.
bool ttable::ApplyKeyRange(const std::vector<int>& columns, const std::vector<DbfValue>& key) {
    keyRange_ = false;
    key_.clear();
    if (key.empty()) return true;
    const DbfTag* tag = TagOf(table_, indexName_);
    std::vector<int> inFile;
    for (int c : columns)
        inFile.push_back(FileColumn(c));
    if (!tag || !TagLeadsWith(*tag, inFile) || !tag->MakeKey(key).ok()) return false;
    keyRange_ = true;
    key_ = key;
    return true;
}

// ---- key searches ----------------------------------------------------------------------

// The first visible row whose key on the active index is not below the key (npos when
// there is none), after a pending edit is posted; whether that row has the key.
Result<ttable::KeyHit> ttable::SeekKey(const std::vector<DbfValue>& key) {
    if (!Active()) return DbfError(kDbfErrState, "Таблицата не е отворена");
    const DbfTag* tag = TagOf(table_, indexName_);
    if (!tag) return DbfError(kDbfErrIndex, "Таблица " + table_.Path().string() + ": няма активен индекс");
    // Made before LeaveEdit, so an unusable key is reported without posting the edit.
    Result<DbfSearchKey> k = tag->MakeKey(key);
    if (!k.ok()) return k.status();
    if (!LeaveEdit(false)) return LastError();
    // Fetched after the post, so they are rebuilt if it changed the table. They stand in the tag's
    // order, which the binary search below needs, and the index found can go straight to
    // SetCursor.
    const std::vector<RowId>& rows = VisibleRows();
    tag = TagOf(table_, indexName_); // a posted edit may have rebuilt the tags
    if (!tag) return KeyHit{};
    const DbfRows data = table_.File()->Rows();
    auto it = std::lower_bound(rows.begin(), rows.end(), k.value(), [&](RowId r, const DbfSearchKey& wanted) {
        return tag->CompareKey(data, r, wanted) < 0;
    });
    if (it == rows.end()) return KeyHit{};
    return KeyHit{static_cast<size_t>(it - rows.begin()), tag->CompareKey(data, *it, k.value()) == 0};
}

Result<bool> ttable::FindKey(const std::vector<DbfValue>& key) {
    Result<KeyHit> hit = SeekKey(key);
    if (!hit.ok()) return hit.status();
    // Without an exact match the cursor stays, though a pending edit has already been posted.
    if (!hit.value().exact) return false;
    SetCursor(static_cast<int>(hit.value().index));
    return true;
}

Status ttable::FindNearest(const std::vector<DbfValue>& key) {
    Result<KeyHit> hit = SeekKey(key);
    if (!hit.ok()) return hit.status();
    const int count = RecordCount();
    // With keys 10, 20, 30, a search for 15 lands on 20. For 35 there is no row, the index is
    // npos, and the cursor takes the last row with Eof true. An empty view is left alone.
    if (hit.value().index < static_cast<size_t>(count))
        SetCursor(static_cast<int>(hit.value().index));
    else if (count > 0)
        SetCursor(count - 1, true);
    return {};
}

// ---- rows ------------------------------------------------------------------------------

std::optional<tdataset::RowId> ttable::RowNow(RowId row) const {
    if (!table_.File()) return row;
    // A reload can renumber records, so the id is carried over from the load rowsLoads_ names to
    // the present one.
    return table_.File()->RecordAfterLoad(row, rowsLoads_);
}

bool ttable::RowWent(RowId row) const {
    return table_.File() && table_.File()->RecordWentAfterLoad(row, rowsLoads_);
}

void ttable::LookAtSource() {
    if (table_.File()) (void)table_.File()->RefreshIfChanged();
}

Result<bool> ttable::DoRebase() {
    return table_.Rebase();
}

void ttable::CollectRows(std::vector<RowId>& out) {
    if (!table_.File()) return;
    // Noted together with the rows, so that RowNow knows which load their record numbers belong
    // to.
    rowsLoads_ = table_.File()->LoadCount();
    const DbfRows rows = table_.File()->Rows();
    if (const DbfTag* tag = TagOf(table_, indexName_)) {
        const Bounds b = RangeBounds();
        const auto& order = tag->Order();
        // A slice of the tag's order, taken as it stands; the test for deleted records is made
        // only on the path without an index.
        out.assign(order.begin() + static_cast<std::ptrdiff_t>(b.begin),
                   order.begin() + static_cast<std::ptrdiff_t>(b.end));
        return;
    }
    out.reserve(rows.count);
    for (uint32_t r = 0; r < rows.count; ++r)
        if (!rows.Deleted(r)) out.push_back(r);
}

bool ttable::RowInRange(RowId row) const {
    const DbfTag* tag = TagOf(table_, indexName_);
    if (!tag) return true;
    const Bounds b = RangeBounds();
    // AfterWrite asks this after a post, so the position is the one the new key gives: a row
    // edited out of the range disappears from view.
    const size_t pos = tag->PositionOf(table_.File()->Rows(), row);
    return pos >= b.begin && pos < b.end;
}

bool ttable::RowBefore(RowId a, RowId b) const {
    const DbfTag* tag = TagOf(table_, indexName_);
    if (!tag) return a < b;
    const DbfRows rows = table_.File()->Rows();
    const auto& order = tag->Order();
    // Compares places in the order, not key values. In the order 7, 3, 9, a row 5 whose place
    // would be 1 meets row 3 there and comes before it.
    const size_t pa = tag->PositionOf(rows, a);
    const size_t pb = tag->PositionOf(rows, b);
    if (pa != pb) return pa < pb;
    // Same place: a row that is in the order stands after one that only would stand there.
    const bool aIn = pa < order.size() && order[pa] == a;
    const bool bIn = pb < order.size() && order[pb] == b;
    if (aIn != bIn) return bIn;
    // Neither stands in the order: the record number decides, so two different rows never count as
    // equal.
    return a < b;
}

Result<DbfValue> ttable::ReadColumn(RowId row, int column) const {
    column = FileColumn(column);
    if (column < 0 || column >= table_.FieldCount()) return DbfValue{};
    const DbfField& f = table_.Field(column);
    // The row being edited is read from the table's record buffer, where values not yet posted
    // are.
    if (row == kEditRow) {
        const uint8_t* rec = table_.CurrentRecord();
        if (!rec) return DbfValue{};
        return DecodeDbfValue(rec, f, table_.File()->Label());
    }
    const DbfRows rows = table_.File()->Rows();
    if (row >= rows.count) return DbfValue{};
    return DecodeDbfValue(rows.Record(row), f, table_.File()->Label());
}

std::string ttable::RawColumnText(RowId row, int column) const {
    column = FileColumn(column);
    if (column < 0 || column >= table_.FieldCount()) return {};
    const DbfField& f = table_.Field(column);
    const uint8_t* rec = nullptr;
    if (row == kEditRow) {
        rec = table_.CurrentRecord();
    } else {
        const DbfRows rows = table_.File()->Rows();
        if (row < rows.count) rec = rows.Record(row);
    }
    if (!rec) return {};
    // The field's bytes as stored, undecoded and trimmed at both ends.
    return std::string(TrimLeft(DbfTrimRight(DbfFieldBytes(rec, f))));
}

// ---- editing ---------------------------------------------------------------------------

bool ttable::SourceCanModify() const {
    return table_.CanModify();
}

Status ttable::DoEdit(RowId row) {
    // The table has a current record of its own, apart from the dataset's cursor, and Edit works
    // on that one.
    if (!table_.GoTo(row)) return DbfError(kDbfErrNoRecord, "Таблица " + table_.Path().string() + ": записът липсва");
    return table_.Edit();
}

Status ttable::DoAppend() {
    return table_.Append();
}

Status ttable::DoSetColumn(int column, const DbfValue& value) {
    const int inFile = FileColumn(column);
    // A column gone since opening is reported; its old number could now belong to another field.
    if (inFile < 0) return DbfError(kDbfErrField, "Таблица " + table_.Path().string() + ": колоната вече я няма");
    return table_.SetValue(inFile, value);
}

Result<tdataset::RowId> ttable::DoPost() {
    Status st = table_.Post();
    if (!st.ok()) return st;
    // Asked after the post, so the number is that of the record as stored.
    return table_.RecNo();
}

void ttable::DoCancel() {
    table_.Cancel();
}

Status ttable::DoDelete(RowId row) {
    if (!table_.GoTo(row)) return DbfError(kDbfErrNoRecord, "Таблица " + table_.Path().string() + ": записът липсва");
    return table_.Delete();
}

Status ttable::EmptyTable() {
    if (!Active()) return DbfError(kDbfErrState, "Таблицата не е отворена");
    // A pending edit is dropped, not posted, as its row would be emptied away with the rest.
    Cancel();
    Status st = table_.Empty();
    // Done even if emptying failed, so the next read shows the table as it now is.
    InvalidateRows(false);
    Notify(tdatasetevent::DataSetChanged);
    return st;
}

// Tries each closed table, even after a failure, and returns one message: the first error in full
// and the number of other tables that failed. Empty when all are open.
std::string OpenClosedTables(const std::vector<ttable*>& tables) {
    std::string first;
    std::set<std::string> failed;
    for (ttable* table : tables) {
        if (table->Active()) continue;
        const Status st = table->Open();
        if (st.ok()) continue;
        // Must come before the insert below, while an empty set still marks the first failure.
        if (failed.empty()) first = table->ErrorTitle() + "....... " + st.message();
        failed.insert(table->TableName());
    }
    // A table counts once by name: failures of A, A and B make a set of 2, so others is 1 and the
    // singular wording is used.
    const size_t others = failed.empty() ? 0 : failed.size() - 1;
    if (others == 1) first += Utf8ToWin1251(" (и още 1 таблица не се отваря)");
    if (others > 1)
        first += Utf8ToWin1251(" (и още ") + std::to_string(others) + Utf8ToWin1251(" таблици не се отварят)");
    return first;
}

} // namespace qm
