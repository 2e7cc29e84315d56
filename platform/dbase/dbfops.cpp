/*
 * Changes table files as a whole, mostly with direct system calls. A given path is first looked up
 * with FindTableFile to get the file really on disk. Where DbfFile::Find shows that this process
 * holds the file open, renaming and deletion are refused, while header bytes and counts go through
 * that DbfFile. Work done directly on disk finishes with DbfNoteReplaced, which moves the
 * generation so that kept copies are read again. DbfBatchAppend instead takes two open tables and
 * builds the new records in memory before a single append.
 */
#include "platform/dbase/dbfops.h"

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbfpath.h"
#include "platform/dbase/dbfrecord.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/systemerror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qm {

static Status IoError(const std::string& what, const fs::path& path, int err) {
    // The system's text comes in Windows-1251 and is converted to match the UTF-8 message around
    // it.
    return DbfError(kDbfErrIo, what + " " + path.string() + ": " + Win1251ToUtf8(SystemErrorText(err)));
}

static Status WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked, so each pass continues after those already
        // written: if 40 of 66 bytes go out, the next call starts at byte 40 with 26 left.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so it is reported as EIO; without this the loop could spin
        // forever.
        if (n <= 0) return Status(kDbfErrIo, SystemErrorText(n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    return {};
}

Status DbfCreateTable(const fs::path& path, const std::vector<DbfFieldDef>& fields, uint8_t languageDriver) {
    Status st = ValidateFieldDefs(fields);
    if (!st.ok()) return DbfPrefixed("Таблица " + path.string() + ": ", st);
    // This lookup ignores case, so "ABPO.DBF" blocks a new "abpo.dbf"; link() below compares the
    // exact name alone.
    if (FindTableFile(path)) return DbfError(kDbfErrTableExists, "Таблица " + path.string() + " вече съществува");

    DbfLayout layout = MakeDbfLayout(fields, languageDriver, DbfToday());
    std::vector<uint8_t> image = BuildDbfHeader(layout);
    // An empty table is its header and the end byte: with two columns, 32 + 2 * 32 + 1 = 97 bytes,
    // then 0x1A as the 98th.
    image.push_back(0x1A);

    RemoveStaleTempFiles(path.string());
    const std::string temp = TempFileName(path.string());
    // A table gets the permissions of any new file.
    const int fd = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // With no temporary name nothing was opened and errno means nothing, so EEXIST stands for it.
    if (fd < 0) return IoError("Не може да се създаде таблица", path, temp.empty() ? EEXIST : errno);
    st = WriteAll(fd, image);
    // The data reaches the disk before the file gets its real name, so a crash cannot leave that
    // name on a half-written table. The first error is the one kept; close() still runs after a
    // failure.
    if (st.ok() && ::fsync(fd) != 0) st = Status(kDbfErrIo, SystemErrorText(errno));
    if (::close(fd) != 0 && st.ok()) st = Status(kDbfErrIo, SystemErrorText(errno));
    if (!st.ok()) {
        ::unlink(temp.c_str());
        return DbfPrefixed("Не може да се създаде таблица " + path.string() + ": ", st);
    }
    // link() refuses an existing target, so a table made meanwhile is never replaced.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        // Saved at once, because the unlink() and rename() calls below can overwrite errno.
        const int err = errno;
        if (err == EEXIST) {
            ::unlink(temp.c_str());
            return DbfError(kDbfErrTableExists, "Таблица " + path.string() + " вече съществува");
        }
        // Other link() errors, such as a file system without hard links, fall back to rename(). It
        // uses up the temporary name, so success needs no unlink().
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int err2 = errno;
            ::unlink(temp.c_str());
            return IoError("Не може да се създаде таблица", path, err2);
        }
        SyncFolderOf(path.string());
        DbfNoteReplaced(path);
        return {};
    }
    ::unlink(temp.c_str());
    SyncFolderOf(path.string());
    DbfNoteReplaced(path);
    return {};
}

Status DbfEmptyTable(const fs::path& path) {
    std::optional<fs::path> found = FindTableFile(path);
    if (!found) return DbfError(kDbfErrNoSuchTable, "Таблица " + path.string() + " не съществува");
    Result<std::shared_ptr<DbfFile>> file = DbfFile::Open(*found);
    if (!file.ok()) return file.status();
    return file.value()->Zap();
}

static const char* const kCompanions[] = {".mdx", ".dbt"};

Status DbfRenameTable(const fs::path& from, const fs::path& to) {
    std::optional<fs::path> source = FindTableFile(from);
    if (!source) return DbfError(kDbfErrNoSuchTable, "Таблица " + from.string() + " не съществува");
    // A new name that differs from the old in case alone is refused too, since the lookup finds
    // the source itself.
    if (FindTableFile(to)) return DbfError(kDbfErrTableExists, "Таблица " + to.string() + " вече съществува");
    if (DbfFile::Find(*source)) return DbfError(kDbfErrBusy, "Таблица " + source->string() + " е отворена");
    std::error_code ec;
    fs::rename(*source, to, ec);
    if (ec) return IoError("Не може да се преименува таблица", *source, ec.value());
    for (const char* ext : kCompanions) {
        std::optional<fs::path> companion = FindCompanion(*source, ext);
        if (!companion) continue;
        // The companion keeps its own extension as spelled on disk: "OLD.MDX" moved along with a
        // table renamed to "new.dbf" becomes "new.MDX".
        fs::path target = to;
        target.replace_extension(companion->extension());
        // A companion left behind by an older table of the new name would describe rows
        // it never saw.
        RemoveTableFile(target);
        fs::rename(*companion, target, ec);
        if (ec) return IoError("Не може да се преименува", *companion, ec.value());
    }
    // Both names changed state: the old one lost its file and the new one gained it.
    DbfNoteReplaced(*source);
    DbfNoteReplaced(to);
    return {};
}

Status DbfDeleteTable(const fs::path& path) {
    std::optional<fs::path> found = FindTableFile(path);
    if (found && DbfFile::Find(*found)) return DbfError(kDbfErrBusy, "Таблица " + found->string() + " е отворена");
    std::error_code ec;
    if (found) {
        fs::remove(*found, ec);
        if (ec) return IoError("Не може да се изтрие таблица", *found, ec.value());
        DbfNoteReplaced(*found);
    }
    // Runs even when no table was found, so companions left without their table are removed as
    // well.
    for (const char* ext : kCompanions) {
        fs::path companion = path;
        companion.replace_extension(ext);
        if (!RemoveTableFile(companion)) return IoError("Не може да се изтрие", companion, errno);
    }
    return {};
}

Result<uint32_t> DbfBatchAppend(DbfTable& source, DbfTable& dest) {
    if (!source.Active() || !dest.Active()) return DbfError(kDbfErrState, "Пренос на записи: таблицата не е отворена");
    if (!dest.CanModify()) return DbfError(kDbfErrReadOnly, "Таблица " + dest.Path().string() + " е само за четене");
    const DbfLayout& from = source.Layout();
    const DbfLayout& to = dest.Layout();
    // With 5 source columns and 3 in the target, the last 2 are dropped; the other way round, the
    // 2 extra target columns stay blank.
    const size_t columns = std::min(from.fields.size(), to.fields.size());
    const DbfRows rows = source.File()->Rows();
    const std::string label = dest.File()->Label();

    std::vector<uint8_t> block;
    block.reserve(static_cast<size_t>(source.LiveCount()) * to.recordLength);
    std::vector<uint8_t> record(to.recordLength);
    uint32_t count = 0;
    for (uint32_t r = 0; r < rows.count; ++r) {
        if (rows.Deleted(r)) continue;
        const uint8_t* in = rows.Record(r);
        // The buffer is reused for each row, so blanking it keeps the previous row's values out of
        // columns that this row does not fill.
        BlankDbfRecord(to, record.data());
        for (size_t c = 0; c < columns; ++c) {
            Result<DbfValue> value = DecodeDbfValue(in, from.fields[c], source.File()->Label());
            // A value that cannot be decoded is carried over as empty; encoding errors, in
            // contrast, end the append.
            const DbfValue v = value.ok() ? value.value() : DbfValue{};
            Status st = EncodeDbfValue(v, to.fields[c], record.data(), DbfConvert::Lenient, label);
            // The number counts live rows: if record 0 is deleted and record 2 fails, count is 1
            // and the message names row 2. Nothing has reached the target yet.
            if (!st.ok()) return DbfPrefixed("Ред " + std::to_string(count + 1) + ": ", st);
        }
        block.insert(block.end(), record.begin(), record.end());
        ++count;
    }
    Status st = dest.File()->AppendMany(block.data(), count);
    if (!st.ok()) return st;
    dest.Refresh().ok();
    return count;
}

Status DbfSetHeaderByte(const fs::path& path, int offset, uint8_t value) {
    std::optional<fs::path> found = FindTableFile(path);
    if (!found) return DbfError(kDbfErrNoSuchTable, "Таблица " + path.string() + " не съществува");
    if (auto file = DbfFile::Find(*found)) return file->SetHeaderByte(offset, value);
    // Limits the direct write to these two bytes, so the version, counts and lengths in the header
    // cannot be overwritten.
    if (offset != 28 && offset != 29)
        return DbfError(kDbfErrValue, "Заглавен байт " + std::to_string(offset) + " не се променя");
    int fd = ::open(found->c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return IoError("Не може да се отвори таблица", *found, errno);
    uint8_t header[kDbfHeaderSize];
    Status st;
    // The whole header must be present and its version known before the byte is written, so a file
    // of another kind is left unchanged.
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        st = DbfError(kDbfErrCorrupt, "Таблица " + found->string() + ": файлът е по-къс от заглавието");
    else if (header[0] != 0x03 && header[0] != 0x83 && header[0] != 0x04 && header[0] != 0x8B && header[0] != 0x30)
        st = DbfError(kDbfErrCorrupt, "Таблица " + found->string() + " не е таблица dBASE");
    else if (::pwrite(fd, &value, 1, offset) != 1)
        st = IoError("Не може да се запише", *found, errno);
    ::close(fd);
    // Also runs after a failed write; the extra generation merely makes kept copies be read again.
    DbfNoteReplaced(*found);
    return st;
}

// A result of 0 can mean a missing or unreadable file as well as an empty table.
uint32_t DbfRecordCountOfFile(const fs::path& path) {
    std::optional<fs::path> found = FindTableFile(path);
    if (!found) return 0;
    if (auto file = DbfFile::Find(*found)) return file->Count();
    int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    uint8_t header[8];
    uint32_t count = 0;
    // The count is stored low byte first: E8 03 00 00 gives 0xE8 + (0x03 << 8) = 1000. The casts
    // keep the shift by 24 unsigned.
    if (::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header))
        count = static_cast<uint32_t>(header[4]) | (static_cast<uint32_t>(header[5]) << 8) |
                (static_cast<uint32_t>(header[6]) << 16) | (static_cast<uint32_t>(header[7]) << 24);
    ::close(fd);
    return count;
}

} // namespace qm
