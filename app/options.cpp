/*
 * Carries the option values between the live settings (nomenclature, engine context, shell) and a
 * plain struct of texts and flags. ReadOptionValues fills the struct; ApplyOptionValues has the
 * numbers checked before its first write, then stores field by field, so a refused text leaves the
 * settings untouched. The remaining functions turn a bit mask into ticks and back, format texts
 * for display and add grid lines to a document.
 */
#include "app/options.h"

#include "app/fieldtext.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/realcanvas.h"
#include "map/forest/afile.h"
#include "map/forest/docgridsink.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace qm {

namespace {

// Pads on the left and never cuts: at width 5, "12" gets three blanks in front, while "123456"
// stays whole.
std::string Width(std::string s, size_t width) {
    while (s.size() < width)
        s.insert(s.begin(), ' ');
    return s;
}

// Changes the given bit alone: word 12 with bit 4 off gives 8. The casts bring the int results of
// the operators back to 16 bits.
void SetBit(uint16_t& word, uint16_t bit, bool on) {
    word = on ? uint16_t(word | bit) : uint16_t(word & ~bit);
}

} // namespace

toptionvalues ReadOptionValues() {
    const tnomenclature& nom = Nom();
    const EngineContext& engine = Engine();
    const tshellsettings& shell = Shell();
    toptionvalues v;
    v.SecondClick = !shell.DragWindow;
    v.LoadLastFile = shell.LoadLastFile;
    v.MaxUndo = Width(std::to_string(nom.MaxUndo), 5);
    v.Dopusk = Width(FormatDecimalField(nom.Dopusk, 2), 5);
    v.DopuskSame = Width(FormatDecimalField(nom.DopuskSame, 2), 5);
    v.MaxPodArea = Width(FormatDecimalField(nom.MaxPodArea, 1), 5);
    v.ConfirmDel = shell.ConfirmDel;
    v.DataFolder = engine.DataFolder;
    v.FirmaName = engine.FirmaName;
    v.OtdelNomer = engine.PlotOtdelNomerB;
    v.PodNomer = engine.PlotNomerB;
    v.OtdelArea = engine.PlotOtdelAsDrob;
    v.PodArea = engine.PlotAsDrob;
    v.Leso = nom.PlotLeso;
    // The order is a contract with ApplyOptionValues, which reads these back by index 0 to 5; a
    // change here needs the same change there.
    v.Elements = {nom.PlotLinesB, nom.PlotTextSB, nom.PlotUzSB, nom.PlotPoints, nom.PlotDrobSB, nom.PlotLabel};
    v.Cadastre = nom.CadastreIsVisible;
    v.Forestry = nom.LesoIsVisible;
    v.Rasters = nom.RasterIsVisible;
    v.Masivi = (shell.RegimeG & 8) != 0;
    v.Imoti = (shell.RegimeG & 4) != 0;
    v.Sgradi = (shell.RegimeG & 2) != 0;
    // Shown as it stands, so that OK keeps the layer as it was.
    v.SloyLeso = (shell.RegimeG & 128) != 0;
    v.LinesC = nom.PlotLinesC;
    v.TextsC = nom.PlotTextSC;
    v.SignsC = nom.PlotUzSC;
    v.UseWinFont = nom.UseWinFont;
    v.ShowHint = engine.ShowHintPara;
    // Level i is bit 1 << i, so Levels[3] shows bit 8.
    for (size_t i = 0; i < 4; ++i)
        v.Levels[i] = (engine.DrawLevel & (1u << i)) != 0;
    return v;
}

// The fields are tested in a fixed order and the first failure decides the message. An undo count
// of 0 passes; a negative one gets the same message as a text that is no number.
Status CheckOptionValues(const toptionvalues& v) {
    const std::optional<int32_t> maxUndo = ParseIntField(v.MaxUndo);
    if (!maxUndo || *maxUndo < 0) return Status(1, W1251("Невалидно число в \"Брой Undo\""));
    if (!ParseDecimalField(v.Dopusk)) return Status(1, W1251("Невалидно число в \"Отворени подотдели\""));
    if (!ParseDecimalField(v.DopuskSame)) return Status(1, W1251("Невалидно число в \"Отдалечени контури\""));
    if (!ParseDecimalField(v.MaxPodArea)) return Status(1, W1251("Невалидно число в \"Максимална площ на подотдел\""));
    return {};
}

Status ApplyOptionValues(const toptionvalues& v) {
    if (Status checked = CheckOptionValues(v); !checked.ok()) return checked;
    // The texts are parsed again for their values. CheckOptionValues has just parsed the same
    // ones, so the optionals are filled and are dereferenced below without a test.
    const std::optional<int32_t> maxUndo = ParseIntField(v.MaxUndo);
    const std::optional<double> dopusk = ParseDecimalField(v.Dopusk);
    const std::optional<double> dopuskSame = ParseDecimalField(v.DopuskSame);
    const std::optional<double> maxArea = ParseDecimalField(v.MaxPodArea);

    tnomenclature& nom = Nom();
    EngineContext& engine = Engine();
    tshellsettings& shell = Shell();
    shell.DragWindow = !v.SecondClick;
    std::string folder = v.DataFolder;
    // "/maps" becomes "/maps/". An empty folder stays empty, since a lone slash would turn it into
    // the root of the file system.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    engine.DataFolder = folder;
    nom.MaxUndo = *maxUndo;
    nom.Dopusk = float(*dopusk);
    nom.DopuskSame = float(*dopuskSame);
    nom.MaxPodArea = float(*maxArea);
    engine.PlotOtdelNomerB = v.OtdelNomer;
    engine.PlotNomerB = v.PodNomer;
    engine.PlotOtdelAsDrob = v.OtdelArea;
    engine.PlotAsDrob = v.PodArea;
    nom.PlotLeso = v.Leso;
    nom.PlotLinesB = v.Elements[0];
    nom.PlotTextSB = v.Elements[1];
    nom.PlotUzSB = v.Elements[2];
    nom.PlotPoints = v.Elements[3];
    nom.PlotDrobSB = v.Elements[4];
    nom.PlotLabel = v.Elements[5];
    nom.CadastreIsVisible = v.Cadastre;
    nom.LesoIsVisible = v.Forestry;
    nom.RasterIsVisible = v.Rasters;
    nom.PlotLinesC = v.LinesC;
    nom.PlotTextSC = v.TextsC;
    nom.PlotUzSC = v.SignsC;
    shell.ConfirmDel = v.ConfirmDel;
    engine.FirmaName = v.FirmaName;
    // Only the four lowest bits are rewritten; the higher bits of DrawLevel keep their state.
    for (size_t i = 0; i < 4; ++i)
        SetBit(engine.DrawLevel, uint16_t(1u << i), v.Levels[i]);
    // The bits are set one at a time because RegimeG may hold others that the dialog does not
    // show; those pass through unchanged.
    SetBit(shell.RegimeG, 8, v.Masivi);
    SetBit(shell.RegimeG, 4, v.Imoti);
    SetBit(shell.RegimeG, 2, v.Sgradi);
    SetBit(shell.RegimeG, 128, v.SloyLeso);
    nom.UseWinFont = v.UseWinFont;
    engine.ShowHintPara = v.ShowHint;
    shell.LoadLastFile = v.LoadLastFile;
    return {};
}

// Entry i stands for RamkiBits[i], which starts at 2, not 1: ticks 0 and 2 give 2 | 8 = 10.
uint16_t RamkiFromChecks(const std::array<bool, 10>& ticked) {
    uint16_t ramki = 0;
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) ramki = uint16_t(ramki | RamkiBits[i]);
    return ramki;
}

// Bits outside the table are not shown and are lost on the way back: 11 ticks entries 0 and 2, and
// RamkiFromChecks makes 10 of them.
std::array<bool, 10> RamkiChecks(uint16_t ramki) {
    std::array<bool, 10> ticked{};
    for (size_t i = 0; i < ticked.size(); ++i)
        ticked[i] = (ramki & RamkiBits[i]) != 0;
    return ticked;
}

// The kind decides which fields are listed, and a kind in none of the branches gives an empty
// text. Kind 5 with dash 2, interval 1 and 3 points gives "2.0/1.0/3".
std::string LineStyleParams(const tlinetype& t) {
    char buffer[128];
    const int style = t.Kind;
    if (style == 2 || style == 8 || style == 15 || style == 16 || style == 19)
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f", double(t.Dash), double(t.Interval));
    else if (style == 5)
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%d", double(t.Dash), double(t.Interval), t.Points);
    else if (style == 7 || style == 14 || style == 23)
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%.1f", double(t.Dash), double(t.Interval), double(t.Distance));
    else if (style >= 9 && style <= 11)
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%.1f/%d/%d", double(t.Dash), double(t.Interval),
                      double(t.Distance), t.Points, t.Cross);
    else if (style >= 20 && style <= 22)
        std::snprintf(buffer, sizeof buffer, "%.1f/%.1f/%.1f/%d", double(t.Dash), double(t.Interval),
                      double(t.Distance), t.Points);
    else
        return {};
    std::string out = buffer;
    // Replacing every point is enough, since slashes and whole numbers contain none: with a
    // decimal comma the text becomes "2,0/1,0/3".
    for (char& c : out)
        if (c == '.') c = Engine().DecimalSeparator;
    return out;
}

std::string OptionsCaption(float scale, const std::string& nomFile) {
    std::string digits = std::to_string(int64_t(std::llround(double(scale))));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in where a multiple of three digits is still to come: 25000 gets it at i =
        // 2 and reads "25 000". The test i > 0 keeps 500 from starting with a blank.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return "Параметри - мащаб 1:" + grouped + " " + nomFile;
}

bool GenerateGridCrosses(tafile& doc) {
    // An answer other than Yes leaves before anything is touched, so the document and the grid
    // switch stay as they were.
    if (MessageBoxStd(W1251("Желаете ли да генерирам плаквадратната мрежа в текущия файл? "), mtConfirmation,
                      mbYes | mbNo, 0) != mrYes)
        return false;
    trealcanvas canvas(nullptr, tdevicerect{0, 0, 1000, 1000}, doc.Bounds);
    Nom().PlotNet = true;
    bool cancel = false;
    // The document as last argument receives the crosses as lines; PrintOnCanvas passes null there
    // and gets them drawn on its canvas instead.
    DrawGridCrosses(cancel, canvas, 0, doc.Origin.X, doc.Origin.Y, Engine().CurrentScale, &doc);
    Nom().PlotNet = false;
    doc.Saved = 0;
    return true;
}

} // namespace qm
