// The table blocks of the ZEM reader: one table reader per TABLE block matches the F lines
// against the fields its table expects, splits every D line into values, checks them and
// stores them into the enterprise's tables. The row readers of the six tables are in
// zemrows.cpp. Private to the ZEM reader.
//
// Values are Windows-1251 (each D line is converted from the DOS code page before it is
// split at its commas). Error rows carry the table's kind, the row's keys and the line.
#pragma once

#include "mapio/zem/zemformat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::zem {

class tzemreader;

// A field as the file defines it, with the value of the current D line.
class tmyfield {
public:
    std::string Name; // upper case
    char Type = 'S';
    int32_t Width = 0;
    int32_t Decimals = 0;
    int32_t Line = 0; // of its F line
    std::string Value;

    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsFloat() const;
    // True when the value starts with "1" or "T".
    bool AsBoolean() const;
    // A field defined as C unquoted, any other value as it stands.
    std::string AsString() const;
};

class tzemtable {
public:
    tzemtable(tzemreader& reader, int kind, int32_t tableLine);
    virtual ~tzemtable();
    tzemtable(const tzemtable&) = delete;
    tzemtable& operator=(const tzemtable&) = delete;

    // What comes before the block is read: false when the block is to be skipped.
    virtual bool Prepare() { return true; }
    // Reads the block up to its END_TABLE (or the end of the file).
    void ReadLines();

protected:
    // The defined field of an expected field (1-based); a field without F line reads empty.
    const tmyfield& Field(int index) const;
    virtual void ReadRow() = 0;
    virtual void EndTable() {}

    // --- Checks (each adds its error row with the row's keys; see the .cpp) ---
    void AddError(int code, int64_t ipara = 0, double rpara = 0, int nom = 0, int32_t line = 0);
    // 221 for a value the exchange requires and the row lacks (db/checks/zemrequired.h);
    // vidpod is the row's sub-compartment kind, which frees land without a stand of VIDGORA.
    void CheckMissing(int index, int64_t value, int32_t vidpod = 0);
    // 210 and 0 for an integer outside lo..hi.
    void CheckIntRange(int index, int32_t& value, int32_t lo, int32_t hi);
    void CheckInSet(int index, int32_t& value, std::span<const int32_t> set);
    // 213 and 0 for a real outside lo..hi.
    void CheckRealRange(int index, double& value, double lo, double hi);
    // 223 for a sub-compartment name with a byte other than a blank, "*", "-", a digit or a
    // Cyrillic letter: at the first row of the stand (otdelText_), in whichever table.
    void CheckCyrillicPod(std::string_view pod);
    // A value the table's column cannot hold: the field's own width decides (210 or 213, 0).
    int32_t Fit(int index, int32_t value);
    double FitReal(int index, double value);
    // A text value cut to the field's width.
    std::string Text(int index) const;

    // The common start of the rows of PODOTDELI, PODOTDELI1, WOODTYPE and COMPOSITE: the
    // keys (with the "*" rule; forceStar: PODOTDELI's VT = 1) and the checks 223, 207, 208,
    // 209. Returns whether the row has a DL (and may be written).
    bool RowKeys(bool forceStar);

    tzemreader& reader_;
    int kind_;
    int32_t tableLine_;
    // The row's texts and keys.
    std::string otdelText_, podText_, otdelKey_, podKey_;
    bool star_ = false;

private:
    void ReadFieldLine(std::string_view rest);
    void ReadDataLine(std::string_view rest);
    void CheckFields();

    std::span<const tzemfielddef> expected_;
    std::vector<tmyfield> defined_;
    std::vector<const tmyfield*> byIndex_;
    bool dataSeen_ = false;
    std::string row_; // the current D line in Windows-1251
};

// The reader of a table kind (IMOTI .. COMPOSITE).
std::unique_ptr<tzemtable> MakeZemTable(int kind, tzemreader& reader, int32_t tableLine);

} // namespace qm::zem
