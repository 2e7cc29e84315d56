/*
 * Translates between the bytes of a table header and DbfLayout, and checks column definitions for
 * new tables. For reading, ParseDbfHeader checks the fixed part, has ReadDescriptors collect the
 * columns, and then compares the declared records with the file size. For creating, the order is
 * ValidateFieldDefs, MakeDbfLayout, BuildDbfHeader, since the latter two check nothing themselves.
 * Reading accepts more than creating does: memo columns, other known types and looser decimals
 * pass in an existing file but not in a new definition. No function here touches the disk or keeps
 * state between calls.
 */
#include "platform/dbase/dbfformat.h"

#include "core/codepage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qm {

Status DbfError(int code, std::string_view utf8Message) {
    return Status(code, MessageName(utf8Message));
}

// Keeps the code of the given status, so callers can still tell failures apart. Only the prefix
// goes through MessageName; the message behind it is appended as it stands.
Status DbfPrefixed(std::string_view utf8Prefix, const Status& status) {
    return Status(status.code(), MessageName(utf8Prefix) + status.message());
}

static uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted by
// 24 as a plain int would reach the sign bit. Bytes 2C 01 00 00 give 300 on a host of any byte
// order.
static uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

static std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

static bool IsKnownVersion(uint8_t v) {
    return v == 0x03 || v == 0x83 || v == 0x04 || v == 0x8B || v == 0x30;
}

// Version 0x30 is known to IsKnownVersion but absent here, so for such a file ParseDbfHeader
// reports 0 as production index whatever byte 28 holds.
bool DbfHasIndexFlag(uint8_t version) {
    return version == 0x03 || version == 0x83 || version == 0x04 || version == 0x8B;
}

static DbfKind KindOfType(char type) {
    switch (type) {
    case 'C':
        return DbfKind::Character;
    case 'N':
    case 'F':
        return DbfKind::Numeric;
    case 'D':
        return DbfKind::Date;
    case 'L':
        return DbfKind::Logical;
    case 'M':
        return DbfKind::Memo;
    default:
        return DbfKind::Other;
    }
}

// Column types of later dBASE and FoxPro versions that a file may declare; their values
// read as empty and the table is not written.
static bool IsOtherKnownType(char type) {
    // strchr also finds the terminating zero of its string, so without the first test a type byte
    // of 0 would pass as a known type.
    return type != '\0' && std::strchr("IBO@+YTGPV0QW", type) != nullptr;
}

namespace {

struct DescriptorScan {
    int start;      // offset of the first descriptor
    int size;       // bytes per descriptor
    int nameLength; // bytes of the name at the start of a descriptor
    int typeAt, widthAt, decimalsAt;
};

constexpr DescriptorScan kClassic{kDbfHeaderSize, kDbfDescriptorSize, 11, 11, 16, 17};
// The name fills bytes 0 to 31 and the type follows directly at 32, so a name of full length has
// no closing zero; the name loop is bounded by nameLength for that reason.
constexpr DescriptorScan kLevel7{68, 48, 32, 32, 33, 34};

} // namespace

// Reads the descriptors from scan.start up to the terminator 0x0D. Fails with a message
// when a descriptor is bad or no terminator lies inside the header.
static Status ReadDescriptors(std::span<const uint8_t> header, const DescriptorScan& scan, std::string_view label,
                              DbfLayout& layout) {
    const std::string where = "Таблица " + std::string(label) + ": ";
    layout.fields.clear();
    size_t at = static_cast<size_t>(scan.start);
    // Byte 0 of a record is the deletion mark, so the first column starts at 1. Columns of width
    // 10 and 5 get offsets 1 and 11 and need a record length of at least 16.
    uint32_t offset = 1;
    for (;;) {
        if (at >= header.size())
            return DbfError(kDbfErrCorrupt, where + "описанието на полетата няма край в заглавието (" +
                                                std::to_string(header.size()) + " байта)");
        // The terminator is tested before the room for a whole descriptor, because it is a single
        // byte and may be the last one of the header. The count limit comes later still, so a
        // table with exactly kDbfMaxFields columns is accepted.
        if (header[at] == 0x0D) break;
        if (at + static_cast<size_t>(scan.size) > header.size())
            return DbfError(kDbfErrCorrupt, where + "описание на поле " + std::to_string(layout.fields.size() + 1) +
                                                " излиза извън заглавието");
        if (layout.fields.size() >= static_cast<size_t>(kDbfMaxFields))
            return DbfError(kDbfErrCorrupt, where + "повече от " + std::to_string(kDbfMaxFields) + " полета");
        const uint8_t* d = header.data() + at;
        const int number = static_cast<int>(layout.fields.size()) + 1;
        DbfField f;
        size_t n = 0;
        while (n < static_cast<size_t>(scan.nameLength) && d[n] != 0)
            ++n;
        f.name.assign(reinterpret_cast<const char*>(d), n);
        while (!f.name.empty() && f.name.back() == ' ')
            f.name.pop_back();
        f.type = static_cast<char>(d[scan.typeAt]);
        f.width = d[scan.widthAt];
        f.decimals = d[scan.decimalsAt];
        f.kind = KindOfType(f.type);
        const std::string fieldWhere = where + "поле " + std::to_string(number) + ": ";
        // The cast matters where char is signed: a name byte of 0x80 or more would otherwise
        // compare as negative and be refused as a control character.
        if (f.name.empty() || static_cast<unsigned char>(f.name[0]) <= ' ')
            return DbfError(kDbfErrCorrupt, fieldWhere + "липсва име");
        for (unsigned char c : f.name)
            if (c < ' ') return DbfError(kDbfErrCorrupt, fieldWhere + "непозволен знак в името");
        // An unknown type is an error, while a known but unsupported one goes on to the switch
        // below and only makes the table read-only. The scan continues there, since the columns
        // after it still need their offsets.
        if (f.kind == DbfKind::Other && !IsOtherKnownType(f.type))
            return DbfError(kDbfErrCorrupt, fieldWhere + "непознат тип " + Hex2(static_cast<uint8_t>(f.type)));
        if (f.width == 0) return DbfError(kDbfErrCorrupt, fieldWhere + "ширина 0");
        switch (f.kind) {
        case DbfKind::Numeric:
            // Looser than ValidateFieldDefs: width 5 with 5 decimals is accepted in an existing
            // file, and only 6 or more is refused.
            if (f.decimals > f.width)
                return DbfError(kDbfErrCorrupt, fieldWhere + "десетичните знаци (" + std::to_string(f.decimals) +
                                                    ") са повече от ширината (" + std::to_string(f.width) + ")");
            break;
        case DbfKind::Date:
            if (f.width != 8)
                return DbfError(kDbfErrCorrupt, fieldWhere + "поле за дата с ширина " + std::to_string(f.width));
            break;
        case DbfKind::Logical:
            if (f.width != 1)
                return DbfError(kDbfErrCorrupt, fieldWhere + "логическо поле с ширина " + std::to_string(f.width));
            break;
        case DbfKind::Character:
            f.decimals = 0;
            break;
        case DbfKind::Memo:
            break; // read as empty; an edit keeps the block number, an append leaves none
        default:
            layout.writable = false;
            break;
        }
        f.offset = offset;
        offset += f.width;
        // Here offset is already the end of this column. A record longer than its columns is
        // accepted; a column reaching past the record would make readers run into the next row.
        if (offset > layout.recordLength)
            return DbfError(kDbfErrCorrupt, fieldWhere + "излиза извън записа (дължина на записа " +
                                                std::to_string(layout.recordLength) + ")");
        layout.fields.push_back(std::move(f));
        at += static_cast<size_t>(scan.size);
    }
    if (layout.fields.empty()) return DbfError(kDbfErrCorrupt, where + "няма нито едно поле");
    return {};
}

Result<DbfLayout> ParseDbfHeader(std::span<const uint8_t> bytes, uint64_t fileSize, std::string_view label) {
    const std::string where = "Таблица " + std::string(label) + ": ";
    // Both sizes are checked because bytes may hold just the start of the file, while fileSize is
    // the length of the whole.
    if (bytes.size() < static_cast<size_t>(kDbfHeaderSize) || fileSize < static_cast<uint64_t>(kDbfHeaderSize))
        return DbfError(kDbfErrCorrupt,
                        where + "файлът е по-къс от заглавието (" + std::to_string(fileSize) + " байта)");
    DbfLayout layout;
    layout.version = bytes[0];
    if (!IsKnownVersion(layout.version))
        return DbfError(kDbfErrCorrupt, where + "не е таблица dBASE (версия " + Hex2(layout.version) + ")");
    // The year is stored as a distance from 1900, so a byte of 124 means 2024.
    layout.lastUpdate = {1900 + bytes[1], bytes[2], bytes[3]};
    layout.recordCount = Le32(bytes.data() + 4);
    layout.headerLength = Le16(bytes.data() + 8);
    layout.recordLength = Le16(bytes.data() + 10);
    layout.productionIndex = DbfHasIndexFlag(layout.version) ? bytes[28] : 0;
    layout.languageDriver = bytes[29];

    if (layout.headerLength > fileSize || layout.headerLength > bytes.size())
        return DbfError(kDbfErrCorrupt, where + "заглавието обявява " + std::to_string(layout.headerLength) +
                                            " байта, а файлът има " + std::to_string(fileSize));
    if (layout.headerLength < kDbfHeaderSize + 1)
        return DbfError(kDbfErrCorrupt, where + "дължина на заглавието " + std::to_string(layout.headerLength));
    if (layout.recordLength < 2)
        return DbfError(kDbfErrCorrupt, where + "дължина на записа " + std::to_string(layout.recordLength));

    // Cutting the span to the declared header keeps the descriptor scan out of the records, where
    // a 0x0D byte could pass for the terminator.
    std::span<const uint8_t> header = bytes.first(layout.headerLength);
    Status st;
    if (layout.version == 0x04) {
        // A level-7 header is 68 bytes with 48-byte descriptors; some writers use the 0x04
        // byte with the classic layout, which the header length then shows.
        st = ReadDescriptors(header, kLevel7, label, layout);
        if (!st.ok()) {
            // The failed first scan may have cleared writable on a byte that was no type at all,
            // so it is set again before the retry. ReadDescriptors empties the field list itself.
            // When both scans fail, the caller gets the message of the classic one.
            layout.writable = true;
            st = ReadDescriptors(header, kClassic, label, layout);
        }
    } else {
        st = ReadDescriptors(header, kClassic, label, layout);
    }
    if (!st.ok()) return st;

    // The product is taken in 64 bits, as a 32-bit count times the record length can exceed 32.
    // The subtraction cannot wrap, because headerLength was checked against fileSize above. Bytes
    // left over after the last record, such as an end-of-file mark, are allowed.
    const uint64_t dataBytes = static_cast<uint64_t>(layout.recordCount) * layout.recordLength;
    if (dataBytes > fileSize - layout.headerLength)
        return DbfError(kDbfErrCorrupt, where + "заглавието обявява " + std::to_string(layout.recordCount) +
                                            " записа по " + std::to_string(layout.recordLength) +
                                            " байта, а след заглавието файлът има " +
                                            std::to_string(fileSize - layout.headerLength) + " байта");
    return layout;
}

static bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Folds only the ASCII letters, independent of the locale: "Name" equals "NAME", while bytes
// outside ASCII must match exactly.
bool DbfSameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

Status ValidateFieldDefs(const std::vector<DbfFieldDef>& defs) {
    if (defs.empty()) return DbfError(kDbfErrField, "Таблицата трябва да има поне едно поле");
    if (defs.size() > static_cast<size_t>(kDbfMaxFields))
        return DbfError(kDbfErrField, "Таблицата има повече от " + std::to_string(kDbfMaxFields) + " полета");
    // Starts at 1 for the deletion mark, as the offsets in MakeDbfLayout do, so both arrive at the
    // same record length.
    int recordLength = 1;
    for (size_t i = 0; i < defs.size(); ++i) {
        const DbfFieldDef& d = defs[i];
        const std::string where = "Поле " + std::to_string(i + 1) + " \"" + d.name + "\": ";
        // The cast is needed because isalpha is undefined for negative values. What isalpha
        // accepts depends on the locale; the loop below then limits the name to ASCII letters,
        // digits and underscore.
        if (d.name.empty() || d.name.size() > static_cast<size_t>(kDbfMaxNameLength) ||
            !(std::isalpha(static_cast<unsigned char>(d.name[0])) || d.name[0] == '_'))
            return DbfError(kDbfErrField, where + "името трябва да е от 1 до 10 латински букви, цифри или _");
        for (char c : d.name)
            if (!IsNameChar(c))
                return DbfError(kDbfErrField, where + "името трябва да е от 1 до 10 латински букви, цифри или _");
        for (size_t j = 0; j < i; ++j)
            if (DbfSameName(defs[j].name, d.name)) return DbfError(kDbfErrField, where + "името се повтаря");
        switch (d.type) {
        case 'C':
            if (d.width < 1 || d.width > kDbfMaxCharWidth)
                return DbfError(kDbfErrField, where + "ширината трябва да е от 1 до 254");
            recordLength += d.width;
            break;
        case 'N':
        case 'F':
            if (d.width < 1 || d.width > kDbfMaxNumericWidth)
                return DbfError(kDbfErrField, where + "ширината трябва да е от 1 до 20");
            // Decimals need room for the point and one digit before it: width 5 allows up to 3, as
            // in 1.234. Zero decimals pass at any width, so a column of width 1 is valid.
            if (d.decimals < 0 || (d.decimals > 0 && d.decimals > d.width - 2))
                return DbfError(kDbfErrField, where + "десетичните знаци не се побират в ширината");
            recordLength += d.width;
            break;
        case 'D':
            recordLength += 8;
            break;
        case 'L':
            recordLength += 1;
            break;
        default:
            return DbfError(kDbfErrField, where + "непознат тип " + std::string(1, d.type));
        }
    }
    // The header stores the record length in two bytes, and MakeDbfLayout casts to 16 bits without
    // a check, so a longer record must be stopped here.
    if (recordLength > 0xFFFF) return DbfError(kDbfErrField, "Записът е по-дълъг от 65535 байта");
    return {};
}

// Expects definitions that passed ValidateFieldDefs. Dates and logicals get their fixed widths 8
// and 1 whatever the definition says, and columns that are not numeric get 0 decimals.
DbfLayout MakeDbfLayout(const std::vector<DbfFieldDef>& defs, uint8_t languageDriver, DbfDate today) {
    DbfLayout layout;
    layout.version = 0x03;
    layout.lastUpdate = today;
    layout.languageDriver = languageDriver;
    uint32_t offset = 1;
    for (const DbfFieldDef& d : defs) {
        DbfField f;
        f.name = d.name;
        f.type = d.type;
        f.kind = KindOfType(d.type);
        f.width = static_cast<uint16_t>(d.type == 'D' ? 8 : d.type == 'L' ? 1 : d.width);
        f.decimals = static_cast<uint8_t>(f.kind == DbfKind::Numeric ? d.decimals : 0);
        f.offset = offset;
        offset += f.width;
        layout.fields.push_back(std::move(f));
    }
    layout.recordLength = static_cast<uint16_t>(offset);
    // The extra byte is the terminator: with the classic 32-byte header and descriptors, three
    // columns give 32 + 96 + 1 = 129.
    layout.headerLength = static_cast<uint16_t>(kDbfHeaderSize + kDbfDescriptorSize * defs.size() + 1);
    return layout;
}

// Writes the classic descriptor form whatever the version byte is. The buffer is sized from the
// field list, but headerLength is written as given, so the two must agree, as they do in a layout
// from MakeDbfLayout. The buffer starts zeroed, so bytes not set below stay 0.
std::vector<uint8_t> BuildDbfHeader(const DbfLayout& layout) {
    std::vector<uint8_t> h(static_cast<size_t>(kDbfHeaderSize + kDbfDescriptorSize * layout.fields.size() + 1), 0);
    h[0] = layout.version;
    h[1] = static_cast<uint8_t>(layout.lastUpdate.year - 1900);
    h[2] = static_cast<uint8_t>(layout.lastUpdate.month);
    h[3] = static_cast<uint8_t>(layout.lastUpdate.day);
    for (int i = 0; i < 4; ++i)
        h[4 + i] = static_cast<uint8_t>(layout.recordCount >> (8 * i));
    h[8] = static_cast<uint8_t>(layout.headerLength);
    h[9] = static_cast<uint8_t>(layout.headerLength >> 8);
    h[10] = static_cast<uint8_t>(layout.recordLength);
    h[11] = static_cast<uint8_t>(layout.recordLength >> 8);
    h[28] = layout.productionIndex;
    h[29] = layout.languageDriver;
    size_t at = kDbfHeaderSize;
    for (const DbfField& f : layout.fields) {
        // Copies at most kDbfMaxNameLength bytes, which leaves the zero after the name in place
        // and keeps a long name out of the type byte at 11.
        std::memcpy(&h[at], f.name.data(), std::min<size_t>(f.name.size(), kDbfMaxNameLength));
        h[at + 11] = static_cast<uint8_t>(f.type);
        h[at + 16] = static_cast<uint8_t>(f.width);
        h[at + 17] = f.decimals;
        at += kDbfDescriptorSize;
    }
    h[at] = 0x0D;
    return h;
}

// Driver 0 gives an empty name, and a driver other than the Bulgarian one is shown by its decimal
// number: 201 becomes "LDID 201", provided that is not kDbfBulgarianDriver itself.
std::string DbfLanguageDriverName(uint8_t driver) {
    if (driver == kDbfBulgarianDriver) return "BGDB868";
    if (driver == 0) return {};
    return "LDID " + std::to_string(driver);
}

} // namespace qm
