// The editing operations of the map window (`TMDIChild`): drawing, lengthening and reshaping
// lines, deleting elements with undo, boundary signs, rectangles, the element dialogs, the
// line constructions (double, perpendicular, comb, join, split, node), the measurements,
// renumbering, photo points, and the building of sub-compartment contours from lines.
//
// One `tmapedit` belongs to each window; it reaches the window's state as its friend. The
// modal operations are loops around the window's point capture (`TMDIChild::GetPoint`) and
// end when a capture fails; every other question goes to MapDialogs() or to the message
// dialogs, so tests script both.
//
// Coordinates are stored coordinates of the current document. Main thread only.
#pragma once

#include "core/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class TMDIChild;
class tafile;
class tcontour;
class tdrob;
class tline;
class tmapobject;
class ttext;
class tuz;
class tphoto;
class tfeedback;
class tlinejournal;
class trealcanvas;
class tundoaction;
struct tpodcover;

// The boundary-sign type of the commands 51 to 65; 0 for other codes.
int32_t BoundarySignType(uint8_t command);

// The union outline of two sub-compartment contours that share lines; false when they do
// not (or share every line). result is a new contour with P's attributes (owned by the
// caller), listed in its lines' contours.
bool MergeContours(tcontour& p, tcontour& q, tcontour*& result);

// Joins the second line to the first (pairing of tline::ClosestEnds): the first is laid
// again with the second's vertices after its own, equal neighbours once; the second leaves
// the document and its contours and is freed.
void JoinLines(tline& first, tline& second, int pairing, tafile& doc);
// The same, leaving second out of the document but not freed (its caller's).
void JoinLinesKeeping(tline& first, tline& second, int pairing, tafile& doc);

class tmapedit {
public:
    explicit tmapedit(TMDIChild& window);
    ~tmapedit();
    tmapedit(const tmapedit&) = delete;
    tmapedit& operator=(const tmapedit&) = delete;

    // The state machine's hooks: the start action and the click of the editing commands;
    // false for a code they do not handle.
    bool Start(uint8_t command);
    bool Click(uint8_t command, float x, float y);
    // A new sign, text or fraction label floats with the pointer (commands 20, 25, 42): a
    // click places it (true) and the next one floats at once unless next is false; a cancel
    // drops it.
    bool PlaceNew(float x, float y, bool next = true);
    // The new element that floats with the pointer; none when none does.
    tmapobject* Floating() const { return floating_; }
    // The rubber callback of the running operation (rubber kind 3), drawn inverted.
    void Rubber(float x, float y) {
        if (rubber_) rubber_(x, y);
    }
    // The rubber callback of a capture started by another part of the program (empty: none).
    void SetRubber(std::function<void(float, float)> rubber) { rubber_ = std::move(rubber); }
    void DropNew();

    // --- Lines and elements ---
    void DrawNewLines();
    void ExtendLine(int mode);
    void CloselineClick();
    bool CloseEnabled() const { return closeEnabled_; }
    void InsertVertex();
    void DeleteVertex(tline* line, float x, float y);
    void MoveVertex();
    // Whether the element may go: a refusal says why, a contour or compartment (and any element
    // with "confirmdel" set) is asked about, "Желаете ли да изтриете …?", or with regenerate
    // "Желаете ли да регенерирате …?". Nothing is changed.
    bool MayDelete(tmapobject* element, bool regenerate);
    // The element goes when it may, with its undo record; element is cleared then.
    bool DeleteElement(tmapobject*& element);
    void PlaceBoundarySign(int32_t type, tline* line, int32_t segment, float fx, float fy, float px, float py);
    bool InputRect(std::string_view prompt, tsinglerect& rect);
    void DeleteInRect(bool inside);
    void DeleteByContour(bool inside);
    void DeleteSelected();
    void SelectInRect();
    void EditTypes(int kind); // ttypekind
    void ApplyMaxUndo();

    // Element dialogs.
    void EditText(ttext* text);
    void EditUz(tuz* sign);
    void EditLine(tline* line);
    bool EditDrob(tdrob* fraction);
    void EditPoint(tline* line, int32_t segment);

    void DoubleLine(tline* line, bool throughPoint);
    void PerpendicularLine(bool perpendicular);
    void CombLine();
    void JoinLinesCommand();
    void SplitLineCommand();
    void NodePointCommand(bool splitBoth);
    void ReverseLine(tline* line);
    void RetypeLine(tline* line);

    // Picks the nearest visible line of the current document at a captured point.
    bool PickLine(std::string_view prompt, tline*& line, int32_t& segment, float& fx, float& fy);

    // --- Measurements, numbering, photos ---
    void MeasureDistance();
    void MeasureLineDistance();
    void ShowPerimeter(tcontour* contour);
    void ShowCoordinates(float x, float y);
    void MeasureLinesAngle();
    void MeasureLineDirection();
    void MeasureAngle();
    void EditOtdelNumber();
    void EditPodNumber();
    void EditOuterNumbers(tcontour* contour);
    void AddPhotos();
    void NewOtdel();
    void ShowPhotoInfo(tphoto* photo);
    // "Тест на данните": every map check of the current document into its error table; the
    // rows the table holds afterwards (-1 without a document).
    int32_t TestData(tfeedback* progress = nullptr);
    // The status texts of the measurements (what the rubber callbacks write).
    std::string DistanceText(double d) const;

    // --- Contours ---
    // Begins a contour: a new one asks its number (and, when the compartment has a contour of
    // it, whether to build it again); a regeneration has the number of the contour it builds
    // again. A regeneration under way ends first when a new contour is begun.
    bool BeginContour(bool regenerate);
    // "Регенерация" on a contour, asked and answered "Да": its number is built again. The
    // contour stays in the map, whole, until the new one is placed and takes its place.
    void Regenerate(tafile& doc, tcontour& contour);
    // The regeneration under way ends without its new contour (Esc, another command, closing):
    // the picks go with what they cut and the contour it was to replace is as it was; the
    // status bar says so, after the name of the command now selected. Left for the end of a
    // trace or a generation that runs. False when none is under way.
    bool EndRegeneration(uint8_t command);
    bool Regenerating() const { return rebuilt_ != nullptr; }
    void AddContourLine(float x, float y);
    void AutoContour();
    void GenerateContourCmd();
    void DropLastPickedLine();
    void DropAllPickedLines();
    void MergePods();
    int32_t PickedCount() const { return int32_t(picked_.size()); }
    // DrawPickedLines: the picked lines in the selected-element colour, in a full drawing.
    void DrawPickedLines(bool& stop, trealcanvas& canvas);
    // The new line still being drawn, in black as its segments were put down, so that a full
    // drawing in the middle of it does not wipe what was clicked so far.
    void DrawLineInProgress(trealcanvas& canvas);
    tline* Picked(int32_t i) const { return picked_[size_t(i)].line; }
    bool PickedForward(int32_t i) const { return picked_[size_t(i)].forward; }
    const std::string& ContourNumber() const { return contourNo_; }
    // The adding of lines was left (Esc, a right click) with a contour under way: the status
    // bar says that it is not finished and how it goes on.
    void ContourLeft();
    void SetContourNumber(std::string number) { contourNo_ = std::move(number); }
    bool Busy() const { return busy_; }
    // The point method changed: a prompt for a point says the new one.
    void PointMethodChanged();
    // The document leaves the window: the contour being built forgets what it holds of it.
    void ForgetDocument(const tafile* doc);
    // The element leaves the document: a picked line that is it goes from the picks and
    // from the steps kept to take picks back. True when a pick went.
    bool ForgetElement(const tmapobject* element);

    // The answers the rubber callbacks and the measurements last gave (status panel 2).
    double LastDistance() const { return lastDistance_; }
    double TotalDistance() const { return totalDistance_; }
    double LastAngle() const { return lastAngle_; }

private:
    struct tpick {
        tline* line = nullptr;
        bool forward = true;
        tsinglepoint pick;
    };

    tafile* Doc() const;
    void Prompt(std::string_view text);
    // A prompt for a point that says how the point will be taken (the snapping in force).
    void PointPrompt(std::string_view text);
    void SetCloseEnabled(bool on);
    void Erase(tmapobject* element);
    void Changed();
    void Menus();
    void Cross(float x, float y, uint32_t colour);
    void RelayLine(tline& line, bool reversed);
    // The loop of the commands that work on one picked line at a time: pass runs for every
    // line picked with the prompt "Посочете линия" (with the number of the picked segment's
    // first vertex and the foot of the pick) until a pick fails, pass answers false, or the
    // command is left.
    void EachPickedLine(const std::function<bool(tline& line, int32_t segment, tsinglepoint foot)>& pass);
    // The rubber of the vertex commands: a line from the pointer to the first anchor and,
    // when the anchors differ, one from the second anchor to the pointer.
    std::function<void(float, float)> VertexRubber(tsinglepoint first, tsinglepoint second);
    // The same for the commands on two lines: pass runs for every pair picked (the second
    // with the prompt "Посочете втората линия", each with the number of its picked segment's
    // first vertex) until a pick fails.
    void
    EachPickedPair(const std::function<void(tline& first, tline& second, int32_t segment1, int32_t segment2)>& pass);
    bool PickTwoLines(tline*& first, tline*& second, tsinglepoint& pick1, tsinglepoint& pick2, int32_t& seg1,
                      int32_t& seg2, std::string_view secondPrompt);

    // Contours.
    // What building a contour gave: built; an open chain; refused (the lines of another
    // sub-compartment, or ground another covers); the number's place not given; nothing
    // tried (the trace only).
    enum class tbuilt { Built, Open, Refused, Cancelled, Nothing };
    // The picks as they were before one pick, trace or generation, and the journal's mark
    // then: taking that step back gives both back.
    struct tpickstep {
        size_t mark = 0;
        std::vector<tpick> picks;
    };
    tlinejournal& Journal();
    void Checkpoint();
    // Back to the state before pick step `step` (the later steps go too); false when the
    // map was changed otherwise meanwhile, and then the lines stay as they are.
    bool TakeBack(size_t step);
    // The attempt is given up: every pick goes with what it cut. The status text saying so.
    std::string GiveUp();
    void DropPick();
    // The contours the one being built takes the place of, so far: the contour a regeneration
    // builds again. Any other contour of the number whose lines or ground the new one takes
    // joins them (OwnPart).
    std::vector<tcontour*> Leaving() const;
    bool OwnPart(const tcontour& contour) const;
    // The sub-compartment whose contour has exactly the picked lines, those leaving left out;
    // none.
    tcontour* SamePod(const std::vector<tcontour*>& leaving) const;
    // How the ring of the picks lies among the document's sub-compartments (checkgeom.h),
    // those leaving left out; a contour of the number being built that it lies over joins
    // them.
    tpodcover PickedCover(std::vector<tcontour*>& leaving);
    // Makes the contour of the picks in place of those leaving (see GenerateContour).
    tcontour* MakeContour(std::vector<tcontour*>& leaving, const tpodcover& cover, float lx, float ly);
    // A regeneration given up while the building was busy ends now.
    void EndRegenerationLeft();
    // A ring over ground another sub-compartment covers is refused with the message that
    // names it: true then.
    bool RefuseCover(const tpodcover& cover);
    std::string ContourName() const;
    // The status bar: what the next pick wants, after why the last one was refused.
    void PickPrompt(std::string_view why = {});
    static std::string ToleranceText();
    tbuilt GenerateContour(int32_t& chained, bool connectAll);
    bool ChainClosed(int32_t& chained);
    void ConnectLines(size_t i, size_t j, int depth);
    void SplitPickedLine(size_t k, int32_t segment, tsinglepoint at);
    void MergeLastLines();
    tbuilt TraceContour();
    bool PlaceLabel(tcontour& contour, tsinglerect bounds, float& lx, float& ly);
    void EndContour();
    void DrawPicked(uint32_t colour);

    void StartNew(uint8_t command);

    TMDIChild& w_;
    tmapobject* floating_ = nullptr; // owned while it floats
    std::function<void(float, float)> rubber_;
    bool closeEnabled_ = false;
    double lastDistance_ = 0;
    double totalDistance_ = 0;
    double lastAngle_ = 0;
    std::vector<tpick> picked_;
    tline* inProgress_ = nullptr; // the new line being drawn, not yet in its document
    std::string contourNo_;
    bool busy_ = false;
    std::unique_ptr<tlinejournal> journal_; // the cuts of the contour being built
    std::vector<tpickstep> pickSteps_;
    // The contour a regeneration builds again, in the document rebuiltDoc_; none. It stays
    // in the map until the new one is placed.
    tcontour* rebuilt_ = nullptr;
    tafile* rebuiltDoc_ = nullptr;
    bool endRebuild_ = false; // the regeneration was given up while the building was busy
    // The undo of the contours the last contour built took the place of, until EndContour
    // files it in the history it clears.
    std::unique_ptr<tundoaction> rebuildUndo_;
    std::string refusal_;     // why the last contour was refused (status bar, UTF-8)
    std::string pointPrompt_; // the prompt for a point shown now, without its method
};

} // namespace qm
