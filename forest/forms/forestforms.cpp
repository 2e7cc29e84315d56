/*
 * Aims the shared inventory module _DMData at a map document's folder and organisation code, then
 * passes the request to ForestDialogs or the nomenclature browser. ForestDataSession supplies that
 * module and fills the hook table, so the searches come in through the same entry functions.
 * Without _dmNom it creates no module, so the session must start after the nomenclature is there.
 */
#include "forest/forms/forestforms.h"

#include "forest/forms/forestdialogs.h"
#include "forest/forms/formhooks.h"
#include "forest/forms/searchedit.h"

#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/forest/keys.h"
#include "forest/forms/dmdataqt.h"
#include "map/forest/afile.h"
#include "mapio/wholemap/docops.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/textutil.h"

#include <filesystem>

namespace qm {

namespace {

std::string CodeOf(const tafile& document) {
    return document.Gs ? std::string(Trim(document.Gs->code)) : std::string();
}

// The caller has checked _DMData. A file /maps/a/x gives the folder /maps/a/, while a bare file
// name leaves the folder empty instead of turning it into the root.
void PointAt(const tafile& document, const std::string& code) {
    std::string folder = std::filesystem::path(document.FileName).parent_path().string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    _DMData->SetDirEknm(folder, code);
}

// Points the module at the document's project; false (with the message) when it cannot.
bool PointModule(tafile& document) {
    const std::string code = CodeOf(document);
    if (code.empty()) {
        ShowMessageBg(W1251("Липса код на лесничейство"));
        return false;
    }
    // A missing module ends the call silently; a missing code was already reported above.
    if (!_DMData) return false;
    PointAt(document, code);
    return true;
}

} // namespace

ForestDataSession::ForestDataSession() {
    // A module that already exists is kept, and module_ then stays null.
    if (_dmNom && !_DMData) {
        module_ = std::make_unique<T_DMData>(*_dmNom, Engine().ProgramFolder, "");
        _DMData = module_.get();
    }
    // The searches open the record forms and the nomenclature browser through these.
    tinventoryhooks& hooks = InventoryHooks();
    hooks.OpenPodForm = [](QWidget* parent, tafile& doc, const std::string& otdel, const std::string& pod) {
        OpenPodForm(parent, doc, otdel, pod);
    };
    hooks.OpenOtdelForm = [](QWidget* parent, tafile& doc, const std::string& otdel) {
        OpenOtdelForm(parent, doc, otdel);
    };
    hooks.PickNomCode = [](QWidget* parent, int list, std::string& code) {
        std::string name;
        return PickNomCode(parent, nullptr, code, list, name);
    };
    hooks.DeletePodFromMap = [](tafile& doc, const std::string& otdel, const std::string& pod) {
        DeletePodAreas(doc, otdel, pod);
    };
}

ForestDataSession::~ForestDataSession() {
    InventoryHooks() = tinventoryhooks{};
    // Clears the global before module_ frees its object; a module made elsewhere does not match
    // and stays.
    if (_DMData == module_.get()) _DMData = nullptr;
}

void PointInventoryAt(const tafile& document) {
    const std::string code = CodeOf(document);
    if (_DMData && !code.empty()) PointAt(document, code);
}

void OpenPodForm(QWidget* parent, tafile& document, const std::string& otdel, const std::string& pod) {
    if (!PointModule(document)) return;
    // The compartment is trimmed and padded to five characters; pod goes on as given.
    ForestDialogs().OpenPodForm(parent, document, PadWithText(Trim(otdel), 5, " "), pod);
}

void OpenOtdelForm(QWidget* parent, tafile& document, const std::string& otdel) {
    if (!PointModule(document)) return;
    ForestDialogs().OpenOtdelForm(parent, document, OtdelKey(otdel));
}

void OpenNomList(QWidget* parent, tafile& document, int list) {
    if (!PointModule(document)) return;
    BrowseNomList(parent, &document, list);
}

} // namespace qm
