// bench_mapopen [map file] [runs]: opening a forest map from disk in a fresh process, beside a
// fresh process that reads the same file and parses every number of it with std::from_chars
// (the floor any reader of the text stands on). Each side is a whole process of this program
// started anew (--open or --fromchars), in turns (which goes first alternates), timed by its
// processor time (user and system, steadier than the wall clock on a shared machine) and its
// wall time; each ends at once after its work, so neither pays for tearing down. Prints every
// run, the medians and the ratio open / from_chars (goal <= 8).
//
// Without a map file the generated map of mapio_forestmap_bench (about 50 MB) is written to a
// temporary folder, removed at the end.
//
// bench_mapopen --sizes [runs]: the same for the generated map at one, four and sixteen times
// its compartments (4 400, 17 600, 70 400; about 51, 206 and 830 MB), one after the other;
// prints each size's milliseconds per MB of both sides and their ratio, so that a cost growing
// faster than the file shows (goal: open / from_chars <= 5 at every size).
//
// bench_mapopen --write <map file> <scale> writes the generated map of that scale, and
// bench_mapopen --open <map file> opens it once (one side of a run), for a profiler.
#include "bench/forestmapgen.h"
#include "bench/fromchars.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace qm;
namespace fs = std::filesystem;

// The side of a child process: opens the map as the program does (the file read, parsed and
// put into a document, the project tables as the file names them).
int OpenSide(const char* file) {
    InitCodePages();
    tafile doc(nullptr);
    tmapreadoptions options;
    options.FileName = file;
    const Result<tmapfilereport> read = LoadForestMap(doc, file, options);
    if (!read.ok()) {
        std::fprintf(stderr, "bench_mapopen: %s\n", Win1251ToUtf8(read.status().message()).c_str());
        std::_Exit(1);
    }
    std::_Exit(doc.LineCount() > 0 ? 0 : 1);
}

// The peer's side: the file read whole into memory and every word that reads as a number
// parsed with std::from_chars.
int FromCharsSide(const char* file) {
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) std::_Exit(1);
    const auto size = size_t(st.st_size);
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    for (size_t done = 0; done < size;) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        if (got <= 0) std::_Exit(1);
        done += size_t(got);
    }
    ::close(fd);
    const qm::bench::tnumbersum parsed = qm::bench::ParseNumbers(bytes.get(), bytes.get() + size);
    // The sum is used, so the parse is not optimised away.
    std::_Exit(parsed.count > 0 && parsed.sum == parsed.sum ? 0 : 1);
}

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ttimes {
    double cpu = 0, wall = 0;
};

// Runs this program with the mode on the file; its processor and wall time.
ttimes RunChild(const std::string& self, const char* mode, const std::string& file) {
    std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                               const_cast<char*>(file.c_str()), nullptr};
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "bench_mapopen: cannot start %s\n", self.c_str());
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_mapopen: %s %s failed\n", mode, file.c_str());
        std::exit(1);
    }
    ttimes t;
    t.wall = Now() - start;
    t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A temporary folder removed with its files however the run ends normally.
struct ttempfolder {
    fs::path path;
    ~ttempfolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A new temporary folder; exits when none can be made.
fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qm-mapopen-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_mapopen: no temporary folder\n");
        std::exit(1);
    }
    return pattern;
}

// Writes the generated map of that scale to the file.
void WriteGenerated(const std::string& file, int scale) {
    ResetEngine();
    const std::string bytes = WriteForestMap(*bench::MakeForestMap(scale));
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct tmedians {
    double openCpu = 0, openWall = 0, peerCpu = 0, peerWall = 0;
};

// The two sides on the file in turns, runs times each after one unmeasured run of each (the
// file is then in the page cache for both); prints every run.
tmedians RunBoth(const std::string& self, const std::string& file, int runs) {
    RunChild(self, "--open", file);
    RunChild(self, "--fromchars", file);
    std::vector<double> openCpu, openWall, peerCpu, peerWall;
    for (int i = 0; i < runs; ++i) {
        ttimes open, peer;
        if (i % 2 == 0) {
            open = RunChild(self, "--open", file);
            peer = RunChild(self, "--fromchars", file);
        } else {
            peer = RunChild(self, "--fromchars", file);
            open = RunChild(self, "--open", file);
        }
        std::printf("run %d: open %.3f s (wall %.3f s); from_chars %.3f s (wall %.3f s)\n", i + 1, open.cpu, open.wall,
                    peer.cpu, peer.wall);
        std::fflush(stdout);
        openCpu.push_back(open.cpu);
        openWall.push_back(open.wall);
        peerCpu.push_back(peer.cpu);
        peerWall.push_back(peer.wall);
    }
    return {Median(openCpu), Median(openWall), Median(peerCpu), Median(peerWall)};
}

// The generated map at one, four and sixteen times its compartments, each written, measured
// and removed before the next.
int Sizes(const std::string& self, int runs) {
    ttempfolder temp;
    temp.path = MakeTempFolder();
    struct trow {
        int scale;
        double mb;
        tmedians m;
    };
    std::vector<trow> rows;
    for (int scale : {1, 4, 16}) {
        const std::string file = (temp.path / ("FOREST" + std::to_string(scale) + ".A")).string();
        WriteGenerated(file, scale);
        const double mb = double(fs::file_size(file)) / 1e6;
        std::printf("x%d: %s, %.1f MB, %d compartments\n", scale, file.c_str(), mb, 4400 * scale);
        std::fflush(stdout);
        rows.push_back({scale, mb, RunBoth(self, file, runs)});
        fs::remove(file);
    }
    std::printf("size  MB      open ms/MB  from_chars ms/MB  open / from_chars (goal <= 5)  wall ratio\n");
    for (const trow& r : rows)
        std::printf("x%-4d %-7.1f %-11.2f %-17.2f %-30.2f %.2f\n", r.scale, r.mb, r.m.openCpu * 1e3 / r.mb,
                    r.m.peerCpu * 1e3 / r.mb, r.m.openCpu / r.m.peerCpu, r.m.openWall / r.m.peerWall);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return OpenSide(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--fromchars") == 0) return FromCharsSide(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        WriteGenerated(argv[2], std::max(1, std::atoi(argv[3])));
        return 0;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    if (argc >= 2 && argc <= 3 && std::strcmp(argv[1], "--sizes") == 0)
        return Sizes(self, argc == 3 ? std::max(1, std::atoi(argv[2])) : 3);
    if (argc > 3 || (argc >= 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
        std::fprintf(stderr, "usage: bench_mapopen [map file] [runs] | --sizes [runs] | --write <map file> <scale> | "
                             "--open <map file>\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 5;
    ttempfolder temp;
    std::string file;
    if (argc >= 2) {
        file = argv[1];
    } else {
        temp.path = MakeTempFolder();
        file = (temp.path / "FOREST50.A").string();
        WriteGenerated(file, 1);
    }
    std::printf("%s: %.1f MB\n", file.c_str(), double(fs::file_size(file)) / 1e6);
    const tmedians m = RunBoth(self, file, runs);
    std::printf("open median: %.3f s (wall %.3f s); from_chars median: %.3f s (wall %.3f s)\n", m.openCpu, m.openWall,
                m.peerCpu, m.peerWall);
    std::printf("open / from_chars: %.2f (wall %.2f) (goal <= 8)\n", m.openCpu / m.peerCpu, m.openWall / m.peerWall);
    return 0;
}
