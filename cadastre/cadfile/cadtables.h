// The TABLE blocks of a cadastral exchange file: the expected field lists per file version,
// the field check, the values of a data row and the row readers of the stored tables.
//
// A table reader lives for one TABLE block. Values are read by their position in the
// table's expected list; a field the file did not declare, and every position beyond the
// count of expected fields, reads as empty.
//
// Values are Windows-1251 once read. Main thread only.
#pragma once

#include "cadastre/cadfile/cadreader.h"
#include "db/cadastre/cadperson.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tcodenamedbfile;
class tdocdbfile;
class tintcodemap;

// An expected field: name, type character, width, decimals; an optional one is not checked.
struct tmyfield {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    bool optional = false;
};

// "IDENT C 20, DOCID2 N 8.3, ?NOMAP C 20" (a "?" marks an optional field).
std::vector<tmyfield> FieldList(std::string_view text);

// A right waiting for its document until the end of the file.
struct TinCadfile::tpendingright {
    tsobs right;
    int32_t doc = 0;
};

class tcadtable {
public:
    using trowreader = std::function<void(tcadtable&)>;
    tcadtable(TinCadfile& reader, std::string name, std::vector<tmyfield> fields, int count, trowreader row);

    // Reads the block up to END_TABLE (the frame check made sure there is one).
    void Read();

    TinCadfile& r;
    const std::string Name; // for messages

    // --- Values by 1-based position in the expected list ---
    std::string Raw(int i) const;      // as read (MIK), trimmed
    std::string Text(int i) const;     // Windows-1251; a C value unquoted
    std::string NoBlanks(int i) const; // Text without any blank
    int32_t Int(int i) const;          // blanks removed; empty 0; unreadable refused
    int64_t Int64(int i) const;
    double Double(int i) const;
    bool Bool(int i) const;        // "1" or "T"
    char First(int i) const;       // blank when empty
    std::string Date(int i) const; // "dd.mm.yyyy", or as written without "."
    bool Declared(int i) const;
    // The row's data type by its validity dates (version 4.00).
    char DataType(int beg, int end) const;

    int DataRow = 0; // line number of the current data line

private:
    void CheckFields();
    struct tdeclared {
        std::string name;
        char type = 'C';
        int width = 0;
        int decimals = 0;
        std::string value;
    };
    std::vector<tdeclared> declared_;
    std::vector<tmyfield> fields_;
    int count_ = 0;
    std::vector<int> bound_; // expected position -> declared index or -1
    trowreader row_;
};

// The readers of the ".CAD" tables (cadrows.cpp): the table name selects one; false for a
// name that is passed over.
bool MakeCadTable(TinCadfile& reader, const std::string& name, int32_t version, bool forestMode,
                  std::vector<tmyfield>& fields, int& count, tcadtable::trowreader& row, std::string& messageName);

// Row readers the ZEM tables share with the ".CAD" tables (cadrows.cpp). A locality of a
// ZEM file held under another name is always reported (alwaysReport).
void ReadUlicRow(tcadtable& t);
void ReadCodeNameRow(tcadtable& t, tcodenamedbfile* table, tintcodemap& map, bool issuer, bool alwaysReport);
void ReadDocRow(tcadtable& t, tdocdbfile& docs, bool zemExtras);

// Writes a right of the file by the overwrite rule of the rights table (totdbfile), never
// over a right the same reading gave, so that every one of them is kept. A right of an
// earlier reading that the rule replaces while it held another share or document is named
// in the protocol; a failed write stops the reading.
void PutRight(TinCadfile& r, const tsobs& right);

// Today as "dd.mm.yyyy".
std::string CadToday();

} // namespace qm
