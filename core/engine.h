// The engine's program-wide variables in one context object. Start-up sets them, the
// settings reader and writer change them, and tests put them back with ResetEngine().
// Strings are Windows-1251 bytes unless a field says otherwise.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace qm {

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

    // The user's decimal separator: the readers and writers that follow the locale use
    // it (never the process locale); fixed-width number texts always use ".".
    char DecimalSeparator = ',';
    // Today's date on the user's clock (local time); tests put in a fixed date.
    std::function<std::chrono::year_month_day()> Today;

    EngineContext();
};

// The one context of the program. Main thread only.
EngineContext& Engine();

// Puts every variable back to its initial value.
void ResetEngine();

} // namespace qm
