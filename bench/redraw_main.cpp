// bench_redraw <map file> [redraws]: opens a forest map as the program does and draws the
// whole of its saved view (LASTBOX) into a 1920 x 1080 picture through the painter surface,
// as the map window paints, with the nomenclature's default styles and the stroked fonts of
// the build. Prints the first paint (the one after opening) and the median of the redraws
// that follow (default 5; 0: the first paint alone, to time the whole process), in seconds.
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

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double PaintSeconds(qm::tafile& doc, QImage& image) {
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    const double first = PaintSeconds(doc, image);
    std::vector<double> times;
    for (int i = 0; i < redraws; ++i)
        times.push_back(PaintSeconds(doc, image));
    if (const QString picture = qEnvironmentVariable("QM_BENCH_PICTURE"); !picture.isEmpty()) image.save(picture);
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n == 0 ? first : n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%s: %d lines, %d vertices; first paint %.4f s; redraw median %.4f s\n", file.c_str(), doc.LineCount(),
                doc.Points->Count(), first, median);
    return 0;
}
