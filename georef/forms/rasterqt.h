// The Qt side of the rasters and of the JPEG export: the hooks the headless raster code
// calls (the reader of image formats other than TIFF, JPEG and BMP, and the progress
// windows), the drawing surface on an image, and the entry points of the main window's
// commands "JPG" and "Принт в JPG". Main thread only.
#pragma once

#include "core/geometry.h"
#include "georef/raster/jpegexport.h"

#include <QImage>

#include <memory>
#include <string>

class QWidget;

namespace qm {

class tafile;
class tcanvasdevice;
struct trasterimage;

// Installs Qt's image reader for the other formats and progress windows under parent (none:
// on the screen). Called once at start-up.
void InstallRasterQtHooks(QWidget* parent);

// A QPainter surface drawing into the image's own pixels until it is freed.
std::unique_ptr<tcanvasdevice> MakeRasterImageDevice(trasterimage& image);

// The image's pixels as a QImage (a copy) and back.
QImage ToQImage(const trasterimage& image);
trasterimage FromQImage(const QImage& image);

// "JPG": the map window's screen picture with its view rectangle (document offsets) as
// path and its ".jpw". A failure is shown; false then.
bool ExportScreenToJpeg(const tafile& doc, const std::string& path, const QImage& screen, const tsinglerect& view);
// "Принт в JPG": the print window's frames at the raster resolution (2000 x 2000 starting
// device rectangle). A failure shows "Няма достатъчно памет. Намалете прозореца на чертеша
// или DPI"; false then.
bool ExportPrintToJpeg(tafile& doc, const std::string& path, const tprintframes& frames);

} // namespace qm
