/*
 * Tests an import in degrees by converting one sample point for each UTM zone its box touches, and
 * words the refusals. CheckShpConversion goes from longitude to zone to system number, then
 * discards the converted values and keeps only whether the conversion worked. ShpPointNotConverted
 * serves the later stage, when a single point fails after the test has passed.
 */
#include "mapio/shp/shpgeographic.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "geo/coordtrans.h"
#include "geo/ellipsoid.h"
#include "map/forest/afile.h"

#include <algorithm>

namespace qm {

namespace {

// The coordinate system of a UTM zone; -1 for a zone the program has no system of.
int UtmSystemOfZone(int zone) {
    return zone == 34 ? 8 : zone == 35 ? 9 : -1;
}

// Guards the CoordSystem lookups below, which are reached only with an index inside this range.
bool ValidTarget(int system) {
    return system >= 0 && system <= CoordSysLast;
}

std::string NotRead() {
    return W1251(" Шейпът в географски координати не е прочетен.");
}

} // namespace

Status CheckShpConversion(const tafile& doc, const tshpbox& box) {
    const int target = doc.CoordSystem;
    if (!ValidTarget(target)) return Status(1, W1251("Моля въведете координатна система на *.а файла."));
    const std::string targetName = CoordSystem(target).longName;
    const double latitude = (box.Ymin + box.Ymax) / 2;
    const int first = UtmZoneOfLongitude(box.Xmin), last = UtmZoneOfLongitude(box.Xmax);
    // A box from 23.5 to 24.5 degrees touches zones 34 and 35, so both are tried; the first zone
    // that fails decides the message.
    for (int zone = first; zone <= last; ++zone) {
        const int utm = UtmSystemOfZone(zone);
        if (utm < 0)
            return Status(1, W1251("Няма преобразуване от UTM зона ") + std::to_string(zone) + W1251(" в ") +
                                 targetName +
                                 W1251(": програмата преобразува географски координати само през UTM "
                                       "зони 34 и 35.") +
                                 NotRead());
        // A point of the zone inside the box converts, or the conversion (or a link of its
        // chain) is missing.
        const double west = -186.0 + 6.0 * zone, east = west + 6.0;
        // The zone's middle meridian is pulled into the box: for 23.5 to 24.5, zone 34 (18 to 24)
        // is tried at 23.5 and zone 35 (24 to 30) at 24.5.
        const double longitude = std::clamp((west + east) / 2, std::max(west, box.Xmin), std::min(east, box.Xmax));
        const UtmPoint u = GeoToUtm(Ellipsoids()[EllWgs84], longitude, latitude, 0.9996L);
        double n = 0, e = 0;
        if (!CoordTransform(utm, target).Transform(u.northing, u.easting, n, e))
            return Status(1, W1251("Няма преобразуване от ") + CoordSystem(utm).longName + W1251(" в ") + targetName +
                                 "." + NotRead());
    }
    return {};
}

Status ShpPointNotConverted(const tafile& doc, double longitude, double latitude) {
    const int target = doc.CoordSystem;
    // An invalid target leaves the name empty, so the message can still be built.
    const std::string targetName = ValidTarget(target) ? CoordSystem(target).longName : std::string();
    return Status(1, W1251("Точката ") + DoubleToStrW(longitude, 1, 6) + " " + DoubleToStrW(latitude, 1, 6) +
                         W1251(" (географски координати) не може да бъде преобразувана в ") + targetName +
                         W1251("; записите след нея не са прочетени."));
}

} // namespace qm
