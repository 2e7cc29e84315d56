// Bulk edits of a forest map document: retyping and deleting whole chains with their undo
// records, deleting the selection, clipping at a rectangle, and the photo points of the
// project's photo table.
#include "map/forest/afile.h"

#include "core/feedback.h"
#include "core/pointregistry.h"
#include "core/undo.h"
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/deletecount.h"
#include "map/forest/mapundo.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <memory>
#include <vector>

namespace qm {

namespace {

// The undo group of a bulk edit: the caller's, or one of its own (member limit: the number
// of elements the edit changes) that is filed in the document's history at the end when
// it holds anything.
class tbulkgroup {
public:
    tbulkgroup(tafile& doc, tundogroup* group, int32_t limit) : doc_(doc), group_(group), limit_(limit) {}
    ~tbulkgroup() {
        if (own_ && own_->Members().Count() > 0) doc_.Undo->Add(own_.release());
    }
    tbulkgroup(const tbulkgroup&) = delete;
    tbulkgroup& operator=(const tbulkgroup&) = delete;

    void Add(tundoaction* record) {
        if (!group_) {
            own_ = std::make_unique<tundogroup>(limit_);
            group_ = own_.get();
        }
        group_->Add(record);
    }

private:
    tafile& doc_;
    tundogroup* group_;
    int32_t limit_;
    std::unique_ptr<tundogroup> own_;
};

template <class T> std::vector<T*> ChainItems(T* head) {
    std::vector<T*> items;
    for (T* e = head; e; e = e->Next)
        items.push_back(e);
    return items;
}

} // namespace

// --- Retyping ---

void tafile::ChangeLineType(uint8_t from, uint8_t to, tundogroup* group) {
    if (from == to || !LineChains[from].Head) return;
    const std::vector<tline*> lines = ChainItems(LineChains[from].Head);
    tbulkgroup records(*this, group, int32_t(lines.size()));
    for (tline* line : lines) {
        records.Add(new tundolineedit(this, line));
        UnlinkLine(line);
        InsertLine(line, to);
    }
}

void tafile::ChangeTextType(uint8_t from, uint8_t to, tundogroup* group) {
    // No chain takes a type beyond the table: every text stays where it is.
    if (from == to || from >= TextTypeCount || to >= TextTypeCount || !TextChains[from]) return;
    const std::vector<ttext*> texts = ChainItems(TextChains[from]);
    tbulkgroup records(*this, group, int32_t(texts.size()));
    for (ttext* text : texts) {
        records.Add(new tundotextedit(this, text));
        UnlinkText(text);
        InsertText(text, to);
    }
}

void tafile::ChangeUzType(int32_t from, int32_t to, tundogroup* group) {
    if (from == to || from < 0 || from >= UzTypeCount || !UzChains[from]) return;
    const std::vector<tuz*> signs = ChainItems(UzChains[from]);
    tbulkgroup records(*this, group, int32_t(signs.size()));
    for (tuz* sign : signs) {
        // A sign the new type's chain refuses (a duplicate there, or a type outside the
        // table) keeps its type and stays in its chain.
        if (!UzAccepted(*sign, to)) continue;
        records.Add(new tundouzedit(this, sign));
        UnlinkUz(sign);
        InsertUz(sign, to);
    }
}

// --- Deleting by type ---

void tafile::DeleteFreeLinesOfType(uint8_t type, tundogroup* group) {
    int32_t count = 0;
    for (tline* line = LineChains[type].Head; line; line = line->Next)
        count += line->IsFree();
    if (count == 0) return;
    tbulkgroup records(*this, group, count);
    for (tline* line = LineChains[type].Head; line;) {
        tline* next = line->Next;
        if (line->IsFree()) {
            UnlinkLine(line);
            ForgetElement(line);
            records.Add(new tundodelete(this, line));
        }
        line = next;
    }
}

void tafile::DeleteTextsOfType(uint8_t type, tundogroup* group) {
    if (type >= TextTypeCount || !TextChains[type]) return;
    const std::vector<ttext*> texts = ChainItems(TextChains[type]);
    tbulkgroup records(*this, group, int32_t(texts.size()));
    for (ttext* text : texts) {
        UnlinkText(text);
        ForgetElement(text);
        records.Add(new tundodelete(this, text));
    }
}

void tafile::DeleteUzOfType(int32_t type, tundogroup* group) {
    if (type < 0 || type >= UzTypeCount || !UzChains[type]) return;
    const std::vector<tuz*> signs = ChainItems(UzChains[type]);
    tbulkgroup records(*this, group, int32_t(signs.size()));
    for (tuz* sign : signs) {
        UnlinkUz(sign);
        ForgetElement(sign);
        records.Add(new tundouzdel(this, sign));
    }
}

// --- Deleting the selection ---

void tafile::DeleteSelected() {
    auto group = std::make_unique<tundogroup>(200);
    RecalcAll();
    auto take = [&](tmapobject* element) {
        ForgetElement(element);
        group->Add(new tundodelete(this, element));
    };

    // Compartments: a selected one goes whole, recorded like every other element, so that
    // undo brings it back; in the others each selected contour goes.
    for (int32_t i = 0; i < Otdels->Count();) {
        totdel* otdel = Otdels->At(i);
        if (otdel->Selected) {
            RemoveElement(otdel);
            take(otdel);
            continue;
        }
        for (tcontour* c = otdel->Pods; c;) {
            tcontour* next = c->Next;
            if (c->Selected && UnlinkPod(c, true)) take(c);
            c = next;
        }
        ++i;
    }
    for (tlinechain& chain : LineChains)
        for (tline* line = chain.Head; line;) {
            tline* next = line->Next;
            if (line->Selected && line->IsFree()) {
                UnlinkLine(line);
                take(line);
            } else {
                line->Selected = 0;
            }
            line = next;
        }
    for (tuz* head : UzChains)
        for (tuz* sign : ChainItems(head))
            if (sign->Selected) {
                UnlinkUz(sign);
                take(sign);
            }
    for (ttext* head : TextChains)
        for (ttext* text : ChainItems(head))
            if (text->Selected) {
                UnlinkText(text);
                take(text);
            }
    if (group->Members().Count() > 0) Undo->Add(group.release());
}

// --- Clipping ---

namespace {

// The rectangle's edges as lines on the store, in the order the clip cuts at them.
std::array<tline*, 4> RectEdges(tpointregistry* points, const tsinglerect& rect) {
    std::array<tline*, 4> edges{};
    NewTwoPointLine(edges[0], points, 0, rect.Left, rect.Top, rect.Left, rect.Bottom);
    NewTwoPointLine(edges[1], points, 0, rect.Left, rect.Bottom, rect.Right, rect.Bottom);
    NewTwoPointLine(edges[2], points, 0, rect.Right, rect.Bottom, rect.Right, rect.Top);
    NewTwoPointLine(edges[3], points, 0, rect.Right, rect.Top, rect.Left, rect.Top);
    return edges;
}

// Cuts the line at the edges; a part after a cut follows it in the chain.
void CutAtEdges(tline& line, const std::array<tline*, 4>& edges) {
    for (tline* edge : edges) {
        int budget = 4;
        tsinglepoint at;
        int32_t segment, edgeSegment;
        while (budget > 0 && line.Intersect(*edge, at, segment, edgeSegment)) {
            --budget;
            if (line.SplitAt(segment, at.x, at.y)) --budget;
        }
    }
}

// What the clip takes: a line once cut, a text, a point element (sign, fraction label).
bool ClipTakes(const tline& line, const tsinglerect& rect, bool deleteInside) {
    return deleteInside ? line.InsideRect(rect) : line.EndOutsideRect(rect);
}
bool ClipTakes(const ttext& text, const tsinglerect& rect, bool deleteInside) {
    return TextInsideRect(text, rect) == deleteInside;
}
bool ClipTakesAt(float x, float y, const tsinglerect& rect, bool deleteInside) {
    return rect.Contains(x, y) == deleteInside;
}

} // namespace

tdeletecount tafile::CountClipToRect(const tsinglerect& rect, bool deleteInside) const {
    tdeletecount count;
    tpointregistry scratch;
    std::array<tline*, 4> edges = RectEdges(&scratch, rect);
    CountLinesGoing(
        *this, 1, nullptr,
        [&](const tline&, tline& copy) {
            for (tline* part = &copy; part; part = part->Next)
                CutAtEdges(*part, edges);
        },
        [&](const tline&, const tline& part) { return ClipTakes(part, rect, deleteInside); }, count);
    for (tline*& edge : edges)
        DisposeLine(edge);
    for (const ttext* head : TextChains)
        for (const ttext* text = head; text; text = text->Next)
            count.Texts += ClipTakes(*text, rect, deleteInside);
    for (const tuz* head : UzChains)
        for (const tuz* sign = head; sign; sign = sign->Next)
            count.Signs += ClipTakesAt(sign->X, sign->Y, rect, deleteInside);
    for (const tdrob* head : DrobChains)
        for (const tdrob* drob = head; drob; drob = drob->Next)
            count.Drobs += ClipTakesAt(drob->X, drob->Y, rect, deleteInside);
    return count;
}

void tafile::ClipToRect(const tsinglerect& rect, bool deleteInside, tfeedback* progress) {
    // Elements leave for good and nothing of this can be undone: the records of earlier
    // edits would refer to elements that are gone.
    Undo->Clear();
    std::array<tline*, 4> edges = RectEdges(Points.get(), rect);
    if (progress) progress->Reset(2 * LineCount());

    // Lines are cut at the edges; the part after a cut follows its line in the chain, so the
    // walk reaches it next. Type 0 is left alone throughout.
    for (int type = 1; type < LineTypeCount; ++type) {
        tlinechain& chain = LineChains[type];
        for (tline* line = chain.Head; line; line = line->Next) {
            CutAtEdges(*line, edges);
            if (chain.Tail == line && line->Next) chain.Tail = line->Next;
            if (progress) progress->StepBy(1);
        }
    }

    // Lines that lie inside (or outside) go, and every contour built on them.
    for (int type = 1; type < LineTypeCount; ++type) {
        for (tline* line = LineChains[type].Head; line;) {
            tline* next = line->Next;
            if (ClipTakes(*line, rect, deleteInside)) {
                UnlinkLine(line);
                while (line->Contours) {
                    tcontour* contour = line->Contours->Element;
                    if (!UnlinkPod(contour, true)) {
                        line->RemoveContour(contour);
                        continue;
                    }
                    ForgetElement(contour);
                    delete contour;
                }
                ForgetElement(line);
                DisposeLine(line);
            }
            if (progress) progress->StepBy(1);
            line = next;
        }
    }

    auto clipChain = [&](auto*& head, auto takes) {
        for (auto* element : ChainItems(head)) {
            if (!takes(*element)) continue;
            RemoveElement(element);
            delete element;
        }
    };
    for (ttext*& head : TextChains)
        clipChain(head, [&](const ttext& t) { return ClipTakes(t, rect, deleteInside); });
    for (tuz*& head : UzChains)
        clipChain(head, [&](const tuz& s) { return ClipTakesAt(s.X, s.Y, rect, deleteInside); });
    for (tdrob*& head : DrobChains)
        clipChain(head, [&](const tdrob& d) { return ClipTakesAt(d.X, d.Y, rect, deleteInside); });

    for (int32_t i = 0; i < Otdels->Count();) {
        totdel* otdel = Otdels->At(i);
        if (otdel->Pods) {
            ++i;
            continue;
        }
        RemoveElement(otdel);
        delete otdel;
        CurOtdel = Otdels->Count() >= 2 ? Otdels->At(0) : nullptr;
    }

    for (tline*& edge : edges)
        DisposeLine(edge);
    Saved = 0;
}

// --- Photo points ---

bool tafile::GeoToMap(float& x, float& y, double longitude, double latitude) const {
    x = y = 0;
    // 1970 K3 is system 0: only an undefined system has no positions.
    if (CoordSystem < 0) return false;
    const UtmPoint utm = GeoToUtm(Ellipsoids()[EllWgs84], longitude, latitude, 0.9996L);
    const int utmSystem = utm.zone == 35 ? 9 : utm.zone == 34 ? 8 : -1;
    if (utmSystem < 0 || CoordSystem > 10) return false;
    double northing = utm.northing, easting = utm.easting;
    if (CoordSystem != utmSystem &&
        !CoordTransform(utmSystem, CoordSystem).Transform(utm.northing, utm.easting, northing, easting))
        return false;
    x = static_cast<float>(easting - Origin.X);
    y = static_cast<float>(northing - Origin.Y);
    return true;
}

void tafile::MapToGeo(float x, float y, double& latitude, double& longitude) const {
    latitude = longitude = 0;
    const int c = CoordSystem;
    if (c < 0 || c > 10) return;
    int u = c == 8 ? 8 : 9;
    const double northing = double(y) + Origin.Y, easting = double(x) + Origin.X;
    // A point that lies west of 24 E in zone 35 and east of it in zone 34 would switch
    // zones for ever: one switch is allowed.
    for (int pass = 0; pass < 2; ++pass) {
        const int zone = u == 8 ? 34 : 35;
        double n = northing, e = easting;
        if (c != u) {
            const tcoordtrans& record = CoordTransform(c, u);
            if (!record.Defined() || !record.Transform(northing, easting, n, e)) return;
        }
        if (e < 0 || e > 1'000'000) return;
        const GeoPoint geo = UtmToGeo(Ellipsoids()[EllWgs84], zone, e, n, 0.9996L);
        if (geo.longitude < 22 || geo.longitude > 29) return;
        if (c != u && pass == 0 && zone == 35 && geo.longitude < 24) {
            u = 8;
            continue;
        }
        if (c != u && pass == 0 && zone == 34 && geo.longitude > 24) {
            u = 9;
            continue;
        }
        latitude = geo.latitude;
        longitude = geo.longitude;
        return;
    }
}

void tafile::LoadPhotos() {
    std::vector<tphotorow> rows;
    if (!PhotoTable || !PhotoTable->ReadRows(rows)) return;
    for (const tphotorow& row : rows) {
        tphoto* photo = nullptr;
        if (FindPhoto(row.PhotoId, photo))
            UnlinkPhoto(photo);
        else
            photo = new tphoto(row.Kind);
        photo->PhotoId = row.PhotoId;
        float x, y;
        // A row whose position cannot be converted, or whose point the kind's chain
        // refuses, leaves no point behind.
        if (GeoToMap(x, y, row.Longitude, row.Latitude)) {
            photo->SetPos(x, y);
            photo->CalcBounds();
            if (InsertPhoto(photo, row.Kind)) continue;
        }
        ForgetElement(photo);
        delete photo;
    }
}

} // namespace qm
