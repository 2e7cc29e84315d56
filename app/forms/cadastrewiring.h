// The main and map windows' side of the cadastre windows: the program's cadastre data
// module pointed at a cadastral map, the record opening of a pointed cadastral contour, the
// parcel search and the projects register with the main window's commands. Main thread only.
#pragma once

#include "cadastre/forms/projcad.h"

class QWidget;

namespace qm {

class TMainForm;
class TMapWindow;
class tafile;
class tafilec;
class tcontour;

// Points the program's cadastre data module at the map's folder and current territory.
void PointCadData(tafilec& map);

// The record opening of a cadastral contour: the map's picked contour, its area, the data
// module pointed; a parcel opens its card when forced or without the info panel, a building
// its card when the info panel is shown and not forced. Contours of other groups open nothing.
void OpenCadContour(QWidget* owner, tafilec& map, tcontour* contour, bool force, bool infoVisible);

// "Имоти" (parcels) and "Сгради": the contour of group 1 they open on the map, from its
// current contour (the first of the territory when that is none or of another group; for a
// building, its parcel) walking forward over districts and contours of the other kind.
tcontour* NextCadRecord(tafilec& map, bool parcels);
// The same on the active map window's active cadastral map (the first attached one when
// none is active), the reached contour opened, parcels forced.
void ShowCadRecords(TMainForm& form, bool parcels);

// Connects a new map window's cadastral record opening to the cards.
void WireCadastre(TMainForm& form, TMapWindow& window);

// "Търсене на имоти": the parcel search of the active map window's document.
void SearchParcels(TMainForm& form);

// The register entry of a cadastral map just attached to the document: the document's
// project row (made when missing) and the project's row in "cadloc.dbf" for the map's
// territory, the map read first when needed. Nothing without an enterprise code, a
// territory or the register tables.
void RegisterCadastre(tafile& doc, tafilec& map);

// The register's side of the main window and its active map window.
tprojectwindows ProjectWindows(TMainForm& form);
// "Проекти": the projects register on the active document.
void ShowProjectsRegister(TMainForm& form);

} // namespace qm
