/*
 * Moves type parameters between the global nomenclature and a ttypeform of texts and flags.
 * FillTypeForm and StoreTypeForm both address a type by its kind and row number, reach its shared
 * part through Common and the rest through the array of that kind. Most fields compare the edited
 * types with Same and stay blank or -1 when they differ; storing reads that same blank as "keep
 * each type's own value", so mixed settings survive a round trip. Writes go straight into Nom()
 * and MapFonts(), with no working copy, which is why all checks come before the first write.
 */
#include "app/typeparams.h"

#include "app/fieldtext.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "map/elements/mapfonts.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace qm {

namespace {

// The reference points into the nomenclature itself, so assigning through it changes the live
// type. The row number is not checked here and must already lie below TypeCount(kind). A kind
// without its own case is treated as lines, as in TypeCount.
tnomtype& Common(int32_t kind, int32_t n) {
    tnomenclature& nom = Nom();
    switch (kind) {
    case pkSigns:
        return nom.UzTypes[size_t(n)];
    case pkTexts:
        return nom.TextTypes[size_t(n)];
    case pkDrobs:
        return nom.DrobTypes[size_t(n)];
    default:
        return nom.LineTypes[size_t(n)];
    }
}

// Whether every edited type gives the same value.
template <class T> bool Same(const std::vector<int32_t>& types, const std::function<T(int32_t)>& value) {
    // front() is read only inside the loop, so an empty list gives true without touching it.
    // Values are compared exactly, not as shown: widths 0.251 and 0.252 would both read 0.25 but
    // count as different.
    for (int32_t n : types)
        if (!(value(n) == value(types.front()))) return false;
    return true;
}

std::string Fixed(double v, int decimals) {
    return FormatDecimalField(v, decimals);
}

std::string Padded(double v) {
    std::string s = Fixed(v, 2);
    // Aligns short numbers on the right: "0.25" becomes " 0.25", while "12.50" and longer texts
    // stay as they are.
    while (s.size() < 5)
        s.insert(s.begin(), ' ');
    return s;
}

std::string TypeName(int32_t kind, int32_t n) {
    return Common(kind, n).Name;
}

} // namespace

// The clicked row counts only when nothing is selected: with rows 1 and 3 selected and row 2
// clicked the result is {1, 3}. The list is never empty, so callers may use front().
std::vector<int32_t> EditedTypes(int32_t clicked, const std::vector<bool>& selected) {
    std::vector<int32_t> types;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i]) types.push_back(int32_t(i));
    if (types.empty()) types.push_back(clicked);
    return types;
}

ttypeform FillTypeForm(int32_t kind, const std::vector<int32_t>& types) {
    ttypeform form;
    if (types.empty()) return form;
    // All rows are checked before any lookup, because the array accesses below are unchecked. One
    // bad row returns the form in its default, blank state.
    for (int32_t n : types)
        if (n < 0 || n >= TypeCount(kind)) return form;
    tnomenclature& nom = Nom();
    const int32_t first = types.front();
    const tnomtype& t = Common(kind, first);
    // The form's colours are 64 bits wide, so every 32-bit colour stays non-negative and cannot be
    // mistaken for -1.
    if (Same<uint32_t>(types, [&](int32_t n) { return Common(kind, n).Color; })) form.Color = t.Color;
    if (Same<uint32_t>(types, [&](int32_t n) { return Common(kind, n).PlotColor; })) form.PlotColor = t.PlotColor;
    if (kind != pkDrobs && Same<float>(types, [&](int32_t n) { return Common(kind, n).Width; }))
        form.Thickness = Padded(t.Width);
    // Fractions skip the comparison: the field takes the first type's width and is never blank, so
    // storing it gives that width to every edited fraction type.
    if (kind == pkDrobs) form.Thickness = Padded(t.Width);
    switch (kind) {
    case pkSigns:
        if (Same<float>(types, [&](int32_t n) { return nom.UzTypes[size_t(n)].Size; }))
            form.Size = Fixed(nom.UzTypes[size_t(first)].Size, 2);
        break;
    case pkTexts: {
        const ttexttype& tt = nom.TextTypes[size_t(first)];
        if (Same<float>(types, [&](int32_t n) { return nom.TextTypes[size_t(n)].CharWidth; }))
            form.Width = Fixed(tt.CharWidth, 1);
        // The nomenclature holds the slant in radians and the form in whole degrees: 0.2618 shows
        // as 15. StoreTypeForm converts back.
        if (Same<float>(types, [&](int32_t n) { return nom.TextTypes[size_t(n)].Slant; }))
            form.Slant = Fixed(tt.Slant * 180 / std::numbers::pi, 0);
        if (Same<float>(types, [&](int32_t n) { return nom.TextTypes[size_t(n)].Height; }))
            form.Height = Fixed(tt.Height, 1);
        if (Same<uint8_t>(types, [&](int32_t n) { return nom.TextTypes[size_t(n)].FontNo; }))
            form.FontNo = std::to_string(int(tt.FontNo));
        // The font has no "differs" state, so it comes from the first type without a comparison.
        // TextFonts is indexed by the same number as TextTypes.
        const tmyfont& font = MapFonts().TextFonts[size_t(first)];
        form.FontName = font.FaceName;
        form.Bold = font.Bold != 0;
        form.Italic = font.Italic != 0;
        form.Underline = font.Underline != 0;
        form.WinFont = tt.StyleFlag != 0;
        break;
    }
    case pkLines:
        // Compared as truth values; a mixed selection leaves Visible at -1.
        if (Same<bool>(types, [&](int32_t n) { return bool(nom.VisibleLineTypes[size_t(n)]); }))
            form.Visible = nom.VisibleLineTypes[size_t(first)] ? 1 : 0;
        break;
    case pkDrobs: {
        const tdrobtype& d = nom.DrobTypes[size_t(first)];
        if (Same<uint8_t>(types, [&](int32_t n) { return nom.DrobTypes[size_t(n)].NumTextType; }))
            form.NumText = std::to_string(int(d.NumTextType));
        if (Same<uint8_t>(types, [&](int32_t n) { return nom.DrobTypes[size_t(n)].DenTextType; }))
            form.DenText = std::to_string(int(d.DenTextType));
        if (Same<uint8_t>(types, [&](int32_t n) { return nom.DrobTypes[size_t(n)].BarLineType; }))
            form.BarLine = std::to_string(int(d.BarLineType));
        break;
    }
    default:
        break;
    }
    return form;
}

// A single row must be valid, since its name is looked up without a range check. An empty list
// gets the plural text.
std::string TypeEditorCaption(int32_t kind, const std::vector<int32_t>& types) {
    const bool one = types.size() == 1;
    const char* text = nullptr;
    switch (kind) {
    case pkSigns:
        text = one ? "Редакция на параметри за условен знак: " : "Редакция на параметри за условни знаци";
        break;
    case pkTexts:
        text = one ? "Редакция на параметри на текст: " : "Редакция на параметри на текст";
        break;
    case pkDrobs:
        text = one ? "Редакция на параметри за дроб: " : "Редакция на параметри за дроби";
        break;
    default:
        text = one ? "Редакция на параметри за линия: " : "Редакция на параметри за линии";
        break;
    }
    std::string caption = W1251(text);
    // The name is appended after the conversion, exactly as stored; only the literal goes through
    // W1251.
    if (one) caption += TypeName(kind, types.front());
    return caption;
}

std::string TypeEditorTitle(int32_t kind, const std::vector<int32_t>& types) {
    return types.size() == 1 ? TypeName(kind, types.front()) : std::string();
}

// The first pass parses the texts into fields, the second writes the parsed values to each type.
// Status code 1 means a bad type number and 2 a bad field text.
Status StoreTypeForm(int32_t kind, const std::vector<int32_t>& types, const ttypeform& form) {
    for (int32_t n : types)
        if (n < 0 || n >= TypeCount(kind)) return Status(1, W1251("Няма такъв тип"));
    // Every field is checked before any type changes.
    struct tfield {
        const std::string* text;
        const char* caption;
        bool integer;
        // Stays empty for a blank text, and the second pass then keeps the type's own value.
        std::optional<double> value;
    };
    // The second pass reads this list by position: 0 is the thickness and the numbers from 1 on
    // depend on the kind. Inserting or reordering an entry means changing the indices there too.
    std::vector<tfield> fields = {{&form.Thickness, "Дебелина", false, {}}};
    if (kind == pkSigns) fields.push_back({&form.Size, "Размер", false, {}});
    if (kind == pkTexts) {
        fields.push_back({&form.Height, "Височина", false, {}});
        fields.push_back({&form.Width, "Ширина", false, {}});
        fields.push_back({&form.Slant, "Наклон", false, {}});
        fields.push_back({&form.FontNo, "Шрифт(1-4)", true, {}});
    }
    if (kind == pkDrobs) {
        fields.push_back({&form.NumText, "№ текст числител", true, {}});
        fields.push_back({&form.DenText, "№ текст знаменател", true, {}});
        fields.push_back({&form.BarLine, "№  тип линия", true, {}});
    }
    for (tfield& f : fields) {
        if (f.text->find_first_not_of(" \t") == std::string::npos) continue;
        if (f.integer) {
            const std::optional<int32_t> v = ParseIntField(*f.text);
            // Integer fields end up in a uint8_t, where 256 would wrap round to 0.
            if (!v || *v < 0 || *v > 255)
                return Status(2, W1251(std::string("Невалидно число в \"") + f.caption + "\""));
            f.value = double(*v);
        } else {
            f.value = ParseDecimalField(*f.text);
            if (!f.value) return Status(2, W1251(std::string("Невалидно число в \"") + f.caption + "\""));
        }
    }
    // Entry 4 exists only for texts, so the kind has to be tested first. A 5 passes the general 0
    // to 255 check and is refused here.
    if (kind == pkTexts && fields[4].value && *fields[4].value > 4)
        return Status(2, W1251("Невалидно число в \"Шрифт(1-4)\""));

    tnomenclature& nom = Nom();
    // Turns nominal sizes into drawing sizes: at a CurrentScale of 10000 the factor is 10 and a
    // width of 0.25 becomes 2.5.
    const float f = Engine().CurrentScale / 1000;
    for (int32_t n : types) {
        tnomtype& t = Common(kind, n);
        if (form.Color >= 0) t.Color = uint32_t(form.Color);
        if (form.PlotColor >= 0) t.PlotColor = uint32_t(form.PlotColor);
        if (fields[0].value) t.Width = float(*fields[0].value);
        // Recomputed even when the width was blank, so the scaled value always fits the current
        // scale.
        t.ScaledWidth = t.Width * f;
        switch (kind) {
        case pkSigns: {
            tuztype& u = nom.UzTypes[size_t(n)];
            if (fields[1].value) u.Size = float(*fields[1].value);
            u.ScaledSize = u.Size * f;
            break;
        }
        case pkTexts: {
            ttexttype& tt = nom.TextTypes[size_t(n)];
            // Texts hold both colours a second time in their style, and the two copies must change
            // together.
            if (form.Color >= 0) tt.StyleColor = uint32_t(form.Color);
            if (form.PlotColor >= 0) tt.StylePlotColor = uint32_t(form.PlotColor);
            if (fields[1].value) tt.Height = float(*fields[1].value);
            if (fields[2].value) tt.CharWidth = float(*fields[2].value);
            if (fields[3].value) tt.Slant = float(*fields[3].value * std::numbers::pi / 180);
            if (fields[4].value) tt.FontNo = uint8_t(*fields[4].value);
            tt.ScaledHeight = tt.Height * f;
            tt.ScaledCharWidth = tt.CharWidth * f;
            tmyfont& font = MapFonts().TextFonts[size_t(n)];
            // Written without a test, as these fields cannot say "differs": each edited text type
            // receives the form's font.
            font.FaceName = form.FontName;
            font.Bold = form.Bold;
            font.Italic = form.Italic;
            font.Underline = form.Underline;
            tt.StyleFlag = form.WinFont ? 1 : 0;
            break;
        }
        case pkLines:
            if (form.Visible >= 0) nom.VisibleLineTypes[size_t(n)] = form.Visible != 0;
            break;
        case pkDrobs: {
            tdrobtype& d = nom.DrobTypes[size_t(n)];
            if (fields[1].value) d.NumTextType = uint8_t(*fields[1].value);
            if (fields[2].value) d.DenTextType = uint8_t(*fields[2].value);
            if (fields[3].value) d.BarLineType = uint8_t(*fields[3].value);
            break;
        }
        default:
            break;
        }
    }
    return {};
}

// Must choose the same array as Common for every kind, including the default, or a row that passes
// the range check could fall outside the array.
int32_t TypeCount(int32_t kind) {
    switch (kind) {
    case pkSigns:
        return UzTypeCount;
    case pkTexts:
        return TextTypeCount;
    case pkDrobs:
        return DrobTypeCount;
    default:
        return LineTypeCount;
    }
}

} // namespace qm
