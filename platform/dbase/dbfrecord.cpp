/*
 * Turns a column's fixed-width bytes into typed values and back. Both directions work at the
 * column's offset inside a record the caller owns and switch on the column's kind, leaving the
 * parsing of numbers, dates and logicals to the shared Decode helpers. Encoding touches only the
 * column's own bytes, and a refused value leaves them as they were. Errors start with the table
 * label and column name from Where.
 */
#include "platform/dbase/dbfrecord.h"

#include "core/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qm {

static std::string Where(std::string_view label, const DbfField& f) {
    // Column names are ASCII in practice; a stray Windows-1251 byte is shown as such.
    return "Таблица " + std::string(label) + ", поле " + Win1251ToUtf8(f.name) + ": ";
}

std::string_view DbfFieldText(const uint8_t* record, const DbfField& f) {
    if (!record || f.kind == DbfKind::Memo || f.kind == DbfKind::Other) return {};
    std::string_view t = DbfTrimRight(DbfFieldBytes(record, f));
    if (f.kind == DbfKind::Numeric) {
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        // An empty text has no character other than '*' either, so blank and all-star number
        // columns both come out empty: "  ***" gives none, while "  12.5" gives "12.5".
        if (t.find_first_not_of('*') == std::string_view::npos) return {};
    }
    return t;
}

bool DbfFieldIsNull(std::string_view raw, const DbfField& f) {
    switch (f.kind) {
    case DbfKind::Character:
        return DbfIsBlank(raw);
    case DbfKind::Numeric:
        // Only Null counts as none. A number or date in state Bad is not null, so callers that
        // must tell garbage from a value have to decode it.
        return DecodeDbfNumber(raw).state == DbfRead::Null;
    case DbfKind::Date:
        return DecodeDbfDate(raw).state == DbfRead::Null;
    case DbfKind::Logical:
        return !DecodeDbfLogical(raw).has_value();
    default:
        return true;
    }
}

Result<DbfValue> DecodeDbfValue(const uint8_t* record, const DbfField& f, std::string_view label) {
    std::string_view raw = DbfFieldBytes(record, f);
    switch (f.kind) {
    case DbfKind::Character: {
        std::string_view t = DbfTrimRight(raw);
        // Blank text reads as none, not as an empty string, so an empty string stored by
        // EncodeDbfValue comes back as none.
        if (t.empty()) return DbfValue{};
        return DbfValue{std::string(t)};
    }
    case DbfKind::Numeric: {
        DbfNumber n = DecodeDbfNumber(raw);
        if (n.state == DbfRead::Bad)
            return DbfError(kDbfErrValue, Where(label, f) + "\"" + Win1251ToUtf8(DbfTrimRight(raw)) + "\" не е число");
        if (n.state == DbfRead::Null) return DbfValue{};
        return DbfValue{n.value};
    }
    case DbfKind::Date: {
        DbfDateRead d = DecodeDbfDate(raw);
        if (d.state == DbfRead::Bad)
            return DbfError(kDbfErrValue, Where(label, f) + "\"" + Win1251ToUtf8(DbfTrimRight(raw)) + "\" не е дата");
        if (d.state == DbfRead::Null) return DbfValue{};
        return DbfValue{d.date};
    }
    case DbfKind::Logical: {
        std::optional<bool> b = DecodeDbfLogical(raw);
        if (!b) return DbfValue{};
        return DbfValue{*b};
    }
    default:
        return DbfValue{};
    }
}

static void PutText(std::string_view text, const DbfField& f, uint8_t* record) {
    uint8_t* dst = record + f.offset;
    // Text is cut without an error: in a width of 4, "ABCDEF" is stored as "ABCD" and "AB" gets
    // two blanks. As n never exceeds the width, the fill length below cannot wrap.
    size_t n = std::min<size_t>(text.size(), f.width);
    std::memcpy(dst, text.data(), n);
    std::memset(dst + n, ' ', f.width - n);
}

static void PutBlank(const DbfField& f, uint8_t* record) {
    std::memset(record + f.offset, ' ', f.width);
}

static Status PutNumber(double v, const DbfField& f, uint8_t* record, std::string_view label) {
    std::string text;
    Status st = FormatDbfNumber(v, f.width, f.decimals, text);
    // Nothing has been copied yet, so a number that does not fit leaves the column's old bytes in
    // place.
    if (!st.ok()) return Status(st.code(), MessageName(Where(label, f)) + st.message());
    std::memcpy(record + f.offset, text.data(), f.width);
    return {};
}

static void PutDate(const DbfDate& d, const DbfField& f, uint8_t* record) {
    char buf[16];
    // Callers validate or parse the date first; a year of up to four digits then gives exactly
    // eight digits, 5 March 2024 becoming "20240305".
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
    std::memcpy(record + f.offset, buf, 8);
}

Status EncodeDbfValue(const DbfValue& value, const DbfField& f, uint8_t* record, DbfConvert mode,
                      std::string_view label) {
    // Handled before the kinds are told apart, so none is accepted for every column, memo and
    // other types included, in both modes.
    if (std::holds_alternative<std::monostate>(value)) {
        PutBlank(f, record);
        return {};
    }
    const bool strict = mode == DbfConvert::Strict;
    switch (f.kind) {
    case DbfKind::Character:
        if (auto* s = std::get_if<std::string>(&value)) {
            PutText(*s, f, record);
        } else if (auto* d = std::get_if<double>(&value)) {
            PutText(DbfNumberText(*d), f, record);
        } else if (auto* dt = std::get_if<DbfDate>(&value)) {
            PutText(DbfDateText(*dt), f, record);
        } else {
            // None was dealt with above and the other kinds just now, so bool is the alternative
            // left for std::get.
            PutText(std::get<bool>(value) ? "T" : "F", f, record);
        }
        return {};
    case DbfKind::Numeric:
        if (auto* d = std::get_if<double>(&value)) return PutNumber(*d, f, record, label);
        if (auto* s = std::get_if<std::string>(&value)) {
            DbfNumber n = DecodeDbfNumber(*s);
            // Lenient forgives text that is no number, not a number that is too wide: the error
            // from PutNumber is returned in both modes.
            if (n.state == DbfRead::Ok) return PutNumber(n.value, f, record, label);
            if (n.state == DbfRead::Bad && strict)
                return DbfError(kDbfErrValue, Where(label, f) + "\"" + Win1251ToUtf8(*s) + "\" не е число");
            PutBlank(f, record);
            return {};
        }
        if (auto* b = std::get_if<bool>(&value)) return PutNumber(*b ? 1 : 0, f, record, label);
        if (strict) return DbfError(kDbfErrValue, Where(label, f) + "дата в числово поле");
        PutBlank(f, record);
        return {};
    case DbfKind::Date:
        if (auto* dt = std::get_if<DbfDate>(&value)) {
            // An impossible date value is an error in Lenient mode too; only text that fails to
            // parse is forgiven there.
            if (!IsValidDbfDate(*dt)) return DbfError(kDbfErrValue, Where(label, f) + "невалидна дата");
            PutDate(*dt, f, record);
            return {};
        }
        if (auto* s = std::get_if<std::string>(&value)) {
            std::optional<DbfDate> d;
            // A successful parse without a date means the text stands for none, which blanks the
            // column even in Strict mode.
            if (ParseDbfDateText(*s, d)) {
                if (d)
                    PutDate(*d, f, record);
                else
                    PutBlank(f, record);
                return {};
            }
            if (strict) return DbfError(kDbfErrValue, Where(label, f) + "\"" + Win1251ToUtf8(*s) + "\" не е дата");
            PutBlank(f, record);
            return {};
        }
        if (strict) return DbfError(kDbfErrValue, Where(label, f) + "стойността не е дата");
        PutBlank(f, record);
        return {};
    case DbfKind::Logical:
        if (auto* b = std::get_if<bool>(&value)) {
            record[f.offset] = *b ? 'T' : 'F';
            return {};
        }
        if (auto* d = std::get_if<double>(&value)) {
            // Only zero stores 'F'; 0.5 and -1 both store 'T'.
            record[f.offset] = *d != 0 ? 'T' : 'F';
            return {};
        }
        if (auto* s = std::get_if<std::string>(&value)) {
            std::optional<bool> b = DecodeDbfLogical(*s);
            if (b) {
                record[f.offset] = *b ? 'T' : 'F';
                return {};
            }
            // Blank text is let through as none in Strict mode; the error is kept for text that
            // says something but is neither true nor false.
            if (strict && !DbfIsBlank(*s))
                return DbfError(kDbfErrValue,
                                Where(label, f) + "\"" + Win1251ToUtf8(*s) + "\" не е логическа стойност");
            PutBlank(f, record);
            return {};
        }
        if (strict) return DbfError(kDbfErrValue, Where(label, f) + "дата в логическо поле");
        PutBlank(f, record);
        return {};
    default:
        // In Lenient mode the call succeeds without writing, so the column keeps whatever bytes
        // the caller's record already had.
        if (strict) return DbfError(kDbfErrField, Where(label, f) + "полета от този тип не се записват");
        return {};
    }
}

void BlankDbfRecord(const DbfLayout& layout, uint8_t* record) {
    std::memset(record, ' ', layout.recordLength);
}

} // namespace qm
