// The fixed parts of the ZEM exchange file shared by its writer and its reader: the
// versions, the table kinds with their names, and for every table the fields in the order
// the writer defines them, with the F line it writes and the definition (type letter,
// width, decimals) the reader expects.
//
// Field names and F lines are ASCII. Versions are numbers: 200, 210, 211, and 100 for a
// file read without a header.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::zem {

inline constexpr int VersionNoHeader = 100;
inline constexpr int Version200 = 200;
inline constexpr int Version210 = 210;
inline constexpr int Version211 = 211;

// Table kinds, as the error rows number them.
enum ttablekind : int {
    TableNone = 0,
    TableImoti = 1,
    TableSections = 2,
    TablePodotdeli = 3,
    TablePodotdeli1 = 4,
    TableWoodtype = 5,
    TableComposite = 6,
};

// "IMOTI", ... "COMPOSITE"; empty for another kind.
std::string_view TableName(int kind);
// The kind of a table name (exact, upper case); TableNone for a name the reader does not know.
int TableKindOf(std::string_view name);
// The TABLE line the writer writes: "TABLE PODOTDELI ", "TABLE SECTIONS", ...
std::string_view TableLine(int kind);

// One field: its name, the F line the writer writes (empty for a table it never writes),
// and the definition the reader expects.
struct tzemfielddef {
    std::string_view name;
    std::string_view fline;
    char type = 'S';
    int width = 0;
    int decimals = 0;
};

// The fields of a table as a file of that version defines them, in order: what the writer
// writes and what the reader expects (PODOTDELI changes widths with the version, PODOTDELI1
// has 62 fields below 2.11 and 67 from 2.11).
std::span<const tzemfielddef> TableFields(int kind, int version);

// Field numbers (1-based) of the tables, as the error rows and the messages number them.
namespace podotdeli {
enum : int {
    IDENT = 1,
    DL,
    OTDEL,
    PODOTDEL,
    VT,
    VIDGORA,
    VIDPOD,
    PROIZHOD,
    PREDNA,
    DVID,
    WASR,
    WISO,
    DIAM,
    ZAPAS,
    DOCAREA
};
}
namespace sections {
enum : int { DL = 1, COD, NAME };
}
namespace podotdeli1 {
enum : int {
    DL = 1,
    OTDEL,
    PODOTDEL,
    EKATTE,
    STLIST,
    SECTION,
    FIRE,
    SECSECT,
    SOBST,
    SKLAS,
    OBLAST,
    SUBBAND,
    NADMVIS,
    FRONTAGE,
    RELIEF,
    MESTO,
    SLOPE,
    STRUCTURE,
    STATE,
    STALK,
    SCHEME,
    SOIL,
    COMPOSIT,
    STONY,
    DENSITY,
    DEPTH,
    HUMIDITY,
    EROSION,
    EROSION1,
    EXPLAN1,
    EROSION2,
    EXPLAN2,
    ROCK,
    RICHES,
    NELESO,
    CARNAGE,
    CARYEAR,
    CARNAGE1, // .. CARNAGE9 = 46
    NASOKA = 47,
    PCP1,
    PCPAREA1,
    PCP2,
    PCPAREA2,
    MERGE,
    SCHEMEL,
    PURPOSE,
    GRAZING,
    PURPOSE1, // .. PURPOSE7 = 62
    N2KHABIT = 63,
    N2KBIRDS,
    HABITAT,
    ZONAN2KH,
    ZONAN2KB,
};
}
namespace woodtype {
enum : int {
    DL = 1,
    OTDEL,
    PODOTDEL,
    NUMBER,
    TYPE,
    STAGE,
    PART,
    ORIGIN,
    AGE,
    FULLNESS,
    HEIGHT,
    BONITET,
    DIAMETER,
    HOARD,
    HOARDH,
    HOARDM,
    HOARDK,
    USAGE,
    USAGEK,
    DAMRANGE,
    DAMAGE,
};
}
namespace composite {
enum : int { DL = 1, OTDEL, PODOTDEL, NUMBER, TYPE, PART, BONITET, AREA, SCHEMEL };
}
namespace imoti {
enum : int { IDENT = 1, IDENTM, IDENTI, IDENTN, VIDT, NTP, VIDS, NULIC, ADDRNUM, NOMER1, DOCAREA };
}

// The sign type of a point record's code 0..28 (the reader's fixed table).
inline constexpr std::array<int, 29> PointSignTypes = {0, 1, 2, 9, 4, 9, 9, 9, 3, 5,  8, 8, 8,  8, 9,
                                                       9, 6, 9, 7, 9, 8, 9, 9, 9, 10, 9, 9, 12, 9};
// Sign types 0..12 are written as point records, higher ones as oriented signs.
inline constexpr int LastPointSignType = 12;

// Codes with a fixed meaning.
inline constexpr int CodeCompartmentLabel = 503; // text: a compartment's number
inline constexpr int CodeFractionBar = 174;      // line: the bar of a fraction label
inline constexpr int CodeDoubleRoad30 = 535;     // line of type 30 drawn as a double road
inline constexpr int CodeDoubleRoad33 = 536;     // line of type 33 drawn as a double road
inline constexpr int CodeHiddenLine = 175;       // line read as invisible
inline constexpr int CodeLineType70 = 146;       // line always read as type 70
inline constexpr int DefaultLineType = 70;
inline constexpr int DefaultSignType = 2;
inline constexpr int DefaultTextType = 2;
inline constexpr int64_t OuterContourNumber = 999000000;
// Point numbers of the L records: 28000000 + the point's number in the document.
inline constexpr int32_t PointNumberBase = 28000000;

} // namespace qm::zem
