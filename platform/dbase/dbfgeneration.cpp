#include "platform/dbase/dbfgeneration.h"

#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfpath.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace qm {

namespace {

uint64_t NextGeneration() {
    static uint64_t last = 0;
    return ++last;
}

// The name a path is known by: absolute, without "." and "..", ASCII letters in lower case.
std::string KeyOf(const fs::path& path) {
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    if (ec) whole = path;
    std::string key = whole.lexically_normal().string();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

// Never destroyed: table objects held by globals may close their files after the end of
// main. The marks themselves never move (each has its own allocation).
std::unordered_map<std::string, std::unique_ptr<DbfFileMark>>& Marks() {
    static auto* marks = new std::unordered_map<std::string, std::unique_ptr<DbfFileMark>>();
    return *marks;
}

} // namespace

DbfFileMark& DbfMarkOf(const fs::path& path) {
    std::unique_ptr<DbfFileMark>& slot = Marks()[KeyOf(path)];
    if (!slot) {
        slot = std::make_unique<DbfFileMark>();
        slot->generation = NextGeneration();
    }
    return *slot;
}

const uint64_t& DbfGeneration(const fs::path& path) {
    return DbfMarkOf(path).generation;
}

void DbfMarkWritten(DbfFileMark& mark, const DbfDiskLook& look) {
    mark.generation = NextGeneration();
    mark.seen = true;
    mark.look = look;
}

void DbfMarkRead(DbfFileMark& mark, const DbfDiskLook& look) {
    if (mark.seen && mark.look != look) mark.generation = NextGeneration();
    mark.seen = true;
    mark.look = look;
}

void DbfNoteReplaced(const fs::path& path) {
    DbfFileMark& mark = DbfMarkOf(path);
    mark.generation = NextGeneration();
    mark.seen = DbfLookOf(path, mark.look);
    mark.replacedHere = true;
}

bool DbfLookOf(const fs::path& path, DbfDiskLook& look) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    look.device = static_cast<uint64_t>(st.st_dev);
    look.inode = static_cast<uint64_t>(st.st_ino);
    look.size = static_cast<uint64_t>(st.st_size);
    look.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

void DbfLookAtDisk(const fs::path& path) {
    DbfFileMark& mark = DbfMarkOf(path);
    // A file held open is read again by its handles (also when another file was put in its
    // place), which marks it read.
    if (std::shared_ptr<DbfFile> held = mark.holder.lock()) {
        (void)held->RefreshIfChanged();
        return;
    }
    // The file answers to its name in any case, as the program finds tables: a lookup named
    // "ngs" reads "NGS.DBF".
    DbfDiskLook look;
    bool there = DbfLookOf(path, look);
    if (!there)
        if (const std::optional<fs::path> found = FindTableFile(path)) there = DbfLookOf(*found, look);
    if (!there) {
        // A file never seen is remembered as missing (a look of zeros, which no file has), so
        // that one put there later, copied in or made by another program, moves the
        // generation. A file that goes away leaves what was read of it as it is.
        if (!mark.seen) {
            mark.seen = true;
            mark.look = DbfDiskLook{};
        }
        return;
    }
    DbfMarkRead(mark, look);
}

} // namespace qm
