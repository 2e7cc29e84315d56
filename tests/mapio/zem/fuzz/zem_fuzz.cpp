/*
 * Feeds raw bytes to the ZEM reader and, when they are accepted, checks the document's links,
 * writes it out and reads that output into a second document. An input the reader refuses ends the
 * run with 0, while a refusal of the writer's own output aborts. Broken expectations end in
 * std::abort, which libFuzzer reports as a crash with the input that caused it.
 */
#include "tests/mapio/zem/fuzz/zem_fuzz.h"

#include "db/checks/errtable.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemprescan.h"
#include "mapio/zem/zemwriter.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

namespace qm::test {

namespace {

class tcountingerrors : public tzemerrors {
public:
    void Add(const terrrec& rec) override {
        // Every row the reader adds has a title of its own.
        if (rec.TitleText().find("Грешка код") != std::string::npos || rec.code == 0) {
            std::fprintf(stderr, "error row of unknown code %d\n", rec.code);
            std::abort();
        }
        ++rows;
    }
    int rows = 0;
};

bool Read(tafile& doc, std::string_view bytes) {
    tcountingerrors errors;
    tzemreadcontext context;
    context.ZemPath = "fuzz.zem";
    context.Errors = &errors;
    context.Message = [](std::string_view) {};
    return ReadZemBlocks(doc, bytes, context);
}

// Every contour of a compartment belongs to it, and every side is a line of the document.
void CheckDocument(const tafile& doc) {
    // The set holds the addresses of the lines in the document's chains, so each side of a contour
    // can be looked up without walking the chains again.
    std::unordered_set<const tline*> lines;
    for (const tafile::tlinechain& chain : doc.LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            lines.insert(line);
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        const totdel* otdel = doc.Otdels->At(i);
        for (const tcontour* c = otdel->Pods; c; c = c->Next) {
            if (c->Owner != otdel) std::abort();
            // The lookup has to come first: it compares only the address, so a side pointing
            // outside the chains aborts before ContourUsesLine dereferences it.
            for (const tlineref* ref = c->Lines; ref; ref = ref->Next)
                if (!lines.count(ref->Line) || !ContourUsesLine(*ref->Line, *c)) std::abort();
        }
    }
}

} // namespace

int FuzzZemReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)zem::ZemPrescan(bytes);
    tafile doc(nullptr);
    if (!Read(doc, bytes)) return 0;
    CheckDocument(doc);
    const tzemoutput written = WriteZem(doc, 211, nullptr);
    tafile again(nullptr);
    if (!Read(again, written.Zem)) {
        std::fprintf(stderr, "a written file was refused\n");
        std::abort();
    }
    // The second document passes the same link check, but its contents are not compared with the
    // first.
    CheckDocument(again);
    return 0;
}

} // namespace qm::test
