// Fixed texts of the forest map file shared by its reader and writer: the parameter keys
// (MIK bytes), section terminators, the map-sheet zone names and version comparison.
#pragma once

#include <array>
#include <cmath>
#include <string_view>

namespace qm::forestmap {

// Parameter keys, MIK bytes, without their "=".
inline constexpr std::string_view KeyScale = "\x8C\x80\x99\x80\x81";                     // МАЩАБ
inline constexpr std::string_view KeySheet = "\x8A\xA0\xB0\xB2\xA5\xAD\x8B\xA8\xB1\xB2"; // КартенЛист
inline constexpr std::string_view KeyEnterprise =
    "\x83\xAE\xB0\xB1\xAA\xAE.\xB1\xB2\xAE\xAF\xA0\xAD\xB1\xB2\xA2\xAE";   // Горско.стопанство
inline constexpr std::string_view KeyZemFile = "ZEM \xB4\xA0\xA9\xAB";     // ZEM файл
inline constexpr std::string_view KeyZemFirm = "ZEM \xB4\xA8\xB0\xAC\xA0"; // ZEM фирма
inline constexpr std::string_view KeyZemDate = "ZEM \xA4\xA0\xB2\xA0";     // ZEM дата
inline constexpr std::string_view KeyZemProgram = "ZEM \xAF\xB0\xAE\xA3\xB0\xA0\xAC\xA0"; // ZEM програма
inline constexpr std::string_view KeyCoordSystem = "COORDSYSTEM";
inline constexpr std::string_view KeyBitmap = "BITMAP";
inline constexpr std::string_view KeyLastBox = "LASTBOX";

// The five map-sheet zone names, each with its trailing blank: 0 none, 1..4 the 1970
// zones 3, 5, 7, 9.
inline constexpr std::array<std::string_view, 5> SheetZoneNames = {"K-0 ", "K-3 ", "K-5 ", "K-7 ", "K-9 "};

inline constexpr std::string_view LinesEnd = "-1 1 1 3 0";
inline constexpr std::string_view TextTypeEnd = "-1 -1 1 1 1 1 1 1 1 ";
inline constexpr std::string_view PairEnd = "-1 -1 ";

// Highest type numbers of the sections.
inline constexpr int MaxLineType = 255;
inline constexpr int MaxTextType = 250;
inline constexpr int MaxUzType = 1510;
inline constexpr int MaxDrobType = 10;

// The largest coordinate the file holds: the single nearest to 1e30, so that a value kept
// as a single is written as a number that reads back.
inline constexpr double MaxCoordinate = double(1e30f);

// Whether a coordinate of a reference point can be kept by a document and written to its
// map file: a finite number within MaxCoordinate. Every way in (exchange files, dialogs)
// checks it, so that a map is never read whose save must be refused.
inline bool ValidReference(double v) {
    return std::fabs(v) <= MaxCoordinate;
}

// Versions are five characters ("V5.60") compared as strings.
inline bool VersionAtLeast(std::string_view version, std::string_view than) {
    return version >= than;
}

} // namespace qm::forestmap
