#include "map/cadastre/afilecs.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "db/cadastre/cadnom.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/cadmaps.h"
#include "map/cadastre/zeml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <tuple>

namespace qm {

bool tafilecs::Insert(tafilec* document) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(document->FileName, ec);
    if (!ec) document->FileName = full.lexically_normal().string();
    return Docs.Insert(document) >= 0;
}

Status tafilecs::LoadOnFirstUse(tafilec& document) {
    if (document.Loaded) return {};
    const tcadwindowlinks& links = CadWindowLinks();
    std::unique_ptr<tfeedback> progress;
    if (links.MakeProgress) progress = links.MakeProgress(W1251("Четене на ") + document.FileName);
    // Read onto the forest map's reference point, whose stored coordinates the drawing and
    // the searches share.
    if (document.ForestOrigin) std::tie(document.OriginX, document.OriginY) = document.ForestOrigin();
    // A file that fails to read leaves the document empty; it is read once all the same.
    const Result<tcadfilereport> read = document.OpenByExt(document.FileName, progress.get(), 1);
    document.Loaded = 1;
    // What it was read from, for FollowFiles to see another program's writes.
    document.NoteFileLook();
    // Moved onto that point from its own, the file's points become offsets that step by
    // about a millimetre or more once they pass 8 km (singles keep 24 bits).
    const tsinglerect& box = document.Bounds;
    document.HeldCoarsely =
        (document.ShiftX != 0 || document.ShiftY != 0) &&
        std::max({std::fabs(box.Left), std::fabs(box.Top), std::fabs(box.Right), std::fabs(box.Bottom)}) >= 8192.0f;
    if (!read.ok()) {
        if (!read.status().message().empty()) document.DrawErrors.Record(read.status().message());
        return read.status();
    }
    for (const std::string& warning : read.value().Warnings)
        document.DrawErrors.Record(warning);
    return {};
}

void tafilecs::CollectContours(int32_t n, std::unique_ptr<tcontourtree>& tree) {
    tree = std::make_unique<tcontourtree>();
    for (int32_t i = 0; i < Count(); ++i) {
        tafilec& document = *Item(i);
        // An unreadable document adds no contours; its failure waits in its DrawErrors.
        (void)LoadOnFirstUse(document);
        document.ForEachGroup([&](tzeml&, tcadgroup& group) {
            if (group.Number == n) group.CollectBlankUpi(tree);
        });
    }
}

std::unique_ptr<tcollection> tafilecs::CollectObjects(int32_t kind) {
    std::unique_ptr<tcontourtree> tree;
    CollectContours(kind, tree);
    auto list = std::make_unique<tnofreecollection>(16, 16);
    std::function<void(const tptrnode*)> walk = [&](const tptrnode* node) {
        if (!node) return;
        walk(node->left);
        const auto* entry = static_cast<const tcontourtreeentry*>(node->item);
        list->Insert(entry->Contour);
        for (tcontour* other : entry->Others)
            list->Insert(other);
        walk(node->right);
    };
    walk(tree->Root());
    return list;
}

void tafilecs::Draw(bool& stop, trealcanvas& canvas) {
    for (int32_t i = 0; i < Count() && !stop; ++i) {
        tafilec& document = *Item(i);
        if (!document.Visible) continue;
        // A document that cannot be read draws empty; the failure is in its DrawErrors.
        (void)LoadOnFirstUse(document);
        document.Draw(stop, canvas, true);
    }
}

std::vector<std::string> tafilecs::TakeDrawErrors() {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < Count(); ++i)
        for (std::string& text : Item(i)->DrawErrors.Take())
            texts.push_back(std::move(text));
    return texts;
}

namespace {

// Every territory of every document of the set (none of a document not read yet).
template <class Visit> void EachTerritory(const tafilecs& set, Visit&& visit) {
    for (int32_t i = 0; i < set.Count(); ++i)
        if (const tzemlcollection* zemls = set.Item(i)->Zemls.get())
            for (int32_t z = 0; z < zemls->Count(); ++z)
                visit(*zemls->Item(z));
}

} // namespace

uint64_t tafilecs::TablesGeneration() const {
    uint64_t sum = DokNamesGeneration();
    EachTerritory(*this, [&](const tzeml& zeml) { sum += zeml.DrawnTablesGeneration(); });
    return sum;
}

void tafilecs::LookAtTables() {
    FollowFiles();
    LookAtDokNames();
    EachTerritory(*this, [](const tzeml& zeml) { zeml.LookAtDrawnTables(); });
}

int32_t tafilecs::FollowFiles() {
    int32_t replaced = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        tafilec& old = *Item(i);
        if (!old.Loaded || !old.FileChanged()) continue;
        // Attached anew, as the map file or the register attaches it.
        auto fresh = std::make_unique<tafilec>(old.Owner, tsinglerect{0, 0, 1000, 1000});
        fresh->FileName = old.FileName;
        fresh->SettingsKnown = false; // until its file is read
        if (old.CurZeml) fresh->SelectZeml(old.CurZeml->Code);
        fresh->Forest = old.Forest;
        fresh->ForestOrigin = old.ForestOrigin;
        fresh->Visible = old.Visible;
        // The settings it read are no newer than its file: its closing leaves them alone.
        old.SettingsKnown = false;
        Docs.AtPut(i, fresh.release());
        replaced_.emplace_back(&old);
        ++replaced;
    }
    return replaced;
}

void tafilecs::DrawOrdinalMaps(bool& stop, trealcanvas& canvas) {
    for (int32_t i = 0; i < Count() && !stop; ++i)
        if (Item(i)->Visible) CadMaps().DrawActive(stop, canvas, *Item(i));
}

tafilec* tafilecs::Find(std::string_view name) {
    auto upper = [](std::string_view text) {
        std::string u(text);
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    };
    const std::string key = upper(TrimSpaces(name));
    for (int32_t i = 0; i < Count(); ++i)
        if (upper(Item(i)->FileName) == key) return Item(i);
    return nullptr;
}

bool tafilecs::Visible(const tafilec& map) const {
    return map.Visible != 0;
}

void tafilecs::SetVisible(tafilec& map, bool visible) {
    map.Visible = visible ? 1 : 0;
}

void tafilecs::Remove(tafilec& map) {
    // Found as this very document: a map renamed while attached (the suffix of a new
    // coordinate system) is no longer where its name would sort.
    for (int32_t i = 0; i < Docs.Count(); ++i)
        if (Docs.Item(i) == &map) {
            Docs.AtFree(i);
            return;
        }
}

namespace {

// Runs the search of each visible document from the caller's distance; the document of
// the last strictly nearer result.
template <class Search> tafilec* SearchVisible(tafilecs& set, float& distance, Search&& search) {
    tafilec* found = nullptr;
    for (int32_t i = 0; i < set.Count(); ++i) {
        tafilec& document = *set.Item(i);
        if (!document.Visible) continue;
        float d = distance;
        if (search(document, d) && d < distance) {
            distance = d;
            found = &document;
        }
    }
    return found;
}

// The same for searches that give an element and its distance.
template <class T, class Search> tafilec* NearestOf(tafilecs& set, float& distance, T*& out, Search&& search) {
    return SearchVisible(set, distance, [&](tafilec& document, float& d) {
        T* element = nullptr;
        float found = 0;
        if (!search(document, element, found) || found >= d) return false;
        d = found;
        out = element;
        return true;
    });
}

} // namespace

tafilec* tafilecs::NearestLine(trealcanvas& canvas, float x, float y, float& distance, tsinglepoint& foot,
                               int32_t& segment, tline*& line) {
    tlinehit best;
    tafilec* found = NearestOf(*this, distance, line, [&](tafilec& document, tline*& l, float& d) {
        tlinehit hit;
        if (!document.NearestLine(canvas, hit, l, x, y)) return false;
        d = hit.Distance;
        if (d < distance) best = hit;
        return true;
    });
    if (found) {
        foot = best.Foot;
        segment = best.Segment;
    }
    return found;
}

tafilec* tafilecs::NearestSign(float x, float y, float& distance, tuz*& sign) {
    return NearestOf(*this, distance, sign,
                     [&](tafilec& document, tuz*& s, float& d) { return document.NearestSign(s, d, x, y); });
}

tafilec* tafilecs::NearestText(float x, float y, float& distance, ttext*& text) {
    return NearestOf(*this, distance, text,
                     [&](tafilec& document, ttext*& t, float& d) { return document.NearestText(t, d, x, y); });
}

tafilec* tafilecs::NearestContour(float x, float y, float& distance, tcontour*& contour) {
    const tsinglerect all{-1e30f, -1e30f, 1e30f, 1e30f};
    return NearestOf(*this, distance, contour, [&](tafilec& document, tcontour*& c, float& d) {
        return document.NearestContour(all, c, d, x, y);
    });
}

tafilec* tafilecs::NearestElement(trealcanvas& canvas, float x, float y, float& distance, tmapobject*& element) {
    return NearestOf(*this, distance, element, [&](tafilec& document, tmapobject*& e, float& d) {
        return document.NearestElement(canvas, e, d, x, y);
    });
}

tafilec* tafilecs::ContourAtPoint(trealcanvas& canvas, float x, float y, tcontour*& contour) {
    for (int32_t i = 0; i < Count(); ++i) {
        tafilec& document = *Item(i);
        if (!document.Visible) continue;
        tline* line = nullptr;
        int32_t group = document.FoundGroup;
        if (document.ContourAtPoint(canvas.ClipRect, contour, line, group, x, y)) return &document;
    }
    contour = nullptr;
    return nullptr;
}

} // namespace qm
