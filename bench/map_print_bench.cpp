// Map printing: the map-sheet frames and names of a whole zone at every level into a
// full-HD image (about ten thousand names), and the print preview of a 200 000-line map:
// its first picture, and how long a running picture takes to stop.
#include "bench/benchmap.h"

#include "reports/forms/printdlg.h"
#include "reports/forms/printpreview.h"

#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "map/sheet/sheetframes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace qm;

namespace {

// Times sheet-frame drawing and the print preview. Fonts and nomenclature are loaded once by a
// shared setup step, and its error text, if there is one, makes each benchmark skip. The frame
// benchmark counts the names in an untimed pass and then draws into an image. The two preview
// benchmarks share one document and one preview window, built on first use after the setup has
// succeeded. That window is kept in a global, which main clears while the application object still
// exists.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kLines = 200000;

// An empty text means that setup succeeded.
std::string& Failure() {
    static std::string failure;
    return failure;
}

// Loads only on the first call; later calls return the same verdict without trying again. When
// both loads fail, the font message is the one kept.
bool Setup() {
    static bool done = false;
    if (!done) {
        done = true;
        Engine().ProgramFolder = QM_SHARE_DIR "/";
        std::string detail;
        if (!LoadStrokeFonts(&detail).ok()) Failure() = detail;
        const std::string nom = InitNomenclatureUnit();
        if (Failure().empty() && !nom.empty()) Failure() = nom;
        Engine().CurrentScale = 10000;
    }
    return Failure().empty();
}

// Ignores lines, counts names and never asks to stop, so a counting pass is not cut short by its
// sink.
class tcountsink : public tsheetsink {
public:
    int names = 0;
    void Line(uint32_t, double, double, double, double) override {}
    void Name(uint8_t, uint32_t, double, double, const std::string&) override { ++names; }
    bool Interrupted() override { return false; }
};

void SheetFramesOfAZone(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError(Failure().c_str());
    // The K-5 zone in its own system, seen whole; every level on.
    const uint16_t ramki = rkSheet5k | rkSheet10k | rkSheet25k | rkSheet50k | rkSheet100k | rkZoneRect | rkZoneK5;
    const tsinglerect zone{9390000, 4500000, 9660000, 4690000};
    tcountsink count;
    // Uses the same levels, settings and rectangle as the timed call below, so the count can serve
    // as the number of items in one pass.
    DrawSheetFrames(tsheetview{ramki, 2, 0, 0, zone}, count);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, zone);
        canvas.SetClipToView();
        DrawSheetFrames(ramki, 2, 0, 0, canvas);
        // Called while the painter is still open and inside the loop, so this work belongs to the
        // measured time.
        device.Flush();
    }
    state.counters["names"] = count.names;
    state.SetItemsProcessed(state.iterations() * count.names);
}
BENCHMARK(SheetFramesOfAZone)->Unit(benchmark::kMillisecond);

// A printer with a fixed landscape sheet of 1189 x 841 mm, large enough for the 100 x 70 cm frame.
// Requests to change the orientation are ignored.
class tfixedprinter : public tprintsetupprinter {
public:
    QString Name() const override { return QStringLiteral("bench"); }
    double HorzSizeMm() const override { return 1189; }
    double VertSizeMm() const override { return 841; }
    bool Landscape() const override { return true; }
    void SetLandscape(bool) override {}
};

// The preview is declared last and so destroyed first, before the documents, frame and printer it
// was built with.
struct tpreviewworld {
    tafilecollection docs{"bench"};
    tramka frame;
    tfixedprinter printer;
    std::unique_ptr<TPrintpreview> preview;
};

// Freed before the application ends (its window needs the application).
std::unique_ptr<tpreviewworld> world;

tpreviewworld* World() {
    if (world) return world.get();
    world = std::make_unique<tpreviewworld>();
    auto* doc = new tafile(nullptr);
    doc->FileName = "/bench/print.A";
    bench::tsequence random;
    const uint8_t types[] = {40, 40, 40, 21, 33, 34, 2, 3};
    for (int n = 0; n < kLines; ++n) {
        bench::AddWanderingLine(*doc, random, types[n % 8], 10000, 7000);
    }
    doc->RecalcBounds();
    world->docs.Insert(doc);
    world->frame.scale = 10000;
    world->frame.type = 2;
    // Box, scale and paper size must agree: 10000 m at 1:10000 is 100 cm, and 7000 m is 70 cm.
    world->frame.box = {0, 0, 10000, 7000};
    world->frame.widthcm = 100;
    world->frame.heightcm = 70;
    world->preview =
        std::make_unique<TPrintpreview>(nullptr, nullptr, nullptr, world->docs, world->frame, world->printer);
    world->preview->resize(kWidth, kHeight);
    world->preview->show();
    // Lets the events of showing and resizing the window run here, ahead of the timed loops.
    QApplication::processEvents();
    return world.get();
}

void PreviewFirstPicture(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError(Failure().c_str());
    tpreviewworld* w = World();
    for (auto _ : state) {
        if (!w->preview->RenderNow()) state.SkipWithError("the picture was stopped");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(PreviewFirstPicture)->Unit(benchmark::kMillisecond);

// A redraw asked 50 ms into a picture: the time until the running picture has ended.
void PreviewStopToIdle(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError(Failure().c_str());
    tpreviewworld* w = World();
    for (auto _ : state) {
        QElapsedTimer stopAt;
        // The shot comes on this same thread, so it can fire during the picture only when
        // RenderNow lets events run.
        QTimer::singleShot(50, w->preview.get(), [&] {
            stopAt.start();
            w->preview->Redraw();
        });
        w->preview->RenderNow();
        const double seconds = stopAt.isValid() ? double(stopAt.nsecsElapsed()) / 1e9 : 0;
        // Only the wait after the redraw request is reported, not the 50 ms before it: a request
        // at 50 ms and a return at 62 ms count as 12 ms. The registration needs UseManualTime for
        // this value to be used.
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(PreviewStopToIdle)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when constructed. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.reset();
    return 0;
}
