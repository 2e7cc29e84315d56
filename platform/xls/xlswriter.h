// A minimal Excel worksheet in the BIFF record format, written record by record: BOF
// (BIFF5 style), CODEPAGE 1251, HEADER, BIFF2 cell records (LABEL, INTEGER, NUMBER),
// COLWIDTH and EOF. Texts are Windows-1251 bytes.
//
// A file is written to a temporary beside the target and renamed into place by XlsClose,
// so a target is never left half-written. Record limits are kept: texts are cut to 255
// bytes with a matching length byte, integers outside 0..65535 go out as NUMBER. No Qt.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

// Rows a writer puts into one file before it starts the next.
constexpr int XlsRowsPerFile = 65000;
// The last row a BIFF2 cell record can address.
constexpr int XlsMaxRow = 65535;

// Record types.
constexpr uint16_t kXlsBof = 0x0809, kXlsEof = 0x000A, kXlsCodePage = 0x0042, kXlsHeader = 0x0014, kXlsLabel = 0x0004,
                   kXlsInteger = 0x0002, kXlsNumber = 0x0003, kXlsColWidth = 0x0024;

// Alignment bytes of a LABEL.
constexpr uint8_t kXlsGeneral = 0, kXlsCentred = 2;

class txlsstream {
public:
    ~txlsstream(); // an unclosed stream removes its temporary
    txlsstream(const txlsstream&) = delete;
    txlsstream& operator=(const txlsstream&) = delete;

    const std::string& Target() const { return target_; }
    bool Failed() const { return failed_; }

private:
    friend std::unique_ptr<txlsstream> XlsCreate(const std::string&, Status*);
    friend Status XlsClose(std::unique_ptr<txlsstream>);
    friend void XlsWriteRecord(txlsstream&, uint16_t, std::string_view);
    txlsstream() = default;

    std::string target_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Creates the file (UTF-8 path; an existing one is replaced when the stream is closed) and
// writes BOF and CODEPAGE. Null when it cannot be created, with *error (Windows-1251) set.
std::unique_ptr<txlsstream> XlsCreate(const std::string& fileName, Status* error = nullptr);
// Writes EOF and renames the file into place; an error (Windows-1251) when any write
// failed, and the target is then untouched.
Status XlsClose(std::unique_ptr<txlsstream> stream);

// One record: type, length, data (at most 65535 bytes of data).
void XlsWriteRecord(txlsstream& stream, uint16_t type, std::string_view data);
void XlsWriteHeader(txlsstream& stream, std::string_view text);
void XlsWriteLabel(txlsstream& stream, int column, int row, uint8_t alignment, std::string_view text);
// An INTEGER cell; a value outside 0..65535 is written as a NUMBER so it keeps its value.
void XlsWriteInteger(txlsstream& stream, int column, int row, int64_t value);
void XlsWriteNumber(txlsstream& stream, int column, int row, double value);
// Width of columns first to last in characters.
void XlsWriteColWidth(txlsstream& stream, int firstColumn, int lastColumn, int width);

} // namespace qm
