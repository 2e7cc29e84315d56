// `TOptionPagesDlg`, "Параметри": the settings of the program on tabbed pages. Values of
// "Общи" and "Видимости" are copied on OK (every number checked first; a bad one is named
// and the dialog stays open), the scale on leaving its field, "Други" and "Картни листове"
// on leaving their page, colours and the type tables at once.
#pragma once

#include "app/forms/thematicdlgs.h"
#include "app/options.h"
#include "core/result.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QComboBox;
class QTableView;
class QTableWidget;

namespace qm {

class tafile;
class tordinalmap;
class ttypegridmodel;

class TOptionPagesDlg : public QDialog {
    Q_OBJECT
public:
    // doc: the current document of the active map window, or none.
    explicit TOptionPagesDlg(tafile* doc, QWidget* parent = nullptr);
    ~TOptionPagesDlg() override;

    // What the main window does for the dialog: read and write a settings file, and the
    // work after OK (the open documents' undo depth, colours, scale display).
    std::function<Status(const std::string& file)> LoadIni;
    std::function<Status(const std::string& file)> SaveIni;
    std::function<void()> AfterApply;
    std::function<void()> ColorsChanged;
    // Chooses a file (save: a save dialog); empty when cancelled. Tests replace it.
    std::function<QString(bool save, const QString& filter, const QString& folder)> ChooseFile;

    QTabWidget* Pages() const { return pages_; }
    void ShowPage(int32_t index);
    // The page's control by its caption (line edits and check boxes).
    QLineEdit* Edit(const QString& caption) const;
    QCheckBox* Check(const QString& caption) const;
    QTableView* Grid(int32_t kind) const;
    ttypegridmodel* GridModel(int32_t kind) const;
    QListWidget* SheetList() const { return sheets_; }
    // "Тем.карти лесо": the map list, the class grid of the selected map and its lists.
    QListWidget* MapList() const { return maps_; }
    QTableWidget* ClassGrid() const { return classes_; }
    // The fields offered for a new thematic map (the sub-compartment record's); none: "Нова"
    // does nothing.
    std::function<std::vector<tmapfield>()> MapFields;
    void NewMap();
    void EditMap();
    void DeleteMap();
    void NewClass();
    void DeleteLastClass();
    void ReloadClasses();
    void EditClass(int32_t row);
    void FillClassGrid();
    bool Changed() const { return changed_; }

    // The column "Изб." clicked in a row of the grid of the kind, with the keys held.
    void ClickSelect(int32_t kind, int32_t type, Qt::KeyboardModifiers keys);
    void SelectAll(int32_t kind, bool on);
    // "Редакция" on a row: the type editor for it (and the selection when it is selected).
    void EditType(int32_t kind, int32_t type);
    // Tests answer the type editor in place of the user.
    std::function<int(QDialog&)> RunEditor;

    void ApplyScaleField();
    bool ApplySettings();
    void LoadNom();
    void SaveNom();
    void DefaultNom();
    void LoadIniClicked();
    void SaveIniClicked();
    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Fill();
    toptionvalues Values() const;
    void LeavePage(int32_t index);
    void RefillGrids();
    void PickColor(uint32_t& colour, bool mainColors);

    tafile* doc_;
    QTabWidget* pages_ = nullptr;
    QListWidget* labels_ = nullptr;
    QListWidget* sheets_ = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> edits_;
    std::vector<std::pair<QString, QCheckBox*>> checks_;
    std::array<QTableView*, 4> grids_{};
    std::array<ttypegridmodel*, 4> models_{};
    std::array<int32_t, 4> anchors_{};
    int32_t currentPage_ = 0;
    bool changed_ = false;
    std::array<bool, 6> others_{};
    QListWidget* maps_ = nullptr;
    QTableWidget* classes_ = nullptr;
    QComboBox* fillStyle_ = nullptr;
    QComboBox* hatchKind_ = nullptr;
    QComboBox* penMode_ = nullptr;
    bool fillingClasses_ = false;
    void FillMapList();
    void FillFilePage();
    void GenerateGrid();
    void ApplyGsCode();
    QComboBox* coordSystem_ = nullptr;
    QListWidget* cadMaps_ = nullptr;
    QListWidget* cadSystems_ = nullptr;
    tordinalmap* SelectedMap() const;
    void ClassCellChanged(int row, int column);
    void ClassRowChosen(int row);
};

// The settings dialog of the main window at the page given; after OK the page is stored
// back. Returns whether it closed with OK.
bool ShowOptionPages(tafile* doc, int32_t& page, QWidget* parent, const std::function<void(TOptionPagesDlg&)>& setup);

} // namespace qm
