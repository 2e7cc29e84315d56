// bench_redraw <map file> [redraws]: opens a forest map as the program does and draws the
// whole of its saved view (LASTBOX) into a 1920 x 1080 picture through the painter surface,
// as the map window paints, with the nomenclature's default styles and the stroked fonts of
// the build. Prints the first paint (the one after opening) and the median of the redraws
// that follow (default 5; 0: the first paint alone, to time the whole process), in seconds
// of the wall clock and of processor time.
// With QM_BENCH_PICTURE naming a PNG file, the last picture is saved there (to compare the
// pictures of two builds); QM_BENCH_DOTS=0 turns the vertex dots off (the lines alone).
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The processor time of the process so far, in seconds.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct tpaint {
    double wall = 0, processor = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

tpaint Paint(qm::tafile& doc, QImage& image) {
    const double processor = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qm::tpainterdevice device(painter);
        qm::trealcanvas canvas(&device, {0, 0, kWidth, kHeight}, doc.LastBox);
        canvas.SetClipToView();
        bool stop = false;
        doc.Draw(stop, canvas);
        canvas.Flush();
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessorSeconds() - processor};
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace qm;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_redraw <map file> [redraws]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InitCodePages();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    std::string detail;
    if (const Status loaded = LoadStrokeFonts(&detail); !loaded.ok())
        std::fprintf(stderr, "bench_redraw: no stroked fonts (%s)\n", detail.c_str());
    const int redraws = argc == 3 ? std::max(0, std::atoi(argv[2])) : 5;
    if (qEnvironmentVariable("QM_BENCH_DOTS") == "0") Nom().PlotPoints = false;
    const std::string file = argv[1];
    tafile doc(nullptr);
    tmapreadoptions options;
    options.FileName = file;
    const Result<tmapfilereport> read = LoadForestMap(doc, file, options);
    if (!read.ok()) {
        std::fprintf(stderr, "bench_redraw: %s\n", Win1251ToUtf8(read.status().message()).c_str());
        return 1;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const tpaint first = Paint(doc, image);
    std::vector<double> wall, processor;
    for (int i = 0; i < redraws; ++i) {
        const tpaint t = Paint(doc, image);
        wall.push_back(t.wall);
        processor.push_back(t.processor);
    }
    if (const QString picture = qEnvironmentVariable("QM_BENCH_PICTURE"); !picture.isEmpty()) image.save(picture);
    if (wall.empty()) {
        wall.push_back(first.wall);
        processor.push_back(first.processor);
    }
    std::printf("%s: %d lines, %d vertices; first paint %.4f s; redraw median %.4f s, processor %.4f s\n", file.c_str(),
                doc.LineCount(), doc.Points->Count(), first.wall, Median(wall), Median(processor));
    return 0;
}
