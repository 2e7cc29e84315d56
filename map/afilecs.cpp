/*
 * Keeps the attached cadastral documents sorted by full file name and hands drawing and contour
 * collecting on to them. Insert completes the name before sorting, since the name is the key. Draw
 * and CollectContours read a document through LoadOnFirstUse when they first need it, while
 * DrawOrdinalMaps works with whatever is already in memory.
 */
#include "map/afilecs.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "map/afilec.h"
#include "map/cadgroup.h"
#include "map/cadmaps.h"
#include "map/zeml.h"

#include <filesystem>

namespace qm {

tafilecs::tafilecs() : tsortedcollection(2, 2) {
    duplicates = false;
}

tafilecs::~tafilecs() {
    FreeAll();
}

const void* tafilecs::KeyOf(tbaseobject* item) {
    return &static_cast<tafilec*>(item)->FileName;
}

int tafilecs::Compare(const void* key1, const void* key2) {
    const int c = static_cast<const std::string*>(key1)->compare(*static_cast<const std::string*>(key2));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32_t tafilecs::Insert(tbaseobject* item) {
    auto* document = static_cast<tafilec*>(item);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(document->FileName, ec);
    // Two spellings of one path, such as "a/../b.cad" and "b.cad", become the same key here. The
    // name is changed even when the insertion is then refused.
    if (!ec) document->FileName = full.lexically_normal().string();
    return tsortedcollection::Insert(item);
}

void tafilecs::LoadOnFirstUse(tafilec& document) {
    if (document.Loaded) return;
    const tcadwindowlinks& links = CadWindowLinks();
    std::unique_ptr<tfeedback> progress;
    if (links.MakeProgress) progress = links.MakeProgress(W1251("Четене на ") + document.FileName);
    // The progress window goes (and the cursor comes back) whether the reading succeeds or not.
    (void)document.OpenByExt(document.FileName, progress.get(), 1);
    // Set whatever the outcome, so a file that cannot be read is not tried again at every drawing.
    document.Loaded = 1;
}

void tafilecs::CollectContours(int32_t n, std::unique_ptr<tcontourtree>& tree) {
    tree = std::make_unique<tcontourtree>();
    for (int32_t i = 0; i < Count(); ++i) {
        tafilec& document = *Item(i);
        LoadOnFirstUse(document);
        document.ForEachGroup([&](tzeml&, tcadgroup& group) {
            if (group.Number == n) group.CollectBlankUpi(tree);
        });
    }
}

void tafilecs::Draw(bool& stop, trealcanvas& canvas) {
    // A stop request is looked at before each document, so no further one is read or drawn after
    // it.
    for (int32_t i = 0; i < Count() && !stop; ++i) {
        tafilec& document = *Item(i);
        if (!document.Visible) continue;
        LoadOnFirstUse(document);
        document.Draw(stop, canvas, true);
    }
}

void tafilecs::DrawOrdinalMaps(bool& stop, trealcanvas& canvas) {
    for (int32_t i = 0; i < Count() && !stop; ++i)
        if (Item(i)->Visible) CadMaps().DrawActive(stop, canvas, *Item(i));
}

} // namespace qm
