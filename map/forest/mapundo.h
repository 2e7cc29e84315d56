// Undo records of the edits of a forest map document: one record per element changed,
// kept in the document's undo history (several records of one command in an undo group).
// Undo and Redo each change the document and repaint just that element on the owner
// window (erasing it in the form colour, drawing it in its type's colour), so no full
// repaint is needed; without an owner window nothing is drawn.
//
// Ownership: InDoc tells who owns the element: the document while it is linked there, the
// record while it is not. A record destroyed while it owns its element destroys the
// element. InDoc always states the facts: when a chain refuses an element (a duplicate
// sign or fraction label, a type outside the tables) the element stays with the record.
//
// Swap records hold the state the element does not have now; Undo swaps it in and keeps
// the state it replaced, Redo swaps again. A retype inside an edit record moves the element
// to the chain of its restored type; when that chain refuses it, the element keeps its
// current type and chain, and the record forgets the other type (the rest is swapped).
//
// Coordinates are stored coordinates of the document. Main thread only.
#pragma once

#include "core/undo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class tafile;
class tcontour;
class tdrob;
class tline;
class tmapobject;
class ttext;
struct tpodlink;
struct ttextstyle;
class tuz;

class tundoitem : public tundoaction {
public:
    // InDoc := true.
    tundoitem(tafile* doc, tmapobject* element);
    // Destroys the element when the record owns it.
    ~tundoitem() override;
    tundoitem(const tundoitem&) = delete;
    tundoitem& operator=(const tundoitem&) = delete;

    tmapobject* Element = nullptr; // owned while InDoc is 0 (see above)
    tafile* Doc = nullptr;         // not owned
    uint8_t InDoc = 1;

protected:
    // The element drawn in the form colour, in its type's colour, or by its own Draw, on
    // the owner window and its back buffer.
    void Erase();
    void DrawTyped();
    void DrawOwn();
    // After the element left the document: the record owns it and the document forgets it.
    void TakeOut();
    // Links the element back where it belongs (InDoc tells whether its chain took it) and
    // draws it in its type's colour, or by its own Draw.
    void LinkBack(bool ownDraw);
    // Takes the element out of the document, erases it, and the record owns it.
    void Unlink();
};

// --- Signs ---

class tundouzadd : public tundoitem {
public:
    tundouzadd(tafile* doc, tuz* sign);
    void Redo() override;
    void Undo() override;
};

class tundouzdel : public tundoitem {
public:
    tundouzdel(tafile* doc, tuz* sign);
    void Redo() override;
    void Undo() override;
};

class tundouzmove : public tundoitem {
public:
    tundouzmove(tafile* doc, tuz* sign, double x, double y);
    void Redo() override;
    void Undo() override { Redo(); }
    double X, Y;
};

class tundouzangle : public tundoitem {
public:
    tundouzangle(tafile* doc, tuz* sign, float angle);
    void Redo() override;
    void Undo() override { Redo(); }
    float Angle;
};

class tundouzedit : public tundoitem {
public:
    // Keeps the sign's position, angle and type.
    tundouzedit(tafile* doc, tuz* sign);
    void Redo() override;
    void Undo() override { Redo(); }
    double X, Y;
    float Angle;
    int32_t Type;
};

// --- Texts ---

class tundotextadd : public tundoitem {
public:
    tundotextadd(tafile* doc, ttext* text);
    void Redo() override;
    void Undo() override;
};

class tundotextmove : public tundoitem {
public:
    tundotextmove(tafile* doc, ttext* text, float x, float y);
    void Redo() override;
    void Undo() override { Redo(); }
    float X, Y;
};

class tundotextangle : public tundoitem {
public:
    tundotextangle(tafile* doc, ttext* text, float angle);
    void Redo() override;
    void Undo() override { Redo(); }
    float Angle;
};

class tundotextedit : public tundoitem {
public:
    // Keeps the text's type, string, spacing, style record, position, angle and anchor.
    tundotextedit(tafile* doc, ttext* text);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t Type;
    std::string Text;
    float Spacing;
    ttextstyle* StyleRec;
    double X, Y;
    float Angle;
    uint8_t Style;
};

// --- Lines ---

class tundolineadd : public tundoitem {
public:
    tundolineadd(tafile* doc, tline* line);
    void Redo() override;
    void Undo() override;
};

class tundolinerange : public tundoitem {
public:
    // first, last: the other vertex range.
    tundolinerange(tafile* doc, tline* line, int32_t first, int32_t last);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t First, Last;
};

class tundolinepoints : public tundoitem {
public:
    // Keeps the line's vertex range and pattern start.
    tundolinepoints(tafile* doc, tline* line);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t First, Last;
    float PatternStart;
};

// A line reversed: its vertex range and pattern start are swapped as in tundolinepoints, and
// the contours that use the line walk it the other way again, so their shapes and areas
// follow the vertices.
class tundolinereverse : public tundolinepoints {
public:
    tundolinereverse(tafile* doc, tline* line) : tundolinepoints(doc, line) {}
    void Redo() override;
};

class tundolineedit : public tundoitem {
public:
    // Keeps what the line dialog changes: the line's type, value, visibility and
    // double-road flag.
    tundolineedit(tafile* doc, tline* line);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t Type;
    float Value;
    uint8_t Visible;
    uint8_t DoubleRoad;
};

class tundovertex : public tundoitem {
public:
    // point: the point number; x, y: its other position. Made right after the move: when
    // that move merged the point into another one, swapping back parts them again, so the
    // other point's vertices stay where they are.
    tundovertex(tafile* doc, tline* line, int32_t point, float x, float y);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t Point;
    float X, Y;
    int32_t Merged = -1; // the record the latest swap merged into another point; -1 none
};

// --- Fraction labels ---

class tundodrobadd : public tundoitem {
public:
    tundodrobadd(tafile* doc, tdrob* fraction);
    void Redo() override;
    void Undo() override;
};

class tundodrobmove : public tundoitem {
public:
    tundodrobmove(tafile* doc, tdrob* fraction, float x, float y);
    void Redo() override;
    void Undo() override { Redo(); }
    float X, Y;
};

class tundodrobedit : public tundoitem {
public:
    // Keeps the label's type, texts and position.
    tundodrobedit(tafile* doc, tdrob* fraction);
    void Redo() override;
    void Undo() override { Redo(); }
    int32_t Type;
    std::string Numerator, Denominator;
    double X, Y;
};

// --- Sub-compartment contours ---

// A contour built: Undo takes it out again, Redo puts it back.
class tundocontouradd : public tundoitem {
public:
    tundocontouradd(tafile* doc, tcontour* contour);
    void Redo() override;
    void Undo() override;
};

// The cut-out link of a contour that stays in the document: Undo and Redo swap the link
// kept here with the contour's.
class tundocutlink : public tundoitem {
public:
    // Keeps the contour's link as it is now (none when it has none).
    tundocutlink(tafile* doc, tcontour* contour);
    ~tundocutlink() override;
    void Redo() override;
    void Undo() override { Redo(); }
    std::unique_ptr<tpodlink> Link;
};

// A contour built in place of contours of its number: their deletions, its addition and the
// cut-out links it changed, undone and redone as one step, after which the holes of the
// sub-compartments and their areas are worked out again.
class tundopodrebuild : public tundogroup {
public:
    explicit tundopodrebuild(tafile* doc) : tundogroup(4), doc_(doc) {}
    void Undo() override;
    void Redo() override;

private:
    void Settle();
    tafile* doc_; // not owned
};

// --- Any kind ---

class tundodelete : public tundoitem {
public:
    // The element has already been taken out of the document: the record owns it.
    tundodelete(tafile* doc, tmapobject* element);
    void Redo() override;
    void Undo() override;
};

class tundoobjmove : public tundoitem {
public:
    tundoobjmove(tafile* doc, tmapobject* element, float x, float y);
    void Redo() override;
    void Undo() override { Redo(); }
    float X, Y;
};

class tundoobjangle : public tundoitem {
public:
    tundoobjangle(tafile* doc, tmapobject* element, float angle);
    void Redo() override;
    void Undo() override { Redo(); }
    float Angle;
};

} // namespace qm
