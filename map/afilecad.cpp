// The cadastral maps attached to a forest map document: opening those the project register
// lists for the map's project, and finding, showing and removing them by name.
#include "map/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "db/gs.h"
#include "db/projects.h"
#include "map/afilec.h"
#include "map/afilecs.h"
#include "map/mdichild.h"

#include <algorithm>
#include <filesystem>

namespace qm {

// A file "maps/x.a" below the data folder gives "maps\x.a". When no relative path can be formed,
// the whole file name is used instead.
std::string tafile::ProjectPath() const {
    namespace fs = std::filesystem;
    const fs::path relative =
        fs::path(FileName).lexically_normal().lexically_relative(fs::path(Engine().DataFolder).lexically_normal());
    std::string text = Utf8ToWin1251(relative.empty() ? FileName : relative.generic_string());
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Attaches the listed maps without reading their contents. Without a projects table, or when the
// query fails, the document stays as it was.
void tafile::OpenCadFiles() {
    if (!ProjectsTable) return;
    std::unique_ptr<tcollection> rows;
    if (!ProjectsTable->GetProjectCadlocs(Gs->code, ProjectPath(), rows) || !rows) return;
    for (tbaseobject* item : rows->Items()) {
        const auto& row = *static_cast<const tcadloc*>(item);
        // The reverse of ProjectPath: the register's Windows-1251 text with backslashes becomes
        // UTF-8 with forward slashes. It is then joined to the data folder with no separator
        // added.
        std::string source = Win1251ToUtf8(row.source);
        std::replace(source.begin(), source.end(), '\\', '/');
        auto map = std::make_unique<tafilec>(Owner, tsinglerect{0, 0, 1000, 1000});
        map->FileName = Engine().DataFolder + source;
        map->Visible = row.visible ? 1 : 0;
        if (!CadFiles) CadFiles = std::make_unique<tafilecs>();
        // A file listed twice is attached once.
        if (!static_cast<tafilecs&>(*CadFiles).Insert(map.get())) continue;
        tafilec* attached = map.release();
        attached->Forest = this;
        attached->SelectZeml(row.eknm);
    }
}

tafilec* tafile::FindCadFile(std::string_view name) {
    return CadFiles ? CadFiles->Find(name) : nullptr;
}

// Answers the visibility from before the call, so a caller can put it back. False is also the
// answer for a name that is not attached. The window is redrawn only when the setting really
// changes.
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
    // Remove frees the document, so a found-element pointer to it is cleared first, together with
    // its flag.
    if (FoundCadFile == map) {
        FoundCadFile = nullptr;
        FoundInCad = 0;
    }
    CadFiles->Remove(*map);
    if (Owner) Owner->Redraw();
}

std::unique_ptr<tcollection> tafile::CollectCadObjects(int32_t kind) {
    return CadFiles ? CadFiles->CollectObjects(kind) : nullptr;
}

} // namespace qm
