// bench_mapmemory <map file>: opens a forest map as the program does (the file read and
// parsed, the document filled; the project tables are not opened) and reports the peak
// resident memory the open added, per byte of the file. One map per process: the peak is
// the process's own high-water mark (VmHWM of /proc/self/status).
#include "core/codepage.h"
#include "core/engine.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A "kB" line of /proc/self/status, in bytes; -1 when missing.
long long StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace qm;
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_mapmemory <map file>\n");
        return 2;
    }
    InitCodePages();
    const std::string file = argv[1];
    const long long size = static_cast<long long>(std::filesystem::file_size(file));
    tafile doc(nullptr);
    const long long before = StatusBytes("VmRSS:");
    tmapreadoptions options;
    options.FileName = file;
    const Result<tmapfilereport> read = LoadForestMap(doc, file, options);
    const long long peak = StatusBytes("VmHWM:");
    if (!read.ok()) {
        std::fprintf(stderr, "bench_mapmemory: %s\n", Win1251ToUtf8(read.status().message()).c_str());
        return 1;
    }
    const long long after = StatusBytes("VmRSS:");
    std::printf("%s: %lld bytes, %d lines; peak added %.1f MB, held after %.1f MB; peak per file byte %.2f\n",
                file.c_str(), size, doc.LineCount(), double(peak - before) / 1e6, double(after - before) / 1e6,
                double(peak - before) / double(size));
    return 0;
}
