// Write generations of table files: one number per table file that moves on with every
// write to the file by this process (append, update, delete, zap, a header byte, a file
// made, renamed or removed by the whole-table operations) and whenever the file is found
// otherwise than this process last saw it (another program wrote it, or a copy was put in
// its place). The numbers come from one count for the whole process, so a generation names
// one state of one file: a value kept from another file, or from before a file was closed
// and opened again, never equals the present one by chance.
//
// A copy of stored state (an area kept in a map element, a looked-up name, a picture of
// labels) keeps the generation it was read at and compares it before use: whoever wrote
// the file, through a table handle, SQL or a whole-table operation, the next use reads
// again. The compare is one integer load: the generation of a path stays at the same
// address for the life of the process, so a table object resolves it once.
//
// Files are named by their path; the name is compared without regard to ASCII case, as the
// program finds tables ("ABPO.DBF" is "abpo.dbf"). Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace qm {

class DbfFile;
struct DbfRowsAtClose;

// How a file looked on disk: its identity, size and modification time.
struct DbfDiskLook {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const DbfDiskLook&) const = default;
};

// What the process knows of one table file.
struct DbfFileMark {
    uint64_t generation = 0; // never 0 once made
    bool seen = false;       // look holds the file as this process last read, wrote or missed it
    DbfDiskLook look;
    std::weak_ptr<DbfFile> holder; // the engine's copy of the file, while one is open
    // This process put the file in place itself (DbfNoteReplaced) and its copy has not read
    // it since: the rows that reading finds gone are not another program's doing.
    bool replacedHere = false;
    // The keys of the live rows as the last copy of the file held them when it closed, for
    // the next copy to tell the rows another program removed meanwhile (DbfFile).
    std::shared_ptr<const DbfRowsAtClose> rowsAtClose;
};

// The mark of the table file at the path, made on first use (with a fresh generation) and
// kept at the same address for the life of the process.
DbfFileMark& DbfMarkOf(const std::filesystem::path& path);

// The generation of the file at the path (the mark's, by reference: a caller may keep the
// address and read it later).
const uint64_t& DbfGeneration(const std::filesystem::path& path);

// This process wrote the file: its generation moves on, and the look after the write is
// what the process saw last.
void DbfMarkWritten(DbfFileMark& mark, const DbfDiskLook& look);
// This process read the file as it looks now: when it looked otherwise before (another
// program, or a copy put in its place), the generation moves on.
void DbfMarkRead(DbfFileMark& mark, const DbfDiskLook& look);
// A whole-table operation made, replaced, renamed or removed the file at the path.
void DbfNoteReplaced(const std::filesystem::path& path);

// Compares the file at the path with what the process saw of it last (one stat, and a
// reading of the file by the handles holding it when it changed), so that another
// program's writes move the generation too. For callers that keep copies across a long
// time (a map drawn again). A file not there is remembered as missing when it was never
// seen, so that its coming moves the generation; one that went away changes nothing.
void DbfLookAtDisk(const std::filesystem::path& path);

// The look of the file at the path now; false when it cannot be read.
bool DbfLookOf(const std::filesystem::path& path, DbfDiskLook& look);

} // namespace qm
