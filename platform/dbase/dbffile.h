// One dBASE table file as the engine holds it: the whole file in memory, its index tags,
// and the writes that go through to the file at once. Every table handle on the same file
// (table objects, SQL cursors) shares one DbfFile, so a row written through one is seen
// by all; so does every handle on the same path after another program put a new file in
// its place (the DbfFile held for the path moves to the new file). A change made by another
// process is picked up when a handle opens, starts a scan, asks for a refresh or writes, or
// the disk is looked at (DbfLookAtDisk): the file's size, time and identity are compared.
//
// Writes keep the file sound at every step: a record goes in before the header counts
// it, the header's date and count are one write of 7 bytes, and a failed record write is
// cut off again. The first write to a table whose header byte 28 names a production index
// clears that byte and removes the stale ".MDX", so no program trusts an index that no
// longer matches the rows.
//
// Two programs writing one table: every write holds the table's write lock (an exclusive
// flock on the file) from its look at the file to its last byte, so that two writers never
// interleave. Under the lock the header's record count is read from the file (an append
// goes after the rows another program added, never over them), and a row to be changed or
// deleted is compared with the file: when another program changed it since this process
// read it, the rows are read again and the write is refused, never made on old values.
// Main thread only.
#pragma once

#include "platform/dbase/dbferror.h"
#include "platform/dbase/dbfformat.h"
#include "platform/dbase/dbfgeneration.h"
#include "platform/dbase/dbftag.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

// How long a write waits for another program to let go of a table (milliseconds).
inline constexpr int DbfLockWaitMs = 20000;

// The date written as "last update" into headers; tests set a fixed one. An empty
// function restores the system date.
void SetDbfClock(std::function<DbfDate()> clock);
DbfDate DbfToday();

class DbfFile : public std::enable_shared_from_this<DbfFile> {
public:
    // Opens an existing file (the path as it is spelled on disk), or shares the DbfFile
    // that this process already holds for the path (read again first when another file
    // took the path's place) or for the file itself. The file is opened for writing when
    // the system allows it, else read-only.
    static Result<std::shared_ptr<DbfFile>> Open(const std::filesystem::path& path);
    // A read-only table over bytes in memory; label names it in messages.
    static Result<std::shared_ptr<DbfFile>> FromBytes(std::vector<uint8_t> image, std::string label);
    // The DbfFile this process holds for the file, or none.
    static std::shared_ptr<DbfFile> Find(const std::filesystem::path& path);

    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    const std::string& Label() const { return label_; }
    const DbfLayout& Layout() const { return layout_; }
    DbfRows Rows() const;
    // Records in the file, deleted ones included.
    uint32_t Count() const { return layout_.recordCount; }
    uint32_t LiveCount() const { return liveCount_; }
    // Whether rows can be written: the file is open for writing and every column type is
    // one the engine writes.
    bool Writable() const { return fd_ >= 0 && writable_ && layout_.writable; }
    // Changes on every write and reload; handles compare it to find their place again.
    uint64_t Version() const { return version_; }
    // The file's write generation (platform/dbase/dbfgeneration.h): moves on with every write
    // and with every reading that finds another program's change; 0 for a table in memory.
    uint64_t Generation() const { return mark_ ? mark_->generation : 0; }
    // Changes when a reload finds other columns or another record length (the file was
    // rebuilt by another program): a record made for the old layout must not be written.
    // Append and Update refuse a record when their own check of the file brings such a
    // change; a handle that holds a record across other calls compares this itself. No two
    // files of this process, nor two layouts of one file, ever share a version (0: none
    // read yet), so columns bound by name stay right while the version does.
    uint64_t StructureVersion() const { return structureVersion_; }
    // The refusal of a record made for a layout the file no longer has.
    Status StructureChanged() const;
    // Changes each time the file is read from disk: when it opens, and when another
    // program's change is read.
    uint64_t LoadCount() const { return loads_; }
    // Where the record that had number recno when the load count was loads stands now: at
    // the number where its very bytes are (another program's pack or reordering moves rows
    // unchanged); for a row the other program changed, at the row of its key, where the
    // columns of the file's tags name that one live row before and after (a keyed row is the
    // row of its key, wherever it moved). Nothing when it went, when it cannot be told for
    // certain from another row (a changed row of a table without tags, or one whose key
    // several rows share, or a key that named it alone and names several rows now, whatever
    // their bytes), or when the file was read more than kKeptMoves times since.
    std::optional<uint32_t> RecordAfterLoad(uint32_t recno, uint64_t loads) const;
    // Whether that record is known to have gone, where RecordAfterLoad finds none: no live
    // row has its key now, or it was deleted in its place. A record that cannot be told for
    // certain may still stand.
    bool RecordWentAfterLoad(uint32_t recno, uint64_t loads) const;
    // Whether another program's write removed the live row whose columns hold these texts
    // (Windows-1251, trailing blanks ignored) and no live row holds them now: a row that went
    // after this process read the file (also while its copy was closed in between), told
    // apart from one that was never there. Rows are told by the columns of the file's tags,
    // so a table without tags tells none, and a row that went while the file was closed by
    // those columns alone; a row of the key written again by this process, or read again
    // from the file, no longer counts, nor does a row this process's own replacement of the
    // file took away (DbfNoteReplaced).
    bool RemovedByOther(const std::vector<std::pair<int, std::string>>& columns) const;

    DbfTag* FindTag(std::string_view name) const;
    // Builds a tag over the rows; a tag of the same name is replaced.
    Result<DbfTag*> AddTag(std::string name, std::string expression);
    const std::vector<std::unique_ptr<DbfTag>>& Tags() const { return tags_; }

    Result<uint32_t> Append(const uint8_t* record);
    Status AppendMany(const uint8_t* records, uint32_t count);
    Status Update(uint32_t recno, const uint8_t* record);
    Status Delete(uint32_t recno);
    // Removes every row.
    Status Zap();
    // Writes one header byte (28 production index, 29 language driver).
    Status SetHeaderByte(int offset, uint8_t value);

    // Reads the file again and rebuilds the tags.
    Status Reload();
    // Reload when the file changed on disk since this process last read or wrote it.
    Status RefreshIfChanged();

    // The table's write lock, held until the matching Unlock; nested calls count. Waits up
    // to DbfLockWaitMs for another program to let go and fails when it does not. A table
    // that is not open for writing has nothing to lock. Every write takes it itself; a
    // caller takes it around several writes that must not interleave with another
    // program's (an SQL statement).
    Status Lock();
    void Unlock();
    bool Locked() const { return lockDepth_ > 0; }

private:
    DbfFile() = default;
    Status Load();
    Status LoadLocked();
    // Takes the lock and makes sure of the file under it: see the class comment. A row
    // number checks that row too.
    Status PrepareWrite(std::optional<uint32_t> row = std::nullopt);
    Status SyncUnderLock(std::optional<uint32_t> row);
    // flock with LOCK_EX or LOCK_SH, waiting up to DbfLockWaitMs.
    Status LockFd(int how);
    Status WriteAt(uint64_t offset, const void* data, size_t size);
    Status WriteHeaderCounts(uint32_t count);
    void RememberDiskState();
    DbfDiskLook DiskLook() const;
    // After a write of this process: the version and the generation move on.
    void Written();
    // After a write that failed and was undone: the rows are as they were, but the file may
    // have changed (its time, a cut-off tail), so the generation moves on.
    void WrittenInPart();
    void Register();
    void Unregister();
    void RebuildTags();
    // Before the image read anew (now, image) replaces the present one: where each present
    // record went (RecordAfterLoad).
    // own: the reading follows this process's own replacement of the file, whose removals
    // are not another program's.
    void NoteMovedRecords(const DbfLayout& now, const std::vector<uint8_t>& image, bool own);
    // The number now of the record that had number recno at load count loads, or kRowWent
    // or kRowNotTold.
    int64_t TraceRecord(uint32_t recno, uint64_t loads) const;
    // The file's copy closes: the keys of its live rows and the removed ones go to the mark,
    // for the next copy to compare the file with (TakeRowsAtClose).
    void KeepRowsAtClose();
    // The first reading of the file: the rows that went since the last copy closed, unless
    // own, join the removed ones that the file has not again.
    void TakeRowsAtClose(const DbfLayout& now, const std::vector<uint8_t>& image, bool own);
    // A record this process writes: a removed row of its key is there again.
    void ForgetRemoved(const uint8_t* record);
    // The columns of every tag of the present layout, in column order: a row's key.
    std::vector<const DbfField*> KeyColumns() const;
    Status Fail(std::string_view what, int err) const;

    std::filesystem::path path_;
    std::string label_;
    int fd_ = -1;
    bool writable_ = false;
    std::vector<uint8_t> image_; // header, then the records; no end byte
    DbfLayout layout_;
    uint32_t liveCount_ = 0;
    std::vector<std::unique_ptr<DbfTag>> tags_;
    uint64_t version_ = 0;
    uint64_t structureVersion_ = 0;
    uint64_t loads_ = 0;
    // Of the last loads, oldest first: the load count a load made, and per record before it
    // its number after it, kRowWent or kRowNotTold; an empty map names no record.
    static constexpr size_t kKeptMoves = 8;
    static constexpr int64_t kRowNotTold = -1, kRowWent = -2;
    std::vector<std::pair<uint64_t, std::vector<int64_t>>> moves_;
    // The live rows another program's writes removed, by their key (the tag columns' bytes):
    // each row as it was, in the present layout (RemovedByOther); kept in the mark while no
    // copy of the file is open.
    std::unordered_map<std::string, std::string> removed_;
    bool dateWritten_ = false;
    int lockDepth_ = 0;

    // What the file looked like after our last read or write.
    uint64_t device_ = 0, inode_ = 0, size_ = 0;
    int64_t mtimeNs_ = 0;
    bool registered_ = false;
    DbfFileMark* mark_ = nullptr; // the file's mark (never freed); none for a table in memory
};

// Holds a table's write lock for as long as it lives (DbfFile::Lock).
class DbfWriteLock {
public:
    explicit DbfWriteLock(DbfFile& file) : file_(file), status_(file.Lock()) {}
    ~DbfWriteLock() {
        if (status_.ok()) file_.Unlock();
    }
    DbfWriteLock(const DbfWriteLock&) = delete;
    DbfWriteLock& operator=(const DbfWriteLock&) = delete;
    const Status& status() const { return status_; }

private:
    DbfFile& file_;
    Status status_;
};

} // namespace qm
