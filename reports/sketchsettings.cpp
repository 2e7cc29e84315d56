/*
 * Keeps the sketch's settings in an ini file and hands them out as one shared object. Load passes
 * margins and scale through readers that write only on success, so a bad entry leaves the field as
 * it was. SkicaSettings finds the object among the engine's state items or, on the first call,
 * connects it to the cadastral map links and registers it. The accessors cover an index outside
 * the list and a scale of 0.
 */
#include "reports/sketchsettings.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/inifile.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace qm {

namespace {

const std::string kSection = "SKICA";
const std::string kList = "skici";

std::string Fixed2(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A margin as typed in the settings file: "." or "," as decimal point.
bool ReadMargin(const std::string& text, double& value) {
    // Blanks are dropped wherever they stand, so "2, 4" reads as 2.4.
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t') t += c == ',' ? '.' : c;
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The number must use up the whole text, so "2.4cm" is refused; the finite test is needed
    // because NaN would pass both comparisons.
    if (end != t.c_str() + t.size() || !std::isfinite(v) || v < 0 || v > 15) return false;
    value = v;
    return true;
}

// The picture's scale as stored: a whole denominator, 0 for the map's.
bool ReadScale(const std::string& text, double& value) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Without the empty test, "" would count as fully read and give 0, the value that means the
    // map's scale.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > MaxSketchScale)
        return false;
    value = v;
    return true;
}

} // namespace

tskicasettings::tskicasettings() : tstateitem(kSection) {
    // The folder is joined as it stands, so it must end in a separator.
    Templates = {{W1251("Отдел"), Engine().ProgramFolder + "maket1.rtf"},
                 {W1251("Подотдел"), Engine().ProgramFolder + "maket2.rtf"}};
}

void tskicasettings::Save(MemIniFile& ini) {
    ini.WriteInteger(kSection, W1251("скица"), Current);
    ini.WriteString(kSection, "Lmargin", Fixed2(Lmargin));
    ini.WriteString(kSection, "Rmargin", Fixed2(Rmargin));
    ini.WriteString(kSection, "Tmargin", Fixed2(Tmargin));
    ini.WriteString(kSection, "Bmargin", Fixed2(Bmargin));
    ini.WriteBool(kSection, W1251("разширение"), Extension);
    ini.WriteBool(kSection, W1251("запълване"), Fill);
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.0f", Scale);
    ini.WriteString(kSection, W1251("мащаб"), scale);
    // Erasing first keeps renamed or dropped templates from coming back at the next Load.
    ini.EraseSection(kList);
    for (const auto& [name, file] : Templates)
        ini.WriteString(kList, name, file);
}

void tskicasettings::Load(const MemIniFile& ini) {
    if (ini.SectionExists(kList)) {
        const std::vector<std::string> keys = ini.ReadSection(kList);
        // Entries beyond the stored keys stay as they were.
        if (Templates.size() < keys.size()) Templates.resize(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string file = ini.ReadString(kList, keys[i], "");
            // A file saved as "D:/old/maket1.rtf" and gone from there becomes the program folder's
            // "maket1.rtf", without a check that it exists there.
            if (!file.empty() && !FileExistsFind(file))
                file = Engine().ProgramFolder + std::filesystem::path(file).filename().string();
            Templates[i] = {keys[i], file};
        }
    }
    Current = ini.ReadInteger(kSection, W1251("скица"), Current);
    Extension = ini.ReadBool(kSection, W1251("разширение"), Extension);
    Fill = ini.ReadBool(kSection, W1251("запълване"), Fill);
    ReadScale(TrimSpaces(ini.ReadString(kSection, W1251("мащаб"), "")), Scale);
    for (auto [key, field] : {std::pair<const char*, double*>{"Lmargin", &Lmargin},
                              {"Rmargin", &Rmargin},
                              {"Tmargin", &Tmargin},
                              {"Bmargin", &Bmargin}}) {
        // The present value is the default, so a missing key keeps the margin, rounded to two
        // decimals.
        const std::string text = ini.ReadString(kSection, key, Fixed2(*field));
        ReadMargin(text, *field);
    }
}

std::string tskicasettings::TemplateFile() const {
    // Load and UseTemplate store the index unchecked, so the range is tested here.
    return Current >= 0 && size_t(Current) < Templates.size() ? Templates[size_t(Current)].second : std::string();
}

std::string tskicasettings::TemplateName() const {
    return Current >= 0 && size_t(Current) < Templates.size() ? Templates[size_t(Current)].first : std::string();
}

double tskicasettings::PictureScale() const {
    return Scale > 0 ? Scale : double(Engine().CurrentScale);
}

tskicasettings& SkicaSettings() {
    if (auto* s = FindStateItemAs<tskicasettings>(Engine().FormPlacements, kSection)) return *s;
    // A cadastral map read makes its own template the current one, and one without its own
    // takes the current one.
    tcadsketchlinks& links = CadSketchLinks();
    // Both links look the object up when called, which works once it is registered below.
    links.CurrentTemplate = [] { return SkicaSettings().Current; };
    links.UseTemplate = [](int32_t index) { SkicaSettings().Current = index; };
    return RegisterStateItem<tskicasettings>(Engine().FormPlacements);
}

} // namespace qm
