/*
 * Joins the main window and its map windows to the cadastral cards, the parcel search and the
 * projects register. A contour reaches its card through OpenCadContour, whether the map window's
 * callback or ShowCadRecords asks for it; the data module is pointed at the map before a card
 * opens. The register side hands out callbacks that look up the active window when they are
 * called, not when they are made. They hold the form by reference, so it must outlive them.
 */
#include "app/forms/cadastrewiring.h"

#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/forms/palettes.h"
#include "app/mdichild.h"
#include "cadastre/forms/cadforms.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "db/projects/dbstartup.h"
#include "db/projects/projects.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/elements/contourgroup.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qm {

namespace {

// The result ends in a slash; a bare file name, which has no parent folder, gives "./".
std::string FolderOf(const tafilec& map) {
    const std::filesystem::path folder = std::filesystem::path(map.FileName).parent_path();
    return folder.empty() ? std::string("./") : folder.string() + "/";
}

tafile* ActiveDocument(TMainForm& form) {
    TMapWindow* window = form.ActiveMapWindow();
    return window ? window->Child().CurFile() : nullptr;
}

} // namespace

// A map without a current territory passes an empty code, and without the data module nothing
// happens.
void PointCadData(tafilec& map) {
    if (_dmCadData) _dmCadData->SetDirEknm(FolderOf(map), map.CurZeml ? map.CurZeml->Code : std::string());
}

void OpenCadContour(QWidget* owner, tafilec& map, tcontour* contour, bool force, bool infoVisible) {
    if (!contour || !_dmCadData) return;
    // Set even when no card opens in the end: NextCadRecord starts its next walk from this
    // contour.
    map.PickedContour = contour;
    contour->CalcArea();
    if (auto* window = dynamic_cast<TMDIChild*>(map.Owner)) window->HighlightCadContour(map, contour);
    PointCadData(map);
    const std::string number = std::to_string(ContourCadNumber(*contour));
    // The two flags act in opposite ways: with the info panel shown and force off, a parcel opens
    // no card but a building does; with force on, only the parcel does.
    if (IsImot(*contour) && (force || !infoVisible))
        ShowParcelCard(owner, *_dmCadData, map, number);
    else if (IsSgrada(*contour) && infoVisible && !force)
        ShowBuildingCard(owner, *_dmCadData, map, number);
}

tcontour* NextCadRecord(tafilec& map, bool parcels) {
    tcadgroup* group = map.CurZeml ? map.CurZeml->Group(1) : nullptr;
    if (!group) return nullptr;
    tcontour* contour = map.PickedContour;
    if (!contour || contour->Kind != 1) contour = group->First();
    // A picked building leads back to its parcel first, so asking for parcels gives that parcel,
    // and asking for buildings gives the first building from there on in the group's order.
    if (contour && IsSgrada(*contour)) {
        // Integer division clears the last two digits: 1203 / 100 * 100 = 1200. If no contour has
        // that number, the walk starts at the building itself.
        const std::string parcel = std::to_string(ContourCadNumber(*contour) / 100 * 100);
        if (map.FindContourCached(1, parcel, 0)) contour = map.FoundContour;
    }
    while (contour && IsRajon(*contour))
        contour = NextInGroup(*contour);
    // The starting contour counts too: one that is already of the wanted kind is returned as it
    // is. Null comes out when the group ends first.
    while (contour && !(parcels ? IsImot(*contour) : IsSgrada(*contour)))
        contour = NextInGroup(*contour);
    return contour;
}

void ShowCadRecords(TMainForm& form, bool parcels) {
    TMapWindow* window = form.ActiveMapWindow();
    tafile* doc = window ? window->Child().CurFile() : nullptr;
    if (!doc) return;
    auto* maps = dynamic_cast<tafilecs*>(doc->CadFiles.get());
    if (!maps || maps->Count() == 0) {
        ShowMessageBg(W1251("Нямате заредени данни от кадастъра"));
        return;
    }
    // The choice stays in the document, so later commands work on the same cadastral map.
    if (!doc->FoundCadFile) doc->FoundCadFile = maps->Item(0);
    tafilec& map = *doc->FoundCadFile;
    (void)tafilecs::LoadOnFirstUse(map);
    // Passing parcels as force opens a parcel's card even beside the info panel, while a
    // building's card needs that panel to be shown.
    if (tcontour* contour = NextCadRecord(map, parcels))
        OpenCadContour(&form, map, contour, parcels, form.InfoPanelVisible());
    window->Child().Redraw();
}

void WireCadastre(TMainForm& form, TMapWindow& window) {
    // Only the form's address is captured, so the form must live as long as this callback can be
    // called.
    window.Child().OpenCadRecord = [owner = &form](tafilec& map, tcontour* contour, bool force, bool infoVisible) {
        OpenCadContour(owner, map, contour, force, infoVisible);
    };
}

void SearchParcels(TMainForm& form) {
    TMapWindow* window = form.ActiveMapWindow();
    tafile* doc = window ? window->Child().CurFile() : nullptr;
    if (!doc || !_dmCadData) return;
    ShowParcelSearch(&form, *_dmCadData, *doc);
    window->Child().Redraw();
}

// Works in two steps that must keep their order: the project row first, since its projid is part
// of the key of the cadloc row written at the end.
void RegisterCadastre(tafile& doc, tafilec& map) {
    if (!doc.Gs || IsBlankStr(doc.Gs->code) || !ProjectsTable) return;
    const std::string& code = doc.Gs->code;
    const std::string path = doc.ProjectPath();
    ProjectsTable->Close();
    tproject rec;
    if (!ProjectsTable->FindProject(code, path, rec)) {
        // An unregistered project gets its row from the document, as a map file would.
        rec.firma = OemToAnsiStr(doc.ZemFirm);
        rec.zemdata = doc.ZemDate.substr(0, 10);
        std::string date = doc.ZemDate;
        // Cutting twice up to the first dot leaves the year: "15.03.2024" becomes "03.2024", then
        // "2024". A date without dots stays whole, and atoi gives 0 for an empty one.
        for (int cut = 0; cut < 2; ++cut)
            if (const size_t dot = date.find('.'); dot != std::string::npos) date.erase(0, dot + 1);
        rec.god = std::atoi(date.c_str());
        rec.cs = doc.CoordSystem;
        ProjectsTable->PutProject(code, path, rec);
    }
    // rec comes either from the search or from PutProject, so both have to leave the row's number
    // in it.
    doc.ProjectId = rec.projid;
    (void)tafilecs::LoadOnFirstUse(map);
    // Tested only after the map is read, because reading may be what gives it a current territory.
    if (!CadlocTable || !map.CurZeml || IsBlankStr(map.CurZeml->Code)) return;
    tcadloc link;
    link.Init(rec.projid, map.CurZeml->Code, RegisterPath(map.FileName));
    link.visible = map.Visible != 0;
    CadlocTable->PutCadloc(rec.projid, map.CurZeml->Code, link);
}

tprojectwindows ProjectWindows(TMainForm& form) {
    tprojectwindows w;
    w.ActiveDocument = [&form] { return ActiveDocument(form); };
    w.AllDocuments = [&form] {
        std::vector<tafile*> docs;
        // Gathers the documents of every map window, not just of the active one.
        for (TMapWindow* window : form.MapWindows()) {
            tafilecollection& files = window->Child().Files();
            for (int32_t i = 0; i < files.Count(); ++i)
                docs.push_back(files.Doc(i));
        }
        return docs;
    };
    w.OpenFile = [&form](const std::string& path) { form.openfile(QString::fromStdString(path)); };
    w.ZoomToDocument = [&form] {
        TMapWindow* window = form.ActiveMapWindow();
        tafile* doc = window ? window->Child().CurFile() : nullptr;
        if (!doc) return;
        window->Child().ZoomToRect(doc->Bounds);
        window->Child().Redraw();
    };
    w.ZoomToCadastre = [&form](tafilec& map) {
        TMapWindow* window = form.ActiveMapWindow();
        if (!window) return;
        window->Child().ZoomToRect(map.Bounds);
        window->Child().Redraw();
    };
    w.AddProject = [&form] { form.ImportZemFile(); };
    w.AddCadastre = [&form](int kind) {
        // kind is an index into these captions, 0 to 2; other values do nothing.
        static const char* const captions[] = {"ZEM кадастър", "CAD кадастър", "*.a"};
        if (kind >= 0 && kind < 3) form.CadastreImport(QString::fromUtf8(captions[kind]));
    };
    w.CloseProject = [&form] {
        if (QMdiSubWindow* sub = form.mdiArea()->activeSubWindow()) sub->close();
    };
    w.FillComboFiles = [&form] {
        if (auto* palettes = form.findChild<tpalettes*>()) palettes->fillcombofiles();
    };
    return w;
}

void ShowProjectsRegister(TMainForm& form) {
    if (!_dmNom) return;
    // The active document may be null here, when no map window is open.
    ShowProjects(&form, *_dmNom, ProjectWindows(form), ActiveDocument(form));
    form.UpdateMenuItems();
}

} // namespace qm
