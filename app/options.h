// The settings dialog's values, free of widgets: what its pages show of the program's
// settings and the applying of those it copies on OK. Applying checks every number first:
// one that does not convert names its field and nothing is stored, so the dialog stays
// open with the user's texts.
#pragma once

#include "core/result.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

struct tlinetype;

// The values applied on OK (and before "Save Ini"), as the controls hold them.
struct toptionvalues {
    // "Общи"
    bool SecondClick = false; // "Прозорец и движение на второ чукване": DragWindow inverted
    bool LoadLastFile = false;
    std::string MaxUndo;    // "%5.d"
    std::string Dopusk;     // "%5.2f"
    std::string DopuskSame; // "%5.2f"
    std::string MaxPodArea; // "%5.1f"
    bool ConfirmDel = true;
    std::string DataFolder; // UTF-8
    std::string FirmaName;  // Windows-1251
    // "Видимости": "Надписи"
    bool OtdelNomer = true, PodNomer = true, OtdelArea = true, PodArea = true, Leso = true;
    // "Елементи": lines, texts, signs, points, fractions, label; cadastre, forestry, rasters
    std::array<bool, 6> Elements{};
    bool Cadastre = true, Forestry = true, Rasters = true;
    // "Масиви", "Имоти", "Сгради", "Слой Лесо": bits 8, 4, 2 and 128 of RegimeG
    bool Masivi = true, Imoti = true, Sgradi = true, SloyLeso = true;
    // second column: lines, texts, signs of the cadastre
    bool LinesC = true, TextsC = true, SignsC = true;
    bool UseWinFont = false, ShowHint = true;
    // "Нива": bits 1, 2, 4, 8 of DrawLevel
    std::array<bool, 4> Levels{};
};

// The values as the settings now stand.
toptionvalues ReadOptionValues();
// Checks the numbers only; the message names the first field whose text is no number.
[[nodiscard]] Status CheckOptionValues(const toptionvalues& values);
// Checks and stores the values; the message (Windows-1251) names the first field whose
// text is no number. The undo depth of the open documents is the caller's.
[[nodiscard]] Status ApplyOptionValues(const toptionvalues& values);

// The ten entries of "Картни листове" and their bits of Ramki.
inline constexpr std::array<uint16_t, 10> RamkiBits = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
uint16_t RamkiFromChecks(const std::array<bool, 10>& ticked);
std::array<bool, 10> RamkiChecks(uint16_t ramki);

// The column "Пaраметри" of the line grid.
std::string LineStyleParams(const tlinetype& type);

class tafile;
// The plan-square grid of the document: after the question "Желаете ли да генерирам
// плаквадратната мрежа в текущия файл? " is answered Yes, the grid's crosses at the current
// scale from the document's reference point become lines of the document (one undo step)
// and the document counts as changed. True when they were made. The grid's drawing switch
// is off afterwards.
bool GenerateGridCrosses(tafile& doc);

// "Параметри - мащаб 1:" + the scale with thousands separated + " " + the nomenclature
// file (UTF-8).
std::string OptionsCaption(float scale, const std::string& nomFile);

} // namespace qm
