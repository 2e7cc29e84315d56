/*
 * Turns the contours of a map into plain coordinate rings and supplies the names and numbers
 * written beside them. PodsToExport fixes the order, tpodholes gathers the holes of every contour
 * beforehand, and PodRings joins the two by sending each point through tpodcoords. Two kinds of
 * failure are kept apart throughout: a contour without a usable ring, which a caller can skip, and
 * a point that will not convert, which is reported through the converted flag.
 */
#include "mapio/podexport.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/pointarray.h"
#include "core/recordvalues.h"
#include "db/codes/dmnom.h"
#include "geo/coordtrans.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "platform/dataset/datasetaccess.h"

#include <cmath>
#include <memory>

namespace qm {

// Copies the origin and system, so no reference to the document is kept.
tpodcoords::tpodcoords(const tafile& doc, bool geographic)
    : originX_(doc.Origin.X), originY_(doc.Origin.Y), system_(doc.CoordSystem), geographic_(geographic) {}

bool tpodcoords::Convert(double x, double y, tdpoint& out) const {
    const double e = x + originX_;
    const double n = y + originY_;
    if (!geographic_) {
        out = {e, n};
        return true;
    }
    double lat = 0, lon = 0;
    // A conversion can report success and still yield an infinity or NaN, so both results are
    // tested too; on failure out keeps its former value.
    if (!CoordSysToGeo(system_, e, n, lat, lon) || !std::isfinite(lat) || !std::isfinite(lon)) return false;
    // The order turns here: the conversion gives latitude first, while X holds longitude.
    out = {lon, lat};
    return true;
}

Status CheckGeographic(const tafile& doc) {
    const tpodcoords coords(doc, true);
    tdpoint p;
    // Widened to double before adding, so the sum is not formed in a narrower type. Left 100 and
    // Right 300 give 200.
    const double x = (static_cast<double>(doc.Bounds.Left) + doc.Bounds.Right) / 2;
    const double y = (static_cast<double>(doc.Bounds.Top) + doc.Bounds.Bottom) / 2;
    // Only this one point is tried, so a later point may still fail during the export;
    // PointNotConverted is the message for that.
    if (doc.CoordSystem >= 0 && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9 &&
        coords.Convert(x, y, p))
        return {};
    return Status(1, W1251("Координатната система на картата няма преобразуване в географски координати (WGS84). "
                           "Изберете проекционни координати или задайте координатната система на картата."));
}

Status PointNotConverted(std::string_view otdelNo, std::string_view podName) {
    return Status(1, W1251("Точка от подотдел ") + OemToAnsiStr(otdelNo) + "/" + OemToAnsiStr(podName) +
                         W1251(" не може да се преобразува в географски координати. Нищо не е записано."));
}

std::vector<tpodref> PodsToExport(const tafile& doc, bool all) {
    std::vector<tpodref> pods;
    for (tbaseobject* item : doc.Otdels->Items()) {
        auto* otdel = static_cast<totdel*>(item);
        for (tcontour* c = otdel->Pods; c; c = c->Next)
            if (all || c->Selected) pods.push_back({otdel, c});
    }
    return pods;
}

tpodholes::tpodholes(tafile& doc) {
    // A hole can be found twice, as a listed inner contour and through its own cut-out link; the
    // search keeps it once per outer contour, so its ring is not written twice.
    auto add = [&](const tcontour* outer, tcontour* hole) {
        for (auto& [c, list] : holes_)
            if (c == outer) {
                for (tcontour* h : list)
                    if (h == hole) return;
                list.push_back(hole);
                return;
            }
        holes_.push_back({outer, {hole}});
    };
    for (tbaseobject* item : doc.Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next) {
            if (c->InnerContours)
                for (tbaseobject* inner : c->InnerContours->Items())
                    add(c, static_cast<tcontour*>(inner));
            if (!c->CutLink) continue;
            tcontour* outer = nullptr;
            // The link holds names, not a pointer, so the outer contour is looked up. One that is
            // not found adds nothing, and a contour naming itself must not become its own hole.
            if (doc.FindPodTrimmed(c->CutLink->OtdelNo, c->CutLink->PodName, outer) && outer != c) add(outer, c);
        }
}

const std::vector<tcontour*>& tpodholes::Of(const tcontour* contour) const {
    // Shared by all contours without holes, so a reference can be returned in either case.
    static const std::vector<tcontour*> none;
    for (const auto& [c, list] : holes_)
        if (c == contour) return list;
    return none;
}

namespace {

bool RingOf(const tcontour& contour, const tpodcoords& coords, tdring& ring, bool& converted) {
    tpointarray* raw = nullptr;
    if (!ContourToPointArray(contour, raw, false)) return false;
    // Takes ownership at once, so the early return on a failed conversion also frees the array.
    std::unique_ptr<tpointarray> points(raw);
    ring.clear();
    // The point array counts from 1.
    for (int32_t i = 1; i <= points->Count; ++i) {
        tdpoint p;
        if (!coords.Convert(points->X[i], points->Y[i], p)) {
            converted = false;
            return false;
        }
        ring.push_back(p);
    }
    return !ring.empty();
}

} // namespace

bool PodRings(tcontour& contour, const tpodholes* holes, const tpodcoords& coords, std::vector<tdring>& rings,
              bool& converted) {
    converted = true;
    rings.clear();
    tdring outer;
    if (!RingOf(contour, coords, outer, converted)) return false;
    rings.push_back(std::move(outer));
    if (!holes) return true;
    for (tcontour* h : holes->Of(&contour)) {
        tdring ring;
        // A hole that yields no ring is left out and the contour still succeeds; only a failed
        // conversion discards the rings already gathered.
        if (RingOf(*h, coords, ring, converted)) {
            rings.push_back(std::move(ring));
        } else if (!converted) {
            rings.clear();
            return false;
        }
    }
    return true;
}

// Shoelace sum. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, and the reverse
// order gives -2. An empty ring gives 0.
double SignedArea2(const tdring& ring) {
    double sum = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const tdpoint& a = ring[i];
        const tdpoint& b = ring[(i + 1) % n];
        sum += a.X * b.Y - b.X * a.Y;
    }
    return sum;
}

std::string NomName(std::string_view component, int64_t code) {
    if (!_dmNom) return {};
    ttable* table = _dmNom->Table(component);
    if (!table) return {};
    tdatasetaccess access(*table);
    return LookupNameByKey(code, &access);
}

std::string VectorExportBase(const std::string& chosen, bool underscoreBeforeDigit) {
    const size_t slash = chosen.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    // Searched in the name alone, so a dot in a folder is left be: "/maps.v2/12.shp" becomes
    // "/maps.v2/_12" with the underscore asked for, and ".shp" alone gives an empty result.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.empty()) return {};
    if (underscoreBeforeDigit && name[0] >= '0' && name[0] <= '9') name.insert(0, "_");
    return folder + name;
}

std::string GeneralText(double value) {
    return value == 0 ? std::string("0") : FloatToStrOrEmpty(value);
}

} // namespace qm
