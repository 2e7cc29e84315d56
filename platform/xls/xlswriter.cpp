/*
 * Builds a worksheet as a sequence of binary records, each packed in memory and then written to a
 * temporary file. XlsCreate opens the stream and writes the leading records, the cell and layout
 * writers pass their data to XlsWriteRecord, and XlsClose ends the sequence and commits the file.
 * Write errors are remembered in the stream rather than returned by the writers, so callers learn
 * of them from XlsClose or Failed().
 */
#include "platform/xls/xlswriter.h"

#include "core/codepage.h"
#include "core/filehelpers.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Low byte first whatever the host's byte order: 1251 (0x04E3) becomes E3 04.
void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A row or column number as the 16-bit field holds it.
unsigned Cell16(int value) {
    // Pinned, not wrapped: 70000 becomes 65535, while Put16's masking alone would give 4464.
    return static_cast<unsigned>(std::clamp(value, 0, 0xFFFF));
}

std::string CellHead(int column, int row) {
    std::string data;
    Put16(data, Cell16(row));
    Put16(data, Cell16(column));
    return data;
}

std::string_view Cut255(std::string_view text) {
    return text.substr(0, std::min<size_t>(text.size(), 255));
}

std::string CannotCreate(const std::string& fileName) {
    return W1251("Файлът не може да бъде създаден: ") + MessageName(fileName);
}

} // namespace

txlsstream::~txlsstream() {
    if (file_) {
        std::fclose(file_);
        DeleteFileIfExists(temp_);
    }
}

std::unique_ptr<txlsstream> XlsCreate(const std::string& fileName, Status* error) {
    std::unique_ptr<txlsstream> s(new txlsstream());
    s->target_ = fileName;
    RemoveStaleTempFiles(fileName);
    s->temp_ = TempFileName(fileName);
    // An empty temporary name leaves file_ null, so both failures take the error path below.
    if (!s->temp_.empty()) s->file_ = std::fopen(s->temp_.c_str(), "wb");
    if (!s->file_) {
        if (error) *error = Status(1, CannotCreate(fileName));
        return nullptr;
    }
    std::string bof;
    Put16(bof, 0x0000); // version
    Put16(bof, 0x0010); // worksheet
    Put16(bof, 0);
    Put16(bof, 0);
    XlsWriteRecord(*s, kXlsBof, bof);
    // Without the code page readers guess the texts' bytes (Windows-1252 in most locales).
    std::string codePage;
    Put16(codePage, 1251);
    XlsWriteRecord(*s, kXlsCodePage, codePage);
    return s;
}

Status XlsClose(std::unique_ptr<txlsstream> s) {
    if (!s) return Status(1, W1251("Няма отворен файл."));
    XlsWriteRecord(*s, kXlsEof, {});
    // fclose flushes buffered data, so a full disk may show up only here; its result counts as a
    // write error.
    const bool closed = std::fclose(s->file_) == 0;
    // Keeps the destructor from closing the file twice. It also stops it deleting the temporary,
    // so the error paths below do that themselves.
    s->file_ = nullptr;
    const std::string failed = W1251("Грешка при запис във файла ") + MessageName(s->target_);
    if (!closed || s->failed_) {
        DeleteFileIfExists(s->temp_);
        return Status(1, failed);
    }
    if (!CommitTempFile(s->temp_, s->target_)) {
        DeleteFileIfExists(s->temp_);
        return Status(1, failed);
    }
    return Status();
}

void XlsWriteRecord(txlsstream& s, uint16_t type, std::string_view data) {
    // After the first failure later records are dropped, so nothing is appended behind a partial
    // record.
    if (!s.file_ || s.failed_) return;
    std::string rec;
    rec.reserve(4 + data.size());
    Put16(rec, type);
    Put16(rec, static_cast<unsigned>(std::min<size_t>(data.size(), 0xFFFF)));
    rec.append(data.substr(0, 0xFFFF));
    if (std::fwrite(rec.data(), 1, rec.size(), s.file_) != rec.size()) s.failed_ = true;
}

void XlsWriteHeader(txlsstream& s, std::string_view text) {
    const std::string_view t = Cut255(text);
    std::string data;
    // Fits one byte only because of Cut255: 300 bytes give 255, not 300 & 0xFF = 44.
    data += static_cast<char>(t.size());
    data.append(t);
    XlsWriteRecord(s, kXlsHeader, data);
}

void XlsWriteLabel(txlsstream& s, int column, int row, uint8_t alignment, std::string_view text) {
    const std::string_view t = Cut255(text);
    std::string data = CellHead(column, row);
    data += '\0';
    data += '\0';
    data += static_cast<char>(alignment);
    data += static_cast<char>(t.size());
    data.append(t);
    XlsWriteRecord(s, kXlsLabel, data);
}

void XlsWriteInteger(txlsstream& s, int column, int row, int64_t value) {
    if (value < 0 || value > 0xFFFF) {
        XlsWriteNumber(s, column, row, static_cast<double>(value));
        return;
    }
    std::string data = CellHead(column, row);
    data.append(3, '\0');
    Put16(data, static_cast<unsigned>(value));
    XlsWriteRecord(s, kXlsInteger, data);
}

void XlsWriteNumber(txlsstream& s, int column, int row, double value) {
    std::string data = CellHead(column, row);
    data.append(3, '\0');
    uint64_t bits = 0;
    // Copying the bits and shifting them out fixes the byte order: 1.0 is written as six zero
    // bytes, F0, 3F.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        data += static_cast<char>((bits >> (8 * i)) & 0xFF);
    XlsWriteRecord(s, kXlsNumber, data);
}

void XlsWriteColWidth(txlsstream& s, int firstColumn, int lastColumn, int width) {
    std::string data;
    data += static_cast<char>(std::clamp(firstColumn, 0, 255));
    data += static_cast<char>(std::clamp(lastColumn, 0, 255));
    // The unit is 1/256 of a character: 10 gives 2560. The limit of 255 gives 65280, while 256
    // would overflow the field to 0.
    Put16(data, static_cast<unsigned>(std::clamp(width, 0, 255) * 256));
    XlsWriteRecord(s, kXlsColWidth, data);
}

} // namespace qm
