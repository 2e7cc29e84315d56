/*
 * Draws a compartment sketch with the map painter into a bitmap in memory and returns it encoded
 * as PNG, with an empty string for each failure it detects.
 */
#include "reports/forms/sketchpicture.h"

#include "core/engine.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

namespace qm {

std::string MakeSketchPicture(tafile& document, const std::string& otdel, const std::string& pod, int width, int height,
                              double dpi, bool fill) {
    // The product is taken in double because two large int sizes could overflow. 8000 x 7500 is
    // exactly 60 million and still passes.
    if (width <= 0 || height <= 0 || double(width) * height > 60e6) return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    {
        // This inner block destroys the canvas, the device and the painter before the image is
        // encoded.
        QPainter painter(&image);
        tpainterdevice device(painter);
        const tdevicerect rect{0, 0, width, height};
        trealcanvas canvas(&device, rect, {0, 0, 1000, 1000});
        // Pseudo records ("*" names) stay off the printed sketch.
        const bool stars = Nom().ShowStarLabels;
        Nom().ShowStarLabels = false;
        document.DrawOtdelSketch(Engine().DrawStop, canvas, rect, otdel, dpi, dpi, fill, pod);
        Nom().ShowStarLabels = stars;
        device.Flush();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png.toStdString();
}

} // namespace qm
