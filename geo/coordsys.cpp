/*
 * Holds a fixed table of map coordinate systems and answers questions about it: which entry a
 * number means, which system a zone belongs to, whether a pair looks absolute, and how a system
 * appears in a file name. CoordSystems builds the table on first use, and CoordSystem is the
 * checked way into it. The lookups by kind, the range test and the file-name functions all go
 * through CoordSystem, so they depend on each entry standing at its number plus one. Apart from
 * that table no state is kept between calls.
 */
#include "geo/coordsys.h"

#include "core/codepage.h"
#include "geo/ellipsoid.h"

#include <cmath>
#include <stdexcept>

namespace qm {

namespace {

// The short name of system 7 in files written before it got its own.
constexpr const char* OldShortName1930Z9 = "1950Z9";

// Only the long name is converted to Windows-1251, since it holds Cyrillic; the short name and
// zone label are plain ASCII. A negative ellipsoid index means the system has no projection.
Tprojection Entry(int number, uint8_t kind, int zoneIndex, const char* longNameUtf8, const char* shortName,
                  long double k0, int ellipsoid, const char* zoneLabel, uint8_t mode, int zoneWidth) {
    Tprojection p;
    p.number = number;
    p.kind = kind;
    p.zoneIndex = zoneIndex;
    p.longName = W1251(longNameUtf8);
    p.shortName = shortName;
    p.k0 = k0;
    // Points into the shared ellipsoid table. tcoordtrans::Init compares these addresses, so two
    // systems convert through geographic coordinates only when they point at the same element.
    p.ellipsoid = ellipsoid < 0 ? nullptr : &Ellipsoids()[ellipsoid];
    p.zoneLabel = zoneLabel;
    p.mode = mode;
    p.zoneWidth = zoneWidth;
    return p;
}

// Folds only a to z, independent of locale. Bytes above ASCII, such as Windows-1251 Cyrillic
// letters, must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// First position of needle in text, ASCII letters compared without case; npos when absent.
size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return std::string::npos;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (EqualsIgnoringAsciiCase(text.substr(i, needle.size()), needle)) return i;
    return std::string::npos;
}

} // namespace

const CoordSysTable& CoordSystems() {
    static const CoordSysTable table = {
        Entry(-1, CoordKindUndefined, 0, "Недефинирана", "UNDEF", 0, -1, "", 0, 0),
        Entry(0, CoordKind1970, 0, "1970 зона K3", "1970K3", 0, -1, "K3", 0, 0),
        Entry(1, CoordKind1970, 1, "1970 зона K5", "1970K5", 0, -1, "K5", 0, 0),
        Entry(2, CoordKind1970, 2, "1970 зона K7", "1970K7", 0, -1, "K7", 0, 0),
        Entry(3, CoordKind1970, 3, "1970 зона K9", "1970K9", 0, -1, "K9", 0, 0),
        Entry(4, CoordKind1950, 0, "1950 24(3) зона 8 осн. меридиан 24", "1950Z8", 1.0L, EllKrassovsky, "8",
              ProjModeGaussKrueger, 3),
        Entry(5, CoordKind1950, 1, "1950 27(3) зона 9 осн. меридиан 27", "1950Z9", 1.0L, EllKrassovsky, "9",
              ProjModeGaussKrueger, 3),
        Entry(6, CoordKind1930, 0, "1930 24(3) зона 8 осн. меридиан 24", "1930Z8", 0.9999L, EllHayford, "8",
              ProjModeGaussKrueger, 3),
        // Its own short name: sharing "1950Z9" with system 5 would put both systems' files and
        // rasters under one suffix and folder.
        Entry(7, CoordKind1930, 1, "1930 27(3) зона 9 осн. меридиан 27", "1930Z9", 0.9999L, EllHayford, "9",
              ProjModeGaussKrueger, 3),
        Entry(8, CoordKindUtm, 0, "UTM 21(6) зона 34", "UTM34", 0.9996L, EllWgs84, "34", ProjModeUtm, 6),
        Entry(9, CoordKindUtm, 1, "UTM 27(6) зона 35", "UTM35", 0.9996L, EllWgs84, "35", ProjModeUtm, 6),
        Entry(10, CoordKindSofia, 0, "софийска", "SOFIA", 1.0L, -1, "8", 0, 0),
    };
    return table;
}

bool ValidCoordSys(int number) {
    return number >= CoordSysFirst && number <= CoordSysLast;
}

const Tprojection& CoordSystem(int number) {
    if (!ValidCoordSys(number))
        throw std::out_of_range(
            std::string("coordinate-system number ").append(std::to_string(number)).append(" outside -1..10"));
    // The undefined system, -1, sits at index 0 and system 10 at index 11.
    return CoordSystems()[number + 1];
}

// For the 1970 family these are ordinals 1 to 4, not the 3, 5, 7, 9 that Zone1970OfPoint returns.
// Kind 3 with zone index 1 gives 9.
int CoordZoneNumbers(int kind, int zoneIndex) {
    static constexpr int table[8][4] = {
        {1, 2, 3, 4}, {8, 9, 0, 0}, {34, 35, 0, 0}, {8, 9, 0, 0}, {34, 35, 0, 0}, {8, 0, 0, 0}, {}, {},
    };
    if (kind < 0 || kind >= 8 || zoneIndex < 0 || zoneIndex >= 4) return 0;
    return table[kind][zoneIndex];
}

int CoordZoneNumber(const Tprojection& sys) {
    return CoordZoneNumbers(sys.kind, sys.zoneIndex);
}

int FindCoordSys(int kind, int zoneIndex) {
    // Starts at 0, so the undefined entry is reported only as the result of finding nothing.
    for (int n = 0; n <= CoordSysLast; ++n) {
        const Tprojection& p = CoordSystem(n);
        if (p.kind == kind && p.zoneIndex == zoneIndex) return n;
    }
    return CoordSysUndefined;
}

int Zone1970OfPoint(double easting, double northing) {
    if (easting > 8000000 && easting < 9000000) {
        // The undecided band lies further south in the eastern part. Northing 4 660 000 gives 0 at
        // easting 8 500 000, but zone 3 at 8 600 000.
        if (easting < 8560000) {
            if (northing < 4650000) return 9;
            if (northing > 4690000) return 3;
        } else if (easting > 8560000) {
            if (northing < 4600000) return 9;
            if (northing > 4645000) return 3;
        }
        return 0;
    }
    if (easting > 9000000 && easting < 10000000) {
        if (northing < 4650000) return 5;
        if (northing > 4690000) return 7;
        return 0;
    }
    return 0;
}

// The 0 that Zone1970OfPoint returns for an undecided point falls to the default and becomes the
// undefined system, so its result can be passed straight in.
int CoordSys1970OfZone(int zone) {
    switch (zone) {
    case 3:
        return 0;
    case 5:
        return 1;
    case 7:
        return 2;
    case 9:
        return 3;
    default:
        return CoordSysUndefined;
    }
}

bool IsAbsolutePair(int system, double northing, double easting, double refNorthing, double refEasting) {
    // Without this check an infinite pair would pass the final test for values above 1 000 000.
    if (!std::isfinite(northing) || !std::isfinite(easting)) return false;
    // An invalid number is treated as the undefined system, because CoordSystem would throw for
    // it.
    const int kind = ValidCoordSys(system) ? int(CoordSystem(system).kind) : int(CoordKindUndefined);
    const bool northingInCountry = northing >= 4000000 && northing <= 5000000;
    switch (kind) {
    case CoordKind1970:
    case CoordKind1950:
    case CoordKind1930:
        return northingInCountry && easting >= 8000000 && easting <= 10000000;
    case CoordKindUtm:
        return northingInCountry && easting >= 100000 && easting <= 900000;
    default:
        break;
    }
    // Offsets and absolute values of these systems take the same ranges.
    if (refNorthing != 0 || refEasting != 0)
        return std::hypot(northing - refNorthing, easting - refEasting) < std::hypot(northing, easting);
    // Reached only when both reference values are 0; a single nonzero one already counts as a
    // reference point.
    return northing > 1000000 && easting > 1000000;
}

std::vector<std::string> CoordSysShortNamesOnRead(int number) {
    if (!ValidCoordSys(number)) return {};
    std::vector<std::string> names{CoordSystem(number).shortName};
    // The old name is for reading only and comes second, so the current name is tried first.
    if (number == 7) names.emplace_back(OldShortName1930Z9);
    return names;
}

bool SetFileNameCoordSys(std::string& fileName, int oldSystem, int newSystem) {
    if (!ValidCoordSys(newSystem)) return false;

    const size_t slash = fileName.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = fileName.rfind('.');
    // A dot inside the folder part is no extension: in "maps.v2/plan" the dot precedes the name,
    // so the extension is left empty.
    if (dot == std::string::npos || dot < nameStart) dot = fileName.size();

    const std::string folder = fileName.substr(0, nameStart);
    std::string bare = fileName.substr(nameStart, dot - nameStart);
    const std::string extension = fileName.substr(dot);

    if (ValidCoordSys(oldSystem)) {
        // Removes the first match of the first name found, ignoring case and wherever it stands in
        // the bare name. From system 7 to 8, "a/plan_1930z9.zem" becomes "a/plan_UTM34.zem".
        for (const std::string& name : CoordSysShortNamesOnRead(oldSystem)) {
            const size_t at = FindIgnoringAsciiCase(bare, "_" + name);
            if (at == std::string::npos) continue;
            // The extra character is the underscore before the name.
            bare.erase(at, name.size() + 1);
            break;
        }
    }
    fileName = folder + bare + "_" + CoordSystem(newSystem).shortName + extension;
    return true;
}

} // namespace qm
