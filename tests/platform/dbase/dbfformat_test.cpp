/*
 * Checks the table format from both directions: the bytes that table creation puts on disk, and
 * what the reader accepts or refuses. Files the engine creates are compared with bytes laid out by
 * hand, while images built here are opened from memory through DbfTable::OpenBytes. Since those
 * images never pass through the engine's writer, a mistake shared by its writer and reader cannot
 * hide itself. The damage cases each spoil a fresh copy of one good image and look for the message
 * fragment naming that damage. Messages are in Windows-1251 and are converted to UTF-8 before they
 * are searched.
 */
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace qm;
using qm::test::FixedClock;
using qm::test::ReadFileBytes;
using qm::test::TempDir;

namespace {

// One column as the image builder needs it. Width and decimals are single bytes because a
// descriptor stores each of them in one byte.
struct RawField {
    std::string name;
    char type;
    uint8_t width;
    uint8_t decimals;
};

// A table image written byte by byte from the format description, independent of the
// engine's writer: 32-byte header, descriptors of descriptorSize bytes from headerStart,
// 0x0D, then `extra` header bytes, the records and 0x1A.
std::vector<uint8_t> RawImage(uint8_t version, const std::vector<RawField>& fields,
                              const std::vector<std::string>& rows, int headerStart = 32, int descriptorSize = 32,
                              int extra = 0) {
    // Starts at 1 for the deletion flag that precedes the fields: 1 + 7 + 5 gives 13 for
    // kTwoFields.
    uint16_t recordLength = 1;
    for (const RawField& f : fields)
        recordLength = static_cast<uint16_t>(recordLength + f.width);
    // The single 1 is the 0x0D terminator. Two classic descriptors give 32 + 2 * 32 + 1 = 97; with
    // 263 extra bytes the length is 360, which needs the high byte at offset 9 as well.
    const uint16_t headerLength = static_cast<uint16_t>(headerStart + descriptorSize * fields.size() + 1 + extra);
    std::vector<uint8_t> out(headerLength, 0);
    out[0] = version;
    out[1] = 124;
    out[2] = 1;
    out[3] = 2;
    const uint32_t n = static_cast<uint32_t>(rows.size());
    std::memcpy(&out[4], &n, 4);
    out[8] = static_cast<uint8_t>(headerLength);
    out[9] = static_cast<uint8_t>(headerLength >> 8);
    out[10] = static_cast<uint8_t>(recordLength);
    out[11] = static_cast<uint8_t>(recordLength >> 8);
    size_t at = static_cast<size_t>(headerStart);
    const bool level7 = descriptorSize == 48;
    // A name has to fit in front of its type byte, so 11 bytes in a classic descriptor and 32 in a
    // 48-byte one; the rest of its room stays zero from the vector's fill.
    for (const RawField& f : fields) {
        std::memcpy(&out[at], f.name.data(), f.name.size());
        out[at + (level7 ? 32 : 11)] = static_cast<uint8_t>(f.type);
        out[at + (level7 ? 33 : 16)] = f.width;
        out[at + (level7 ? 34 : 17)] = f.decimals;
        at += static_cast<size_t>(descriptorSize);
    }
    // After the loop this offset is just past the last descriptor, 96 for two classic ones. Extra
    // header bytes follow it and stay zero.
    out[at] = 0x0D;
    for (const std::string& r : rows) {
        // Short rows are padded with blanks and long ones cut, so each record has exactly the
        // length the header announces.
        std::string rec = r;
        rec.resize(recordLength, ' ');
        out.insert(out.end(), rec.begin(), rec.end());
    }
    out.push_back(0x1A);
    return out;
}

const std::vector<RawField> kTwoFields = {{"NAME", 'C', 7, 0}, {"AREA", 'N', 5, 1}};

// Three records of 13 bytes (flag, NAME, AREA), the second one deleted.
std::vector<std::string> ThreeRows() {
    // Columns count in bytes: the Cyrillic name must be converted first, since in UTF-8 its five
    // letters take ten bytes and would push the number out of its field.
    return {" Ivan    12.5", "*Gone     1.0", W1251(" Петър   -3.0")};
}

std::vector<uint8_t> GoodImage() {
    return RawImage(0x03, kTwoFields, ThreeRows());
}

} // namespace

TEST(DbfFormat, CreatedTableHasTheExactHeader) {
    TempDir dir;
    // The header carries the date of writing, so the clock is fixed to make bytes 1 to 3
    // predictable; the year is stored as years since 1900.
    FixedClock clock({2024, 3, 5});
    const std::vector<DbfFieldDef> defs = {
        {"OTDEL", 'C', 5, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1}, {"DATEIN", 'D', 0, 0}, {"VISIBLE", 'L', 0, 0}};
    ASSERT_TRUE(DbfCreateTable(dir.path / "ABo.DBF", defs, kDbfBulgarianDriver).ok());

    // Bytes not set below must be zero, among them the record count at 4 to 7 of a table that has
    // no rows yet.
    std::vector<uint8_t> expected(32, 0);
    expected[0] = 0x03;
    expected[1] = 124; // 2024
    expected[2] = 3;
    expected[3] = 5;
    expected[8] = 193; // 32 + 5 * 32 + 1
    expected[10] = 29; // 1 + 5 + 8 + 6 + 8 + 1
    expected[29] = 0x8E;
    const struct {
        const char* name;
        char type;
        uint8_t width, decimals;
    } descriptors[] = {
        {"OTDEL", 'C', 5, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1}, {"DATEIN", 'D', 8, 0}, {"VISIBLE", 'L', 1, 0}};
    // The date and logical columns were requested with width 0 and must come out as 8 and 1, the
    // widths their types fix.
    for (const auto& d : descriptors) {
        std::vector<uint8_t> desc(32, 0);
        std::memcpy(desc.data(), d.name, std::strlen(d.name));
        desc[11] = static_cast<uint8_t>(d.type);
        desc[16] = d.width;
        desc[17] = d.decimals;
        expected.insert(expected.end(), desc.begin(), desc.end());
    }
    expected.push_back(0x0D);
    expected.push_back(0x1A);
    EXPECT_EQ(ReadFileBytes(dir.path / "ABo.DBF"), expected);

    // An existing table is never overwritten.
    Status again = DbfCreateTable(dir.path / "abo.dbf", defs, kDbfBulgarianDriver);
    // The second name differs from the first in case alone, so the clash must be found without
    // regard to case even where the file system tells the two names apart.
    EXPECT_EQ(again.code(), kDbfErrTableExists);
}

// A creation cut short left its temporary beside the table; the next creation of that
// table removes it, and never the temporary of another table.
TEST(DbfFormat, CreatingATableRemovesItsStaleTemporaries) {
    TempDir dir;
    // Only the first name is the table's own temporary: its suffix has six characters after
    // "~tmp". The second has five, the third belongs to another table and the fourth has another
    // form, so those three must survive.
    for (const char* name : {"ABo.DBF~tmpk3Xq9Z", "ABo.DBF~tmpk3Xq9", "ABx.DBF~tmpk3Xq9Z", ".qmdbf-k3Xq9Z"})
        qm::test::WriteFileBytes(dir.path / name, {0x03});
    ASSERT_TRUE(DbfCreateTable(dir.path / "ABo.DBF", {{"OTDEL", 'C', 5, 0}}, kDbfBulgarianDriver).ok());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".qmdbf-k3Xq9Z", "ABo.DBF", "ABo.DBF~tmpk3Xq9", "ABx.DBF~tmpk3Xq9Z"}));
}

TEST(DbfFormat, RejectsBadColumnLists) {
    TempDir dir;
    // Two cases are less plain: width 3 with 2 decimals leaves no place for a digit before the
    // point, and "A" with "a" is a duplicate because column names ignore case.
    const struct {
        std::vector<DbfFieldDef> defs;
        const char* fragment;
    } cases[] = {
        {{}, "поне едно поле"},
        {{{"TOOLONGNAME1", 'C', 5, 0}}, "от 1 до 10"},
        {{{"A", 'C', 255, 0}}, "от 1 до 254"},
        {{{"A", 'N', 21, 0}}, "от 1 до 20"},
        {{{"A", 'N', 3, 2}}, "десетичните"},
        {{{"A", 'C', 1, 0}, {"a", 'N', 2, 0}}, "се повтаря"},
        {{{"A", 'M', 10, 0}}, "непознат тип"},
    };
    // A refused list must leave no file behind, which also keeps the next case from failing with
    // "table exists" instead of its own error.
    for (const auto& c : cases) {
        Status st = DbfCreateTable(dir.path / "t.dbf", c.defs, 0);
        EXPECT_EQ(st.code(), kDbfErrField) << c.fragment;
        EXPECT_NE(Win1251ToUtf8(st.message()).find(c.fragment), std::string::npos) << Win1251ToUtf8(st.message());
        EXPECT_FALSE(std::filesystem::exists(dir.path / "t.dbf"));
    }
}

TEST(DbfFormat, DamagedFilesGiveAClearError) {
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    // Offsets refer to GoodImage: header of 97 bytes, descriptors at 32 and 64, terminator at 96,
    // records of 13. Setting byte 9 to 0x40 makes the header length 0x4061, or 16481. A record
    // length of 8 holds the flag and NAME but not AREA, and a header length of 96 leaves the
    // terminator just outside.
    const struct {
        const char* what;
        Mutate mutate;
        const char* fragment;
    } cases[] = {
        {"shorter than a header", [](auto& b) { b.resize(20); }, "по-къс от заглавието"},
        {"empty file", [](auto& b) { b.clear(); }, "по-къс от заглавието"},
        {"unknown version", [](auto& b) { b[0] = 0x45; }, "версия 0x45"},
        {"header longer than the file", [](auto& b) { b[9] = 0x40; }, "заглавието обявява 16481 байта"},
        {"more records than bytes", [](auto& b) { b[4] = 200; }, "200 записа по 13 байта"},
        {"huge record count", [](auto& b) { b[7] = 0xFF; }, "записа по 13 байта"},
        {"records cut off", [](auto& b) { b.resize(b.size() - 10); }, "3 записа по 13 байта"},
        {"field of width 0", [](auto& b) { b[32 + 16] = 0; }, "поле 1: ширина 0"},
        {"unknown field type", [](auto& b) { b[32 + 11] = '#'; }, "поле 1: непознат тип 0x23"},
        {"field without a name", [](auto& b) { b[32] = 0; }, "поле 1: липсва име"},
        {"decimals above width", [](auto& b) { b[64 + 17] = 9; }, "поле 2: десетичните знаци (9)"},
        {"date of width 7",
         [](auto& b) {
             // Width 7 would also overrun the record (1 + 7 + 7 = 15, above 13), yet the message
             // expected is the one about the date, so that check has to answer first.
             b[64 + 11] = 'D';
             b[64 + 16] = 7;
         },
         "поле за дата с ширина 7"},
        {"fields beyond the record", [](auto& b) { b[10] = 8; }, "поле 2: излиза извън записа"},
        {"record length 0", [](auto& b) { b[10] = 0; }, "дължина на записа 0"},
        {"no terminator", [](auto& b) { b[96] = 'X'; }, "поле 3 излиза извън заглавието"},
        {"terminator past the header", [](auto& b) { b[8] = 96; }, "няма край"},
        {"header length too small", [](auto& b) { b[8] = 20; }, "дължина на заглавието 20"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = GoodImage();
        c.mutate(image);
        DbfTable t;
        // The name passed with the bytes serves the messages, which must tell the user which table
        // is damaged.
        Status st = t.OpenBytes(image, "bad.dbf");
        EXPECT_EQ(st.code(), kDbfErrCorrupt) << c.what;
        const std::string message = Win1251ToUtf8(st.message());
        EXPECT_NE(message.find(c.fragment), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find("bad.dbf"), std::string::npos) << c.what;
        EXPECT_FALSE(t.Active());
    }
}

// Version 0x04 appears with both descriptor layouts, so the reader cannot choose between 32 and 48
// bytes by the version byte alone.
TEST(DbfFormat, ReadsTheOlderAndLaterVersions) {
    const std::vector<std::string> rows = ThreeRows();
    const struct {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"dBASE III", RawImage(0x03, kTwoFields, rows)},
        {"dBASE III with memo", RawImage(0x83, kTwoFields, rows)},
        {"dBASE IV with memo", RawImage(0x8B, kTwoFields, rows)},
        {"FoxPro with its 263-byte block", RawImage(0x30, kTwoFields, rows, 32, 32, 263)},
        {"level 7", RawImage(0x04, kTwoFields, rows, 68, 48)},
        {"0x04 with classic descriptors", RawImage(0x04, kTwoFields, rows)},
    };
    for (const auto& c : cases) {
        DbfTable t;
        ASSERT_TRUE(t.OpenBytes(c.image, "v.dbf").ok()) << c.what << Win1251ToUtf8(t.OpenBytes(c.image, "v").message());
        ASSERT_EQ(t.FieldCount(), 2) << c.what;
        EXPECT_EQ(t.Field(0).name, "NAME");
        EXPECT_EQ(t.Field(1).kind, DbfKind::Numeric);
        EXPECT_EQ(t.RecordCount(), 3u);
        EXPECT_EQ(t.LiveCount(), 2u);
        EXPECT_EQ(t.GetString(0), "Ivan") << c.what;
        // Steps over the deleted second record, which still counts in RecordCount but not in
        // LiveCount.
        t.Next();
        EXPECT_EQ(t.GetString(0), W1251("Петър")) << c.what;
        EXPECT_EQ(t.GetNumber(1).value, -3.0);
        t.Next();
        EXPECT_TRUE(t.Eof());
        EXPECT_FALSE(t.CanModify());
    }
}

TEST(DbfFormat, MemoAndLaterTypesReadAsEmpty) {
    // The last four bytes need an explicit length, because the literal would otherwise end at its
    // zero byte. The record is 1 + 4 + 10 + 4 = 19 bytes, and both later fields hold data, so
    // reading them as null comes from their type and not from blanks.
    const std::string record = std::string(" abc ") + "         7" + std::string("\x01\x02\x03\x00", 4);
    std::vector<uint8_t> image =
        RawImage(0x83, {{"NAME", 'C', 4, 0}, {"NOTE", 'M', 10, 0}, {"N", 'I', 4, 0}}, {record});
    DbfTable t;
    ASSERT_TRUE(t.OpenBytes(image, "m.dbf").ok());
    EXPECT_EQ(t.GetString(0), "abc");
    EXPECT_TRUE(t.IsNull(1));
    EXPECT_EQ(t.Text(1), "");
    EXPECT_TRUE(t.IsNull(2));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.GetValue(2).value()));
}

// A driver byte without a known name falls back to its decimal number: 0xC9 is 201.
TEST(DbfFormat, LanguageDriverNames) {
    EXPECT_EQ(DbfLanguageDriverName(0x8E), "BGDB868");
    EXPECT_EQ(DbfLanguageDriverName(0), "");
    EXPECT_EQ(DbfLanguageDriverName(0xC9), "LDID 201");
}
