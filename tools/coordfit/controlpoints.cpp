/*
 * Reads tab-separated tables that give the same points in several coordinate systems and joins
 * them into one control set. The KK table leads: the others must have its row count and the same
 * point id in each row. KK coordinates are turned into latitude and longitude by the inverse conic
 * projection, and from these the two UTM positions are computed; one more system is a constant
 * shift of a tabulated one. Repeated points are set aside, and malformed input ends the read with
 * a std::runtime_error naming the place.
 */
#include "tools/coordfit/controlpoints.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace qm::coordfit {

namespace {

// Multiply by it to get radians, divide by it to get degrees.
constexpr double Deg = std::numbers::pi / 180.0;

// GRS80 (BGS 2005) and WGS84: the same semi-major axis; their flattenings differ in the 12th
// digit, a tenth of a millimetre on the semi-minor axis, so one ellipsoid serves both.
constexpr double A = 6378137.0;
constexpr double F = 1 / 298.257222101;

// The cadastral Lambert projection "KK": conformal conic with two standard parallels. The false
// northing is the one its coordinates need (the tables' northings are 4.6..4.9 million metres).
struct Lambert {
    // Eccentricity, cone constant, scale of the radii, radius at the origin latitude, and central
    // meridian in radians. A parallel with T value t is drawn with radius aF * t^n.
    double e = 0, n = 0, aF = 0, rF = 0, lambdaF = 0;
    static constexpr double FalseEasting = 500000.0;
    static constexpr double FalseNorthing = 4725824.3591;

    // Radius of the parallel at phi as a fraction of the semi-major axis; 1 at the equator.
    static double M(double e, double phi) {
        return std::cos(phi) / std::sqrt(1 - e * e * std::sin(phi) * std::sin(phi));
    }
    // Falls from 1 at the equator to 0 at the north pole, so radii shrink northwards.
    static double T(double e, double phi) {
        const double s = e * std::sin(phi);
        return std::tan(std::numbers::pi / 4 - phi / 2) / std::pow((1 - s) / (1 + s), e / 2);
    }

    Lambert() {
        e = std::sqrt(F * (2 - F));
        const double phi1 = 42.0 * Deg, phi2 = 43.333333333333336 * Deg, phiF = 42.667875683333333 * Deg;
        lambdaF = 25.5 * Deg;
        const double m1 = M(e, phi1), m2 = M(e, phi2);
        const double t1 = T(e, phi1), t2 = T(e, phi2), tF = T(e, phiF);
        // Makes the scale true on both standard parallels; n comes out near 0.68, the sine of a
        // latitude between them. aF and rF depend on it, so it is computed first.
        n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
        aF = A * m1 / (n * std::pow(t1, n));
        rF = aF * std::pow(tF, n);
    }
};

const Lambert& Kk() {
    static const Lambert lambert;
    return lambert;
}

// An empty field between tabs is kept, but one after the last tab is not: "a\tb\t" gives two
// fields, and ReadTable then rejects the row as too short.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

// The whole text must be a finite number with a decimal point, whatever the locale. Empty text,
// "12,5", a trailing space and "inf" all throw, with where telling the place.
double Number(const std::string& text, const std::string& where) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        throw std::runtime_error(where + ": \"" + text + "\" is not a number");
    return value;
}

// The coordinates stay text because ReadControlSet compares them as written to find repeated
// points.
struct TableRow {
    std::string id;
    std::string northing, easting; // as written
};

std::vector<TableRow> ReadTable(const std::filesystem::path& file, const std::vector<std::string>& header) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<TableRow> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // With Windows line ends the last header field would otherwise read "easting\r" and fail
        // the comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fields = SplitTabs(line);
        const std::string where = file.filename().string() + ", line " + std::to_string(lineNo);
        if (lineNo == 1) {
            if (fields != header) throw std::runtime_error(where + ": unexpected header");
            continue;
        }
        // Blank lines give no row but still count in lineNo, so messages match the line seen in an
        // editor.
        if (line.empty()) continue;
        if (fields.size() < 3) throw std::runtime_error(where + ": fewer than three fields");
        rows.push_back({fields[0], fields[1], fields[2]});
    }
    return rows;
}

} // namespace

std::string TableFileName(int system) {
    static const char* const names[SystemCount] = {
        "BGS1970K3.tsv",
        "BGS1970K5.tsv",
        "BGS1970K7.tsv",
        "BGS1970K9.tsv",
        "BGS1950324.tsv",
        "BGS1950327.tsv",
        "BGS193024.tsv",
        "BGS193027.tsv",
        "",
        "",
        "",
    };
    // An empty name means the system has no table: 8, 9 and 10 are computed by ReadControlSet.
    // Numbers out of range get the same answer.
    return system >= 0 && system < SystemCount ? names[system] : "";
}

void KkToGeographic(double northing, double easting, double& latitude, double& longitude) {
    const Lambert& k = Kk();
    const double dE = easting - Lambert::FalseEasting;
    // Measured from the apex of the cone, which lies rF north of the origin; dE and dN are the two
    // legs of the radius r.
    const double dN = k.rF - (northing - Lambert::FalseNorthing);
    const double r = std::sqrt(dE * dE + dN * dN); // n > 0
    const double theta = std::atan2(dE, dN);
    const double t = std::pow(r / k.aF, 1 / k.n);
    // The latitude on a sphere is the first guess. Each pass below cuts the error by a factor of e
    // squared (about 0.007) or better, so the limit of 20 is far more than needed.
    double phi = std::numbers::pi / 2 - 2 * std::atan(t);
    for (int i = 0; i < 20; ++i) {
        const double s = k.e * std::sin(phi);
        const double next = std::numbers::pi / 2 - 2 * std::atan(t * std::pow((1 - s) / (1 + s), k.e / 2));
        const bool done = std::abs(next - phi) < 1e-14;
        phi = next;
        if (done) break;
    }
    latitude = phi / Deg;
    longitude = (theta / k.n + k.lambdaF) / Deg;
}

// Inverse of KkToGeographic. At the origin latitude on 25.5 E, r equals rF and theta is 0, which
// gives the false northing and false easting exactly.
GridXY GeographicToKk(double latitude, double longitude) {
    const Lambert& k = Kk();
    const double r = k.aF * std::pow(Lambert::T(k.e, latitude * Deg), k.n);
    const double theta = k.n * (longitude * Deg - k.lambdaF);
    return {Lambert::FalseNorthing + k.rF - r * std::cos(theta), Lambert::FalseEasting + r * std::sin(theta)};
}

// Transverse Mercator by a series to the sixth power of the third flattening n. The central
// meridian is 6 * zone - 183, so 21 E for zone 34 and 27 E for zone 35. No false northing is
// added, as suits the northern hemisphere.
GridXY ExactUtm(int zone, double latitude, double longitude) {
    const double n = F / (2 - F);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    const double rectifying = A / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    const double alpha[6] = {
        n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
        61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
        49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
        34729 * n5 / 80640 - 3418889 * n6 / 1995840,
        212378941 * n6 / 319334400,
    };
    const double e = std::sqrt(F * (2 - F));
    const double phi = latitude * Deg;
    const double lambda = (longitude - (6.0 * zone - 183)) * Deg;
    // Tangent of the conformal latitude.
    const double tau = std::sinh(std::atanh(std::sin(phi)) - e * std::atanh(e * std::sin(phi)));
    const double xi = std::atan2(tau, std::cos(lambda));
    const double eta = std::asinh(std::sin(lambda) / std::hypot(tau, std::cos(lambda)));
    // The corrections are all taken at the starting xi and eta; feeding the running x and y back
    // in would give a different, wrong sum.
    double x = xi, y = eta;
    for (int j = 1; j <= 6; ++j) {
        x += alpha[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
        y += alpha[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    }
    constexpr double k0 = 0.9996;
    return {k0 * rectifying * x, 500000.0 + k0 * rectifying * y};
}

ControlSet ReadControlSet(const std::filesystem::path& folder,
                          const std::optional<std::filesystem::path>& regionsFile) {
    const std::vector<std::string> header = {"point", "northing", "easting"};
    const std::vector<TableRow> kk = ReadTable(folder / "BGS2005KK.tsv", header);
    std::array<std::vector<TableRow>, SystemCount> tables;
    for (int s = 0; s < SystemCount; ++s) {
        // Systems without a file keep an empty table, which the loop over the points skips.
        if (TableFileName(s).empty()) continue;
        tables[s] = ReadTable(folder / TableFileName(s), header);
        if (tables[s].size() != kk.size())
            throw std::runtime_error(TableFileName(s) + ": " + std::to_string(tables[s].size()) + " rows, KK has " +
                                     std::to_string(kk.size()));
    }

    std::map<std::string, int> zones;
    if (regionsFile) {
        for (const TableRow& r : ReadTable(*regionsFile, {"point", "zone1970", "half_at_24E", "side_1930"})) {
            // ReadTable names its columns for coordinates; in the regions file the second one
            // holds the zone, such as "K7", stored as 7.
            const std::string& z = r.northing;
            if (z.size() != 2 || z[0] != 'K' || (z[1] != '3' && z[1] != '5' && z[1] != '7' && z[1] != '9'))
                throw std::runtime_error(regionsFile->filename().string() + ": point " + r.id + ": zone \"" + z + "\"");
            zones[r.id] = z[1] - '0';
        }
    }

    ControlSet set;
    std::map<std::string, std::string> seen; // all coordinates as written -> first id
    for (size_t i = 0; i < kk.size(); ++i) {
        ControlPoint p;
        p.id = kk[i].id;
        p.row = static_cast<int>(i) + 1;
        // Rows 5, 10, 15 and so on. The number is the row in the KK table, so dropping a repeated
        // point doesn't change which others are held out.
        p.heldOut = p.row % 5 == 0;
        std::string key = kk[i].northing + " " + kk[i].easting;
        const std::string where = "point " + p.id + " (row " + std::to_string(p.row) + ")";
        for (int s = 0; s < SystemCount; ++s) {
            if (tables[s].empty()) continue;
            const TableRow& r = tables[s][i];
            if (r.id != p.id)
                throw std::runtime_error(TableFileName(s) + ": row " + std::to_string(p.row) + " is point " + r.id +
                                         ", KK has " + p.id);
            p.at[s] = {Number(r.northing, TableFileName(s) + ", " + where),
                       Number(r.easting, TableFileName(s) + ", " + where)};
            key += " " + r.northing + " " + r.easting;
        }
        // A point is dropped only if its text matches in every table; "100.0" and "100.00" count
        // as different. The first one stays, and the dropped id is listed with it.
        if (auto [it, fresh] = seen.emplace(key, p.id); !fresh) {
            set.dropped.push_back(p.id + " (= " + it->second + ")");
            continue;
        }
        p.kk = {Number(kk[i].northing, "BGS2005KK.tsv, " + where), Number(kk[i].easting, "BGS2005KK.tsv, " + where)};
        // Order matters: both UTM positions need this latitude and longitude, and system 10 needs
        // at[4] from the loop above.
        KkToGeographic(p.kk.northing, p.kk.easting, p.latitude, p.longitude);
        p.at[8] = ExactUtm(34, p.latitude, p.longitude);
        p.at[9] = ExactUtm(35, p.latitude, p.longitude);
        p.at[10] = {p.at[4].northing + SofiaShiftNorthing, p.at[4].easting + SofiaShiftEasting};
        // The 1930 system is a different datum on either side of its jump near 25.5 E: its
        // northings lie some 350 m south of the 1950 ones in the west and as far north in the east.
        const double jump = p.at[6].northing - p.at[4].northing;
        // A difference of -350 gives 'W' and 350 gives 'E'; from -200 to 200 the side is left open
        // as '?'.
        p.side1930 = jump < -200 ? 'W' : jump > 200 ? 'E' : '?';
        // Once a regions file is given, each point kept must be in it; without one, zone1970 is
        // left at its default.
        if (const auto z = zones.find(p.id); z != zones.end())
            p.zone1970 = z->second;
        else if (regionsFile)
            throw std::runtime_error(regionsFile->filename().string() + ": no region for point " + p.id);
        set.points.push_back(p);
    }
    return set;
}

} // namespace qm::coordfit
