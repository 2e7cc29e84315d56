/*
 * Moves the program-wide settings between memory and the settings file. ReadSettings spreads the
 * file's values over the shell's own record, Engine() and Nom(); SaveSettings gathers them from
 * the same three places, so a value meant to survive a restart needs a line in both. The full flag
 * adds the main window's place and state, the former passing through tsettingsio. Some steps
 * depend on earlier ones: the picture folder's default is built from the data folder just read,
 * and the helpers that write to the file by name run after it has been updated. LastFileToReopen
 * answers from an already opened file and changes no settings.
 */
#include "app/settings.h"

#include "app/printplot.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/stateitem.h"
#include "map/cadastre/cadmaps.h"
#include "map/forest/ordinalmaps.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

// The record is built on the first call, so it is ready whatever the order in which other globals
// are constructed.
tshellsettings& ShellInstance() {
    static tshellsettings settings;
    return settings;
}

// Section of nearly all keys; the main window's state, the desktop colour and the recent files
// have sections of their own.
constexpr std::string_view System = "SYSTEM";

// Keys and values of the file are Windows-1251; the literals here are UTF-8.
std::string W(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

// An empty path stays empty, because callers test for it as "no folder given"; a slash added to it
// would name the root. A closing backslash counts as a separator too.
std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path;
}

// Strict reading of one field: spaces around it are dropped, then the whole rest must be a number
// that fits 32 bits, or the result is 0. So " 24 " gives 24, while "24px", "+24" and an empty
// field give 0.
int32_t FieldValue(std::string_view field) {
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size() ? value : 0;
}

// Takes its decimal separator from the C locale, so a full stop depends on UseFullStopNumbers
// having run; 110.0 then gives "110.00".
std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

tshellsettings& Shell() {
    return ShellInstance();
}

// Assigns into the existing record, so references obtained from Shell() earlier stay valid and see
// the reset values.
void ResetShell() {
    ShellInstance() = tshellsettings{};
}

// The field order must match the indexes in ParseWindowPlace. The default place gives
// "1,0,0,720,1024". The longest text is one digit, four numbers of 11 characters and four commas,
// 49 in all, well within the buffer.
std::string FormatWindowPlace(const twindowplace& place) {
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", place.Visible ? 1 : 0, place.Top, place.Left, place.Height,
                  place.Width);
    return text;
}

twindowplace ParseWindowPlace(std::string_view text, const twindowplace& current, bool sizeable, int32_t screenWidth,
                              int32_t screenHeight) {
    // The loop stores a field before it looks for the end, so there is at least one even for an
    // empty text and fields[0] below is valid. Without a comma, substr takes the whole rest.
    // Fields after the fifth are ignored.
    std::vector<std::string_view> fields;
    while (true) {
        const size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    twindowplace place = current;
    // Only the value 1 means visible; an empty or unreadable first field hides the window, unlike
    // the other fields, which keep their current value when absent.
    place.Visible = FieldValue(fields[0]) == 1;
    if (fields.size() > 1) place.Top = FieldValue(fields[1]);
    if (fields.size() > 2) place.Left = FieldValue(fields[2]);
    if (sizeable && fields.size() > 3) place.Height = FieldValue(fields[3]);
    if (sizeable && fields.size() > 4) place.Width = FieldValue(fields[4]);
    // Runs after the size is final, since it needs the height and width in force. With a height of
    // 720 on a screen of 768, a top of 100 would reach 820, so it becomes (768 - 720) / 2 = 24.
    // Each direction is corrected on its own.
    if (place.Top < 0 || place.Top + place.Height > screenHeight) place.Top = (screenHeight - place.Height) / 2;
    if (place.Left < 0 || place.Left + place.Width > screenWidth) place.Left = (screenWidth - place.Width) / 2;
    return place;
}

// Builds the new list aside and swaps it in last, so name may be a view of an entry of this very
// list. An empty name changes nothing.
void trecentfiles::Add(std::string_view name) {
    if (name.empty()) return;
    std::vector<std::string> items;
    items.emplace_back(name);
    // The size test counts the new name already placed. With nine other names stored, eight are
    // copied and the oldest is dropped; when the name was among the nine, the other eight all
    // stay.
    for (const std::string& old : items_)
        if (old != name && int32_t(items.size()) < MaxCount) items.push_back(old);
    items_ = std::move(items);
}

// The leading '&' makes the number the menu shortcut, and doubling those in the name keeps them
// literal: item 1 called "a&b" becomes "&1 a&&b".
std::string trecentfiles::Caption(int32_t n, std::string_view name) {
    // The name as the file system spells it; an '&' of the name is shown, not a shortcut.
    std::string shown;
    for (const char c : name) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return "&" + std::to_string(n) + " " + shown;
}

// Adds to what the list already holds instead of clearing it. Each Add goes to the front, so the
// key read last ends first, which is why Save writes key "1" last.
void trecentfiles::Load(const MemIniFile& ini) {
    for (const std::string& key : ini.ReadSection("Lastfiles")) {
        const std::string value = ini.ReadString("Lastfiles", key, "");
        if (!value.empty()) Add(Win1251ToUtf8(value));
    }
}

void trecentfiles::Save(MemIniFile& ini) const {
    ini.EraseSection("Lastfiles");
    // Entry n - 1 goes under key n. With three files the keys are written as 3, 2, 1, and Load,
    // adding in that order, restores the same list.
    for (int32_t n = int32_t(items_.size()); n >= 1; --n)
        ini.WriteString("Lastfiles", std::to_string(n), Utf8ToWin1251(items_[size_t(n - 1)]));
}

// Values are applied one after another straight to the live settings; an unreadable file returns
// before the first of them is touched. Many fallbacks are fixed values rather than the current
// ones, so for those a missing key resets the setting.
Status ReadSettings(const std::string& fileName, bool full, tsettingsio& io) {
    Status problem;
    const MemIniFile ini = MemIniFile::Open(fileName, &problem);
    if (!problem.ok()) return problem;
    tshellsettings& shell = Shell();
    EngineContext& engine = Engine();
    tnomenclature& nom = Nom();

    const int32_t scale = ini.ReadInteger(System, W("Мащаб"), int32_t(std::lround(engine.CurrentScale)));
    // Zero and negative scales are refused, and an unchanged scale skips the call.
    if (scale > 0 && float(scale) != engine.CurrentScale) SetNomenclatureScale(float(scale));
    nom.MaxUndo = ini.ReadInteger(System, "MaxUndo", 1000);
    nom.Dopusk = float(ini.ReadFloat(System, W("Допуск"), 5.0));
    nom.DopuskSame = float(ini.ReadFloat(System, W("Допуск еднакви"), 100.0));
    nom.RedColor = uint32_t(ini.ReadInteger(System, "Red color", 0xFF0000));
    shell.ParaPage = ini.ReadInteger(System, "ParaPage", 0);
    shell.LoadLastFile = ini.ReadBool(System, "LoadLastFile", false);
    nom.PlotPoints = ini.ReadBool(System, "Plotpoints", true);
    shell.Ramki = uint16_t(ini.ReadInteger(System, W("рамки"), 0xFFFD));
    nom.MaxPodArea = float(ini.ReadFloat(System, W("Максимална площ"), 30.0));
    nom.MinCrossArea = float(ini.ReadFloat(System, "mincrossarea", 100.0));
    shell.LastFolder = Win1251ToUtf8(ini.ReadString(System, "loaddir", Utf8ToWin1251(shell.LastFolder)));
    engine.FirmaName = ini.ReadString(System, "firmaname", W("Име на фирма"));
    engine.ShowHintPara = ini.ReadBool(System, "showhintpara", true);
    PlotterCommand() = Win1251ToUtf8(ini.ReadString(System, "plotter", ""));
    if (full) {
        const twindowplace current = io.Place;
        // The fallback is the current place written as text, so without the key the same parsing
        // gives the current place back, still fitted to the screen. PlaceRead tells the caller
        // which case it was.
        const std::string text = ini.ReadString(System, "Quillmarsh", FormatWindowPlace(current));
        io.Place = ParseWindowPlace(text, current, true, io.ScreenWidth, io.ScreenHeight);
        io.PlaceRead = ini.ValueExists(System, "Quillmarsh");
    }
    nom.PlotLeso = ini.ReadInteger(System, "plleso", 1) != 0;
    const int32_t rezhim = ini.ReadInteger(System, W("Режим"), 1);
    // Any value other than 0 counts as 1, so no third mode can come in from the file.
    engine.Rezhim = rezhim == 0 ? 0 : 1;
    nom.ThinLines = ini.ReadBool(System, "thinlines", false);
    nom.PlotNet = ini.ReadBool(System, "plotnet", true);
    nom.PlotIsekNet = ini.ReadBool(System, "plotiseknet", false);
    nom.PlotEl = ini.ReadBool(System, "plotel", true);
    shell.FullCoord = ini.ReadBool(System, "fullcoord", false);
    shell.ConfirmDel = ini.ReadBool(System, "confirmdel", true);
    // The colour travels through a signed integer both ways; the casts keep its bits unchanged.
    shell.BackgroundColor = uint32_t(ini.ReadInteger("DESKTOP", "scrcolor", int32_t(shell.BackgroundColor)));
    engine.MasScr = ini.ReadBool(System, "masscr", false);
    engine.DrawFileBox = ini.ReadBool(System, "drawfilebox", true);
    // Held in a local until the end: the comparison with nom.CurNom further down decides whether a
    // nomenclature has to be read.
    const std::string curNom = Win1251ToUtf8(ini.ReadString(System, "curnom", Utf8ToWin1251(nom.CurNom)));
    // A data folder that does not exist here (a file brought from another computer) would
    // misplace every project path: the data folder of this program folder stands then.
    if (const std::string dataDir = WithSlash(Win1251ToUtf8(ini.ReadString(System, "datadir", ""))); !dataDir.empty()) {
        // The error code form reports an unreachable path as "not a directory" instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_directory(dataDir, ec)) engine.DataFolder = dataDir;
    }
    // The default is built from engine.DataFolder, so it must come after the data folder is
    // settled. The name is simply appended, which relies on that folder ending with a separator.
    nom.PictureFolder =
        WithSlash(Win1251ToUtf8(ini.ReadString(System, "picdir", Utf8ToWin1251(engine.DataFolder + "pictures/"))));
    if (!nom.PictureFolder.empty()) {
        std::error_code ec;
        // Creates just the last level of the path. An existing folder is no error, and a failure
        // is ignored, so the setting stands even if the folder could not be made.
        std::filesystem::create_directory(nom.PictureFolder, ec);
    }
    engine.DrawLevel = uint16_t(ini.ReadInteger(System, "drawlevel", 0x7FFF));
    shell.RegimeG = uint16_t(ini.ReadInteger(System, "regimeg", 0xFFFF));
    nom.UseWinFont = ini.ReadBool(System, "usewinfont", false);
    nom.BmpPpi = ini.ReadInteger(System, "bmpppi", 300);
    nom.PlotUzSB = ini.ReadBool(System, "plotuzsb", true);
    nom.PlotTextSB = ini.ReadBool(System, "plottextsb", true);
    nom.PlotLinesB = ini.ReadBool(System, "plotlinesb", true);
    nom.PlotDrobSB = ini.ReadBool(System, "plotdrobsb", true);
    nom.PlotTextSC = ini.ReadBool(System, "plottextsc", true);
    nom.PlotLinesC = ini.ReadBool(System, "plotlinesc", true);
    nom.PlotUzSC = ini.ReadBool(System, "plotuzsc", true);
    nom.PlotLabel = ini.ReadBool(System, "plotlabel", false);
    engine.PlotAsDrob = ini.ReadBool(System, "plotasdrob", true);
    engine.PlotOtdelAsDrob = ini.ReadBool(System, "plototdelasdrob", true);
    engine.PlotNomerB = ini.ReadBool(System, "plotnomerb", true);
    engine.PlotOtdelNomerB = ini.ReadBool(System, "plototdelnomerb", true);
    nom.CadastreIsVisible = ini.ReadBool(System, "cadastreisvisible", true);
    nom.RasterIsVisible = ini.ReadBool(System, "rasterisvisible", true);

    if (!curNom.empty() && curNom != nom.CurNom) {
        // The new name is set before the reading and stays even if the reading fails, as its
        // result is dropped.
        nom.CurNom = curNom;
        (void)ReadNomenclature(curNom);
        // The earlier scale call worked on the previous nomenclature, so the current scale is
        // applied again to the one just read.
        SetNomenclatureScale(engine.CurrentScale);
    }
    // After the nomenclature, which brings back the maps the user made.
    ReadOrdinalMaps(LesoMaps(), fileName);
    if (full) {
        if (io.Recent) io.Recent->Load(ini);
        shell.WindowState = ini.ReadInteger("MainForm", "state", shell.WindowState);
    }
    LoadStateList(engine.FormPlacements, ini);
    LoadLabelsRec(fileName);
    return {};
}

// Opens the existing file first so that sections it does not write survive; if that fails, it
// returns before anything is written.
Status SaveSettings(const std::string& fileName, bool full, tsettingsio& io) {
    Status problem;
    MemIniFile ini = MemIniFile::Open(fileName, &problem);
    if (!problem.ok()) return problem;
    const tshellsettings& shell = Shell();
    const EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();

    ini.WriteBool(System, "DragWindow", shell.DragWindow);
    ini.WriteInteger(System, W("Мащаб"), int32_t(std::lround(engine.CurrentScale)));
    ini.WriteInteger(System, "MaxUndo", nom.MaxUndo);
    ini.WriteInteger(System, "ParaPage", shell.ParaPage);
    ini.WriteInteger(System, "WindowState", shell.WindowState);
    ini.WriteInteger(System, W("Режим"), engine.Rezhim);
    ini.WriteFloat(System, W("Допуск"), nom.Dopusk);
    ini.WriteFloat(System, W("Допуск еднакви"), nom.DopuskSame);
    ini.WriteFloat(System, W("Максимална площ"), nom.MaxPodArea);
    ini.WriteFloat(System, "mincrossarea", nom.MinCrossArea);
    ini.WriteInteger(System, "Red color", int32_t(nom.RedColor));
    // LastFileToReopen reads this count: 0 stops the reopening at the next start.
    ini.WriteInteger(System, "MDIChildCount", io.OpenWindows);
    if (full) ini.WriteString(System, "Quillmarsh", FormatWindowPlace(io.Place));
    ini.EraseSection("Lastfiles");
    ini.WriteBool(System, "LoadLastFile", shell.LoadLastFile);
    ini.WriteBool(System, "Plotpoints", nom.PlotPoints);
    ini.WriteInteger(System, "plleso", nom.PlotLeso ? 1 : 0);
    ini.WriteInteger(System, W("рамки"), shell.Ramki);
    ini.WriteBool(System, "thinlines", nom.ThinLines);
    ini.WriteBool(System, "masscr", engine.MasScr);
    ini.WriteBool(System, "drawfilebox", engine.DrawFileBox);
    ini.WriteString(System, "loaddir", Utf8ToWin1251(shell.LastFolder));
    ini.WriteString(System, "firmaname", engine.FirmaName);
    ini.WriteBool(System, "showhintpara", engine.ShowHintPara);
    ini.WriteString(System, "curnom", Utf8ToWin1251(nom.CurNom));
    ini.WriteString(System, "datadir", Utf8ToWin1251(engine.DataFolder));
    ini.WriteString(System, "picdir", Utf8ToWin1251(nom.PictureFolder));
    ini.WriteBool(System, "plotnet", nom.PlotNet);
    ini.WriteBool(System, "plotiseknet", nom.PlotIsekNet);
    ini.WriteBool(System, "plotel", nom.PlotEl);
    ini.WriteBool(System, "fullcoord", shell.FullCoord);
    ini.WriteBool(System, "confirmdel", shell.ConfirmDel);
    ini.WriteBool(System, "plotuzsb", nom.PlotUzSB);
    ini.WriteBool(System, "plottextsb", nom.PlotTextSB);
    ini.WriteBool(System, "plotlinesb", nom.PlotLinesB);
    ini.WriteBool(System, "plotdrobsb", nom.PlotDrobSB);
    ini.WriteBool(System, "plottextsc", nom.PlotTextSC);
    ini.WriteBool(System, "plotlinesc", nom.PlotLinesC);
    ini.WriteBool(System, "plotuzsc", nom.PlotUzSC);
    ini.WriteBool(System, "plotlabel", nom.PlotLabel);
    ini.WriteBool(System, "plotasdrob", engine.PlotAsDrob);
    ini.WriteBool(System, "plototdelasdrob", engine.PlotOtdelAsDrob);
    ini.WriteBool(System, "plotnomerb", engine.PlotNomerB);
    ini.WriteBool(System, "plototdelnomerb", engine.PlotOtdelNomerB);
    ini.WriteBool(System, "cadastreisvisible", nom.CadastreIsVisible);
    ini.WriteBool(System, "rasterisvisible", nom.RasterIsVisible);
    ini.WriteInteger(System, "drawlevel", engine.DrawLevel);
    ini.WriteInteger(System, "regimeg", shell.RegimeG);
    ini.WriteString(System, "lastzoomfactor", Fixed2(shell.LastZoomFactor));
    ini.WriteBool(System, "usewinfont", nom.UseWinFont);
    ini.WriteInteger(System, "bmpppi", nom.BmpPpi);
    if (io.Recent) io.Recent->Save(ini);
    if (full) {
        SaveStateList(engine.FormPlacements, ini);
        ini.WriteInteger("MainForm", "state", shell.WindowState);
        ini.WriteInteger("MainForm", "left", io.Place.Left);
        ini.WriteInteger("MainForm", "top", io.Place.Top);
        ini.WriteInteger("MainForm", "width", io.Place.Width);
        ini.WriteInteger("MainForm", "height", io.Place.Height);
        ini.WriteInteger("DESKTOP", "scrcolor", int32_t(shell.BackgroundColor));
    }
    // Until here the changes are only in memory. The ordinal maps and label records are written by
    // file name, so they must follow, or this update could overwrite them with the older contents.
    Status written = ini.UpdateFile();
    // The maps are attempted even after a failed update, but their error is reported only when the
    // update succeeded, so the first failure is the one returned.
    if (!WriteOrdinalMaps(LesoMaps(), fileName) && written.ok())
        written = Status(1, W("Не може да се запише файлът ") + MessageName(fileName));
    const std::string mapsIni = engine.ProgramFolder + "maps.ini";
    (void)CadMaps().SaveIni(mapsIni);
    (void)SaveLabelsRec(fileName);
    return written;
}

std::string LastFileToReopen(const MemIniFile& ini) {
    if (!ini.ReadBool(System, "Loadlastfile", false)) return {};
    // A file without the count is taken as having had one window open, so the flag alone is enough
    // there.
    if (ini.ReadInteger(System, "MDIChildCount", 1) <= 0) return {};
    return Win1251ToUtf8(ini.ReadString("Lastfiles", "1", ""));
}

} // namespace qm
