// The map window's controller: its documents, opening, saving and closing files.
#include "app/mdichild.h"

#include "app/cadhighlight.h"
#include "app/commands.h"
#include "app/contourhint.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/mdichildtext.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/replacefile.h"
#include "core/textbytes.h"
#include "core/undo.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"
#include "db/projects/projects.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "map/afilelinks.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/afilecs.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/docgridsink.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/sheetframes.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/zem/zemimport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qm {

using mdichildtext::Trim;
using mdichildtext::W;

namespace {

// "Четене на " and the file's name without its folder (Windows-1251).
std::string ReadingCaption(const std::string& path) {
    return W("Четене на ") + MessageName(std::filesystem::path(path).filename().string());
}

// The window's empty document: nothing read into it, never saved, nothing drawn in it,
// whatever name it was given ("noname", a new window's "NONAME2.a"). A map read into the
// window takes its place.
bool Blank(const tafile* doc) {
    return doc && doc->Untitled && doc->Saved;
}

// A close refused while a point is awaited ends that command: the user is told so, and that
// the next close goes ahead, rather than asked to finish a command that is already gone.
void SayCommandEndedByClose() {
    MessageBoxBg(W("Текущата команда е прекратена. Повторете затварянето, за да затворите."), mtWarning, mbOK, 0);
}

} // namespace

TMDIChild::TMDIChild(tmapwindowhost& host, int32_t width, int32_t height)
    : host_(host), files_(std::make_unique<tafilecollection>(std::string{})) {
    SetNomenclatureScale(Engine().CurrentScale);
    curFile_ = new tafile(this);
    files_->Insert(curFile_);
    canvas_ = std::make_unique<trealcanvas>(nullptr, tdevicerect{0, 0, std::max(width, 1), std::max(height, 1)},
                                            curFile_->Bounds);
    canvas_->CalcScale();
    canvas_->SetDevice(host_.PictureDevice());
    canvas_->InterHook = [this](trealcanvas&) { host_.PumpDuringDrawing(); };
    for (tsinglerect& view : savedViews_)
        view = curFile_->Bounds;
    edit_ = std::make_unique<tmapedit>(*this);
}

TMDIChild::~TMDIChild() {
    canvas_->SetInter(true);
    StopPaints();
    canvas_->SetDevice(nullptr);
}

uint32_t TMDIChild::FormColor() const {
    return Shell().BackgroundColor;
}

void TMDIChild::SetCurFile(tafile* doc) {
    curFile_ = doc;
    host_.MenusChanged();
}

// --- Files ------------------------------------------------------------------------------

void TMDIChild::TakeReferenceOf(const tafile& doc) {
    refX_ = doc.Origin.X;
    refY_ = doc.Origin.Y;
}

bool TMDIChild::HoldsNoMap() const {
    for (int32_t i = 0; i < files_->Count(); ++i)
        if (!Blank(files_->Doc(i))) return false;
    return true;
}

void TMDIChild::DropBlankDocuments() {
    for (int32_t i = files_->Count() - 1; i >= 0; --i) {
        tafile* doc = files_->Doc(i);
        if (doc == curFile_ || !Blank(doc)) continue;
        files_->AtDelete(i);
        delete doc;
    }
}

bool TMDIChild::FormOpen(const std::string& path) {
    ForgetHeldElements();
    host_.SetCursorShape(3);
    // The first map of a window sets the window's reference point; later ones are read
    // into it, so that all documents share one origin.
    const bool first = HoldsNoMap();
    files_->Delete(curFile_);
    const std::string before = curFile_->FileName;
    bool ok = false;
    {
        const std::unique_ptr<tfeedback> progress = host_.ShowProgress(ReadingCaption(path));
        ok = LoadFromFile(*curFile_, path, progress.get(), refX_, refY_, false, !first);
    }
    if (ok) {
        refX_ = curFile_->Origin.X;
        refY_ = curFile_->Origin.Y;
        files_->Insert(curFile_);
        // The empty documents the window was made with give way to the map.
        DropBlankDocuments();
        caption_ = path;
        ResetSavedViews();
        RegisterProject();
    } else {
        // A refused file leaves the document as it was, its name included; an empty one
        // added for the file goes again when the window holds others.
        curFile_->FileName = before;
        if (Blank(curFile_) && files_->Count() > 0) {
            delete curFile_;
            curFile_ = files_->Doc(0);
        } else {
            files_->Insert(curFile_);
        }
    }
    host_.SetCursorShape(0);
    if (ok && files_->Count() == 1) {
        canvas_->ZoomToRect(WholeView(curFile_->Bounds));
        Redraw();
    }
    if (!ok && HoldsNoMap()) host_.CloseIfEmpty();
    host_.MenusChanged();
    return ok;
}

void PointInventoryAtMap(const tafile& doc) {
    if (_DMData && doc.Gs) _DMData->SetDirEknm(SplitFileName(doc.FileName).folder, doc.Gs->code);
}

Result<int64_t> CorrectTreeSpeciesOf(const tafile& doc, tfeedback* progress) {
    if (!_DMData || !doc.Gs) return int64_t{0};
    PointInventoryAtMap(doc);
    return _DMData->FillTreeSpeciesAgeDensity(doc.FileName, progress);
}

bool TMDIChild::FormOpenZem(const std::string& path, tzemprompts& prompts) {
    ForgetHeldElements();
    host_.SetCursorShape(3);
    // The import renames the document: it leaves the sorted collection meanwhile.
    files_->Delete(curFile_);
    const std::string before = curFile_->FileName;
    bool ok = false;
    try {
        const std::unique_ptr<tfeedback> progress = host_.ShowProgressLines(W("Четене"));
        ok = ImportZem(*curFile_, path, progress.get(), prompts,
                       [this](const std::string& map) { return host_.HeldByAnotherWindow(map); });
    } catch (...) {
        files_->Insert(curFile_);
        host_.SetCursorShape(0);
        throw;
    }
    if (!ok && curFile_->FileName != before) {
        // A refused or stopped import leaves no half-read map to be saved or drawn: an
        // empty document takes its place.
        delete curFile_;
        curFile_ = new tafile(this);
        curFile_->FileName = before;
    }
    files_->Insert(curFile_);
    host_.SetCursorShape(0);
    if (ok) {
        DropBlankDocuments();
        if (files_->Count() == 1) {
            refX_ = curFile_->Origin.X;
            refY_ = curFile_->Origin.Y;
        }
        canvas_->ZoomToRect(WholeView(curFile_->Bounds));
        caption_ = path;
        ResetSavedViews();
        RegisterProject();
        Redraw();
    } else if (HoldsNoMap()) {
        host_.CloseIfEmpty();
    }
    host_.MenusChanged();
    return ok;
}

void TMDIChild::FormOpenSTL(const std::string& path) {
    namespace fs = std::filesystem;
    std::ifstream list(path, std::ios::binary);
    const fs::path folder = fs::path(path).parent_path();
    std::string line;
    host_.SetCursorShape(3);
    // An empty current document is the one the sheets are read into.
    if (curFile_ && Blank(curFile_) && files_->Count() == 1) files_->Delete(curFile_);
    tafile* spare = curFile_ && Blank(curFile_) && files_->IndexOf(curFile_) < 0 ? curFile_ : new tafile(this);
    std::unique_ptr<tfeedback> progress;
    // An editor's byte-order mark before the first name is no part of it.
    for (bool first = true; list && std::getline(list, line); first = false) {
        std::string entry = Trim(first ? std::string(WithoutByteOrderMark(line)) : line);
        if (const size_t blank = entry.find_first_of(" \t"); blank != std::string::npos) entry.resize(blank);
        if (entry.empty()) continue;
        std::replace(entry.begin(), entry.end(), '\\', '/');
        // The sheets were named without regard to case: "MT12" is read from "MT12.A".
        const std::optional<std::string> found =
            FindFileNoCase((folder / fs::path(entry).filename().replace_extension(".a")).string());
        std::error_code ec;
        if (!found || !fs::is_regular_file(*found, ec)) continue;
        const fs::path whole = fs::absolute(*found, ec);
        const std::string sheet = ec ? *found : whole.lexically_normal().string();
        if (HasFile(sheet) || host_.HeldByAnotherWindow(sheet)) continue;
        if (!progress)
            progress = host_.ShowProgress(ReadingCaption(sheet));
        else
            progress->SetCaption(ReadingCaption(sheet));
        if (LoadFromFile(*spare, sheet, progress.get(), refX_, refY_, false, files_->Count() > 0)) {
            refX_ = spare->Origin.X;
            refY_ = spare->Origin.Y;
            files_->Insert(spare);
            curFile_ = spare;
            spare = new tafile(this);
        }
    }
    progress.reset();
    delete spare;
    host_.SetCursorShape(0);
    if (files_->Count() == 0) {
        curFile_ = new tafile(this);
        files_->Insert(curFile_);
        host_.CloseIfEmpty();
        return;
    }
    curFile_ = files_->Doc(files_->Count() - 1);
    files_->Name = path;
    caption_ = path;
    canvas_->ZoomToRect(WholeView(files_->GetBounds()));
    Redraw();
    host_.MenusChanged();
}

Status TMDIChild::FormSAVESTL() {
    std::filesystem::path target(files_->Name);
    target.replace_extension(".stl");
    std::string text;
    for (int32_t i = 0; i < files_->Count(); ++i)
        text += std::filesystem::path(files_->Doc(i)->FileName).filename().string() + "\r\n";
    // A failed write leaves the old list whole and no temporary behind.
    if (!WriteFileReplacing(target.string(), text).ok())
        return Status(1, W("Не може да се запише файлът ") + MessageName(target.string()));
    return {};
}

Status TMDIChild::FormSAVE() {
    if (!curFile_) return {};
    if (!curFile_->Untitled) return SaveAs(curFile_->FileName);
    // A map never saved has no file of its own: its proposed name may be another's.
    const std::string path = host_.AskSaveName(curFile_->FileName);
    if (path.empty()) return Status(1, {});
    return SaveAs(path);
}

Status TMDIChild::SaveAs(const std::string& path) {
    if (!curFile_) return {};
    PlaceFloating();
    tafile* doc = curFile_;
    const std::string before = doc->FileName;
    const bool firstSave = doc->Untitled;
    host_.SetCursorShape(3);
    const Result<tmapfilereport> saved = SaveToFile(*doc, path);
    host_.SetCursorShape(0);
    if (doc->FileName != before) Renamed(doc);
    host_.MenusChanged();
    if (!saved.ok()) {
        MessageBoxBg(saved.status().message(), mtError, mbOK, 0);
        return saved.status();
    }
    // Saved, with what the file could not hold or what beside it could not be written.
    std::string warnings;
    for (const std::string& line : saved.value().Warnings)
        warnings += (warnings.empty() ? "" : "\n") + line;
    if (!warnings.empty()) MessageBoxBg(warnings, mtWarning, mbOK, 0);
    if (firstSave || doc->FileName != before) host_.SavedAs(doc->FileName);
    return {};
}

tafile* TMDIChild::NewDocument() {
    curFile_ = new tafile(this);
    files_->Insert(curFile_);
    host_.MenusChanged();
    return curFile_;
}

bool TMDIChild::CloseQuery(bool dropNow) {
    answeredNo_.clear();
    StopPaints();
    if (painting_) {
        closeAfterPaint_ = true;
        return false;
    }
    if (waiting_) {
        aborted_ = true;
        closeRefused_ = true;
        SayCommandEndedByClose();
        return false;
    }
    PlaceFloating();
    // A regeneration under way goes before the maps are saved: its contour is as it was.
    edit_->EndRegeneration(cmNone);
    // Answers of No take effect only when the window really closes: a later Cancel keeps
    // every document open with its changes.
    std::vector<tafile*>& dropped = answeredNo_;
    // A map saved under a new name is filed again: the questions follow the order of before.
    std::vector<tafile*> docs;
    for (int32_t i = 0; i < files_->Count(); ++i)
        docs.push_back(files_->Doc(i));
    for (tafile* doc : docs) {
        const tsaveanswer answer = AskSaveChanges(doc);
        // A save that failed keeps the window: the changes exist nowhere else.
        if (answer == tsaveanswer::Cancelled) return false;
        if (answer == tsaveanswer::Dropped) dropped.push_back(doc);
    }
    for (tafile* doc : docs)
        if (!doc->Saved && std::find(dropped.begin(), dropped.end(), doc) == dropped.end()) return false;
    if (painting_) return false;
    if (dropNow) DropAnsweredNo();
    return true;
}

void TMDIChild::DropAnsweredNo() {
    for (tafile* doc : answeredNo_)
        doc->Saved = 1;
    answeredNo_.clear();
}

TMDIChild::tsaveanswer TMDIChild::AskSaveChanges(tafile* doc) {
    if (!doc || doc->Saved) return tsaveanswer::Saved;
    const int32_t answer =
        MessageBoxBg(W("Желаете ли да запазите промените във файла ") + MessageName(doc->FileName) + "?",
                     mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrCancel) return tsaveanswer::Cancelled;
    if (answer != mrYes) return tsaveanswer::Dropped;
    tafile* current = curFile_;
    const std::string caption = caption_;
    curFile_ = doc;
    const Status saved = FormSAVE();
    curFile_ = current;
    if (doc != current) caption_ = caption; // the title names the current map
    return saved.ok() ? tsaveanswer::Saved : tsaveanswer::Cancelled;
}

void TMDIChild::CloseCurrentFile() {
    if (!curFile_) return;
    StopPaints();
    if (painting_ || waiting_) {
        if (waiting_) {
            aborted_ = true;
            closeRefused_ = true;
            SayCommandEndedByClose();
        }
        return;
    }
    PlaceFloating();
    edit_->EndRegeneration(cmNone);
    // Only the document that closes is asked about.
    const tsaveanswer answer = AskSaveChanges(curFile_);
    if (answer == tsaveanswer::Cancelled) return;
    if (answer == tsaveanswer::Dropped) curFile_->Saved = 1;
    if (files_->Count() <= 1) {
        host_.CloseWindow();
        return;
    }
    tafile* closing = curFile_;
    const std::string closingName = closing->FileName;
    edit_->ForgetDocument(closing);
    files_->Delete(closing);
    delete closing;
    curFile_ = files_->Doc(0);
    // The title never names a document that is gone.
    if (caption_ == closingName) caption_ = curFile_->FileName;
    ForgetHeldElements();
    host_.MenusChanged();
    canvas_->ZoomToRect(WholeView(files_->GetBounds()));
    Redraw();
}

bool TMDIChild::HasFile(std::string_view name) const {
    const std::string wanted = Trim(name);
    for (int32_t i = 0; i < files_->Count(); ++i)
        if (files_->Doc(i)->FileName == wanted) return true;
    return false;
}

std::vector<std::string> TMDIChild::OpenFileNames() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < files_->Count(); ++i) {
        const tafile* doc = files_->Doc(i);
        names.push_back(doc->FileName);
        if (const auto* attached = dynamic_cast<const tafilecs*>(doc->CadFiles.get()))
            for (int32_t k = 0; k < attached->Count(); ++k)
                names.push_back(attached->Item(k)->FileName);
    }
    return names;
}

std::vector<std::string> TMDIChild::HeldFileNames() const {
    std::vector<std::string> names = OpenFileNames();
    for (int32_t i = 0; i < files_->Count(); ++i) {
        const tafile* doc = files_->Doc(i);
        names.push_back(doc->SettingsFileName());
        if (const auto* rasters = dynamic_cast<const tbits*>(doc->Rasters.get()))
            for (int32_t k = 0; k < rasters->Count(); ++k) {
                names.push_back(rasters->At(k)->FileName);
                names.push_back(rasters->At(k)->TileFileName());
            }
        const std::string code = doc->Gs ? Trim(doc->Gs->code) : std::string();
        if (code.empty()) continue;
        const std::string folder = SplitFileName(doc->FileName).folder;
        for (const char* table : ProjectTableCodes)
            for (const char* extension : {".dbf", ".mdx"}) {
                const std::string name = folder + code + table + extension;
                names.push_back(FindFileNoCase(name).value_or(name));
            }
    }
    return names;
}

void TMDIChild::Renamed(tafile* doc) {
    files_->Refile();
    if (doc && doc == curFile_) caption_ = doc->FileName;
    host_.MenusChanged();
}

void TMDIChild::RegisterProject() {
    if (!curFile_ || !curFile_->Gs || !ProjectsTable) return;
    tafile& doc = *curFile_;
    const std::string code = doc.Gs->code;
    if (Trim(code).empty()) return;
    const std::string path = doc.ProjectPath();
    ProjectsTable->Close();
    tproject rec;
    const bool found = ProjectsTable->FindProject(code, path, rec);
    const bool needName = rec.gsime.empty() || rec.cs != doc.CoordSystem;
    if (!found) {
        rec.firma = OemToAnsiStr(doc.ZemFirm);
        rec.apprin = doc.ZemDate.substr(0, 10);
        std::string date = doc.ZemDate;
        for (int cut = 0; cut < 2; ++cut)
            if (const size_t dot = date.find('.'); dot != std::string::npos) date.erase(0, dot + 1);
        rec.god = std::atoi(date.c_str());
    }
    if (!found || needName) {
        doc.Gs->FollowIdentity();
        rec.gsime = doc.Gs->name;
        rec.cs = doc.CoordSystem;
        ProjectsTable->PutProject(code, path, rec);
    }
    doc.ProjectId = rec.projid;
    if (found) doc.ProjectFlag = rec.status == 2 ? 1 : 0;
    doc.ProjectFlagGeneration = ProjectsRegisterGeneration();
}

bool AmongOpenMaps(const std::vector<std::string>& openMaps, const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(file).lexically_normal();
    for (const std::string& open : openMaps) {
        std::error_code ec;
        if (fs::path(open).lexically_normal() == target || (fs::exists(open, ec) && fs::equivalent(open, target, ec)))
            return true;
    }
    return false;
}

Result<std::string> CadastreImportTarget(const std::string& currentMap, const std::string& importFile,
                                         const std::vector<std::string>& openMaps,
                                         const std::function<bool(const std::string& map)>& readAgain) {
    namespace fs = std::filesystem;
    const fs::path target =
        fs::path(currentMap).parent_path() / fs::path(importFile).filename().replace_extension(".a");
    const std::string name = target.lexically_normal().string();
    if (AmongOpenMaps(openMaps, name) && !(readAgain && readAgain(name))) {
        const std::string text = W("Файлът ") + MessageName(name) + W(" е отворен и не може да бъде заменен.");
        MessageBoxBg(text, mtError, mbOK, 0);
        return Status(1, text);
    }
    std::error_code ec;
    if (fs::exists(target, ec)) {
        const int32_t answer =
            MessageBoxBg(W("Желаете ли да презапиша файла ") + MessageName(name), mtConfirmation, mbYesNo, 0, mbNo);
        if (answer != mrYes) return Status(1, {});
    }
    return name;
}

} // namespace qm
