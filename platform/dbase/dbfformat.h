// The dBASE file layout: a 32-byte header (version, date of last update, record count,
// header and record lengths, production-index byte 28 (table flags in Visual FoxPro),
// language-driver byte 29), one descriptor per column, the terminator 0x0D, the records
// (a flag byte, ' ' live or '*' deleted, then the columns at fixed offsets) and the end
// byte 0x1A.
//
// Written: version 0x03 with 32-byte descriptors. Read: 0x03, 0x83 and 0x8B (32-byte
// descriptors), 0x30 (the same, with a 263-byte block after the terminator that the
// header length covers) and 0x04 (48-byte descriptors after a 68-byte header, or
// 32-byte ones when the header length says so).
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfvalue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The language-driver byte of "BGDB868", the Bulgarian driver every table carries.
inline constexpr uint8_t kDbfBulgarianDriver = 0x8E;
inline constexpr int kDbfHeaderSize = 32;
inline constexpr int kDbfDescriptorSize = 32;
inline constexpr int kDbfMaxCharWidth = 254;
inline constexpr int kDbfMaxNumericWidth = 20;
inline constexpr int kDbfMaxNameLength = 10;
inline constexpr int kDbfMaxFields = 255;

enum class DbfKind : uint8_t {
    Character, // C: text, left-aligned, blank-padded
    Numeric,   // N and F: right-aligned decimal text
    Date,      // D: YYYYMMDD
    Logical,   // L: T/F/Y/N, '?' or blank for none
    Memo,      // M: a block number into a memo file; read as empty, never written
    Other,     // types of later dBASE and FoxPro versions; read as empty, never written
};

// A column as a caller defines it for a new table.
struct DbfFieldDef {
    std::string name; // at most 10 characters, ASCII
    char type = 'C';  // 'C', 'N', 'F', 'D' or 'L'
    int width = 0;    // C: 1..254; N, F: 1..20; D and L: ignored (8 and 1)
    int decimals = 0; // N, F: 0, or 1..width-2
};

// A column as a file declares it.
struct DbfField {
    std::string name; // as stored (case kept)
    char type = 'C';
    DbfKind kind = DbfKind::Character;
    uint16_t width = 0;
    uint8_t decimals = 0;
    uint32_t offset = 0; // from the start of the record (the flag byte is at 0)

    bool operator==(const DbfField&) const = default;
};

struct DbfLayout {
    uint8_t version = 0x03;
    DbfDate lastUpdate;
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t productionIndex = 0; // byte 28 where the version has that flag, else 0
    uint8_t languageDriver = 0;  // byte 29
    std::vector<DbfField> fields;
    bool writable = true; // false when a column's type cannot be written
};

// Whether byte 28 of a table of this version flags a production index. Visual FoxPro
// (0x30) keeps its table flags there, which are neither read as one nor rewritten.
bool DbfHasIndexFlag(uint8_t version);

// Reads the header of a table image (the whole file, or at least its header) and checks
// every length and count against fileSize. label names the file in messages.
Result<DbfLayout> ParseDbfHeader(std::span<const uint8_t> bytes, uint64_t fileSize, std::string_view label);

// Checks a list of new columns: names, types, widths, decimals, no duplicate names.
Status ValidateFieldDefs(const std::vector<DbfFieldDef>& defs);

// The layout of a new, empty table with these (valid) columns.
DbfLayout MakeDbfLayout(const std::vector<DbfFieldDef>& defs, uint8_t languageDriver, DbfDate today);

// The header bytes of a layout (version 0x03 style: 32-byte header, descriptors, 0x0D).
std::vector<uint8_t> BuildDbfHeader(const DbfLayout& layout);

// The name the engine reports for a language-driver byte: "BGDB868" for 0x8E, otherwise
// "LDID " and the number (empty for 0, no driver named).
std::string DbfLanguageDriverName(uint8_t driver);

// Whether a stored column name equals a name, ignoring the case of ASCII letters.
bool DbfSameName(std::string_view a, std::string_view b);

} // namespace qm
