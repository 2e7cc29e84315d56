#include "platform/sql/dbfvtab.h"

#include "core/codepage.h"
#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbftag.h"
#include "platform/dbase/dbfvalue.h"
#include "platform/sql/sqlquery.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace qm::sql {

namespace {

// ---- plans ------------------------------------------------------------------------------
//
// idxNum of a plan (0: read every live record in record order):
//   bits 0-7  number of leading tag parts fixed by equality constraints (argv 1..k)
//   bit 8     a lower bound on the first part follows (the next argv)
//   bit 9     the lower bound includes its value
//   bit 10    an upper bound on the first part follows (the next argv)
//   bit 11    the upper bound includes its value
//   bit 12    idxStr is the expression of a tag the virtual table builds itself; else the
//             name of one of the file's tags
constexpr int kEqMask = 0xFF;
constexpr int kLow = 1 << 8;
constexpr int kLowInclusive = 1 << 9;
constexpr int kHigh = 1 << 10;
constexpr int kHighInclusive = 1 << 11;
constexpr int kPrivateTag = 1 << 12;

// A tag the virtual table built over the file's rows for a join. Shared with the cursors
// that scan it, so that it outlives a rebuild while they run.
struct PrivateTag {
    std::string expression;
    std::shared_ptr<DbfTag> tag;
};

// A copy of a file's rows as they stood at one version. Texts are handed to SQLite out of it
// without a copy each (SQLITE_STATIC): SQLite may keep such a value while the statement
// lives, also across the steps between which the program writes the file, so the bytes must
// outlive the statement's cursors and never change. The cursors of a run hold it; a write
// makes it stale, and texts are then copied as before. A table keeps its latest snapshot, so
// a statement run again reads its texts without copying the rows again.
struct RowSnapshot {
    std::weak_ptr<DbfFile> file; // a file opened again is another file, even at the same address
    uint64_t version = 0;
    std::vector<uint8_t> bytes; // the records, as DbfRows lays them out
};

struct DbfVtab : sqlite3_vtab {
    DbfModuleHost* host = nullptr;
    std::shared_ptr<DbfVtabTarget> target;
    std::vector<DbfField> fields; // as declared
    std::vector<PrivateTag> privateTags;
    // The file and version the private tags were built on, and those whose columns were
    // checked. Weak references: a file opened again is another file, even at the same
    // address, and its version count starts again.
    std::weak_ptr<DbfFile> privateFile;
    uint64_t privateVersion = 0;
    std::weak_ptr<DbfFile> checkedFile;
    uint64_t checkedVersion = 0;
    // The latest snapshot, kept for the next runs while the file stays at its version (a
    // copy per run would cost what it saves).
    std::shared_ptr<const RowSnapshot> snapshot;
    // The file whose write lock a writing statement holds, from xBegin to its end.
    std::shared_ptr<DbfFile> locked;
};

// Whether the weak reference names this very file.
bool Same(const std::weak_ptr<DbfFile>& seen, const std::shared_ptr<DbfFile>& file) {
    return !seen.owner_before(file) && !file.owner_before(seen) && !seen.expired();
}

struct DbfCursor : sqlite3_vtab_cursor {
    std::shared_ptr<DbfFile> file;
    DbfRows rows;
    uint64_t version = 0;
    uint64_t structure = 0; // the file's structure version the scan started on

    DbfTag* tag = nullptr; // null: record order
    // A file tag is found again by name and expression after a write (the file may have
    // replaced it); a private tag is held.
    std::string tagName, tagExpression;
    std::shared_ptr<DbfTag> ownTag;
    bool eof = true;
    uint32_t recno = 0;
    // Record order: the next record to look at and the end of the scan.
    uint32_t naturalEnd = 0;
    // Tag order: position of the current record and the end of the range; the bounds as
    // keys, to find the range again after a write.
    size_t pos = 0;
    size_t end = 0;
    bool eqScan = false;
    DbfSearchKey eqKey, lowKey, highKey;
    int flags = 0;
    bool advanced = false; // after a resync: pos already stands on the next record to visit
    // The equality values of xFilter, kept so that the lookups of a join reuse the room.
    std::vector<DbfValue> eq;
    // The rows' snapshot texts are handed out of; held until the cursor closes, which SQLite
    // does only when the statement is reset or finalized. One per cursor at most.
    std::shared_ptr<const RowSnapshot> snapshot;
    bool snapshotTaken = false;
};

DbfVtab* Vtab(sqlite3_vtab* v) {
    return static_cast<DbfVtab*>(v);
}

DbfCursor* Cursor(sqlite3_vtab_cursor* c) {
    return static_cast<DbfCursor*>(c);
}

// Reports a failure: to the host with its code, and to SQLite as the virtual table's error
// message (Windows-1251 bytes, as our messages are).
int SetError(DbfVtab* v, const Status& status, int rc = SQLITE_ERROR) {
    if (v->host) v->host->ReportError(status);
    sqlite3_free(v->zErrMsg);
    v->zErrMsg = sqlite3_mprintf("%s", status.message().c_str());
    return rc;
}

const char* DeclaredType(const DbfField& f) {
    switch (f.kind) {
    case DbfKind::Character:
        return "TEXT COLLATE RTRIM";
    case DbfKind::Numeric:
        return "NUMERIC";
    case DbfKind::Date:
        return "TEXT COLLATE DBFDATE";
    case DbfKind::Logical:
        return "INTEGER";
    default:
        return "TEXT";
    }
}

Status ColumnsChanged(const DbfFile& file) {
    return DbfError(kDbfErrState,
                    "Таблица " + file.Label() + ": полетата се промениха, заявката трябва да се подготви отново");
}

// The file behind a virtual table: the session's current one, or the file opened again.
// Checks that its columns are still those the table was declared with (once per file
// version: this runs for every lookup of a join). Changes made by other programs are
// picked up when a query starts a run (SqlQuery), not here.
int AcquireFile(DbfVtab* vt, std::shared_ptr<DbfFile>& out) {
    std::shared_ptr<DbfFile> file = vt->target->file.lock();
    if (!file) {
        Result<std::shared_ptr<DbfFile>> opened = DbfFile::Open(vt->target->path);
        if (!opened.ok()) return SetError(vt, opened.status());
        file = opened.value();
        vt->target->file = file;
    }
    if (!Same(vt->checkedFile, file) || file->Version() != vt->checkedVersion) {
        if (DbfLayoutFingerprint(file->Layout()) != vt->target->fingerprint)
            return SetError(vt, ColumnsChanged(*file), SQLITE_SCHEMA);
        vt->checkedFile = file;
        vt->checkedVersion = file->Version();
    }
    out = std::move(file);
    return SQLITE_OK;
}

// A number column's value. Plain decimals ("  12.5", "-3") are read here directly: with at
// most 15 digits the mantissa is exact and one division by a power of ten rounds as a full
// decimal conversion does. Anything else goes through the engine's reader.
DbfNumber DecodeNumber(std::string_view raw) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0, n = raw.size();
    while (i < n && raw[i] == ' ')
        ++i;
    while (n > i && (raw[n - 1] == ' ' || raw[n - 1] == '\0'))
        --n;
    if (i == n) return {};
    bool negative = false;
    if (raw[i] == '-' || raw[i] == '+') negative = raw[i++] == '-';
    int64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool dot = false;
    for (size_t k = i; k < n; ++k) {
        const char ch = raw[k];
        if (ch >= '0' && ch <= '9') {
            mantissa = mantissa * 10 + (ch - '0');
            if (++digits > 15) return DecodeDbfNumber(raw);
            if (dot) ++decimals;
        } else if (ch == '.' && !dot) {
            dot = true;
        } else {
            return DecodeDbfNumber(raw);
        }
    }
    if (digits == 0) return DecodeDbfNumber(raw);
    const double v = static_cast<double>(mantissa) / kPow10[decimals];
    return {DbfRead::Ok, negative ? -v : v};
}

// ---- x-methods -------------------------------------------------------------------------

// xCreate / xConnect: called by CREATE VIRTUAL TABLE (argv[3] is the target's number);
// declares the columns of the file.
int DbfCreate(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* host = static_cast<DbfModuleHost*>(aux);
    std::shared_ptr<DbfVtabTarget> target = argc >= 4 ? host->TargetFor(std::atoi(argv[3])) : nullptr;
    std::shared_ptr<DbfFile> file = target ? target->file.lock() : nullptr;
    if (!file) {
        *err = sqlite3_mprintf("qmdbf: no table file");
        return SQLITE_ERROR;
    }
    auto vt = std::make_unique<DbfVtab>();
    std::memset(static_cast<sqlite3_vtab*>(vt.get()), 0, sizeof(sqlite3_vtab));
    vt->host = host;
    vt->target = target;
    vt->fields = file->Layout().fields;
    std::string decl = "CREATE TABLE x(";
    for (size_t i = 0; i < vt->fields.size(); ++i) {
        if (i) decl += ", ";
        decl += SqlQuoteName(vt->fields[i].name) + " " + DeclaredType(vt->fields[i]);
    }
    decl += ")";
    int rc = sqlite3_declare_vtab(db, decl.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("qmdbf: %s", sqlite3_errmsg(db));
        return rc;
    }
    *out = vt.release();
    return SQLITE_OK;
}

// xDisconnect / xDestroy: the table is dropped or the connection closes; the file itself
// stays as it is.
int DbfDisconnect(sqlite3_vtab* v) {
    DbfVtab* vt = Vtab(v);
    if (vt->locked) vt->locked->Unlock();
    delete vt;
    return SQLITE_OK;
}

// A usable constraint the plan can take.
struct Usable {
    int index = -1; // in aConstraint
    unsigned char op = 0;
    bool constant = false; // its value is known while planning (not a join)
};

bool CollationFits(sqlite3_index_info* info, int i, DbfKind kind) {
    const char* coll = sqlite3_vtab_collation(info, i);
    if (!coll) return true;
    const std::string c = coll;
    if (kind == DbfKind::Character) return c == "RTRIM" || c == "BINARY";
    if (kind == DbfKind::Date) return c == "DBFDATE" || c == "BINARY";
    return true;
}

// xBestIndex: SQLite offers the constraints of the WHERE clause (and of a join) and asks
// what reading under them costs. A scan of every record costs the record count; a tag
// lookup costs its binary search plus the rows it is expected to return, so SQLite puts
// the table on the inner side of a join whenever the join columns can be looked up.
int DbfBestIndex(sqlite3_vtab* v, sqlite3_index_info* info) {
    DbfVtab* vt = Vtab(v);
    std::shared_ptr<DbfFile> file = vt->target->file.lock();
    // A file read again with other columns has tags over columns this table never declared
    // (the scan then stops in xFilter).
    if (file && DbfLayoutFingerprint(file->Layout()) != vt->target->fingerprint) file = nullptr;
    const double rows = file ? std::max<double>(file->LiveCount(), 1) : 1000.0;
    const double search = std::log2(rows + 1) + 1;

    // Usable equality and range constraints per column.
    std::vector<std::vector<Usable>> byColumn(vt->fields.size());
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= static_cast<int>(vt->fields.size())) continue;
        const unsigned char op = c.op;
        if (op != SQLITE_INDEX_CONSTRAINT_EQ && op != SQLITE_INDEX_CONSTRAINT_GT && op != SQLITE_INDEX_CONSTRAINT_GE &&
            op != SQLITE_INDEX_CONSTRAINT_LT && op != SQLITE_INDEX_CONSTRAINT_LE)
            continue;
        const DbfField& f = vt->fields[static_cast<size_t>(c.iColumn)];
        if (f.kind != DbfKind::Character && f.kind != DbfKind::Numeric && f.kind != DbfKind::Date &&
            f.kind != DbfKind::Logical)
            continue;
        if (!CollationFits(info, i, f.kind)) continue;
        sqlite3_value* rhs = nullptr;
        const bool constant = sqlite3_vtab_rhs_value(info, i, &rhs) == SQLITE_OK;
        byColumn[static_cast<size_t>(c.iColumn)].push_back({i, op, constant});
    }
    auto find = [&](int field, bool eq) -> const Usable* {
        for (const Usable& u : byColumn[static_cast<size_t>(field)])
            if ((u.op == SQLITE_INDEX_CONSTRAINT_EQ) == eq) return &u;
        return nullptr;
    };

    // The best of the file's tags.
    double bestCost = rows;
    double bestRows = rows;
    int bestFlags = 0;
    std::string bestTag;
    std::vector<int> bestArgs;
    if (file) {
        for (const auto& tag : file->Tags()) {
            const std::vector<int> parts = tag->Fields();
            std::vector<int> args;
            int k = 0;
            while (k < static_cast<int>(parts.size())) {
                const Usable* u = find(parts[static_cast<size_t>(k)], true);
                if (!u) break;
                args.push_back(u->index);
                ++k;
            }
            int flags = k;
            double expect = rows;
            if (k > 0) {
                expect = std::max(1.0, rows / std::pow(10.0, k));
            } else if (!parts.empty()) {
                const int field = parts[0];
                for (const Usable& u : byColumn[static_cast<size_t>(field)]) {
                    const bool lower = u.op == SQLITE_INDEX_CONSTRAINT_GT || u.op == SQLITE_INDEX_CONSTRAINT_GE;
                    const bool upper = u.op == SQLITE_INDEX_CONSTRAINT_LT || u.op == SQLITE_INDEX_CONSTRAINT_LE;
                    if (lower && !(flags & kLow)) {
                        flags |= kLow | (u.op == SQLITE_INDEX_CONSTRAINT_GE ? kLowInclusive : 0);
                        args.insert(args.begin(), u.index);
                    } else if (upper && !(flags & kHigh)) {
                        flags |= kHigh | (u.op == SQLITE_INDEX_CONSTRAINT_LE ? kHighInclusive : 0);
                        args.push_back(u.index);
                    }
                }
                if (!(flags & (kLow | kHigh))) continue;
                expect = (flags & kLow) && (flags & kHigh) ? rows / 8 : rows / 4;
            } else {
                continue;
            }
            const double cost = search + expect;
            if (cost < bestCost) {
                bestCost = cost;
                bestRows = expect;
                bestFlags = flags;
                bestTag = tag->Name();
                bestArgs = args;
            }
        }
    }

    // A join on columns without a tag: a private tag, built once per file version.
    if (bestFlags == 0) {
        std::vector<int> eqFields;
        std::vector<int> args;
        for (size_t fi = 0; fi < vt->fields.size(); ++fi) {
            const Usable* u = find(static_cast<int>(fi), true);
            if (!u || u->constant) continue;
            const bool character = vt->fields[fi].kind == DbfKind::Character;
            // "+" joins character columns only; otherwise one column is the tag.
            if (!eqFields.empty() &&
                (!character || vt->fields[static_cast<size_t>(eqFields[0])].kind != DbfKind::Character))
                continue;
            eqFields.push_back(static_cast<int>(fi));
            args.push_back(u->index);
        }
        if (!eqFields.empty()) {
            std::string expression;
            for (int fi : eqFields)
                expression += (expression.empty() ? "" : "+") + vt->fields[static_cast<size_t>(fi)].name;
            const int k = static_cast<int>(eqFields.size());
            const double expect = std::max(1.0, rows / std::pow(10.0, k));
            bestCost = search * 1.5 + expect;
            bestRows = expect;
            bestFlags = k | kPrivateTag;
            bestTag = expression;
            bestArgs = args;
        }
    }

    info->estimatedCost = bestCost;
    info->estimatedRows = static_cast<sqlite3_int64>(bestRows);
    info->idxNum = bestFlags;
    if (bestFlags != 0) {
        info->idxStr = sqlite3_mprintf("%s", bestTag.c_str());
        info->needToFreeIdxStr = 1;
        for (size_t a = 0; a < bestArgs.size(); ++a) {
            info->aConstraintUsage[bestArgs[a]].argvIndex = static_cast<int>(a) + 1;
            // SQLite checks every constraint again: a key that cannot be made falls back
            // to a full scan, and the tags order blanks differently from NULL.
            info->aConstraintUsage[bestArgs[a]].omit = 0;
        }
    }
    return SQLITE_OK;
}

// xOpen: a new cursor; nothing is read until xFilter.
int DbfOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* c = new DbfCursor();
    std::memset(static_cast<sqlite3_vtab_cursor*>(c), 0, sizeof(sqlite3_vtab_cursor));
    *out = c;
    return SQLITE_OK;
}

// xClose: the cursor ends; it releases its hold on the file.
int DbfClose(sqlite3_vtab_cursor* c) {
    delete Cursor(c);
    return SQLITE_OK;
}

bool IsLive(const DbfCursor* c, uint32_t recno) {
    return recno < c->rows.count && !c->rows.Deleted(recno);
}

// Natural order: from record from on, the first live record before the end.
void SeekNatural(DbfCursor* c, uint32_t from) {
    const uint32_t end = std::min(c->naturalEnd, c->rows.count);
    uint32_t r = from;
    while (r < end && c->rows.Deleted(r))
        ++r;
    c->recno = r;
    c->eof = r >= end;
}

void SettleTag(DbfCursor* c) {
    if (c->pos >= c->end || c->pos >= c->tag->Order().size()) {
        c->eof = true;
        return;
    }
    c->recno = c->tag->Order()[c->pos];
    // An equality scan ends at the first record with another key (the end is not searched
    // for in advance: most lookups of a join find one or two records).
    c->eof = c->eqScan && c->tag->CompareKey(c->rows, c->recno, c->eqKey) != 0;
}

// The range of a tag scan from the saved keys.
void ComputeRange(DbfCursor* c) {
    const DbfTag& t = *c->tag;
    if (c->eqScan) {
        // The inner side of a join is filtered once per outer row, often with keys in
        // ascending order: the last scan's place is where the next one's search starts.
        c->pos = t.LowerBound(c->rows, c->eqKey, c->pos);
        c->end = t.Order().size();
        return;
    }
    c->pos = 0;
    c->end = t.Order().size();
    if (c->flags & kLow)
        c->pos = c->flags & kLowInclusive ? t.LowerBound(c->rows, c->lowKey) : t.UpperBound(c->rows, c->lowKey);
    if (c->flags & kHigh)
        c->end = c->flags & kHighInclusive ? t.UpperBound(c->rows, c->highKey) : t.LowerBound(c->rows, c->highKey);
    if (c->end < c->pos) c->end = c->pos;
}

// After a write to the file through any handle: take the new rows and find the place of
// the next record to visit (the cursor stays on its current record, which reads as NULL
// when it was deleted). An equality scan visits its records in record-number order (equal
// keys keep record order), so it goes on with the first matching record after the current
// one, wherever that moved. A range scan goes on after the current record's place in the
// tag. False when the file was read again with other columns: the declared ones would read
// its rows at the wrong places, so the scan stops.
bool Resync(DbfCursor* c) {
    if (c->version == c->file->Version()) return true;
    if (c->file->StructureVersion() != c->structure) {
        c->eof = true;
        return false;
    }
    c->version = c->file->Version();
    c->rows = c->file->Rows();
    if (c->eof || !c->tag) return true;
    // A private tag is not kept up by the file, and a file tag may have been replaced: the
    // scan ends with what it had read.
    const DbfTag* now = c->ownTag ? nullptr : c->file->FindTag(c->tagName);
    if (!now || now != c->tag || now->Expression() != c->tagExpression) {
        c->pos = c->end = 0;
        c->advanced = true;
        return true;
    }
    const uint32_t current = c->recno;
    const std::vector<uint32_t>& order = c->tag->Order();
    ComputeRange(c);
    if (c->eqScan) {
        while (c->pos < order.size() && order[c->pos] <= current &&
               c->tag->CompareKey(c->rows, order[c->pos], c->eqKey) == 0)
            ++c->pos;
    } else {
        const size_t at = c->tag->PositionOf(c->rows, current);
        const bool stillThere = at < order.size() && order[at] == current;
        c->pos = std::max(c->pos, stillThere ? at + 1 : at);
    }
    c->advanced = true;
    return true;
}

// A search value from an argument: none when the argument cannot be a key of the part
// (the scan then reads every record and SQLite judges each).
bool KeyValue(sqlite3_value* v, const DbfField& f, DbfValue& out, bool& empty) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        empty = true; // nothing equals NULL, nothing lies beyond it
        return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (f.kind == DbfKind::Character || f.kind == DbfKind::Date) return false;
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        // The bytes as they are: sqlite3_value_text would first copy a text that a column of
        // the outer table handed over in place, to end it with a zero, once for every lookup
        // of a join.
        const char* t = static_cast<const char*>(sqlite3_value_blob(v));
        const int bytes = sqlite3_value_bytes(v);
        if (!t && bytes > 0) return false;
        std::string text(bytes > 0 ? t : "", bytes > 0 ? static_cast<size_t>(bytes) : 0);
        if (f.kind == DbfKind::Character) {
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            // Longer than the column: no record holds it; leave it to the full scan.
            if (text.size() > f.width) return false;
            out = std::move(text);
            return true;
        }
        if (f.kind == DbfKind::Numeric) {
            if (DecodeDbfNumber(text).state != DbfRead::Ok) return false;
            out = std::move(text);
            return true;
        }
        if (f.kind == DbfKind::Date) {
            std::optional<DbfDate> d;
            if (!ParseDbfDateText(text, d) || !d) return false;
            out = *d;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

std::shared_ptr<DbfTag> PrivateTagFor(DbfVtab* vt, const std::shared_ptr<DbfFile>& file,
                                      const std::string& expression) {
    if (!Same(vt->privateFile, file) || vt->privateVersion != file->Version()) {
        vt->privateTags.clear();
        vt->privateFile = file;
        vt->privateVersion = file->Version();
    }
    for (PrivateTag& p : vt->privateTags)
        if (p.expression == expression) return p.tag;
    Result<std::unique_ptr<DbfTag>> made = DbfTag::Make("", expression, file->Layout(), file->Label());
    if (!made.ok()) return nullptr;
    made.value()->Build(file->Rows());
    vt->privateTags.push_back({expression, std::move(made.value())});
    return vt->privateTags.back().tag;
}

// xFilter: starts a scan under the plan xBestIndex chose, with the constraint values in
// argv (equality values first, then the lower and the upper bound).
int DbfFilter(sqlite3_vtab_cursor* cur, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    DbfCursor* c = Cursor(cur);
    DbfVtab* vt = Vtab(cur->pVtab);
    c->file.reset();
    int rc = AcquireFile(vt, c->file);
    if (rc != SQLITE_OK) return rc;
    c->rows = c->file->Rows();
    c->version = c->file->Version();
    c->structure = c->file->StructureVersion();
    c->tag = nullptr;
    c->ownTag.reset();
    c->advanced = false;
    c->naturalEnd = c->rows.count;
    c->flags = idxNum;

    DbfTag* tag = nullptr;
    std::shared_ptr<DbfTag> own;
    if (idxNum != 0 && idxStr) {
        if (idxNum & kPrivateTag)
            tag = (own = PrivateTagFor(vt, c->file, idxStr)).get();
        else
            tag = c->file->FindTag(idxStr);
    }
    if (tag) {
        const int k = idxNum & kEqMask;
        bool usable = true, empty = false;
        int a = 0;
        std::vector<DbfValue>& eq = c->eq;
        eq.resize(static_cast<size_t>(std::max(k, 0)));
        int filled = 0;
        for (int i = 0; i < k && usable && a < argc; ++i, ++a) {
            DbfValue& v = eq[static_cast<size_t>(i)];
            v = DbfValue{};
            usable = KeyValue(argv[a], vt->fields[static_cast<size_t>(tag->Field(static_cast<size_t>(i)))], v, empty);
            ++filled;
        }
        eq.resize(static_cast<size_t>(filled));
        DbfValue low, high;
        if (usable && (idxNum & kLow) && a < argc)
            usable = KeyValue(argv[a++], vt->fields[static_cast<size_t>(tag->Field(0))], low, empty);
        if (usable && (idxNum & kHigh) && a < argc)
            usable = KeyValue(argv[a++], vt->fields[static_cast<size_t>(tag->Field(0))], high, empty);
        if (usable && empty) {
            c->eof = true;
            return SQLITE_OK;
        }
        if (usable) {
            c->eqScan = k > 0;
            if (k > 0) {
                usable = tag->MakeKey(eq, c->eqKey).ok();
            } else {
                if (idxNum & kLow) {
                    Result<DbfSearchKey> key = tag->MakeKey({low});
                    usable = key.ok();
                    if (usable) c->lowKey = std::move(key.value());
                }
                if (usable && (idxNum & kHigh)) {
                    Result<DbfSearchKey> key = tag->MakeKey({high});
                    usable = usable && key.ok();
                    if (usable) c->highKey = std::move(key.value());
                }
            }
        }
        if (usable) {
            c->tag = tag;
            c->ownTag = std::move(own);
            c->tagName = tag->Name();
            c->tagExpression = tag->Expression();
            ComputeRange(c);
            SettleTag(c);
            return SQLITE_OK;
        }
    }
    SeekNatural(c, 0);
    return SQLITE_OK;
}

// xNext: the next record of the scan.
int DbfNext(sqlite3_vtab_cursor* cur) {
    DbfCursor* c = Cursor(cur);
    if (c->eof) return SQLITE_OK;
    if (!Resync(c)) return SetError(Vtab(cur->pVtab), ColumnsChanged(*c->file));
    if (!c->tag) {
        SeekNatural(c, c->recno + 1);
        return SQLITE_OK;
    }
    if (!c->advanced) ++c->pos;
    c->advanced = false;
    SettleTag(c);
    return SQLITE_OK;
}

// xEof: whether the scan is over.
int DbfEof(sqlite3_vtab_cursor* cur) {
    return Cursor(cur)->eof ? 1 : 0;
}

// The snapshot of the cursor's rows at the file's current version: the one the cursor holds,
// the table's latest, or a new copy (once per cursor); null when the rows changed since, and
// texts must be copied.
const RowSnapshot* CurrentSnapshot(DbfVtab* vt, DbfCursor* c) {
    const auto current = [&](const std::shared_ptr<const RowSnapshot>& s) {
        return s && s->version == c->version && Same(s->file, c->file) &&
               s->bytes.size() == static_cast<size_t>(c->rows.count) * c->rows.length;
    };
    if (current(c->snapshot)) return c->snapshot.get();
    if (c->snapshotTaken) return nullptr;
    c->snapshotTaken = true;
    std::shared_ptr<const RowSnapshot> shared = vt->snapshot;
    if (!current(shared)) {
        auto made = std::make_shared<RowSnapshot>();
        made->file = c->file;
        made->version = c->version;
        const size_t size = static_cast<size_t>(c->rows.count) * c->rows.length;
        if (size > 0) made->bytes.assign(c->rows.data, c->rows.data + size);
        shared = std::move(made);
        vt->snapshot = shared;
    }
    c->snapshot = std::move(shared);
    return c->snapshot.get();
}

// xColumn: one column of the current record, as the header comment of dbfvtab.h says.
int DbfColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
    DbfCursor* c = Cursor(cur);
    // An UPDATE asks for the columns it does not change only to pass them back; leaving
    // them unset keeps their bytes as they are.
    if (sqlite3_vtab_nochange(ctx)) return SQLITE_OK;
    DbfVtab* vt = Vtab(cur->pVtab);
    if (!Resync(c)) return SetError(vt, ColumnsChanged(*c->file));
    if (c->eof || !IsLive(c, c->recno) || column < 0 || column >= static_cast<int>(vt->fields.size())) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const DbfField& f = vt->fields[static_cast<size_t>(column)];
    const uint8_t* record = c->rows.Record(c->recno);
    const std::string_view raw = DbfFieldBytes(record, f);
    switch (f.kind) {
    case DbfKind::Character: {
        const std::string_view t = DbfTrimRight(raw);
        if (t.empty()) {
            sqlite3_result_null(ctx);
        } else if (const RowSnapshot* snap = CurrentSnapshot(vt, c)) {
            const size_t at = static_cast<size_t>(c->recno) * c->rows.length +
                              static_cast<size_t>(reinterpret_cast<const uint8_t*>(t.data()) - record);
            sqlite3_result_text(ctx, reinterpret_cast<const char*>(snap->bytes.data() + at), static_cast<int>(t.size()),
                                SQLITE_STATIC);
        } else {
            sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    case DbfKind::Numeric: {
        const DbfNumber n = DecodeNumber(raw);
        if (n.state != DbfRead::Ok)
            sqlite3_result_null(ctx);
        else if (f.decimals == 0 && n.value == std::trunc(n.value) && std::fabs(n.value) < 9.0e15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n.value));
        else
            sqlite3_result_double(ctx, n.value);
        break;
    }
    case DbfKind::Date: {
        const DbfDateRead d = DecodeDbfDate(raw);
        if (d.state != DbfRead::Ok)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, raw.data(), 8, SQLITE_TRANSIENT);
        break;
    }
    case DbfKind::Logical: {
        const std::optional<bool> b = DecodeDbfLogical(raw);
        if (b)
            sqlite3_result_int(ctx, *b ? 1 : 0);
        else
            sqlite3_result_null(ctx);
        break;
    }
    default:
        sqlite3_result_null(ctx);
        break;
    }
    return SQLITE_OK;
}

// xRowid: the record number.
int DbfRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    *rowid = Cursor(cur)->recno;
    return SQLITE_OK;
}

// An SQL value as the engine's value for a column.
bool ToDbfValue(sqlite3_value* v, DbfValue& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out = DbfValue{};
        return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out = std::string(t ? t : "", static_cast<size_t>(sqlite3_value_bytes(v)));
        return true;
    }
    default:
        return false;
    }
}

// Writes the SQL values into a record's columns (those not marked unchanged).
int FillRecord(DbfVtab* vt, const DbfFile& file, int count, sqlite3_value** values, uint8_t* record) {
    for (int i = 0; i < count && i < static_cast<int>(vt->fields.size()); ++i) {
        if (sqlite3_value_nochange(values[i])) continue;
        const DbfField& f = vt->fields[static_cast<size_t>(i)];
        DbfValue value;
        if (!ToDbfValue(values[i], value))
            return SetError(vt, DbfError(kDbfErrValue, "Таблица " + file.Label() + ", поле " + f.name +
                                                           ": стойност, която не може да се запише"));
        // A number into a logical column: anything but 0 is true.
        if (f.kind == DbfKind::Logical)
            if (const double* d = std::get_if<double>(&value)) value = *d != 0;
        Status st = EncodeDbfValue(value, f, record, DbfConvert::Strict, file.Label());
        if (!st.ok()) return SetError(vt, st);
    }
    return SQLITE_OK;
}

// xUpdate: DELETE (argc 1), INSERT (argv[0] NULL) or UPDATE of one record; argv[2..] are
// the new column values. Writes go through the shared DbfFile at once.
int DbfUpdate(sqlite3_vtab* v, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
    DbfVtab* vt = Vtab(v);
    std::shared_ptr<DbfFile> file;
    int rc = AcquireFile(vt, file);
    if (rc != SQLITE_OK) return rc;
    if (!file->Writable())
        return SetError(vt, DbfError(kDbfErrReadOnly, "Таблица " + file->Label() + " е само за четене"),
                        SQLITE_READONLY);

    if (argc == 1) {
        const sqlite3_int64 recno = sqlite3_value_int64(argv[0]);
        if (recno < 0 || recno >= file->Count()) return SQLITE_OK;
        Status st = file->Delete(static_cast<uint32_t>(recno));
        if (!st.ok()) return SetError(vt, st);
        vt->host->RowWritten();
        return SQLITE_OK;
    }

    const DbfRows rows = file->Rows();
    std::vector<uint8_t> record(rows.length);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            return SetError(
                vt, DbfError(kDbfErrValue, "Таблица " + file->Label() + ": номерът на запис се задава от таблицата"));
        BlankDbfRecord(file->Layout(), record.data());
        rc = FillRecord(vt, *file, argc - 2, argv + 2, record.data());
        if (rc != SQLITE_OK) return rc;
        Result<uint32_t> added = file->Append(record.data());
        if (!added.ok()) return SetError(vt, added.status());
        *rowid = added.value();
        vt->host->RowWritten();
        return SQLITE_OK;
    }

    const sqlite3_int64 recno = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_int64(argv[1]) != recno)
        return SetError(vt, DbfError(kDbfErrValue, "Таблица " + file->Label() + ": номерът на запис не се променя"));
    if (recno < 0 || recno >= rows.count || rows.Deleted(static_cast<uint32_t>(recno))) return SQLITE_OK;
    std::memcpy(record.data(), rows.Record(static_cast<uint32_t>(recno)), rows.length);
    rc = FillRecord(vt, *file, argc - 2, argv + 2, record.data());
    if (rc != SQLITE_OK) return rc;
    if (std::memcmp(record.data(), file->Rows().Record(static_cast<uint32_t>(recno)), rows.length) == 0)
        return SQLITE_OK;
    Status st = file->Update(static_cast<uint32_t>(recno), record.data());
    if (!st.ok()) return SetError(vt, st);
    vt->host->RowWritten();
    return SQLITE_OK;
}

// xBegin: SQLite calls it before a statement that writes the table reads a row of it; the
// table's write lock is held until xCommit or xRollback, so that another program's writes
// never come between the rows this statement reads and those it writes.
int DbfBegin(sqlite3_vtab* v) {
    DbfVtab* vt = Vtab(v);
    if (vt->locked) return SQLITE_OK;
    std::shared_ptr<DbfFile> file;
    int rc = AcquireFile(vt, file);
    if (rc != SQLITE_OK) return rc;
    if (!file->Writable()) return SQLITE_OK; // xUpdate refuses it
    if (Status st = file->Lock(); !st.ok()) return SetError(vt, st, SQLITE_BUSY);
    vt->locked = std::move(file);
    // What another program wrote before the lock was taken is read now.
    if (Status st = vt->locked->RefreshIfChanged(); !st.ok()) return SetError(vt, st);
    return SQLITE_OK;
}

// xCommit and xRollback: the statement is over (the writes went to the file at once).
int DbfEnd(sqlite3_vtab* v) {
    DbfVtab* vt = Vtab(v);
    if (vt->locked) {
        vt->locked->Unlock();
        vt->locked.reset();
    }
    return SQLITE_OK;
}

sqlite3_module MakeModule() {
    sqlite3_module m{};
    m.iVersion = 2;
    m.xCreate = DbfCreate;
    m.xConnect = DbfCreate;
    m.xBestIndex = DbfBestIndex;
    m.xDisconnect = DbfDisconnect;
    m.xDestroy = DbfDisconnect;
    m.xOpen = DbfOpen;
    m.xClose = DbfClose;
    m.xFilter = DbfFilter;
    m.xNext = DbfNext;
    m.xEof = DbfEof;
    m.xColumn = DbfColumn;
    m.xRowid = DbfRowid;
    m.xUpdate = DbfUpdate;
    m.xBegin = DbfBegin;
    m.xCommit = DbfEnd;
    m.xRollback = DbfEnd;
    return m;
}

const sqlite3_module kModule = MakeModule();

} // namespace

std::string DbfLayoutFingerprint(const DbfLayout& layout) {
    std::string out = std::to_string(layout.recordLength);
    for (const DbfField& f : layout.fields)
        out += "|" + f.name + ":" + f.type + std::to_string(f.width) + "." + std::to_string(f.decimals) + "@" +
               std::to_string(f.offset);
    return out;
}

int RegisterDbfModule(sqlite3* db, DbfModuleHost* host) {
    return sqlite3_create_module_v2(db, "qmdbf", &kModule, host, nullptr);
}

} // namespace qm::sql
