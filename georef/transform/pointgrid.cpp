/*
 * Reads coordinate cells as plain numbers or as degree angles, keeps the points as rows of text
 * under a header in row 0, and fills the new columns from the old ones. ConvertPoints takes its
 * route row by row: a degree sign in old X sends the point through UTM on WGS84, other rows use
 * the record of Source and Target. Results go back into the grid as text, so a later CopyNewToOld
 * passes on the rounded values, not the computed ones. It has to follow a conversion, because it
 * also declares the old columns to be in the target system.
 */
#include "georef/transform/pointgrid.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "geo/dms.h"
#include "geo/ellipsoid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

// UtmToGeo's results are multiplied by this before FormatDms, which is given radians.
constexpr double kDegToRad = std::numbers::pi / 180;

// The UTM system of a zone: 8 for 34, 9 for 35; -1 for any other zone.
int UtmSystemOfZone(int zone) {
    return zone == 34 ? 8 : zone == 35 ? 9 : CoordSysUndefined;
}

std::string Metres(double value) {
    return DoubleToStrW(value, 13, 3);
}

} // namespace

bool HasDegreeSign(std::string_view text) {
    return text.find('\xB0') != std::string_view::npos;
}

// The whole trimmed text must be a number: "12.5" passes, "12.5m" fails, though value may already
// be changed then, so test the result first.
bool ParseNumberCell(std::string_view text, double& value) {
    text = Trim(text);
    if (text.empty()) return false;
    // from_chars accepts a leading minus but no plus.
    if (text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan"; isfinite turns them away.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value);
}

bool ParseAngleCell(std::string_view text, double& degrees) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    // Text without a leading digit, such as "-" or "abc", is refused before DmsToDeg sees it; a
    // leading plus is refused too.
    if (t.empty() || !IsDigit(t.front())) return false;
    degrees = DmsToDeg(text);
    return std::isfinite(degrees);
}

tpointgrid::tpointgrid() {
    rows_.resize(2);
    SetHeader();
}

void tpointgrid::SetRowCount(int32_t rows) {
    // At least one row stays, so the header survives a count of 0 or less.
    rows_.resize(static_cast<size_t>(std::max(rows, 1)));
}

void tpointgrid::SetHeader() {
    static const std::array<std::string, ColCount> header = {W1251("пор.номер"), W1251("Номер"),  W1251("Стар X"),
                                                             W1251("Стар Y"),    W1251(" Нов X"), W1251(" Нов Y"),
                                                             W1251(" Коментар")};
    rows_.at(0) = header;
}

void tpointgrid::SwapOldXY() {
    for (size_t r = 1; r < rows_.size(); ++r)
        std::swap(rows_[r][pcOldX], rows_[r][pcOldY]);
}

void tpointgrid::AddRow() {
    rows_.emplace_back();
}

void tpointgrid::CopyNewToOld() {
    for (size_t r = 1; r < rows_.size(); ++r) {
        rows_[r][pcOldX] = rows_[r][pcNewX];
        rows_[r][pcOldY] = rows_[r][pcNewY];
    }
}

const tcoordtrans& tpointlist::Record() const {
    return CoordTransform(Source, Target);
}

bool tpointlist::CanConvertDocument() const {
    return Record().Defined();
}

bool tpointlist::CanConvertPoints() const {
    // With equal systems no record is needed: ConvertPoints takes the numbers unchanged and turns
    // them into degrees.
    return Record().Defined() || (Source == Target && GeoOutput());
}

void tpointlist::CopyNewToOld() {
    Grid.CopyNewToOld();
    Source = Target;
}

void tpointlist::ConvertPoints() {
    const bool g = GeoOutput();
    const tcoordtrans& chosen = Record();
    // New columns and comment of a projected point (northing, easting) of the target
    // system, converted from the input (inN, inE) with the record whose window is tested.
    auto finish = [&](int32_t row, double inN, double inE, double outN, double outE, const tcoordtrans& record) {
        Grid.SetCell(pcNewX, row, Metres(outN));
        Grid.SetCell(pcNewY, row, Metres(outE));
        std::string comment;
        using W = tcoordtrans::Window;
        // A point outside the window is still written; the comment just names the axes, "x y" when
        // both are out.
        if (inN < record.windowMin[W::WinSourceNorthing] || inN > record.windowMax[W::WinSourceNorthing])
            comment = "x ";
        if (inE < record.windowMin[W::WinSourceEasting] || inE > record.windowMax[W::WinSourceEasting]) comment += "y";
        const int zone = CoordZoneNumber(CoordSystem(Target));
        // With geographic output the zone number takes the place of the window note.
        if (comment.empty() || g)
            comment = std::to_string(zone);
        else
            comment += W1251(" извън областта");
        Grid.SetCell(pcComment, row, comment);
        if (!g) return;
        const GeoPoint geo = UtmToGeo(Ellipsoids()[EllWgs84], zone, outE, outN, 0.9996L);
        // The degrees overwrite the metres written above.
        Grid.SetCell(pcNewX, row, FormatDms(4, geo.latitude * kDegToRad));
        Grid.SetCell(pcNewY, row, FormatDms(4, geo.longitude * kDegToRad));
    };
    for (int32_t row = 1; row < Grid.RowCount(); ++row) {
        const std::string oldX = Grid.Cell(pcOldX, row), oldY = Grid.Cell(pcOldY, row);
        bool ok = true;
        if (HasDegreeSign(oldX)) {
            double lat = 0, lon = 0;
            ok = ParseAngleCell(oldX, lat) && ParseAngleCell(oldY, lon);
            if (ok) {
                const UtmPoint utm = GeoToUtm(Ellipsoids()[EllWgs84], lon, lat, 0.9996L);
                Grid.SetCell(pcNewX, row, Metres(utm.northing));
                Grid.SetCell(pcNewY, row, Metres(utm.easting));
                Grid.SetCell(pcComment, row, IntToStrW(utm.zone, 2));
                // A point in zone 35 gives system 9: with Target 9 its metres stay as they are,
                // with Target 8 the record from 9 to 8 is used.
                const int utmSystem = UtmSystemOfZone(utm.zone);
                if (utmSystem != Target) {
                    // A point left in UTM would later be written as if it were in the target
                    // system: without a conversion its new cells stay empty.
                    const tcoordtrans* record =
                        utmSystem == CoordSysUndefined ? nullptr : &CoordTransform(utmSystem, Target);
                    double n = 0, e = 0;
                    if (record && record->Defined() && record->Transform(utm.northing, utm.easting, n, e)) {
                        // The window tested is that of the UTM record, not of the chosen one,
                        // since the input here is the UTM point.
                        finish(row, utm.northing, utm.easting, n, e, *record);
                    } else {
                        Grid.SetCell(pcNewX, row, "");
                        Grid.SetCell(pcNewY, row, "");
                        // ok stays true here, so the error text below does not replace this
                        // reason.
                        Grid.SetCell(pcComment, row,
                                     W1251("зона ") + std::to_string(utm.zone) + W1251(": няма преобразуване"));
                    }
                }
            }
        } else {
            double northing = 0, easting = 0, n = 0, e = 0;
            ok = ParseNumberCell(oldX, northing) && ParseNumberCell(oldY, easting);
            if (ok) {
                if (Source != Target) {
                    ok = chosen.Transform(northing, easting, n, e);
                } else {
                    n = northing;
                    e = easting;
                }
            }
            if (ok) finish(row, northing, easting, n, e, chosen);
        }
        // An empty row ends here as well, because ParseNumberCell refuses empty text.
        if (!ok) Grid.SetCell(pcComment, row, W1251(" грешка"));
    }
}

} // namespace qm
