// Start-up of the map model, once before any map is opened: the nomenclature of types and
// the forest and cadastral thematic-map lists with their built-in classes. Main thread only.
#pragma once

#include <string>

namespace qm {

// The cadastral thematic maps (their settings are read from "maps.ini" by the main window),
// the forest thematic maps, which also write their blocks into saved nomenclature files,
// and the nomenclature unit's start-up (InitNomenclatureUnit: defaults, then the program
// folder's nomenclature file at 1:10000). Returns why the nomenclature file could not be
// read; empty when it was.
[[nodiscard]] std::string InitMapModel();

} // namespace qm
