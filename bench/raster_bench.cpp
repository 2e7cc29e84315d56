// Rasters: tiling a 10 000 x 10 000 RGB TIFF into the pyramid and its tile file, beside
// gdal_translate (a tiled JPEG GeoTIFF) followed by gdaladdo (JPEG overviews 2 .. 64), the
// peer's way of making an image fast to draw at any zoom; and drawing the tiled raster into
// a 1920 x 1080 QImage with the whole raster, a quarter of it and one image pixel per screen
// pixel in view, with the tile cache emptied before each drawing (cold) or kept (warm).
//
// The TIFF is written once into $QM_BENCH_DATA (default bench-data beside the program's
// folder). The peak resident memory of the process after tiling is reported as a counter.
#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "georef/raster/bit.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;
namespace fs = std::filesystem;

constexpr int32_t Side = 10000;

fs::path DataFolder() {
    const char* env = std::getenv("QM_BENCH_DATA");
    fs::path folder = env ? fs::path(env) : fs::current_path() / "bench-data";
    fs::create_directories(folder / "raster");
    return folder / "raster";
}

// A 10 000 x 10 000 RGB TIFF (LZW strips) of smooth bands and blocks.
std::string SourceTiff() {
    const fs::path path = DataFolder() / "big10000.tif";
    if (fs::exists(path)) return path.string();
    TIFF* tif = TIFFOpen(path.string().c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(Side));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(Side));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> row(size_t(Side) * 3);
    for (int32_t y = 0; y < Side; ++y) {
        for (int32_t x = 0; x < Side; ++x) {
            row[3 * x] = uint8_t(x * 255 / Side);
            row[3 * x + 1] = uint8_t(y * 255 / Side);
            row[3 * x + 2] = ((x / 97 + y / 89) % 2) ? 220 : 30;
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    // The world file: 0.5 m pixels.
    FILE* world = std::fopen((DataFolder() / "big10000.tfw").string().c_str(), "w");
    std::fprintf(world, "0.5\n0\n0\n-0.5\n300000\n4705000\n");
    std::fclose(world);
    return path.string();
}

class tdoc : public trasterdoc {
public:
    double RefX() const override { return 300000; }
    double RefY() const override { return 4700000; }
    int32_t CoordSystem() const override { return 9; }
    void MarkChanged() override {}
};

tdoc Doc;
std::unique_ptr<tbit> Tiled;

long PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The tiled raster the drawing benchmarks draw (made untimed when the tiling benchmark did
// not run).
void EnsureTiled() {
    if (Tiled) return;
    Engine().DataFolder = (DataFolder() / "ours").string() + "/";
    Tiled = std::make_unique<tbit>(tsinglerect{0, 0, 1000, 1000}, SourceTiff(), &Doc, true);
}

void BM_TileTiff(benchmark::State& state) {
    const std::string source = SourceTiff();
    Engine().DataFolder = (DataFolder() / "ours").string() + "/";
    for (auto _ : state) {
        Tiled.reset();
        Tiled = std::make_unique<tbit>(tsinglerect{0, 0, 1000, 1000}, source, &Doc, true);
        if (!Tiled->Visible) state.SkipWithError(Tiled->LastError.c_str());
    }
    state.counters["peak_MB"] = double(PeakMb());
    state.counters["tiles"] = double(Tiled ? Tiled->Tiles.Items.size() : 0);
}
BENCHMARK(BM_TileTiff)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GdalTranslateAndAddo(benchmark::State& state) {
    const std::string translate = QM_GDAL_TRANSLATE, addo = QM_GDALADDO;
    if (translate.empty() || addo.empty()) return state.SkipWithError("gdal_translate or gdaladdo missing");
    const std::string source = SourceTiff();
    const std::string out = (DataFolder() / "peer.tif").string();
    const std::string command = translate + " -q -of GTiff -co TILED=YES -co COMPRESS=JPEG -co PHOTOMETRIC=YCBCR " +
                                source + " " + out + " && " + addo + " -q -r average --config COMPRESS_OVERVIEW JPEG " +
                                out + " 2 4 8 16 32 64";
    for (auto _ : state) {
        fs::remove(out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("the peer failed");
    }
}
BENCHMARK(BM_GdalTranslateAndAddo)->Unit(benchmark::kMillisecond)->Iterations(1);

// Zoom 0: the whole raster (5 km); 1: a quarter of its width; 2: one image pixel per screen
// pixel (960 m across).
void BM_DrawTiled(benchmark::State& state) {
    EnsureTiled();
    const double widths[3] = {5000, 1250, 960};
    const double w = widths[state.range(0)];
    const bool cold = state.range(1) == 0;
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        if (cold) RasterTileCache().Clear();
        QPainter painter(&image);
        tpainterdevice device(painter);
        const float x0 = float(2500 - w / 2), y0 = float(2500 - w * 1080 / 1920 / 2);
        trealcanvas canvas(&device, {0, 0, 1920, 1080}, {x0, y0, float(x0 + w), float(y0 + w * 1080 / 1920)});
        canvas.SetClipToView();
        bool stop = false;
        Tiled->Draw(stop, canvas);
    }
    state.SetLabel(std::string(cold ? "cold" : "warm") + " zoom " + std::to_string(state.range(0)));
}
BENCHMARK(BM_DrawTiled)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
