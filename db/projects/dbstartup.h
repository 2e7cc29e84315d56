// The database start-up that runs once before any window opens: the register tables
// "projects.dbf" and "cadloc.dbf" are created in the program folder when missing and
// brought to their current structure, the open-table cache is made, every table of the
// program folder is opened once so that it carries the Bulgarian language driver and its
// index tags, and the two register table objects of the program are made.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>

namespace qm {

class T_dmCadData;

// The program's cadastre data module: made by StartDatabase, freed by StopDatabase. It
// points at no territory until a cadastre window points it (T_dmCadData::SetDirEknm).
extern std::unique_ptr<T_dmCadData> _dmCadData;

// One table of the program folder: its name without extension and up to three index
// expressions (each also the tag's name; an empty one adds no tag).
struct tprogramtabledef {
    const char* name;
    std::array<const char*, 3> tags;
};

// The 100 entries, in order. Names that occur twice are visited twice; the second visit of
// "projects" adds the tag GSIME.
std::span<const tprogramtabledef> ProgramTableDefs();

// Runs the start-up on the program folder (a file-system path with a trailing '/'), which
// becomes Engine().ProgramFolder; sets Engine().DateFormatText. A table that cannot be
// opened stays closed and is skipped; the register tables are made whatever happens.
void DatabaseStartup(const std::string& programFolder);

// Undoes the start-up: frees the register table objects, the lookup tables and the
// open-table cache (closing every table it holds).
void DatabaseShutdown();

// DatabaseStartup on the program folder, then the nomenclature data module `_dmNom`
// (db/codes/dmnom.h), opened there, and the cadastre data module `_dmCadData`.
void StartDatabase(const std::string& programFolder);
// Frees the modules and undoes the start-up.
void StopDatabase();

// StartDatabase for the life of the object, StopDatabase at its end: the program's main
// holds one while its windows live.
class DatabaseSession {
public:
    explicit DatabaseSession(const std::string& programFolder) { StartDatabase(programFolder); }
    ~DatabaseSession() { StopDatabase(); }
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;
};

} // namespace qm
