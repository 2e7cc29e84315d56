/*
 * Moves one column value between a record field and a table row, and renders it as text for an SQL
 * insert or a refusal message. ReadColumn, WriteColumn and InsertValueText each switch on the
 * conversion, so a new one needs a case in all three. The field arrives as a pointer into the
 * caller's record, and its type must be the one the conversion expects.
 */
#include "db/tables/columnmap.h"

#include "db/tables/datetext.h"
#include "platform/sql/sqlquery.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <cassert>
#include <cmath>

namespace qm {

namespace {

// The field a conversion works on; the map checks made when compiling rule out another.
template <class T> T& As(const tfieldref& value) {
    // get_if gives the address of the stored pointer, or null when the variant holds another type,
    // hence the two dereferences below.
    T* const* p = std::get_if<T*>(&value);
    assert(p && "a column map entry whose conversion does not suit its field");
    return **p;
}

void CutTo(std::string& text, int size) {
    // Cuts bytes, which are characters in Windows-1251; size 0 means no limit. With size 5,
    // "12.03.2024" becomes "12.03".
    if (size > 0 && text.size() > static_cast<size_t>(size)) text.resize(static_cast<size_t>(size));
}

std::string ApartmentText(int32_t value, int size) {
    // For size 4, 12 gives "  12" while 0 gives four blanks, not a zero.
    return value > 0 ? PadLeftSpaces(std::to_string(value), size) : std::string(static_cast<size_t>(size), ' ');
}

// The stored number of a Hundredths field.
int64_t TimesHundred(const tfieldref& value) {
    // The widening comes before the product: 30000000 in an int32_t field gives 3000000000, more
    // than int32_t holds.
    if (const int32_t* const* p = std::get_if<int32_t*>(&value)) return int64_t{**p} * 100;
    return As<int64_t>(value) * 100;
}

} // namespace

// Where a value needs more work after reading, that work waits until the reader returns true, so a
// column that was not read is not cut, padded or converted.
void ReadColumn(tcolumnreader& reader, const tcolumnspec& column, int field, const tfieldref& value) {
    switch (column.conv) {
    case tcolumnconv::Text:
    case tcolumnconv::Upper:
    case tcolumnconv::NumberText: {
        std::string& text = As<std::string>(value);
        if (reader.Text(field, text)) CutTo(text, column.size);
        return;
    }
    case tcolumnconv::Key: {
        std::string& text = As<std::string>(value);
        // Pads a short key to its full width, "12" to "12  " for size 4; a longer text is left as
        // it is.
        if (reader.Text(field, text) && text.size() < static_cast<size_t>(column.size))
            text.append(static_cast<size_t>(column.size) - text.size(), ' ');
        return;
    }
    case tcolumnconv::Int:
    case tcolumnconv::PositiveInt:
        (void)reader.Int(field, As<int32_t>(value));
        return;
    case tcolumnconv::Int64:
        (void)reader.Int64(field, As<int64_t>(value));
        return;
    case tcolumnconv::Number:
        (void)reader.Number(field, As<double>(value));
        return;
    case tcolumnconv::Single:
        (void)reader.Single(field, As<float>(value));
        return;
    case tcolumnconv::TextInt:
    case tcolumnconv::RightInt:
    case tcolumnconv::Apartment:
        (void)reader.TextInt(field, As<int32_t>(value));
        return;
    case tcolumnconv::Hundredths:
        // The number goes through a local, so a failed read leaves the field alone. The integer
        // division drops the remainder: 1250 gives 12.
        if (int32_t* const* small = std::get_if<int32_t*>(&value)) {
            int32_t stored = 0;
            if (reader.Int(field, stored)) **small = stored / 100;
        } else {
            int64_t stored = 0;
            if (reader.Int64(field, stored)) As<int64_t>(value) = stored / 100;
        }
        return;
    case tcolumnconv::Bool:
        (void)reader.Bool(field, As<bool>(value));
        return;
    case tcolumnconv::Flag: {
        std::string text;
        // Only the exact text "1" is true; "0", an empty text and anything else give false.
        if (reader.Text(field, text)) As<bool>(value) = text == "1";
        return;
    }
    case tcolumnconv::Char:
        (void)reader.Char(field, As<char>(value));
        return;
    case tcolumnconv::Date: {
        std::string& text = As<std::string>(value);
        if (reader.Date(field, text)) CutTo(text, column.size);
        return;
    }
    case tcolumnconv::DayNumber: {
        std::string text;
        DbfDate date;
        // ParseDateText fills date before DayNumberOf uses it; a text it does not accept stores 0.
        if (reader.Date(field, text)) As<double>(value) = ParseDateText(text, date) ? DayNumberOf(date) : 0;
        return;
    }
    }
}

void WriteColumn(trowwriter& writer, const tcolumnspec& column, int field, const tfieldref& value) {
    if (column.use == tcolumnuse::ReadOnly) return;
    switch (column.conv) {
    case tcolumnconv::Text:
    case tcolumnconv::Key:
        writer.Str(field, As<std::string>(value));
        return;
    case tcolumnconv::Upper:
        writer.Str(field, AnsiUpperCase(As<std::string>(value)));
        return;
    case tcolumnconv::NumberText:
        writer.Str(field, TrimSpaces(As<std::string>(value)));
        return;
    case tcolumnconv::Int:
        writer.Int(field, As<int32_t>(value));
        return;
    case tcolumnconv::Int64:
        writer.Int(field, As<int64_t>(value));
        return;
    case tcolumnconv::Number:
        writer.Float(field, As<double>(value));
        return;
    case tcolumnconv::Single:
        writer.Float(field, As<float>(value));
        return;
    case tcolumnconv::TextInt:
        writer.Str(field, std::to_string(As<int32_t>(value)));
        return;
    case tcolumnconv::RightInt:
        // " 5" in a two-character column, "5" in a one-character one (a padded text would
        // be cut to a blank there).
        if (field >= 0 && field < writer.Table().FieldCount())
            writer.Str(field, PadLeftSpaces(std::to_string(As<int32_t>(value)), writer.Table().Field(field).width));
        return;
    case tcolumnconv::Apartment:
        writer.Str(field, ApartmentText(As<int32_t>(value), column.size));
        return;
    case tcolumnconv::Hundredths:
        writer.Int(field, TimesHundred(value));
        return;
    case tcolumnconv::PositiveInt:
        if (As<int32_t>(value) > 0)
            writer.Int(field, As<int32_t>(value));
        else
            writer.Blank(field);
        return;
    case tcolumnconv::Bool:
        writer.Set(field, As<bool>(value));
        return;
    case tcolumnconv::Flag:
        writer.Str(field, As<bool>(value) ? "1" : "0");
        return;
    case tcolumnconv::Char:
        writer.Str(field, std::string(1, As<char>(value)));
        return;
    case tcolumnconv::Date:
        writer.Date(field, As<std::string>(value));
        return;
    case tcolumnconv::DayNumber:
        writer.Set(field, DateOfDayNumber(As<double>(value)));
        return;
    }
}

// The branch follows the type of the field, not its conversion, so the message shows the record's
// own value: a Hundredths field of 12 appears as 12, not 1200.
std::string RefusedColumnText(const DbfField& column, const tfieldref& value) {
    std::string shown;
    if (const double* const* real = std::get_if<double*>(&value)) {
        // As the column would hold it, rounded to its decimals.
        shown = std::isfinite(**real) ? DoubleToStrHalfAway(**real, 0, static_cast<int>(column.decimals))
                                      : DbfNumberText(**real);
    } else if (const float* const* single = std::get_if<float*>(&value)) {
        shown = DbfNumberText(**single);
    } else if (const int32_t* const* whole = std::get_if<int32_t*>(&value)) {
        shown = std::to_string(**whole);
    } else if (const int64_t* const* large = std::get_if<int64_t*>(&value)) {
        shown = std::to_string(**large);
    } else if (const std::string* const* text = std::get_if<std::string*>(&value)) {
        shown = **text;
    }
    // A width of 8 with 2 decimals gives "8 знака, 2 след точката"; without decimals the second
    // part is left out.
    std::string size = std::to_string(column.width) + W1251(" знака");
    if (column.decimals > 0) size += W1251(", ") + std::to_string(column.decimals) + W1251(" след точката");
    return W1251("числото ") + shown + W1251(" не се побира в колоната ") + column.name + " (" + size + ")";
}

// The result goes into the statement as it stands, so character values leave here already quoted.
// column.use is not consulted: a read-only column named in an insert still gets its value.
std::string InsertValueText(const tcolumnspec& column, const tfieldref& value) {
    switch (column.conv) {
    case tcolumnconv::Text:
    case tcolumnconv::Key:
        // Between apostrophes through SqlQuote, so a text holding one cannot end its
        // literal early.
        return SqlQuote(As<std::string>(value));
    case tcolumnconv::Upper:
        return SqlQuote(AnsiUpperCase(As<std::string>(value)));
    case tcolumnconv::NumberText:
        return SqlQuote(TrimSpaces(As<std::string>(value)));
    case tcolumnconv::Int:
        return std::to_string(As<int32_t>(value));
    case tcolumnconv::PositiveInt:
        // null matches the blank that WriteColumn leaves for 0 and below.
        return As<int32_t>(value) > 0 ? std::to_string(As<int32_t>(value)) : "null";
    case tcolumnconv::Int64:
        return std::to_string(As<int64_t>(value));
    case tcolumnconv::Hundredths:
        return std::to_string(TimesHundred(value));
    case tcolumnconv::Number:
        // Two decimals whatever the column declares, since no DbfField is at hand here: 3.14159
        // becomes 3.14.
        return DoubleToStrHalfAway(As<double>(value), 1, 2);
    case tcolumnconv::Single:
        return DoubleToStrHalfAway(As<float>(value), 1, 2);
    case tcolumnconv::TextInt:
        return SqlQuote(std::to_string(As<int32_t>(value)));
    case tcolumnconv::RightInt:
        // Aligns to the declared size, as there is no open table to ask; WriteColumn uses the
        // table's width, so the two agree when size equals it.
        return SqlQuote(IntToStrW(As<int32_t>(value), column.size));
    case tcolumnconv::Apartment:
        return SqlQuote(ApartmentText(As<int32_t>(value), column.size));
    case tcolumnconv::Char:
        return SqlQuote(std::string(1, As<char>(value)));
    case tcolumnconv::Date:
        return SqlDateLiteral(As<std::string>(value));
    case tcolumnconv::Bool:
    case tcolumnconv::Flag:
    case tcolumnconv::DayNumber:
        break; // InsertColumnsFit keeps them out of an insert
    }
    // Reached by the three conversions that break out of the switch.
    return "null";
}

} // namespace qm
