// `TOptionPagesDlg`, "Параметри": the settings of the program on tabbed pages. Values of
// "Общи" and "Видимости" are copied on OK (every number checked first; a bad one is named
// and the dialog stays open), the scale on leaving its field, "Други", "Схема" and
// "Картни листове" on leaving their page, colours, the type tables and the thematic maps
// at once.
#pragma once

#include "app/forms/thematicdlgs.h"
#include "app/options.h"
#include "core/result.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <string_view>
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
class ttemmap;
class ttypegridmodel;

// The page "Схема" as typed: the margins of the sketch in centimetres (left, right, top,
// bottom) and the sketch's scale.
struct tschemetexts {
    std::array<std::string, 4> Margins;
    std::string Scale;
};
struct tschemevalues {
    std::array<double, 4> Margins{};
    double Scale = 0;
};
// The captions of the four margins.
inline constexpr std::array<const char*, 4> SchemeMarginCaptions = {"Ляво поле", "Дясно поле", "Горно поле",
                                                                    "Долно поле"};
// The page as the settings stand ("%4.1f", the scale without decimals).
tschemetexts ReadSchemeTexts();
// Every field is checked: a margin must be a number from 0 to 15 cm (what the settings
// file takes back), the scale a number above 0. The message (Windows-1251) names the first
// bad field.
Result<tschemevalues> ParseSchemeTexts(const tschemetexts& texts);
// The margins and the scale into the sketch settings; the map scale stays as it is.
void StoreScheme(const tschemevalues& values);
// The reference point of the page "Файл" as typed: each coordinate must be a number the map
// file can carry; the message (Windows-1251) names the first bad field.
struct treferencepoint {
    double East = 0, North = 0; // absolute metres
};
Result<treferencepoint> ParseReferencePoint(std::string_view east, std::string_view north);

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
    // The index of the page with the caption; -1 when it is not shown.
    int32_t PageIndex(const QString& caption) const;
    // The page's control by its caption (line edits and check boxes).
    QLineEdit* Edit(const QString& caption) const;
    QCheckBox* Check(const QString& caption) const;
    QTableView* Grid(int32_t kind) const;
    ttypegridmodel* GridModel(int32_t kind) const;
    QListWidget* SheetList() const { return sheets_; }
    // "Зона" of "Картни листове"; none without a current document.
    QComboBox* ZoneList() const { return zone_; }
    // "&Мащаб:" of "Схема".
    QLineEdit* SchemeScale() const { return schemeScale_; }
    // The buttons of "Файл": the enterprise code from the nomenclature, the map as KML.
    void PickGsCode();
    void ShowKml();
    // "Тематични карти кадастър": the map list, the class grid and its class editor.
    QListWidget* CadMapList() const { return cadTemMaps_; }
    QTableWidget* CadClassGrid() const { return cadClasses_; }
    // The class editor on a grid row counted from the title row (class row - 1).
    void EditCadClass(int32_t row);
    void FillCadClassGrid();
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
    // The class editor on class number n of the selected map (the grid leaves out class 0).
    void EditClass(int32_t n);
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
    // Reads the nomenclature file as the current one and shows it.
    void TakeNom(const std::string& path);
    void LoadIniClicked();
    void SaveIniClicked();
    void accept() override;

protected:
    void hideEvent(QHideEvent* event) override;
    // Enter on the column "Цвят" of a class grid opens the colour dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    toptionvalues Values() const;
    // Stores the values the page applies on leaving; false when a number of "Схема" is
    // bad (named to the user, nothing stored).
    bool LeavePage(int32_t index);
    void FillSchemePage();
    void ApplyScaleText(QLineEdit* field);
    void ScaleChanged();
    void FillCadMapList();
    ttemmap* SelectedCadMap() const;
    void CadCellChanged(int row, int column);
    void CadRowChosen(int row);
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
    QComboBox* zone_ = nullptr;
    QLineEdit* schemeScale_ = nullptr;
    QListWidget* cadTemMaps_ = nullptr;
    QTableWidget* cadClasses_ = nullptr;
    QComboBox* cadFillStyle_ = nullptr;
    QComboBox* cadHatchKind_ = nullptr;
    QComboBox* cadPenMode_ = nullptr;
    bool fillingCad_ = false;
    void ClassCellChanged(int row, int column);
    void ClassRowChosen(int row);
};

// The settings dialog of the main window at the page given; after OK the page is stored
// back. Returns whether it closed with OK.
bool ShowOptionPages(tafile* doc, int32_t& page, QWidget* parent, const std::function<void(TOptionPagesDlg&)>& setup);

// The fields "Нова" offers for a thematic map by a field of the sub-compartment record.
std::vector<tmapfield> ThematicMapFields();

class TMainForm;
// Lets the sketch's output dialog open the settings dialog of the main window on the page
// "Схема"; the program calls it once the main window is made.
void InstallSchemeOptions(TMainForm& form);

} // namespace qm
