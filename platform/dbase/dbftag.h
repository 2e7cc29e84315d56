// An index tag kept in memory: the live records of a table in the order of a dBASE index
// expression, a column or character columns joined with "+" ("otdel+pod"). Ties keep
// record order. Character keys compare byte by byte in Windows-1251 byte order with
// trailing blanks ignored (a shorter key counts as blank-padded; a NUL in a column counts
// as a blank). Numbers, dates and truths compare by value; a blank column comes first.
//
// The tag does not own the records: every call gets the table's rows, and the table
// keeps the tag current on each write (Remove before a record changes, Insert after).
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// The records of a table as the tag reads them.
struct DbfRows {
    const uint8_t* data = nullptr; // record 0; records follow each other
    uint32_t count = 0;
    uint32_t length = 0;
    const uint8_t* Record(uint32_t recno) const { return data + static_cast<size_t>(recno) * length; }
    bool Deleted(uint32_t recno) const { return Record(recno)[0] == '*'; }
};

// A search key over the first parts of a tag's expression.
struct DbfSearchKey {
    struct Part {
        std::string text;  // character parts
        double number = 0; // other parts
    };
    std::vector<Part> parts;
};

class DbfTag {
public:
    // Parses the expression against the table's columns. Fails (kDbfErrIndex) for an
    // unknown column, an empty part, or "+" joining columns that are not character.
    static Result<std::unique_ptr<DbfTag>> Make(std::string name, std::string expression, const DbfLayout& layout,
                                                std::string_view label);

    const std::string& Name() const { return name_; }
    const std::string& Expression() const { return expression_; }
    // The column numbers of the expression, in order.
    std::vector<int> Fields() const;
    // The column number of part i.
    int Field(size_t i) const { return parts_[i].field; }
    int PartCount() const { return static_cast<int>(parts_.size()); }

    void Build(const DbfRows& rows);
    void Insert(const DbfRows& rows, uint32_t recno);
    void Remove(const DbfRows& rows, uint32_t recno);

    const std::vector<uint32_t>& Order() const { return order_; }
    // Where the record stands (or would stand) in the order.
    size_t PositionOf(const DbfRows& rows, uint32_t recno) const;

    // A key from one value per leading part. One text for several character parts is
    // the joined expression value and is cut at the column widths; a shorter text covers
    // fewer parts. Fails when a value cannot be read as its part's type.
    Result<DbfSearchKey> MakeKey(const std::vector<DbfValue>& values) const;
    // The same into a key kept by the caller, whose room is used again (a join makes one
    // key for every outer row).
    [[nodiscard]] Status MakeKey(const std::vector<DbfValue>& values, DbfSearchKey& key) const;
    // First position whose record's key is not below the key (over the key's parts).
    size_t LowerBound(const DbfRows& rows, const DbfSearchKey& key) const;
    // The same, looked for from hint in steps that double, onwards when every position
    // before hint is below the key, else backwards (lookups with keys near each other, a
    // join's or a map's labels', cost a few compares each). Any hint gives the same.
    size_t LowerBound(const DbfRows& rows, const DbfSearchKey& key, size_t hint) const;
    // First position whose record's key is above the key.
    size_t UpperBound(const DbfRows& rows, const DbfSearchKey& key) const;
    // The record's key compared with the key over the key's parts: <0, 0, >0.
    int CompareKey(const DbfRows& rows, uint32_t recno, const DbfSearchKey& key) const;

private:
    struct Part {
        int field = 0;
        DbfKind kind = DbfKind::Character;
        uint32_t offset = 0;
        uint32_t width = 0;
        std::vector<double> cache; // non-character parts: the value of each record
    };

    DbfTag() = default;
    int CompareRecords(const DbfRows& rows, uint32_t a, uint32_t b) const;
    bool Less(const DbfRows& rows, uint32_t a, uint32_t b) const;
    void CacheRecord(const DbfRows& rows, uint32_t recno);

    std::string name_;
    std::string expression_;
    std::vector<Part> parts_;
    std::vector<uint32_t> order_;
};

} // namespace qm
