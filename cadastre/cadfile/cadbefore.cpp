#include "cadastre/cadfile/cadbefore.h"

#include "core/codepage.h"
#include "db/cadastre/cadtables.h"
#include "db/projects/tablesnapshot.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/zeml.h"

namespace qm {

tcadtablesbefore::tcadtablesbefore() = default;

tcadtablesbefore::~tcadtablesbefore() {
    Keep();
}

Status tcadtablesbefore::Take(const std::string& folder, const std::string& ekatte) {
    std::unique_ptr<ttablesnapshot>& slot = kept_[folder + ekatte];
    if (slot) return {};
    auto snapshot = std::make_unique<ttablesnapshot>();
    if (Status taken = snapshot->TakeOnly(folder, TerritoryTableFiles(ekatte)); !taken.ok()) {
        kept_.erase(folder + ekatte);
        return taken;
    }
    slot = std::move(snapshot);
    return {};
}

Status tcadtablesbefore::Restore(tafilec* doc) {
    if (doc)
        for (tbaseobject* item : doc->Zemls->Items())
            static_cast<tzeml*>(item)->Tables.Free();
    Status result;
    for (auto& [key, snapshot] : kept_)
        if (Status back = snapshot->Restore(); !back.ok() && result.ok()) result = std::move(back);
    kept_.clear();
    return result;
}

void tcadtablesbefore::Keep() {
    for (auto& [key, snapshot] : kept_)
        snapshot->Discard();
    kept_.clear();
}

std::string TablesBackText(const Status& restored) {
    return restored.ok() ? W1251(". Таблиците на землището са оставени, както бяха преди четенето.")
                         : ". " + restored.message();
}

} // namespace qm
