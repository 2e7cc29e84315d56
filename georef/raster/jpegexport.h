// Geo-referenced JPEG pictures of a forest map: the screen picture and the print window
// rendered at the raster resolution, each with its ".jpw" world file.
#pragma once

#include "core/canvasdevice.h"
#include "core/geometry.h"
#include "core/result.h"
#include "georef/raster/rasterimage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class tafile;
class trealcanvas;

// Writes the image as a 24-bit JPEG file and the world file beside it (the name with the
// extension ".jpw"), rect in absolute metres. Both are written to temporaries first and
// renamed into place only when both are complete (core/replacefile.h): a failure leaves the
// old pair as it was and says why.
Status SaveJpegWithJpw(const std::string& path, const trasterimage& image, const tdoublerect& rect);

// The screen picture of the document's view: rect in document offsets.
Status SaveJpegOfRect(const tafile& doc, const std::string& path, const trasterimage& image, const tsinglerect& rect);

// A drawing surface on an image, made by the window side (a QPainter on the image's pixels
// in the program, a recorder in tests). The surface draws into image until it is freed.
using timagedevicemaker = std::function<std::unique_ptr<tcanvasdevice>(trasterimage& image)>;

// What the print window hands to the JPEG export.
struct tprintframes {
    tsinglerect Rect;                               // the frame list's rectangle, document offsets
    tsinglerect MapRect = tsinglerect::EmptyRect(); // the print window: the document is drawn
                                                    // only inside it (empty: inside Rect)
    float PrintScale = 0; // scale denominator of the print window; 0: the current scale, text styles left alone
    int32_t Ppi = 0;      // pixels per inch; 0: BmpPpi
    // Draws the frame list's frames (none: no frames).
    std::function<void(bool& stop, trealcanvas& canvas)> DrawFrames;
};

// The print window at Ppi (else BmpPpi) pixels per inch and its PrintScale (else the
// current map scale): the frames and the document (inside MapRect) drawn on an image the
// size of the frame rectangle, saved with its world file. The world file gives the pixels
// the picture has (square, from the rectangle's north-west corner), not the rectangle.
// width and height are the starting device rectangle. A picture that cannot be made answers
// "Няма достатъчно памет. Намалете прозореца на чертеша или DPI", one that cannot be written
// SaveJpegWithJpw's reason; neither leaves a file.
Status PrintToJpeg(tafile& doc, const std::string& path, const tprintframes& frames, int32_t width, int32_t height,
                   const timagedevicemaker& makeDevice);

} // namespace qm
