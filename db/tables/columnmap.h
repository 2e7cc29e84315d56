// Column maps: each table object declares once, for every column that its row record
// holds, the column's name, the record field it maps to and the conversion between the two;
// that one declaration binds the columns, reads a row into a record, writes a record into a
// row and makes the value texts of an SQL insert.
//
//     constexpr tcolumnmap<tperson> kPersonMap[] = {
//         {"EGN", tcolumnconv::Text, Field<&tperson::egn>},
//         {"VID", tcolumnconv::Int, Field<&tperson::vid>},
//         {"DATE4", tcolumnconv::Date, Field<&tperson::date4>, 0, tcolumnuse::ReadOnly},
//     };
//     static_assert(ColumnMapFits(kPersonMap, kPersonColumns)); // against the field list
//
//     tboundcolumns<tperson> columns;  // in the table object
//     columns.Bind(Table(), kPersonMap); // in BindFields
//     columns.Read(reader, rec);         // a row into the record
//     columns.Write(writer, rec);        // the record into the row being edited
//
// A map lists the columns in the order in which they are read and written: a reader that
// stops at a damaged value (tcadreader) fills the record up to that column, and a writer
// keeps the first failure. Columns of the table that no field of the record holds are not
// in the map. Texts are Windows-1251. Main thread only.
#pragma once

#include "db/tables/dbfields.h"
#include "db/tables/fieldlist.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qm {

// How a column's value becomes the record's field and back. `size` is the field's
// declared size (see each conversion); 0 where none applies.
enum class tcolumnconv : uint8_t {
    Text,        // std::string: the text without trailing blanks, cut to `size` when given
    Upper,       // std::string: read as Text; written in upper case
    NumberText,  // std::string holding a number of a numeric column: its text; written trimmed
    Key,         // std::string: a compartment or sub-compartment key, blank-padded to `size`
    Int,         // int32_t: the number rounded half to even
    Int64,       // int64_t: likewise
    Number,      // double
    Single,      // float
    TextInt,     // int32_t in a character column: the integer its text begins with; written
                 // as decimal digits
    RightInt,    // int32_t as TextInt, written right-aligned in the column's width (" 5");
                 // an insert text gives it right-aligned in `size`
    Apartment,   // int32_t as TextInt, written right-aligned in `size`, all blanks when not
                 // positive
    Hundredths,  // int32_t or int64_t: the column holds the value times 100
    PositiveInt, // int32_t as Int; 0 and below are written as an empty column
    Bool,        // bool: a logical column, or a numeric one holding 1 or 0 (written so)
    Flag,        // bool: a character column holding "1" or "0"
    Char,        // char: the first character, a blank for an empty column; written as one
                 // character
    Date,        // std::string "dd.mm.yyyy" (cut to `size` when given); written through
                 // SetDateFieldText, so a text that names no day empties the column
    DayNumber,   // double: a date column as its day number (db/tables/datetext.h)
};

// Whether a column is written as well as read.
enum class tcolumnuse : uint8_t { ReadWrite, ReadOnly };

// The record field of a column, reached from the record: the address of a member of the
// record, of a member of one of its parts, or of an element of an array member.
using tfieldref = std::variant<std::string*, int32_t*, int64_t*, double*, float*, bool*, char*>;

// A column map entry apart from its record type.
struct tcolumnspec {
    const char* name;
    tcolumnconv conv;
    int size = 0;
    tcolumnuse use = tcolumnuse::ReadWrite;
};

// The accessors of record fields (Field<...> and Element<...> below make them).
template <class Rec>
using tfieldof = std::variant<std::string& (*)(Rec&), int32_t& (*)(Rec&), int64_t& (*)(Rec&), double& (*)(Rec&),
                              float& (*)(Rec&), bool& (*)(Rec&), char& (*)(Rec&)>;

template <class Rec> struct tcolumnmap {
    const char* name;
    tcolumnconv conv;
    tfieldof<Rec> field;
    int size = 0;
    tcolumnuse use = tcolumnuse::ReadWrite;

    tcolumnspec Shape() const { return {name, conv, size, use}; }
    tfieldref Ref(Rec& rec) const {
        return std::visit([&](auto get) -> tfieldref { return &get(rec); }, field);
    }
};

namespace columnmap_detail {

template <class M> struct tmemberof;
template <class T, class C> struct tmemberof<T C::*> { using type = C; };

// The field at the end of a chain of members: rec.*a, or (rec.*a).*b.
template <class Rec, auto Member, auto... Rest> constexpr auto& Reach(Rec& rec) {
    if constexpr (sizeof...(Rest) == 0)
        return rec.*Member;
    else
        return Reach<std::remove_reference_t<decltype(rec.*Member)>, Rest...>(rec.*Member);
}

template <class Rec, auto Array, size_t Index> constexpr auto& ReachElement(Rec& rec) {
    return (rec.*Array)[Index];
}

} // namespace columnmap_detail

// The accessor of a member (&tperson::egn) or of a member of a part of the record
// (&timot::ke, &timotrec::ntp).
template <auto Member, auto... Rest>
inline constexpr auto Field =
    &columnmap_detail::Reach<typename columnmap_detail::tmemberof<decltype(Member)>::type, Member, Rest...>;

// The accessor of one element of an array member (&tpodrec::sechs, 0).
template <auto Array, size_t Index>
inline constexpr auto Element =
    &columnmap_detail::ReachElement<typename columnmap_detail::tmemberof<decltype(Array)>::type, Array, Index>;

// ---- one column ---------------------------------------------------------------------------

// Reads the column into the field as its conversion says.
void ReadColumn(tcolumnreader& reader, const tcolumnspec& column, int field, const tfieldref& value);
// Writes the field into the column of the row being edited (nothing for a read-only column).
void WriteColumn(trowwriter& writer, const tcolumnspec& column, int field, const tfieldref& value);
// The field as a value of an SQL insert: texts between apostrophes, numbers with two
// decimals, dates through SqlDateLiteral.
std::string InsertValueText(const tcolumnspec& column, const tfieldref& value);
// Why a column refused the field's value (Windows-1251), as a check before a write names
// it: "числото 129 не се побира в колоната NAKLON (2 знака)".
std::string RefusedColumnText(const DbfField& column, const tfieldref& value);

// ---- checks made when the program is compiled ----------------------------------------------

// Column names compare as the engine compares them: ASCII letters without regard to case.
constexpr bool SameColumnName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// Whether the conversion suits the record field (its index in tfieldref) and the column's
// dBASE type.
constexpr bool ConversionFits(tcolumnconv conv, size_t fieldType, char columnType, int size) {
    enum : size_t { Str, I32, I64, Dbl, Flt, Bln, Chr }; // the order of tfieldof and tfieldref
    const bool number = columnType == 'N' || columnType == 'F';
    switch (conv) {
    case tcolumnconv::Text:
    case tcolumnconv::Upper:
        return fieldType == Str && columnType == 'C';
    case tcolumnconv::NumberText:
        return fieldType == Str && number;
    case tcolumnconv::Key:
        return fieldType == Str && columnType == 'C' && size > 0;
    case tcolumnconv::Int:
    case tcolumnconv::PositiveInt:
        return fieldType == I32 && number;
    case tcolumnconv::Int64:
        return fieldType == I64 && number;
    case tcolumnconv::Number:
        return fieldType == Dbl && number;
    case tcolumnconv::Single:
        return fieldType == Flt && number;
    case tcolumnconv::TextInt:
        return fieldType == I32 && columnType == 'C';
    case tcolumnconv::RightInt:
    case tcolumnconv::Apartment:
        return fieldType == I32 && columnType == 'C' && size > 0;
    case tcolumnconv::Hundredths:
        return (fieldType == I32 || fieldType == I64) && number;
    case tcolumnconv::Bool:
        return fieldType == Bln && (columnType == 'L' || number);
    case tcolumnconv::Flag:
        return fieldType == Bln && columnType == 'C';
    case tcolumnconv::Char:
        return fieldType == Chr && columnType == 'C';
    case tcolumnconv::Date:
        return fieldType == Str && columnType == 'D';
    case tcolumnconv::DayNumber:
        return fieldType == Dbl && columnType == 'D';
    }
    return false;
}

// Whether every column of the map is in the field list, once, with a type its conversion
// suits.
template <class Rec, size_t N, size_t M>
constexpr bool ColumnMapFits(const tcolumnmap<Rec> (&map)[N], const tcolumn (&list)[M]) {
    for (size_t i = 0; i < N; ++i) {
        for (size_t j = 0; j < i; ++j)
            if (SameColumnName(map[i].name, map[j].name)) return false;
        size_t column = M; // an index, not a pointer: a constant expression in every build
        for (size_t j = 0; j < M; ++j)
            if (SameColumnName(list[j].name, map[i].name)) column = j;
        if (column == M || !ConversionFits(map[i].conv, map[i].field.index(), list[column].type, map[i].size))
            return false;
    }
    return true;
}

// Whether the conversion has an insert value text.
constexpr bool Insertable(tcolumnconv conv) {
    return conv != tcolumnconv::Bool && conv != tcolumnconv::Flag && conv != tcolumnconv::DayNumber;
}

// Whether every name is a column of the map that an insert can take.
template <class Rec, size_t N, size_t M>
constexpr bool InsertColumnsFit(const tcolumnmap<Rec> (&map)[N], const char* const (&names)[M]) {
    for (const char* name : names) {
        bool found = false;
        for (const tcolumnmap<Rec>& c : map)
            if (SameColumnName(c.name, name)) found = Insertable(c.conv);
        if (!found) return false;
    }
    return true;
}

// ---- a map bound to an open table -----------------------------------------------------------

template <class Rec> class tboundcolumns {
public:
    // Binds every column of the map by name; a column the table lacks is -1 (it reads and
    // writes nothing). The map is kept: it must outlive this object (a constant array).
    void Bind(const DbfTable& table, std::span<const tcolumnmap<Rec>> map) {
        map_ = map;
        fields_.clear();
        for (const tcolumnmap<Rec>& c : map_)
            fields_.push_back(BindField(table, c.name));
    }

    // Whether Bind has run.
    bool Bound() const { return !fields_.empty(); }

    // The bound column of that name; -1 when the map has none or the table lacks it.
    int Field(std::string_view name) const {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (SameColumnName(map_[i].name, name)) return fields_[i];
        return -1;
    }

    // Reads the columns from..to (positions in the map, the end excluded) into the record.
    void Read(tcolumnreader& reader, Rec& rec, size_t from = 0, size_t to = SIZE_MAX) const {
        for (size_t i = from; i < std::min(to, fields_.size()); ++i)
            ReadColumn(reader, map_[i].Shape(), fields_[i], map_[i].Ref(rec));
    }

    // The same from a row's bytes: a whole number or a number goes straight from the bytes
    // to its field, as trowreader reads it, without the reader's call and the field's
    // reference made for it. Walks that read a few number columns of many rows (a drawing's
    // labels) spend most of each column there.
    void Read(trowreader& reader, Rec& rec, size_t from = 0, size_t to = SIZE_MAX) const {
        const trowbytes& row = reader.Row();
        for (size_t i = from; i < std::min(to, fields_.size()); ++i) {
            const tcolumnmap<Rec>& c = map_[i];
            if (c.conv == tcolumnconv::Int || c.conv == tcolumnconv::PositiveInt) {
                if (const auto* get = std::get_if<int32_t& (*)(Rec&)>(&c.field)) {
                    (*get)(rec) = row.Int(fields_[i]);
                    continue;
                }
            } else if (c.conv == tcolumnconv::Number) {
                if (const auto* get = std::get_if<double& (*)(Rec&)>(&c.field)) {
                    (*get)(rec) = row.Float(fields_[i]);
                    continue;
                }
            }
            ReadColumn(reader, c.Shape(), fields_[i], c.Ref(rec));
        }
    }

    // Writes every column that is not read-only into the row being edited.
    void Write(trowwriter& writer, const Rec& rec) const {
        // The accessors take a record that may change; writing only reads through them.
        Rec& fields = const_cast<Rec&>(rec);
        for (size_t i = 0; i < fields_.size(); ++i)
            WriteColumn(writer, map_[i].Shape(), fields_[i], map_[i].Ref(fields));
    }

    // Why a row of the table would refuse the record (RefusedColumnText of the first column
    // that cannot hold its value, by its own width and decimals); empty when it takes every
    // value, or when no row can be begun (the write itself then says why). Nothing is
    // written: the values go, as Write puts them, into a new row that is dropped.
    std::string Refused(DbfTable& table, const Rec& rec) const {
        if (!table.Append().ok()) return {};
        Rec& fields = const_cast<Rec&>(rec); // read only, as in Write
        std::string why;
        for (size_t i = 0; i < fields_.size() && why.empty(); ++i) {
            trowwriter writer(table);
            WriteColumn(writer, map_[i].Shape(), fields_[i], map_[i].Ref(fields));
            if (writer.Failed()) why = RefusedColumnText(table.Field(fields_[i]), map_[i].Ref(fields));
        }
        table.Cancel();
        return why;
    }

private:
    std::span<const tcolumnmap<Rec>> map_;
    std::vector<int> fields_;
};

// Appends the named columns of an SQL insert of the record: "," and the name to the column
// list, "," and the value to the value list. The names are checked by InsertColumnsFit.
template <class Rec, size_t N>
void AppendInsertTexts(std::span<const tcolumnmap<Rec>> map, const char* const (&names)[N], const Rec& rec,
                       std::string& columns, std::string& values) {
    Rec& fields = const_cast<Rec&>(rec); // read only, as in Write
    for (const char* name : names) {
        for (const tcolumnmap<Rec>& c : map) {
            if (!SameColumnName(c.name, name)) continue;
            columns += ",";
            columns += name;
            values += "," + InsertValueText(c.Shape(), c.Ref(fields));
        }
    }
}

} // namespace qm
