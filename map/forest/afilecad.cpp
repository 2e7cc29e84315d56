// The cadastral maps attached to a forest map document: attaching those the map file and
// the project register list for the map, and finding, showing and removing them by name.
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "db/forest/gs.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/zeml.h"
#include "map/mdichild.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace qm {

std::string tafile::ProjectPath() const {
    return RegisterPath(FileName);
}

tafilec* tafile::AttachCadFile(std::string_view path, bool visible) {
    if (!CadFiles) CadFiles = std::make_unique<tafilecs>();
    auto* set = dynamic_cast<tafilecs*>(CadFiles.get());
    if (!set) return nullptr;
    std::string source = Win1251ToUtf8(path);
    std::replace(source.begin(), source.end(), '\\', '/');
    // The full name, as the set keeps it: the existing file and folders whatever the case the
    // register spells them in.
    std::string name = FindPathNoCase(Engine().DataFolder, source);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    if (!ec) name = full.lexically_normal().string();
    tafilec* attached = nullptr;
    int32_t index = 0;
    if (set->Docs.Search(name, index)) {
        attached = set->Item(index);
    } else {
        auto map = std::make_unique<tafilec>(Owner, tsinglerect{0, 0, 1000, 1000});
        map->FileName = name;
        map->SettingsKnown = false; // until its file is read
        if (!set->Insert(map.get())) return nullptr;
        attached = map.release();
        attached->Forest = this;
        attached->ForestOrigin = [this] { return std::pair{Origin.X, Origin.Y}; };
    }
    attached->Visible = visible ? 1 : 0;
    return attached;
}

std::vector<std::pair<std::string, bool>> tafile::CadFileList() const {
    std::vector<std::pair<std::string, bool>> list;
    const auto* set = dynamic_cast<const tafilecs*>(CadFiles.get());
    if (!set) return list;
    for (int32_t i = 0; i < set->Count(); ++i)
        list.emplace_back(RegisterPath(set->Item(i)->FileName), set->Item(i)->Visible != 0);
    return list;
}

void tafile::FollowProject() {
    if (ProjectFlagGeneration == 0 || !ProjectsTable || !Gs) return;
    if (ProjectsRegisterGeneration() == ProjectFlagGeneration) return;
    tproject row;
    const bool found = ProjectsTable->FindProject(Gs->code, ProjectPath(), row);
    ProjectFlag = found && row.status == 2 ? 1 : 0;
    // A project registered again (deleted, then added by another program) has a new id; the
    // attached maps' rows are kept under it. A deleted one keeps its old id: nothing is found
    // under it.
    if (found) ProjectId = row.projid;
    // Taken after the reading: an open on the way may have found the file changed.
    ProjectFlagGeneration = ProjectsRegisterGeneration();
}

void tafile::OpenCadFiles() {
    if (!ProjectsTable) return;
    std::unique_ptr<tcollection> rows;
    if (!ProjectsTable->GetProjectCadlocs(Gs->code, ProjectPath(), rows) || !rows) return;
    for (tbaseobject* item : rows->Items()) {
        const auto& row = *static_cast<const tcadloc*>(item);
        if (tafilec* map = AttachCadFile(row.source, row.visible)) map->SelectZeml(row.eknm);
    }
}

tafilec* tafile::FindCadFile(std::string_view name) {
    return CadFiles ? CadFiles->Find(name) : nullptr;
}

bool tafile::ShowCadFile(std::string_view name, bool visible) {
    tafilec* map = FindCadFile(name);
    if (!map) return false;
    const bool old = CadFiles->Visible(*map);
    if (old == visible) return old;
    CadFiles->SetVisible(*map, visible);
    if (Owner) Owner->Redraw();
    return old;
}

void tafile::RemoveCadFile(std::string_view name) {
    tafilec* map = FindCadFile(name);
    if (!map) return;
    if (FoundCadFile == map) {
        FoundCadFile = nullptr;
        FoundInCad = 0;
    }
    CadFiles->Remove(*map);
    if (Owner) Owner->Redraw();
}

std::vector<std::string> tafile::CadFilesReplacedBy(const tafilec& map) {
    std::vector<std::string> removed;
    auto* set = dynamic_cast<tafilecs*>(CadFiles.get());
    if (!set) return removed;
    const auto full = [](const std::string& file) {
        std::error_code ec;
        return std::filesystem::absolute(file, ec).lexically_normal();
    };
    const auto folderOf = [&](const std::string& file) { return full(file).parent_path(); };
    const auto holds = [](const tafilec& doc, const std::string& code) {
        return std::any_of(doc.Zemls->Items().begin(), doc.Zemls->Items().end(),
                           [&](tbaseobject* item) { return static_cast<const tzeml*>(item)->Code == code; });
    };
    for (int32_t i = 0; i < set->Count(); ++i) {
        tafilec& other = *set->Item(i);
        if (&other == &map || full(other.FileName) == full(map.FileName) ||
            folderOf(other.FileName) != folderOf(map.FileName))
            continue;
        // A map not read yet names its territories only once it is read.
        (void)tafilecs::LoadOnFirstUse(other);
        for (tbaseobject* item : map.Zemls->Items())
            if (holds(other, static_cast<const tzeml*>(item)->Code)) {
                removed.push_back(other.FileName);
                break;
            }
    }
    return removed;
}

std::vector<std::string> tafile::RemoveCadFilesReplacedBy(const tafilec& map) {
    const std::vector<std::string> removed = CadFilesReplacedBy(map);
    for (const std::string& name : removed)
        RemoveCadFile(name);
    return removed;
}

std::unique_ptr<tcollection> tafile::CollectCadObjects(int32_t kind) {
    return CadFiles ? CadFiles->CollectObjects(kind) : nullptr;
}

} // namespace qm
