// Which coordinate system a pair of coordinates read from a file (a survey point, a control
// point) belongs to, for a map of a known system: its own, another system the program knows
// (then converted when a conversion exists), or none (offsets from the map's reference point).
//
// Coordinates are absolute metres in geodetic order, northing first. The 1970, 1950 and 1930
// zones share the zone prefixes of their eastings and overlap over most of the country, so a
// pair alone rarely tells them apart; where the map's content lies does: each reading of the
// pair is put into the map's system, and a reading is taken only when it lands on the map's
// content. Where two readings land there (the 1950 and 1930 zones lie some 360 m apart), or
// the map has no content to tell by, the user is asked.
#pragma once

#include "geo/ellipsoid.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The systems whose coordinates take the pair, most likely first: those in whose own area it
// lies (a 1970 zone's own zone, the half of the country a 3-degree zone serves, west or east
// of 25.5 E, and a UTM zone's, west or east of 24 E), then those whose values over the whole
// country take it; each group in the order: the 1970 zone Zone1970OfPoint names, the other
// 1970 zones, the 1950 and 1930 zones, UTM 35 and 34. Areas are those of the public control
// points with 20 km around. The Sofia and the undefined systems take none: their values are
// those of offsets.
std::vector<int> SystemsOfPair(double northing, double easting);

// Where a map's content lies, absolute metres in its own system; unknown for an empty map.
struct tmaparea {
    bool known = false;
    double minNorthing = 0, maxNorthing = 0, minEasting = 0, maxEasting = 0;
    // Metres from the area to the point (0 inside it).
    double DistanceTo(double northing, double easting) const;
};

// How far off the map's content a reading may land and still be taken: a point just past the
// edge of the mapped stands is the map's, while a reading in a wrong zone lands twenty and
// more kilometres away.
inline constexpr double PairMargin = 2000;
// A refused reading nearer the map than this is the one its refusal names first: values
// meant for the map lie a few kilometres out in the system they were meant in.
inline constexpr double PairNearMargin = 20000;

struct tpairreading {
    enum tkind {
        Offsets,   // the pair is an offset from the reference point
        Own,       // absolute in the map's system
        Converted, // absolute in system, converted into the map's system
        Refused,   // absolute in system, which has no conversion to the map's, or lands far off
        Ask,       // the user chooses among choices (SettlePair)
    };
    tkind kind = Offsets;
    int system = -1;             // Own: the map's; Converted: the system converted from; Refused: the
                                 // system the pair most likely is in: of those that convert, the
                                 // map's own where it is the likeliest, else the one whose reading
                                 // lies nearest the map when that is within PairNearMargin, else
                                 // the one its ranges name first
    int also = -1;               // Refused: a second system whose reading lands on the map as well
    int beside = -1;             // Refused (far, converting): the other of those two, when it is
                                 // another system
    double besideDistance = 0;   // Refused: metres from the map of the reading in beside
    double northing = 0;         // Own, Converted: the pair in the map's system
    double easting = 0;          //
    double distance = 0;         // Refused: metres from the map of the reading in system (of a set, the
                                 // median point's); 0 when it lands there (or the map has no content),
                                 // or system has no conversion
    std::vector<int> candidates; // Ask: the systems the pair may be in, most likely first
    std::vector<int> choices;    // Ask: those of them that convert into the map's system
    bool unchecked = false;      // Ask: the map has no content to check the readings against
    bool declined = false;       // Refused: the user chose none of an Ask's choices, or did not take
                                 // a far reading all the same
    bool Absolute() const { return kind == Own || kind == Converted; }
};

// The reading of a pair for a map of mapSystem with the reference point (refNorthing,
// refEasting) and its content in area. A map of the undefined system reads as IsAbsolutePair
// says. Otherwise the readings are the map's own (IsAbsolutePair) and those of SystemsOfPair.
// With the area known: the one reading that lands on it (within PairMargin) is taken; when
// several that convert land there, or one lands beside a system without conversion that
// lands too, the user is asked; a pair none of whose convertible readings lands is refused,
// naming the system whose reading lands without a conversion, or else the map's own where
// it is the most likely, or else the one whose converted reading lies nearest the map, within
// PairNearMargin, or the most likely one (each beside the other when they differ). With no
// area: the map's own reading when the pair lies in the own area of the map's system (or of
// none), else the user is asked.
tpairreading ReadPair(int mapSystem, double northing, double easting, double refNorthing, double refEasting,
                      const tmaparea& area);

// The reading of a set of pairs of one file (control points around a map), all in one system:
// the first pair tells offsets from absolute values and the systems that may hold them, as in
// ReadPair; a reading lands when at least half of the set lands on the map's content (within
// PairMargin), or when three or more of its points surround the content (their box holds
// it, within PairMargin), so that a first point a few kilometres out does not decide for
// the set.
tpairreading ReadPairs(int mapSystem, std::span<const GridPoint> pairs, double refNorthing, double refEasting,
                       const tmaparea& area);

// The pair taken as absolute in system: Own when that is the map's system, Converted when it
// converts, else Refused.
tpairreading ReadPairAs(int system, int mapSystem, double northing, double easting);

// Asks the user: the question, the answers (Windows-1251) and the one preselected; the index of
// the answer chosen, -1 when none.
using tpairask =
    std::function<int(std::string_view question, const std::vector<std::string>& answers, int preselected)>;

// A reading of kind Ask settled by the user: the question names the systems (after the
// subject, "Координатите на ред 3"), the answers are the choices' long names and "Отказ"; the
// pair is read in the system chosen (ReadPairAs), Refused and declined when none is chosen or
// there is nobody to ask. A reading refused for landing far from the map (its system converts)
// is put to the user as its refusal and "Да бъдат ли приети въпреки това?" ("Да", "Не"
// preselected): "Да" reads the pair in that system, anything else declines. Any other reading
// comes back as it is (a far one too when there is nobody to ask).
tpairreading SettlePair(const tpairreading& reading, int mapSystem, double northing, double easting,
                        std::string_view subject, const tpairask& ask);

// The question of an Ask (see SettlePair); Windows-1251.
std::string AskPairText(std::string_view subject, const tpairreading& reading, int mapSystem);

// Why a pair was refused, after the subject ("Координатите на ред 3"; Windows-1251), naming
// the system the pair looks like and the map's; Windows-1251. Empty for a declined question.
std::string RefusedPairText(std::string_view subject, const tpairreading& reading, int mapSystem);

// The pair (northing, easting) of system `from` in system `to`: false, unchanged, when there is
// no conversion (the same system converts to itself).
bool ConvertPair(int from, int to, double& northing, double& easting);

} // namespace qm
