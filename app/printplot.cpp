/*
 * Puts a map frame and the documents of a job onto a printer page or into a plot file. Both ways
 * compute a transform, device = map * S + O per axis, from the frame, the scale and the sheet,
 * then set it with a clip rectangle before each drawing step. PrintOnCanvas and WritePlotFile each
 * hold a tprintstate for their whole run: it remembers the current scale and two label switches at
 * the start and puts them back on every way out, exceptions included.
 */
#include "app/printplot.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/hpploter.h"
#include "core/realcanvas.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/docgridsink.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/printpage.h"
#include "map/sheet/ramka.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

namespace {

constexpr double MmPerInch = 25.4;
// 1016 / 25.4 is 40 units per millimetre, the same measure as the 400 per centimetre in
// PlotSheetRect; the two must agree or the drawing will not fit its sheet.
constexpr double PlotUnitsPerInch = 1016;

void Show(trealcanvas& canvas, const tprinttransform& t, const tsinglerect& clip) {
    canvas.SetTransform(float(t.Sx), float(t.Sy), float(t.Ox), float(t.Oy));
    canvas.ClipRect = clip;
}

void DrawFiles(const tprintjob& job, trealcanvas& canvas, tprintstate& state) {
    if (!job.Files) return;
    state.DocumentsBegin();
    bool stop = false;
    try {
        job.Files->Draw(stop, canvas);
    } catch (...) {
        // The switches go back before the exception leaves, so the handler in WritePlotFile
        // already runs with the user's values.
        state.DocumentsEnd();
        throw;
    }
    state.DocumentsEnd();
}

} // namespace

tprinttransform PrintTransform(const tsinglerect& o, double scale, double mx, double my, bool centred, bool rotated,
                               const tprintpage& page) {
    tprinttransform t;
    // Dots per map metre: 600 dpi at 1:10000 gives 600 / 25.4 * 1000 / 10000 = 2.36. Sy is
    // negative because map y grows upwards and page rows grow downwards.
    t.Sx = page.DpiX / MmPerInch * 1000 / scale;
    t.Sy = -page.DpiY / MmPerInch * 1000 / scale;
    // Paper centimetres become map metres: 2 cm at 1:10000 is 200 m.
    const double mxw = mx * scale / 100, myw = my * scale / 100;
    const double L = o.Left, T = o.Top, R = o.Right, B = o.Bottom;
    if (!rotated && centred) {
        // The offsets solve the transform for one known point, here the middle of the frame
        // falling on the middle of the page.
        t.Ox = page.Width / 2.0 - (L + R) / 2 * t.Sx;
        t.Oy = page.Height / 2.0 - (T + B) / 2 * t.Sy;
    } else if (!rotated) {
        // The point one margin left of the frame and one above it lands on the page origin: with
        // Left 1000 and a margin of 200 m, x = 800 falls on X0.
        t.Ox = page.X0 - (L - mxw) * t.Sx;
        t.Oy = page.Y0 - (myw + B) * t.Sy;
    } else if (centred) {
        // Turned, the frame's y range supplies the middle for the page's x axis and its x range
        // the one for y.
        t.Ox = page.Width / 2.0 - (T + B) / 2 * t.Sx;
        t.Oy = page.Height / 2.0 - (L + R) / 2 * t.Sy;
    } else {
        t.Ox = page.X0 - (myw + L) * t.Sx;
        t.Oy = page.Y0 - (B - myw) * t.Sy;
    }
    return t;
}

tprinttransform PlotTransform(const tsinglerect& o, double scale, double mx, double my, bool centred, bool rotated,
                              const tdevicerect& sheet) {
    tprinttransform t;
    t.Sx = PlotUnitsPerInch / MmPerInch * 1000 / scale;
    // The signs are the reverse of the print's: y keeps its direction on an upright plot and is
    // mirrored on a rotated one.
    t.Sy = rotated ? -t.Sx : t.Sx;
    const double mxw = mx * scale / 100, myw = my * scale / 100;
    const double L = o.Left, T = o.Top, R = o.Right, B = o.Bottom;
    const double X0 = sheet.Left, Y0 = sheet.Top, XR = sheet.Right, YB = sheet.Bottom;
    if (!rotated && centred) {
        // Half of the right and bottom edges is the middle only for a sheet starting at 0, as
        // PlotSheetRect makes it.
        t.Ox = XR / 2 - (L + R) / 2 * t.Sx;
        t.Oy = YB / 2 - (T + B) / 2 * t.Sy;
    } else if (!rotated) {
        t.Ox = X0 - (L - mxw) * t.Sx;
        t.Oy = Y0 - (T - myw) * t.Sy;
    } else if (centred) {
        t.Ox = XR / 2 - (T + B) / 2 * t.Sx;
        t.Oy = YB / 2 - (L + R) / 2 * t.Sy;
    } else {
        t.Ox = X0 - (myw + B) * t.Sx;
        t.Oy = YB - (L - mxw) * t.Sy;
    }
    return t;
}

tprinttransform FramePrintTransform(tramka& frame, double scale, const tprintpage& page) {
    frame.CalcBounds();
    // An upright frame with its own scale is placed by the map rectangle its page covers; other
    // frames go by margins and centring. The resolution tests also keep the divisions below from
    // dividing by zero.
    if (frame.rotation == 0 && frame.scale > 0 && page.DpiX > 0 && page.DpiY > 0) {
        // Pixels become millimetres: 4960 at 600 dpi is about 210. PrintPageRect is not given the
        // scale argument, so callers should pass the frame's own scale, as PrintOnCanvas does.
        const tsinglerect sheet = PrintPageRect(frame, page.Width / double(page.DpiX) * MmPerInch,
                                                page.Height / double(page.DpiY) * MmPerInch);
        tprinttransform t;
        t.Sx = page.DpiX / MmPerInch * 1000 / scale;
        t.Sy = -page.DpiY / MmPerInch * 1000 / scale;
        t.Ox = page.X0 - sheet.Left * t.Sx;
        t.Oy = page.Y0 - sheet.Bottom * t.Sy;
        return t;
    }
    return PrintTransform(frame.Bounds, scale, MarginCm(frame.p0x, scale), MarginCm(frame.p0y, scale),
                          frame.center != 0, frame.rotation != 0, page);
}

// Inverts the transform for two opposite page corners. A negative Sy makes the page's top the
// greater y, hence the min and max. Sx and Sy must not be zero.
tsinglerect PrintedMapRect(const tprinttransform& t, const tprintpage& page) {
    const double x1 = (page.X0 - t.Ox) / t.Sx, x2 = (page.X0 + page.Width - t.Ox) / t.Sx;
    const double y1 = (page.Y0 - t.Oy) / t.Sy, y2 = (page.Y0 + page.Height - t.Oy) / t.Sy;
    return {float(std::min(x1, x2)), float(std::min(y1, y2)), float(std::max(x1, x2)), float(std::max(y1, y2))};
}

// The inverse of the margin step in the transforms: 200 m at 1:10000 is 2 cm. Without a scale the
// margin is 0.
double MarginCm(double metres, double scale) {
    return scale > 0 ? metres / scale * 100 : 0;
}

tdevicerect PlotSheetRect(double widthCm, double lengthCm) {
    return {0, 0, int32_t(std::lround(widthCm * 400)), int32_t(std::lround(lengthCm * 400))};
}

// One margin is added per axis, in centimetres: 500 m at 1:1000 with a margin of 2 gives 52. The
// scale must not be zero.
void ProposedSheetSize(const tsinglerect& o, double scale, double mx, double my, double& widthCm, double& lengthCm) {
    widthCm = (o.Right - o.Left) / scale * 100 + mx;
    lengthCm = (o.Bottom - o.Top) / scale * 100 + my;
}

tprintstate::tprintstate()
    : scale_(Engine().CurrentScale), starLabels_(Nom().ShowStarLabels), podLinks_(Nom().ShowPodLinks) {}

// DocumentsEnd only writes the saved values, so repeating it after DrawFiles changes nothing.
tprintstate::~tprintstate() {
    DocumentsEnd();
    SetNomenclatureScale(scale_);
}

void tprintstate::DocumentsBegin() {
    Nom().ShowStarLabels = false;
    Nom().ShowPodLinks = false;
}

void tprintstate::DocumentsEnd() {
    Nom().ShowStarLabels = starLabels_;
    Nom().ShowPodLinks = podLinks_;
}

void PrintOnCanvas(trealcanvas& canvas, tramka& frame, const tprintjob& job, const tprintpage& page) {
    tprintstate state;
    canvas.PrintMode = true;
    frame.CalcBounds();
    // S fixes the size on paper, while state.Scale() remains the current scale handed to the grid;
    // they differ when the frame has its own.
    const double S = frame.scale > 0 ? frame.scale : double(state.Scale());
    const tprinttransform t = FramePrintTransform(frame, S, page);
    bool stop = false;
    // The map inside the print window, at the sizes of the current scale.
    Show(canvas, t, frame.box);
    // The crosses come first so that the documents are drawn over them.
    DrawGridCrosses(stop, canvas, 0, job.RefX, job.RefY, state.Scale(), nullptr);
    DrawFiles(job, canvas, state);
    // The frame once, at its own scale, over the edge of the map.
    Show(canvas, t, frame.Bounds);
    frame.Draw(stop, canvas);
    canvas.Flush();
}

Status WritePlotFile(const tplotrequest& request, tramka& frame, const tprintjob& job) {
    tprintstate state;
    const float s0 = state.Scale();
    frame.CalcBounds();
    // The sheet is the frame's at its own scale, as the print's and the proposed size are.
    const double S = frame.scale > 0 ? frame.scale : double(s0);
    const tdevicerect sheet = PlotSheetRect(request.WidthCm, request.LengthCm);
    Result<std::unique_ptr<Thpploter>> made = Thpploter::Init(request.FileName, sheet, frame.Bounds, S);
    if (!made.ok()) return made.status();
    std::unique_ptr<Thpploter> plotter = std::move(made.value());
    plotter->PrintMode = true;
    // The frame keeps its margins in map metres; the plot's formulas take paper centimetres.
    const tprinttransform t = PlotTransform(frame.Bounds, S, MarginCm(frame.p0x, S), MarginCm(frame.p0y, S),
                                            request.Centred, request.Rotated, sheet);
    // Count is tested before Doc(0) is taken; only the first document gets this call.
    if (job.Files && job.Files->Count() > 0) job.Files->Doc(0)->ScaleOwnTextTypes(s0);
    // Over a thematic map's fills the frame is drawn after the map, else before it: once.
    const bool frameLast = AnyOrdinalMapActive();
    try {
        bool stop = false;
        SetNomenclatureScale(s0);
        auto drawFrame = [&] {
            Show(*plotter, t, frame.Bounds);
            // Lifts the clip that Show has just set, so the frame is not cut at its bounds.
            plotter->NoClip();
            frame.Draw(stop, *plotter);
        };
        if (!frameLast) drawFrame();
        // Has to follow a frame drawn first, because drawFrame switches clipping off and the map
        // must stay inside the box.
        plotter->SetClip(frame.box);
        Show(*plotter, t, frame.box);
        DrawFiles(job, *plotter, state);
        if (frameLast) drawFrame();
    } catch (const std::exception& e) {
        // The temporary file is dropped; an older plot file stays as it was.
        plotter->Abandon();
        return Status(1, W1251("Грешка при чертане: ") + e.what());
    }
    return plotter->Done();
}

// The text starts empty and lasts as long as the program; callers read and change it through the
// reference.
std::string& PlotterCommand() {
    static std::string command;
    return command;
}

} // namespace qm
