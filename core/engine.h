// The engine's program-wide variables in one context object. Start-up sets them, the
// settings reader and writer change them, and tests put them back with ResetEngine().
// Strings are Windows-1251 bytes unless a field says otherwise.
#pragma once

#include "core/scalerange.h"
#include "core/stateitem.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class MessageDialogs;
class trecordstore;

struct EngineContext {
    // Drawing settings.
    float CurrentScale = 10000; // denominator of the current map scale
    std::string ProgramFolder;  // file-system path (UTF-8) with a trailing '/'; empty until start-up sets it
    std::string DataFolder;     // file-system path (UTF-8) with a trailing '/'
    std::string FirmaName;      // firm name printed in reports and sketches
    uint16_t DrawLevel = 0x7FFF;
    uint8_t Rezhim = 1; // display regime 0 or 1
    std::array<std::string, 2> RegimeNames;
    bool ShowHintPara = true;
    bool MasScr = false;
    uint32_t PodBorderColor = 0x00FFFF;  // 0x00BBGGRR
    uint32_t ImotBorderColor = 0x800080; // 0x00BBGGRR
    int32_t LineSerial = 0;              // live line elements
    std::array<std::string, 27> LineStyleNames;

    // Formats of the user interface (never taken from the process locale): the readers and
    // writers that follow the locale use them; fixed-width number texts always use ".".
    char DecimalSeparator = ',';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    // The desktop screen in pixels; stored form placements that do not fit it are not applied.
    // The Qt start-up sets the real size.
    int32_t ScreenWidth = 1024;
    int32_t ScreenHeight = 768;

    // Every settings item, in creation order; owns them.
    StateList FormPlacements;

    // The user-interface services engine code talks through. Null dialogs: the headless
    // ones (core/messagedialogs.h); an empty pump: nothing to process.
    MessageDialogs* Dialogs = nullptr; // not owned: installed by a DialogsScope or the program
    std::function<void()> ProcessEvents;

    // Code of the last failed text-file operation, read and cleared by CheckIOResult.
    int32_t PendingIOResult = 0;

    // The project database: the date format of the cadastre windows, "dd" + DateSeparator +
    // "mm" + DateSeparator + "yyyy", set by the database start-up.
    std::string DateFormatText;

    // Today's date on the user's clock (local time); tests put in a fixed date.
    std::function<std::chrono::year_month_day()> Today;
    // Visibility by map scale.
    // Ranges of the ten visibility kinds (tvisibilitykind), edited in the visibility dialog.
    std::array<tscalerange, 10> DefaultScaleRanges = {
        {{0, 9}, {0, 10}, {0, 10}, {0, 16}, {0, 9}, {0, 10}, {0, 11}, {0, 13}, {0, 11}, {0, 10}}};
    uint8_t CurrentScaleIndex = 0; // set by the document drawing before it draws
    // The stop flag of drawings that no one cancels (plotter pens of elements, type samples).
    bool DrawStop = false;
    tscalerange NewObjectScaleRange = {0, 20}; // given to every new map object

    // Forest map drawing: switches of the settings file and the label areas.
    bool DrawFileBox = true;      // outline of each document's extent
    bool PlotNomerB = true;       // sub-compartment labels
    bool PlotOtdelNomerB = true;  // compartment labels
    bool PlotAsDrob = true;       // sub-compartment labels as name over area
    bool PlotOtdelAsDrob = true;  // compartment labels as number over area
    bool ShowPhotos = true;       // photo points
    float AreaDivisor = 10000.0f; // square metres to hectares in label areas
    int32_t AreaDecimals = 1;

    // Record stores. Every live store, oldest first; a store enters in its constructor and
    // leaves in its destructor (the list does not own them).
    std::vector<trecordstore*> RecordStores;
    // The node store shared by every index tree, made by the first one; each tree holds a
    // share of it too. Declared after RecordStores, which it leaves when destroyed.
    std::shared_ptr<trecordstore> AvlNodes;

    // Cadastre tables and their data module.
    // Whether the last parcel table bound has the old one-character "VS" column; the
    // cadastral exchange import then writes the old ownership codes.
    bool KeOldVsCodes = false;
    // The parcel card's and the building card's "show all owners" boxes, read by the
    // ownership filters of the cadastre data module.
    bool ShowAllParcelOwners = false;
    bool ShowAllBuildingOwners = false;
    // The vertex lists of the sub-compartment form and of the cadastre cards show
    // geographic coordinates; not stored.
    bool ShowGeoCoords = false;

    // Forest inventory.
    // The compartment the compartment form showed last, as stored in the tables; the
    // pre-compartment sheet takes its compartment from it.
    std::string CurrentOtdelNumber;

    // Forest map file.
    // Map-sheet zone of the map read last (0 none, 1..4 the 1970 zones 3, 5, 7, 9).
    uint8_t SheetKind = 0;

    EngineContext();
};

// The one context of the program. Main thread only. Inline, as Nom(): the drawing asks for
// it for each element.
inline EngineContext& Engine() {
    static EngineContext context;
    return context;
}

// Puts every variable back to its initial value.
void ResetEngine();

} // namespace qm
