#include "georef/raster/jpegexport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/realcanvas.h"
#include "georef/raster/imagecodecs.h"
#include "georef/raster/worldfile.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>
#include <fstream>

namespace qm {

namespace {

bool WriteTemp(const std::string& temp, const std::string& bytes) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

} // namespace

Status SaveJpegWithJpw(const std::string& path, const trasterimage& image, const tdoublerect& rect) {
    const Status failed(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде записан"));
    auto jpeg = EncodeJpeg(image);
    if (!jpeg.ok()) return jpeg.status();
    const tfilenameparts parts = SplitFileName(path);
    const std::string world = parts.folder + parts.name + ".jpw";
    RemoveStaleTempFiles(path);
    RemoveStaleTempFiles(world);
    const std::string jpegTemp = TempFileName(path);
    const std::string worldTemp = TempFileName(world);
    if (jpegTemp.empty() || worldTemp.empty()) return failed;
    const bool written =
        WriteTemp(jpegTemp, jpeg.value()) && WriteTemp(worldTemp, WorldFileText(rect, image.width, image.height));
    if (!written || !CommitTempFile(jpegTemp, path)) {
        DeleteFileIfExists(jpegTemp);
        DeleteFileIfExists(worldTemp);
        return failed;
    }
    if (!CommitTempFile(worldTemp, world)) {
        DeleteFileIfExists(worldTemp);
        return Status(1, W1251("Файлът ") + MessageName(world) + W1251(" не може да бъде записан"));
    }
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
        if (!SaveJpegWithJpw(path, image, drawn).ok()) return noMemory;
        return {};
    } catch (...) {
        return noMemory;
    }
}

} // namespace qm
