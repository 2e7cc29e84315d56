// The map window: a full redraw of 200 000 plain lines at 1920 x 1080 (the figure compared
// with gdal_rasterize by bench/rasterize_plainlines.sh), the time from Stop to an idle
// window while such a redraw runs and while each drawing phase of a large forest map runs,
// and the program's start on the demo project until its first complete paint.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "bench/forestmapgen.h"
#include "bench/imagehost.h"
#include "bench/plainlines.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/strokefont.h"
#include "db/projects/dbstartup.h"
#include "map/elements/drob.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

using bench::ImageHost;

// The plain lines in a 1920 x 1080 window showing their whole extent: the map file of
// $QM_BENCH_DATA when bench/plainlines_data.sh has written it, else the same lines made here.
struct PlainWindow {
    ImageHost host;
    std::unique_ptr<TMDIChild> child;
    tafile* doc = nullptr;

    PlainWindow() {
        child = std::make_unique<TMDIChild>(host, 1920, 1080);
        const char* data = std::getenv("QM_BENCH_DATA");
        const fs::path file = fs::path(data ? data : "build/release/bench-data") / "PLAIN200K.A";
        std::error_code ec;
        if (fs::exists(file, ec) && child->FormOpen(file.string())) {
            doc = child->CurFile();
        } else {
            tafile* empty = child->CurFile();
            child->Files().Delete(empty);
            delete empty;
            doc = bench::MakePlainLines().release();
            doc->Owner = child.get();
            child->Files().Insert(doc);
            child->SetCurFile(doc);
        }
        child->WorldCanvas().ZoomToRect({0, 0, float(bench::PlainLinesWidth), float(bench::PlainLinesHeight)});
    }
};

void FullRedrawPlainLines(benchmark::State& state) {
    PlainWindow window;
    for (auto _ : state) {
        window.host.NewPicture(*window.child);
        const bool done = window.child->RenderFull();
        window.host.device->Flush();
        benchmark::DoNotOptimize(done);
    }
    state.counters["lines"] = double(window.doc->LineCount());
}
BENCHMARK(FullRedrawPlainLines)->Unit(benchmark::kMillisecond)->MinTime(3);

// Stop pressed while the redraw runs (at its first pump): the time until the drawing has
// returned and the window is idle (goal < 50 ms). A fixed count of redraws: the time is the
// manual one of a few microseconds each, by which the library's own rule would run the
// redraws (each some tens of milliseconds) for many minutes.
void StopToIdle(benchmark::State& state) {
    PlainWindow window;
    std::chrono::steady_clock::time_point stopped;
    window.host.onPump = [&] {
        if (!window.child->Painting() || window.child->RunningDrawings() == 0) return;
        stopped = std::chrono::steady_clock::now();
        window.child->WorldCanvas().SetInter(true);
        window.child->StopPaints();
    };
    for (auto _ : state) {
        window.host.NewPicture(*window.child);
        stopped = {};
        (void)window.child->RenderFull();
        const auto idle = std::chrono::steady_clock::now();
        const double seconds = stopped == std::chrono::steady_clock::time_point{}
                                   ? 0
                                   : std::chrono::duration<double>(idle - stopped).count();
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(StopToIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The drawing phases of a map window, each drawn alone (the switches of the others off) on the
// generated map of the map-file benchmarks (44 000 sub-compartments, 176 000 lines of 12
// vertices, 44 000 texts and signs) with a fraction label in every sub-compartment, the whole
// map in view.
enum tphase {
    phFrames,
    phSelection,
    phLines,
    phNumbers,
    phTexts,
    phSigns,
    phFractions,
    phDots,
    phCrosses,
    phGraticule,
    phCount
};

constexpr std::array<const char*, phCount> PhaseNames{
    "sheet frames", "selection fills", "lines",       "numbers",      "texts",
    "signs",        "fraction labels", "vertex dots", "grid crosses", "UTM grid"};

// The switches ShowPhaseAlone sets, put back as they were when this goes.
class tphaseswitches {
public:
    tphaseswitches() : ramki_(Shell().Ramki) {
        for (size_t i = 0; i < saved_.size(); ++i)
            saved_[i] = *Flags()[i];
    }
    ~tphaseswitches() {
        Shell().Ramki = ramki_;
        for (size_t i = 0; i < saved_.size(); ++i)
            *Flags()[i] = saved_[i];
    }
    tphaseswitches(const tphaseswitches&) = delete;
    tphaseswitches& operator=(const tphaseswitches&) = delete;

private:
    static std::array<bool*, 11> Flags() {
        tnomenclature& nom = Nom();
        EngineContext& engine = Engine();
        return {&nom.PlotLinesB,    &nom.PlotTextSB,         &nom.PlotUzSB, &nom.PlotDrobSB,
                &nom.PlotPoints,    &nom.PlotLabel,          &nom.PlotNet,  &nom.PlotIsekNet,
                &engine.PlotNomerB, &engine.PlotOtdelNomerB, &engine.MasScr};
    }

    uint16_t ramki_;
    std::array<bool, 11> saved_{};
};

void ShowPhaseAlone(tphase phase, tafile& doc) {
    tnomenclature& nom = Nom();
    nom.PlotLinesB = phase == phLines;
    nom.PlotTextSB = phase == phTexts;
    nom.PlotUzSB = phase == phSigns;
    nom.PlotDrobSB = phase == phFractions;
    nom.PlotPoints = phase == phDots;
    nom.PlotLabel = false;
    Engine().PlotNomerB = phase == phNumbers;
    Engine().PlotOtdelNomerB = phase == phNumbers;
    Engine().MasScr = false;
    nom.PlotNet = phase == phCrosses;
    nom.PlotIsekNet = phase == phGraticule;
    Shell().Ramki = phase == phFrames ? 0xFFFD : 0;
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        doc.Otdels->At(i)->Selected = phase == phSelection;
}

struct ForestWindow {
    ImageHost host;
    std::unique_ptr<TMDIChild> child;
    tafile* doc = nullptr;

    ForestWindow() {
        Engine().ProgramFolder = QM_SHARE_DIR "/";
        InitCodePages();
        (void)LoadStrokeFonts();
        (void)InitMapModel();
        child = std::make_unique<TMDIChild>(host, 1920, 1080);
        tafile* empty = child->CurFile();
        child->Files().Delete(empty);
        delete empty;
        doc = bench::MakeForestMap().release();
        for (int32_t i = 0; i < doc->Otdels->Count(); ++i)
            for (tcontour* pod = doc->Otdels->At(i)->Pods; pod; pod = pod->Next) {
                tdrob* fraction = nullptr;
                NewDrob(fraction);
                fraction->Numerator = "12";
                fraction->Denominator = "345";
                fraction->SetPos(pod->LabelX, pod->LabelY - 25);
                fraction->Next = doc->DrobChains[fraction->Type];
                doc->DrobChains[fraction->Type] = fraction;
            }
        doc->RecalcBounds();
        doc->DrawReady = true;
        doc->Owner = child.get();
        child->Files().Insert(doc);
        child->SetCurFile(doc);
        child->WorldCanvas().ZoomToRect(doc->Bounds);
    }
};

// Stop pressed during one drawing phase, the others switched off: the stop is seen at the first
// check for input past 40 % of the span of the drawing's checks (the element loops check every 256 elements;
// the window lets events in at most every 30 ms of them), and the time is from there until the
// drawing has returned. Counters of a whole drawing of the phase: drawing_ms, checks, and
// longest_check_gap_ms, the longest time between two checks, which with the window's 30 ms
// rhythm is the most a Stop can wait before it is seen (goal: rhythm, gap and stop to idle
// together under 100 ms).
void StopToIdleInPhase(benchmark::State& state) {
    const auto phase = static_cast<tphase>(state.range(0));
    static ForestWindow* window = new ForestWindow; // one map for all phases; left to the exit
    const tphaseswitches switches;
    ShowPhaseAlone(phase, *window->doc);
    using clock = std::chrono::steady_clock;
    // Whole drawings of the phase first (the second with the caches of the first): the time
    // of each check from the drawing's start, and the drawing's time.
    clock::time_point start{};
    std::vector<double> at;
    window->host.onPump = [&] {
        if (window->child->Painting()) at.push_back(std::chrono::duration<double>(clock::now() - start).count());
    };
    double whole = 0;
    for (int warm = 0; warm < 2; ++warm) {
        window->host.NewPicture(*window->child);
        at.clear();
        start = clock::now();
        (void)window->child->RenderFull();
        whole = std::chrono::duration<double>(clock::now() - start).count();
    }
    double longestGap = at.empty() ? 0 : at.front();
    for (size_t k = 1; k < at.size(); ++k)
        longestGap = std::max(longestGap, at[k] - at[k - 1]);
    // Then Stop at the check that came first past 40 % of the checks' span, where the phase's
    // elements are being drawn (the rest of the drawing takes a few milliseconds); the same
    // check in every drawing.
    const size_t target =
        at.empty() ? 0 : size_t(std::lower_bound(at.begin(), at.end(), 0.4 * at.back()) - at.begin()) + 1;
    clock::time_point stopped{};
    size_t seen = 0;
    window->host.onPump = [&] {
        if (!window->child->Painting() || window->child->RunningDrawings() == 0 || ++seen != target) return;
        stopped = clock::now();
        window->child->WorldCanvas().SetInter(true);
        window->child->StopPaints();
    };
    for (auto _ : state) {
        window->host.NewPicture(*window->child);
        stopped = {};
        seen = 0;
        (void)window->child->RenderFull();
        const clock::time_point idle = clock::now();
        if (stopped == clock::time_point{}) {
            state.SkipWithError("the drawing ended before Stop was seen");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(idle - stopped).count());
    }
    window->host.onPump = nullptr;
    state.SetLabel(PhaseNames[phase]);
    state.counters["longest_check_gap_ms"] = longestGap * 1000;
    state.counters["checks"] = double(at.size());
    state.counters["drawing_ms"] = whole * 1000;
    for (int32_t i = 0; i < window->doc->Otdels->Count(); ++i)
        window->doc->Otdels->At(i)->Selected = false;
}
BENCHMARK(StopToIdleInPhase)
    ->DenseRange(0, phCount - 1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// The program's start on a copy of the program-folder seed: the main window made, the demo
// map opened and drawn until the first complete paint.
void StartToFirstPaint(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "qm-bench-start";
    fs::remove_all(folder);
    fs::copy(QM_SHARE_DIR, folder, fs::copy_options::recursive);
    Engine().ProgramFolder = folder.string() + "/";
    Engine().DataFolder = folder.string() + "/data/";
    InitCodePages();
    DatabaseSession database(Engine().ProgramFolder);
    if (!LoadStrokeFonts().ok()) {
        state.SkipWithError("no stroked fonts");
        return;
    }
    (void)InitMapModel();
    InstallCadMapFile();
    const QString map = QString::fromStdString(Engine().DataFolder + "demo/MT2025.A");
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>();
        form->resize(1280, 800);
        form->setStartFile(map);
        form->show();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            const QList<TMapWindow*> windows = form->MapWindows();
            if (!windows.isEmpty() && windows.first()->CompletedMapDrawings() > 0) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.PauseTiming();
        form->close();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    fs::remove_all(folder);
}
BENCHMARK(StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qm
