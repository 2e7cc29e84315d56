// Printing the 200 000 plain lines at 1:10 000 within a frame around their extent: to one
// A4 page of a PDF through the painter device, and to an HP-GL/2 plot file of the whole
// sheet (MB/s of the file written).
#include "app/printplot.h"
#include "bench/plainlines.h"
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace qm {
namespace {

namespace fs = std::filesystem;

// The scene both benchmarks print. job.Files points to the files member of the same object, so a
// copy would still refer to the original's files; make it in place and keep it alive while
// printing.
struct PlainPrint {
    tafilecollection files{"bench"};
    tramka frame;
    tprintjob job;

    PlainPrint() {
        SetNomenclatureScale(10000);
        // release() hands the bare pointer to the collection; the unique_ptr no longer deletes the
        // document.
        files.Insert(bench::MakePlainLines().release());
        frame.type = 1;
        frame.box = {0, 0, float(bench::PlainLinesWidth), float(bench::PlainLinesHeight)};
        frame.scale = 10000;
        frame.center = 1;
        job.Files = &files;
        job.RefX = bench::PlainLinesOriginX;
        job.RefY = bench::PlainLinesOriginY;
    }
};

void PrintPlainLinesToPdf(benchmark::State& state) {
    PlainPrint print;
    const std::string pdf = (fs::temp_directory_path() / "qm-bench-print.pdf").string();
    for (auto _ : state) {
        // The printer and painter are made anew in each iteration, so every pass writes a complete
        // PDF over the previous one and their setup is part of the time.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        QPainter painter(&printer);
        tprintpage page;
        page.DpiX = page.DpiY = printer.resolution();
        // Asked for at the same resolution as DpiX and DpiY, so that page size and resolution
        // agree.
        const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
        page.Width = paint.width();
        page.Height = paint.height();
        {
            // The inner block destroys the canvas and the device while the painter they draw
            // through is still active; end() then finishes the PDF.
            tpainterdevice device(painter);
            // The device rectangle names its last pixel, hence the - 1: a page 1000 wide runs from
            // 0 to 999.
            trealcanvas canvas(&device, tdevicerect{0, 0, page.Width - 1, page.Height - 1}, print.frame.box);
            PrintOnCanvas(canvas, print.frame, print.job, page);
        }
        painter.end();
    }
    std::error_code ec;
    state.counters["pdf_MB"] = double(fs::file_size(pdf, ec)) / 1e6;
    fs::remove(pdf, ec);
}
BENCHMARK(PrintPlainLinesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3);

void PlotPlainLines(benchmark::State& state) {
    PlainPrint print;
    const std::string plt = (fs::temp_directory_path() / "qm-bench-plot.plt").string();
    tplotrequest request;
    request.FileName = plt;
    // Fills in the sheet's width and length once, before the timed loop.
    ProposedSheetSize(print.frame.box, 10000, 0, 0, request.WidthCm, request.LengthCm);
    request.Centred = true;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        const Status written = WritePlotFile(request, print.frame, print.job);
        if (!written.ok()) {
            state.SkipWithError("the plot file was not written");
            return;
        }
        std::error_code ec;
        // Summed over the iterations because SetBytesProcessed expects the total of the run: four
        // files of 10 MB count as 40 MB.
        bytes += fs::file_size(plt, ec);
    }
    state.SetBytesProcessed(int64_t(bytes));
    std::error_code ec;
    fs::remove(plt, ec);
}
BENCHMARK(PlotPlainLines)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace qm
