// The settings of the compartment sketch ("SKICA"): page margins in centimetres, the list
// of templates (section "skici": name = file), the current template, whether the picture
// spans the whole width ("разширение"), whether the compartment is shaded ("запълване")
// and the scale of the picture ("мащаб"), the sketch's own, which never changes the map
// windows' scale. Loaded and stored with the program's settings file. Keys and names are
// Windows-1251, file names UTF-8 paths. Main thread only.
#pragma once

#include "core/stateitem.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

// The largest scale denominator the sketch takes.
inline constexpr double MaxSketchScale = 1e7;

class tskicasettings : public tstateitem {
public:
    tskicasettings();

    double Lmargin = 2.4;
    double Rmargin = 1.5;
    double Tmargin = 1.0;
    double Bmargin = 1.0;
    // name, file; by default "Отдел" = program folder + "maket1.rtf" and "Подотдел" =
    // program folder + "maket2.rtf" (taken when the settings object is made).
    std::vector<std::pair<std::string, std::string>> Templates;
    int32_t Current = 0;
    bool Extension = false;
    bool Fill = true;
    // Denominator of the picture's scale; 0: the map's current scale.
    double Scale = 0;

    void Save(MemIniFile& ini) override;
    // A template file that no longer exists is looked for by its bare name in the program
    // folder; a margin that does not read or lies outside 0..15 cm, and a scale that does
    // not read or lies outside 0..MaxSketchScale, keep their values.
    void Load(const MemIniFile& ini) override;

    // The current entry's file and name; empty when the index lies outside the list.
    std::string TemplateFile() const;
    std::string TemplateName() const;
    // The scale the picture is drawn at: Scale, or the map's current scale when it has none.
    double PictureScale() const;
};

// The program's sketch settings, registered in Engine().FormPlacements at the first call
// (the program calls it before the settings file is read).
tskicasettings& SkicaSettings();

} // namespace qm
