/*
 * Keeps survey points in an ordered tree and turns each one into a symbol with labels. ComparePnt
 * reads position and height, so MoveTo, SetHeight and Assign take a filed point out of its tree
 * before changing them and file it again afterwards, with the point's Tree pointer following its
 * membership. LayoutLabels works out the label pieces for both CalcBounds, which unites their
 * boxes, and DrawColor, which paints them. The layout depends on the current scale and the
 * nomenclature, so bounds have to be computed again when either changes.
 */
#include "map/elements/pnt.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "core/textutil.h"
#include "map/elements/text.h"
#include "map/geometry/postree.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace qm {

// --- Order and tree ---

namespace {

// A value that is not a number sorts after every number and equals only another such
// value, so that the order stays one the tree can keep.
int CompareNaN(double a, double b) {
    const bool aNaN = std::isnan(a);
    return aNaN == std::isnan(b) ? 0 : aNaN ? 1 : -1;
}

// Equal means b - tolerance <= a < b + tolerance. With b = 5 and a tolerance of 0.01, 5.005 gives
// 0, 5.02 gives 1 and 4.98 gives -1.
int CompareWithin(double a, double b, double tolerance) {
    if (std::isnan(a) || std::isnan(b)) return CompareNaN(a, b);
    if (b - tolerance > a) return -1;
    if (!(a < b + tolerance)) return 1;
    return 0;
}

} // namespace

// x decides first with a tolerance of 0.01, then y the same way, then the heights exactly,
// then the number texts in byte order.
int ComparePnt(const tpnt& a, const tpnt& b) {
    // A point equals itself whatever its fields hold, so this test comes before any arithmetic.
    if (&a == &b) return 0;
    // Equality within a tolerance does not carry over: of the x values 0, 0.008 and 0.016 each
    // neighbouring pair is equal, but the two ends are not. tpnttree::Remove has to cope with
    // this.
    if (const int x = CompareWithin(a.X, b.X, 0.01); x != 0) return x;
    if (const int y = CompareWithin(a.Y, b.Y, 0.01); y != 0) return y;
    if (a.Height < b.Height) return -1;
    if (a.Height > b.Height) return 1;
    // Both comparisons above are false when a height is not a number, so that case is settled
    // here. For two equal ordinary heights the call gives 0 and the number decides.
    if (const int h = CompareNaN(a.Height, b.Height); h != 0) return h;
    const int c = a.Number.compare(b.Number);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

// Clears only the back pointers and leaves the nodes alone, so it must run while the nodes still
// exist.
void ForgetTree(const tptrnode* node) {
    if (!node) return;
    ForgetTree(node->left);
    ForgetTree(node->right);
    static_cast<tpnt*>(node->item)->Tree = nullptr;
}

} // namespace

// Points outlive the tree, and a Tree pointer left behind would make their destructor call Remove
// on a destroyed object. Done is called here and not left to the base destructor, because virtual
// calls made from there would no longer reach this class's overrides.
tpnttree::~tpnttree() {
    ForgetTree(Root());
    Done();
}

int tpnttree::Compare(const tbaseobject* key, const tbaseobject* item) {
    return ComparePnt(*static_cast<const tpnt*>(key), *static_cast<const tpnt*>(item));
}

// Nothing is deleted, since the tree does not own its points. Tree is cleared only when it names
// this tree, so a point filed elsewhere keeps its link.
void tpnttree::FreeItem(tbaseobject* item) {
    auto* point = static_cast<tpnt*>(item);
    if (point->Tree == this) point->Tree = nullptr;
}

bool tpnttree::Add(tpnt* point) {
    if (point->Tree == this) return true;
    // A point is in one tree at a time, so it leaves the former one first. If the insertion is
    // then refused, it ends up in no tree, with Tree null.
    if (point->Tree) point->Tree->Remove(point);
    if (Insert(point) != point) return false;
    point->Tree = this;
    return true;
}

void tpnttree::Remove(tpnt* point) {
    if (point->Tree != this) return;
    tbaseobject* held = nullptr;
    // The search goes by ComparePnt and not by address, so the item handed back in held may be
    // another point. It must be checked against the point asked for.
    const bool found = Delete(point, held);
    if (found && held != point) {
        // The tolerance found a neighbour equal to this point: put it back.
        Insert(held);
    }
    if (!found || held != point) {
        // The tolerance makes the order not transitive within a cluster of points a
        // centimetre or two apart, so the ordered search can miss a point the tree holds.
        // The tree must never keep a point that may be freed: it is filed again without it.
        std::vector<tpnt*> others;
        // Every node is visited and compared by address, so this does not rely on the order that
        // has just failed. The list must be complete before Done, as the nodes are its only
        // source.
        std::function<void(const tptrnode*)> collect = [&](const tptrnode* node) {
            if (!node) return;
            collect(node->left);
            if (node->item != point) others.push_back(static_cast<tpnt*>(node->item));
            collect(node->right);
        };
        collect(Root());
        Done();
        for (tpnt* other : others)
            Add(other);
    }
    point->Tree = nullptr;
}

void tpnttree::RebuildOrder() {
    // All links are cleared first and only the points still in the tree are marked afterwards, so
    // a point dropped by Rebuild is left with a null Tree.
    ForgetTree(Root());
    Rebuild();
    // The points that survived the rebuild are filed again.
    struct marker {
        static void Mark(const tptrnode* node, tpnttree* tree) {
            if (!node) return;
            Mark(node->left, tree);
            Mark(node->right, tree);
            static_cast<tpnt*>(node->item)->Tree = tree;
        }
    };
    marker::Mark(Root(), this);
}

// --- Element ---

tpnt::tpnt(uint8_t kind) : Kind(kind) {
    const tnomenclature& nom = Nom();
    // A kind outside the table gets every level bit instead of a read past the end. CalcBounds and
    // DrawColor test the kind again before they use the table.
    Levels = kind < PntTypeCount ? nom.PntTypes[kind].Levels : 0xFFFF;
    Layer = nom.CurrentLayer;
}

tpnt::~tpnt() {
    if (Tree) Tree->Remove(this);
}

void tpnt::MoveTo(double x, double y) {
    // Remove clears Tree, so the tree is remembered in a local. The removal must come before X and
    // Y change, because the search compares by the old place. When Add refuses the new place, Tree
    // stays null.
    tpnttree* tree = Tree;
    if (tree) tree->Remove(this);
    X = x;
    Y = y;
    if (tree) tree->Add(this);
}

void tpnt::SetHeight(float height) {
    tpnttree* tree = Tree;
    if (tree) tree->Remove(this);
    Height = height;
    if (tree) tree->Add(this);
}

void tpnt::SetAngle(float angle) {
    // The byte holds a direction, so it is taken within one turn (200 units): a label turned
    // below the point (a negative angle) or past a full turn keeps its direction instead of
    // wrapping round to another one.
    if (!std::isfinite(angle)) {
        LabelAngle = 0;
        return;
    }
    // Rounding comes before the reduction, so 199.7 units become 200 and then 0, never a stored
    // 200. An angle of -pi/2 gives -50 and is stored as 150; 5 pi/2 gives 250 and is stored as 50.
    double units = std::fmod(std::nearbyint(angle / std::numbers::pi * 100), 200.0);
    if (units < 0) units += 200;
    LabelAngle = static_cast<uint8_t>(units);
}

// The doubles are narrowed to float, so passing the result back to SetPos may not restore the
// exact position.
void tpnt::GetPos(float& x, float& y) const {
    x = static_cast<float>(X);
    y = static_cast<float>(Y);
}

void tpnt::GetAngle(float& angle) const {
    angle = static_cast<float>(LabelAngle / 100.0 * std::numbers::pi);
}

void tpnt::GetName(std::string& text) const {
    text = W1251("опорна точка № ") + OemToAnsiStr(Number);
}

bool tpnt::Equals(const tmapobject& other) const {
    const auto* o = dynamic_cast<const tpnt*>(&other);
    if (!o || !tmapobject::Equals(other)) return false;
    // Positions match within 0.001, tighter than the 0.01 of the tree order: two points 0.005
    // apart in x differ here although ComparePnt sees the same x.
    return Kind == o->Kind && std::fabs(X - o->X) < 0.001 && std::fabs(Y - o->Y) < 0.001 && Height == o->Height &&
           Number == o->Number && Class == o->Class && Spare == o->Spare && LabelAngle == o->LabelAngle &&
           Layer == o->Layer && Values[0] == o->Values[0] && Values[1] == o->Values[1] && Flags == o->Flags &&
           Levels == o->Levels && Comment == o->Comment;
}

void tpnt::Assign(const tmapobject& other) {
    tmapobject::Assign(other);
    const auto* o = dynamic_cast<const tpnt*>(&other);
    // From an element of another type only what tmapobject::Assign copies is taken over.
    if (!o) return;
    Number = o->Number;
    Class = o->Class;
    LabelAngle = o->LabelAngle;
    Spare = o->Spare;
    Values = o->Values;
    Flags = o->Flags;
    Levels = o->Levels;
    Layer = o->Layer;
    Comment = o->Comment;
    Kind = o->Kind;
    // Position and height last, through the tree.
    tpnttree* tree = Tree;
    if (tree) tree->Remove(this);
    X = o->X;
    Y = o->Y;
    Height = o->Height;
    // If the source is filed in this same tree, this point now equals it, so Add can refuse it and
    // leave it unfiled.
    if (tree) tree->Add(this);
}

// --- Layout of symbol and labels ---

namespace {

// One piece of a point's picture, in world units.
struct tpiece {
    // Text and Roman pieces are placed at x, y; a Line runs from x, y to x2, y2 and uses neither
    // type nor align. LayoutLabels fills the pieces by position, so inserting or reordering fields
    // means changing each of its initialisers.
    enum tkind { Text, Roman, Line } kind = Text;
    std::string text; // MIK
    uint8_t type = 0; // text type of a text or Roman piece
    uint8_t align = 0;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    int part = 0; // 0 the kind, 1 the number type, 2 the height type
};

const ttexttype& TextTypeOf(uint8_t type) {
    return Nom().TextTypes[type];
}

double HeightOf(uint8_t type) {
    return TextTypeOf(type).ScaledHeight;
}

double CharWidthOf(uint8_t type) {
    return TextTypeOf(type).ScaledCharWidth;
}

double WidthOf(std::string_view text, uint8_t type) {
    return TextWidthOfType(text, type);
}

// Sign type 0 means no symbol. The size is then 0, and a height label placed by it starts at the
// point itself.
double SymbolSize(const tpnttype& kind) {
    return kind.SymbolUzType != 0 && kind.SymbolUzType < UzTypeCount ? Nom().UzTypes[kind.SymbolUzType].ScaledSize
                                                                     : 0.0;
}

std::string HeightText(float height, int decimals) {
    return SingleToStrW(height, 1, std::clamp(decimals, 0, 10));
}

// The pieces of the point's labels at the current scale and settings.
std::vector<tpiece> LayoutLabels(const tpnt& p) {
    std::vector<tpiece> pieces;
    const tnomenclature& nom = Nom();
    const float scale = Engine().CurrentScale;
    // The kind is not tested here: both callers, CalcBounds and DrawColor, return earlier for one
    // outside the table.
    const tpnttype& kind = nom.PntTypes[p.Kind];
    // A text type outside the table is treated as 0, which below means that the label is absent.
    const uint8_t numberType = kind.NumberTextType < TextTypeCount ? kind.NumberTextType : 0;
    const uint8_t heightType = kind.HeightTextType < TextTypeCount ? kind.HeightTextType : 0;
    const bool heightsShown = nom.ShowPntHeights && heightType != 0;
    const double angle = p.LabelAngle / 100.0 * std::numbers::pi;
    const std::string number = TrimSpaces(p.Number);

    // Without a number label the height stands alone. This branch looks at the height's text type
    // and not at heightsShown, so ShowPntHeights has no effect on it.
    if (numberType == 0) {
        if (heightType == 0 || p.Height == 0) return pieces;
        const std::string text = HeightText(p.Height, kind.HeightDecimals);
        const double h = HeightOf(heightType);
        const double x = p.X + 2 * SymbolSize(kind);
        if (p.LabelAngle == 0) {
            pieces.push_back({tpiece::Text, text, heightType, 0, x, p.Y - h / 2, 0, 0, 2});
            return pieces;
        }
        // The distance clears the point in either direction: the text height, or half a character
        // plus half the text width if that is more. With height 2, character width 1 and text
        // width 6 it is max(2, 0.5 + 3) = 3.5.
        const double d = std::max(h, CharWidthOf(heightType) / 2 + WidthOf(text, heightType) / 2);
        pieces.push_back(
            {tpiece::Text, text, heightType, 7, x + d * std::cos(angle), p.Y + d * std::sin(angle), 0, 0, 2});
        return pieces;
    }

    const bool stacked = heightsShown && p.Height != 0 && (scale <= 1000 || p.Kind == 31);
    if (!stacked) {
        const bool besideHeight = heightsShown && p.Height > 0;
        // With no label angle and a height to show, the number goes to the left of the point
        // (direction pi), because the height is placed to its right.
        const double dir = p.LabelAngle == 0 && besideHeight ? std::numbers::pi : angle;
        const double h = HeightOf(numberType), cw = CharWidthOf(numberType);
        const double w = WidthOf(number, numberType);
        const double d = std::max(h, cw + w / 2);
        const double cx = p.X + d * std::cos(dir), cy = p.Y + d * std::sin(dir);
        pieces.push_back({tpiece::Text, number, numberType, 7, cx, cy, 0, 0, 1});
        // The numeral starts half a character after the right end of the centred number: with cx =
        // 10, w = 6 and cw = 1 at 10 - 3 + 6 + 0.5 = 13.5.
        if (p.Kind >= 40 && p.Kind <= 52 && p.Class != 0)
            pieces.push_back(
                {tpiece::Roman, RomanNumeral(p.Class), numberType, 0, cx - w / 2 + w + cw / 2, cy - h / 2, 0, 0, 1});
        if (besideHeight && scale > 1000 && p.Kind != 31) {
            const double hh = HeightOf(heightType);
            pieces.push_back({tpiece::Text, HeightText(p.Height, kind.HeightDecimals), heightType, 0,
                              p.X + 2 * SymbolSize(kind), p.Y - hh / 2, 0, 0, 2});
        }
        return pieces;
    }

    // The stacked label: upper text over a bar, lower text under it, or the number in front
    // and the height over the bar when the kind's layout flag is clear.
    std::string upper = number;
    // For kind 31 the number is read as a value and written with as many decimals as the height
    // type asks for.
    if (p.Kind == 31) upper = DoubleToStrW(ValRealTrim(number), 1, std::clamp(kind.HeightDecimals, 0, 10));
    const std::string height =
        ValRealTrim(number) >= 1 ? RealToStrStep(p.Height, 2, 1, 2) : HeightText(p.Height, kind.HeightDecimals);
    std::string lower = height, preceding;
    uint8_t upperType = numberType, lowerType = heightType;
    int upperPart = 1, lowerPart = 2;
    // With Flag 0, number 12 becomes "12 " in front of the bar and the height stands on it, with
    // nothing below. Otherwise 12 stands on the bar and the height under it. The type and part
    // move with the text, so width and colour stay right.
    if (kind.Flag == 0) {
        preceding = upper + " ";
        upper = height;
        upperType = heightType;
        upperPart = 2;
        lower.clear();
    }
    const double wUpper = WidthOf(upper, upperType), wLower = lower.empty() ? 0 : WidthOf(lower, lowerType);
    const double w = std::max(wUpper, wLower);
    const double maxCw = std::max(CharWidthOf(numberType), CharWidthOf(heightType));
    const double longest = static_cast<double>(std::max(upper.size(), lower.size()));
    // The reach is estimated from character counts, not measured widths. With text heights of 2
    // each, maxCw 1 and 5 characters it is max(4, 0.5 + 2.5) = 4; a preceding "12 " adds 3 more.
    const double d = std::max(HeightOf(numberType) + HeightOf(heightType), maxCw / 2 + longest * maxCw / 2) +
                     static_cast<double>(preceding.size()) * maxCw;
    const double ax = p.X + d * std::cos(angle), ay = p.Y + d * std::sin(angle);
    double left = ax - w / 2;
    if (!preceding.empty()) {
        pieces.push_back({tpiece::Text, preceding, numberType, 6, left, ay, 0, 0, 1});
        // The bar and its texts start after the preceding text, so the whole label grows to the
        // right.
        left += WidthOf(preceding, numberType);
    }
    // In world metres this is half a millimetre on paper at any scale: 0.5 at 1:1000, 0.25 at
    // 1:500.
    const double gap = scale / 2000.0;
    pieces.push_back({tpiece::Line, {}, 0, 0, left, ay, left + w, ay, 0});
    pieces.push_back({tpiece::Text, upper, upperType, 1, left + w / 2, ay + gap, 0, 0, upperPart});
    if (!lower.empty())
        pieces.push_back(
            {tpiece::Text, lower, lowerType, 1, left + w / 2, ay - HeightOf(lowerType) - gap, 0, 0, lowerPart});
    if (p.Kind == 31) {
        // The leader line of kind 31 runs to the end of the bar nearer to the point, judged by x
        // alone; on a tie, the left end.
        const double end = std::fabs(left - p.X) <= std::fabs(left + w - p.X) ? left : left + w;
        pieces.push_back({tpiece::Line, {}, 0, 0, p.X, p.Y, end, ay, 0});
    }
    return pieces;
}

// The box of a text piece as a text of its type would take.
tsinglerect PieceBox(const tpiece& piece) {
    ttext temp(piece.type);
    temp.X = static_cast<float>(piece.x);
    temp.Y = static_cast<float>(piece.y);
    temp.Style = piece.align;
    temp.Text = piece.text;
    // The box starts as the anchor, so a text without boxes still gives a valid rectangle.
    tsinglerect box{temp.X, temp.Y, temp.X, temp.Y};
    for (const ttextcorners& corners : TextBoxes(temp))
        for (const tsinglepoint& c : corners)
            box.Union({c.x, c.y, c.x, c.y});
    return box;
}

uint32_t PartColour(const tpnttype& kind, int part, uint32_t colour) {
    // Any value but the two reserved ones is a plain colour and applies to every part alike. Part
    // 3 is the symbol, which DrawColor asks for directly.
    if (colour != PntScreenColours && colour != PntPlotColours) return colour;
    const bool plot = colour == PntPlotColours;
    const tnomenclature& nom = Nom();
    if (part == 1 && kind.NumberTextType < TextTypeCount) {
        const ttexttype& t = nom.TextTypes[kind.NumberTextType];
        return plot ? t.StylePlotColor : t.StyleColor;
    }
    if (part == 2 && kind.HeightTextType < TextTypeCount) {
        const ttexttype& t = nom.TextTypes[kind.HeightTextType];
        return plot ? t.StylePlotColor : t.StyleColor;
    }
    if (part == 3 && kind.SymbolUzType < UzTypeCount) {
        const tuztype& t = nom.UzTypes[kind.SymbolUzType];
        return plot ? t.PlotColor : t.Color;
    }
    return plot ? kind.PlotColor : kind.Color;
}

bool ThinPen(const trealcanvas& canvas) {
    const tnomenclature& nom = Nom();
    return canvas.Plotter ? nom.PlotThinLines : nom.ThinLines;
}

} // namespace

void tpnt::CalcBounds() {
    if (Kind >= PntTypeCount) {
        Bounds = {float(X), float(Y), float(X), float(Y)};
        return;
    }
    const tpnttype& kind = Nom().PntTypes[Kind];
    Bounds = {float(X), float(Y), float(X), float(Y)};
    if (kind.SymbolUzType != 0 && kind.SymbolUzType < UzTypeCount) {
        const tuztype& sign = Nom().UzTypes[kind.SymbolUzType];
        // The symbol's box replaces the point's own box, and the labels are then added to it.
        Bounds = SymbolBounds(sign.Kind, sign.FontNo, X, Y, sign.ScaledSize, sign.ScaledSize);
    }
    for (const tpiece& piece : LayoutLabels(*this)) {
        if (piece.kind == tpiece::Line) {
            Bounds.Union({float(std::min(piece.x, piece.x2)), float(std::min(piece.y, piece.y2)),
                          float(std::max(piece.x, piece.x2)), float(std::max(piece.y, piece.y2))});
        } else if (piece.kind == tpiece::Text) {
            Bounds.Union(PieceBox(piece));
        } else {
            // The factor must stay the same as in DrawColor, or the box would no longer fit the
            // drawn numeral.
            const double s = 2.0 / 3.0;
            Bounds.Union(StrokeTextBounds(piece.text, TextFontOf(TextStyleOf(piece.type)), piece.x, piece.y,
                                          s * CharWidthOf(piece.type), s * HeightOf(piece.type), 0));
        }
    }
}

void tpnt::Draw(bool& stop, trealcanvas& canvas) {
    DrawColor(stop, canvas, Selected ? Nom().IndicatedColor : PntScreenColours);
}

void tpnt::DrawPen(trealcanvas& canvas) {
    DrawColor(Engine().DrawStop, canvas, PntPlotColours);
}

void tpnt::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    const tnomenclature& nom = Nom();
    if (stop || Kind >= PntTypeCount || !InScaleRange(ScaleRange, Engine().CurrentScaleIndex)) return;
    // Only the point itself is tested: when it lies outside the clip rectangle, its labels are not
    // drawn even if they would reach inside.
    if (!canvas.ClipRect.Contains(static_cast<float>(X), static_cast<float>(Y))) return;
    // One level bit in common with the visible levels is enough, but the layer must be exactly the
    // current one.
    if ((Levels & nom.CadLevels) == 0 || Layer != nom.CurrentLayer) return;
    const tpnttype& kind = nom.PntTypes[Kind];

    if (kind.SymbolUzType != 0 && kind.SymbolUzType < UzTypeCount) {
        const tuztype& sign = nom.UzTypes[kind.SymbolUzType];
        const uint32_t c = PartColour(kind, 3, colour);
        canvas.SetPenColor(c);
        // A thin pen is one device unit wide, divided by ScaleX because the pen width is given in
        // world units.
        canvas.SetPenWidth(ThinPen(canvas) ? 1.0 / canvas.ScaleX : sign.ScaledWidth);
        DrawSymbolUpright(canvas, sign.Kind, sign.FontNo, c, X, Y, sign.ScaledSize, sign.ScaledSize);
    }
    for (const tpiece& piece : LayoutLabels(*this)) {
        // The flag is passed on by reference to the text drawing, so it is tested again before
        // each piece.
        if (stop) return;
        const uint32_t c = PartColour(kind, piece.part, colour);
        switch (piece.kind) {
        case tpiece::Text:
            DrawTempText(stop, canvas, piece.type, piece.align, float(piece.x), float(piece.y), 0, 0, piece.text, c);
            break;
        case tpiece::Roman: {
            const double s = 2.0 / 3.0;
            const ttextstyle& style = TextStyleOf(piece.type);
            DrawStrokeText(canvas, piece.text, c, piece.x, piece.y, s * style.ScaledCharWidth, s * style.ScaledHeight,
                           0, TextFontOf(style));
            break;
        }
        case tpiece::Line:
            canvas.SetPenColor(c);
            canvas.Line(piece.x, piece.y, piece.x2, piece.y2);
            break;
        }
    }
}

void DrawPntTree(const tpnttree* tree, bool& stop, trealcanvas& canvas) {
    if (tree) WalkPosTree<tpnt>(tree->Root(), stop, canvas, [&](tpnt& p) { p.Draw(stop, canvas); });
}

void DrawPntTreeColor(const tpnttree* tree, bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (tree) WalkPosTree<tpnt>(tree->Root(), stop, canvas, [&](tpnt& p) { p.DrawColor(stop, canvas, colour); });
}

void DrawPntTreePen(const tpnttree* tree, trealcanvas& canvas) {
    // This flag only serves the walk. DrawPen reads the global stop flag, so once that is set the
    // points still visited return without drawing.
    bool stop = false;
    if (tree) WalkPosTree<tpnt>(tree->Root(), stop, canvas, [&](tpnt& p) { p.DrawPen(canvas); });
}

} // namespace qm
