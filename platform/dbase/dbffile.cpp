#include "platform/dbase/dbffile.h"

#include "platform/dbase/dbfgeneration.h"

#include "platform/dbase/dbfpath.h"

#include "core/codepage.h"
#include "core/systemerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace qm {

// ---- clock ---------------------------------------------------------------------------

static std::function<DbfDate()>& ClockSlot() {
    static std::function<DbfDate()> clock;
    return clock;
}

void SetDbfClock(std::function<DbfDate()> clock) {
    ClockSlot() = std::move(clock);
}

DbfDate DbfToday() {
    if (ClockSlot()) return ClockSlot()();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// ---- the files this process holds ------------------------------------------------------

namespace {

using FileKey = std::pair<uint64_t, uint64_t>; // device, inode

// Never destroyed: table objects held by globals may close their files after the end of
// main, when a static map would already be gone.
std::map<FileKey, std::weak_ptr<DbfFile>>& Registry() {
    static auto* files = new std::map<FileKey, std::weak_ptr<DbfFile>>();
    return *files;
}

// Structure versions are drawn from one count for the whole process, so that a version names
// one layout of one file: a handle that moved to another file, or to the same file opened
// anew, never meets the version it knew.
uint64_t NextStructureVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

bool StatKey(const fs::path& path, FileKey& key) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    key = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

// A row's key: the bytes of its key columns, in their order.
std::string KeyOfRecord(const char* record, const std::vector<const DbfField*>& columns) {
    std::string key;
    for (const DbfField* f : columns)
        key.append(record + f->offset, f->width);
    return key;
}

} // namespace

std::shared_ptr<DbfFile> DbfFile::Find(const fs::path& path) {
    FileKey key;
    if (!StatKey(path, key)) return nullptr;
    auto it = Registry().find(key);
    if (it == Registry().end()) return nullptr;
    return it->second.lock();
}

void DbfFile::Register() {
    Registry()[{device_, inode_}] = weak_from_this();
    registered_ = true;
}

void DbfFile::Unregister() {
    if (!registered_) return;
    auto it = Registry().find({device_, inode_});
    // Only our own entry: a newer DbfFile may hold the key after a file was replaced.
    if (it != Registry().end() && (it->second.expired() || it->second.lock().get() == this)) Registry().erase(it);
    registered_ = false;
}

// ---- opening and loading ---------------------------------------------------------------

Status DbfFile::Fail(std::string_view what, int err) const {
    return DbfError(kDbfErrIo,
                    "Таблица " + label_ + ": " + std::string(what) + ": " + Win1251ToUtf8(SystemErrorText(err)));
}

Result<std::shared_ptr<DbfFile>> DbfFile::Open(const fs::path& path) {
    // One image per table file: the DbfFile already held for the path is read again when
    // another file was put in its place (a new file renamed over the old), never left beside
    // a second one for the new file, which the handles on the old one would never see. A
    // file held under another name (a link) is found by its identity.
    if (std::shared_ptr<DbfFile> held = DbfMarkOf(path).holder.lock()) {
        Status st = held->RefreshIfChanged();
        if (!st.ok()) return st;
        // Unless it stands on another file than the path names now (held under a spelling
        // of the name that no longer exists).
        FileKey key;
        if (StatKey(path, key) && key == FileKey{held->device_, held->inode_}) return held;
    }
    if (auto existing = Find(path)) {
        Status st = existing->RefreshIfChanged();
        if (!st.ok()) return st;
        return existing;
    }
    std::shared_ptr<DbfFile> file(new DbfFile());
    file->path_ = path;
    file->label_ = path.string();
    file->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    file->writable_ = file->fd_ >= 0;
    if (file->fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        file->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd_ < 0) {
        if (errno == ENOENT) return DbfError(kDbfErrNoSuchTable, "Таблица " + path.string() + " не съществува");
        return file->Fail("не може да се отвори", errno);
    }
    file->mark_ = &DbfMarkOf(path);
    file->mark_->holder = file;
    Status st = file->Load();
    if (!st.ok()) return st;
    file->Register();
    return file;
}

Result<std::shared_ptr<DbfFile>> DbfFile::FromBytes(std::vector<uint8_t> image, std::string label) {
    std::shared_ptr<DbfFile> file(new DbfFile());
    file->label_ = std::move(label);
    Result<DbfLayout> layout = ParseDbfHeader(image, image.size(), file->label_);
    if (!layout.ok()) return layout.status();
    file->layout_ = std::move(layout.value());
    file->structureVersion_ = NextStructureVersion();
    image.resize(file->layout_.headerLength +
                 static_cast<size_t>(file->layout_.recordCount) * file->layout_.recordLength);
    file->image_ = std::move(image);
    file->RebuildTags();
    return file;
}

// What a copy of a file that closed knew of its rows (DbfFileMark::rowsAtClose).
struct DbfRowsAtClose {
    std::vector<DbfField> fields;                         // the layout's columns
    std::vector<size_t> keyFields;                        // the columns of its tags, in column order
    std::unordered_set<std::string> keys;                 // of every live row
    std::unordered_map<std::string, std::string> removed; // DbfFile::removed_
};

DbfFile::~DbfFile() {
    KeepRowsAtClose();
    Unregister();
    if (fd_ >= 0) ::close(fd_);
}

Status DbfFile::Load() {
    // Read under a shared lock, so that another program's write is never seen half done
    // (a record there and its count not yet, or the other way round). Under our own write
    // lock the file is ours already.
    bool shared = false;
    if (lockDepth_ == 0) {
        if (Status locked = LockFd(LOCK_SH); !locked.ok()) return locked;
        shared = true;
    }
    Status loaded = LoadLocked();
    if (shared) ::flock(fd_, LOCK_UN);
    return loaded;
}

Status DbfFile::LoadLocked() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail("не може да се прочете", errno);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::vector<uint8_t> image;
    try {
        image.resize(size);
    } catch (const std::bad_alloc&) {
        return DbfError(kDbfErrIo, "Таблица " + label_ + ": няма памет за " + std::to_string(size) + " байта");
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, image.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail("не може да се прочете", errno);
        if (n == 0) break; // the file shrank while we read it; the header check below judges
        done += static_cast<size_t>(n);
    }
    image.resize(done);
    Result<DbfLayout> layout = ParseDbfHeader(image, image.size(), label_);
    if (!layout.ok()) return layout.status();
    if (structureVersion_ == 0 || layout.value().fields != layout_.fields ||
        layout.value().recordLength != layout_.recordLength)
        structureVersion_ = NextStructureVersion();
    image.resize(layout.value().headerLength +
                 static_cast<size_t>(layout.value().recordCount) * layout.value().recordLength);
    NoteMovedRecords(layout.value(), image, mark_ && mark_->replacedHere);
    if (mark_) mark_->replacedHere = false;
    layout_ = std::move(layout.value());
    image_ = std::move(image);
    dateWritten_ = false;
    ++loads_;
    RememberDiskState();
    if (mark_) DbfMarkRead(*mark_, DiskLook());
    RebuildTags();
    return {};
}

void DbfFile::NoteMovedRecords(const DbfLayout& now, const std::vector<uint8_t>& image, bool own) {
    if (moves_.size() == kKeptMoves) moves_.erase(moves_.begin());
    std::vector<int64_t>& movedTo = moves_.emplace_back(loads_ + 1, std::vector<int64_t>()).second;
    const size_t length = layout_.recordLength;
    if (image_.empty()) {
        TakeRowsAtClose(now, image, own);
        return;
    }
    if (length == 0 || now.recordLength != length) {
        removed_.clear(); // rows of another layout
        return;
    }
    auto record = [length](const std::vector<uint8_t>& bytes, size_t header, uint32_t r) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + header + r * length, length);
    };
    std::unordered_map<std::string_view, int64_t> found; // -2: more than one row has the bytes
    for (uint32_t r = 0; r < now.recordCount; ++r) {
        const auto [at, added] = found.emplace(record(image, now.headerLength, r), r);
        if (!added) at->second = -2;
    }
    // A row changed by the other program is known only by its key, and only while the key
    // names that one row before and after: a key that several rows share (the species rows of a
    // sub-compartment) cannot tell ours from a look-alike, and without a tag nothing can.
    std::vector<const DbfField*> keyColumns;
    if (now.fields == layout_.fields) keyColumns = KeyColumns();
    auto keyOf = [&keyColumns](std::string_view rec) { return KeyOfRecord(rec.data(), keyColumns); };
    auto byKey = [&](const std::vector<uint8_t>& bytes, const DbfLayout& layout) {
        std::unordered_map<std::string, int64_t> rows; // -2: more than one live row has the key
        for (uint32_t r = 0; !keyColumns.empty() && r < layout.recordCount; ++r) {
            const std::string_view rec = record(bytes, layout.headerLength, r);
            if (rec[0] == '*') continue;
            const auto [at, added] = rows.emplace(keyOf(rec), r);
            if (!added) at->second = -2;
        }
        return rows;
    };
    const std::unordered_map<std::string, int64_t> keysBefore = byKey(image_, layout_), keysNow = byKey(image, now);
    movedTo.assign(layout_.recordCount, kRowNotTold);
    for (uint32_t r = 0; r < layout_.recordCount; ++r) {
        const std::string_view before = record(image_, layout_.headerLength, r);
        if (before[0] == '*') continue;
        const std::string_view there = r < now.recordCount ? record(image, now.headerLength, r) : std::string_view();
        bool keyNamedItAlone = false;
        int64_t rowOfKey = -1;
        if (!keyColumns.empty()) {
            const std::string key = keyOf(before);
            const auto is = keysNow.find(key);
            if (is == keysNow.end()) {
                movedTo[r] = kRowWent; // no live row has its key
                continue;
            }
            keyNamedItAlone = keysBefore.at(key) == r;
            rowOfKey = is->second;
            // A second row of a key that named this row alone may as well be ours as the row
            // left standing: neither its bytes nor its place tell them apart.
            if (keyNamedItAlone && rowOfKey < 0) continue;
        }
        const auto at = found.find(before);
        if (there == before) {
            movedTo[r] = r;
        } else if (at != found.end()) {
            movedTo[r] = at->second >= 0 ? at->second : kRowNotTold;
        } else if (keyNamedItAlone) {
            movedTo[r] = rowOfKey;
        } else if (there.size() == before.size() && there[0] == '*' && there.substr(1) == before.substr(1)) {
            movedTo[r] = kRowWent; // deleted in its place
        }
    }
    // A live row whose key no live row has now went with the other program's write.
    if (keyColumns.empty()) {
        removed_.clear();
        return;
    }
    std::erase_if(removed_, [&keysNow](const auto& row) { return keysNow.count(row.first) > 0; });
    if (own) return;
    for (uint32_t r = 0; r < layout_.recordCount; ++r) {
        const std::string_view before = record(image_, layout_.headerLength, r);
        if (before[0] == '*') continue;
        std::string key = keyOf(before);
        if (keysNow.count(key) == 0) removed_.insert_or_assign(std::move(key), std::string(before));
    }
}

void DbfFile::KeepRowsAtClose() {
    // Only the copy the path names: none when a newer one holds a file put in its place.
    if (!mark_ || image_.empty() || !mark_->holder.expired()) return;
    mark_->rowsAtClose.reset();
    const std::vector<const DbfField*> keyColumns = KeyColumns();
    if (keyColumns.empty()) return;
    auto rows = std::make_shared<DbfRowsAtClose>();
    rows->fields = layout_.fields;
    for (const DbfField* f : keyColumns)
        rows->keyFields.push_back(static_cast<size_t>(f - layout_.fields.data()));
    const DbfRows live = Rows();
    for (uint32_t r = 0; r < live.count; ++r)
        if (!live.Deleted(r)) rows->keys.insert(KeyOfRecord(reinterpret_cast<const char*>(live.Record(r)), keyColumns));
    rows->removed = std::move(removed_);
    mark_->rowsAtClose = std::move(rows);
}

void DbfFile::TakeRowsAtClose(const DbfLayout& now, const std::vector<uint8_t>& image, bool own) {
    if (!mark_ || !mark_->rowsAtClose) return;
    const std::shared_ptr<const DbfRowsAtClose> before = std::move(mark_->rowsAtClose);
    mark_->rowsAtClose.reset();
    if (before->fields != now.fields) return;
    std::vector<const DbfField*> keyColumns;
    for (size_t i : before->keyFields)
        keyColumns.push_back(&now.fields[i]);
    std::unordered_set<std::string> keysNow;
    for (uint32_t r = 0; r < now.recordCount; ++r) {
        const char* rec = reinterpret_cast<const char*>(image.data()) + now.headerLength + r * now.recordLength;
        if (rec[0] != '*') keysNow.insert(KeyOfRecord(rec, keyColumns));
    }
    removed_ = before->removed;
    std::erase_if(removed_, [&keysNow](const auto& row) { return keysNow.count(row.first) > 0; });
    if (own) return;
    // A row that went while the file was closed is known by its key alone: its other
    // columns stay blank.
    for (const std::string& key : before->keys) {
        if (keysNow.count(key) > 0) continue;
        std::string rec(now.recordLength, ' ');
        size_t at = 0;
        for (const DbfField* f : keyColumns) {
            rec.replace(f->offset, f->width, key, at, f->width);
            at += f->width;
        }
        removed_.emplace(key, std::move(rec));
    }
}

void DbfFile::ForgetRemoved(const uint8_t* record) {
    if (removed_.empty()) return;
    removed_.erase(KeyOfRecord(reinterpret_cast<const char*>(record), KeyColumns()));
}

bool DbfFile::RemovedByOther(const std::vector<std::pair<int, std::string>>& columns) const {
    if (removed_.empty()) return false;
    auto trimmed = [](std::string_view text) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.remove_suffix(1);
        return text;
    };
    auto holds = [&](const char* rec) {
        for (const auto& [field, text] : columns) {
            if (field < 0 || static_cast<size_t>(field) >= layout_.fields.size()) return false;
            const DbfField& f = layout_.fields[static_cast<size_t>(field)];
            if (trimmed(std::string_view(rec + f.offset, f.width)) != trimmed(text)) return false;
        }
        return true;
    };
    if (std::none_of(removed_.begin(), removed_.end(), [&](const auto& row) { return holds(row.second.data()); }))
        return false;
    const DbfRows rows = Rows();
    for (uint32_t r = 0; r < rows.count; ++r)
        if (!rows.Deleted(r) && holds(reinterpret_cast<const char*>(rows.Record(r)))) return false;
    return true;
}

std::vector<const DbfField*> DbfFile::KeyColumns() const {
    std::vector<bool> used(layout_.fields.size(), false);
    for (const auto& tag : tags_)
        for (int field : tag->Fields())
            if (field >= 0 && static_cast<size_t>(field) < used.size()) used[static_cast<size_t>(field)] = true;
    std::vector<const DbfField*> columns;
    for (size_t i = 0; i < used.size(); ++i)
        if (used[i]) columns.push_back(&layout_.fields[i]);
    return columns;
}

int64_t DbfFile::TraceRecord(uint32_t recno, uint64_t loads) const {
    for (const auto& [made, movedTo] : moves_) {
        if (made <= loads) continue;
        if (made != loads + 1 || recno >= movedTo.size()) return kRowNotTold;
        if (movedTo[recno] < 0) return movedTo[recno];
        recno = static_cast<uint32_t>(movedTo[recno]);
        ++loads;
    }
    return loads == loads_ ? int64_t{recno} : kRowNotTold;
}

std::optional<uint32_t> DbfFile::RecordAfterLoad(uint32_t recno, uint64_t loads) const {
    const int64_t now = TraceRecord(recno, loads);
    if (now < 0) return std::nullopt;
    return static_cast<uint32_t>(now);
}

bool DbfFile::RecordWentAfterLoad(uint32_t recno, uint64_t loads) const {
    return TraceRecord(recno, loads) == kRowWent;
}

void DbfFile::RememberDiskState() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return;
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    size_ = static_cast<uint64_t>(st.st_size);
    mtimeNs_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

DbfDiskLook DbfFile::DiskLook() const {
    return {device_, inode_, size_, mtimeNs_};
}

void DbfFile::Written() {
    ++version_;
    WrittenInPart();
}

void DbfFile::WrittenInPart() {
    RememberDiskState();
    if (mark_) DbfMarkWritten(*mark_, DiskLook());
}

DbfRows DbfFile::Rows() const {
    return {image_.data() + layout_.headerLength, layout_.recordCount, layout_.recordLength};
}

void DbfFile::RebuildTags() {
    const DbfRows rows = Rows();
    liveCount_ = 0;
    for (uint32_t r = 0; r < rows.count; ++r)
        if (!rows.Deleted(r)) ++liveCount_;
    std::vector<std::unique_ptr<DbfTag>> rebuilt;
    for (auto& tag : tags_) {
        // A tag whose expression no longer fits the columns (the file was rebuilt with
        // another structure) is dropped; its owner adds it again when it asks for it.
        Result<std::unique_ptr<DbfTag>> made = DbfTag::Make(tag->Name(), tag->Expression(), layout_, label_);
        if (!made.ok()) continue;
        made.value()->Build(rows);
        rebuilt.push_back(std::move(made.value()));
    }
    tags_ = std::move(rebuilt);
    ++version_;
}

Status DbfFile::Reload() {
    if (fd_ < 0) return {};
    // The path may name another file now (a rebuilt table renamed into place).
    struct stat st {};
    if (!path_.empty() && ::stat(path_.c_str(), &st) == 0 &&
        (static_cast<uint64_t>(st.st_ino) != inode_ || static_cast<uint64_t>(st.st_dev) != device_)) {
        // Opened as a first open would open it: every handle on the path goes with this
        // object to the new file, also to one that can only be read.
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        const bool writable = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Fail("не може да се отвори", errno);
        Unregister();
        ::close(fd_);
        fd_ = fd;
        writable_ = writable;
        // A write under way goes on under the lock of the file that is the table now.
        if (lockDepth_ > 0) {
            if (Status relocked = LockFd(LOCK_EX); !relocked.ok()) {
                lockDepth_ = 0;
                return relocked;
            }
        }
        Status loaded = Load();
        if (!loaded.ok()) {
            // The new file cannot be read yet (another program may still be writing it). It
            // is the file held now: keep it under its own identity, never the replaced one's
            // (the system gives that number to the next new file), and read it at the next
            // look, since the rows held are still the old file's.
            RememberDiskState();
            size_ = std::numeric_limits<uint64_t>::max();
        }
        // Take the new file's entry unless another DbfFile holds it already.
        auto it = Registry().find({device_, inode_});
        if (it == Registry().end() || it->second.expired()) Register();
        return loaded;
    }
    return Load();
}

Status DbfFile::RefreshIfChanged() {
    if (fd_ < 0 || path_.empty()) return {};
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return {}; // removed: keep what we hold
    const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (static_cast<uint64_t>(st.st_ino) == inode_ && static_cast<uint64_t>(st.st_dev) == device_ &&
        static_cast<uint64_t>(st.st_size) == size_ && mtime == mtimeNs_)
        return {};
    return Reload();
}

// ---- tags ------------------------------------------------------------------------------

DbfTag* DbfFile::FindTag(std::string_view name) const {
    for (const auto& tag : tags_)
        if (DbfSameName(tag->Name(), name)) return tag.get();
    return nullptr;
}

Result<DbfTag*> DbfFile::AddTag(std::string name, std::string expression) {
    Result<std::unique_ptr<DbfTag>> made = DbfTag::Make(std::move(name), std::move(expression), layout_, label_);
    if (!made.ok()) return made.status();
    made.value()->Build(Rows());
    DbfTag* tag = made.value().get();
    for (auto& existing : tags_)
        if (DbfSameName(existing->Name(), tag->Name())) {
            existing = std::move(made.value());
            ++version_;
            return tag;
        }
    tags_.push_back(std::move(made.value()));
    return tag;
}

// ---- writes ----------------------------------------------------------------------------

Status DbfFile::StructureChanged() const {
    return DbfError(kDbfErrState, "Таблица " + label_ +
                                      ": структурата на таблицата е променена от друга програма; записът не е записан");
}

Status DbfFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("не може да се запише", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    return {};
}

// ---- the write lock ----------------------------------------------------------------------

Status DbfFile::LockFd(int how) {
    // Waits in short steps, so that a program that holds the table for long is told of.
    for (int waited = 0;; waited += 10) {
        if (::flock(fd_, how | LOCK_NB) == 0) return {};
        if (errno == EINTR) continue;
        // A file system without locks: the table is used as it always was, unlocked.
        if (errno != EWOULDBLOCK) return {};
        if (waited >= DbfLockWaitMs)
            return DbfError(kDbfErrIo, "Таблица " + label_ + ": друга програма пише в нея твърде дълго; " +
                                           (how == LOCK_SH ? "таблицата не е прочетена" : "промяната не е записана"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Status DbfFile::Lock() {
    if (fd_ < 0 || !writable_) return {};
    if (lockDepth_ == 0) {
        Status st = LockFd(LOCK_EX);
        if (!st.ok()) return st;
    }
    ++lockDepth_;
    return {};
}

void DbfFile::Unlock() {
    if (lockDepth_ == 0) return;
    if (--lockDepth_ == 0 && fd_ >= 0) ::flock(fd_, LOCK_UN);
}

Status DbfFile::SyncUnderLock(std::optional<uint32_t> row) {
    Status st = RefreshIfChanged();
    if (!st.ok()) return st;
    // Another program's write in the same tick as ours leaves size and time alike: the
    // record count and the row are read from the file itself.
    uint8_t count[4] = {};
    if (::pread(fd_, count, sizeof count, 4) != ssize_t(sizeof count)) return Fail("не може да се прочете", errno);
    const uint32_t onDisk =
        uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
    if (onDisk != layout_.recordCount) return Reload();
    if (!row || *row >= layout_.recordCount) return {};
    const uint64_t at = layout_.headerLength + uint64_t(*row) * layout_.recordLength;
    std::vector<uint8_t> bytes(layout_.recordLength);
    if (::pread(fd_, bytes.data(), bytes.size(), off_t(at)) != ssize_t(bytes.size()))
        return Fail("не може да се прочете", errno);
    if (std::memcmp(bytes.data(), &image_[at], bytes.size()) == 0) return {};
    st = Reload();
    if (!st.ok()) return st;
    return DbfError(kDbfErrState, "Таблица " + label_ + ": записът " + std::to_string(*row + 1) +
                                      " е променен от друга програма; промяната не е записана");
}

Status DbfFile::PrepareWrite(std::optional<uint32_t> row) {
    if (fd_ < 0 || !writable_) return DbfError(kDbfErrReadOnly, "Таблица " + label_ + " е само за четене");
    if (!layout_.writable) return DbfError(kDbfErrReadOnly, "Таблица " + label_ + " има полета, които не се записват");
    const uint64_t structure = structureVersion_;
    Status st = SyncUnderLock(row);
    if (!st.ok()) return st;
    if (structureVersion_ != structure) return StructureChanged();
    // Another program put a file in place that can only be read.
    if (!writable_) return DbfError(kDbfErrReadOnly, "Таблица " + label_ + " е само за четене");
    // A file that another program removed (or renamed away) still takes writes through our
    // descriptor, but nothing can open them again.
    struct stat onDisk {};
    if (!path_.empty() && ::stat(path_.c_str(), &onDisk) != 0 && errno == ENOENT)
        return DbfError(kDbfErrIo, "Таблица " + label_ +
                                       ": файлът е изтрит или преместен от друга програма; промяната не е записана");
    if (layout_.productionIndex != 0) {
        const uint8_t zero = 0;
        st = WriteAt(28, &zero, 1);
        if (!st.ok()) return st;
        layout_.productionIndex = 0;
        image_[28] = 0;
        RemoveTableFile(fs::path(path_).replace_extension(".mdx"));
    }
    return {};
}

Status DbfFile::WriteHeaderCounts(uint32_t count) {
    const DbfDate today = DbfToday();
    uint8_t bytes[7] = {static_cast<uint8_t>(today.year - 1900), static_cast<uint8_t>(today.month),
                        static_cast<uint8_t>(today.day),         static_cast<uint8_t>(count),
                        static_cast<uint8_t>(count >> 8),        static_cast<uint8_t>(count >> 16),
                        static_cast<uint8_t>(count >> 24)};
    Status st = WriteAt(1, bytes, sizeof bytes);
    if (!st.ok()) return st;
    std::memcpy(&image_[1], bytes, sizeof bytes);
    layout_.lastUpdate = today;
    dateWritten_ = true;
    return {};
}

Result<uint32_t> DbfFile::Append(const uint8_t* record) {
    Status st = AppendMany(record, 1);
    if (!st.ok()) return st;
    return layout_.recordCount - 1;
}

Status DbfFile::AppendMany(const uint8_t* records, uint32_t count) {
    const DbfWriteLock lock(*this);
    if (!lock.status().ok()) return lock.status();
    Status st = PrepareWrite();
    if (!st.ok()) return st;
    if (count == 0) return {};
    const uint64_t length = layout_.recordLength;
    if (static_cast<uint64_t>(layout_.recordCount) + count > 0xFFFFFFFFu)
        return DbfError(kDbfErrValue, "Таблица " + label_ + ": твърде много записи");
    const uint64_t at = layout_.headerLength + static_cast<uint64_t>(layout_.recordCount) * length;
    std::vector<uint8_t> block(records, records + count * length);
    block.push_back(0x1A);
    st = WriteAt(at, block.data(), block.size());
    if (st.ok()) st = WriteHeaderCounts(layout_.recordCount + count);
    if (!st.ok()) {
        // Leave the file as it was: the header still counts the old rows, and what was
        // written past them is cut off again.
        if (::ftruncate(fd_, static_cast<off_t>(at)) == 0) {
            const uint8_t eof = 0x1A;
            (void)WriteAt(at, &eof, 1);
        }
        WrittenInPart();
        return st;
    }
    const uint32_t first = layout_.recordCount;
    for (uint32_t r = 0; r < count; ++r)
        ForgetRemoved(records + r * length);
    image_.insert(image_.end(), records, records + count * length);
    layout_.recordCount += count;
    const DbfRows rows = Rows();
    for (uint32_t r = first; r < layout_.recordCount; ++r)
        if (!rows.Deleted(r)) ++liveCount_;
    // A few rows go into the tags one by one; many at once are cheaper to sort afresh.
    const bool rebuild = count > 64 && count > first / 16;
    for (auto& tag : tags_) {
        if (rebuild) {
            tag->Build(rows);
            continue;
        }
        for (uint32_t r = first; r < layout_.recordCount; ++r)
            tag->Insert(rows, r);
    }
    Written();
    return {};
}

Status DbfFile::Update(uint32_t recno, const uint8_t* record) {
    const DbfWriteLock lock(*this);
    if (!lock.status().ok()) return lock.status();
    Status st = PrepareWrite(recno);
    if (!st.ok()) return st;
    const DbfRows rows = Rows();
    if (recno >= rows.count || rows.Deleted(recno))
        return DbfError(kDbfErrNoRecord, "Таблица " + label_ + ": записът " + std::to_string(recno + 1) + " липсва");
    const uint64_t at = layout_.headerLength + static_cast<uint64_t>(recno) * layout_.recordLength;
    st = WriteAt(at, record, layout_.recordLength);
    if (!st.ok()) {
        WrittenInPart();
        return st;
    }
    for (auto& tag : tags_)
        tag->Remove(rows, recno);
    std::memcpy(&image_[at], record, layout_.recordLength);
    ForgetRemoved(record);
    for (auto& tag : tags_)
        tag->Insert(rows, recno);
    if (!dateWritten_) (void)WriteHeaderCounts(layout_.recordCount);
    Written();
    return {};
}

Status DbfFile::Delete(uint32_t recno) {
    const DbfWriteLock lock(*this);
    if (!lock.status().ok()) return lock.status();
    Status st = PrepareWrite(recno);
    if (!st.ok()) return st;
    const DbfRows rows = Rows();
    if (recno >= rows.count)
        return DbfError(kDbfErrNoRecord, "Таблица " + label_ + ": записът " + std::to_string(recno + 1) + " липсва");
    if (rows.Deleted(recno)) return {};
    const uint64_t at = layout_.headerLength + static_cast<uint64_t>(recno) * layout_.recordLength;
    const uint8_t flag = '*';
    st = WriteAt(at, &flag, 1);
    if (!st.ok()) {
        WrittenInPart();
        return st;
    }
    for (auto& tag : tags_)
        tag->Remove(rows, recno);
    image_[at] = flag;
    --liveCount_;
    if (!dateWritten_) (void)WriteHeaderCounts(layout_.recordCount);
    Written();
    return {};
}

Status DbfFile::Zap() {
    const DbfWriteLock lock(*this);
    if (!lock.status().ok()) return lock.status();
    Status st = PrepareWrite();
    if (!st.ok()) return st;
    // The header first: once it counts no rows, cutting the file cannot lose a counted row.
    st = WriteHeaderCounts(0);
    if (!st.ok()) {
        WrittenInPart();
        return st;
    }
    const uint8_t eof = 0x1A;
    if (::ftruncate(fd_, layout_.headerLength) != 0 || !WriteAt(layout_.headerLength, &eof, 1).ok()) {
        Status failed = Fail("не може да се съкрати", errno);
        layout_.recordCount = 0;
        image_.resize(layout_.headerLength);
        RebuildTags();
        Written();
        return failed;
    }
    layout_.recordCount = 0;
    image_.resize(layout_.headerLength);
    RebuildTags();
    Written();
    return {};
}

Status DbfFile::SetHeaderByte(int offset, uint8_t value) {
    if (offset != 28 && offset != 29)
        return DbfError(kDbfErrValue, "Заглавен байт " + std::to_string(offset) + " не се променя");
    if (fd_ < 0 || !writable_) return DbfError(kDbfErrReadOnly, "Таблица " + label_ + " е само за четене");
    const DbfWriteLock lock(*this);
    if (!lock.status().ok()) return lock.status();
    Status st = WriteAt(static_cast<uint64_t>(offset), &value, 1);
    if (!st.ok()) return st;
    image_[static_cast<size_t>(offset)] = value;
    if (offset == 28)
        layout_.productionIndex = value;
    else
        layout_.languageDriver = value;
    Written();
    return {};
}

} // namespace qm
