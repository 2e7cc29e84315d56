#include "cadastre/cadfile/cadbefore.h"

#include "core/codepage.h"
#include "db/cadastre/cadtables.h"
#include "db/projects/projectswap.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"
#include "platform/dbase/dbffolderlock.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// A folder given with its separator, or empty for the working folder.
std::string FolderOnly(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

// The folder's full name, to compare: a document names its folder in full.
std::filesystem::path FullFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(FolderOnly(folder), ec).lexically_normal();
    if (!full.has_filename()) full = full.parent_path();
    return full;
}

} // namespace

std::vector<std::string> CadReadingTables(const std::string& ekatte) {
    std::vector<std::string> tables = TerritoryTableFiles(ekatte);
    // The documents and addresses of the file while it is read (db/cadastre/cadimport.h).
    tables.push_back("T" + ekatte + "_0.DBF");
    tables.push_back("T" + ekatte + "_.DBF");
    return tables;
}

tcadtablesbefore::tcadtablesbefore() = default;

tcadtablesbefore::~tcadtablesbefore() {
    if (Taken()) (void)Restore(nullptr);
}

bool tcadtablesbefore::Taken() const {
    return swap_ && swap_->Active();
}

bool tcadtablesbefore::Keeps(const std::string& folder, const std::string& ekatte) const {
    return Taken() && FullFolder(folder) == FullFolder(folder_) &&
           std::find(territories_.begin(), territories_.end(), ekatte) != territories_.end();
}

Status tcadtablesbefore::Begin(const std::string& folder, const std::string& source,
                               const std::vector<std::string>& territories, const std::vector<std::string>& files) {
    assert(!Taken() && "a reading keeps its folder once");
    // Another program that holds the folder would have its changes put back, or lose ours.
    Result<std::shared_ptr<DbfFolderLock>> held = DbfFolderLock::Take(FolderOnly(folder));
    if (!held.ok() && held.status().code() == kDbfErrFolderHeld) return held.status();
    // What an earlier reading or import left unfinished is acted on before its record is
    // replaced by this one.
    RecoverProjectFolder(FolderOnly(folder));
    tswapplan plan;
    plan.Source = source;
    plan.AllTables = false;
    plan.Territories = territories;
    for (const std::string& code : territories)
        for (std::string& table : CadReadingTables(code))
            plan.Files.push_back(std::move(table));
    plan.Files.insert(plan.Files.end(), files.begin(), files.end());
    auto swap = std::make_unique<tprojectswap>();
    if (Status begun = swap->Begin(FolderOnly(folder), plan); !begun.ok()) return begun;
    folder_ = folder;
    territories_ = territories;
    swap_ = std::move(swap);
    if (held.ok()) lock_ = std::move(held.value());
    return {};
}

Status tcadtablesbefore::Restore(tafilec* doc) {
    if (doc)
        for (tbaseobject* item : doc->Zemls->Items())
            static_cast<tzeml*>(item)->Tables.Free();
    Status result;
    if (swap_) result = swap_->Undo();
    swap_.reset();
    territories_.clear();
    lock_.reset();
    return result;
}

Status tcadtablesbefore::Keep(tafilec* doc) {
    if (!swap_) return {};
    const Status kept = swap_->Commit();
    if (!kept.ok()) {
        const Status back = Restore(doc);
        return Status(kept.code(), kept.message() + TablesBackText(back));
    }
    swap_.reset();
    territories_.clear();
    lock_.reset();
    return {};
}

std::string TablesBackText(const Status& restored) {
    return restored.ok() ? W1251(". Таблиците на землището са оставени, както бяха преди четенето.")
                         : ". " + restored.message();
}

} // namespace qm
