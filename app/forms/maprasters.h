// The map window's side of the rasters and of the whole-map extent: loading raster images,
// the raster dialog's loop, picking, moving and placing reference points, the drawing
// errors of the rasters, and "Разширение".
#pragma once

#include <QStringList>

#include <functional>
#include <string>

namespace qm {

class TMapWindow;
class trefpoint;

// AddRasters: the chosen images become rasters of the current document (resampled into its
// coordinate system when both systems are known and differ); the view goes to the last
// one. False when nothing was chosen. An image that cannot be read is reported and left out.
bool AddRasters(TMapWindow& window);
// NewRaster: AddRasters, then the raster dialog when something was added.
void NewRaster(TMapWindow& window);
// editbm: the raster dialog's loop.
void EditRasterDialog(TMapWindow& window);
// EditRefPoint: the point's dialog (Tfeditref); true after OK.
bool EditRefPoint(TMapWindow& window, trefpoint& point);
// MoveRefPoint: one captured point gives the point's image position; a cancelled capture
// puts it back. True when moved.
bool MoveRefPoint(TMapWindow& window, trefpoint& point);
// SetRefPointReal: one captured point becomes the point's map position.
bool SetRefPointReal(TMapWindow& window, trefpoint& point);
// Commands 67 (edit) and 68 (move) at a captured point: the nearest reference point of the
// current document's visible rasters is edited or moved; nothing without one.
void PickRefPointAt(TMapWindow& window, uint8_t command, float x, float y);
// ExtendGraphics: after the question, the bounds of every element and the view on them.
void ExtendGraphics(TMapWindow& window);
// After a drawing: the rasters' drawing errors of every document, shown once.
void ReportRasterErrors(TMapWindow& window);

// The operation of an item of the main window's object menus ("Растери" → "Нов",
// "Редакция"; "трансформации" → "Разширение"); none for other items.
std::function<void(TMapWindow&)> ObjectMenuOperation(const std::string& menu, const std::string& item);

// The image files chosen for AddRasters; tests replace the dialog.
using trasterchooser = std::function<QStringList(TMapWindow& window)>;
void SetRasterChooser(trasterchooser chooser);

} // namespace qm
