// Reading the forest map file into a document: the file is parsed whole into its scratch
// form, and only then put into the document, so a refused file changes nothing.
//
// Putting a file into a document keeps the order of the file: lines are appended to their
// chains, and texts, signs and fraction labels are linked so that each chain lists them
// as the file does (a file read and written again comes back byte for byte). When merging,
// the document keeps its title lines and sheet corners, its extent grows over the file's,
// and only the file's own elements get the position corrections of old versions.
#include "mapio/forestmap/forestmap.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/forestmap/parser.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qm {

namespace {

using namespace forestmap;

// Elements of one type within 0.5 of each other in x and in y count as one: a grid of
// cells one unit wide finds the candidates.
template <class T> class tcoincidence {
public:
    // Whether an element like e was seen; if not, e is remembered.
    template <class Same> bool Seen(const T* e, int type, Same&& same) {
        const int64_t cx = Cell(e->X), cy = Cell(e->Y);
        for (int64_t ix = cx - 1; ix <= cx + 1; ++ix)
            for (int64_t iy = cy - 1; iy <= cy + 1; ++iy) {
                const auto found = cells_.find(Key(type, ix, iy));
                if (found == cells_.end()) continue;
                for (const T* other : found->second)
                    if (std::fabs(other->X - e->X) <= 0.5f && std::fabs(other->Y - e->Y) <= 0.5f && same(*other, *e))
                        return true;
            }
        cells_[Key(type, cx, cy)].push_back(e);
        return false;
    }

private:
    // Coordinates beyond 2^52 (far outside any map) share the outermost cells; they are
    // still compared by their distance.
    static int64_t Cell(float v) {
        constexpr double Limit = 4503599627370496.0;
        return int64_t(std::clamp(std::floor(double(v)), -Limit, Limit));
    }
    static uint64_t Key(int type, int64_t x, int64_t y) {
        return (uint64_t(type) << 52) ^ (uint64_t(x & 0x3FFFFFF) << 26) ^ uint64_t(y & 0x3FFFFFF);
    }
    std::unordered_map<uint64_t, std::vector<const T*>> cells_;
};

// Moves a block line into another registry.
void Rehome(tline& line, tpointregistry& to) {
    const int32_t first = line.First, last = line.Last;
    tpointregistry& from = *line.Registry;
    for (int32_t n = first; n <= last; ++n) {
        const tsinglepoint p = from.GetPoint(n);
        const int32_t m = to.AddPoint(p.x, p.y);
        if (n == first) line.First = m;
        line.Last = m;
    }
    line.Registry = &to;
}

void RehomeMembers(tblockmembers& members, tpointregistry& to) {
    for (int32_t i = 0; i < members.Count(); ++i) {
        tblockmember& m = *members.At(i);
        if (m.Kind == bkLine) Rehome(*m.Line, to);
        if (m.Kind == bkRef) m.Ref->Def = nullptr;
    }
}

// The file's lines appended to their chains; their vertices, already in the registry from
// number base on, unindexed.
void AppendLines(tafile& doc, tparsedmap& map, std::vector<tline*>& lines, tpointregistry& points, int32_t base) {
    std::array<tline*, 256> tails{};
    std::array<bool, 256> tailKnown{};
    for (tparsedline& parsed : map.Lines) {
        tline* line = parsed.Line;
        parsed.Line = nullptr;
        lines.push_back(line);
        line->Registry = &points;
        line->First = base + parsed.FirstVertex;
        line->Last = line->First + parsed.Count - 1;
        line->CalcBounds();
        tafile::tlinechain& chain = doc.LineChains[line->Type];
        if (!tailKnown[line->Type]) {
            tline* tail = chain.Head;
            while (tail && tail->Next)
                tail = tail->Next;
            tails[line->Type] = tail;
            tailKnown[line->Type] = true;
        }
        line->Next = nullptr;
        (tails[line->Type] ? tails[line->Type]->Next : chain.Head) = line;
        tails[line->Type] = line;
        chain.Tail = line;
    }
}

void PutLines(tafile& doc, tparsedmap& map, std::vector<tline*>& lines) {
    if (!map.Lines.empty()) {
        // Lines already in the document cannot be reached by the file's references.
        for (tafile::tlinechain& chain : doc.LineChains)
            for (tline* line = chain.Head; line; line = line->Next)
                line->Number = -1;
    }
    tpointregistry& points = *doc.Points;
    lines.reserve(map.Lines.size());
    // Every vertex joins the registry as a point of its own (the pages of the scratch store
    // change hands when the registry ends on a page boundary, as an empty one does) and the
    // index is made once at the end: the rebuild merges each vertex into the lowest-numbered
    // point at its position, the very links adding them one by one gives, in a fraction of
    // the time. Until then a line's bounds read its own unmerged vertices, which sit at the
    // same positions.
    const int32_t taken = map.Vertices->Count();
    const int32_t base = points.TakeRecords(*map.Vertices);
    AppendLines(doc, map, lines, points, base);
    if (taken > 0) points.Index().Rebuild(points);
}

void PutOtdels(tafile& doc, tparsedmap& map, const std::vector<tline*>& lines) {
    for (tparsedotdel& parsed : map.Otdels) {
        totdel* otdel = FindOrNewOtdel(doc, parsed.Number);
        otdel->X = parsed.X;
        otdel->Y = parsed.Y;
        // The file lists a compartment's contours in their order: each is linked looking
        // from the one before, not from the head of the chain.
        tcontour* last = nullptr;
        for (tparsedpod& pod : parsed.Pods) {
            tcontour* contour = pod.Pod;
            pod.Pod = nullptr;
            for (int32_t ref : pod.Refs)
                contour->AddLine(lines[size_t(std::abs(ref)) - 1], ref > 0);
            if (!contour->Lines) {
                map.Warnings.push_back(W1251("Подотдел ") + OemToAnsiStr(parsed.Number) + "/" +
                                       OemToAnsiStr(contour->Name) + W1251(" без страни е пропуснат"));
                delete contour;
                continue;
            }
            doc.InsertPodInOtdel(otdel, contour, last);
            last = contour;
            contour->CalcArea();
        }
    }
}

void PutElements(tafile& doc, tparsedmap& map) {
    // Texts: linked last to first, so that each chain lists them in file order.
    for (auto it = map.Texts.rbegin(); it != map.Texts.rend(); ++it) {
        if (!LinkText(doc, *it)) DisposeText(*it);
        *it = nullptr;
    }
    tcoincidence<tuz> signs;
    for (int type = 0; type < int(doc.UzChains.size()); ++type)
        for (const tuz* sign = doc.UzChains[type]; sign; sign = sign->Next)
            signs.Seen(sign, type, [](const tuz&, const tuz&) { return false; });
    std::vector<bool> keep(map.Uzs.size());
    for (size_t i = 0; i < map.Uzs.size(); ++i)
        keep[i] = !signs.Seen(map.Uzs[i], map.Uzs[i]->Type, [](const tuz&, const tuz&) { return true; });
    for (size_t i = map.Uzs.size(); i-- > 0;) {
        if (!keep[i] || !LinkUz(doc, map.Uzs[i])) delete map.Uzs[i];
        map.Uzs[i] = nullptr;
    }
    tcoincidence<tdrob> drobs;
    auto sameTexts = [](const tdrob& a, const tdrob& b) {
        return a.Numerator == b.Numerator && a.Denominator == b.Denominator;
    };
    for (int type = 0; type < int(doc.DrobChains.size()); ++type)
        for (const tdrob* drob = doc.DrobChains[type]; drob; drob = drob->Next)
            drobs.Seen(drob, type, [](const tdrob&, const tdrob&) { return false; });
    keep.assign(map.Drobs.size(), false);
    for (size_t i = 0; i < map.Drobs.size(); ++i)
        keep[i] = !drobs.Seen(map.Drobs[i], map.Drobs[i]->Type, sameTexts);
    for (size_t i = map.Drobs.size(); i-- > 0;) {
        if (!keep[i] || !LinkDrob(doc, map.Drobs[i])) DisposeDrob(map.Drobs[i]);
        map.Drobs[i] = nullptr;
    }
}

void PutBlocks(tafile& doc, tparsedmap& map) {
    tblockdefs& defs = *doc.BlockDefs;
    tpointregistry& points = *defs.Points;
    while (map.Defs->Count() > 0) {
        tblockdef* def = map.Defs->At(0);
        map.Defs->AtDelete(0);
        RehomeMembers(def->Members, points);
        if (defs.Insert(def) < 0) {
            map.Warnings.push_back(W1251("Блок ") + OemToAnsiStr(def->Name) + W1251(" вече е определен"));
            delete def;
        }
    }
    RehomeMembers(*map.Blocks, points);
    while (map.Blocks->Count() > 0) {
        tbaseobject* member = map.Blocks->At(0);
        map.Blocks->AtDelete(0);
        doc.BlockRefs->Insert(member);
    }
    ResolveBlockRefs(defs);
    ResolveMemberRefs(*doc.BlockRefs, defs);
}

void PutIntoDocument(tafile& doc, tparsedmap& map, const tmapreadoptions& options) {
    doc.DrawReady = 0;
    // Parameter block.
    if (map.Scale && *map.Scale != Engine().CurrentScale) ScaleOwnTexts(doc, *map.Scale);
    if (map.SheetKind) doc.SheetKind = *map.SheetKind;
    if (map.ProgramSheetKind) Engine().SheetKind = *map.ProgramSheetKind;
    // A merged file of another enterprise does not make the document that enterprise's:
    // its save would write the document's areas into the other enterprise's tables.
    const bool keepsEnterprise = options.Merge && EnterpriseCodeOf(doc) != "  ";
    if (map.EnterpriseCode && !keepsEnterprise) OpenEnterprise(doc, *map.EnterpriseCode, options.OpenTables);
    std::string* zem[] = {&doc.ZemFile, &doc.ZemFirm, &doc.ZemDate, &doc.ZemProgram};
    for (size_t i = 0; i < 4; ++i)
        if (map.Zem[i]) *zem[i] = *map.Zem[i];
    // Nor does it relabel the coordinates the document holds.
    if (map.CoordSystem && !(options.Merge && doc.CoordSystem != -1)) doc.CoordSystem = *map.CoordSystem;
    for (const std::string& bitmap : map.Bitmaps)
        AddBitmapLine(doc, bitmap, options.FileName);
    if (!options.Merge) LoadRasterSettings(doc, options.FileName);
    for (const auto& [path, visible] : map.CadFiles)
        AttachCadFile(doc, path, visible);
    const tsinglerect lastBox = map.LastBox ? *map.LastBox : doc.LastBox;
    // A map file's name begins with its organisation code.
    if (EnterpriseCodeOf(doc) == "  ") {
        const std::string code = EnterpriseCodeOfName(options.FileName);
        if (!code.empty()) OpenEnterprise(doc, code, options.OpenTables);
    }

    doc.Origin.X = map.DocRefX;
    doc.Origin.Y = map.DocRefY;
    if (options.Merge) {
        doc.Bounds.Union(map.Extent);
    } else {
        doc.Bounds = map.Extent;
        for (size_t i = 0; i < 4; ++i)
            doc.Corners[i] = {map.Corners[i].x, map.Corners[i].y};
        doc.Titles = map.Titles;
    }

    std::vector<tline*> lines;
    PutLines(doc, map, lines);
    PutOtdels(doc, map, lines);
    PutElements(doc, map);
    PutBlocks(doc, map);

    if (!options.Merge) {
        doc.Saved = 1;
        doc.Untitled = false;
        if (doc.CoordSystem == -1) doc.CoordSystem = DetectCoordSystem(doc.Bounds, doc.Origin.X, doc.Origin.Y);
    }
    doc.DrawReady = 1;
    doc.LastBox = lastBox;
    AfterLoad(doc);
    // The work after loading looks sub-compartments up, which moves the current
    // compartment: the first compartment and its first sub-compartment are made current
    // last, so that the two agree.
    doc.CurOtdel = doc.Otdels->Count() > 0 ? doc.Otdels->At(0) : nullptr;
    doc.CurPod = doc.CurOtdel ? doc.CurOtdel->Pods : nullptr;
}

} // namespace

Result<tmapfilereport> ReadForestMap(tafile& doc, std::string_view bytes, const tmapreadoptions& options) {
    return forestmap::ReadForestMapBytes(doc, bytes, {}, options);
}

Result<tmapfilereport> forestmap::ReadForestMapBytes(tafile& doc, std::string_view bytes,
                                                     const std::function<void(size_t)>& release,
                                                     const tmapreadoptions& options) {
    tparsedmap map;
    tparseoptions parse;
    parse.ReferenceGiven = options.ReferenceGiven;
    parse.RefX = options.RefX;
    parse.RefY = options.RefY;
    parse.Gauge = options.Gauge;
    parse.Lines = options.Lines;
    parse.ExistingDefs = options.Merge ? doc.BlockDefs.get() : nullptr;
    parse.Consumed = release;
    const std::string shownName = MessageName(options.FileName);
    try {
        tparser parser(bytes, map, parse);
        parser.Parse();
    } catch (const tmapversionerror& e) {
        if (!options.Merge) doc.SetFileName(options.FileName);
        // A cadastral map has the same extension and versions of its own (V6.11 to V6.23):
        // the user is told what the file is and where it opens.
        if (e.Version >= "V6.11" && e.Version <= "V6.23")
            return Status(1, W1251("Файлът ") + shownName + W1251(" е кадастрална карта (версия ") + e.Version +
                                 W1251("), а не горска карта. Кадастрална карта се добавя към отворена горска карта "
                                       "през Файл › Import › *.a."));
        return Status(1, W1251("Грешна версия ") + e.Version + W1251(" на файла ") + shownName);
    } catch (const tmaptexterror& e) {
        return Status(1, W1251("Файлът ") + shownName + W1251(" е повреден, ред ") + std::to_string(e.Line) + ": " +
                             e.what());
    } catch (const std::bad_alloc&) {
        return Status(1, W1251("Файлът ") + shownName + W1251(" е твърде голям"));
    } catch (const RecordStoreError&) { // more vertices than a registry holds
        return Status(1, W1251("Файлът ") + shownName + W1251(" е твърде голям"));
    }
    // The scratch form holds copies of all it needs: the file's bytes can go before the
    // document grows, which lowers the peak of opening a large map.
    if (release) release(bytes.size());
    // A merge into a document whose registry cannot hold the file's vertices too is refused
    // before the document changes.
    if (int64_t(doc.Points->Count()) + map.Vertices->Count() > doc.Points->Capacity())
        return Status(1, W1251("Файлът ") + shownName + W1251(" е твърде голям"));
    if (map.Version <= "V5.57") ConvertOldPositions(map);
    if (!options.Merge) doc.SetFileName(options.FileName);
    PutIntoDocument(doc, map, options);
    return tmapfilereport{std::move(map.Warnings)};
}

} // namespace qm
