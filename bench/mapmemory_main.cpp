// bench_mapmemory <map file>: opens a forest map as the program does (the file read and
// parsed, the document filled; the project tables are not opened) and reports the peak
// resident memory the open added, per byte of the file (goal <= 2.5), and what the opened
// map holds per byte (goal <= 2.2). One map per process: the peak is the process's own
// high-water mark (VmHWM of /proc/self/status).
//
// Then where the held bytes go: each kind of storage summed over the document's own objects
// as the allocator gave them (malloc_usable_size plus its 8-byte header), the record stores
// by their pages; what the resident memory holds beyond that is the allocator's free room,
// the stroked fonts and the program's own pages.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using namespace qm;

// A "kB" line of /proc/self/status, in bytes; -1 when missing.
long long StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
    return -1;
}

// The bytes a heap block takes: what it can hold and the allocator's header.
size_t Block(const void* p) {
    return p ? malloc_usable_size(const_cast<void*>(p)) + sizeof(size_t) : 0;
}

size_t Store(const trecordstore& store) {
    return size_t(store.PageCount()) * (store.PageSize() + sizeof(size_t));
}

struct tshares {
    size_t points = 0, index = 0, lines = 0, lineLinks = 0, contours = 0, contourLinks = 0, others = 0, strings = 0;
    size_t Sum() const { return points + index + lines + lineLinks + contours + contourLinks + others + strings; }
};

size_t Text(const std::string& s) {
    return s.capacity() > 15 ? Block(s.data()) : 0;
}

size_t Collection(const tcollection* c) {
    return c ? Block(c) + (c->Limit() > 0 ? Block(c->Items().data()) : 0) : 0;
}

tshares Shares(const tafile& doc) {
    tshares s;
    s.points = Store(*doc.Points);
    s.index = size_t(doc.Points->Index().NodeBytes());
    for (const tafile::tlinechain& chain : doc.LineChains)
        for (const tline* line = chain.Head; line; line = line->Next) {
            s.lines += Block(line);
            for (const tlistnode* node = line->Contours; node; node = node->Next)
                s.lineLinks += Block(node);
            if (line->PodLink) {
                s.lineLinks += Block(line->PodLink.get());
                s.strings += Text(line->PodLink->OtdelNo) + Text(line->PodLink->PodName);
            }
        }
    s.contours += Collection(doc.Otdels.get());
    for (tbaseobject* item : doc.Otdels->Items()) {
        const auto* otdel = static_cast<const totdel*>(item);
        s.contours += Block(otdel);
        s.strings += Text(otdel->Number);
        for (const tcontour* c = otdel->Pods; c; c = c->Next) {
            s.contours += Block(c);
            s.strings += Text(c->Name) + Text(c->OtdelNo) + Text(c->CadCode);
            for (const tlineref* ref = c->Lines; ref; ref = ref->Next)
                s.contourLinks += Block(ref);
            if (c->CutLink) {
                s.contourLinks += Block(c->CutLink.get());
                s.strings += Text(c->CutLink->OtdelNo) + Text(c->CutLink->PodName);
            }
            s.contourLinks += Collection(c->InnerContours.get());
        }
    }
    for (const ttext* head : doc.TextChains)
        for (const ttext* t = head; t; t = t->Next) {
            s.others += Block(t) + Block(t->OwnStyle.get());
            s.strings += Text(t->Text);
        }
    for (const tuz* head : doc.UzChains)
        for (const tuz* u = head; u; u = u->Next)
            s.others += Block(u);
    for (const tdrob* head : doc.DrobChains)
        for (const tdrob* d = head; d; d = d->Next) {
            s.others += Block(d);
            s.strings += Text(d->Numerator) + Text(d->Denominator);
        }
    return s;
}

void Row(const char* what, size_t bytes, long long fileSize) {
    std::printf("  %-46s %8.1f MB  %5.2f per file byte\n", what, double(bytes) / 1e6, double(bytes) / double(fileSize));
}

} // namespace

int main(int argc, char* argv[]) {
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
    const long long held = after - before;
    std::printf("%s: %lld bytes, %d lines; peak added %.1f MB, held after %.1f MB; peak per file byte %.2f (goal <= "
                "2.5), held per file byte %.2f (goal <= 2.2)\n",
                file.c_str(), size, doc.LineCount(), double(peak - before) / 1e6, double(held) / 1e6,
                double(peak - before) / double(size), double(held) / double(size));
    const tshares s = Shares(doc);
    int64_t own = 0;
    for (int32_t n = 0; n < doc.Points->Count(); ++n)
        own += doc.Points->Rec(n).link < 0;
    std::printf("where the held bytes go (%d vertices, %lld of their own):\n", doc.Points->Count(),
                static_cast<long long>(own));
    Row("point store (16 bytes a vertex)", s.points, size);
    Row("point index (9 bytes a vertex)", s.index, size);
    Row("lines", s.lines, size);
    Row("lines' lists of their contours", s.lineLinks, size);
    Row("compartments and contours", s.contours, size);
    Row("contours' sides and inner contours", s.contourLinks, size);
    Row("texts, signs, fraction labels", s.others, size);
    Row("strings' own blocks (longer than 15 bytes)", s.strings, size);
    Row("the rest (allocator's free room, fonts, program)",
        size_t(std::max<long long>(0, held - static_cast<long long>(s.Sum()))), size);
    return 0;
}
