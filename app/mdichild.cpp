#include "app/mdichild.h"

#include "app/cadhighlight.h"
#include "app/commands.h"
#include "app/contourhint.h"
#include "app/editops.h"
#include "app/mapdialogs.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "core/replacefile.h"
#include "core/undo.h"
#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/projectarchive.h"
#include "db/projects/projects.h"
#include "map/afilelinks.h"
#include "map/cadastre/afilec.h"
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

namespace {

std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// A number with two decimals, the thousands grouped by blanks, at least width characters.
std::string GroupedNumber(double value, int width) {
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.2f", std::fabs(value));
    std::string text(raw);
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    std::string result = (value < 0 ? "-" : "") + grouped + Engine().DecimalSeparator + text.substr(point + 1);
    if (int(result.size()) < width) result.insert(0, size_t(width) - result.size(), ' ');
    return result;
}

// "Четене на " and the file's name without its folder (Windows-1251).
std::string ReadingCaption(const std::string& path) {
    return W("Четене на ") + Utf8ToWin1251(std::filesystem::path(path).filename().string());
}

// A document that was never read nor named: the window's empty one. The collection makes
// every name a full path, so the default name is looked for in the last part.
bool Blank(const tafile* doc) {
    return doc && std::filesystem::path(doc->FileName).filename() == "noname";
}

} // namespace

// Registers a stop flag for the life of one drawing and points the canvas back at the
// picture when the drawing leaves, however it leaves.
struct TMDIChild::tstopscope {
    TMDIChild& window;
    bool& flag;
    tstopscope(TMDIChild& w, bool& f) : window(w), flag(f) { window.stopFlags_.push_back(&flag); }
    ~tstopscope() {
        auto& flags = window.stopFlags_;
        flags.erase(std::remove(flags.begin(), flags.end(), &flag), flags.end());
        window.canvas_->SetDevice(window.host_.PictureDevice());
        window.painting_ = !flags.empty();
    }
};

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
    highContour_ = nullptr;
    highOtdel_ = nullptr;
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
    highContour_ = nullptr;
    highOtdel_ = nullptr;
    host_.SetCursorShape(3);
    // The import renames the document: it leaves the sorted collection meanwhile.
    files_->Delete(curFile_);
    const std::string before = curFile_->FileName;
    bool ok = false;
    try {
        const std::unique_ptr<tfeedback> progress = host_.ShowProgressLines(W("Четене"));
        ok = ImportZem(*curFile_, path, progress.get(), prompts);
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
    while (list && std::getline(list, line)) {
        std::string entry = Trim(line);
        if (const size_t blank = entry.find_first_of(" \t"); blank != std::string::npos) entry.resize(blank);
        if (entry.empty()) continue;
        std::replace(entry.begin(), entry.end(), '\\', '/');
        const std::string sheet = (folder / fs::path(entry).filename().replace_extension(".a")).string();
        std::error_code ec;
        if (HasFile(sheet) || !fs::is_regular_file(sheet, ec)) continue;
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
        return Status(1, W("Не може да се запише файлът ") + Utf8ToWin1251(target.string()));
    return {};
}

Status TMDIChild::FormSAVE() {
    if (!curFile_) return {};
    host_.SetCursorShape(3);
    const Result<tmapfilereport> saved = SaveToFile(*curFile_, curFile_->FileName);
    host_.SetCursorShape(0);
    host_.MenusChanged();
    if (!saved.ok()) {
        MessageBoxBg(saved.status().message(), mtError, mbOK, 0);
        return saved.status();
    }
    return {};
}

tafile* TMDIChild::NewDocument() {
    curFile_ = new tafile(this);
    files_->Insert(curFile_);
    host_.MenusChanged();
    return curFile_;
}

bool TMDIChild::CloseQuery() {
    StopPaints();
    if (painting_) {
        closeAfterPaint_ = true;
        return false;
    }
    if (waiting_) {
        aborted_ = true;
        MessageBoxBg(W("Завършете текущата команда"), mtWarning, mbOK, 0);
        return false;
    }
    // Answers of No take effect only when the window really closes: a later Cancel keeps
    // every document open with its changes.
    std::vector<tafile*> dropped;
    for (int32_t i = 0; i < files_->Count(); ++i) {
        tafile* doc = files_->Doc(i);
        if (doc->Saved) continue;
        const int32_t answer =
            MessageBoxBg(W("Желаете ли да запазите промените във файла ") + Utf8ToWin1251(doc->FileName) + "?",
                         mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrCancel) return false;
        if (answer == mrYes) {
            tafile* current = curFile_;
            curFile_ = doc;
            const Status saved = FormSAVE();
            curFile_ = current;
            // A save that failed keeps the window: the changes exist nowhere else.
            if (!saved.ok()) return false;
        } else {
            dropped.push_back(doc);
        }
    }
    for (tafile* doc : dropped)
        doc->Saved = 1;
    return files_->AllSaved() && !painting_;
}

void TMDIChild::CloseCurrentFile() {
    if (!curFile_) return;
    StopPaints();
    if (painting_ || waiting_) {
        if (waiting_) {
            aborted_ = true;
            MessageBoxBg(W("Завършете текущата команда"), mtWarning, mbOK, 0);
        }
        return;
    }
    // Only the document that closes is asked about.
    if (!curFile_->Saved) {
        const int32_t answer =
            MessageBoxBg(W("Желаете ли да запазите промените във файла ") + Utf8ToWin1251(curFile_->FileName) + "?",
                         mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrCancel) return;
        if (answer == mrYes && !FormSAVE().ok()) return;
        if (answer == mrNo) curFile_->Saved = 1;
    }
    if (files_->Count() <= 1) {
        host_.CloseWindow();
        return;
    }
    tafile* closing = curFile_;
    const std::string closingName = closing->FileName;
    files_->Delete(closing);
    delete closing;
    curFile_ = files_->Doc(0);
    // The title never names a document that is gone.
    if (caption_ == closingName) caption_ = curFile_->FileName;
    highContour_ = nullptr;
    highOtdel_ = nullptr;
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
        rec.gsime = doc.Gs->name;
        rec.cs = doc.CoordSystem;
        ProjectsTable->PutProject(code, path, rec);
    }
    doc.ProjectId = rec.projid;
    if (found) doc.ProjectFlag = rec.status == 2 ? 1 : 0;
}

// --- Drawing ----------------------------------------------------------------------------

bool TMDIChild::RenderFull() {
    canvas_->SetInter(false);
    StopPaints();
    painting_ = true;
    canvas_->SetClipToView();
    bool stop = false;
    bool completed = false;
    {
        tstopscope scope(*this, stop);
        canvas_->SetDevice(host_.PictureDevice());
        try {
            // The map-sheet frames lie under the documents, at the grid crosses' reference point.
            if (curFile_) DrawSheetFrames(Shell().Ramki, curFile_->SheetKind, refX_, refY_, *canvas_);
            if (DrawFrame && !stop) DrawFrame(stop, *canvas_);
            files_->Draw(stop, *canvas_);
            // The lines picked for a contour keep their colour in every drawing.
            if (!stop && !canvas_->Inter()) edit_->DrawPickedLines(stop, *canvas_);
            if (!stop && !canvas_->Inter())
                DrawGridCrosses(stop, *canvas_, 0x000000, refX_, refY_, Engine().CurrentScale, nullptr);
            if (!stop && !canvas_->Inter() && curFile_)
                DrawGeoGraticule(stop, *canvas_, 255, curFile_->CoordSystem, refX_, refY_, 4000, 4000, graticule_,
                                 nullptr);
            completed = !stop && !canvas_->Inter();
        } catch (...) {
            // A drawing that fails leaves the picture as far as it came; the scope puts the
            // stop flag and the canvas back.
            completed = false;
        }
    }
    if (curFile_) curFile_->LastBox = canvas_->WorldRect;
    if (completed) {
        if (AfterPaint) AfterPaint(curFile_);
        if (HighlightAlive())
            DrawXor(highContour_);
        else
            ForgetHighlight();
        if (highOtdel_) DrawXor(highOtdel_);
        if (drag_) DrawRubber(curX_, curY_);
    }
    if (closeAfterPaint_ && !painting_) {
        closeAfterPaint_ = false;
        host_.CloseWindow();
    }
    return completed;
}

void TMDIChild::StopPaints() {
    for (bool* flag : stopFlags_)
        *flag = true;
}

void TMDIChild::Redraw() {
    if (painting_) canvas_->SetInter(true);
    StopPaints();
    host_.ScheduleRedraw();
}

void TMDIChild::DropCache() {
    if (painting_) canvas_->SetInter(true);
    host_.ScheduleRedraw();
}

void TMDIChild::DrawXor(tmapobject* element) {
    if (!element || !canvas_->Device) return;
    bool never = false;
    canvas_->SetPenMode(pmXor);
    element->DrawHighlight(never, *canvas_);
    canvas_->SetPenMode(pmCopy);
    host_.Refresh();
}

void TMDIChild::DrawElem(tmapobject* element) {
    if (!element || painting_) return;
    bool never = false;
    element->Draw(never, *canvas_);
    host_.Refresh();
}

void TMDIChild::DrawElementColor(tmapobject* element, uint32_t colour) {
    if (!element || painting_) return;
    bool never = false;
    element->DrawColor(never, *canvas_, colour);
    host_.Refresh();
}

// --- View -------------------------------------------------------------------------------

tsinglerect TMDIChild::CurrentView() const {
    return canvas_->WorldRect;
}

void TMDIChild::ZoomToRect(tsinglerect rect) {
    canvas_->SetInter(true);
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    canvas_->ZoomToRect(rect);
    Redraw();
}

void TMDIChild::ZoomByFactor(double factor) {
    canvas_->SetInter(true);
    canvas_->ZoomByFactor(factor);
    Redraw();
}

void TMDIChild::PanBy(double dx, double dy) {
    canvas_->Pan(dx, dy);
    Redraw();
}

void TMDIChild::ScrollView(int32_t direction, double fraction) {
    const tsinglerect view = canvas_->WorldRect;
    const double w = (view.Right - view.Left) * fraction;
    const double h = (view.Bottom - view.Top) * fraction;
    // The view moves; Pan moves the map the other way.
    static constexpr int dirX[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    static constexpr int dirY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    if (direction < 0 || direction > 7) return;
    const double mx = dirX[direction] * w;
    const double my = dirY[direction] * h;
    canvas_->Pan(-mx, -my);
    curX_ += float(mx);
    curY_ += float(my);
    host_.ShowStatus(0, PositionText(curX_, curY_));
    Redraw();
}

void TMDIChild::Wheel(int32_t delta, int32_t px, int32_t py) {
    if (delta == 0) return;
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    canvas_->SetInter(true);
    canvas_->ZoomByFactor(delta < 0 ? 1.3 : 1 / 1.3);
    // The world point under the pointer keeps its pixel.
    const double ax = wx * canvas_->ScaleX + canvas_->OffsetX;
    const double ay = wy * canvas_->ScaleY + canvas_->OffsetY;
    canvas_->WorldRect.Move(float((ax - px) / canvas_->ScaleX), float((ay - py) / canvas_->ScaleY));
    canvas_->CalcScale();
    Redraw();
}

void TMDIChild::ApplyDeviceRect(int32_t width, int32_t height) {
    canvas_->DeviceRect = {0, 0, std::max(width, 1), std::max(height, 1)};
    canvas_->WorldRect = canvas_->RectToWorld(canvas_->DeviceRect);
    canvas_->CalcScale();
}

void TMDIChild::Resize(int32_t width, int32_t height) {
    const tdevicerect old = canvas_->DeviceRect;
    const bool grown = !(old.Right >= width - 1 && old.Bottom >= height - 3);
    ApplyDeviceRect(width, height);
    if (grown) DropCache();
}

tsinglerect TMDIChild::WholeView(tsinglerect rect) const {
    // The window's edge strips (20 pixels) and room for a label hanging over the map's edge
    // stay free, so that nothing of the map lies under them or past the picture.
    constexpr double margin = 36;
    if (rect.Left > rect.Right) std::swap(rect.Left, rect.Right);
    if (rect.Top > rect.Bottom) std::swap(rect.Top, rect.Bottom);
    const tdevicerect& device = canvas_->DeviceRect;
    const double dw = std::max(1, device.Right - device.Left);
    const double dh = std::max(1, device.Bottom - device.Top);
    const double fw = dw > 4 * margin ? dw - 2 * margin : dw;
    const double fh = dh > 4 * margin ? dh - 2 * margin : dh;
    const double ww = std::max(double(rect.Right - rect.Left), 0.001);
    const double wh = std::max(double(rect.Bottom - rect.Top), 0.001);
    const double scale = std::min(fw / ww, fh / wh);
    const double cx = (double(rect.Left) + rect.Right) / 2, cy = (double(rect.Top) + rect.Bottom) / 2;
    const double hw = dw / scale / 2, hh = dh / scale / 2;
    return {float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh)};
}

void TMDIChild::ZoomAll() {
    if (curFile_) ZoomToRect(WholeView(curFile_->Bounds));
}

void TMDIChild::ZoomAllFiles() {
    ZoomToRect(WholeView(files_->GetBounds()));
}

bool TMDIChild::PreviousView() {
    if (!canvas_->UndoZoom()) return false;
    Redraw();
    return true;
}

bool TMDIChild::NextView() {
    if (!canvas_->RedoZoom()) return false;
    Redraw();
    return true;
}

void TMDIChild::ZoomByRectangle() {
    aborted_ = false;
    float x1 = curX_, y1 = curY_;
    if (!GetPoint(x1, y1, 5)) return;
    while (true) {
        float x2 = x1, y2 = y1;
        startX_ = x1;
        startY_ = y1;
        if (!GetPoint(x2, y2, 2)) return;
        if (x2 != x1 && y2 != y1) {
            ZoomToRect({x1, y1, x2, y2});
            return;
        }
    }
}

void TMDIChild::SaveView(int32_t n) {
    if (n < 0 || n > 9) return;
    savedViews_[size_t(n)] = canvas_->WorldRect;
}

void TMDIChild::RestoreView(int32_t n) {
    if (n < 0 || n > 9) return;
    StopPaints();
    canvas_->ZoomToRect(savedViews_[size_t(n)]);
    Redraw();
}

void TMDIChild::ResetSavedViews() {
    if (!curFile_) return;
    for (size_t i = 0; i < 10; ++i)
        savedViews_[i] = curFile_->Bounds;
}

void TMDIChild::ShowView(const tsinglerect& rect, bool force, std::function<void()> highlight) {
    const tsinglerect view = canvas_->WorldRect;
    const bool inside =
        rect.Left >= view.Left && rect.Right <= view.Right && rect.Top >= view.Top && rect.Bottom <= view.Bottom;
    highlight();
    if (!force && inside) return;
    tsinglerect grown = rect;
    const float w = (rect.Right - rect.Left) / 3;
    const float h = (rect.Bottom - rect.Top) / 3;
    grown.Grow(w, h);
    canvas_->ZoomToRect(grown);
    if (canvas_->WorldRect.Equals(view)) {
        canvas_->UndoZoom();
        return;
    }
    Redraw();
}

void TMDIChild::ShowOtdelPod(std::string_view otdelNo, std::string_view podName, bool force) {
    if (!curFile_) return;
    tafile& doc = *curFile_;
    if (!podName.empty()) {
        tcontour* contour = nullptr;
        if (doc.CurPod && Trim(doc.CurPod->OtdelNo) == Trim(otdelNo) && Trim(doc.CurPod->Name) == Trim(podName))
            contour = doc.CurPod;
        else if (!doc.FindPod(otdelNo, podName, contour))
            contour = nullptr;
        if (!contour) return;
        contour->CalcBounds();
        tsinglerect bounds = contour->Bounds;
        ShowView(bounds, force, [&] { HighlightContour(contour); });
        return;
    }
    totdel* otdel = nullptr;
    if (doc.CurOtdel && Trim(doc.CurOtdel->Number) == Trim(otdelNo))
        otdel = doc.CurOtdel;
    else if (!doc.FindOtdel(otdelNo, otdel))
        otdel = nullptr;
    if (!otdel) return;
    otdel->CalcBounds();
    ShowView(otdel->Bounds, force, [&] { HighlightOtdel(otdel); });
}

void TMDIChild::ShowCurCadContour(bool select) {
    tafilec* map = curFile_ ? CurrentCadMap(*curFile_) : nullptr;
    tcontour* contour = map ? map->FoundContour : nullptr;
    if (!contour) return;
    if (select) contour->Select();
    contour->CalcBounds();
    const tsinglerect bounds = contour->Bounds;
    ShowView(bounds, select, [&] { HighlightCadContour(*map, contour); });
}

// --- Highlight --------------------------------------------------------------------------

void TMDIChild::HighlightContour(tcontour* contour) {
    if (!contour) return;
    if (curFile_) curFile_->CurPod = contour;
    SetHighlight(contour, nullptr);
}

void TMDIChild::HighlightCadContour(tafilec& map, tcontour* contour) {
    if (!contour) return;
    map.FoundContour = contour;
    SetHighlight(contour, &map);
}

void TMDIChild::SetHighlight(tcontour* contour, tafilec* cadMap) {
    if (contour == highContour_) {
        highCadMap_ = cadMap;
        return;
    }
    if (highOtdel_) {
        DrawXor(highOtdel_);
        highOtdel_ = nullptr;
    }
    if (HighlightAlive()) DrawXor(highContour_);
    highContour_ = contour;
    highCadMap_ = cadMap;
    DrawXor(contour);
    host_.MenusChanged();
}

bool TMDIChild::HighlightAlive() const {
    // A cadastral map can be hidden or taken off the document while its contour is highlighted.
    return highContour_ && (!highCadMap_ || CadContourAlive(*files_, highCadMap_, highContour_));
}

void TMDIChild::HighlightOtdel(totdel* otdel) {
    if (curFile_) curFile_->CurOtdel = otdel;
    if (!otdel || otdel == highOtdel_) return;
    if (highContour_) {
        if (HighlightAlive()) DrawXor(highContour_);
        ForgetHighlight();
    }
    if (highOtdel_) DrawXor(highOtdel_);
    highOtdel_ = otdel;
    DrawXor(otdel);
    host_.MenusChanged();
}

// --- Commands ---------------------------------------------------------------------------

void TMDIChild::SetCommand(uint8_t code) {
    if (code > cmLast) return;
    if (waiting_) {
        // The modal loop that waits ends without a point.
        cancelled_ = true;
        aborted_ = true;
    }
    // The figure of a waiting capture is the capture's own; it takes it away itself.
    if (drag_ && !waiting_) {
        DrawRubber(curX_, curY_);
        CancelDrag();
        drag_ = false;
    }
    commandPending_ = false;
    prevCommand_ = command_;
    command_ = code;
    host_.ShowStatus(2, CommandInfo(code).Status);
    host_.CommandChanged(code);
    host_.SetCursorShape(code == cmPan ? 2 : code == cmContourAddLine ? 1 : 0);
    if (code == cmNone) {
        drag_ = false;
        rubber_ = 0;
    }
    StartCommand(curX_, curY_);
}

void TMDIChild::AbortCapture() {
    if (!waiting_) return;
    cancelled_ = true;
    aborted_ = true;
    commandPending_ = true;
}

void TMDIChild::StartCommand(float x, float y) {
    host_.SetCursorShape(1);
    switch (command_) {
    case cmNone:
        host_.SetCursorShape(0);
        drag_ = false;
        rubber_ = 0;
        break;
    case cmPan:
        host_.SetCursorShape(2);
        break;
    case cmRefPointEdit:
    case cmRefPointMove:
        PickRefPoints(command_);
        break;
    case cmContourNumberLeader:
        PickPodToMove();
        break;
    default:
        edit_->Start(command_);
        break;
    }
    (void)x;
    (void)y;
    host_.MenusChanged();
    if (drag_) DrawRubber(curX_, curY_);
}

void TMDIChild::PickPodToMove() {
    std::string unused;
    if (!curFile_ || !MapDialogs().ChoosePod(*this, false, unused)) return;
    tafile* doc = curFile_;
    tcontour* contour = doc ? doc->CurPod : nullptr;
    if (!contour) return;
    // The chosen sub-compartment is shown and highlighted; its label then follows the pointer.
    doc->GotoOtdelPod(contour->OtdelNo, contour->Name, true);
    HighlightContour(contour);
    StartMove(contour);
}

void TMDIChild::PickRefPoints(uint8_t code) {
    aborted_ = false;
    while (true) {
        host_.ShowStatus(2, "Покажете референтна точка");
        float x = curX_, y = curY_;
        if (!GetPoint(x, y, 4)) break;
        host_.RefPointAt(code, x, y);
        // The move inside may have been ended by a new command or a close request.
        if (aborted_ || closing_ || command_ != code) break;
    }
    if (closing_ || command_ != code) return;
    host_.ShowStatus(2, "");
    // A right click, Esc or a refused close ends the command; a new command the window
    // holds back until now takes over by itself.
    if (!commandPending_) SetCommand(cmNone);
}

void TMDIChild::Click(float x, float y) {
    if (!curFile_) return;
    if (edit_->Click(command_, x, y)) return;
    tafile* doc = curFile_;
    switch (command_) {
    case cmPan:
    case cmZoomWindow:
        startX_ = x;
        startY_ = y;
        drag_ = true;
        rubber_ = command_ == cmPan ? 3 : 2;
        lastPx_ = pressPx_;
        lastPy_ = pressPy_;
        break;
    case cmPickOtdel:
        if (files_->NearestOtdel(doc, x, y)) ShowOtdelForm(doc->CurOtdel, false);
        break;
    case cmPickPod:
    case cmPerimeter: {
        std::string otdelNo, podName;
        if (!files_->NearestPodNames(otdelNo, podName, doc, x, y)) break;
        tcontour* contour = nullptr;
        if (!doc->FindPod(otdelNo, podName, contour)) break;
        if (doc != curFile_) SetCurFile(doc);
        if (command_ == cmPickPod)
            OpenContourRecord(contour, false);
        else
            host_.ShowStatus(2, "Периметър");
        break;
    }
    case cmAnyMove: {
        float distance = 1e30f;
        if (files_->NearestElement(*canvas_, distance, doc, x, y)) {
            SetCurFile(doc);
            StartMove(doc->FoundElement);
        }
        break;
    }
    case cmUzMove:
    case cmUzRotate:
        if (files_->NearestUz(doc, x, y)) {
            SetCurFile(doc);
            if (command_ == cmUzMove)
                StartMove(doc->FoundUz);
            else
                StartRotate(doc->FoundUz);
        }
        break;
    case cmTextMove:
    case cmTextRotate:
        if (files_->TextAt(doc, x, y)) {
            SetCurFile(doc);
            if (command_ == cmTextMove)
                StartMove(doc->FoundText);
            else
                StartRotate(doc->FoundText);
        }
        break;
    case cmDrobMove:
        if (files_->DrobAt(doc, x, y)) {
            SetCurFile(doc);
            StartMove(doc->FoundDrob);
        }
        break;
    case cmAnyRotate: {
        float distance = 1e30f;
        if (files_->NearestElement(*canvas_, distance, doc, x, y)) {
            SetCurFile(doc);
            StartRotate(doc->FoundElement);
        }
        break;
    }
    case cmContourMove: {
        // The number label of a sub-compartment of the forest map, never a cadastral one.
        float distance = 1e30f;
        if (!files_->NearestElement(*canvas_, distance, doc, x, y) || doc->FoundCadFile) break;
        auto* contour = dynamic_cast<tcontour*>(doc->FoundElement);
        if (!contour) break;
        SetCurFile(doc);
        StartMove(contour);
        break;
    }
    case cmOtdelNumberMove:
        if (files_->NearestOtdel(doc, x, y) && doc->CurOtdel) {
            SetCurFile(doc);
            StartMove(doc->CurOtdel);
        }
        break;
    case cmContourNumberAlong: {
        if (!files_->PodAt(*canvas_, doc, x, y) || doc->FoundCadFile || !doc->CurPod) break;
        SetCurFile(doc);
        tcontour* contour = doc->CurPod;
        // The pointer goes to the label, which then follows it.
        const tdevicepoint p = canvas_->ToDevice(contour->LabelX, contour->LabelY);
        host_.MovePointer(p.x, p.y);
        HighlightContour(contour);
        StartMove(contour);
        break;
    }
    case cmCoordinates:
        host_.ShowStatus(2, PositionText(x, y));
        break;
    case cmContourInfo:
    case cmOtdelContour:
        if (!files_->PodAt(*canvas_, doc, x, y)) {
            MessageBoxBg(W("Не е в контур"), mtInformation, mbOK, 0);
            break;
        }
        SetCurFile(doc);
        if (command_ == cmContourInfo && doc->FoundCadFile) {
            tcontour* picked = nullptr;
            host_.MenusChanged();
            if (OpenCadRecord && doc->CadFiles->ContourAtPoint(*canvas_, x, y, picked) && picked)
                OpenCadRecord(*doc->FoundCadFile, picked, false, host_.InfoPanelVisible());
        } else if (command_ == cmContourInfo)
            OpenContourRecord(doc->CurPod, false);
        else
            ShowOtdelForm(doc->CurOtdel, false);
        break;
    default:
        break;
    }
}

void TMDIChild::StartMove(tmapobject* element) {
    host_.MenusChanged();
    if (!element || !element->CanMove()) {
        drag_ = false;
        return;
    }
    drag_ = true;
    rubber_ = 3;
    rotating_ = false;
    element->GetPos(startX_, startY_);
    if (command_ != cmContourNumberAlong) {
        const tdevicepoint p = canvas_->ToDevice(startX_, startY_);
        host_.MovePointer(p.x, p.y);
    }
    curX_ = startX_;
    curY_ = startY_;
    moving_ = element;
    DrawElementColor(element, FormColor());
}

void TMDIChild::StartRotate(tmapobject* element) {
    if (!element || !element->CanRotate()) {
        drag_ = false;
        rubber_ = 0;
        return;
    }
    drag_ = true;
    rubber_ = 3;
    rotating_ = true;
    moving_ = element;
    DrawElementColor(element, FormColor());
    element->GetAngle(startAngle_);
    element->GetPos(startX_, startY_);
}

void TMDIChild::FinishMoveOrRotate() {
    if (!moving_ || !curFile_) return;
    tafile* doc = curFile_;
    tundoaction* record = nullptr;
    if (rotating_) {
        record = new tundoobjangle(doc, moving_, startAngle_);
    } else if (auto* sign = dynamic_cast<tuz*>(moving_)) {
        record = new tundouzmove(doc, sign, startX_, startY_);
    } else if (auto* text = dynamic_cast<ttext*>(moving_)) {
        record = new tundotextmove(doc, text, startX_, startY_);
    } else if (auto* fraction = dynamic_cast<tdrob*>(moving_)) {
        record = new tundodrobmove(doc, fraction, startX_, startY_);
    } else {
        record = new tundoobjmove(doc, moving_, startX_, startY_);
    }
    doc->Undo->Add(record);
    doc->Saved = 0;
    moving_->CalcBounds();
    tmapobject* done = moving_;
    moving_ = nullptr;
    drag_ = false;
    DrawElem(done);
}

void TMDIChild::Finish(bool released, float x, float y) {
    switch (command_) {
    case cmPan:
    case cmZoomWindow:
        if (released && !Shell().DragWindow && command_ != cmPan) break;
        if (x == startX_ && y == startY_) {
            drag_ = true;
            break;
        }
        drag_ = false;
        if (command_ == cmPan) {
            host_.ShowShifted(0, 0);
            PanBy(x - startX_, y - startY_);
            SetCommand(prevCommand_);
        } else {
            ZoomToRect({startX_, startY_, x, y});
        }
        break;
    case cmPickOtdel:
    case cmPickPod:
    case cmPerimeter:
    case cmCoordinates:
        Click(curX_, curY_);
        break;
    default:
        if (edit_->PlaceNew(x, y)) break;
        if (moving_) FinishMoveOrRotate();
        drag_ = false;
        break;
    }
    host_.MenusChanged();
    if (drag_) DrawRubber(curX_, curY_);
}

void TMDIChild::CancelDrag() {
    edit_->DropNew();
    if (drag_ && moving_) {
        if (rotating_)
            moving_->SetAngle(startAngle_);
        else
            moving_->SetPos(startX_, startY_);
        moving_->CalcBounds();
        tmapobject* back = moving_;
        moving_ = nullptr;
        drag_ = false;
        DrawElem(back);
    }
    if (command_ == cmPan) host_.ShowShifted(0, 0);
    drag_ = false;
    moving_ = nullptr;
    if (command_ != cmNone) SetCommand(cmNone);
    host_.MenusChanged();
}

bool TMDIChild::GetPoint(float& x, float& y, uint8_t rubber) {
    if (aborted_) {
        host_.CommandChanged(command_);
        return false;
    }
    bool ok = true;
    if (Shell().PointMethod == pcTyped) {
        double wx = curX_ + refX_;
        double wy = curY_ + refY_;
        ok = host_.TypedPoint(wx, wy);
        if (ok) {
            curX_ = float(wx - refX_);
            curY_ = float(wy - refY_);
        }
    } else {
        rubber_ = rubber;
        DrawRubber(curX_, curY_);
        drag_ = true;
        cancelled_ = false;
        host_.SetCursorShape(1);
        waiting_ = true;
        while (waiting_ && !cancelled_ && !aborted_ && !closing_)
            host_.WaitForPoint();
        // A capture ends with a point only on a click: a right click, Esc, a new command
        // or the window closing give none.
        ok = !cancelled_ && !aborted_ && !closing_;
        if (!ok) {
            host_.CommandChanged(command_);
            host_.SetCursorShape(0);
        }
        DrawRubber(curX_, curY_);
    }
    if (curFile_) {
        x = curX_;
        y = curY_;
        if (ok) SnapPoint(x, y);
        startX_ = x;
        startY_ = y;
    }
    waiting_ = false;
    drag_ = false;
    rubber_ = 0;
    return ok;
}

void TMDIChild::SnapPoint(float& x, float& y) {
    if (command_ == cmPan || command_ == cmZoomWindow || !curFile_) return;
    tshellsettings& shell = Shell();
    switch (shell.PointMethod) {
    case pcNearPoint:
    case pcNearOnce: {
        float distance = 1e30f;
        int32_t n = -1;
        float px = x, py = y;
        if (curFile_->Points && curFile_->Points->FindNearest(x, y, distance, n, px, py)) {
            x = px;
            y = py;
        }
        if (shell.PointMethod == pcNearOnce) shell.PointMethod = pcCursor;
        break;
    }
    case pcNearLine: {
        float fx = x, fy = y, distance = 1e30f;
        int32_t segment = 0;
        tline* line = nullptr;
        if (curFile_->NearestLine(*canvas_, fx, fy, segment, distance, line, x, y)) {
            x = fx;
            y = fy;
        }
        break;
    }
    default:
        break;
    }
}

void TMDIChild::OpenContourRecord(tcontour* contour, bool force) {
    if (!contour || !curFile_) return;
    host_.MenusChanged();
    tafile& doc = *curFile_;
    doc.CurPod = contour;
    doc.CurOtdel = doc.OtdelOfPod(contour);
    if (!doc.Gs || Trim(doc.Gs->code).empty()) {
        MessageBoxBg(W("Липса код на лесничейство"), mtWarning, mbOK, 0);
        return;
    }
    HighlightContour(contour);
    // The record shows the area the map has now, after any edit of its lines.
    contour->CalcArea();
    contour->StoreArea();
    if (!force && host_.InfoPanelVisible()) return;
    if (host_.OpenPodRecord(doc, contour->OtdelNo, contour->Name)) {
        // The form may have changed the record's area: the next drawing reads it again.
        contour->DbArea = 0;
        Redraw();
        return;
    }
    // Without the inventory forms the status bar names the record.
    std::string name;
    PodFullName(contour->OtdelNo, contour->Name, name);
    host_.ShowStatus(2, "Подотдел " + Win1251ToUtf8(OemToAnsiStr(name)));
}

void TMDIChild::ArchiveProject() {
    if (!curFile_) return;
    if (!curFile_->Gs) {
        ShowMsgOk(W("Нямате дефинирано горско стопанство."));
        return;
    }
    if (Trim(curFile_->Gs->code).empty()) {
        ShowMsgOk(W("Нямате код на горско стопанство."));
        return;
    }
    (void)ArchiveProjectZip(curFile_->FileName, Trim(curFile_->Gs->code), true);
}

void TMDIChild::ShowOtdelForm(totdel* otdel, bool force) {
    host_.MenusChanged();
    if (!curFile_) return;
    if (otdel) curFile_->CurOtdel = otdel;
    HighlightOtdel(curFile_->CurOtdel);
    if (!curFile_->CurOtdel || (!force && host_.InfoPanelVisible())) return;
    if (host_.OpenOtdelRecord(*curFile_, curFile_->CurOtdel->Number)) {
        Redraw();
        return;
    }
    host_.ShowStatus(2, "Отдел " + Win1251ToUtf8(OemToAnsiStr(Trim(curFile_->CurOtdel->Number))));
}

void TMDIChild::OpenCurrentPodRecord() {
    if (!curFile_) return;
    tafile& doc = *curFile_;
    tcontour* contour = doc.CurPod;
    if (!contour) {
        if (!doc.Otdels || doc.Otdels->Count() == 0) return;
        totdel* first = doc.Otdels->At(0);
        doc.CurOtdel = first;
        contour = first->Pods;
        if (!contour) return;
    }
    OpenContourRecord(contour, true);
}

Result<std::string> CadastreImportTarget(const std::string& currentMap, const std::string& importFile,
                                         const std::vector<std::string>& openMaps) {
    namespace fs = std::filesystem;
    const fs::path target =
        fs::path(currentMap).parent_path() / fs::path(importFile).filename().replace_extension(".a");
    const std::string name = target.lexically_normal().string();
    for (const std::string& open : openMaps) {
        std::error_code ec;
        if (fs::path(open).lexically_normal() == target.lexically_normal() ||
            (fs::exists(open, ec) && fs::equivalent(open, target, ec))) {
            const std::string text = W("Файлът ") + Utf8ToWin1251(name) + W(" е отворен и не може да бъде заменен.");
            MessageBoxBg(text, mtError, mbOK, 0);
            return Status(1, text);
        }
    }
    std::error_code ec;
    if (fs::exists(target, ec)) {
        const int32_t answer =
            MessageBoxBg(W("Желаете ли да презапиша файла ") + Utf8ToWin1251(name), mtConfirmation, mbYesNo, 0);
        if (answer != mrYes) return Status(1, {});
    }
    return name;
}

// --- Rubber figures ---------------------------------------------------------------------

void TMDIChild::DrawRubber(float x, float y) {
    if (rubber_ == 3 && command_ == cmPan && drag_) {
        // The pan drawer shows the picture moved with the pointer; it draws nothing.
        const tdevicepoint a = canvas_->ToDevice(startX_, startY_);
        const tdevicepoint b = canvas_->ToDevice(x, y);
        host_.ShowShifted(b.x - a.x, b.y - a.y);
        return;
    }
    if (!canvas_->Device || painting_) return;
    const double pixel = 1.0 / std::max(1e-9f, std::fabs(canvas_->ScaleX));
    canvas_->SetPenMode(pmNot);
    switch (rubber_) {
    case 1: {
        const double old = canvas_->SetPenWidth(3 * pixel);
        canvas_->Line(startX_, startY_, x, y);
        canvas_->SetPenWidth(old);
        break;
    }
    case 2: {
        const double old = canvas_->SetPenWidth(pixel);
        tsinglerect r{std::min(startX_, x), std::min(startY_, y), std::max(startX_, x), std::max(startY_, y)};
        canvas_->RectOutline(r);
        canvas_->SetPenWidth(old);
        break;
    }
    case 3:
        if (!moving_) edit_->Rubber(x, y);
        if (moving_) {
            if (rotating_) {
                moving_->SetAngle(float(std::atan2(y - startY_, x - startX_) * 180 / 3.14159265358979));
            } else {
                moving_->SetPos(x, y);
            }
            moving_->CalcBounds();
            bool never = false;
            moving_->DrawColor(never, *canvas_, 0);
        }
        break;
    case 5: {
        const double old = canvas_->SetPenWidth(pixel);
        const tsinglerect v = canvas_->WorldRect;
        canvas_->Line(v.Left, y, v.Right, y);
        canvas_->Line(x, v.Top, x, v.Bottom);
        canvas_->SetPenWidth(old);
        break;
    }
    default:
        break;
    }
    canvas_->SetPenMode(pmCopy);
    host_.Refresh();
}

// --- Input ------------------------------------------------------------------------------

void TMDIChild::MouseDown(tmousebutton button, int32_t px, int32_t py, bool shiftOrCtrl) {
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    const float x = float(wx), y = float(wy);
    pressPx_ = px;
    pressPy_ = py;
    if (waiting_) {
        if (button == mbLeftButton) {
            curX_ = x;
            curY_ = y;
            waiting_ = false;
        } else if (button == mbRightButton) {
            cancelled_ = true;
        }
        return;
    }
    if (drag_) {
        DrawRubber(curX_, curY_);
        curX_ = x;
        curY_ = y;
        if (button == mbLeftButton) {
            drag_ = false;
            Finish(false, x, y);
        } else if (button == mbRightButton) {
            CancelDrag();
        } else {
            StopPaints();
            curX_ = startX_ = x;
            curY_ = startY_ = y;
            SetCommand(cmPan);
            Click(x, y);
        }
        return;
    }
    switch (button) {
    case mbRightButton:
        CancelDrag();
        host_.ShowPopupMenu();
        break;
    case mbMiddleButton:
        StopPaints();
        curX_ = startX_ = x;
        curY_ = startY_ = y;
        SetCommand(cmPan);
        Click(x, y);
        break;
    case mbLeftButton:
        if (shiftOrCtrl) {
            curX_ = x;
            curY_ = y;
            float distance = 1e30f;
            tafile* doc = curFile_;
            if (doc && files_->NearestElement(*canvas_, distance, doc, x, y) && doc->FoundElement) {
                doc->FoundElement->Selected = !doc->FoundElement->Selected;
                Redraw();
                host_.MenusChanged();
            }
            break;
        }
        canvas_->SetInter(true);
        StopPaints();
        curX_ = startX_ = x;
        curY_ = startY_ = y;
        Click(x, y);
        if (drag_) DrawRubber(curX_, curY_);
        break;
    }
}

void TMDIChild::MouseUp(int32_t px, int32_t py) {
    if (waiting_ || !drag_) return;
    if (!Shell().DragWindow && command_ != cmPan) return;
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    DrawRubber(curX_, curY_);
    curX_ = float(wx);
    curY_ = float(wy);
    SnapPoint(curX_, curY_);
    drag_ = false;
    Finish(true, curX_, curY_);
}

void TMDIChild::MouseMove(int32_t px, int32_t py) {
    double wx, wy;
    canvas_->ToWorld(px, py, wx, wy);
    if ((!drag_ && !waiting_) || painting_) {
        curX_ = float(wx);
        curY_ = float(wy);
    } else {
        DrawRubber(curX_, curY_);
        curX_ = float(wx);
        curY_ = float(wy);
        DrawRubber(curX_, curY_);
    }
    host_.ShowStatus(0, PositionText(curX_, curY_));
    if (!drag_ && !painting_ && Engine().ShowHintPara) UpdateHint();
}

void TMDIChild::UpdateHint() {
    // Not while the pointer rests where it was pressed.
    if (curX_ == startX_ && curY_ == startY_) return;
    tafile* doc = nullptr;
    const float reach = canvas_->ScaleX > 0 ? 50 / canvas_->ScaleX : 0;
    tcontour* contour = NearestHintContour(*files_, curX_, curY_, reach, doc);
    if (!contour) {
        if (hinted_) host_.ShowHint({});
        hinted_ = nullptr;
        return;
    }
    if (contour == hinted_) return;
    hinted_ = contour;
    host_.ShowHint(Win1251ToUtf8(ContourHintText(*doc, *contour)));
}

std::string TMDIChild::PositionText(float x, float y) const {
    if (Shell().FullCoord && curFile_)
        return GroupedNumber(x + curFile_->Origin.X, 11) + ",  " + GroupedNumber(y + curFile_->Origin.Y, 11);
    return GroupedNumber(x, 8) + ",  " + GroupedNumber(y, 8);
}

void TMDIChild::KeyPress(char32_t ch) {
    tshellsettings& shell = Shell();
    auto method = [&](uint8_t m) {
        shell.PointMethod = m;
        host_.CommandChanged(command_);
    };
    switch (ch) {
    case 27:
        if (waiting_) {
            cancelled_ = true;
        } else if (painting_) {
            StopPaints();
        } else {
            if (drag_) DrawRubber(curX_, curY_);
            CancelDrag();
        }
        return;
    case U'+':
    case U'=':
        ZoomByFactor(2);
        return;
    case U'-':
        ZoomByFactor(0.5);
        return;
    case U'c':
    case U'C':
    case U'ц':
    case U'Ц':
        closeLine_ = true;
        cancelled_ = true;
        return;
    case U'T':
    case U't':
    case U'Т':
    case U'т':
    case U'Ш':
    case U'ш':
        method(pcNearPoint);
        return;
    case U'P':
    case U'p':
    case U'П':
    case U'п':
    case U'З':
    case U'з': {
        method(pcNearOnce);
        const tdevicepoint p = canvas_->ToDevice(curX_, curY_);
        MouseDown(mbLeftButton, p.x, p.y, false);
        return;
    }
    case U' ':
        method(pcCursor);
        return;
    case U'L':
    case U'l':
    case U'Л':
    case U'л':
    case U'В':
    case U'в':
        method(pcNearLine);
        return;
    case U'K':
    case U'k':
    case U'Н':
    case U'н':
        method(pcTyped);
        return;
    default:
        return;
    }
}

void TMDIChild::KeyDown(tmapkey key) {
    switch (key) {
    case mkLeft:
        ScrollView(0);
        break;
    case mkRight:
        ScrollView(1);
        break;
    case mkUp:
        ScrollView(2);
        break;
    case mkDown:
        ScrollView(3);
        break;
    case mkHome:
        ScrollView(4);
        break;
    case mkEnd:
        ScrollView(5);
        break;
    case mkPageUp:
        ScrollView(6);
        break;
    case mkPageDown:
        ScrollView(7);
        break;
    case mkEscape:
        StopPaints();
        break;
    default:
        break;
    }
}

void TMDIChild::KeyUp(tmapkey key) {
    switch (key) {
    case mkF5:
        ZoomByRectangle();
        break;
    case mkF6:
        Redraw();
        break;
    case mkF8:
        host_.ShowSettings();
        break;
    case mkPadPlus:
        ZoomByFactor(2);
        break;
    case mkPadMinus:
        ZoomByFactor(0.2);
        break;
    default:
        break;
    }
}

void TMDIChild::Closing() {
    const bool first = !closing_;
    closing_ = true;
    aborted_ = true;
    canvas_->SetInter(true);
    StopPaints();
    if (first && OnClosing) OnClosing();
}

} // namespace qm
