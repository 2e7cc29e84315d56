// What lies under the cursor in a forest map document: the nearest line, sign, photo
// point, compartment or sub-compartment label, the text or fraction label whose box holds
// the point, the sub-compartment whose area holds it, and the nearest element of any kind.
// A candidate replaces the best only when strictly nearer, so among equal distances the
// first met wins (types ascending, chains in chain order). The attached cadastral maps are
// asked after the document's own chains, only while the cadastre layer is shown.
#include "map/forest/afile.h"

#include "core/angles.h"
#include "core/realcanvas.h"
#include "map/afilelinks.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/photo.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>

namespace qm {

namespace {

// The starting best of a search. A candidate must come in strictly below it, so the value still
// standing afterwards means that nothing was found.
constexpr float NoDistance = 1e30f;
constexpr float NoLabelDistance = 1e35f;

// The sum of the two axis distances, which ranks diagonals further off than a straight measure
// would: an offset of (3, 3) gives 6 and loses to one of (5, 0), though its straight distance is
// about 4.24.
float Manhattan(float x1, float y1, float x2, float y2) {
    return std::fabs(x1 - x2) + std::fabs(y1 - y2);
}

// Tests the pointer along with the layer flag, so a caller may use CadFiles without a null test of
// its own once this returned true.
bool CadastreShown(const tafile& doc) {
    return Nom().CadastreIsVisible && doc.CadFiles;
}

// Whether the line type takes part in line searches: shown, in the visible set, and (for
// the nearest line) not of style 12 or 23 unless those are plotted.
bool LineTypeSearched(int type, bool styleTest) {
    const tnomenclature& nom = Nom();
    const tlinetype& entry = nom.LineTypes[type];
    if (!entry.Shown || !nom.VisibleLineTypes[type]) return false;
    // PodAt's line search passes styleTest as false: a line of these two styles still bounds areas
    // there while it is not plotted.
    return !styleTest || nom.PlotEl || (entry.Kind != 12 && entry.Kind != 23);
}

// The searches of the document's own chains.

void OwnNearestLine(tafile& doc, trealcanvas& canvas, tsinglepoint& foot, int32_t& segment, float& distance,
                    tline*& line, float x, float y) {
    // Distance and line are reset here, but foot and segment are written only when a line wins; a
    // caller that reads them regardless must set them first.
    distance = NoDistance;
    line = nullptr;
    for (int type = 0; type < LineTypeCount; ++type) {
        if (!LineTypeSearched(type, true)) continue;
        for (tline* l = doc.LineChains[type].Head; l; l = l->Next) {
            tsinglepoint f;
            int32_t s;
            // The foot and segment go into locals first, so a losing line cannot overwrite those
            // of the best one.
            const float d = l->DistanceToPointInView(canvas, {x, y}, f, s);
            if (d >= distance) continue;
            distance = d;
            line = l;
            foot = f;
            segment = s;
        }
    }
}

// best is both the limit to beat and the result. It stays as the caller set it when no sign is
// nearer or the forest layer is hidden, and can then serve as the limit of a further search.
tuz* OwnNearestUz(tafile& doc, float& best, float x, float y) {
    tuz* found = nullptr;
    if (!Nom().LesoIsVisible) return found;
    for (tuz* head : doc.UzChains)
        for (tuz* s = head; s; s = s->Next)
            if (const float d = Manhattan(s->X, s->Y, x, y); d < best) {
                best = d;
                found = s;
            }
    return found;
}

// Takes the first hit in chain order, not the nearest: where two text boxes overlap, the earlier
// text is returned.
ttext* OwnTextAt(tafile& doc, float x, float y) {
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next)
            if (TextHitTest(*t, x, y)) return t;
    return nullptr;
}

// Writes contour, otdel and best together, and only on a win, so the caller sets the two pointers
// to null beforehand. Distance is measured to the label point, not to the area.
void OwnNearestPod(tafile& doc, tcontour*& contour, totdel*& otdel, float& best, float x, float y) {
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next)
            if (const float d = PointDistance(c->LabelX, c->LabelY, x, y); d < best) {
                best = d;
                contour = c;
                otdel = doc.Otdels->At(i);
            }
}

// The segment of non-zero length next to the foot on the line: P its start, Q its end.
void SideSegment(const tline& line, int32_t segment, tsinglepoint& p, tsinglepoint& q) {
    // Skips vertices that repeat the start, since a segment of zero length has no sides. When the
    // rest of the line repeats it too, the last vertex is returned and P equals Q.
    auto nextDiffering = [&](int32_t from, tsinglepoint start) {
        for (int32_t i = from + 1; i <= line.Last; ++i)
            if (!(line.Vertex(i) == start)) return line.Vertex(i);
        return line.Vertex(line.Last);
    };
    // Segments are numbered by their starting vertex, from First. With First 10 and Last 14 and no
    // repeated vertices, segment 9 (foot before the line) gives 10 to 11, segment 12 gives 12 to
    // 13, and segment 14 (foot past the end) gives 13 to 14.
    if (segment < line.First) {
        p = line.FirstPoint();
        q = nextDiffering(line.First, p);
    } else if (segment >= line.Last) {
        q = line.LastPoint();
        // Stands when the whole line is one repeated point and the loop finds no other vertex.
        p = q;
        for (int32_t i = line.Last - 1; i >= line.First; --i)
            if (!(line.Vertex(i) == q)) {
                p = line.Vertex(i);
                break;
            }
    } else {
        // P keeps the lower vertex number in this case as in the others; PodAt's side test relies
        // on that direction.
        p = line.Vertex(segment);
        q = nextDiffering(segment, p);
    }
}

} // namespace

bool tafile::NearestLine(trealcanvas& canvas, float& footX, float& footY, int32_t& segment, float& distance,
                         tline*& line, float x, float y) {
    // Starting the foot at the cursor makes footX and footY return x and y when no line is found.
    // The segment has no such default.
    tsinglepoint foot{x, y};
    OwnNearestLine(*this, canvas, foot, segment, distance, line, x, y);
    FoundCadFile = nullptr;
    // The own winner goes in as the best so far. A non-null FoundCadFile afterwards tells the
    // caller that the line belongs to that cadastral map.
    if (CadastreShown(*this))
        if (tafilec* map = CadFiles->NearestLine(canvas, x, y, distance, foot, segment, line)) FoundCadFile = map;
    footX = foot.x;
    footY = foot.y;
    return line != nullptr;
}

bool tafile::NearestLineIn(trealcanvas& canvas, float& footX, float& footY, int32_t& segment, float& distance,
                           tline*& line, float x, float y) {
    // Sets its results to "none" apart from footX and footY, which hold a value only when this
    // returns true.
    distance = NoDistance;
    line = nullptr;
    segment = -1;
    for (int type = 0; type < LineTypeCount; ++type) {
        if (!LineTypeSearched(type, false)) continue;
        for (tline* l = LineChains[type].Head; l; l = l->Next) {
            // Only lines that bound an area can tell PodAt which area the cursor is in, so other
            // lines are passed over however near they are.
            if (!l->UsedByArea() || !InView(canvas, *l)) continue;
            tsinglepoint f;
            int32_t s;
            const float d = l->NearestPoint({x, y}, f, s);
            if (d >= distance) continue;
            distance = d;
            line = l;
            footX = f.x;
            footY = f.y;
            segment = s;
        }
    }
    return line != nullptr;
}

bool tafile::NearestUz(tuz*& sign, float x, float y) {
    float best = NoDistance;
    // With the forest layer hidden this gives null and leaves best at its start, so a cadastral
    // sign can still be the answer.
    sign = OwnNearestUz(*this, best, x, y);
    FoundCadFile = nullptr;
    if (CadastreShown(*this) && Nom().PlotUzSC)
        if (tafilec* map = CadFiles->NearestSign(x, y, best, sign)) FoundCadFile = map;
    return sign != nullptr;
}

bool tafile::NearestPhoto(tphoto*& photo, float x, float y) {
    photo = nullptr;
    // Photo points are sought in this document alone; clearing the field keeps the map of an
    // earlier search from being taken for the photo's owner.
    FoundCadFile = nullptr;
    if (!Nom().LesoIsVisible) return false;
    float best = NoDistance;
    for (const tphotochain& chain : PhotoChains)
        for (tphoto* p = chain.Head; p; p = p->Next)
            if (const float d = Manhattan(p->X, p->Y, x, y); d < best) {
                best = d;
                photo = p;
            }
    return photo != nullptr;
}

bool tafile::TextAt(ttext*& text, float x, float y) {
    text = OwnTextAt(*this, x, y);
    // An own text that was hit enters the cadastral search with the distance to its X, Y, not with
    // zero, so being inside its box does not settle the matter yet.
    float best = text ? PointDistance(text->X, text->Y, x, y) : NoDistance;
    FoundCadFile = nullptr;
    if (CadastreShown(*this) && Nom().PlotTextSC)
        if (tafilec* map = CadFiles->NearestText(x, y, best, text)) FoundCadFile = map;
    return text != nullptr;
}

// Leaves fraction untouched when no box holds the point; callers read it only after true.
bool tafile::DrobAt(tdrob*& fraction, float x, float y) {
    for (tdrob* head : DrobChains)
        for (tdrob* d = head; d; d = d->Next)
            if (DrobHitTest(*d, x, y)) {
                fraction = d;
                return true;
            }
    return false;
}

// As with DrobAt, otdel is written only on success.
bool tafile::NearestOtdel(totdel*& otdel, float x, float y) {
    float best = NoLabelDistance;
    bool found = false;
    for (int32_t i = 0; i < Otdels->Count(); ++i) {
        totdel* o = Otdels->At(i);
        if (const float d = PointDistance(o->X, o->Y, x, y); d < best) {
            best = d;
            otdel = o;
            found = true;
        }
    }
    return found;
}

bool tafile::NearestPod(tcontour*& contour, totdel*& otdel, float x, float y) {
    contour = nullptr;
    otdel = nullptr;
    float best = NoLabelDistance;
    OwnNearestPod(*this, contour, otdel, best, x, y);
    FoundCadFile = nullptr;
    if (CadastreShown(*this))
        if (tafilec* map = CadFiles->NearestContour(x, y, best, contour)) {
            // A cadastral contour belongs to no compartment of this document.
            FoundCadFile = map;
            otdel = nullptr;
        }
    return contour != nullptr;
}

bool tafile::NearestPodNames(std::string& otdelNo, std::string& podName, float x, float y) {
    FoundInCad = 0;
    tcontour* contour = nullptr;
    totdel* otdel = nullptr;
    const bool found = NearestPod(contour, otdel, x, y);
    otdelNo.clear();
    podName.clear();
    // Returns with both names empty and with CurPod and CurOtdel as they were. A search that finds
    // nothing goes on instead and sets both to null.
    if (found && FoundCadFile) return true; // a cadastral winner is no sub-compartment of this map
    CurPod = contour;
    CurOtdel = otdel;
    if (found && otdel) {
        otdelNo = otdel->Number;
        podName = contour->Name;
    }
    return found;
}

bool tafile::NearestElement(trealcanvas& canvas, float& distance, float x, float y) {
    distance = NoDistance;
    tmapobject* winner = nullptr;
    // Gathers the best of each kind into one winner. Ties go to the earlier offer, so the order of
    // the calls below is a ranking: line, text, sign, fraction, sub-compartment label, compartment
    // label. Null candidates are ignored.
    auto offer = [&](tmapobject* candidate, float d) {
        if (candidate && d < distance) {
            distance = d;
            winner = candidate;
        }
    };
    tsinglepoint foot;
    int32_t segment;
    float lineDistance;
    tline* line;
    OwnNearestLine(*this, canvas, foot, segment, lineDistance, line, x, y);
    offer(line, lineDistance);
    // A text under the cursor counts as distance 0: it beats a line at 0.5, loses to a line at
    // exactly 0, and no later own offer can displace it.
    offer(OwnTextAt(*this, x, y), 0);
    float signDistance = NoDistance;
    if (tuz* sign = OwnNearestUz(*this, signDistance, x, y)) offer(sign, signDistance);
    tdrob* fraction = nullptr;
    if (DrobAt(fraction, x, y)) offer(fraction, Manhattan(fraction->X, fraction->Y, x, y));
    tcontour* contour = nullptr;
    totdel* podOtdel = nullptr;
    float podDistance = NoLabelDistance;
    OwnNearestPod(*this, contour, podOtdel, podDistance, x, y);
    // The label was picked by PointDistance but is offered by the measure used for signs and
    // fractions, so that these kinds compare alike.
    if (contour) offer(contour, Manhattan(contour->LabelX, contour->LabelY, x, y));
    totdel* otdel = nullptr;
    if (NearestOtdel(otdel, x, y)) offer(otdel, Manhattan(otdel->X, otdel->Y, x, y));
    FoundCadFile = nullptr;
    FoundInCad = 0;
    if (CadastreShown(*this)) {
        tmapobject* element = nullptr;
        // A returned map replaces the winner directly, without passing through offer.
        if (tafilec* map = CadFiles->NearestElement(canvas, x, y, distance, element)) {
            winner = element;
            FoundCadFile = map;
            FoundInCad = 1;
        }
    }
    // FoundElement keeps its former value when nothing was found, so the return value must be
    // tested before it is used.
    if (winner) FoundElement = winner;
    return winner != nullptr;
}

// Finds the area without testing polygons: it takes the nearest bounding line, works out on which
// side of it the cursor lies, and picks the contour that uses the line from that side.
bool tafile::PodAt(trealcanvas& canvas, tcontour*& contour, totdel*& otdel, float x, float y) {
    contour = nullptr;
    otdel = nullptr;
    float footX, footY, distance;
    int32_t segment;
    tline* line = nullptr;
    if (NearestLineIn(canvas, footX, footY, segment, distance, line, x, y) && line->PointCount() > 0) {
        tsinglepoint p, q;
        SideSegment(*line, segment, p, q);
        // The sign gives the side of P to Q. With P (0, 0) and Q (0, 10), a cursor at (1, 5) gives
        // -5 - 5 = -10 and one at (-1, 5) gives 5 + 5 = 10. Doubles keep the small difference of
        // large float products.
        const double cross = (double(p.x) - x) * (double(q.y) - y) - (double(q.x) - x) * (double(p.y) - y);
        const int side = (cross > 0) - (cross < 0);
        // A point on the boundary itself lies in no sub-compartment.
        if (side == 0 && distance == 0) return false;
        for (const tlistnode* node = line->Contours; node && !contour; node = node->Next) {
            tcontour* c = node->Element;
            if (c->Linear) continue;
            for (const tlineref* ref = c->Lines; ref; ref = ref->Next) {
                if (ref->Line != line) continue;
                // Orientation and Forward together tell on which side of the line the contour
                // lies. When both are true it is taken for side 1; a neighbour of the same
                // Orientation that runs the line backward is taken for side -1.
                if ((c->Orientation == ref->Forward) == (side > 0)) contour = c;
                break;
            }
        }
        if (contour) {
            otdel = OtdelOfPod(contour);
            // A contour without a compartment is credited to the first one, so otdel stays null
            // here only in a document without compartments.
            if (!otdel && Otdels->Count() > 0) otdel = Otdels->At(0);
            CurOtdel = otdel;
        }
    }
    FoundCadFile = nullptr;
    // The cadastral maps are a fallback, asked only when no own contour was found; otdel is then
    // null even on success.
    if (!contour && CadastreShown(*this))
        if (tafilec* map = CadFiles->ContourAtPoint(canvas, x, y, contour)) FoundCadFile = map;
    return contour != nullptr;
}

} // namespace qm
