/*
 * Turns an index expression into column parts and keeps the live record numbers sorted by them, so
 * that lookups are binary searches over that vector. Character parts are compared straight from
 * the record bytes, the other kinds through a per-record cache of doubles, which has to be filled
 * before a record is compared. Build fills the cache and sorts once; Insert and Remove then keep
 * both current, one record at a time. MakeKey turns caller values into the same two forms, text or
 * double, and the bound searches compare such a key with the records through CompareKey.
 */
#include "platform/dbase/dbftag.h"

#include "core/codepage.h"
#include "core/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

// Stands for a blank or unreadable value. Minus infinity sorts below every finite number and
// equals itself, so blank rows form one group at the front; a NaN would break the ordering that
// the sort and the searches rely on.
static constexpr double kNone = -std::numeric_limits<double>::infinity();

// Splits the expression at each "+" and resolves the pieces to columns. For "otdel+pod" the first
// pass takes "otdel" and drops six characters, the second takes "pod" and ends the loop. An empty
// expression or a trailing "+" yields an empty piece and fails.
Result<std::unique_ptr<DbfTag>> DbfTag::Make(std::string name, std::string expression, const DbfLayout& layout,
                                             std::string_view label) {
    std::unique_ptr<DbfTag> tag(new DbfTag());
    const std::string where = "Таблица " + std::string(label) + ", индекс \"" + Win1251ToUtf8(expression) + "\": ";
    std::string_view rest = expression;
    for (;;) {
        size_t plus = rest.find('+');
        std::string_view partName = Trim(rest.substr(0, plus));
        if (partName.empty()) return DbfError(kDbfErrIndex, where + "празна част на израза");
        int found = -1;
        for (size_t i = 0; i < layout.fields.size(); ++i)
            if (DbfSameName(layout.fields[i].name, partName)) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) return DbfError(kDbfErrIndex, where + "няма поле " + Win1251ToUtf8(partName));
        const DbfField& f = layout.fields[static_cast<size_t>(found)];
        // ValueOf has no value for these kinds, so every row would get the same key.
        if (f.kind == DbfKind::Memo || f.kind == DbfKind::Other)
            return DbfError(kDbfErrIndex, where + "по поле " + Win1251ToUtf8(partName) + " не се индексира");
        Part p;
        p.field = found;
        p.kind = f.kind;
        p.offset = f.offset;
        p.width = f.width;
        tag->parts_.push_back(std::move(p));
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    // Checked after the loop, when the number of parts is known: a single column may be numeric,
    // date or logical. MakeKey relies on this rule when it cuts one text over several parts
    // without looking at their kinds.
    if (tag->parts_.size() > 1)
        for (const Part& p : tag->parts_)
            if (p.kind != DbfKind::Character)
                return DbfError(kDbfErrIndex, where + "\"+\" съединява само символни полета");
    // Moved no earlier than here, because rest and partName are views into expression and the
    // error texts need it too.
    tag->name_ = std::move(name);
    tag->expression_ = std::move(expression);
    return tag;
}

std::vector<int> DbfTag::Fields() const {
    std::vector<int> out;
    for (const Part& p : parts_)
        out.push_back(p.field);
    return out;
}

// A key text in quotes, for messages (UTF-8).
static std::string Quoted(std::string_view win1251) {
    std::string out(1, '"');
    out += Win1251ToUtf8(win1251);
    out += '"';
    return out;
}

// Lets a NUL-filled column and a blank-filled one give the same key. Each comparison of column
// bytes has to go through this mapping, or the sort and the searches would disagree on the order.
static inline unsigned char KeyByte(unsigned char c) {
    return c == 0 ? ' ' : c;
}

// Column bytes against text, both as if blank-padded to the longer length.
static int CompareText(const uint8_t* field, uint32_t width, const std::string& text) {
    // Running to the longer length makes surplus text count: a two-byte column "AB" equals the
    // text "AB  " but is below "ABC", since a blank is compared with "C".
    const size_t n = std::max<size_t>(width, text.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = i < width ? KeyByte(field[i]) : ' ';
        unsigned char b = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

static int CompareColumns(const uint8_t* a, const uint8_t* b, uint32_t width) {
    // Memcmp serves just as a quick test for equality. Its sign can't be used, because "A" plus
    // NUL and "A" plus blank differ as bytes but are equal as keys.
    if (std::memcmp(a, b, width) == 0) return 0;
    for (uint32_t i = 0; i < width; ++i) {
        unsigned char x = KeyByte(a[i]), y = KeyByte(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Maps a column to a double whose order is the key order: dates by serial number, false as 0 and
// true as 1, so a logical tag runs blank, false, true. Unreadable contents land among the blanks
// instead of failing.
static double ValueOf(DbfKind kind, std::string_view raw) {
    switch (kind) {
    case DbfKind::Numeric: {
        DbfNumber n = DecodeDbfNumber(raw);
        return n.state == DbfRead::Ok ? n.value : kNone;
    }
    case DbfKind::Date: {
        DbfDateRead d = DecodeDbfDate(raw);
        return d.state == DbfRead::Ok ? d.date.Serial() : kNone;
    }
    case DbfKind::Logical: {
        std::optional<bool> b = DecodeDbfLogical(raw);
        return b ? (*b ? 1 : 0) : kNone;
    }
    default:
        return kNone;
    }
}

void DbfTag::CacheRecord(const DbfRows& rows, uint32_t recno) {
    for (Part& p : parts_) {
        if (p.kind == DbfKind::Character) continue;
        // A record appended since Build lies past the end of the cache. Growing to the full row
        // count at once spares a resize for each further record; the new slots hold kNone until
        // their record is cached.
        if (p.cache.size() <= recno) p.cache.resize(std::max<size_t>(rows.count, recno + 1), kNone);
        const uint8_t* r = rows.Record(recno);
        p.cache[recno] = ValueOf(p.kind, {reinterpret_cast<const char*>(r) + p.offset, p.width});
    }
}

// The first part that differs decides. Both records must have been cached, since non-character
// parts are not decoded here.
int DbfTag::CompareRecords(const DbfRows& rows, uint32_t a, uint32_t b) const {
    const uint8_t* ra = rows.Record(a);
    const uint8_t* rb = rows.Record(b);
    for (const Part& p : parts_) {
        if (p.kind == DbfKind::Character) {
            int c = CompareColumns(ra + p.offset, rb + p.offset, p.width);
            if (c != 0) return c;
        } else {
            double x = p.cache[a], y = p.cache[b];
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return 0;
}

// The record number breaks ties, so no two different records are equal. That gives each record
// exactly one place, which PositionOf needs to find it among rows with the same key.
bool DbfTag::Less(const DbfRows& rows, uint32_t a, uint32_t b) const {
    int c = CompareRecords(rows, a, b);
    return c < 0 || (c == 0 && a < b);
}

void DbfTag::Build(const DbfRows& rows) {
    for (Part& p : parts_)
        if (p.kind != DbfKind::Character) p.cache.assign(rows.count, kNone);
    order_.clear();
    order_.reserve(rows.count);
    for (uint32_t r = 0; r < rows.count; ++r) {
        // Deleted records are cached too, although they stay out of the order.
        CacheRecord(rows, r);
        if (!rows.Deleted(r)) order_.push_back(r);
    }
    bool allText = true;
    uint32_t keyLength = 0;
    for (const Part& p : parts_) {
        allText = allText && p.kind == DbfKind::Character;
        keyLength += p.width;
    }
    // Make allows several parts just for character columns, so this branch sorts by a single
    // numeric, date or logical column.
    if (!allText) {
        std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return Less(rows, a, b); });
        return;
    }
    // Character keys: sort over one compact copy of the keys (NULs made blanks), which keeps
    // the comparisons in the cache; the order is the same as comparing the records.
    std::vector<uint8_t> keys(static_cast<size_t>(rows.count) * keyLength);
    // Keys are stored by record number, not by place in the order, so the comparator can find them
    // while the sort moves the numbers around. The slots of deleted records stay unused.
    for (uint32_t r : order_) {
        uint8_t* key = &keys[static_cast<size_t>(r) * keyLength];
        const uint8_t* rec = rows.Record(r);
        for (const Part& p : parts_)
            for (uint32_t i = 0; i < p.width; ++i)
                *key++ = KeyByte(rec[p.offset + i]);
    }
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const int c = std::memcmp(&keys[static_cast<size_t>(a) * keyLength], &keys[static_cast<size_t>(b) * keyLength],
                                  keyLength);
        return c < 0 || (c == 0 && a < b);
    });
}

size_t DbfTag::PositionOf(const DbfRows& rows, uint32_t recno) const {
    auto it =
        std::lower_bound(order_.begin(), order_.end(), recno, [&](uint32_t a, uint32_t b) { return Less(rows, a, b); });
    return static_cast<size_t>(it - order_.begin());
}

// The cache is refreshed first because PositionOf compares through it. A record already at its
// place is left alone, so a repeated call adds no duplicate.
void DbfTag::Insert(const DbfRows& rows, uint32_t recno) {
    CacheRecord(rows, recno);
    if (rows.Deleted(recno)) return;
    size_t pos = PositionOf(rows, recno);
    if (pos < order_.size() && order_[pos] == recno) return;
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(pos), recno);
}

// Doesn't refresh the cache, so a numeric part is still looked up by the value it was sorted
// under. Character parts are read from the record itself, which is why the call belongs before the
// write. A record that is not in the order, such as a deleted one, changes nothing.
void DbfTag::Remove(const DbfRows& rows, uint32_t recno) {
    size_t pos = PositionOf(rows, recno);
    if (pos < order_.size() && order_[pos] == recno) {
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(pos));
        return;
    }
    // Not where its key says: the record's bytes changed behind the tag's back.
    auto it = std::find(order_.begin(), order_.end(), recno);
    if (it != order_.end()) order_.erase(it);
}

Result<DbfSearchKey> DbfTag::MakeKey(const std::vector<DbfValue>& values) const {
    DbfSearchKey key;
    Status made = MakeKey(values, key);
    if (!made.ok()) return made;
    return key;
}

// Clearing keeps the vector's capacity for the next key. On failure the key may hold the parts
// made so far, so it must not be used. An empty value list gives a key without parts, which
// compares equal to every record.
Status DbfTag::MakeKey(const std::vector<DbfValue>& values, DbfSearchKey& key) const {
    key.parts.clear();
    if (values.size() > parts_.size())
        return DbfError(kDbfErrIndex, "Ключът има " + std::to_string(values.size()) + " части, а индексът \"" +
                                          Win1251ToUtf8(expression_) + "\" - " + std::to_string(parts_.size()));
    // One text for a joined character expression: cut it at the column widths.
    if (values.size() == 1 && parts_.size() > 1) {
        if (const auto* s = std::get_if<std::string>(&values[0])) {
            size_t at = 0;
            // With widths 3 and 4, "ABCDE" becomes "ABC" and "DE", while "AB" gives one part and
            // leaves the second column free. The last part takes all remaining text, so an
            // overlong key stays different from a column that matches just its beginning.
            for (size_t i = 0; i < parts_.size() && at < s->size(); ++i) {
                size_t n = i + 1 == parts_.size() ? std::string::npos : parts_[i].width;
                key.parts.push_back({s->substr(at, n), 0});
                at += parts_[i].width;
            }
            // An empty text means a blank first column; without this part the key would match
            // every record.
            if (key.parts.empty()) key.parts.push_back({std::string(), 0});
            return {};
        }
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const DbfValue& v = values[i];
        const Part& p = parts_[i];
        DbfSearchKey::Part part;
        // Other types are written out as text to compare with the column. A value of none of these
        // types leaves the text empty, which matches a blank column.
        if (p.kind == DbfKind::Character) {
            if (const auto* s = std::get_if<std::string>(&v))
                part.text = *s;
            else if (const auto* d = std::get_if<double>(&v))
                part.text = DbfNumberText(*d);
            else if (const auto* dt = std::get_if<DbfDate>(&v))
                part.text = DbfDateText(*dt);
            else if (const auto* b = std::get_if<bool>(&v))
                part.text.assign(1, *b ? 'T' : 'F');
        } else {
            // Stays in place when the value holds none of the types below, so such a key finds the
            // blank rows.
            part.number = kNone;
            if (const auto* d = std::get_if<double>(&v)) {
                if (p.kind == DbfKind::Numeric)
                    part.number = *d;
                else if (p.kind == DbfKind::Logical)
                    part.number = *d != 0 ? 1 : 0;
                else
                    return DbfError(kDbfErrValue, "Число като ключ на поле за дата");
            } else if (const auto* dt = std::get_if<DbfDate>(&v)) {
                if (p.kind != DbfKind::Date) return DbfError(kDbfErrValue, "Дата като ключ на поле, което не е дата");
                part.number = dt->Serial();
            } else if (const auto* b = std::get_if<bool>(&v)) {
                part.number = *b ? 1 : 0;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                if (p.kind == DbfKind::Numeric) {
                    DbfNumber n = DecodeDbfNumber(*s);
                    // Blank text is not an error: it becomes kNone and finds the blank rows.
                    if (n.state == DbfRead::Bad) return DbfError(kDbfErrValue, Quoted(*s) + " не е число");
                    part.number = n.state == DbfRead::Ok ? n.value : kNone;
                } else if (p.kind == DbfKind::Date) {
                    std::optional<DbfDate> date;
                    if (!ParseDbfDateText(*s, date)) return DbfError(kDbfErrValue, Quoted(*s) + " не е дата");
                    part.number = date ? date->Serial() : kNone;
                } else {
                    std::optional<bool> logical = DecodeDbfLogical(*s);
                    part.number = logical ? (*logical ? 1 : 0) : kNone;
                }
            }
        }
        key.parts.push_back(std::move(part));
    }
    return {};
}

// Stops at the shorter of key and expression, so a key over leading parts gives 0 for every record
// that shares them. Those records are adjacent in the order, which lets the bound searches split
// it at one point.
int DbfTag::CompareKey(const DbfRows& rows, uint32_t recno, const DbfSearchKey& key) const {
    const uint8_t* r = rows.Record(recno);
    for (size_t i = 0; i < key.parts.size() && i < parts_.size(); ++i) {
        const Part& p = parts_[i];
        if (p.kind == DbfKind::Character) {
            int c = CompareText(r + p.offset, p.width, key.parts[i].text);
            if (c != 0) return c;
        } else {
            double x = p.cache[recno], y = key.parts[i].number;
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return 0;
}

size_t DbfTag::LowerBound(const DbfRows& rows, const DbfSearchKey& key) const {
    auto it =
        std::partition_point(order_.begin(), order_.end(), [&](uint32_t r) { return CompareKey(rows, r, key) < 0; });
    return static_cast<size_t>(it - order_.begin());
}

size_t DbfTag::LowerBound(const DbfRows& rows, const DbfSearchKey& key, size_t hint) const {
    const size_t n = order_.size();
    const auto below = [&](size_t i) { return CompareKey(rows, order_[i], key) < 0; };
    // A hint kept from before rows were removed may lie past the end; equal to the size is still
    // usable.
    if (hint > n) return LowerBound(rows, key);
    // Every position before lo is below the key; the answer is at most hi.
    size_t lo = hint, hi = n;
    // Position hint - 1 tells the direction. At hint 0 nothing lies before, so the search goes
    // onwards.
    if (hint > 0 && !below(hint - 1)) {
        // The key lies before the hint: the same steps downwards.
        lo = 0;
        hi = hint - 1;
        // With hint 10 and answer 4, hi starts at 9, probes 8 and 6 lower it to 6, and probe 2 is
        // below the key, so 3 up to 6 remains to be searched. The test step <= hi keeps the
        // unsigned subtraction from wrapping; if it ends the loop, lo stays 0.
        for (size_t step = 1; step <= hi; step *= 2) {
            const size_t probe = hi - step;
            if (below(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    } else {
        // With hint 10 and answer 14, probes 10 and 12 are below the key and raise lo to 13; probe
        // 16 is not and becomes hi. Running past the end leaves hi at n.
        for (size_t step = 1;; step *= 2) {
            const size_t probe = lo + step - 1;
            if (probe >= n) break;
            if (!below(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    }
    const auto it = std::partition_point(order_.begin() + static_cast<std::ptrdiff_t>(lo),
                                         order_.begin() + static_cast<std::ptrdiff_t>(hi),
                                         [&](uint32_t r) { return CompareKey(rows, r, key) < 0; });
    return static_cast<size_t>(it - order_.begin());
}

// Differs from LowerBound in also passing equal records. For keys 1, 2, 2, 3 and search key 2 the
// bounds are 1 and 3, so their difference is the number of matches.
size_t DbfTag::UpperBound(const DbfRows& rows, const DbfSearchKey& key) const {
    auto it =
        std::partition_point(order_.begin(), order_.end(), [&](uint32_t r) { return CompareKey(rows, r, key) <= 0; });
    return static_cast<size_t>(it - order_.begin());
}

} // namespace qm
