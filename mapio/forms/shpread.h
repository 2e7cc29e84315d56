// `TfShpRead` ("Четене на SHP"): imports the geometry of a Shapefile into a forest map:
// points into its point store, polylines and polygon rings as lines of a chosen type. The
// attribute table is only shown, its texts in the code page its ".cpg" or language byte
// names. A damaged or missing ".shp" or ".shx" is named in a message, the dialog does not
// show and nothing is read; a damaged ".dbf" is named and the user chooses whether the shapes
// come in without their attributes.
#pragma once

#include "mapio/shp/shpreader.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace qm {

class tafile;

class TfShpRead : public QDialog {
    Q_OBJECT
public:
    TfShpRead(QWidget* owner, const std::string& shapefileName, tafile* document);

    // Whether the files could be read (or the user passed over a damaged ".dbf"): a dialog
    // that is not ready is not shown.
    bool Ready() const { return ready_; }

    void FormShow();
    void Button1Click(); // "Вход"
    void Button2Click(); // "Отказ"
    void FormClose();

    std::string ShapefileName, Folder, TableName;
    bool TableExists = false;
    int32_t ShapeType = -1;
    tshpheader Header;
    int32_t RecordCount = 0;

    QLabel* LabelCount;
    QLabel* LabelMin;
    QLabel* LabelMax;
    QComboBox* cbShpCoordSys;
    QCheckBox* cbGeographic; // "Географски координати"
    QLineEdit* edRefEast;
    QLineEdit* edRefNorth;
    QComboBox* cbDocCoordSys;
    QTableView* Grid;
    QTabWidget* Tabs;
    QWidget* tsPoint;
    QWidget* tsLine;
    QWidget* tsContour;
    QRadioButton* rbDetailed; // "Подробни"
    QComboBox* cbLineType;
    QLineEdit* edLineType;
    QComboBox* cbContourType;
    QLineEdit* edContourType;
    QPushButton* Button1;
    QPushButton* Button2;

    // Leaving a line-type number field: a number of 256 or more is refused with a message
    // (false, the focus stays); otherwise the list entry of that number is selected.
    bool LineTypeFieldExit(QLineEdit* field, QComboBox* list);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // False when the ".dbf" is there but cannot be read and the user stops.
    bool FillDbfGrid();
    void FillLineTypes(QComboBox* list, QLineEdit* field);
    bool DocumentEmpty() const;
    tshpimport ImportOptions() const;
    // An empty map's reference point for the file and the systems chosen (ShpImportOrigin),
    // shown in the two fields.
    void ProposeReferencePoint();
    tafile* document_; // not owned
    QStandardItemModel* model_;
    bool shown_ = false;
    bool ready_ = false;
};

// The map window's import "SHP": the dialog for the file and the document, modal; true when
// an import ran (the window repaints at the document's bounds). Files that cannot be read
// show no dialog.
bool RunShpReadDialog(QWidget* parent, const std::string& shapefileName, tafile& document);

} // namespace qm
