// The settings of the application shell and the settings file "quillmarsh.ini": the
// program-wide values the shell keeps itself (the others live in Engine() and Nom()), the
// reading and writing of the file's [SYSTEM], [DESKTOP], [MainForm] and [Lastfiles]
// sections, the list of recent files and the text that keeps the main window's position.
//
// Paths are UTF-8 here and Windows-1251 in the file. Main thread only.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class MemIniFile;

// Point-capture methods of the map windows.
enum tpointmethod : uint8_t {
    pcCursor = 0,    // the pointer position
    pcNearPoint = 1, // the nearest stored point
    pcNearLine = 2,  // the foot on the nearest line
    pcTyped = 3,     // typed coordinates
    pcNearOnce = 4,  // the nearest stored point once, then the pointer position
};

struct tshellsettings {
    uint8_t PointMethod = pcCursor;
    // A map window is active, its document belongs to a working project and the forestry
    // layer is shown; recomputed by the main window's menu refresh.
    bool EditingAllowed = false;
    bool DragWindow = false; // written, never read back
    int32_t ParaPage = 0;
    bool LoadLastFile = false;
    bool FullCoord = false;
    bool ConfirmDel = true;
    uint16_t Ramki = 0xFFFD;
    uint16_t RegimeG = 0xFFFF;
    uint32_t BackgroundColor = 0xC0C0C0; // 0x00BBGGRR, the map windows' background
    std::string LastFolder;              // UTF-8; folder of the last opened or saved map
    double LastZoomFactor = 110.0;       // the report preview's zoom
    int32_t WindowState = 0;             // 0 normal, 1 minimised, 2 maximised
    int32_t MDIChildCount = 1;           // map windows open when the file was written
};

// The shell's settings of the program. Main thread only.
tshellsettings& Shell();
// Back to the values of a first start (tests).
void ResetShell();

// The main window's position: the five numbers of the text kept under the key
// "Quillmarsh" of [SYSTEM].
struct twindowplace {
    bool Visible = true;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 720;
    int32_t Width = 1024;
};

// "%d,%d,%d,%d,%d" of visible, top, left, height, width.
std::string FormatWindowPlace(const twindowplace& place);
// Reads the text over current: fields cut at commas (a field that is not a number reads as
// 0); height and width only when sizeable. A window that would reach beyond the screen is
// centred on it in that direction.
twindowplace ParseWindowPlace(std::string_view text, const twindowplace& current, bool sizeable, int32_t screenWidth,
                              int32_t screenHeight);

// The recent files of the File menu: at most nine, newest first, no name twice. Names keep
// their case: the file system tells names apart by case, so an upper-cased name would no
// longer open.
class trecentfiles {
public:
    static constexpr int32_t MaxCount = 9;

    // Puts the name first; an equal name further down leaves the list, the tenth falls off.
    void Add(std::string_view name);
    const std::vector<std::string>& Items() const { return items_; }
    void Clear() { items_.clear(); }
    // The menu caption of item n (1..9): "&n name", the name with its case.
    static std::string Caption(int32_t n, std::string_view name);

    // [Lastfiles] in file order, each non-empty value added, so that key "1" ends first.
    void Load(const MemIniFile& ini);
    // [Lastfiles] erased and rewritten from the oldest (key "9") to the newest (key "1").
    void Save(MemIniFile& ini) const;

private:
    std::vector<std::string> items_;
};

// What reading or writing the settings file gives the main window.
struct tsettingsio {
    twindowplace Place;             // in and out: the main window's position (full mode)
    bool PlaceRead = false;         // the file held a position
    trecentfiles* Recent = nullptr; // the list to fill or store (full mode); may be none
    int32_t OpenWindows = 0;        // written as MDIChildCount
    int32_t ScreenWidth = 1024;
    int32_t ScreenHeight = 768;
};

// Applies the settings file (readini). Missing keys keep their defaults; a missing file
// changes nothing but is no failure. A file that cannot be read is left as it is and its
// message returned. A scale or nomenclature file that differs from the current one is
// applied to the nomenclature.
[[nodiscard]] Status ReadSettings(const std::string& fileName, bool full, tsettingsio& io);
// Writes the settings file (saveini), keeping its other sections; "maps.ini" of the
// program folder is rewritten too. The message names a file that could not be written.
[[nodiscard]] Status SaveSettings(const std::string& fileName, bool full, tsettingsio& io);

// The first-start read of FormCreate: the file to reopen ([Lastfiles] "1" when
// "Loadlastfile" is set and MDIChildCount is above 0), empty otherwise.
std::string LastFileToReopen(const MemIniFile& ini);

} // namespace qm
