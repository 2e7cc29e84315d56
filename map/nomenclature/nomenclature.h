// The nomenclature of types: how every kind of map element looks. A map element carries only
// a type number; its colours, pens, thickness, dash sizes, font and symbol come from the
// entry of that number in one of seven tables (line, text, sign, fraction-label, fill,
// survey-point and photo types), held for the whole run in Nom(). Drawing code reads the
// entries in place by type number and never copies them.
//
// Sizes: the base sizes (Width, Dash, Height, Size, ...) are millimetres on the printed
// map; the Scaled... sizes are metres on the ground at the current map scale (base size ×
// scale / 1000), kept by SetNomenclatureScale.
//
// Names and other texts are Windows-1251 bytes. Colours are 0x00BBGGRR.
//
// Main thread only: the tables are written by the nomenclature reader, the settings dialog
// and SetNomenclatureScale while nothing draws.
#pragma once

#include "core/scalerange.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// Table sizes; they are the type-number limits of the whole system.
inline constexpr int LineTypeCount = 256;  // 0..255
inline constexpr int TextTypeCount = 251;  // 0..250
inline constexpr int UzTypeCount = 1511;   // 0..1510
inline constexpr int DrobTypeCount = 11;   // 0..10
inline constexpr int FillTypeCount = 11;   // 0..10
inline constexpr int PntTypeCount = 53;    // 0..52
inline constexpr int PhotoTypeCount = 11;  // 0..10
inline constexpr int PenTableCount = 1001; // pens 0..1000

// Sign and text types of the shipped nomenclature that the survey-point kinds use by default.
inline constexpr uint16_t PntSymbolBoundary = 1;      // boundary stone
inline constexpr uint16_t PntSymbolBoundaryPost = 2;  // boundary post
inline constexpr uint16_t PntSymbolTriangulation = 3; // triangulation point
inline constexpr uint16_t PntSymbolBenchmark = 5;     // levelling benchmark
inline constexpr uint16_t PntSymbolTraverse = 6;      // traverse point
inline constexpr uint16_t PntSymbolTreeMark = 8;      // boundary mark on a tree
inline constexpr uint16_t PntSymbolFundStone = 9;     // forest-fund boundary stone
inline constexpr uint16_t PntSymbolSatellite = 10;    // satellite-measured point
inline constexpr uint16_t PntSymbolDetail = 11;       // survey pin
inline constexpr uint16_t PntSymbolControl = 14;      // control point
inline constexpr uint16_t PntSymbolHeight = 141;      // dot of a spot height
inline constexpr uint8_t PntNumberTextType = 4;
inline constexpr uint8_t PntHeightTextType = 5;

// The common part of every type entry. A freshly allocated table is zero-filled; Init and
// InitNumbered construct an entry in place.
struct tnomtype {
    std::string Name;             // "nnn text": the number right-aligned in 3 columns, a blank, the name
    uint8_t Flag = 0;             // 0; for survey-point kinds the layout flag of the point labels
    uint32_t Color = 0;           // screen colour
    int32_t Pen = 0;              // plotter pen 0..1000 (index into PenTable)
    uint16_t Levels = 0;          // level mask; 0xFFFF (all levels) after construction
    uint32_t PlotColor = 0;       // colour of plotter and printer output
    int32_t ZemCode = 0;          // code of the type in the exchange formats; 0 = none
    float Width = 0;              // line thickness, mm on the map
    float ScaledWidth = 0;        // Width × scale / 1000, metres
    tscalerange ScaleRange{0, 0}; // scale indexes at which elements of the type are shown
    uint8_t Shown = 0;            // 1 = shown
    uint8_t Kind = 0;             // line style code, symbol character or fraction kind

    // Name, colours and thickness as given; pen 0, no ZEM code, shown, all levels, flag 0,
    // the scale range given to new map objects.
    void Init(std::string name, uint32_t colour, uint32_t plotColour, float width);
    // Name = the number right-aligned in 4 columns; colour 0, pen 1, plotter colour 0, no ZEM
    // code, thickness 0.1; shown, all levels, flag 0, the scale range of new map objects.
    void InitNumbered(int number);
};

// Line types. The meaning of the sizes for each style code is the line painters' business.
struct tlinetype : tnomtype {
    uint8_t AreaFlag = 0; // 0/1: the line bounds areas
    float Dash = 0;       // base sizes, mm on the map
    float Interval = 0;
    float Distance = 0;
    float Size4 = 0; // only older nomenclature files set it
    float ScaledDash = 0;
    float ScaledInterval = 0;
    float ScaledDistance = 0;
    float ScaledSize4 = 0;
    int32_t Points = 0;   // count N of the pattern
    int32_t Cross = 0;    // count M (cross strokes)
    uint8_t Pen2 = 0;     // pen of the second stroke of double lines
    float Width2 = 0;     // thickness of the second stroke, mm
    int32_t Reserved = 0; // not used
};

// The text-style record of a text type (and of a text of type 0, which owns one privately).
struct ttextstyle {
    float Slant = 0;           // radians; pi/2 = upright characters
    float StyleAngle = 0;      // radians
    float CharWidth = 0;       // base character width, mm
    float ScaledCharWidth = 0; // metres
    float Height = 0;          // base character height, mm
    float ScaledHeight = 0;    // metres
    uint32_t StyleColor = 0;   // the colour the text is drawn in
    uint32_t StylePlotColor = 0;
    uint8_t StylePen = 0;
    uint8_t FontNo = 0;    // stroked text font 1..4
    uint8_t StyleFlag = 0; // flag byte of the style
};

struct ttexttype : tnomtype, ttextstyle {};

// Conventional-sign types: Kind is the symbol character of the stroked symbol font FontNo
// (1..8); 0 or a blank means no symbol.
struct tuztype : tnomtype {
    float ScaledSize = 0; // metres
    float Size = 0;       // size factor
    int32_t FontNo = 0;
};

// Fraction-label types: Kind is the fraction kind.
struct tdrobtype : tnomtype {
    uint8_t NumTextType = 0; // text type of the numerator
    uint8_t DenTextType = 0; // text type of the denominator
    uint8_t BarLineType = 0; // line type of the bar
};

// Survey-point kinds. Flag is the layout flag of the stacked label (set: number over height).
struct tpnttype : tnomtype {
    uint16_t SymbolUzType = 0;  // sign type of the point symbol; 0 = none
    uint8_t NumberTextType = 0; // 0 = no number label
    uint8_t HeightTextType = 0; // 0 = no height label
    int32_t HeightDecimals = 0;
};

// Fill classes; also the legend classes of the thematic maps.
struct tmapclass : tnomtype {
    int32_t FillKind = 0; // 0 hatch, 1 cross-hatch, 2 solid fill
    float Spacing = 0;    // mm
    float HatchAngle = 0;
    int32_t Reserved = 0; // not used
    uint8_t FillFlag = 0;
    uint8_t FillStyleByte = 0;
    int32_t Percent = 0; // lightening percent, 100 = full colour
};

// A block of the forest thematic maps at the end of a nomenclature file: the map's number,
// the rest of its first line, and its classes by class number.
struct tnomthematicblock {
    int32_t Number = 0;
    std::string Title; // Windows-1251: what follows the number and its blank
    std::vector<std::pair<int32_t, tmapclass>> Classes;
};

// A pen of older nomenclature files: thickness and plotter colour.
struct tpenrec {
    float Width = 0.1f; // mm
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// A label switch of the forest map: caption (Windows-1251) and on/off.
struct tparamrec {
    std::string Caption;
    bool On = false;
};

// A drawing layer of cadastral data.
struct tlayer {
    std::string Code;        // two letters
    std::string Caption;     // Windows-1251
    std::string ItemCaption; // Windows-1251
    uint16_t LevelMask = 0;
    uint8_t Extra1 = 0;
    uint8_t Extra2 = 0;
    int32_t Extra3 = 0;
    std::string Second;
};

// The seven type tables and the pen table. Indexed by type number; the sizes never change.
struct tnomtables {
    std::vector<tlinetype> LineTypes;
    std::vector<ttexttype> TextTypes;
    std::vector<tuztype> UzTypes;
    std::vector<tdrobtype> DrobTypes;
    std::vector<tmapclass> FillTypes;
    std::vector<tpnttype> PntTypes;
    std::vector<tnomtype> PhotoTypes;
    std::vector<tpenrec> PenTable;

    // Every table allocated zero-filled at its size; pens at their default.
    tnomtables();
};

// The nomenclature and the settings kept with it. One instance for the program: Nom().
// The name of a type no nomenclature file named: its number in three columns and " няма име".
std::string UnnamedTypeName(int number);

struct tnomenclature : tnomtables {
    std::string CurNom; // path (UTF-8) of the current nomenclature file
    // The nomenclature installed with the program (UTF-8 path; empty when not known): the
    // exchange codes of the national classification a nomenclature read lacks come from it.
    std::string ShippedNom;
    std::string TempFolder; // path (UTF-8) with a trailing '/'
    bool IsWin9x = false;   // never on Linux
    std::array<tparamrec, 6> LabelsRec;
    std::array<tlayer, 6> Layers;
    float LabelSignSize = 28;       // 2.8 × scale / 1000, metres
    bool NomDefaultsPending = true; // until the first reading of a nomenclature file
    std::vector<std::string> CustomColors;
    // Writes the blocks of the forest thematic maps at the end of the nomenclature file, and
    // takes the blocks of a file that was read; set by the thematic maps at start-up, empty
    // until then.
    std::function<void(std::string& text)> ThematicNomWriter;
    std::function<void(const std::vector<tnomthematicblock>& blocks)> ThematicNomReader;

    // Settings kept with the nomenclature (most are keys of the main settings file).
    int32_t MaxUndo = 1000;
    uint8_t CurrentLayer = 127;
    bool UseWinFont = false;
    uint16_t CadLevels = 0xFFFF;
    int32_t SgradaLabelMode = 0;
    std::bitset<256> VisibleLineTypes; // all set
    bool ThinLines = false;
    bool ShowPodLinks = true;
    bool ShowStarLabels = true;
    bool PlotLeso = true;
    bool PlotTextSB = true;
    bool PlotTextSC = true;
    bool PlotUzSB = true;
    bool PlotUzSC = true;
    bool PlotDrobSB = true;
    bool PlotNet = true;
    bool PlotPoints = true;
    bool PlotLinesB = true;
    bool PlotLinesC = true;
    bool PlotEl = true;
    bool PlotLabel = false;
    bool PlotIsekNet = false;
    bool PlotThinLines = false;
    float Dopusk = 5.0f;       // snapping tolerance, metres
    float DopuskSame = 100.0f; // metres
    float MaxPodArea = 30.0f;  // hectares
    float MinCrossArea = 100.0f;
    uint32_t RedColor = 0xFF0000;
    uint32_t IndicatedColor = 0x00FF00;
    int32_t CurLineType = 2;
    int32_t ShowImotArea = 0;
    int32_t ShowImotOwners = 0;
    int32_t RegistryLabelMode = 0;
    int32_t ShowRegistryPoints = 0;
    int32_t ImotNumberMode = 0;
    std::bitset<256> ImotKindSet; // blank and "0"
    bool ShowPntHeights = true;
    bool ShowAllRegistryPoints = true;
    bool ShowCadContours = true;
    bool ShowPnts = true;
    bool ShowPntKind26 = true;
    int32_t CadLabelLength = 4;
    bool CadastreIsVisible = true;
    bool LesoIsVisible = true;
    bool RasterIsVisible = true;
    std::string PictureFolder; // path (UTF-8); set at start-up
    std::string ProjGridIndex = "god";
    int32_t BmpPpi = 300;

    // Tables allocated zero-filled, then every line, text, sign, fraction and photo type
    // numbered (InitNomDefaults); pens at their default; switches and layers at their start
    // values.
    tnomenclature();
};

// The one nomenclature of the program. Main thread only. Inline: a drawing asks for it a
// few times for each of its elements, millions in all.
inline tnomenclature& Nom() {
    static tnomenclature nomenclature;
    return nomenclature;
}
// Puts the nomenclature back to its state before the first reading (tests).
void ResetNomenclature();

// Numbers every line (0..255), text (0..250), sign (0..1510), fraction (0..10) and photo
// (0..10) type with InitNumbered and gives the survey-point kinds their defaults.
void InitNomDefaults(tnomtables& tables);
// The defaults a nomenclature file is read over: pens reset; every line, text, sign,
// fraction and fill type named "nnn няма име", colour 0, plotter colour 1, thickness 0.1,
// with the defaults of its record. Survey-point and photo types are left as they are.
void BuildNomDefaults(tnomtables& tables);
// The survey-point kinds at their working defaults: every kind shown on all levels in
// black with a symbol, a number label and a height label with two decimals (the sign and
// text types of the shipped nomenclature).
void InitPntTypeDefaults(tnomtables& tables);

// Sets Engine().CurrentScale and recomputes every scaled size: line and sign types, text
// types 1..250, fraction types 1..10 and LabelSignSize. Photo, survey-point and fill types
// and text type 0 are not scaled.
void SetNomenclatureScale(float scale);

// The colour of a classic colour number 0..15; any other value is returned unchanged.
uint32_t ColorFromIndex(uint32_t n);

// Pen n := thickness and colour; n outside 0..1000 is ignored.
void SetPen(int n, float width, uint8_t red, uint8_t green, uint8_t blue);
// Every pen to 0.1 mm, black.
void ResetPenTable();

// The six label switches as '0'/'1' characters in order, and back: character i sets
// switch i for as many characters as the text has (at most six); the rest stay.
std::string LabelsRecToString();
void LabelsRecFromString(std::string_view text);
// Key "labelsrec" of section "SYSTEM" of the ini file (path in UTF-8). Save reports whether
// the file could be written.
[[nodiscard]] bool SaveLabelsRec(const std::string& iniFileName);
void LoadLabelsRec(const std::string& iniFileName);

// The system's temporary folder with a trailing '/'.
std::string GetTempFolder();

// Start-up of this unit (the program's start-up is InitMapModel, map/forest/mapstartup.h):
// temporary folder, the program folder (resolved when not yet set), CurNom, the numbered
// defaults, then the nomenclature file of the program folder at scale 1:10000. A file that
// cannot be read leaves the defaults; the result says why.
[[nodiscard]] std::string InitNomenclatureUnit();

} // namespace qm
