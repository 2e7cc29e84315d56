// The map window: a full redraw of 200 000 plain lines at 1920 x 1080 (the figure compared
// with gdal_rasterize by bench/rasterize_plainlines.sh), the time from Stop to an idle
// window while such a redraw runs, and the program's start on the demo project until its
// first complete paint.
#include "app/forms/mainform.h"
#include "app/forms/mapwindow.h"
#include "app/mdichild.h"
#include "app/settings.h"
#include "bench/plainlines.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/strokefont.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/forest/mapstartup.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A window without a screen: the picture is a 1920 x 1080 QImage made anew for each
// drawing, as the map window does.
class ImageHost : public tmapwindowhost {
public:
    ImageHost() : image(1920, 1080, QImage::Format_RGB32) {}
    tcanvasdevice* PictureDevice() override { return device.get(); }
    void ScheduleRedraw() override {}
    void Refresh() override {}
    void WaitForPoint() override {}
    void ShowStatus(int32_t, std::string_view) override {}
    void CloseWindow() override {}
    void PumpDuringDrawing() override {
        if (onPump) onPump();
    }
    void NewPicture(TMDIChild& child) {
        device.reset();
        painter.reset();
        image.fill(QColor(192, 192, 192));
        painter = std::make_unique<QPainter>(&image);
        device = std::make_unique<tpainterdevice>(*painter);
        child.WorldCanvas().SetDevice(device.get());
    }

    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<tpainterdevice> device;
    std::function<void()> onPump;
};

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
// returned and the window is idle (goal < 50 ms).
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
BENCHMARK(StopToIdle)->UseManualTime()->Unit(benchmark::kMillisecond);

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
            if (!windows.isEmpty() && windows.first()->CompletedDrawings() > 0) break;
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
