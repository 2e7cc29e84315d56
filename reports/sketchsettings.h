// The settings of the compartment sketch ("SKICA"): page margins in centimetres, the list
// of templates (section "skici": name = file), the current template, whether the picture
// spans the whole width ("разширение") and whether the compartment is shaded
// ("запълване"). Loaded and stored with the program's settings file. Keys and names are
// Windows-1251, file names UTF-8 paths. Main thread only.
#pragma once

#include "core/stateitem.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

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

    void Save(MemIniFile& ini) override;
    // A template file that no longer exists is looked for by its bare name in the program
    // folder; a margin that does not read or lies outside 0..15 cm keeps its value.
    void Load(const MemIniFile& ini) override;

    // The current entry's file and name; empty when the index lies outside the list.
    std::string TemplateFile() const;
    std::string TemplateName() const;
};

// The program's sketch settings, registered in Engine().FormPlacements at the first call
// (the program calls it before the settings file is read).
tskicasettings& SkicaSettings();

} // namespace qm
