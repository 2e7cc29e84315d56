// The dialog "Растери" (`TrastersDlg`): the rasters of one forest map document, each shown or
// hidden by its check box, with the reference points of the selected one in a grid, its fit
// (affine or Helmert) with residuals and coefficients, resampling ("трансформация"),
// placing into a typed rectangle ("Позиция"), saving its image, adding and removing rasters.
// It edits the raster objects directly, so what it changes is in force at once; OK keeps it
// and Cancel (or Esc, or closing it) puts every raster back as it was when the dialog was
// made. What it asks of the map window goes through trastershell, which the window
// implements and tests script. Main thread only.
#pragma once

#include "core/geometry.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace qm {

class tafile;
class tbit;
class tbits;
class trasterundo;
class trefpoint;

// The map window as the raster dialog sees it.
class trastershell {
public:
    virtual ~trastershell() = default;
    // The window's zoom to a rectangle (document offsets), keeping the old view in its history.
    virtual void ZoomToRect(const tsinglerect& rect) = 0;
    // The main window's action that lets the active map window add raster images.
    virtual void AddRasters() = 0;
    // The transformation-point dialog for the point with the document's reference point;
    // true when it ended with OK.
    virtual bool EditRefPoint(trefpoint& point, double refX, double refY) = 0;
    // After the dialog closed with 100: the user places the point's pixel on the raster.
    virtual void MoveRefPoint(trefpoint& point) = 0;
    // After the dialog closed with 101: the user points at the point's map position.
    virtual void SetRefPointReal(trefpoint& point) = 0;
    // A path for saving the raster's image, starting from path; empty when cancelled.
    virtual std::string AskSavePath(const std::string& path) = 0;
    // Draws the window's documents again (after Cancel put the rasters back).
    virtual void Redraw() = 0;
};

class TrastersDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;
    static constexpr int ResultMove = 100;
    static constexpr int ResultReal = 101;
    // "трансформация" confirmed: the loop resamples SelectedRaster and shows the dialog again.
    static constexpr int ResultTransform = 102;

    TrastersDlg(QWidget* parent, tafile& doc, trastershell& shell);
    ~TrastersDlg() override;

    // Read by the map window after results 100 and 101 (and 102: the raster).
    tbit* SelectedRaster = nullptr;
    trefpoint* SelectedPoint = nullptr;

    // The controls, for the window's layout and for tests.
    QListWidget* List = nullptr;
    QTableWidget* Grid = nullptr;
    QCheckBox* HelmertBox = nullptr;
    QLabel* SizeLabel = nullptr;
    QLabel* Coefficients[6] = {};
    QLineEdit* Position[4] = {};
    QPushButton* TransformButton = nullptr;
    QPushButton* PositionButton = nullptr;
    QPushButton* ShowButton = nullptr;
    QPushButton* SheetButton = nullptr;
    QSplitter* Splitter = nullptr;

    // The actions of the pop-up menus and buttons, as the controls call them.
    void NewPoint();
    void DeletePoint();
    void MovePoint();
    void RealPoint();
    void EditPoint();
    void Transform();
    void PlaceAtPosition();
    void ShowRaster();
    void SheetPosition();
    void NewRaster();
    void DeleteRaster();
    void SaveRaster();
    // After result 102: resamples the raster with a progress window and zooms to it.
    void RunTransform();
    // OK keeps the changes; any other end but 100 to 102 puts them back.
    void done(int result) override;

    // The raster of the list's current entry; none when the list is empty.
    tbit* Current() const;
    // Fills the list from the collection and selects the entry.
    void FillList(int32_t select);
    void FillGrid();
    void RefreshFit();
    void RefreshPosition();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyCell(int row, int column);
    void CellClicked(int row, int column);
    void Changed();
    tbits* Rasters() const;
    double RefX() const;
    double RefY() const;

    tafile& doc_;
    trastershell& shell_;
    std::unique_ptr<trasterundo> undo_;
    bool filling_ = false;
};

// The raster dialog's loop of the map window (`TMDIChild.editbm`): shown again after the user
// placed a point (result 100), gave its map position (101) or a raster was resampled (102);
// any other result ends it.
void EditRasters(QWidget* parent, tafile& doc, trastershell& shell);

} // namespace qm
