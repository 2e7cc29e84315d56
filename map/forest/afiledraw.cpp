// Painting a forest map document on a world canvas, layer by layer: rasters, the thematic
// fills and the attached cadastral maps, the selection, the extent, the lines type by type,
// the compartment and sub-compartment labels, texts, signs, fraction labels, photo points,
// vertex dots, the title block and the block references. Every layer returns when the caller's stop flag is set;
// element loops also stop when the canvas's interrupt flag is raised, and ask the canvas's interrupt test (which may
// run a window's event pump or a render job's cancel test) every few hundred elements, so a paint can run as a
// cancellable job into an image.
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "map/afilelinks.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/podlabel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

// The stop test of element loops: the stop flag and the interrupt flag at every element,
// the interrupt test every 256 elements.
class tdrawpoll {
public:
    tdrawpoll(bool& stop, trealcanvas& canvas) : stop_(stop), canvas_(canvas) {}
    bool Stopped() {
        if (stop_ || canvas_.Inter()) return true;
        return (++count_ & 0xFF) == 0 && canvas_.CheckInter();
    }
    // The same test for elements of a few instructions each (the vertex dots, a million on a
    // map): whole at every 256th element only.
    bool StoppedEvery256() { return (++count_ & 0xFF) == 0 && (stop_ || canvas_.Inter() || canvas_.CheckInter()); }

private:
    bool& stop_;
    trealcanvas& canvas_;
    uint32_t count_ = 0;
};

} // namespace

uint64_t tafile::TablesGeneration() const {
    return (PodTable ? PodTable->Generation() : 0) + (CadFiles ? CadFiles->TablesGeneration() : 0);
}

void tafile::LookAtTables() {
    if (PodTable) PodTable->LookAtDisk();
    if (!CadFiles) return;
    CadFiles->LookAtTables();
    // A map read again from its file (another program wrote it) took the old copy's place,
    // which lives on unchanged: the current one is the new copy.
    if (FoundCadFile && CadFiles->Find(FoundCadFile->FileName) != FoundCadFile) {
        FoundCadFile = CadFiles->Find(FoundCadFile->FileName);
        FoundInCad = 0;
    }
}

void tafile::Draw(bool& stop, trealcanvas& canvas) {
    if (!DrawReady || stop) return;
    LookAtTables();
    EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();
    engine.CurrentScaleIndex = engine.MasScr ? ScaleIndex(engine.CurrentScale) : 1;
    if (nom.RasterIsVisible && Rasters) Rasters->Draw(stop, canvas);
    if (nom.CadastreIsVisible && CadFiles) CadFiles->DrawOrdinalMaps(stop, canvas);
    if (nom.LesoIsVisible) DrawOrdinalMaps(LesoMaps(), stop, canvas, *this);
    if (nom.CadastreIsVisible && CadFiles) CadFiles->Draw(stop, canvas);
    if (!nom.LesoIsVisible) return;
    DrawSelection(stop, canvas);
    if (!canvas.Plotter && engine.DrawFileBox) {
        canvas.SetPenColor(0);
        canvas.RectOutline(Bounds);
    }
    if (stop) return;
    if (nom.PlotLinesB) {
        for (int type = 0; type < LineTypeCount; ++type) {
            if (stop || canvas.CheckInter()) break;
            if (nom.LineTypes[type].Shown && nom.VisibleLineTypes[type])
                DrawLinesOfType(stop, canvas, static_cast<uint8_t>(type));
        }
    }
    DrawNumbers(stop, canvas);
    DrawTexts(stop, canvas);
    DrawUz(stop, canvas);
    DrawDrobs(stop, canvas);
    DrawPhotos(stop, canvas);
    if (nom.PlotPoints) DrawPoints(stop, canvas);
    if (nom.PlotLabel && !stop) Nadpis.DrawColor(stop, canvas, 255);
    DrawBlockRefs(stop, canvas);
}

void tafile::DrawSelection(bool& stop, trealcanvas& canvas) {
    const uint32_t colour = LightenColor(Nom().IndicatedColor, 10);
    tdrawpoll poll(stop, canvas);
    for (int32_t i = 0; i < Otdels->Count(); ++i) {
        if (poll.Stopped()) return;
        totdel* otdel = Otdels->At(i);
        if (otdel->Selected) {
            otdel->CalcBounds();
            if (!otdel->Bounds.Overlaps(canvas.WorldRect)) continue;
            for (tcontour* c = otdel->Pods; c && !stop; c = c->Next)
                c->DrawFilledColor(stop, canvas, colour);
        } else {
            for (tcontour* c = otdel->Pods; c && !stop; c = c->Next)
                if (c->Selected) c->DrawFilledColor(stop, canvas, colour);
        }
    }
}

void tafile::DrawLinesOfType(bool& stop, trealcanvas& canvas, uint8_t type) {
    tdrawpoll poll(stop, canvas);
    for (tline* line = LineChains[type].Head; line; line = line->Next) {
        if (poll.Stopped()) return;
        line->Draw(stop, canvas);
    }
}

void tafile::DrawNumbers(bool& stop, trealcanvas& canvas) {
    canvas.Flush(W1251("Номера"));
    const EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();
    tdrawpoll poll(stop, canvas);
    for (int32_t i = 0; i < Otdels->Count(); ++i) {
        if (stop || canvas.CheckInter()) return;
        totdel* otdel = Otdels->At(i);
        if (engine.PlotOtdelNomerB) DrawOtdelLabel(stop, canvas, *otdel, nom.TextTypes[3].Color);
        const int32_t number = ValIntTrim(otdel->Number);
        if ((number >= 10000 && number != 20000) || !engine.PlotNomerB ||
            !InScaleRange(engine.DefaultScaleRanges[vkOtdelAreas], engine.CurrentScaleIndex))
            continue;
        const tcontour* prev = nullptr;
        for (tcontour* c = otdel->Pods; c; prev = c, c = c->Next) {
            if (poll.Stopped()) return;
            // With inventory areas a sub-compartment of several parts is labelled once.
            if (nom.PlotLeso && prev && prev->Name == c->Name) continue;
            DrawPodLabel(stop, canvas, *c, nom.TextTypes[1].Color);
        }
    }
}

namespace {

// Every element of the chains in type order: on a plotter canvas with its pen (when pens is
// set), otherwise by its own Draw.
template <class T, size_t N>
void DrawChains(const std::array<T*, N>& heads, bool pens, bool& stop, trealcanvas& canvas) {
    tdrawpoll poll(stop, canvas);
    for (T* head : heads)
        for (T* e = head; e; e = e->Next) {
            if (poll.Stopped()) return;
            if (pens && canvas.Plotter)
                e->DrawPen(canvas);
            else
                e->Draw(stop, canvas);
        }
}

} // namespace

void tafile::DrawTexts(bool& stop, trealcanvas& canvas) {
    if (!stop && !canvas.CheckInter() && Nom().PlotTextSB) DrawChains(TextChains, true, stop, canvas);
}

void tafile::DrawUz(bool& stop, trealcanvas& canvas) {
    if (!stop && !canvas.CheckInter() && Nom().PlotUzSB) DrawChains(UzChains, true, stop, canvas);
}

void tafile::DrawDrobs(bool& stop, trealcanvas& canvas) {
    // A stopped drawing asks for input no more.
    if (stop || canvas.CheckInter() || !Nom().PlotDrobSB) return;
    tdrawpoll poll(stop, canvas);
    for (tdrob* head : DrobChains)
        for (tdrob* d = head; d; d = d->Next) {
            if (poll.Stopped()) return;
            d->Draw(stop, canvas);
        }
}

void tafile::DrawPhotos(bool& stop, trealcanvas& canvas) {
    if (stop || !Engine().ShowPhotos) return;
    for (const tphotochain& chain : PhotoChains) {
        if (stop || canvas.CheckInter()) return;
        DrawPhotoTree(chain.Tree.get(), stop, canvas);
    }
}

namespace {

// The records of the store shown as vertex dots, marked by their numbers: those of the lines
// of the document (a line's records are consecutive) and the points a point import placed on
// their own. A marked record may be merged into another; VisitShownOwnPoints carries its mark
// to its own point. The store only grows, so the records of deleted lines and dropped
// vertices stay in it unmarked. Empty when the poll stopped the pass.
std::vector<uint8_t> ShownRecords(const tafile& doc, tdrawpoll& poll) {
    const int32_t count = doc.Points->Count();
    std::vector<uint8_t> shown(size_t(count), 0);
    for (const tafile::tlinechain& chain : doc.LineChains)
        for (const tline* line = chain.Head; line; line = line->Next) {
            if (poll.Stopped()) return {};
            if (line->First < 0 || line->Last >= count || line->First > line->Last) continue;
            std::fill(shown.begin() + line->First, shown.begin() + line->Last + 1, uint8_t(1));
        }
    for (const int32_t n : doc.FreePoints)
        if (n >= 0 && n < count) shown[size_t(n)] = 1;
    return shown;
}

// Calls visit(record, number, done) once for each own point whose record, or a record merged
// into it, is marked in shown, until visit sets done, and marks those own points. One pass
// from the last record to the first, page by page: a marked merged record marks the record
// it is linked to, which comes later in the pass, as merging links a point to a lower
// number. A link to a higher number (a point moved onto a later one) is followed to its own
// point at once; when that point's turn is already past, it is visited after the pass.
template <class Visit>
void VisitShownOwnPoints(const tpointregistry& points, std::vector<uint8_t>& shown, bool& done, Visit&& visit) {
    const int32_t perPage = points.RecordsPerPage(), count = points.Count();
    std::vector<int32_t> late;
    for (int32_t first = count > 0 ? (count - 1) / perPage * perPage : -1; first >= 0 && !done; first -= perPage) {
        const auto* records = reinterpret_cast<const tpointrec*>(points.RecPtr(first));
        for (int32_t i = std::min(perPage, count - first) - 1; i >= 0 && !done; --i) {
            const int32_t n = first + i;
            if (!shown[size_t(n)]) continue;
            const tpointrec& record = records[i];
            if (record.link < 0) {
                visit(record, n, done);
            } else if (record.link < n) {
                shown[size_t(record.link)] = 1;
            } else if (const int32_t own = points.OwnPoint(record.link); !shown[size_t(own)]) {
                shown[size_t(own)] = 1;
                if (own > n) late.push_back(own);
            }
        }
    }
    for (const int32_t n : late)
        if (!done) visit(points.Rec(n), n, done);
}

} // namespace

void tafile::DrawPoints(bool& stop, trealcanvas& canvas) {
    const tsinglerect& view = canvas.WorldRect;
    if (canvas.DotRadius < 0.5) return; // smaller than the device shows
    const double radius = canvas.DotRadius / std::fabs(canvas.ScaleX);
    tdrawpoll poll(stop, canvas);
    // The dots in view are drawn in batches (a whole map holds a million; all of one colour,
    // so neither their order nor a dot drawn twice changes the picture), each batch after the
    // stop tests of its points. A view across the whole map takes one pass over the store;
    // otherwise the index walk is given up for that pass once it has visited a quarter of the
    // points. The pen takes the dots' colour when a point lies in the view's strip. On a
    // surface the pass makes the dots' device boxes as it goes and leaves out a box the same
    // as the one before: the vertices of a line drawn small fall on one box after another.
    constexpr size_t batch = 8192;
    std::vector<tsinglepoint> dots;
    std::vector<tdevicerect> boxes;
    const tcircleboxer boxer(canvas, radius);
    bool inStrip = false, coloured = false, stopped = false;
    const auto draw = [&] {
        if (!coloured) {
            canvas.SetPenColor(Nom().RedColor);
            coloured = true;
        }
        if (!dots.empty()) canvas.Circles(dots, radius);
        canvas.CircleBoxes(boxes);
        dots.clear();
        boxes.clear();
    };
    std::vector<uint8_t> shown = ShownRecords(*this, poll);
    if (shown.size() != size_t(Points->Count())) return;
    const int32_t walkLimit = Points->Count() / 4;
    int32_t walked = 0;
    bool pass = view.Left <= Bounds.Left && Bounds.Right <= view.Right;
    // A point as a centre: the walk's dots, and the pass's where the device takes no boxes.
    const auto take = [&](const tpointrec& point, int32_t n, bool& done) {
        done = stopped = poll.StoppedEvery256();
        if (done || point.x < view.Left || point.x > view.Right || !shown[size_t(n)]) return;
        inStrip = true;
        if (!view.Contains(point.x, point.y)) return;
        dots.push_back({point.x, point.y});
        // The walk's dots wait until it is known whether the walk runs to its end.
        if (pass && dots.size() >= batch) draw();
    };
    // A point of the pass as its box. The view is a copy of the canvas's and the boxer the
    // pass's alone: with the test drawn into the pass's loop both stay in registers, not read
    // again through the captures for each of a million points. The pass visits marked points
    // only.
    const tsinglerect passView = view;
    const auto takeBox = [&](const tpointrec& point, int32_t, bool& done) __attribute__((always_inline)) {
        done = stopped = poll.StoppedEvery256();
        if (done || point.x < passView.Left || point.x > passView.Right) return;
        inStrip = true;
        tdevicerect box;
        if (!passView.Contains(point.x, point.y) || !boxer.Box(point.x, point.y, box) ||
            (!boxes.empty() && boxes.back() == box))
            return;
        boxes.push_back(box);
        if (boxes.size() >= batch) draw();
    };
    if (!pass) {
        // The walk meets own points only: their marks come first.
        bool marked = false;
        VisitShownOwnPoints(*Points, shown, marked, [](const tpointrec&, int32_t, bool&) {});
        Points->VisitInRect(stop, view, [&](const tpointrec& point, int32_t n, bool& done) {
            if (++walked > walkLimit) {
                pass = done = true;
                return;
            }
            take(point, n, done);
        });
    }
    if (pass && !stopped) {
        dots.clear();
        inStrip = false;
        bool done = false;
        if (canvas.CirclesAsBoxes())
            VisitShownOwnPoints(*Points, shown, done, takeBox);
        else
            VisitShownOwnPoints(*Points, shown, done, take);
    }
    if (!stopped && !stop && inStrip) draw();
}

void tafile::DrawBlockRefs(bool& stop, trealcanvas& canvas) {
    if (BlockRefs) DrawBlockMembers(*BlockRefs, stop, canvas);
}

// --- Compartment sketches ---

namespace {

// The compartment of the trimmed number: CurOtdel when it has it, else looked up (and then
// current).
totdel* SketchOtdel(tafile& doc, std::string_view number) {
    const std::string key = TrimSpaces(number);
    if (doc.CurOtdel && TrimSpaces(doc.CurOtdel->Number) == key) return doc.CurOtdel;
    totdel* otdel = nullptr;
    return doc.FindOtdel(key, otdel) ? otdel : nullptr;
}

// The contours a sketch is of, and their bounds: the parts of the named sub-compartment,
// or every contour of the compartment. False when there are none.
bool SketchContours(totdel& otdel, std::string_view podName, std::vector<tcontour*>& contours, tsinglerect& bounds) {
    const std::string key = TrimSpaces(podName);
    for (tcontour* c = otdel.Pods; c; c = c->Next)
        if (key.empty() || TrimSpaces(c->Name) == key) contours.push_back(c);
    if (contours.empty()) return false;
    if (key.empty()) {
        otdel.CalcBounds();
        bounds = otdel.Bounds;
        return true;
    }
    for (size_t i = 0; i < contours.size(); ++i) {
        contours[i]->CalcBounds();
        if (i == 0)
            bounds = contours[i]->Bounds;
        else
            bounds.Union(contours[i]->Bounds);
    }
    return true;
}

} // namespace

void tafile::DrawOtdelSketch(bool& stop, trealcanvas& canvas, const tdevicerect& rect, std::string_view otdelNo,
                             double rx, double ry, bool fill, std::string_view podName) {
    if (stop) return;
    totdel* otdel = SketchOtdel(*this, otdelNo);
    if (!otdel) return;
    std::vector<tcontour*> shown;
    tsinglerect bounds;
    if (!SketchContours(*otdel, podName, shown, bounds)) return;
    tsinglerect box = bounds;
    const float w = box.Right - box.Left, h = box.Bottom - box.Top;
    box.Grow(w / 3, h / 3);
    const tsinglepoint centre = bounds.Center();

    trealcanvas sketch(canvas.Device, rect, box);
    const double scale = 1000.0 / Engine().CurrentScale;
    const double sx = rx / 25.4 * scale, sy = -ry / 25.4 * scale;
    const double deviceX = (rect.Left + rect.Right) / 2.0, deviceY = (rect.Top + rect.Bottom) / 2.0;
    sketch.SetTransform(float(sx), float(sy), float(deviceX - sx * centre.x), float(deviceY - sy * centre.y));
    sketch.SetClipToView();
    sketch.Plotter = canvas.Plotter;
    sketch.PrintMode = canvas.PrintMode;
    if (fill)
        for (tcontour* c : shown) {
            if (stop) break;
            c->DrawFilledColor(stop, sketch, LightenColor(0, 10));
        }
    Draw(stop, sketch);
}

void tafile::OtdelSketchSize(std::string_view otdelNo, std::string_view podName, double factor, double& width,
                             double& height) {
    width = height = 0;
    totdel* otdel = SketchOtdel(*this, otdelNo);
    if (!otdel) return;
    std::vector<tcontour*> shown;
    tsinglerect bounds;
    if (!SketchContours(*otdel, podName, shown, bounds)) return;
    const double w = bounds.Right - bounds.Left, h = bounds.Bottom - bounds.Top;
    const float scale = Engine().CurrentScale;
    width = (w + 2 * factor * w) * 100 / scale;
    height = (h + 2 * factor * h) * 100 / scale;
}

} // namespace qm
