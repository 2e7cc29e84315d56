#include "georef/raster/jpegexport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/realcanvas.h"
#include "core/replacefile.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/worldfile.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>

namespace qm {

Status SaveJpegWithJpw(const std::string& path, const trasterimage& image, const tdoublerect& rect) {
    auto jpeg = EncodeJpeg(image);
    if (!jpeg.ok()) return jpeg.status();
    const tfilenameparts parts = SplitFileName(path);
    const std::string world = parts.folder + parts.name + ".jpw";
    const std::string worldText = WorldFileText(rect, image.width, image.height);
    // The picture and its world file replace the old pair together: a picture never stands
    // beside the placement of another.
    const tfilebytes files[] = {{path, jpeg.value()}, {world, worldText}};
    const Status written = WriteFilesReplacing(files);
    if (!written.ok()) return Status(written.code(), W1251("Картината не е записана: ") + written.message());
    return {};
}

Status SaveJpegOfRect(const tafile& doc, const std::string& path, const trasterimage& image, const tsinglerect& rect) {
    tdoublerect r;
    r.Left = double(rect.Left) + doc.Origin.X;
    r.Right = double(rect.Right) + doc.Origin.X;
    r.Top = double(rect.Top) + doc.Origin.Y;
    r.Bottom = double(rect.Bottom) + doc.Origin.Y;
    return SaveJpegWithJpw(path, image, r);
}

Status PrintToJpeg(tafile& doc, const std::string& path, const tprintframes& frames, int32_t width, int32_t height,
                   const timagedevicemaker& makeDevice) {
    const Status noMemory(1, W1251("Няма достатъчно памет. Намалете прозореца на чертеша или DPI"));
    try {
        trealcanvas canvas(nullptr, {0, 0, width, height}, frames.Rect);
        // The print window's own scale, which its frame's caption names, as on paper.
        const double scale = frames.PrintScale > 0 ? frames.PrintScale : Engine().CurrentScale;
        const double k = (frames.Ppi > 0 ? frames.Ppi : Nom().BmpPpi) / 25.4 * 1000 / scale;
        canvas.SetTransform(float(k), float(-k), float(0 - k * frames.Rect.Left), float(0 + k * frames.Rect.Bottom));
        const tdevicerect device = canvas.RectToDevice(frames.Rect);
        auto made = trasterimage::Make(int64_t(device.Right) - device.Left, int64_t(device.Bottom) - device.Top);
        if (!made.ok()) return noMemory;
        trasterimage& image = made.value();
        {
            std::unique_ptr<tcanvasdevice> surface = makeDevice ? makeDevice(image) : nullptr;
            if (!surface) return noMemory;
            canvas.SetDevice(surface.get());
            canvas.DeviceRect = {0, 0, image.width, image.height};
            canvas.WorldRect = frames.Rect;
            canvas.ClipRect = frames.Rect;
            canvas.ClipDeviceRect = canvas.RectToDevice(frames.Rect);
            bool stop = false;
            if (frames.PrintScale > 0) doc.ScaleOwnTextTypes(frames.PrintScale);
            if (frames.DrawFrames) frames.DrawFrames(stop, canvas);
            if (!frames.MapRect.Empty()) {
                canvas.ClipRect = frames.MapRect;
                canvas.ClipDeviceRect = canvas.RectToDevice(frames.MapRect);
            }
            doc.Draw(stop, canvas);
            canvas.Flush();
            canvas.SetDevice(nullptr);
        }
        // The world file tells the picture as drawn: square pixels of 1 / k metres from the
        // rectangle's north-west corner. The rectangle itself would give each axis the
        // rounding of its own pixel count.
        tdoublerect drawn;
        drawn.Left = double(frames.Rect.Left) + doc.Origin.X;
        drawn.Bottom = double(frames.Rect.Bottom) + doc.Origin.Y;
        drawn.Right = drawn.Left + image.width / k;
        drawn.Top = drawn.Bottom - image.height / k;
        // A picture drawn but not written says why, not that memory ran out.
        return SaveJpegWithJpw(path, image, drawn);
    } catch (...) {
        return noMemory;
    }
}

} // namespace qm
