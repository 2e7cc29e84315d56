/*
 * Loads raster images into the window's current document and edits, moves or places their
 * reference points. The raster dialog reaches these operations through a shell object, menu items
 * through a lookup by caption, and captured points through PickRefPointAt. Every accepted change
 * of a point ends in Flag, which marks the document as unsaved. Moving and placing a point wait
 * for a capture, so both check afterwards that the window still exists.
 */
#include "app/forms/maprasters.h"

#include "app/forms/editref.h"
#include "app/forms/mapwindow.h"
#include "app/mdichild.h"
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "georef/forms/rasterdlg.h"
#include "georef/raster/bit.h"
#include "georef/raster/bits.h"
#include "map/forest/afile.h"
#include "map/forest/afilecollection.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <filesystem>

namespace qm {

namespace {

// Returned by reference, so that SetRasterChooser's assignment replaces the chooser for every
// later call. A cancelled dialog gives an empty list.
trasterchooser& Chooser() {
    static trasterchooser chooser = [](TMapWindow& window) {
        const QString filters = QStringLiteral("*.bmp (*.bmp);;*.jpeg (*.jpeg);;*.jpg (*.jpg);;*.gif (*.gif);;*.tiff "
                                               "(*.tiff *.tif);;*.bmppryx (*.bmppryx)");
        // Preselects a filter, so the text must equal one entry of the list above exactly.
        QString selected = QStringLiteral("*.tiff (*.tiff *.tif)");
        return QFileDialog::getOpenFileNames(&window, QString(), QString(), filters, &selected);
    };
    return chooser;
}

// Null when the document has no rasters or holds them as another type; callers must check.
tbits* RastersIn(tafile& doc) {
    return dynamic_cast<tbits*>(doc.Rasters.get());
}

// A point without an owner still marks the document as unsaved; only the raster's own mark is
// skipped.
void Flag(tafile& doc, trefpoint& point) {
    if (point.Owner) point.Owner->PointsEdited = true;
    doc.Saved = 0;
}

// The raster dialog's view of the window.
class twindowrastershell : public trastershell {
public:
    explicit twindowrastershell(TMapWindow& window) : window_(window) {}
    void ZoomToRect(const tsinglerect& rect) override { window_.Child().ZoomToRect(rect); }
    // The qm:: is needed here and below: inside the class the bare name finds the member, not the
    // free function.
    void AddRasters() override { (void)qm::AddRasters(window_); }
    // The two numbers are not used; qm::EditRefPoint takes the origin from the current document.
    bool EditRefPoint(trefpoint& point, double, double) override { return qm::EditRefPoint(window_, point); }
    void MoveRefPoint(trefpoint& point) override {
        (void)qm::MoveRefPoint(window_, point);
        window_.Child().SetCommand(0);
    }
    void SetRefPointReal(trefpoint& point) override { (void)qm::SetRefPointReal(window_, point); }
    std::string AskSavePath(const std::string& path) override {
        // A cancelled dialog gives an empty path.
        return QFileDialog::getSaveFileName(&window_, QString(), QString::fromStdString(path)).toStdString();
    }
    void Redraw() override { window_.Child().Redraw(); }

private:
    // Not owned: the window must outlive the shell, which EditRasterDialog keeps on its stack.
    TMapWindow& window_;
};

} // namespace

void SetRasterChooser(trasterchooser chooser) {
    Chooser() = chooser ? std::move(chooser) : trasterchooser{};
    // An empty chooser does not bring back the first dialog: this fallback offers TIFF or all
    // files.
    if (!Chooser()) {
        static const trasterchooser fallback = [](TMapWindow& window) {
            return QFileDialog::getOpenFileNames(&window, QString(), QString(),
                                                 QStringLiteral("*.tiff (*.tiff *.tif);;* (*)"));
        };
        Chooser() = fallback;
    }
}

bool AddRasters(TMapWindow& window) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return false;
    const QStringList files = Chooser()(window);
    if (files.isEmpty()) return false;
    for (const QString& file : files) {
        const std::string path = file.toStdString();
        Result<tbit*> added = RastersOf(*doc).AddImage(path);
        if (!added.ok()) {
            // One unreadable image does not stop the rest; the loop goes on with the next file.
            ShowMsgOk(added.status().message());
            continue;
        }
        tbit& raster = *added.value();
        // A negative system counts as unknown. With the raster in 2 and the document in 5 the
        // image is resampled; with either at -1, or both at 5, it stays as read.
        if (raster.System >= 0 && doc->CoordSystem >= 0 && raster.System != doc->CoordSystem) {
            Tformprogressbar progress(&window);
            progress.SetCaption(W1251("Трансформация на ") + MessageName(QFileInfo(file).fileName().toStdString()));
            progress.show();
            // The points are converted while System still holds the old value; setting it first
            // would make source and target equal.
            raster.ConvertRefPoints(raster.System, doc->CoordSystem);
            raster.System = doc->CoordSystem;
            const Status resampled = raster.TransformBitmap(&progress);
            progress.close();
            if (!resampled.ok()) ShowMsgOk(resampled.message());
        }
        window.Child().ZoomToRect(raster.Bounds);
    }
    window.Child().Redraw();
    return true;
}

void NewRaster(TMapWindow& window) {
    if (AddRasters(window)) EditRasterDialog(window);
}

void EditRasterDialog(TMapWindow& window) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    twindowrastershell shell(window);
    EditRasters(&window, *doc, shell);
}

bool EditRefPoint(TMapWindow& window, trefpoint& point) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return false;
    Tfeditref dialog(&window, point, doc->Origin.X, doc->Origin.Y);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) Flag(*doc, point);
    return ok;
}

bool MoveRefPoint(TMapWindow& window, trefpoint& point) {
    TMDIChild& child = window.Child();
    tafile* doc = child.CurFile();
    if (!doc || !point.Owner) return false;
    window.ShowStatus(2, "Въведете референтна точка");
    // Kept because a cancelled capture must put the point back where it was.
    const int32_t column = point.Column, row = point.Row;
    double mx = 0, my = 0;
    // Image position to map position to window pixel: the pointer starts on the point's present
    // place.
    point.Owner->ImageToMap(column, row, mx, my);
    const tdevicepoint at = child.WorldCanvas().ToDevice(mx, my);
    window.MovePointer(at.x, at.y);
    // The capture runs an event loop in which the window can be closed. When it is gone, return at
    // once without touching child, document or point.
    QPointer<TMapWindow> alive(&window);
    float x = float(mx), y = float(my);
    const bool captured = child.GetPoint(x, y, 3);
    if (!alive) return false;
    if (captured) {
        point.Owner->MapToImage(x, y, point.Column, point.Row);
        Flag(*doc, point);
    } else {
        point.Column = column;
        point.Row = row;
    }
    window.ShowStatus(2, "");
    child.Redraw();
    return captured;
}

bool SetRefPointReal(TMapWindow& window, trefpoint& point) {
    TMDIChild& child = window.Child();
    tafile* doc = child.CurFile();
    if (!doc) return false;
    window.ShowStatus(2, "Въведете реална точка");
    QPointer<TMapWindow> alive(&window);
    float x = 0, y = 0;
    // The point is written only after a successful capture, so a cancelled one has nothing to
    // restore.
    const bool captured = child.GetPoint(x, y, 4);
    if (!alive) return false;
    if (captured) {
        point.X = x;
        point.Y = y;
        Flag(*doc, point);
    }
    window.ShowStatus(2, "");
    return captured;
}

void PickRefPointAt(TMapWindow& window, uint8_t command, float x, float y) {
    tafile* doc = window.Child().CurFile();
    tbits* rasters = doc ? RastersIn(*doc) : nullptr;
    if (!rasters) return;
    float distance = 1e30f;
    trefpoint* point = nullptr;
    tbit* raster = nullptr;
    if (!rasters->NearestRefPoint(x, y, distance, point, raster) || !point) return;
    // Any command other than 67 moves the point.
    if (command == 67)
        (void)EditRefPoint(window, *point);
    else
        (void)MoveRefPoint(window, *point);
}

void ExtendGraphics(TMapWindow& window) {
    tafile* doc = window.Child().CurFile();
    if (!doc) return;
    if (MessageBoxStd(W1251("Сигурни ли сте, че желаете да разширите графиката?"), mtConfirmation, mbYes | mbNo, 0) !=
        mrYes)
        return;
    // Must come before the zoom, which reads the bounds computed here.
    doc->RecalcBounds();
    window.Child().ZoomToRect(doc->Bounds);
    window.Child().Redraw();
}

// Captions are compared exactly, letter case included. For other items the returned function is
// empty, and calling it would throw, so test it first.
std::function<void(TMapWindow&)> ObjectMenuOperation(const std::string& menu, const std::string& item) {
    if (menu == "Растери" && item == "Нов") return NewRaster;
    if (menu == "Растери" && item == "Редакция") return EditRasterDialog;
    if (menu == "трансформации" && item == "Разширение") return ExtendGraphics;
    return {};
}

void ReportRasterErrors(TMapWindow& window) {
    // Errors of all documents are gathered first, one per line, so a drawing raises at most one
    // message.
    std::string text;
    tafilecollection& files = window.Child().Files();
    for (int32_t i = 0; i < files.Count(); ++i)
        if (tafile* doc = files.Doc(i); doc && doc->Rasters)
            for (const std::string& error : doc->Rasters->TakeDrawErrors())
                text += (text.empty() ? "" : "\n") + error;
    if (!text.empty()) ShowMsgOk(text);
}

} // namespace qm
