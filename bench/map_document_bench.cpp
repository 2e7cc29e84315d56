// A forest map document of 200 000 lines and 20 000 sub-compartments drawn into a
// full-HD image through the Qt painter (the whole map, and a window's view at about half
// a metre a pixel), the nearest-element search under the mouse, and the memory a document
// takes per 100 000 line vertices. Reads the fonts and the nomenclature the build
// generates.
#include "bench/benchmap.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kColumns = 200, kRows = 100; // sub-compartments of 50 m x 50 m
constexpr float kCell = 50;
constexpr int kLines = 200000;

using bench::tsequence;

// An edge of the grid from a to b with three inner vertices, a little wavy.
tline* Edge(tafile& doc, tsequence& random, float ax, float ay, float bx, float by, uint8_t type) {
    auto* line = new tline(doc.Points.get(), type);
    line->First = doc.Points->Count();
    for (int k = 0; k <= 4; ++k) {
        const float t = float(k) / 4.0f;
        const float wobble = (k == 0 || k == 4) ? 0 : float(random.Next(2) - 1);
        doc.Points->AddPoint(ax + t * (bx - ax) + wobble, ay + t * (by - ay) + wobble);
    }
    line->Last = doc.Points->Count() - 1;
    line->CalcBounds();
    doc.InsertLine(line, type);
    return line;
}

// The grid of sub-compartments (compartments of 10 x 10 cells, type 3 boundaries between
// compartments, type 2 inside them) and free lines of several types up to 200 000 lines.
std::unique_ptr<tafile> MakeDocument() {
    auto doc = std::make_unique<tafile>(nullptr);
    tsequence random;
    std::vector<tline*> horizontal(size_t(kColumns) * (kRows + 1)), vertical(size_t(kColumns + 1) * kRows);
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            horizontal[size_t(r) * kColumns + size_t(c)] =
                Edge(*doc, random, float(c) * kCell, float(r) * kCell, float(c + 1) * kCell, float(r) * kCell,
                     r % 10 == 0 ? 3 : 2);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            vertical[size_t(r) * (kColumns + 1) + size_t(c)] =
                Edge(*doc, random, float(c) * kCell, float(r) * kCell, float(c) * kCell, float(r + 1) * kCell,
                     c % 10 == 0 ? 3 : 2);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::string otdelNo = std::to_string(1 + (r / 10) * (kColumns / 10) + c / 10);
            totdel* otdel = nullptr;
            if (!doc->FindOtdel(otdelNo, otdel)) otdel = doc->NewOtdel(otdelNo);
            auto* contour = new tcontour;
            contour->Name = std::to_string(1 + (r % 10) * 10 + c % 10);
            contour->AddLine(horizontal[size_t(r) * kColumns + size_t(c)], true);
            contour->AddLine(vertical[size_t(r) * (kColumns + 1) + size_t(c) + 1], true);
            contour->AddLine(horizontal[size_t(r + 1) * kColumns + size_t(c)], false);
            contour->AddLine(vertical[size_t(r) * (kColumns + 1) + size_t(c)], false);
            contour->CalcArea();
            contour->CalcBounds();
            contour->SetPos(contour->InnerX, contour->InnerY);
            doc->InsertPodInOtdel(otdel, contour);
            if (c % 10 == 5 && r % 10 == 5) otdel->SetPos(contour->LabelX, contour->LabelY + 10);
        }
    // Contour lines, streams, forest roads and paths: six vertices each.
    const uint8_t types[] = {40, 40, 40, 21, 33, 34};
    for (int n = doc->LineCount(), k = 0; n < kLines; ++n, ++k) {
        bench::AddWanderingLine(*doc, random, types[k % 6], kColumns * kCell, kRows * kCell);
    }
    doc->RecalcBounds();
    return doc;
}

// The program folder's fonts and nomenclature at 1:10000, and one document for every
// benchmark.
tafile* Document(benchmark::State& state) {
    static std::unique_ptr<tafile> doc;
    static std::string failure;
    if (!doc && failure.empty()) {
        Engine().ProgramFolder = QM_SHARE_DIR "/";
        std::string fontDetail;
        const Status fonts = LoadStrokeFonts(&fontDetail);
        const std::string nom = InitNomenclatureUnit();
        if (!fonts.ok())
            failure = fontDetail;
        else if (!nom.empty())
            failure = nom;
        else
            doc = MakeDocument();
    }
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    return doc.get();
}

void DrawInto(QImage& image, tafile& doc, const tsinglerect& view) {
    image.fill(Qt::white);
    QPainter painter(&image);
    tpainterdevice device(painter);
    trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, view);
    canvas.SetClipToView();
    bool stop = false;
    doc.Draw(stop, canvas);
}

void DrawWholeMap(benchmark::State& state) {
    tafile* doc = Document(state);
    if (!doc) return;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        DrawInto(image, *doc, doc->Bounds);
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["contours"] = double(kColumns * kRows);
}
BENCHMARK(DrawWholeMap)->Unit(benchmark::kMillisecond);

void DrawWindowView(benchmark::State& state) {
    tafile* doc = Document(state);
    if (!doc) return;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const tsinglerect view{4000, 2000, 4000 + 960, 2000 + 540}; // half a metre a pixel
    for (auto _ : state)
        DrawInto(image, *doc, view);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(DrawWindowView)->Unit(benchmark::kMillisecond);

// The searches of the pointing commands at random points of a window's view.
template <class F> void SearchUnderTheMouse(benchmark::State& state, F search) {
    tafile* doc = Document(state);
    if (!doc) return;
    trealcanvas canvas(nullptr, {0, 0, kWidth, kHeight}, {4000, 2000, 4960, 2540});
    canvas.SetClipToView();
    tsequence random;
    for (auto _ : state) {
        const float x = float(4000 + random.Next(960)), y = float(2000 + random.Next(540));
        benchmark::DoNotOptimize(search(*doc, canvas, x, y));
    }
    state.SetItemsProcessed(state.iterations());
}

void NearestElement(benchmark::State& state) {
    SearchUnderTheMouse(state, [](tafile& doc, trealcanvas& canvas, float x, float y) {
        float distance;
        return doc.NearestElement(canvas, distance, x, y);
    });
}
BENCHMARK(NearestElement)->Unit(benchmark::kMicrosecond);

void PodAt(benchmark::State& state) {
    SearchUnderTheMouse(state, [](tafile& doc, trealcanvas& canvas, float x, float y) {
        tcontour* contour = nullptr;
        totdel* otdel = nullptr;
        return doc.PodAt(canvas, contour, otdel, x, y);
    });
}
BENCHMARK(PodAt)->Unit(benchmark::kMicrosecond);

// Heap bytes a document takes for 10 000 lines of 10 vertices (each line its own points),
// and for the same vertices as 10 000 closed sub-compartments of their own ring.
void MemoryPer100kVertices(benchmark::State& state) {
    const bool contours = state.range(0) != 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto doc = std::make_unique<tafile>(nullptr);
        tsequence random;
        totdel* otdel = nullptr;
        for (int n = 0; n < 10000; ++n) {
            if (n % 100 == 0) otdel = doc->NewOtdel(std::to_string(n / 100));
            auto* line = new tline(doc->Points.get(), 2);
            line->First = doc->Points->Count();
            const float x = float(random.Next(10000)), y = float(random.Next(10000));
            for (int v = 0; v < 10; ++v)
                doc->Points->AddPoint(x + 5 * std::cos(float(v) * 0.7f), y + 5 * std::sin(float(v) * 0.7f));
            line->Last = doc->Points->Count() - 1;
            line->CalcBounds();
            doc->InsertLine(line, 2);
            if (!contours) continue;
            auto* contour = new tcontour;
            contour->Name = std::to_string(n);
            contour->AddLine(line, true);
            doc->InsertPodInOtdel(otdel, contour);
        }
        const size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_100k_vertices"] = double(after - before);
        state.counters["bytes_per_vertex"] = double(after - before) / 100000;
    }
}
BENCHMARK(MemoryPer100kVertices)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
