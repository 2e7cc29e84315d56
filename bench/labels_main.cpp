// bench_labels: a map opened with its project tables and drawn with every label on, beside
// the same map opened and drawn with the labels off, as the user meets it: in process,
// offscreen, each turn a new map window (the controller with a 1920 x 1080 picture) that
// opens the map file as the program does (the file read, the project's tables opened) and
// draws the view, then draws it again.
//
// bench_labels --write <folder> [scale]: writes the generated map of the map-file benchmarks
// at that scale (1: 4 400 compartments, 44 000 sub-compartments, about 51 MB) as
// <folder>/FOREST<scale>.A with its project tables beside it (enterprise "FO", named by the
// file): a row in FOpo.DBF for every sub-compartment (territory, ownership, forest and
// sub-compartment kinds, the area), three tree-species rows each in FOdv.DBF (two of the
// main storey with their shares, one of the second) and a row for every compartment in
// FOO.DBF.
//
// bench_labels <map file> [runs] [--zoom]: the two cases in turns (which goes first
// alternates), runs times each (default 5), in a program folder seeded from the build's share
// folder (removed at the end). Every label on: the sub-compartment labels with the inventory's
// areas, all six inventory lines and the cut-out links, the compartment labels with their
// areas, each kind shown at every scale. Labels off: neither sub-compartment nor compartment
// labels. The view is the whole map as the open shows it; with --zoom, a window near the
// lower left corner of the map's bounds (kZoomWindow) where the generated map's labels are
// legible. bench_labels --demo [runs]: the same on the demo map of the program folder,
// whole. Prints how many pixels the pictures with labels on and off differ in (the labels a
// byte-for-byte check of the pictures covers), every turn (processor time of the open, the
// first drawing and a second drawing), the medians and the ratios on / off (goal <= 1.3).
// QM_BENCH_PICTURE=<prefix> saves the pictures as <prefix>-on.png and <prefix>-off.png.
#include "app/mdichild.h"
#include "bench/forestmapgen.h"
#include "bench/imagehost.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/programfolder.h"
#include "core/strokefont.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/forest/keys.h"
#include "db/projects/dbstartup.h"
#include "map/forest/afile.h"
#include "map/forest/mapstartup.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/cadmap/cadmap.h"
#include "mapio/forestmap/forestmap.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbfrecord.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_labels: %s\n", what.c_str());
    std::exit(1);
}

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- the project ----------------------------------------------------------------------------

// The value of a column of a generated row; none leaves the column blank.
using tcolumnvalue = std::function<DbfValue(uint32_t row, const std::string& column)>;

// Appends count rows to the table the program made (its own columns), in one write.
void AppendRows(const fs::path& path, uint32_t count, const tcolumnvalue& value) {
    Result<std::shared_ptr<DbfFile>> file = DbfFile::Open(path);
    if (!file.ok()) Fail(path.string() + ": " + Win1251ToUtf8(file.status().message()));
    const DbfLayout& layout = file.value()->Layout();
    std::vector<uint8_t> records(size_t(count) * layout.recordLength);
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* rec = records.data() + size_t(r) * layout.recordLength;
        BlankDbfRecord(layout, rec);
        for (const DbfField& f : layout.fields) {
            const DbfValue v = value(r, f.name);
            if (std::holds_alternative<std::monostate>(v)) continue;
            if (!EncodeDbfValue(v, f, rec, DbfConvert::Strict, "bench").ok()) Fail(path.string() + ": " + f.name);
        }
    }
    if (!file.value()->AppendMany(records.data(), count).ok()) Fail(path.string() + ": append");
}

void WriteProject(const fs::path& folder, int scale) {
    const fs::path map = folder / ("FOREST" + std::to_string(scale) + ".A");
    fs::create_directories(folder);
    ResetEngine();
    InitCodePages();
    const std::unique_ptr<tafile> doc = bench::MakeForestMap(scale);
    {
        const std::string bytes = WriteForestMap(*doc);
        std::ofstream(map, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // The program makes its tables (their columns as it writes them); the rows go in after.
    {
        tgs gs;
        gs.Open("FO", map.string());
    }
    const uint32_t otdels = uint32_t(doc->Otdels->Count());
    const uint32_t pods = otdels * 10;
    // The keys of a sub-compartment as the tables keep those of the map's names.
    auto otdelKey = [](uint32_t o) { return OtdelKey(std::to_string(o + 1)); };
    auto podKey = [](uint32_t p) { return PodKey(OemToAnsiStr(std::string(1, char(0xA0 + p)))); };
    AppendRows(folder / "FOpo.DBF", pods, [&](uint32_t r, const std::string& c) -> DbfValue {
        if (c == "OTDEL") return otdelKey(r / 10);
        if (c == "POD") return podKey(r % 10);
        if (c == "VT") return double(1 + r % 3);
        if (c == "VS") return double(1 + r % 3);
        if (c == "VG") return double(1 + r % 2);
        if (c == "VP") return 1.0;
        if (c == "AREA") return 10000.0;
        if (c == "XA" || c == "LAREA") return 1.0;
        return {};
    });
    AppendRows(folder / "FOdv.DBF", pods * 3, [&](uint32_t r, const std::string& c) -> DbfValue {
        const uint32_t pod = r / 3, n = r % 3;
        if (c == "OTDEL") return otdelKey(pod / 10);
        if (c == "POD") return podKey(pod % 10);
        if (c == "NUMBER") return double(n + 1);
        if (c == "DV") return double(1 + (pod + n) % 5);
        if (c == "ET") return n < 2 ? 2.0 : 3.0;
        if (c == "U") return n == 0 ? 7.0 : 3.0;
        return {};
    });
    AppendRows(folder / "FOO.DBF", otdels, [&](uint32_t r, const std::string& c) -> DbfValue {
        if (c == "OTDEL") return otdelKey(r);
        if (c == "AREA") return 100000.0;
        if (c == "XA") return 10.0;
        if (c == "VT") return 2.0;
        return {};
    });
    std::printf("%s: %.1f MB, %u compartments, %u sub-compartments, their tables beside it\n", map.string().c_str(),
                double(fs::file_size(map)) / 1e6, otdels, pods);
}

// ---- the drawings ---------------------------------------------------------------------------

// Every label on, or no sub-compartment and compartment labels.
void SetLabels(bool on) {
    EngineContext& engine = Engine();
    tnomenclature& nom = Nom();
    engine.PlotNomerB = engine.PlotOtdelNomerB = on;
    engine.PlotAsDrob = engine.PlotOtdelAsDrob = true;
    for (tvisibilitykind kind : {vkPodAreas, vkPodNumbers, vkOtdelAreas, vkOtdelNumbers})
        engine.DefaultScaleRanges[kind] = {0, 20};
    nom.PlotLeso = true;
    nom.ShowPodLinks = true;
    for (tparamrec& line : nom.LabelsRec)
        line.On = true;
}

// Which part of the map a turn draws.
struct tview {
    bool zoom = false; // the window at the lower left corner, else the whole map
};

// The legible window, from the lower left corner of the map's bounds, a device point 1.05
// map units: on the generated map the second and third compartments of the first two rows,
// forty sub-compartment labels whole, clear of the compartment labels, which that map leaves
// at its origin.
constexpr tsinglerect kZoomWindow{1000, -50, 3016, 1084};

struct tturn {
    double open = 0, first = 0, second = 0;
    QImage picture; // after the second drawing
};

tturn Turn(const std::string& file, bool labels, const tview& view) {
    SetLabels(labels);
    bench::ImageHost host;
    auto child = std::make_unique<TMDIChild>(host, 1920, 1080);
    tturn t;
    double at = ProcessorSeconds();
    if (!child->FormOpen(file)) Fail(file + ": not opened");
    t.open = ProcessorSeconds() - at;
    if (view.zoom) {
        const tsinglerect& bounds = child->CurFile()->Bounds;
        child->ZoomToRect({bounds.Left + kZoomWindow.Left, bounds.Top + kZoomWindow.Top,
                           bounds.Left + kZoomWindow.Right, bounds.Top + kZoomWindow.Bottom});
    }
    for (double* drawing : {&t.first, &t.second}) {
        host.NewPicture(*child);
        at = ProcessorSeconds();
        if (!child->RenderFull()) Fail("a drawing stopped");
        host.device->Flush();
        *drawing = ProcessorSeconds() - at;
    }
    host.device.reset();
    host.painter.reset(); // the picture ended
    t.picture = host.image;
    if (const QString picture = qEnvironmentVariable("QM_BENCH_PICTURE"); !picture.isEmpty())
        t.picture.save(picture + (labels ? "-on.png" : "-off.png"));
    return t;
}

// The pixels in which two pictures of one size differ.
int64_t DifferingPixels(const QImage& a, const QImage& b) {
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += p[x] != q[x];
    }
    return count;
}

int Compare(std::string file, int runs, const tview& view) {
    const fs::path home = fs::temp_directory_path() / ("qm-bench-labels-" + std::to_string(::getpid()));
    if (!SeedProgramFolder(QM_SHARE_DIR, home).ok()) Fail("no program folder");
    Engine().ProgramFolder = FolderString(home);
    Engine().DataFolder = Engine().ProgramFolder + "data/";
    if (file.empty()) file = (home / "data" / "demo" / "MT2025.A").string();
    InitCodePages();
    {
        const DatabaseSession database(Engine().ProgramFolder);
        if (!LoadStrokeFonts().ok()) Fail("no stroked fonts");
        (void)InitMapModel();
        InstallCadMapFile();
        // The file and the tables in the page cache for both; what the labels add to the picture.
        {
            const QImage on = Turn(file, true, view).picture, off = Turn(file, false, view).picture;
            std::printf("pictures with labels on and off differ in %lld of %lld pixels\n",
                        static_cast<long long>(DifferingPixels(on, off)),
                        static_cast<long long>(on.width()) * on.height());
        }
        std::vector<double> onOpen, onFirst, onSecond, offOpen, offFirst, offSecond;
        for (int i = 0; i < runs; ++i) {
            tturn on, off;
            if (i % 2 == 0) {
                on = Turn(file, true, view);
                off = Turn(file, false, view);
            } else {
                off = Turn(file, false, view);
                on = Turn(file, true, view);
            }
            std::printf("run %d: labels on: open %.3f s, first drawing %.3f s, second %.3f s; "
                        "off: open %.3f s, first %.3f s, second %.3f s\n",
                        i + 1, on.open, on.first, on.second, off.open, off.first, off.second);
            std::fflush(stdout);
            onOpen.push_back(on.open);
            onFirst.push_back(on.first);
            onSecond.push_back(on.second);
            offOpen.push_back(off.open);
            offFirst.push_back(off.first);
            offSecond.push_back(off.second);
        }
        const double on = Median(onOpen) + Median(onFirst), off = Median(offOpen) + Median(offFirst);
        std::printf("medians, processor time: labels on: open %.3f s, first drawing %.3f s, second %.3f s; "
                    "off: open %.3f s, first %.3f s, second %.3f s\n",
                    Median(onOpen), Median(onFirst), Median(onSecond), Median(offOpen), Median(offFirst),
                    Median(offSecond));
        std::printf("open and first drawing: on %.3f s, off %.3f s, on / off %.2f (goal <= 1.3)\n", on, off, on / off);
        std::printf("second drawing: on / off %.2f\n", Median(onSecond) / Median(offSecond));
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "--write") == 0) {
        WriteProject(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
        return 0;
    }
    std::string file;
    bool demo = false;
    tview view;
    std::vector<const char*> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zoom") == 0)
            view.zoom = true;
        else if (std::strcmp(argv[i], "--demo") == 0)
            demo = true;
        else
            rest.push_back(argv[i]);
    }
    if (!demo && !rest.empty()) {
        file = rest.front();
        rest.erase(rest.begin());
    }
    if ((demo && view.zoom) || (!demo && file.empty()) || rest.size() > 1 || (!file.empty() && file[0] == '-')) {
        std::fprintf(stderr,
                     "usage: bench_labels <map file> [runs] [--zoom] | --demo [runs] | --write <folder> [scale]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Compare(file, rest.empty() ? 5 : std::max(1, std::atoi(rest.front())), view);
}
