// The entries of the cadastre windows for the map window, the main window and each other.
// Every one creates its window, shows it modally and frees it. The caller points the
// cadastre data module at the document's territory first (T_dmCadData::SetDirEknm).
//
// Number texts are decimal identifier numbers (Windows-1251). Main thread only.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace qm {

class T_dmCadData;
class tafile;
class tafilec;

// The parcel card (kind 1) and the building card (kind 2) for the number in the document's
// current territory.
void ShowParcelCard(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& numberText);
void ShowBuildingCard(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& numberText);

// The number search: true with the chosen number and the document of the chosen territory
// (the data module then points at it) on OK; false with both unchanged otherwise.
bool PickCadNumber(QWidget* owner, T_dmCadData& data, tafilec*& document, int kind, int64_t& number);

// The ownership and rights form of an owner row: kind 1 parcel, 2 building; datatype the
// card's record kind. The form works on the data module's current owner row.
void ShowPersonForm(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& nomke,
                    const std::string& egn, int kind, const std::string& datatype);

// The parcel search over the cadastral maps attached to the forest document ("Нямате
// заредени данни от кадастъра" without any).
void ShowParcelSearch(QWidget* owner, T_dmCadData& data, tafile& forest);

} // namespace qm
