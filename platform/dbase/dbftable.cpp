/*
 * Gives a caller a cursor over one table: a current row, an optional active tag with a key range,
 * and a buffer for the row being edited or added. Rows and tags live in a DbfFile that other
 * handles may share; a handle keeps only its own place and catches up through Sync when the file's
 * version has moved. Moves and searches first post a pending edit through LeaveEdit and stop if
 * that fails. pos_ counts in tag order when a tag is active and is the record number otherwise.
 * Post, Rebase and Delete compare the row with bytes seen earlier, to notice changes made by other
 * programs.
 */
#include "platform/dbase/dbftable.h"

#include "platform/dbase/dbfpath.h"
#include "platform/dbase/dbfrecord.h"

#include "core/codepage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qm {

// ---- opening ---------------------------------------------------------------------------

Status DbfTable::Open(const fs::path& path, DbfOpenMode mode) {
    // The old table goes first, so a failed open leaves the handle inactive rather than on the
    // previous table. Close does not post: an edit still pending is dropped.
    Close();
    std::optional<fs::path> found = FindTableFile(path);
    if (!found) return DbfError(kDbfErrNoSuchTable, "Таблица " + path.string() + " не съществува");
    Result<std::shared_ptr<DbfFile>> opened = DbfFile::Open(*found);
    if (!opened.ok()) return opened.status();
    // Checked before file_ is set, so a table whose header names a production index without an
    // .mdx beside it never becomes current.
    if (opened.value()->Layout().productionIndex != 0 && !FindCompanion(*found, ".mdx"))
        return DbfError(kDbfErrMissingIndex,
                        "Таблица " + found->string() + ": заглавието сочи индексен файл .MDX, който липсва");
    file_ = std::move(opened.value());
    readOnly_ = mode == DbfOpenMode::ReadOnly;
    state_ = DbfState::Browse;
    // Taken together with the file, so the Sync inside First has work to do only if the refresh
    // there moves the version.
    seenVersion_ = file_->Version();
    First();
    return {};
}

Status DbfTable::OpenBytes(std::vector<uint8_t> image, std::string label) {
    Close();
    Result<std::shared_ptr<DbfFile>> opened = DbfFile::FromBytes(std::move(image), std::move(label));
    if (!opened.ok()) return opened.status();
    file_ = std::move(opened.value());
    // Unlike Open, no companion is looked for and the handle is read-only in every case, so
    // NeedBrowse and Empty refuse all writes.
    readOnly_ = true;
    state_ = DbfState::Browse;
    seenVersion_ = file_->Version();
    First();
    return {};
}

void DbfTable::Close() {
    file_.reset();
    state_ = DbfState::Inactive;
    tagName_.clear();
    // The tag belongs to the file, so the pointer must not be used once file_ is released.
    tag_ = nullptr;
    ranged_ = false;
    rangeLow_.clear();
    rangeHigh_.clear();
    hasRecord_ = false;
    // Both ends are true on a closed table, so a loop that runs until either flag is set ends at
    // once.
    eof_ = bof_ = true;
    buffer_.clear();
}

const fs::path& DbfTable::Path() const {
    static const fs::path kNone;
    return file_ ? file_->Path() : kNone;
}

Status DbfTable::Refresh() {
    if (!file_) return {};
    Status st = file_->RefreshIfChanged();
    // Runs even when the reload failed: another handle may have moved the version, and this one
    // still has to catch up.
    Sync();
    return st;
}

// ---- structure -------------------------------------------------------------------------

const DbfLayout& DbfTable::Layout() const {
    static const DbfLayout kEmpty{};
    return file_ ? file_->Layout() : kEmpty;
}

int DbfTable::FieldCount() const {
    return static_cast<int>(Layout().fields.size());
}

const DbfField& DbfTable::Field(int index) const {
    const auto& fields = Layout().fields;
    // The -1 that FieldIndex gives for an unknown name ends here as an exception, so callers check
    // it before reading or writing a column.
    if (index < 0 || static_cast<size_t>(index) >= fields.size())
        throw std::out_of_range("DbfTable::Field: no column " + std::to_string(index));
    return fields[static_cast<size_t>(index)];
}

int DbfTable::FieldIndex(std::string_view name) const {
    const auto& fields = Layout().fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (DbfSameName(fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

uint32_t DbfTable::RecordCount() const {
    return file_ ? file_->Count() : 0;
}

uint32_t DbfTable::LiveCount() const {
    return file_ ? file_->LiveCount() : 0;
}

bool DbfTable::CanModify() const {
    return file_ && !readOnly_ && file_->Writable();
}

uint8_t DbfTable::LanguageDriver() const {
    return Layout().languageDriver;
}

std::string DbfTable::LanguageDriverName() const {
    return DbfLanguageDriverName(LanguageDriver());
}

uint8_t DbfTable::ProductionIndexByte() const {
    return Layout().productionIndex;
}

// ---- tags ------------------------------------------------------------------------------

Status DbfTable::AddIndex(std::string name, std::string expression) {
    if (!file_) return DbfError(kDbfErrState, "Таблицата не е отворена");
    // The new tag is not made active. Sync then looks the active tag up again by name, in case
    // adding one moved the tags.
    Result<DbfTag*> added = file_->AddTag(std::move(name), std::move(expression));
    Sync();
    return added.status();
}

Status DbfTable::SetIndex(std::string_view name) {
    if (!file_) return DbfError(kDbfErrState, "Таблицата не е отворена");
    DbfTag* tag = nullptr;
    // An empty name selects record order. An unknown one is refused before anything changes, so
    // the old order, range and row stay.
    if (!name.empty()) {
        tag = file_->FindTag(name);
        if (!tag)
            return DbfError(kDbfErrIndex,
                            "Таблица " + file_->Label() + ": няма индекс \"" + Win1251ToUtf8(name) + "\"");
    }
    tagName_ = tag ? tag->Name() : std::string();
    tag_ = tag;
    // The range was given in keys of the previous tag and means nothing in the new order.
    ranged_ = false;
    rangeLow_.clear();
    rangeHigh_.clear();
    First();
    return {};
}

std::string DbfTable::IndexName() const {
    return tagName_;
}

const DbfTag* DbfTable::ActiveTag() const {
    // Looked up by name: another handle may have rebuilt the tags since this one last moved.
    return file_ && !tagName_.empty() ? file_->FindTag(tagName_) : nullptr;
}

std::vector<std::string> DbfTable::TagNames() const {
    std::vector<std::string> names;
    if (file_)
        for (const auto& tag : file_->Tags())
            names.push_back(tag->Name());
    return names;
}

// ---- keeping our place -------------------------------------------------------------------

// After a write through any handle, or a reload, find the active tag, the range and the
// current row's place again. A row that was deleted meanwhile stands where it would be,
// so Next goes on with the row that followed it.
void DbfTable::Sync() {
    // With the version unchanged, tag_, the range and pos_ still hold, which makes it cheap for
    // every move to call this first.
    if (!file_ || file_->Version() == seenVersion_) return;
    seenVersion_ = file_->Version();
    tag_ = tagName_.empty() ? nullptr : file_->FindTag(tagName_);
    if (!tagName_.empty() && !tag_) {
        // The active tag is gone: the handle falls back to record order. The range has to go with
        // it, since RecomputeRange works through tag_; a range without a tag must not exist.
        tagName_.clear();
        ranged_ = false;
    }
    if (ranged_) RecomputeRange();
    const DbfRows rows = file_->Rows();
    // The table has shrunk below the row's number, so there is no place to keep.
    if (hasRecord_ && recno_ >= rows.count) {
        NoRecord();
    }
    if (hasRecord_) pos_ = tag_ ? tag_->PositionOf(rows, recno_) : recno_;
}

size_t DbfTable::RangeBegin() const {
    return ranged_ ? rangeBegin_ : 0;
}

size_t DbfTable::RangeEnd() const {
    if (ranged_) return rangeEnd_;
    // One past the last position. In record order this counts deleted rows too, so the moves step
    // over them themselves.
    return tag_ ? tag_->Order().size() : file_->Count();
}

void DbfTable::RecomputeRange() {
    // Turns the bounds into the half-open span [rangeBegin_, rangeEnd_) of tag positions; tag_
    // must be set. With keys 10, 20, 20, 30, a low and high of 20 give [1, 3) when both are
    // inclusive. An exclusive low of 20 starts at 3 instead, and an exclusive high of 20 ends at
    // 1. An empty bound leaves its side open.
    const DbfRows rows = file_->Rows();
    rangeBegin_ = 0;
    rangeEnd_ = tag_->Order().size();
    if (!rangeLow_.empty()) {
        Result<DbfSearchKey> key = tag_->MakeKey(rangeLow_);
        if (key.ok())
            rangeBegin_ = lowInclusive_ ? tag_->LowerBound(rows, key.value()) : tag_->UpperBound(rows, key.value());
    }
    if (!rangeHigh_.empty()) {
        Result<DbfSearchKey> key = tag_->MakeKey(rangeHigh_);
        if (key.ok())
            rangeEnd_ = highInclusive_ ? tag_->UpperBound(rows, key.value()) : tag_->LowerBound(rows, key.value());
    }
    // Crossed bounds give an empty span: low 30 and high 10 over those keys yield 3 and 1, and the
    // end is raised to 3.
    rangeEnd_ = std::max(rangeEnd_, rangeBegin_);
}

void DbfTable::Settle(size_t pos) {
    // The position must exist and hold a live row; nothing is checked here. Both end flags are
    // cleared, so callers that stand at an end set theirs afterwards.
    pos_ = pos;
    recno_ = tag_ ? tag_->Order()[pos] : static_cast<uint32_t>(pos);
    // Remembers which load of the file recno_ belongs to; FollowRow trusts the number only while
    // the load count is the same.
    rowLoads_ = file_->LoadCount();
    hasRecord_ = true;
    eof_ = bof_ = false;
}

void DbfTable::NoRecord() {
    hasRecord_ = false;
    eof_ = bof_ = true;
}

bool DbfTable::HasRecord() const {
    if (!file_ || !hasRecord_) return false;
    // Asked of the file anew, because another handle may have deleted the row without this one
    // having synced.
    const DbfRows rows = file_->Rows();
    return recno_ < rows.count && !rows.Deleted(recno_);
}

// ---- navigation ------------------------------------------------------------------------

void DbfTable::First() {
    if (!file_) return;
    (void)file_->RefreshIfChanged();
    // A failed post leaves both the row and the edit as they are. Sync comes after, because a
    // successful post changes the file.
    if (!LeaveEdit()) return;
    Sync();
    const DbfRows rows = file_->Rows();
    size_t pos = RangeBegin();
    // Ranges exist only with a tag, so without one the scan starts at row 0 and steps over deleted
    // rows.
    if (!tag_)
        while (pos < rows.count && rows.Deleted(static_cast<uint32_t>(pos)))
            ++pos;
    if (pos < RangeEnd()) {
        Settle(pos);
        // Set after Settle, which clears it. Standing on the first row through First already
        // counts as bof, whereas Prior sets it only when there is no row to step to.
        bof_ = true;
    } else {
        NoRecord();
    }
}

void DbfTable::Last() {
    if (!file_) return;
    if (!LeaveEdit()) return;
    Sync();
    const DbfRows rows = file_->Rows();
    size_t end = RangeEnd();
    const size_t begin = RangeBegin();
    // Mirrors First from the other end: trailing deleted rows are dropped until end - 1 is a live
    // row or nothing is left.
    if (!tag_)
        while (end > begin && rows.Deleted(static_cast<uint32_t>(end - 1)))
            --end;
    if (end > begin) {
        Settle(end - 1);
        eof_ = true;
    } else {
        NoRecord();
    }
}

void DbfTable::Next() {
    if (!file_) return;
    if (!LeaveEdit()) return;
    Sync();
    if (!hasRecord_) {
        eof_ = true;
        return;
    }
    size_t next;
    if (tag_) {
        const auto& order = tag_->Order();
        // pos_ is stepped over only while it still holds the current row. If row 7 is deleted from
        // the order 4, 7, 9, Sync leaves pos_ at 1, which now holds 9: adding one would skip that
        // row.
        next = pos_ < order.size() && order[pos_] == recno_ ? pos_ + 1 : pos_;
    } else {
        const DbfRows rows = file_->Rows();
        next = static_cast<size_t>(recno_) + 1;
        while (next < rows.count && rows.Deleted(static_cast<uint32_t>(next)))
            ++next;
    }
    // Both bounds are tested because GoTo can stand on a row outside the range. When there is no
    // next row the current one stays current and only eof_ is raised.
    if (next >= RangeBegin() && next < RangeEnd())
        Settle(next);
    else
        eof_ = true;
}

void DbfTable::Prior() {
    if (!file_) return;
    if (!LeaveEdit()) return;
    Sync();
    if (!hasRecord_) {
        bof_ = true;
        return;
    }
    const size_t begin = RangeBegin();
    if (tag_) {
        // No check of the current row is needed as in Next: whether it is still in the order or
        // only its gap is left, the row before it is at pos_ - 1.
        if (pos_ > begin && pos_ - 1 < RangeEnd()) {
            Settle(pos_ - 1);
            return;
        }
    } else {
        const DbfRows rows = file_->Rows();
        size_t r = recno_;
        // Compared before the decrement, so the unsigned r never goes below zero.
        while (r > begin) {
            --r;
            if (!rows.Deleted(static_cast<uint32_t>(r))) {
                Settle(r);
                return;
            }
        }
    }
    bof_ = true;
}

bool DbfTable::GoTo(uint32_t recno) {
    if (!file_) return false;
    Sync();
    if (!LeaveEdit()) return false;
    const DbfRows rows = file_->Rows();
    // A refused number leaves the handle on the row it had. The active range is not consulted: a
    // row outside it can become current.
    if (recno >= rows.count || rows.Deleted(recno)) return false;
    recno_ = recno;
    rowLoads_ = file_->LoadCount();
    pos_ = tag_ ? tag_->PositionOf(rows, recno) : recno;
    hasRecord_ = true;
    eof_ = bof_ = false;
    return true;
}

// ---- searching -------------------------------------------------------------------------

Status DbfTable::ReadyToSearch(bool needTag) {
    if (!file_) return DbfError(kDbfErrState, "Таблицата не е отворена");
    if (!LeaveEdit()) return DbfError(kDbfErrState, "Таблица " + file_->Label() + ": записът не е записан");
    Sync();
    // Tested after Sync, which drops a tag that no longer exists; past this point callers may use
    // tag_ freely.
    if (needTag && !tag_) return DbfError(kDbfErrIndex, "Таблица " + file_->Label() + ": няма активен индекс");
    return {};
}

Result<bool> DbfTable::FindKey(const std::vector<DbfValue>& key) {
    Status ready = ReadyToSearch(true);
    if (!ready.ok()) return ready;
    Result<DbfSearchKey> k = tag_->MakeKey(key);
    if (!k.ok()) return k.status();
    const DbfRows rows = file_->Rows();
    // Searches in key order (a row for each label of a map, a report's rows) find the next
    // key a few rows on: the search starts from the current row when the key lies past it.
    const size_t found = hasRecord_ ? tag_->LowerBound(rows, k.value(), pos_) : tag_->LowerBound(rows, k.value());
    // The first key not below the one sought may lie before the range, so the search is raised to
    // its start; a match at or past RangeEnd does not count.
    const size_t pos = std::max(found, RangeBegin());
    // The position alone proves nothing. Among keys 10, 20, 20, 30, a search for 25 lands on the
    // 30, compares unequal and returns false with the current row kept.
    if (pos < RangeEnd() && tag_->CompareKey(rows, tag_->Order()[pos], k.value()) == 0) {
        Settle(pos);
        return true;
    }
    return false;
}

Status DbfTable::FindNearest(const std::vector<DbfValue>& key) {
    Status ready = ReadyToSearch(true);
    if (!ready.ok()) return ready;
    Result<DbfSearchKey> k = tag_->MakeKey(key);
    if (!k.ok()) return k.status();
    const size_t pos = std::max(tag_->LowerBound(file_->Rows(), k.value()), RangeBegin());
    if (pos < RangeEnd()) {
        Settle(pos);
    } else {
        // Every key in the range is below the one sought: the handle stands on the last row with
        // eof_ set, or on no row if the range is empty.
        Last();
        eof_ = true;
    }
    return {};
}

Status DbfTable::SetRange(const std::vector<DbfValue>& low, bool lowInclusive, const std::vector<DbfValue>& high,
                          bool highInclusive) {
    Status ready = ReadyToSearch(true);
    if (!ready.ok()) return ready;
    // Both bounds are tried before anything is stored, so a bad one returns an error and keeps the
    // old range. RecomputeRange would silently treat it as open.
    for (const auto* bound : {&low, &high}) {
        if (bound->empty()) continue;
        Result<DbfSearchKey> k = tag_->MakeKey(*bound);
        if (!k.ok()) return k.status();
    }
    rangeLow_ = low;
    rangeHigh_ = high;
    lowInclusive_ = lowInclusive;
    highInclusive_ = highInclusive;
    ranged_ = true;
    // Has to precede First: Sync works the range out again only when the file's version has moved.
    RecomputeRange();
    First();
    return {};
}

void DbfTable::CancelRange() {
    // Without a range the current row is kept; removing one goes to the first row of the whole
    // order.
    if (!ranged_) return;
    ranged_ = false;
    rangeLow_.clear();
    rangeHigh_.clear();
    First();
}

static bool ValueEquals(std::string_view raw, const DbfField& f, const DbfValue& v) {
    // None matches a column that reads as none, whatever its kind.
    if (std::holds_alternative<std::monostate>(v)) return DbfFieldIsNull(raw, f);
    switch (f.kind) {
    case DbfKind::Character: {
        std::string text;
        if (const auto* s = std::get_if<std::string>(&v))
            text = *s;
        else if (const auto* d = std::get_if<double>(&v))
            text = DbfNumberText(*d);
        else if (const auto* dt = std::get_if<DbfDate>(&v))
            text = DbfDateText(*dt);
        else
            text.assign(1, std::get<bool>(v) ? 'T' : 'F');
        // Trailing blanks on either side do not count, but case does. The value is not cut to the
        // column's width, so a text longer than the column matches no row.
        return DbfTrimRight(raw) == DbfTrimRight(text);
    }
    case DbfKind::Numeric: {
        DbfNumber n = DecodeDbfNumber(raw);
        // A blank or unreadable number matches no value; only none can find a blank one.
        if (n.state != DbfRead::Ok) return false;
        if (const auto* d = std::get_if<double>(&v)) return n.value == *d;
        if (const auto* s = std::get_if<std::string>(&v)) {
            DbfNumber w = DecodeDbfNumber(*s);
            return w.state == DbfRead::Ok && w.value == n.value;
        }
        return false;
    }
    case DbfKind::Date: {
        DbfDateRead d = DecodeDbfDate(raw);
        if (d.state != DbfRead::Ok) return false;
        if (const auto* dt = std::get_if<DbfDate>(&v)) return d.date == *dt;
        if (const auto* s = std::get_if<std::string>(&v)) {
            std::optional<DbfDate> w;
            // Text that parses to no date leaves w unset and does not match, since the column is
            // known to hold a date here.
            return ParseDbfDateText(*s, w) && w && *w == d.date;
        }
        return false;
    }
    case DbfKind::Logical: {
        std::optional<bool> b = DecodeDbfLogical(raw);
        if (const auto* x = std::get_if<bool>(&v)) return b && *b == *x;
        return false;
    }
    default:
        return false;
    }
}

// Compares column by column and stops at the first difference. Locate has already checked that the
// two lists are equally long and the columns exist.
bool DbfTable::Matches(uint32_t recno, const std::vector<int>& fields, const std::vector<DbfValue>& values) const {
    const uint8_t* rec = file_->Rows().Record(recno);
    for (size_t i = 0; i < fields.size(); ++i) {
        const DbfField& f = Field(fields[i]);
        if (!ValueEquals(DbfFieldBytes(rec, f), f, values[i])) return false;
    }
    return true;
}

Result<bool> DbfTable::Locate(const std::vector<int>& fields, const std::vector<DbfValue>& values) {
    Status ready = ReadyToSearch(false);
    if (!ready.ok()) return ready;
    if (fields.empty() || fields.size() != values.size())
        return DbfError(kDbfErrField, "Търсене: броят на полетата и стойностите се различава");
    // Field would throw for such an index; here it comes back as an ordinary error.
    for (int f : fields)
        if (f < 0 || f >= FieldCount()) return DbfError(kDbfErrField, "Търсене по несъществуващо поле");
    const DbfRows rows = file_->Rows();
    // The active tag answers at once when the columns are its leading parts; its order
    // is also the order in which a scan would meet the rows.
    if (tag_) {
        const std::vector<int> tagFields = tag_->Fields();
        // Order matters: a tag on columns 2, 5 serves a search on 2 or on 2, 5, while 5 alone or
        // 5, 2 goes to the scan below.
        if (fields.size() <= tagFields.size() && std::equal(fields.begin(), fields.end(), tagFields.begin())) {
            Result<DbfSearchKey> k = tag_->MakeKey(values);
            // Values the tag cannot turn into a key are no error; the search falls through to the
            // scan.
            if (k.ok()) {
                const auto& order = tag_->Order();
                // Rows with equal keys stand together, so the walk begins at the first of them and
                // ends at the first different key. Matches still decides on the columns
                // themselves.
                for (size_t pos = std::max(tag_->LowerBound(rows, k.value()), RangeBegin()); pos < RangeEnd(); ++pos) {
                    if (tag_->CompareKey(rows, order[pos], k.value()) != 0) break;
                    if (Matches(order[pos], fields, values)) {
                        Settle(pos);
                        return true;
                    }
                }
                return false;
            }
        }
    }
    // The slow path keeps to the range and the active order, so it settles on the first match in
    // the order the caller sees.
    for (size_t pos = RangeBegin(); pos < RangeEnd(); ++pos) {
        const uint32_t r = tag_ ? tag_->Order()[pos] : static_cast<uint32_t>(pos);
        if (rows.Deleted(r) || !Matches(r, fields, values)) continue;
        Settle(pos);
        return true;
    }
    return false;
}

// ---- reading columns -------------------------------------------------------------------

const uint8_t* DbfTable::CurrentRecord() const {
    if (!file_) return nullptr;
    // During an edit, columns are read from the buffer, so values already set are visible before
    // Post. After a change of structure the offsets no longer fit the buffer, and it is withheld.
    if (state_ == DbfState::Edit || state_ == DbfState::Insert)
        return file_->StructureVersion() == bufferStructure_ ? buffer_.data() : nullptr;
    return HasRecord() ? file_->Rows().Record(recno_) : nullptr;
}

std::string_view DbfTable::Raw(int field) const {
    const DbfField& f = Field(field);
    const uint8_t* rec = CurrentRecord();
    // The view borrows the edit buffer or the file's rows; copy it before a call that writes,
    // moves or reloads.
    return rec ? DbfFieldBytes(rec, f) : std::string_view();
}

std::string_view DbfTable::Text(int field) const {
    return DbfFieldText(CurrentRecord(), Field(field));
}

bool DbfTable::IsNull(int field) const {
    return DbfFieldIsNull(Raw(field), Field(field));
}

DbfNumber DbfTable::GetNumber(int field) const {
    const DbfField& f = Field(field);
    if (f.kind == DbfKind::Numeric || f.kind == DbfKind::Character) return DecodeDbfNumber(Raw(field));
    if (f.kind == DbfKind::Logical) {
        std::optional<bool> b = DecodeDbfLogical(Raw(field));
        return b ? DbfNumber{DbfRead::Ok, *b ? 1.0 : 0.0} : DbfNumber{};
    }
    return {};
}

DbfDateRead DbfTable::GetDate(int field) const {
    const DbfField& f = Field(field);
    if (f.kind == DbfKind::Date) return DecodeDbfDate(Raw(field));
    if (f.kind == DbfKind::Character) {
        std::optional<DbfDate> d;
        // Text that is no date is Bad, while text that stands for none gives the default result,
        // so callers can tell the two apart.
        if (!ParseDbfDateText(Raw(field), d)) return {DbfRead::Bad, {}};
        return d ? DbfDateRead{DbfRead::Ok, *d} : DbfDateRead{};
    }
    return {};
}

std::optional<bool> DbfTable::GetBool(int field) const {
    const DbfField& f = Field(field);
    if (f.kind == DbfKind::Logical || f.kind == DbfKind::Character) return DecodeDbfLogical(Raw(field));
    if (f.kind == DbfKind::Numeric) {
        DbfNumber n = DecodeDbfNumber(Raw(field));
        // Any number but zero is true; a blank or unreadable one gives no answer rather than
        // false.
        if (n.state == DbfRead::Ok) return n.value != 0;
    }
    return std::nullopt;
}

Result<DbfValue> DbfTable::GetValue(int field) const {
    const DbfField& f = Field(field);
    const uint8_t* rec = CurrentRecord();
    if (!rec) return DbfValue{};
    return DecodeDbfValue(rec, f, file_->Label());
}

// ---- editing ---------------------------------------------------------------------------

Status DbfTable::NeedBrowse(std::string_view what) const {
    if (!file_) return DbfError(kDbfErrState, "Таблицата не е отворена");
    if (!CanModify()) return DbfError(kDbfErrReadOnly, "Таблица " + file_->Label() + " е само за четене");
    if (state_ != DbfState::Browse)
        return DbfError(kDbfErrState,
                        "Таблица " + file_->Label() + ": " + std::string(what) + " по време на редактиране");
    return {};
}

Status DbfTable::Edit() {
    // A second call keeps the buffer and the values already set in it.
    if (state_ == DbfState::Edit) return {};
    Status st = NeedBrowse("редакция");
    if (!st.ok()) return st;
    // The buffer starts from the row as it is on disk: one held since another program
    // wrote the row would put its old columns back over that program's change.
    st = file_->RefreshIfChanged();
    if (!st.ok()) return st;
    st = FollowRow();
    if (!st.ok()) return st;
    if (!HasRecord()) return DbfError(kDbfErrNoRecord, "Таблица " + file_->Label() + ": няма текущ запис");
    const uint8_t* rec = file_->Rows().Record(recno_);
    buffer_.assign(rec, rec + file_->Layout().recordLength);
    bufferStructure_ = file_->StructureVersion();
    // The untouched copy: Post compares it with the row in the file to notice another program's
    // write, and Rebase uses it to tell which columns were edited here.
    original_ = buffer_;
    originalLoads_ = file_->LoadCount();
    state_ = DbfState::Edit;
    return {};
}

Status DbfTable::Append() {
    Status st = NeedBrowse("добавяне");
    if (!st.ok()) return st;
    // Only the buffer is made; the file gets the row in Post. recno_ and pos_ stay, so Cancel
    // returns to the row that was current.
    buffer_.assign(file_->Layout().recordLength, ' ');
    BlankDbfRecord(file_->Layout(), buffer_.data());
    bufferStructure_ = file_->StructureVersion();
    state_ = DbfState::Insert;
    return {};
}

Status DbfTable::SetValue(int field, const DbfValue& value) {
    if (!file_ || (state_ != DbfState::Edit && state_ != DbfState::Insert))
        return DbfError(kDbfErrState, "Стойност на поле извън редакция");
    // Field would give offsets of the new layout, which do not fit a buffer made for the old one.
    if (file_->StructureVersion() != bufferStructure_) return file_->StructureChanged();
    return EncodeDbfValue(value, Field(field), buffer_.data(), DbfConvert::Strict, file_->Label());
}

Status DbfTable::Post() {
    // With nothing pending this succeeds. Each error below returns before state_ changes, so the
    // edit stays open and can be rebased, posted again or cancelled.
    if (state_ != DbfState::Edit && state_ != DbfState::Insert) return {};
    // From the look at the file to the last byte written no other program writes it: a
    // change it made before is seen here, or found by the write's own look at the row.
    const DbfWriteLock lock(*file_);
    if (!lock.status().ok()) return lock.status();
    // Another program may have rebuilt the table since the buffer was made: its bytes then
    // fit columns the file no longer has (and may be shorter than its records).
    Status fresh = file_->RefreshIfChanged();
    if (!fresh.ok()) return fresh;
    if (file_->StructureVersion() != bufferStructure_) return file_->StructureChanged();
    // The first byte is the delete flag; a blank marks the row as live.
    buffer_[0] = ' ';
    if (state_ == DbfState::Edit) {
        // A pack by another program moved the row edited: it is written where it went.
        Status st = FollowRow();
        if (!st.ok()) return st;
        // Nothing locks a row against other programs: one that wrote this row while it was
        // being edited keeps its change, and the edit has to start again from it.
        const DbfRows now = file_->Rows(); // a row deleted meanwhile is refused by Update
        if (recno_ < now.count && !now.Deleted(recno_) && ChangedByOther(original_, originalLoads_))
            return DbfError(kDbfErrState, "Таблица " + file_->Label() +
                                              ": записът е променен от друга програма по време на редакцията; "
                                              "промените не са записани");
        st = file_->Update(recno_, buffer_.data());
        if (!st.ok()) return st;
        state_ = DbfState::Browse;
        // The new bytes may have changed the row's key, so its place in the tag and the range
        // limits are found again.
        Sync();
        rowLoads_ = file_->LoadCount();
        return {};
    }
    Result<uint32_t> added = file_->Append(buffer_.data());
    if (!added.ok()) return added.status();
    state_ = DbfState::Browse;
    Sync();
    // Done after Sync, so the new row is placed in the updated tag. It becomes current even when
    // its key lies outside the range.
    recno_ = added.value();
    rowLoads_ = file_->LoadCount();
    pos_ = tag_ ? tag_->PositionOf(file_->Rows(), recno_) : recno_;
    hasRecord_ = true;
    eof_ = bof_ = false;
    return {};
}

Status DbfTable::FollowRow() {
    // No reload since the handle settled on the row, so its number still names the same row and
    // only its place may have moved.
    if (!hasRecord_ || file_->LoadCount() == rowLoads_) {
        Sync();
        return {};
    }
    // Read anew since the handle stood on its row, by it or by any other handle: another
    // program may have packed the table, and the row is found where it went, never taken for
    // the row that has its number now. A row it changed is found only by a key that names it
    // alone (DbfFile::RecordAfterLoad); otherwise it counts as gone.
    const std::optional<uint32_t> now = file_->RecordAfterLoad(recno_, rowLoads_);
    // Sync may find the old number past the new end and call NoRecord, which sets both flags; they
    // are saved to be put back once the row is found.
    const bool eof = eof_, bof = bof_;
    Sync();
    const DbfRows rows = file_->Rows();
    // rowLoads_ is left as it was on this error, so the next call looks for the row again instead
    // of trusting its number.
    if (!now || *now >= rows.count || rows.Deleted(*now))
        return DbfError(kDbfErrState, "Таблица " + file_->Label() +
                                          ": записът е променен, преместен или изтрит от друга програма и не "
                                          "може да се намери със сигурност; нищо не е записано, прегледайте го "
                                          "отново");
    recno_ = *now;
    rowLoads_ = file_->LoadCount();
    hasRecord_ = true;
    eof_ = eof;
    bof_ = bof;
    pos_ = tag_ ? tag_->PositionOf(rows, recno_) : recno_;
    return {};
}

Result<bool> DbfTable::Rebase() {
    // Brings an open edit up to date with a row another program changed. True means the buffer was
    // merged and the caller should show it again; false means there was nothing to merge.
    if (state_ != DbfState::Edit) return false;
    Status st = file_->RefreshIfChanged();
    if (!st.ok()) return st;
    st = FollowRow();
    if (!st.ok()) return st;
    if (file_->StructureVersion() != bufferStructure_) return file_->StructureChanged();
    const DbfRows rows = file_->Rows();
    // The lengths must agree because the same offsets index the old copy, the buffer and the row
    // in the file.
    if (recno_ >= rows.count || rows.Deleted(recno_) || rows.length != original_.size())
        return DbfError(kDbfErrState, "Таблица " + file_->Label() + ": записът е изтрит от друга програма");
    const uint8_t* now = rows.Record(recno_);
    if (std::equal(original_.begin(), original_.end(), now)) return false;
    std::vector<uint8_t> merged(now, now + rows.length);
    // Columns not edited here take the file's bytes, edited ones keep the buffer's. If a column
    // was "A", the file now has "B" and the buffer still "A", the result is "B"; had the buffer
    // "C", it would be "C", even over the other program's change.
    for (const DbfField& f : file_->Layout().fields)
        if (!std::equal(buffer_.begin() + f.offset, buffer_.begin() + f.offset + f.width, original_.begin() + f.offset))
            std::copy_n(buffer_.begin() + f.offset, f.width, merged.begin() + f.offset);
    // The row as it is now becomes the base, so the next Post no longer sees that change as a
    // conflict.
    original_.assign(now, now + rows.length);
    originalLoads_ = file_->LoadCount();
    buffer_ = std::move(merged);
    return true;
}

bool DbfTable::ChangedByOther(const std::vector<uint8_t>& seen, uint64_t) const {
    const DbfRows rows = file_->Rows();
    // Compares whole records, delete flag included. The row number is tested first, so Record is
    // not asked for a row past the end.
    return recno_ >= rows.count || rows.length != seen.size() ||
           std::memcmp(rows.Record(recno_), seen.data(), seen.size()) != 0;
}

bool DbfTable::LeaveEdit() {
    if (state_ != DbfState::Edit && state_ != DbfState::Insert) return true;
    // Only success is passed on and the message is lost: a move simply does not happen. Callers
    // that need the reason call Post themselves.
    return Post().ok();
}

void DbfTable::Cancel() {
    // The buffer's bytes stay, but outside an edit CurrentRecord no longer reads them, so the
    // columns show the file's row again.
    if (state_ == DbfState::Edit || state_ == DbfState::Insert) state_ = DbfState::Browse;
}

Status DbfTable::Delete() {
    // A row being added is not in the file yet, so dropping the buffer is the whole deletion.
    if (state_ == DbfState::Insert) {
        Cancel();
        return {};
    }
    // An open edit of the row is thrown away, not posted.
    Cancel();
    Status st = NeedBrowse("изтриване");
    if (!st.ok()) return st;
    // The row goes only if it is still the one this handle shows: another program may have
    // changed it, or packed the table so that its number names another row now.
    st = FollowRow();
    if (!st.ok()) return st;
    if (!HasRecord()) return DbfError(kDbfErrNoRecord, "Таблица " + file_->Label() + ": няма текущ запис");
    const DbfRows shown = file_->Rows();
    // Copied, not pointed at: the refresh under the lock may replace the rows this came from.
    const std::vector<uint8_t> seen(shown.Record(recno_), shown.Record(recno_) + shown.length);
    // Held until the method returns, so no other program can write between the comparison and the
    // deletion.
    const DbfWriteLock lock(*file_);
    if (!lock.status().ok()) return lock.status();
    st = file_->RefreshIfChanged();
    if (!st.ok()) return st;
    st = FollowRow();
    if (!st.ok()) return st;
    if (ChangedByOther(seen, rowLoads_)) {
        Sync();
        return DbfError(kDbfErrState,
                        "Таблица " + file_->Label() + ": записът е променен от друга програма; не е изтрит");
    }
    st = file_->Delete(recno_);
    if (!st.ok()) return st;
    Sync(); // the deleted row now stands where the next one begins
    const DbfRows rows = file_->Rows();
    if (tag_) {
        // Deleting 7 from the order 4, 7, 9 leaves pos_ at 1, now holding 9. Deleting 9 instead
        // leaves it at 2, past the end, so the handle steps back to 7 with eof_ set.
        if (pos_ < RangeEnd()) {
            Settle(pos_);
        } else if (pos_ > RangeBegin()) {
            Settle(pos_ - 1);
            eof_ = true;
        } else {
            NoRecord();
        }
        return {};
    }
    // In record order a deleted row keeps its number, so the next live row is looked for above it,
    // then below.
    for (uint32_t r = recno_ + 1; r < rows.count; ++r)
        if (!rows.Deleted(r)) {
            Settle(r);
            return {};
        }
    // The test comes before the decrement: from row 3 this visits 2, 1, 0 and then stops without
    // wrapping.
    for (uint32_t r = recno_; r-- > 0;)
        if (!rows.Deleted(r)) {
            Settle(r);
            eof_ = true;
            return {};
        }
    NoRecord();
    return {};
}

Status DbfTable::Empty() {
    if (!file_) return DbfError(kDbfErrState, "Таблицата не е отворена");
    // A pending edit is dropped first; otherwise First would try to post it into the emptied
    // table.
    Cancel();
    if (!CanModify()) return DbfError(kDbfErrReadOnly, "Таблица " + file_->Label() + " е само за четене");
    Status st = file_->Zap();
    // Runs whether or not the zap succeeded, so the handle stands on a row that exists or on none.
    First();
    return st;
}

} // namespace qm
