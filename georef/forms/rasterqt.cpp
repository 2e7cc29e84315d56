/*
 * Connects the raster code to Qt through 32-bit RGB pixels, either painted in place or copied row
 * by row. InstallRasterQtHooks registers ReadWithQt and a maker of progress windows, which the
 * raster code calls back later. The two export functions hand a converted image or the device
 * maker to the JPEG code, show a failed status to the user themselves and return just a bool.
 */
#include "georef/forms/rasterqt.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/qt/progressform.h"
#include "georef/raster/bit.h"
#include "georef/raster/imagecodecs.h"

#include <QImageReader>
#include <QPainter>
#include <QPointer>

namespace qm {

namespace {

// The image and its painter are made before the painter surface and outlive it.
struct timageholder {
    // The QImage wraps the caller's buffer without copying it, so the pixels must outlive this
    // object and must not be reallocated meanwhile. Rows are width * 4 bytes, without padding.
    explicit timageholder(trasterimage& pixels)
        : image(reinterpret_cast<uchar*>(pixels.pixels.data()), pixels.width, pixels.height,
                qsizetype(pixels.width) * 4, QImage::Format_RGB32),
          painter(&image) {}
    QImage image;
    QPainter painter;
};

class timagedevice : private timageholder, public tpainterdevice {
public:
    explicit timagedevice(trasterimage& pixels) : timageholder(pixels), tpainterdevice(painter) {}
    // Flushing here still finds the painter and the image alive, because base classes are
    // destroyed after this body.
    ~timagedevice() override { Flush(); }
};

Result<trasterimage> ReadWithQt(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // The size comes from the reader before decoding, so an oversized picture is refused early.
    // The 64-bit product matters: 40000 x 40000 x 4 is 6.4 billion bytes. A format that cannot
    // tell its size is left to the allocation limit below.
    const QSize size = reader.size();
    if (size.isValid() && int64_t(size.width()) * size.height() * 4 > MaxImageBytes())
        return NoMemoryForImage(size.width(), size.height());
    // Qt takes this limit in mebibytes, hence the shift by 20: 268435456 bytes become 256.
    reader.setAllocationLimit(int(std::min<int64_t>(MaxImageBytes() >> 20, 1 << 30)));
    const QImage image = reader.read();
    if (image.isNull()) {
        const QString why = reader.errorString();
        return Status(1, W1251("Файлът не може да бъде отворен") +
                             (why.isEmpty() ? std::string() : " (" + Utf8ToWin1251(why.toStdString()) + ")"));
    }
    return FromQImage(image);
}

} // namespace

void InstallRasterQtHooks(QWidget* parent) {
    SetOtherImageReader(ReadWithQt);
    // QPointer turns null when the parent is destroyed, so a later progress window opens without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> owner(parent);
    SetRasterProgressMaker([owner](std::string_view caption) -> std::unique_ptr<tfeedback> {
        auto form = std::make_unique<Tformprogressbar>(owner.data());
        form->SetCaption(caption);
        form->show();
        return form;
    });
}

std::unique_ptr<tcanvasdevice> MakeRasterImageDevice(trasterimage& image) {
    return std::make_unique<timagedevice>(image);
}

QImage ToQImage(const trasterimage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[size_t(y) * size_t(image.width)], image.width,
                    reinterpret_cast<uint32_t*>(out.scanLine(y)));
    return out;
}

trasterimage FromQImage(const QImage& image) {
    // Whatever format comes in, the copy below relies on one uint32_t per pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto made = trasterimage::Make(rgb.width(), rgb.height());
    if (!made.ok()) return {};
    trasterimage& out = made.value();
    for (int32_t y = 0; y < out.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(rgb.constScanLine(y)), out.width,
                    &out.pixels[size_t(y) * size_t(out.width)]);
    return out;
}

bool ExportScreenToJpeg(const tafile& doc, const std::string& path, const QImage& screen, const tsinglerect& view) {
    const Status saved = SaveJpegOfRect(doc, path, FromQImage(screen), view);
    if (!saved.ok()) ShowMessageBg(saved.message());
    return saved.ok();
}

bool ExportPrintToJpeg(tafile& doc, const std::string& path, const tprintframes& frames) {
    const Status saved = PrintToJpeg(doc, path, frames, 2000, 2000, MakeRasterImageDevice);
    if (!saved.ok()) ShowPlainMessage(saved.message());
    return saved.ok();
}

} // namespace qm
