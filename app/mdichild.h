// `TMDIChild`: the map window's controller, free of any toolkit. It owns the window's
// forest map documents and their view, runs the full drawing into the window's picture,
// keeps the saved views and the highlighted contour and compartment, asks the close
// questions, and runs the edit-command state machine: it is fed device points, buttons,
// keys and command codes by the window, and asks the window (`tmapwindowhost`) for what
// only a window can do: wait for a point in a nested event loop, show texts, repaint.
// Tests serve the host with scripted points and a recording picture.
//
// Coordinates: device points are pixels of the window, y down; world points are stored
// coordinates of the documents (offsets from the window's reference point), y up.
// Texts to the window are UTF-8; names and numbers of the documents are MIK bytes.
// Main thread only.
#pragma once

#include "core/feedback.h"
#include "core/geometry.h"
#include "core/realcanvas.h"
#include "core/result.h"
#include "map/mdichild.h"
#include "map/sheet/gridlines.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tafilec;
class tfeedback;
class tafilecollection;
class tcontour;
class tmapedit;
class tmapobject;
class totdel;
class tzemprompts;

// Whether the file is one of the open maps (forest maps and the cadastral maps attached to
// them, as TMDIChild::OpenFileNames lists them): by name, or the same file under another.
bool AmongOpenMaps(const std::vector<std::string>& openMaps, const std::string& file);

// Where a cadastral import into the current document writes its cadastral map file: the
// current document's folder and the imported file's name with ".a". An open map of that
// name is never replaced, unless readAgain says it is the attached map of a territory the
// file reads again (an updated file that keeps its name): the reading replaces or merges it
// as any map of the territory. An existing file is replaced only after the overwrite
// question. The path, or a failure (the message already shown) when the import must not go
// on.
[[nodiscard]] Result<std::string>
CadastreImportTarget(const std::string& currentMap, const std::string& importFile,
                     const std::vector<std::string>& openMaps,
                     const std::function<bool(const std::string& map)>& readAgain = {});

// Points the inventory data module at the map's folder and enterprise code (what the
// exports and reports of the map read); nothing for a map without an enterprise.
void PointInventoryAtMap(const tafile& doc);
// "Корекция на данните за дървесни видове": the tree-species rows of the map's project
// corrected (FillTreeSpeciesAgeDensity) with the progress shown; the number of rows changed.
[[nodiscard]] Result<int64_t> CorrectTreeSpeciesOf(const tafile& doc, tfeedback* progress);

enum tmousebutton : uint8_t { mbLeftButton, mbRightButton, mbMiddleButton };

// Key codes the controller handles (the window translates its own).
enum tmapkey : uint16_t {
    mkLeft = 1,
    mkRight,
    mkUp,
    mkDown,
    mkHome,
    mkEnd,
    mkPageUp,
    mkPageDown,
    mkEscape,
    mkF5,
    mkF6,
    mkF8,
    mkPadPlus,
    mkPadMinus,
};

// What the controller asks of its window. Main thread only.
class tmapwindowhost {
public:
    virtual ~tmapwindowhost() = default;
    // The surface of the window's picture, or none while there is none.
    virtual tcanvasdevice* PictureDevice() = 0;
    // Drops the picture and queues a full drawing; never draws at once.
    virtual void ScheduleRedraw() = 0;
    // Shows the picture again (after drawing on it).
    virtual void Refresh() = 0;
    // Shows the picture moved by (dx, dy) pixels (the pan drawer); (0, 0) puts it back.
    virtual void ShowShifted(int32_t dx, int32_t dy) { Refresh(); }
    // Handles window events until the controller no longer waits for a point (the nested
    // loop of a point capture).
    virtual void WaitForPoint() = 0;
    // Called from inside a drawing between its steps: handles waiting events (at most every
    // few tens of milliseconds) so that a click can stop the drawing.
    virtual void PumpDuringDrawing() {}
    // Status bar panel 0 (coordinates), 1 (scale) or 2 (command); UTF-8.
    virtual void ShowStatus(int32_t panel, std::string_view text) = 0;
    // The command changed: tick the tool items and refresh the menus.
    virtual void CommandChanged(uint8_t code) {}
    // Something changed that the menus show (selection, saved state, current document).
    virtual void MenusChanged() {}
    // Closes the window once the current event is handled.
    virtual void CloseWindow() = 0;
    // The same for a window whose files could not be read: it closes only when it still
    // holds no map by then (a later file of the same choice may have been read into it).
    virtual void CloseIfEmpty() { CloseWindow(); }
    // Whether the main window's tool window "Данни за текущия контур" is shown.
    virtual bool InfoPanelVisible() const { return false; }
    // Shows the main window's tool window "Контур" (its contour commands) captioned with
    // the full name of the contour being built (UTF-8).
    virtual void ShowContourTool(std::string_view caption) {}
    // Cursor of the window: 0 arrow, 1 cross, 2 hand, 3 hourglass.
    virtual void SetCursorShape(int32_t shape) {}
    // Moves the mouse pointer to the device point.
    virtual void MovePointer(int32_t px, int32_t py) {}
    // The point dialog of typed coordinates over (x, y) (world, with the reference point
    // added); false when cancelled.
    virtual bool TypedPoint(double& x, double& y) { return false; }
    // A saved-view number asked with the prompt "Въведете номер на прозорец"; false when
    // cancelled.
    virtual bool AskViewNumber(int32_t& number) { return false; }
    // Commands 67 and 68 at a captured point: the reference point of the current document's
    // visible rasters nearest to (x, y) is edited (67) or moved (68) by the window.
    virtual void RefPointAt(uint8_t command, float x, float y) {}
    // The save dialog of a map that has no file of its own yet ("Запис като"), over the
    // proposed path, with the overwrite question (UTF-8 paths): the path chosen, empty when
    // the user cancelled. A host without dialogs keeps the proposed path.
    virtual std::string AskSaveName(const std::string& proposed) { return proposed; }
    // A map was written under a new name (its first save, or Save as; UTF-8).
    virtual void SavedAs(const std::string& path) {}
    // Whether another map window of the program holds the map file (UTF-8 path): a map is
    // read into one window only, as two copies saved in turn would write over each other.
    virtual bool HeldByAnotherWindow(const std::string& path) const { return false; }
    // Shows a progress window with the caption (Windows-1251) while a map file is read; no
    // other input reaches the program until it goes (when the result is freed). None
    // without a window.
    virtual std::unique_ptr<tfeedback> ShowProgress(std::string_view caption) { return nullptr; }
    // The same with two lines of text above the gauge, for an operation that names its steps.
    virtual std::unique_ptr<tfeedback> ShowProgressLines(std::string_view caption) { return nullptr; }
    // Opens the pop-up menu of the window at the pointer.
    virtual void ShowPopupMenu() {}
    // Shows the hint at the pointer (UTF-8, lines separated by '\n'); empty hides it.
    virtual void ShowHint(std::string_view text) {}
    // The main window's settings dialog.
    virtual void ShowSettings() {}
    // The inventory form of a sub-compartment or a compartment of the document (numbers as
    // the map holds them, MIK); false when the program has no such form.
    virtual bool OpenPodRecord(tafile& document, std::string_view otdelNo, std::string_view podName) { return false; }
    virtual bool OpenOtdelRecord(tafile& document, std::string_view otdelNo) { return false; }
};

class TMDIChild : public tmapwindow {
public:
    // A window of width x height pixels with one empty document.
    TMDIChild(tmapwindowhost& host, int32_t width, int32_t height);
    ~TMDIChild() override;
    TMDIChild(const TMDIChild&) = delete;
    TMDIChild& operator=(const TMDIChild&) = delete;

    // --- tmapwindow ---
    trealcanvas& WorldCanvas() override { return *canvas_; }
    // The window draws from its picture only, so there is no second surface.
    tcanvasdevice* BackBuffer() override { return nullptr; }
    uint32_t FormColor() const override;
    void Redraw() override;
    void ShowOtdelPod(std::string_view otdelNo, std::string_view podName, bool force) override;
    void ShowCurCadContour(bool select) override;
    // Drops the element from the highlight, the hint, the move in work and the lines picked
    // for a contour; a highlight it showed goes with a new drawing.
    void ForgetElement(const tmapobject* element) override;

    // --- Documents and files ---
    tafilecollection& Files() { return *files_; }
    tafile* CurFile() const { return curFile_; }
    void SetCurFile(tafile* doc);
    double RefX() const { return refX_; }
    double RefY() const { return refY_; }
    // The window takes the document's reference point (a file added to a window that held
    // no map brings the window's first one).
    void TakeReferenceOf(const tafile& doc);
    // The window's title: the path of the map or list last opened (UTF-8).
    const std::string& Caption() const { return caption_; }

    // Whether every document of the window is an empty one: nothing read into it, never
    // saved, nothing drawn in it, whatever name it was given.
    bool HoldsNoMap() const;
    // Reads a forest map file into the current document (FormOpen). A refused file leaves
    // the window without it; a window left with no document closes.
    bool FormOpen(const std::string& path);
    // Imports a ZEM file as a new project (FormOpenZem): the import makes the project
    // folder and saves the map; the window then shows it. A refused file leaves the window
    // as it was; a window left with no map closes.
    bool FormOpenZem(const std::string& path, tzemprompts& prompts);
    // Opens the sheets of a map-sheet list beside it (FormOpenSTL).
    void FormOpenSTL(const std::string& path);
    // Writes the list of the window's documents under the collection's name with ".stl".
    [[nodiscard]] Status FormSAVESTL();
    // Saves the current document to its file; the failure is shown and returned. A map never
    // saved asks where it goes first (a cancel returns a failure without a message).
    [[nodiscard]] Status FormSAVE();
    // Saves the current document under the path ("Запис на файл като"): the document takes
    // the name once the map is written; the failure is shown and returned.
    [[nodiscard]] Status SaveAs(const std::string& path);
    // A new sign, text or fraction label that floats with the pointer is placed where it
    // stands, as a click would place it, and its command ends: a save or a close writes
    // what the window shows.
    void PlaceFloating();
    // A new empty document becomes current (the main window's "Нов файл").
    tafile* NewDocument();
    // The close question: false refuses (a drawing runs, a point is awaited, Cancel, or a
    // save that failed). Documents answered No are dropped only when the window closes:
    // with dropNow they are dropped when the window agrees; without, they are only noted,
    // for the program's exit, which drops them (DropAnsweredNo) once every window agreed.
    bool CloseQuery(bool dropNow = true);
    // Drops the documents the last CloseQuery noted as answered No.
    void DropAnsweredNo();
    // What became of a document's unsaved changes when asked about them.
    enum class tsaveanswer { Saved, Dropped, Cancelled };
    // "Желаете ли да запазите промените във файла ...?" for a document of the window that has
    // changes (Yes/No/Cancel); Yes saves it, and a failed save counts as Cancel. A document
    // without changes gives Saved without a question. Its saved flag is left to the caller.
    tsaveanswer AskSaveChanges(tafile* doc);
    // Closes the current document alone, asking only about it (CloseCurrentFile).
    void CloseCurrentFile();
    // Whether a document of the window has that file name.
    bool HasFile(std::string_view name) const;
    // The files the window holds open: its documents' and the cadastral maps attached to
    // them, read or not yet.
    std::vector<std::string> OpenFileNames() const;
    // What an export must not write over while the window holds it: the open files, each
    // forest map's settings file, the images and tile files of its rasters and the
    // inventory tables of its project with their indexes.
    std::vector<std::string> HeldFileNames() const;
    // A document of the window has a new file name (Save as, a conversion into another
    // coordinate system): the list is ordered again, and the title follows the current one.
    void Renamed(tafile* doc);
    // Registers the current document in the project register (FormOpen's variant).
    void RegisterProject();

    // --- Drawing ---
    bool Painting() const { return painting_; }
    // One full drawing onto the window's picture, which the host has just made (filled
    // with the background). Returns true when it ran to the end. Every way out, an
    // exception of the drawing included, takes its stop flag out of the registry and
    // leaves the canvas on the picture.
    bool RenderFull();
    // Sets every registered stop flag.
    void StopPaints();
    // Stops a running drawing and drops the picture (without touching the stop flags).
    void DropCache();
    // The picture shows labels and fills read from the project tables: once those tables
    // were written since the last full drawing began (tafile::TablesGeneration, whoever
    // wrote them: a form, a report's equalisation, a group edit, an import), the window draws
    // again and the main window's lists and info panel are filled again. The program's window
    // calls it for every map window whenever a command has returned.
    void FollowTables();
    size_t RunningDrawings() const { return stopFlags_.size(); }
    // Called after a drawing that ran to the end (the new-line command's hook).
    std::function<void(tafile*)> AfterPaint;
    // Draws the window's map frame in a full drawing, after the map-sheet frames; the
    // program's window sets it.
    std::function<void(bool& stop, trealcanvas& canvas)> DrawFrame;
    // What that frame covers as drawn; false when the window draws none. A view of the whole
    // map takes it in.
    std::function<bool(tsinglerect& extent)> FrameExtent;
    // Called once when the window starts closing, while its documents are still there.
    std::function<void()> OnClosing;
    // Opens the record of a pointed cadastral contour (map, contour, force, info panel shown);
    // the program's windows connect it.
    std::function<void(tafilec&, tcontour*, bool, bool)> OpenCadRecord;

    // --- View ---
    void ZoomToRect(tsinglerect rect);
    void ZoomByFactor(double factor);
    void PanBy(double dx, double dy);
    // Half-view pans: 0 left, 1 right, 2 up, 3 down, 4 up-left, 5 down-left, 6 up-right,
    // 7 down-right.
    void ScrollView(int32_t direction, double fraction = 0.5);
    // Wheel: down (delta < 0) zooms out by 1.3, up in; the point under (px, py) stays.
    void Wheel(int32_t delta, int32_t px, int32_t py);
    // The window's new size in pixels; a larger window drops the picture.
    void Resize(int32_t width, int32_t height);
    void ZoomAll();      // the current document's bounds and the frame
    void ZoomAllFiles(); // every document's bounds and the frame
    // The view that shows the rectangle whole and centred, clear of the window's edges.
    tsinglerect WholeView(tsinglerect rect) const;
    // The rectangle with the window's frame taken in (FrameExtent).
    tsinglerect WithFrame(tsinglerect rect) const;
    bool PreviousView();
    bool NextView();
    void ZoomByRectangle(); // two corners captured
    void SaveView(int32_t n);
    void RestoreView(int32_t n);
    void ResetSavedViews();
    const tsinglerect& SavedView(int32_t n) const { return savedViews_[size_t(n)]; }
    int32_t SavedViewIndex() const { return savedViewIndex_; }
    void SetSavedViewIndex(int32_t n) { savedViewIndex_ = n; }

    // --- Highlight ---
    void HighlightContour(tcontour* contour);
    // A contour of an attached cadastral map, which becomes the map's current contour.
    void HighlightCadContour(tafilec& map, tcontour* contour);
    void HighlightOtdel(totdel* otdel);
    // None once a highlighted cadastral contour's map was hidden or taken off.
    tcontour* HighlightedContour() const { return HighlightAlive() ? highContour_ : nullptr; }
    // Forgets the highlighted contour without drawing (a full drawing follows).
    void ForgetHighlight() {
        highContour_ = nullptr;
        highCadMap_ = nullptr;
    }
    totdel* HighlightedOtdel() const { return highOtdel_; }
    // Draws the element's highlight inverted on the picture (twice removes it).
    void DrawXor(tmapobject* element);
    // Draws the element (or in a colour) on the picture.
    void DrawElem(tmapobject* element);
    void DrawElementColor(tmapobject* element, uint32_t colour);

    // --- Commands ---
    uint8_t Command() const { return command_; }
    uint8_t PreviousCommand() const { return prevCommand_; }
    bool Dragging() const { return drag_; }
    bool WaitingForPoint() const { return waiting_; }
    void SetCommand(uint8_t code);
    // Ends a waiting point capture without a point (the window defers the new command
    // until the capture has returned).
    void AbortCapture();
    // Nothing of the window runs any longer: an abort meant for an operation that has
    // returned does not hold for the next one.
    void Unwound();
    // A command whose capture a menu item or tool ended is given up once it has returned:
    // the window has no command, and the status bar says so.
    void EndGivenUpCommand();
    void StartCommand(float x, float y);
    void Click(float x, float y);
    void Finish(bool released, float x, float y);
    void CancelDrag();
    // Point capture with the rubber mode: true with the point, false when cancelled by a
    // right click, Esc, a new command or closing the window.
    bool GetPoint(float& x, float& y, uint8_t rubber);
    void SnapPoint(float& x, float& y);
    float CurX() const { return curX_; }
    float CurY() const { return curY_; }
    // Opens the record of a picked contour (sub-compartment or cadastral); force opens the
    // form even while the info panel is shown.
    void OpenContourRecord(tcontour* contour, bool force);
    void ShowOtdelForm(totdel* otdel, bool force);
    // "Архивиране": the zipped backup of the current document's project (its enterprise and
    // code are needed, else the message says which is missing).
    void ArchiveProject();
    // "Данни → Подотдел": the current sub-compartment's record, forced; without one the
    // first compartment's first sub-compartment. A document without any compartment gives
    // nothing to open.
    void OpenCurrentPodRecord();

    // --- Input from the window (device pixels) ---
    void MouseDown(tmousebutton button, int32_t px, int32_t py, bool shiftOrCtrl);
    void MouseUp(int32_t px, int32_t py);
    void MouseMove(int32_t px, int32_t py);
    // Typed characters (Unicode code points).
    void KeyPress(char32_t ch);
    void KeyDown(tmapkey key);
    void KeyUp(tmapkey key);
    // The window is closing for good: a waiting capture ends without a point.
    void Closing();
    // The coordinates of the status bar for a world point (fullcoord decides the form).
    std::string PositionText(float x, float y) const;
    // The editing operations of the window (app/editops.h).
    tmapedit& Edit() { return *edit_; }

private:
    std::vector<tafile*> answeredNo_; // by the last CloseQuery; owned by the collection
    friend class tmapedit;

    struct tstopscope;

    void DrawRubber(float x, float y);
    // The hint of the contour nearest to the pointer (FormMouseMove's hint part).
    void UpdateHint();
    void SetHighlight(tcontour* contour, tafilec* cadMap);
    // What the window holds of its documents' elements, let go of at once (a document read
    // anew or closed): the highlights, the hint and the move in work.
    void ForgetHeldElements();
    // A highlighted contour whose element still exists.
    bool HighlightAlive() const;
    // Commands 67 and 68: every captured point picks a reference point, until a capture
    // fails; a right click or Esc then ends the command.
    void PickRefPoints(uint8_t code);
    // Command 77: the sub-compartment picker, then the chosen contour's label is dragged.
    void PickPodToMove();
    void EndRefusedCommand();
    void StartMove(tmapobject* element);
    void StartRotate(tmapobject* element);
    void FinishMoveOrRotate();
    tsinglerect CurrentView() const;
    void ShowView(const tsinglerect& rect, bool force, std::function<void()> highlight);
    void ApplyDeviceRect(int32_t width, int32_t height);
    void DropBlankDocuments();

    tmapwindowhost& host_;
    std::unique_ptr<tafilecollection> files_;
    tafile* curFile_ = nullptr; // not owned: one of files_
    std::unique_ptr<trealcanvas> canvas_;
    double refX_ = 0;
    double refY_ = 0;
    std::string caption_;

    uint8_t command_ = 0;
    uint8_t prevCommand_ = 0;
    uint8_t rubber_ = 0;
    bool drag_ = false;
    bool closeAfterPaint_ = false;
    bool painting_ = false;
    uint64_t tablesDrawn_ = 0; // the documents' tables' generation the picture was drawn from
    bool waiting_ = false;
    bool cancelled_ = false;
    bool aborted_ = false;
    bool closeLine_ = false;
    bool closing_ = false;
    bool commandPending_ = false; // a capture was ended for a command the window holds back
    bool closeRefused_ = false;   // a refused close aborted the capture: the command ends with it
    bool capturing_ = false;      // a capture runs (its loop or its typed-point dialog)
    float startX_ = 0, startY_ = 0;
    float curX_ = 0, curY_ = 0;
    float startAngle_ = 0;
    tmapobject* moving_ = nullptr; // element in work of a move or rotation, not owned
    bool rotating_ = false;
    int32_t lastPx_ = 0, lastPy_ = 0;
    int32_t pressPx_ = 0, pressPy_ = 0;

    std::array<tsinglerect, 11> savedViews_{};
    int32_t savedViewIndex_ = 1;
    tcontour* highContour_ = nullptr;  // not owned
    tafilec* highCadMap_ = nullptr;    // the attached map of a highlighted cadastral contour
    totdel* highOtdel_ = nullptr;      // not owned
    std::vector<bool*> stopFlags_;     // stop flags of the running drawings, not owned
    tgraticulecache graticule_;        // the UTM grid's conversion, kept between drawings
    const tcontour* hinted_ = nullptr; // the contour whose hint is shown; compared, never read
    std::unique_ptr<tmapedit> edit_;
};

} // namespace qm
