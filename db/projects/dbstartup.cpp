/*
 * Brings the program's tables and data modules up in a fixed order and takes them down again.
 * StartDatabase first runs DatabaseStartup, which creates missing register tables, makes the
 * cache, opens the listed tables one after another and makes the register objects; only then does
 * it build the two modules. StopDatabase frees the modules first and then the tables and the cache
 * beneath them. The modules are globals, so the rest of the program reaches them only between
 * these two calls.
 */
#include "db/projects/dbstartup.h"

#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"

#include "db/codes/lookups.h"
#include "db/projects/projects.h"
#include "db/tables/dbfcache.h"
#include "db/tables/dbfile.h"

#include "platform/dbase/dbfpath.h"

#include "core/engine.h"

#include <iterator>

namespace qm {

// The header only forward-declares T_dmCadData; the full type included here is what the unique_ptr
// needs in order to delete the object.
std::unique_ptr<T_dmCadData> _dmCadData;

namespace {

// An entry has room for three tags, so a table that needs a fourth takes a second entry, as
// "projects" does for GSIME. Some names repeat with the same tags and are simply opened again. The
// walk follows the order written here.
const tprogramtabledef kProgramTableDefs[] = {
    {"nbog", {"NAME", "BOG", ""}},
    {"ncelza", {"CEL", "NAME", ""}},
    {"ndepth", {"DEPTH", "NAME", ""}},
    {"ndens", {"DENSITY", "NAME", ""}},
    {"ndv", {"DV", "NAME", ""}},
    {"nerozia", {"EROZIA", "NAME", ""}},
    {"netajdv", {"ETAJ", "NAME", ""}},
    {"ngs", {"GS", "IME", ""}},
    {"nizl", {"IZL", "NAME", ""}},
    {"nkamen", {"KAMEN", "NAME", ""}},
    {"nklas", {"KLAS", "NAME", ""}},
    {"nmehsast", {"SASTAV", "NAME", ""}},
    {"nmesto", {"MESTORASTE", "NAME", ""}},
    {"noblast", {"OBLAST", "NAME", ""}},
    {"nobl", {"OBL", "IME", ""}},
    {"nobs", {"OBS", "IME", ""}},
    {"noss", {"OSS", "NAME", ""}},
    {"npasha", {"PASHA", "NAME", ""}},
    {"npo", {"PO", "NAME", ""}},
    {"npochva", {"POCHVA", "NAME", ""}},
    {"npodpo", {"PODPOAS", "NAME", ""}},
    {"npodpoas", {"PODPOAS", "", ""}},
    {"npop", {"OP", "NAME", ""}},
    {"npovredi", {"POVREDI", "NAME", "CKOD"}},
    {"nppod", {"NAME", "PODG", ""}},
    {"npred", {"PRED", "NAME", ""}},
    {"nproiz", {"PROIZ", "NAME", ""}},
    {"nrdg", {"RDG", "IME", ""}},
    {"nrelef", {"RELEF", "NAME", ""}},
    {"nsech", {"SECH", "NAME", ""}},
    {"nsast", {"SAST", "NAME", ""}},
    {"nsmes", {"SMES", "NAME", ""}},
    {"nstcel", {"STCEL", "NAME", ""}},
    {"nstroej", {"STROEJ", "NAME", ""}},
    {"ntl", {"TL", "", ""}},
    {"nvg", {"VG", "NAME", ""}},
    {"nvidero", {"EROZIA", "NAME", ""}},
    {"nvl", {"VLAGA", "NAME", ""}},
    {"nvo", {"VO", "NAME", ""}},
    {"nvp", {"VP", "NAME", ""}},
    {"nvs", {"VS", "NAME", ""}},
    {"nvt", {"VT", "NAME", ""}},
    {"nzapas", {"ZAPAS", "NAME", ""}},
    {"nzeml", {"EKNM", "IME", "obs"}},
    {"nmestoob", {"MESTOOB", "NAME", ""}},
    {"projects", {"PROJID", "GS", "GOD"}},
    {"projects", {"GSIME", "", ""}},
    {"cadloc", {"PROJID", "NAME", "EKNM"}},
    {"nreg", {"REG", "NAME", ""}},
    {"nrese", {"RESE", "TEXT", ""}},
    {"nstr", {"KODSTR", "NAME", ""}},
    {"nzem", {"NOMER", "NAME", ""}},
    {"nzakon", {"NWG", "NAME", ""}},
    {"nza", {"N1", "NAME", ""}},
    {"nvtnew", {"VT", "NAME", ""}},
    {"nvt", {"VT", "NAME", ""}},
    {"nvs", {"VS", "NAME", ""}},
    {"nvpr", {"VPR", "NAME", ""}},
    {"nvp", {"VP", "NAME", ""}},
    {"nvidz", {"VIDZ", "NAME", ""}},
    {"nvids", {"VIDS", "NAME", ""}},
    {"nvidn", {"VIDNAST", "NAME", ""}},
    {"nvg", {"VG", "NAME", ""}},
    {"ntyp", {"TYP", "NAME", ""}},
    {"ntabk2", {"VIS", "NAME", ""}},
    {"ntabk1", {"IZLOG", "NAME", ""}},
    {"ntabk3", {"RAZP", "NAME", ""}},
    {"ntabk4", {"K4", "", ""}},
    {"ntable1", {"CONST", "", ""}},
    {"ntable2", {"KAT", "", ""}},
    {"nconst", {"CONST", "NAME", ""}},
    {"ndok", {"NAME", "VIDDOK", ""}},
    {"ndv", {"DV", "NAME", ""}},
    {"nfpnew", {"FUNCP", "NAME", ""}},
    {"nfunc", {"FUNCP", "FUNCPNEW", "NAME"}},
    {"ngs", {"GS", "IME", ""}},
    {"ni", {"IME", "NOMUL", "VID"}},
    {"nkvart", {"IME", "RAJON", ""}},
    {"nlegal", {"LEGAL", "NAME", ""}},
    {"nnkpr", {"NKPR", "IME", ""}},
    {"nntpnew", {"NTP", "NAME", ""}},
    {"nntpnn", {"NAME", "TYP", ""}},
    {"nobl", {"OBL", "IME", ""}},
    {"nobs", {"OBS", "IME", ""}},
    {"nopp", {"NOMER", "NAME", ""}},
    {"notr", {"OTR", "", ""}},
    {"noza", {"N1", "NAME", ""}},
    {"nplan", {"PLAN", "NAME", ""}},
    {"npred", {"PRED", "NAME", ""}},
    {"nprid", {"COD", "IME", ""}},
    {"nzeml", {"EKNM", "IME", "OBS"}},
    {"nntp", {"NAME", "NTP", "NTPNEW"}},
    {"nfirmi", {"FIRMNO", "BULSTAT", "PERSON"}},
    {"ntabgr", {"KOD", "NAME", ""}},
    {"nserv", {"COD", "VID", ""}},
    {"nhars", {"VIDS", "NAME", ""}},
    {"ntabkat", {"KOD", "", ""}},
    {"ntabpm", {"KOD", "", ""}},
    {"ngrao", {"EKNM", "NAME", ""}},
    {"NN2K", {"COD", "IME", ""}},
};
// Adding or removing an entry means changing this number too, along with the count given in the
// header.
static_assert(std::size(kProgramTableDefs) == 100);

} // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// copies nothing.
std::span<const tprogramtabledef> ProgramTableDefs() {
    return kProgramTableDefs;
}

void DatabaseStartup(const std::string& programFolder) {
    EngineContext& engine = Engine();
    const char sep = engine.DateSeparator;
    // Starting from a std::string makes each + join text; a plain literal plus a char would be
    // pointer arithmetic. A separator of '.' gives "dd.mm.yyyy".
    engine.DateFormatText = std::string("dd") + sep + "mm" + sep + "yyyy";

    // The register tables are made with their field lists when the folder has none.
    if (!FindTableFile(programFolder + "projects.dbf"))
        CreateDbfTable(programFolder, "projects.dbf", ProjectsFieldList());
    // The folder and the file name are joined without a separator, so programFolder must already
    // end in one.
    if (!FindTableFile(programFolder + "cadloc.dbf")) CreateDbfTable(programFolder, "cadloc.dbf", CadlocFieldList());

    engine.ProgramFolder = programFolder;
    MakeDbfCache();

    // Opening the register once brings an older file to the current structure.
    {
        // The inner block ends this object's life before the loop below opens "projects" again.
        tprojectsdbfile projects;
        projects.Init(programFolder);
    }

    // Every program-folder table once: the language driver and the tags are checked on
    // open. A table that is missing stays closed (a plain table object cannot create it).
    for (const tprogramtabledef& def : kProgramTableDefs) {
        // Empty places are skipped, so "ntl" asks for the single tag TL, while "nfunc" asks for
        // FUNCP, FUNCPNEW and NAME.
        std::vector<std::string> tags;
        for (const char* tag : def.tags)
            if (*tag) tags.emplace_back(tag);
        tdbfile table;
        table.Init(programFolder + def.name, tags);
        // Nothing is kept from this visit: the table object lasts for one turn of the loop, and
        // its outcome is not looked at, so one table that stays closed does not stop the others.
        table.Close();
    }

    // Made last, after the register files exist and have been through the structure and tag checks
    // above.
    MakeProjectTables(programFolder);
}

void DatabaseShutdown() {
    // Runs against the order of the start-up: the objects that use tables go first, and the cache
    // they were opened over goes last.
    FreeProjectTables();
    FreeLookupTables();
    FreeDbfCache();
}

void StartDatabase(const std::string& programFolder) {
    DatabaseStartup(programFolder);
    // _dmNom must be made and opened before the cadastre module, because the last statement here
    // dereferences it to build the nomenclature handed to _dmCadData.
    _dmNom = std::make_unique<T_dmNom>();
    _dmNom->FormCreate(programFolder);
    _dmCadData = T_dmCadData::CreateForTerritory(std::string(), std::string());
    _dmCadData->SetNomenclature(CadNomenclatureOf(*_dmNom));
}

void StopDatabase() {
    // The cadastre module was given a nomenclature built from _dmNom, so it is freed first. Both
    // go before DatabaseShutdown, so that their destructors run while the cache still exists.
    _dmCadData.reset();
    _dmNom.reset();
    DatabaseShutdown();
}

} // namespace qm
