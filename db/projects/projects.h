// The project register of the program folder: "projects.dbf", one row per forest
// management project the program has seen (keyed by the enterprise code and the map file's
// path relative to the data folder, upper case; the id is the highest id + 1), and
// "cadloc.dbf", the land territories whose cadastral maps belong to each project.
// Texts are Windows-1251; dates are "dd.mm.yyyy" texts, empty for none.
#pragma once

#include "db/tables/columnmap.h"
#include "db/tables/dbfile.h"

#include "core/baseobject.h"
#include "core/collection.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qm {

std::span<const tdefrec> ProjectsFieldList(); // 11 columns
std::span<const tdefrec> CadlocFieldList();   // 6 columns

struct tproject {
    int32_t projid = 0;
    std::string gs; // at most 2 characters
    int32_t god = 0;
    std::string firma;
    std::string path;   // relative to the data folder, upper case
    int32_t status = 0; // 0 tested, 1 accepted, 2 working
    std::string testdate, apprin, zemdata;
    std::string gsime;
    int32_t cs = 0; // coordinate system; -1 undefined

    // Those fields set; status 0, the dates and gsime empty, cs 0.
    void Init(int32_t id, std::string_view code, int32_t year, std::string_view firm, std::string_view mapPath);
};

class tcadloc : public tbaseobject {
public:
    int32_t projid = 0;
    std::string eknm; // at most 5 characters
    bool visible = true;
    std::string source; // the territory's cadastral map, relative to the data folder
    std::string datein;

    // Those fields set; visible; datein today.
    void Init(int32_t id, std::string_view ekatte, std::string_view sourcePath);
};

class tprojectsdbfile : public tdbfile {
public:
    static constexpr int kColumnCount = 11;

    // The table ProgramFolder + "projects" with the tags "projid", "gs", "god".
    void Init(const std::string& programFolder);

    // The project of the enterprise code and the path (upper-cased); not registered: the
    // record is Init(0, gs, 1900, "", path) and the answer false.
    bool FindProject(std::string_view gs, std::string_view path, tproject& rec);
    // Writes the record under (gs, path): an existing project keeps its id, a new one gets
    // the highest id + 1. The record's projid is set.
    void PutProject(std::string_view gs, std::string_view path, tproject& rec);
    // The territories of the project: false when it is not registered or has none.
    bool GetProjectCadlocs(std::string_view gs, std::string_view path, std::unique_ptr<tcollection>& list);
    // The highest PROJID; 0 for an empty register.
    int32_t MaxProjectId();

    bool CreateFile() override;
    void CheckStructure() override;
    void BindFields() override;

private:
    bool LocateProject(std::string_view gs, const std::string& upperPath);
    void ReadRow(tproject& rec);
    Status WriteRow(const tproject& rec);
    tboundcolumns<tproject> columns_;
};

class tcadlocdbfile : public tdbfile {
public:
    static constexpr int kColumnCount = 6;

    // The table ProgramFolder + "cadloc" with the tags "projid", "eknm".
    void Init(const std::string& programFolder);

    // The rows of the project, in index order, into a new list the caller owns (capacity 2,
    // growth 2); false, the list left as it was, when the project has none.
    bool ListByProject(int32_t projid, std::unique_ptr<tcollection>& list);
    bool FindCadloc(int32_t projid, std::string_view eknm, tcadloc& rec);
    // Writes the record under its own projid and eknm, appending the row when new.
    void PutCadloc(int32_t projid, std::string_view eknm, const tcadloc& rec);

    bool CreateFile() override;
    // Rebuilt when it has other than 6 columns, and when VISIBLE is not a logical column.
    void CheckStructure() override;
    void BindFields() override;

private:
    bool LocatePair(int32_t projid, std::string_view eknm);
    void ReadRow(tcadloc& rec);
    tboundcolumns<tcadloc> columns_;
};

// The two register tables of the program, made by MakeProjectTables after the database
// start-up and kept for the run. None before.
extern tprojectsdbfile* ProjectsTable;
extern tcadlocdbfile* CadlocTable;
void MakeProjectTables(const std::string& programFolder);
void FreeProjectTables();
// The write generation of the projects register after a look at its file (0 without the
// table): a copy of a register row compares it before use.
uint64_t ProjectsRegisterGeneration();

// A map file's path as the register and the map files keep it: relative to the data folder
// when it lies inside it, Windows-1251, folders separated by "\\".
std::string RegisterPath(const std::string& path);

} // namespace qm
