// The map window's editing: the automatic trace of one sub-compartment in the middle of a
// grid of 200 000 lines, and building the sign palette (the list of 1 511 signs and the
// drawing of the visible grid cells).
#include "app/editops.h"
#include "app/forms/palettes.h"
#include "app/mapdialogs.h"
#include "app/mdichild.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>

namespace qm {
namespace {

// A window whose point captures are answered from a queue of world points.
class QueueHost : public tmapwindowhost {
public:
    tcanvasdevice* PictureDevice() override { return nullptr; }
    void ScheduleRedraw() override {}
    void Refresh() override {}
    // Answers at once with a simulated left click instead of waiting for a user. With no point
    // left the capture is aborted, so a command that asks for more points than were queued is not
    // left waiting.
    void WaitForPoint() override {
        if (points.empty()) {
            child->AbortCapture();
            return;
        }
        // The pair is copied, so it outlives pop_front. It leaves the queue before the click, and
        // a WaitForPoint reached from within MouseDown would take the next point.
        const auto [x, y] = points.front();
        points.pop_front();
        const tdevicepoint p = child->WorldCanvas().ToDevice(x, y);
        child->MouseDown(mbLeftButton, p.x, p.y, false);
    }
    void ShowStatus(int32_t, std::string_view) override {}
    void CloseWindow() override {}
    // Set after construction, because the window's constructor already needs this host. Must be
    // set before the first WaitForPoint; not owned.
    TMDIChild* child = nullptr;
    std::deque<std::pair<float, float>> points;
};

// Declines every dialog except ChoosePod, which accepts with a fresh number each time: "1", "2"
// and so on. The count belongs to the object, so a new benchmark run starts at "1" again.
class NumberDialogs : public tmapdialogs {
public:
    int GetAnswer(std::string_view, const std::vector<std::string>&, int) override { return -1; }
    bool AskNumber(std::string_view, float&, int) override { return false; }
    bool EditText(ttext&, double, double, bool) override { return false; }
    bool EditLine(tline&, bool, bool) override { return false; }
    bool EditDrob(tdrob&, double, double, bool) override { return false; }
    bool EditUz(tuz&, double, double) override { return false; }
    bool EditPoint(tafile&, int32_t) override { return false; }
    bool ChooseSelection(int&, bool&) override { return false; }
    bool EditComb(tcombparams&) override { return false; }
    bool EditTypes(TMDIChild&, tafile&, ttypekind) override { return false; }
    bool ChooseOtdel(TMDIChild&, bool) override { return false; }
    bool ChoosePod(TMDIChild&, bool, std::string& n) override {
        n = std::to_string(++count);
        return true;
    }
    bool InputOtdelPod(std::string&, std::string&, bool, const tcontour*) override { return false; }
    std::vector<std::string> ChoosePhotos() override { return {}; }
    int count = 0;
};

void BM_TraceOneSubCompartmentIn200000Lines(benchmark::State& state) {
    constexpr int n = 316; // 2 * 316 * 317 = 200 344 lines, one per cell side
    constexpr float side = 100;
    QueueHost host;
    NumberDialogs dialogs;
    SetMapDialogs(&dialogs);
    TMDIChild child(host, 1000, 1000);
    host.child = &child;
    tafile* doc = child.CurFile();
    doc->Gs->code = "AB";
    // Both ends are registered in the document's own point registry before the bounds are
    // calculated and the line is inserted.
    auto add = [&](float x1, float y1, float x2, float y2) {
        auto* line = new tline(doc->Points.get(), 2);
        line->First = doc->Points->AddPoint(x1, y1);
        line->Last = doc->Points->AddPoint(x2, y2);
        line->CalcBounds();
        doc->InsertLine(line, 2);
    };
    // Each pass adds one horizontal and one vertical side. The outer loop includes n, which closes
    // the far edges: 317 rows of 316 sides in each direction. A shared corner is computed by the
    // same product every time, so its coordinates are exactly equal in all lines that meet there.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) {
            add(float(j) * side, float(i) * side, float(j + 1) * side, float(i) * side);
            add(float(i) * side, float(j) * side, float(i) * side, float(j + 1) * side);
        }
    doc->CurOtdel = doc->NewOtdel("1");
    doc->AddOtdel(doc->CurOtdel);
    // The integer division gives cell 158, so the centre is 158 * 100 + 50 = 15850, half a side
    // away from the nearest lines.
    const float cx = n / 2 * side + side / 2, cy = cx;
    // Shows 2000 world units across 1000 pixels, about 2 units per pixel, so a cell side is some
    // 50 pixels and the clicks land well inside the cell.
    child.WorldCanvas().ZoomToRect({cx - 1000, cy - 1000, cx + 1000, cy + 1000});
    child.SetCommand(66);
    for (auto _ : state) {
        // Refilled in every iteration because WaitForPoint uses the points up. Both lie in the
        // same cell, which spans 15800 to 15900: (15850, 15875) and (15850, 15850).
        host.points = {{cx, cy + side / 4}, {cx, cy}};
        child.Edit().AutoContour();
        benchmark::DoNotOptimize(doc->CurPod);
    }
    state.counters["lines"] = double(doc->LineCount());
    // The dialogs object is local, so the global pointer to it must be cleared before it goes.
    SetMapDialogs(nullptr);
}
BENCHMARK(BM_TraceOneSubCompartmentIn200000Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildTheSignPalette(benchmark::State& state) {
    QComboBox list;
    TSignGrid grid;
    grid.resize(500, 600);
    grid.show();
    // Lets the pending show and layout events run first, so that the image below is made in the
    // viewport's settled size.
    QApplication::processEvents();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // Without clearing, each iteration would append to the list of the one before and measure
        // a growing list.
        list.clear();
        for (int t = 0; t < UzTypeCount; ++t)
            list.addItem(QString::fromStdString(Nom().UzTypes[size_t(t)].Name), t);
        grid.viewport()->render(&image);
        benchmark::DoNotOptimize(list.count());
    }
    // Counts whole 24-pixel rows plus one for a partly visible row: a height of 590 gives 24 + 1 =
    // 25 rows.
    state.counters["cells"] = double(grid.ColCount() * (grid.viewport()->height() / 24 + 1));
}
BENCHMARK(BM_BuildTheSignPalette)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qm
