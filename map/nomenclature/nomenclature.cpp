/*
 * Fills the type tables behind Nom(), rescales them and keeps the settings stored beside them. Two
 * sets of defaults exist: InitNomDefaults gives plain numbered entries that serve until a
 * nomenclature file is read, and BuildNomDefaults gives the "no name" entries a file is read over.
 * Both overwrite entries in place and keep the table sizes, so a type number remains a valid
 * index. Base sizes are the source and scaled sizes are derived from them, so SetNomenclatureScale
 * has to run after base sizes change. InitNomenclatureUnit joins these steps at start-up.
 */
#include "map/nomenclature/nomenclature.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/numtext.h"
#include "core/programfolder.h"
#include "map/nomenclature/nomfile.h"

#include <filesystem>
#include <numbers>
#include <system_error>

namespace qm {

// Sets the common fields except Kind, and nothing of the derived records, so an entry that is
// being reused keeps its old Kind, dashes or fonts unless it is cleared first. ScaledWidth starts
// equal to Width, which is right only at 1:1000, where the factor is 1.
void tnomtype::Init(std::string name, uint32_t colour, uint32_t plotColour, float width) {
    Name = std::move(name);
    Flag = 0;
    Color = colour;
    Pen = 0;
    Levels = 0xFFFF;
    PlotColor = plotColour;
    ZemCode = 0;
    Width = width;
    ScaledWidth = width;
    ScaleRange = Engine().NewObjectScaleRange;
    Shown = 1;
}

void tnomtype::InitNumbered(int number) {
    Init(IntToStrW(number, 4), 0, 0, 0.1f);
    Pen = 1;
}

// The sized vector constructors value-initialise the entries, so Shown and Levels are 0 here, not
// the 1 and 0xFFFF that Init gives.
tnomtables::tnomtables()
    : LineTypes(LineTypeCount), TextTypes(TextTypeCount), UzTypes(UzTypeCount), DrobTypes(DrobTypeCount),
      FillTypes(FillTypeCount), PntTypes(PntTypeCount), PhotoTypes(PhotoTypeCount), PenTable(PenTableCount) {}

// Works on *this and must not call Nom(): the constructor also runs while the static inside Nom()
// is being initialised, and entering it again then is undefined behaviour.
tnomenclature::tnomenclature() {
    InitNomDefaults(*this);
    const char* const captions[6] = {"Вид територия", "Вид собственост",     "Вид гора",
                                     "Вид подотдел",  "Дървесен вид I етаж", "Дървесен вид II етаж"};
    // Only the first switch starts on, so LabelsRecToString yields "100000" for a fresh
    // nomenclature.
    for (int i = 0; i < 6; ++i)
        LabelsRec[i] = {W1251(captions[i]), i == 0};
    struct layerrow {
        const char* code;
        const char* caption;
        const char* item;
        uint16_t mask;
        const char* second;
    };
    const layerrow layers[6] = {{"KE", "Кадастър", "Имоти", 0x000E, ""},
                                {"RG", "Регулация", "парцели", 0x0070, ""},
                                {"PM", "Придаваеми места", "Пр.места", 0x000E, "о"},
                                {"PK", "Подземен кадастър", "под.кад", 0xFC00, ""},
                                {"SK", "Стар кадастър", "Имоти", 0x0100, ""},
                                {"LE", "Лесоустройство", "Подотдели", 0x0080, ""}};
    for (int i = 0; i < 6; ++i) {
        Layers[i].Code = layers[i].code;
        Layers[i].Caption = W1251(layers[i].caption);
        Layers[i].ItemCaption = W1251(layers[i].item);
        Layers[i].LevelMask = layers[i].mask;
        Layers[i].Second = W1251(layers[i].second);
    }
    VisibleLineTypes.set();
    // The set is indexed by character code, so these lines set bits 32 and 48.
    ImotKindSet.set(' ');
    ImotKindSet.set('0');
}

// Replaces everything, including the ThematicNomWriter and ThematicNomReader callbacks, which
// become empty. References to Nom() itself stay valid, but pointers or references to table entries
// do not, because the vectors take over new storage.
void ResetNomenclature() {
    Nom() = tnomenclature();
}

// Fill types are not touched, so in a new object they keep their zero-filled state with Shown 0
// until BuildNomDefaults runs.
void InitNomDefaults(tnomtables& tables) {
    for (int i = 0; i < LineTypeCount; ++i)
        tables.LineTypes[i].InitNumbered(i);
    for (int i = 0; i < TextTypeCount; ++i)
        tables.TextTypes[i].InitNumbered(i);
    for (int i = 0; i < UzTypeCount; ++i)
        tables.UzTypes[i].InitNumbered(i);
    for (int i = 0; i < DrobTypeCount; ++i)
        tables.DrobTypes[i].InitNumbered(i);
    for (int i = 0; i < PhotoTypeCount; ++i)
        tables.PhotoTypes[i].InitNumbered(i);
    InitPntTypeDefaults(tables);
}

std::string UnnamedTypeName(int number) {
    return IntToStrW(number, 3) + W1251(" няма име");
}

namespace {

// Every entry of a table constructed anew with its "no name" name, colour 0, plotter colour
// 1 and thickness 0.1, then given the defaults of its record.
template <typename T, typename F> void ResetEntries(std::vector<T>& entries, F recordDefaults) {
    for (size_t i = 0; i < entries.size(); ++i) {
        T& t = entries[i];
        // Init leaves Kind and the record's own fields alone; without this reset, values from an
        // earlier reading would survive in entries the next file omits.
        t = T{};
        t.Init(UnnamedTypeName(static_cast<int>(i)), 0, 1, 0.1f);
        recordDefaults(t);
    }
}

} // namespace

// Only base sizes are given here. Scaled fields such as ScaledHeight and ScaledSize are left at 0
// until SetNomenclatureScale computes them.
void BuildNomDefaults(tnomtables& tables) {
    for (tpenrec& pen : tables.PenTable)
        pen = tpenrec{};
    ResetEntries(tables.LineTypes, [](tlinetype& t) {
        t.Kind = 1;
        t.Pen2 = 1;
    });
    ResetEntries(tables.TextTypes, [](ttexttype& t) {
        t.CharWidth = 1.0f;
        t.Height = 1.0f;
        t.Slant = std::numbers::pi_v<float> / 2;
        t.StylePen = 1;
        t.FontNo = 1;
    });
    ResetEntries(tables.UzTypes, [](tuztype& t) {
        t.Size = 1.0f;
        t.FontNo = 1;
    });
    ResetEntries(tables.DrobTypes, [](tdrobtype& t) {
        t.NumTextType = 1;
        t.DenTextType = 1;
        t.BarLineType = 1;
    });
    ResetEntries(tables.FillTypes, [](tmapclass& t) {
        t.FillKind = 10;
        t.Spacing = 10.0f;
        t.FillStyleByte = 4;
        t.Percent = 100;
    });
}

void InitPntTypeDefaults(tnomtables& tables) {
    // The kinds the exchange formats and the cadastral labels tell apart; the rest are
    // numbered general points. Symbols are sign types of the survey-mark group of the
    // shipped nomenclature.
    struct kindrow {
        int kind;
        const char* name;
        uint16_t symbol;
    };
    static const kindrow named[] = {
        {0, "точка", PntSymbolDetail},
        {1, "точка от геодезическата основа", PntSymbolTriangulation},
        {2, "подробна точка", PntSymbolDetail},
        {3, "полигонова точка", PntSymbolTraverse},
        {4, "нивелачен репер", PntSymbolBenchmark},
        {5, "точка, измерена със спътник", PntSymbolSatellite},
        {6, "гранична точка", PntSymbolBoundary},
        {7, "граничен стълб", PntSymbolBoundaryPost},
        {8, "граничен знак на дърво", PntSymbolTreeMark},
        {9, "граничен камък на горски фонд", PntSymbolFundStone},
        {10, "контролна точка", PntSymbolControl},
        {26, "точка от регистъра", PntSymbolDetail},
        {31, "кота", PntSymbolHeight},
        {30, "определяща точка, означена с регламентиран знак", PntSymbolDetail},
        {32, "изходна точка за определяне на морската граница", PntSymbolTriangulation},
    };
    // The exchange codes of the kinds: 1 to 29 their own numbers; the two later codes of the
    // classification take the kinds named for them (31 is the spot heights' kind).
    const auto zemCode = [](int k) { return k >= 1 && k <= 30 ? k : k == 32 ? 31 : 0; };
    for (int k = 0; k < PntTypeCount; ++k) {
        tpnttype& t = tables.PntTypes[k];
        std::string name = W1251("точка вид ") + std::to_string(k);
        uint16_t symbol = PntSymbolDetail;
        if (k >= 40) {
            name = W1251("точка от държавната геодезическа мрежа, вид ") + std::to_string(k);
            symbol = PntSymbolTriangulation;
        }
        // Runs after the general names are chosen, so a matching row replaces both name and
        // symbol. The rows need not be in order of kind.
        for (const kindrow& row : named)
            if (row.kind == k) {
                name = W1251(row.name);
                symbol = row.symbol;
            }
        t = tpnttype{};
        t.Init(IntToStrW(k, 3) + " " + name, 0, 0, 0.1f);
        t.Pen = 1;
        t.Flag = 1; // number over height in the stacked label
        // Kind 30 gives code 30 and kind 32 gives 31, while kinds 0, 31 and those from 33 up give
        // 0, meaning no code.
        t.ZemCode = zemCode(k);
        t.SymbolUzType = symbol;
        t.NumberTextType = PntNumberTextType;
        t.HeightTextType = PntHeightTextType;
        t.HeightDecimals = 2;
    }
}

// Each scaled size is computed from its base size, never from the previous scaled one, so repeated
// calls do not accumulate. At scale 10000 the factor is 10: a 0.1 mm line becomes 1 m wide and
// LabelSignSize becomes 28.
void SetNomenclatureScale(float scale) {
    tnomenclature& nom = Nom();
    Engine().CurrentScale = scale;
    const float f = scale / 1000;
    for (tlinetype& t : nom.LineTypes) {
        t.ScaledDash = t.Dash * f;
        t.ScaledInterval = t.Interval * f;
        t.ScaledDistance = t.Distance * f;
        t.ScaledSize4 = t.Size4 * f;
        t.ScaledWidth = t.Width * f;
    }
    for (tuztype& t : nom.UzTypes) {
        t.ScaledSize = t.Size * f;
        t.ScaledWidth = t.Width * f;
    }
    // Starts at 1 because a text of type 0 carries its own style record.
    for (int i = 1; i < TextTypeCount; ++i) {
        ttexttype& t = nom.TextTypes[i];
        t.ScaledHeight = t.Height * f;
        t.ScaledCharWidth = t.CharWidth * f;
        t.ScaledWidth = t.Width * f;
    }
    for (int i = 1; i < DrobTypeCount; ++i)
        nom.DrobTypes[i].ScaledWidth = nom.DrobTypes[i].Width * f;
    nom.LabelSignSize = 2.8f * scale / 1000;
}

// Values below 16 are always taken as numbers, so 0 returns white (0xFFFFFF) and 15 returns black;
// a direct colour value of 0 cannot pass through unchanged.
uint32_t ColorFromIndex(uint32_t n) {
    static constexpr uint32_t colours[16] = {0xFFFFFF, 0xFF0000, 0x008000, 0xFFFF80, 0x0000FF, 0x8000FF,
                                             0x000080, 0x808080, 0x808080, 0xFF8000, 0x80FF00, 0xFFFF00,
                                             0x8000FF, 0xFF00FF, 0x00FFFF, 0x000000};
    return n < 16 ? colours[n] : n;
}

void SetPen(int n, float width, uint8_t red, uint8_t green, uint8_t blue) {
    if (n < 0 || n >= PenTableCount) return;
    Nom().PenTable[n] = {width, red, green, blue};
}

void ResetPenTable() {
    for (tpenrec& pen : Nom().PenTable)
        pen = tpenrec{};
}

std::string LabelsRecToString() {
    std::string text;
    for (const tparamrec& rec : Nom().LabelsRec)
        text += rec.On ? '1' : '0';
    return text;
}

// Any character other than '1' switches off. "01" turns switch 0 off and switch 1 on, and leaves
// switches 2 to 5 as they were.
void LabelsRecFromString(std::string_view text) {
    auto& recs = Nom().LabelsRec;
    for (size_t i = 0; i < text.size() && i < recs.size(); ++i)
        recs[i].On = text[i] == '1';
}

bool SaveLabelsRec(const std::string& iniFileName) {
    Status error;
    MemIniFile ini = MemIniFile::Open(iniFileName, &error);
    // Stops before anything is written, so a file that failed to open is not replaced by one
    // holding just this key.
    if (!error.ok()) return false;
    ini.WriteString("SYSTEM", "labelsrec", LabelsRecToString());
    return ini.UpdateFile().ok();
}

void LoadLabelsRec(const std::string& iniFileName) {
    const MemIniFile ini = MemIniFile::Open(iniFileName);
    // The current switches serve as the default value, so a missing key leaves them unchanged.
    LabelsRecFromString(ini.ReadString("SYSTEM", "labelsrec", LabelsRecToString()));
}

std::string GetTempFolder() {
    // The error_code overload reports failure without throwing, and "/tmp" is used then.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return FolderString(ec ? std::filesystem::path("/tmp") : folder);
}

std::string InitNomenclatureUnit() {
    tnomenclature& nom = Nom();
    nom.TempFolder = GetTempFolder();
    nom.IsWin9x = false;
    EngineContext& engine = Engine();
    // A folder set beforehand is kept. This must come before CurNom is built, since the file name
    // is simply appended and relies on the folder's trailing '/'.
    if (engine.ProgramFolder.empty()) engine.ProgramFolder = FolderString(ResolveProgramFolder(SystemEnv()));
    nom.CurNom = engine.ProgramFolder + DefaultNomFileName;
    // Has to precede the load, because numbering the types afterwards would overwrite names,
    // colours and widths read from the file.
    InitNomDefaults(nom);
    const tnomreadresult result = LoadDefaultNomenclature();
    nom.CustomColors.clear();
    return result.Message;
}

} // namespace qm
