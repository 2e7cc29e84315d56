// The transformation dialog `Tfedittrans` of a map window: control points (affine or
// Helmert fit), translation, rotation, scaling, and on its last page the conversion of the
// whole document to another coordinate system with a workbench for point files. The small
// dialog `TfEditTransPoint` edits one control point.
//
// Values are shown absolute (the document's reference point added) and stored as offsets.
// Texts are Windows-1251 inside, converted at the widgets. Main thread only.
#pragma once

#include "core/result.h"
#include "geo/pairsystem.h"
#include "georef/transform/pointgrid.h"

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qm {

class tafile;
class tmaptrans;
struct tcoordtrans;

// Modal results of the dialog besides "Затвори" (2).
inline constexpr int TransResultRun = 100;         // after the run button, confirmed or not
inline constexpr int TransResultPickControl = 101; // "Избор на опорна точка"
inline constexpr int TransResultPointAtMap = 102;  // "Указване на точка"

// What the shell gives the dialog: the conversion of a document between systems (mapio's
// ConvertCoordSys, which saves and registers it), its file dialogs and its choice dialog. A
// file dialog returns the chosen name (empty: cancelled) and the 1-based filter chosen;
// filters are "name|pattern|name|pattern..." lists. The choice dialog asks which system a
// control-point file is in. Without a hook the Qt file dialogs and a Qt message box are used.
struct ttranshooks {
    std::function<Status(tafile& doc, const tcoordtrans& record, int source, int target)> ConvertDocument;
    std::function<std::string(const std::string& folder, const std::string& filter, int& filterIndex)> OpenFile;
    std::function<std::string(const std::string& proposed, const std::string& filter, int& filterIndex)> SaveFile;
    tpairask Ask;
};

// The pages, in order.
enum ttranspage : int { tpControl = 0, tpTranslate = 1, tpRotate = 2, tpScale = 3, tpProjections = 4 };

class Tfedittrans : public QDialog {
    Q_OBJECT
public:
    // The dialog on the document and its window's control points (neither owned), opening
    // at the page.
    Tfedittrans(tafile& doc, tmaptrans& trans, ttranshooks hooks, int page = tpControl, QWidget* parent = nullptr);
    ~Tfedittrans() override;

    // --- What the tests and the shell look at ---
    QTabWidget* Pages() const { return pages_; }
    QPushButton* RunButton() const { return run_; }
    QPushButton* PointsButton() const { return points_; }
    QTableWidget* ControlGrid() const { return controlGrid_; }
    QTableWidget* PointGrid() const { return pointGrid_; }
    QComboBox* SourceList() const { return source_; }
    QComboBox* TargetList() const { return target_; }
    QCheckBox* GeoBox() const { return geo_; }
    QCheckBox* ForestBox() const { return forest_; }
    QCheckBox* CadastreBox() const { return cadastre_; }
    QLabel* FileLabel() const { return fileLabel_; }
    QLineEdit* Edit(const char* utf8Label) const;
    tpointlist& PointList() { return list_; }
    // Shows the point list again after it was changed from outside.
    void ShowPointList();

    // --- Handlers (the menu items and buttons call them) ---
    void RunClick();
    void PointsClick();
    void ReadPointsClick();
    void WritePointsClick();
    void NewPointClick();
    void EditPointClick();
    void DeletePointClick();
    void ReadControlFileClick();
    void ToggleUsed(int row);
    void SetKind(int kind);
    void SetPair(int source, int target);

private:
    void BuildControlPage();
    void BuildValuePages();
    void BuildProjectionsPage();
    void PageChanged(int page);
    void RefreshLabels();
    void ShowControlPoints();
    void ShowValues();
    void StoreValue(QLineEdit* edit);
    void PairChanged();
    void PointCellChanged(int row, int col);

    tafile& doc_;
    tmaptrans& trans_;
    ttranshooks hooks_;
    tpointlist list_;
    bool showing_ = false;
    int lastPage_ = -1;

    QTabWidget* pages_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* points_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* kindCaption_ = nullptr;
    QLabel* coefficients_[6] = {};
    QButtonGroup* kind_ = nullptr;
    QTableWidget* controlGrid_ = nullptr;
    QTableWidget* pointGrid_ = nullptr;
    QComboBox* source_ = nullptr;
    QComboBox* target_ = nullptr;
    QCheckBox* geo_ = nullptr;
    QCheckBox* forest_ = nullptr;
    QCheckBox* cadastre_ = nullptr;
    QCheckBox* fullCoords_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QMenu* pointMenu_ = nullptr;
    std::vector<QAction*> copyItems_;
    std::vector<std::pair<QLineEdit*, std::function<double&()>>> edits_;
    std::vector<std::pair<QLineEdit*, bool>> centreEdits_; // with whether it holds a northing
};

// `TfEditTransPoint`: "Редакция на параметри на точка".
class TfEditTransPoint : public QDialog {
    Q_OBJECT
public:
    TfEditTransPoint(double oldN, double oldE, double newN, double newE, QWidget* parent = nullptr);
    QLineEdit* Field(int i) const { return fields_[i]; } // old N, old E, new N, new E
    double Value(int i) const { return values_[i]; }
    void OkClick();

private:
    QLineEdit* fields_[4] = {};
    double values_[4] = {};
};

// Shows TfEditTransPoint; true with the edited values (absolute) after "OK".
bool EditTransPointDialog(double& oldN, double& oldE, double& newN, double& newE, QWidget* parent = nullptr);

// The number as the dialogs show it: fixed decimals with the user's decimal separator.
std::string FormatUiNumber(double value, int width, int decimals);

} // namespace qm
