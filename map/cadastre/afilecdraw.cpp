// The three drawing passes of a cadastral map document: the screen pass, the pass in one
// colour and the plotter-pen pass, each in a fixed order of layers so that fills lie under
// lines and lines under labels. Every pass returns between two steps when the stop flag is
// set or the canvas reports a user break, and every long loop asks the canvas too. A pass
// runs inside the window's paint job: it opens no dialog and records what fails in the
// document's DrawErrors.
#include "map/cadastre/afilec.h"

#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/caditems.h"
#include "map/cadastre/drawerrors.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <exception>

namespace qm {

namespace {

// How often the long loops ask the canvas for a user break.
constexpr int BreakCheckEvery = 256;

bool Halted(bool& stop, trealcanvas& canvas) {
    return stop || canvas.CheckInter();
}

// Puts CadLevels back however a level pass ends.
class tcadlevelsguard {
public:
    tcadlevelsguard() : saved_(Nom().CadLevels) {}
    ~tcadlevelsguard() { Nom().CadLevels = saved_; }
    uint16_t Saved() const { return saved_; }

private:
    uint16_t saved_;
};

enum class tlinemode { Own, Colour };

void DrawLineChains(tafilec& doc, bool& stop, trealcanvas& canvas, tlinemode mode, uint32_t colour) {
    const uint16_t levels = Nom().CadLevels;
    int count = 0;
    for (tline* head : doc.LineChains)
        for (tline* line = head; line; line = line->Next) {
            if (++count % BreakCheckEvery == 0 && Halted(stop, canvas)) return;
            if (stop || (line->Levels & levels) == 0) continue;
            if (mode == tlinemode::Own)
                line->Draw(stop, canvas);
            else
                line->DrawColor(stop, canvas, colour);
        }
}

// Regulation lines first, then the old cadastre, then everything else, each pass with
// CadLevels narrowed to its part.
void DrawLinesInLevelPasses(tafilec& doc, bool& stop, trealcanvas& canvas) {
    tcadlevelsguard guard;
    for (const uint16_t part : {uint16_t(0x0070), uint16_t(0x0100), uint16_t(0xFE8F)}) {
        const uint16_t mask = guard.Saved() & part;
        if (mask == 0) continue;
        Nom().CadLevels = mask;
        DrawLineChains(doc, stop, canvas, tlinemode::Own, 0);
        if (Halted(stop, canvas)) return;
    }
}

// Fills (groups 1..6) or outlines (7..12) the selected contours on the current layer.
void DrawSelectedContours(tafilec& doc, bool& stop, trealcanvas& canvas) {
    const tnomenclature& nom = Nom();
    tfillstyle fill;
    InitFillStyle(fill);
    fill.Kind = ftFill;
    fill.Color = nom.IndicatedColor;
    fill.Spacing = 10;
    fill.Percent = 100;
    doc.ForEachGroup([&](tzeml&, tcadgroup& group) {
        for (int32_t i = 0; i < group.Members->Count() && !stop; ++i) {
            tcontour* c = group.Members->Member(i);
            if (c->Layer != nom.CurrentLayer || !c->Selected) continue;
            if (c->Kind >= 1 && c->Kind <= 6) {
                c->DrawFilledStyle(stop, canvas, fill);
            } else if (c->Kind >= 7 && c->Kind <= 12) {
                const double old =
                    canvas.SetPenWidth(nom.ThinLines ? 6.0 / canvas.ScaleX : Engine().CurrentScale * 2.0 / 1000);
                c->DrawOutline(stop, canvas, nom.IndicatedColor);
                canvas.SetPenWidth(old);
            }
        }
    });
}

// Labels (or, for the pen pass, outlines) of every contour of every group but the fourth.
void DrawContourLabels(tafilec& doc, bool& stop, trealcanvas& canvas, bool outlines, uint32_t outlineColour) {
    if (!Nom().ShowCadContours) return;
    int count = 0;
    doc.ForEachGroup([&](tzeml&, tcadgroup& group) {
        if (group.Number == 4) return;
        for (int32_t i = 0; i < group.Members->Count(); ++i) {
            if (++count % BreakCheckEvery == 0 && Halted(stop, canvas)) return;
            if (stop) return;
            tcontour* c = group.Members->Member(i);
            if (outlines)
                c->DrawOutline(stop, canvas, outlineColour);
            else
                c->DrawLabelInFrame(canvas, 0);
        }
    });
}

enum class tpass { Screen, Colour, Pen };

void DrawSigns(tafilec& doc, bool& stop, trealcanvas& canvas, tpass pass, uint32_t colour) {
    if (!Nom().PlotUzSC) return;
    const uint16_t levels = Nom().CadLevels;
    for (int type = 0; type < UzTypeCount && !Halted(stop, canvas); ++type) {
        const tafilec::tuzchain& chain = doc.UzChains[type];
        if (!chain.Head || (Nom().UzTypes[type].Levels & levels) == 0) continue;
        if (pass == tpass::Screen)
            DrawUzTree(chain.Tree.get(), stop, canvas);
        else if (pass == tpass::Colour)
            DrawUzTreeColor(chain.Tree.get(), stop, canvas, colour);
        else
            DrawUzTreePen(chain.Tree.get(), canvas);
    }
}

void DrawTexts(tafilec& doc, bool& stop, trealcanvas& canvas, tpass pass, uint32_t colour) {
    if (!Nom().PlotTextSC) return;
    const uint16_t levels = Nom().CadLevels;
    int count = 0;
    for (ttext* head : doc.TextChains)
        for (ttext* text = head; text; text = text->Next) {
            if (++count % BreakCheckEvery == 0 && Halted(stop, canvas)) return;
            if (stop) return;
            if ((text->Levels & levels) == 0) continue;
            if (pass == tpass::Screen)
                text->Draw(stop, canvas);
            else if (pass == tpass::Colour)
                text->DrawColor(stop, canvas, colour);
            else
                text->DrawPen(canvas);
        }
}

void DrawPoints(tafilec& doc, bool& stop, trealcanvas& canvas, tpass pass, uint32_t colour) {
    const tnomenclature& nom = Nom();
    if (!nom.ShowPnts) return;
    for (int kind = 0; kind < PntTypeCount && !Halted(stop, canvas); ++kind) {
        if (kind == 26 && !nom.ShowPntKind26) continue;
        const tpnttree* tree = (*doc.PntKinds)[kind].Tree.get();
        if (pass == tpass::Screen)
            DrawPntTree(tree, stop, canvas);
        else if (pass == tpass::Colour)
            DrawPntTreeColor(tree, stop, canvas, colour);
        else
            DrawPntTreePen(tree, canvas);
    }
}

// The points of the document's point store in the view: a dot, and with a label mode the
// number (modulo 1000 in mode 1) to the right of it. useColour: colour is given.
void DrawRegistryPoints(tafilec& doc, bool& stop, trealcanvas& canvas, bool useColour, uint32_t colour) {
    tnomenclature& nom = Nom();
    if (!nom.ShowRegistryPoints || !doc.Points) return;
    const ttexttype& type3 = nom.TextTypes[3];
    const uint32_t c = useColour ? colour : canvas.Plotter ? type3.StylePlotColor : type3.StyleColor;
    const bool thin = canvas.Plotter ? nom.PlotThinLines : nom.ThinLines;
    const tsinglerect view = canvas.ClipRect;
    int count = 0;
    doc.Points->ForEachUnique([&](tpointrec& point, bool& end) {
        if (++count % BreakCheckEvery == 0 && Halted(stop, canvas)) end = true;
        if (stop || end || !view.Contains(point.x, point.y)) return false;
        canvas.SetPenColor(c);
        if (nom.ShowAllRegistryPoints || point.data > 0) {
            const double old = canvas.SetPenWidth(4.0 / canvas.ScaleX);
            canvas.Point(point.x, point.y);
            canvas.SetPenWidth(old);
        }
        if ((nom.RegistryLabelMode == 1 || nom.RegistryLabelMode == 2) && point.data != 0) {
            canvas.SetPenWidth(thin ? 1.0 / canvas.ScaleX : type3.ScaledWidth);
            const int32_t number = nom.RegistryLabelMode == 1 ? point.data % 1000 : point.data;
            DrawTempText(stop, canvas, 3, 0, point.x + type3.ScaledCharWidth / 2, point.y, 0.1f, 0,
                         std::to_string(number), c);
        }
        return false;
    });
}

// The steps of one pass, returning between two of them on the stop flag or a break.
void DrawPass(tafilec& doc, bool& stop, trealcanvas& canvas, bool withItems, tpass pass, uint32_t colour) {
    Engine().CurrentScaleIndex = ScaleIndex(Engine().CurrentScale);
    tnomenclature& nom = Nom();
    // Rasters lie under everything; paper and plotter get none.
    if (pass == tpass::Screen && doc.Rasters && nom.RasterIsVisible) {
        doc.Rasters->Draw(stop, canvas);
        for (const std::string& error : doc.Rasters->TakeDrawErrors())
            doc.DrawErrors.Record(error);
        if (Halted(stop, canvas)) return;
    }
    if (pass != tpass::Pen) {
        DrawSelectedContours(doc, stop, canvas);
        if (Halted(stop, canvas)) return;
    }
    if (nom.PlotLinesC) {
        if (pass == tpass::Colour)
            DrawLineChains(doc, stop, canvas, tlinemode::Colour, colour);
        else
            DrawLinesInLevelPasses(doc, stop, canvas);
    }
    if (Halted(stop, canvas)) return;
    DrawContourLabels(doc, stop, canvas, pass == tpass::Pen, nom.TextTypes[101].PlotColor);
    if (Halted(stop, canvas)) return;
    DrawSigns(doc, stop, canvas, pass, colour);
    if (Halted(stop, canvas)) return;
    DrawTexts(doc, stop, canvas, pass, colour);
    if (Halted(stop, canvas)) return;
    DrawPoints(doc, stop, canvas, pass, colour);
    if (Halted(stop, canvas)) return;
    DrawRegistryPoints(doc, stop, canvas, pass != tpass::Screen,
                       pass == tpass::Pen ? nom.TextTypes[3].StyleColor : colour);
    if (Halted(stop, canvas) || !withItems || !doc.Items) return;
    if (pass == tpass::Screen)
        doc.Items->Draw(stop, canvas);
    else if (pass == tpass::Colour)
        doc.Items->DrawColor(stop, canvas, colour);
    else
        doc.Items->DrawPen(stop, canvas);
}

// One pass with its failures recorded for the window: the territories whose tables could
// not be opened (their data is missing from the picture), the reports of the database
// layer, and an exception of the layers below, which ends the pass where it got.
void RunPass(tafilec& doc, bool& stop, trealcanvas& canvas, bool withItems, tpass pass, uint32_t colour) {
    doc.RecordTerritoryFailures();
    const tdrawreportguard reports(doc.DrawErrors);
    try {
        DrawPass(doc, stop, canvas, withItems, pass, colour);
    } catch (const std::exception& e) {
        doc.DrawErrors.Record(e.what());
    }
}

} // namespace

void tafilec::Draw(bool& stop, trealcanvas& canvas, bool withItems) {
    canvas.SetInter(false);
    if (!Ready || !Visible || stop) return;
    RunPass(*this, stop, canvas, withItems, tpass::Screen, 0);
}

void tafilec::DrawColor(bool& stop, trealcanvas& canvas, bool withItems, uint32_t colour) {
    canvas.SetInter(false);
    if (!Ready || !Visible || stop) return;
    RunPass(*this, stop, canvas, withItems, tpass::Colour, colour);
}

void tafilec::DrawPen(bool& stop, trealcanvas& canvas, bool withItems) {
    canvas.SetInter(false);
    if (!Ready || stop) return;
    RunPass(*this, stop, canvas, withItems, tpass::Pen, 0);
}

} // namespace qm
