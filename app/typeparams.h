// The type-parameter editor's work on the nomenclature, free of widgets: which types one
// showing edits, what its fields show (blank where the edited types differ) and storing
// the fields back into every edited type. Storing checks every field first: a text that is
// no number names its field and changes no type.
#pragma once

#include "core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The page tag of the calling grid.
enum tparamkind : int32_t { pkSigns = 1, pkTexts = 2, pkLines = 3, pkDrobs = 10 };

// How many types of the kind the nomenclature has.
int32_t TypeCount(int32_t kind);

// The selected rows in ascending order; the clicked type alone when none is selected.
std::vector<int32_t> EditedTypes(int32_t clicked, const std::vector<bool>& selected);

// What the form shows. A colour of -1 and an empty text stand for "the types differ".
struct ttypeform {
    int64_t Color = -1;
    int64_t PlotColor = -1;
    std::string Thickness; // "%5.2f"
    std::string Size;      // signs, "%.2f"
    std::string FontNo;    // texts, "1".."4"
    std::string Height;    // texts, "%.1f"
    std::string Width;     // texts, "%.1f"
    std::string Slant;     // texts, degrees "%.0f"
    std::string NumText;   // fraction labels
    std::string DenText;
    std::string BarLine;
    int32_t Visible = -1; // lines: 0 or 1, -1 when the lines differ
    // Texts: the Windows font of the first type and its flag (always stored).
    std::string FontName; // Windows-1251
    bool Bold = false, Italic = false, Underline = false;
    bool WinFont = false;
};

// Fills the form from the first edited type, blanking every field in which the types differ.
ttypeform FillTypeForm(int32_t kind, const std::vector<int32_t>& types);
// The caption of the form (Windows-1251) and its title label (empty for several types).
std::string TypeEditorCaption(int32_t kind, const std::vector<int32_t>& types);
std::string TypeEditorTitle(int32_t kind, const std::vector<int32_t>& types);

// Stores the form into every edited type and recomputes their drawing sizes for
// CurrentScale. A field that is not blank and not a number fails with a message naming
// it (Windows-1251); nothing is stored then.
[[nodiscard]] Status StoreTypeForm(int32_t kind, const std::vector<int32_t>& types, const ttypeform& form);

} // namespace qm
