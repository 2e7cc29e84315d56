/*
 * Drives the table reader through its public calls and aborts the process when a promise is
 * broken, so that a fuzzer sees the input as a crash. An opened table is walked record by record,
 * each readable value passes through CheckWritesBack, and a second walk in tag order must count as
 * many records as the first.
 */
#include "tests/platform/dbase/fuzz/dbf_fuzz.h"

#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbftable.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qm::test {

namespace {

// A field of -1 marks a fault of the whole table rather than of one column.
[[noreturn]] void Broken(const char* what, int field) {
    std::fprintf(stderr, "dBASE reader: %s (field %d)\n", what, field);
    std::abort();
}

// A value written into a blank record reads back, and writes the same bytes again.
void CheckWritesBack(const DbfLayout& layout, const DbfField& field, int index, const DbfValue& value) {
    std::vector<uint8_t> record(layout.recordLength), again(layout.recordLength);
    // Both buffers start from the same blank record, so a difference at the end can come only from
    // the two writes.
    BlankDbfRecord(layout, record.data());
    const Status written = EncodeDbfValue(value, field, record.data(), DbfConvert::Strict, "fuzz.dbf");
    if (!written.ok()) {
        if (written.message().empty()) Broken("a value refused without a message", index);
        return; // does not fit the column: a refusal is the answer
    }
    const Result<DbfValue> back = DecodeDbfValue(record.data(), field, "fuzz.dbf");
    if (!back.ok()) Broken("a written value does not read back", index);
    BlankDbfRecord(layout, again.data());
    // The second write is compared with the first, not with the bytes of the table: "007" and "7"
    // read as the same number, so the original text need not come back.
    if (!EncodeDbfValue(back.value(), field, again.data(), DbfConvert::Strict, "fuzz.dbf").ok() || again != record)
        Broken("a value read back is written otherwise", index);
}

} // namespace

int FuzzDbfReader(const uint8_t* data, size_t size) {
    DbfTable table;
    const Status opened = table.OpenBytes(std::vector<uint8_t>(data, data + size), "fuzz.dbf");
    if (!opened.ok()) {
        if (opened.message().empty()) Broken("a table refused without a message", -1);
        return 0;
    }
    const DbfLayout& layout = table.Layout();
    uint32_t live = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        ++live;
        for (int i = 0; i < table.FieldCount(); ++i) {
            (void)table.Text(i);
            (void)table.IsNull(i);
            const Result<DbfValue> value = table.GetValue(i);
            if (!value.ok()) {
                if (value.status().message().empty()) Broken("a value refused without a message", i);
                // A bad value does not end the walk; the other columns and records are still
                // tried.
                continue;
            }
            CheckWritesBack(layout, table.Field(i), i, value.value());
        }
    }
    if (live != table.LiveCount()) Broken("the records walked are not the live ones", -1);
    // A tag that cannot be made is no fault here; the order is tested only once both calls
    // succeed.
    if (table.FieldCount() > 0 && table.AddIndex("FIRST", table.Field(0).name).ok() && table.SetIndex("FIRST").ok()) {
        uint32_t ordered = 0;
        for (table.First(); !table.Eof(); table.Next())
            ++ordered;
        if (ordered != live) Broken("a tag does not hold every live record", 0);
    }
    return 0;
}

} // namespace qm::test
