// Drawing speed of the world canvas on the painter surface: a million line segments and
// ten thousand stroked texts into a full-HD image, with the fonts the build generates.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const qm::tsinglerect kWorld{0, 0, 19200, 10800}; // 10 world units a pixel

// A fixed pseudo-random sequence, so every run draws the same picture.
struct tsequence {
    uint64_t state = 0x9E3779B97F4A7C15u;
    double Next(double range) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) / double(1ull << 53) * range;
    }
};

// Draws into a white full-HD image through a fresh painter, surface and canvas.
template <typename F> void Render(QImage& image, F draw) {
    image.fill(Qt::white);
    QPainter painter(&image);
    qm::tpainterdevice device(painter);
    qm::trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, kWorld);
    canvas.SetClipToView();
    draw(canvas);
}

void LineSegments(benchmark::State& state) {
    constexpr int kSegments = 1000000;
    std::vector<float> coordinates(4 * size_t(kSegments));
    tsequence random;
    for (size_t i = 0; i < coordinates.size(); i += 4) {
        // Short segments over the view and a little beyond it, as map lines are.
        const double x = random.Next(21000) - 900, y = random.Next(12600) - 900;
        coordinates[i] = float(x);
        coordinates[i + 1] = float(y);
        coordinates[i + 2] = float(x + random.Next(400) - 200);
        coordinates[i + 3] = float(y + random.Next(400) - 200);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        Render(image, [&](qm::trealcanvas& canvas) {
            canvas.SetPenColor(0x004000);
            for (size_t i = 0; i < coordinates.size(); i += 4)
                canvas.Line(coordinates[i], coordinates[i + 1], coordinates[i + 2], coordinates[i + 3]);
        });
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(LineSegments)->Unit(benchmark::kMillisecond);

void StrokedTexts(benchmark::State& state) {
    constexpr int kTexts = 10000;
    qm::Engine().ProgramFolder = QM_SHARE_DIR "/";
    std::string detail;
    if (const qm::Status loaded = qm::LoadStrokeFonts(&detail); !loaded.ok()) {
        state.SkipWithError(detail.c_str());
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::pair<double, double>> places;
    tsequence random;
    for (int i = 0; i < kTexts; ++i) {
        texts.push_back(qm::Utf8ToMik("Отдел ") + std::to_string(i % 1000) + "/" + qm::Utf8ToMik("б"));
        places.emplace_back(random.Next(18000), random.Next(10500));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    int64_t characters = 0;
    for (auto _ : state)
        Render(image, [&](qm::trealcanvas& canvas) {
            for (int i = 0; i < kTexts; ++i) {
                // Capitals 12 pixels high, fixed pitch, the four text fonts in turn.
                qm::DrawStrokeText(canvas, texts[size_t(i)], 0x000080, places[size_t(i)].first,
                                   places[size_t(i)].second, 80, 120, 0.1, 1 + i % 4);
                characters += int64_t(texts[size_t(i)].size());
            }
        });
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["characters"] = benchmark::Counter(double(characters), benchmark::Counter::kIsRate);
}
BENCHMARK(StrokedTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
