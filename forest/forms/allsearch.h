// `TfAllSearch`: the query builder. Page "Подотдели" puts free conditions on the
// attributes of the project's sub-compartments and keeps them for the next opening in the
// run and in query files (".lt2"); page "Отдели" searches compartments by five ranges. The
// results of both are opened in their forms, marked on the map, deleted and exported.
#pragma once

#include "forest/queryconditions.h"
#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace qm {

struct tinventory;

class DataSetModel;
class tafile;
class tstateitem;

// The conditions of the last closed query builder, for the next opening in this run: one
// line per condition row as a query file has them.
std::vector<std::string>& RememberedQuery();

class TfAllSearch : public QDialog {
    Q_OBJECT
public:
    TfAllSearch(QWidget* owner, tafile& document);
    ~TfAllSearch() override;

    // Page 0 "Подотдели", 1 "Отдели".
    void SelectPage(int index);

    // The condition grid as rows and back.
    tconditions Conditions() const;
    void SetConditions(const tconditions& rows);
    // "Търси" of each page.
    void Search();
    void SearchOtdel();
    // The query file's reading and writing; a failure is shown.
    bool savefile(const std::string& fileName);
    bool loadfile(const std::string& fileName);
    // Stores the grid into RememberedQuery (an untouched grid keeps what was there).
    void savezaqvka();
    void loadzaqvka();

    // Result actions of a page (0 sub-compartments, 1 compartments).
    void SetSelected(int page, bool selected, bool onlyNew);
    void DeleteCurrent(int page);
    void DeleteAll(int page);
    void OpenCurrent(int page);
    // "Експорт към WORD": asks for the file and writes the results; true when written.
    bool ExportWord(int page);
    // "Експорт към EXCEL" into the file; a failure is shown.
    bool ExportExcel(int page, const std::string& fileName);

    // For tests and the windows around.
    QTableWidget* ConditionGrid() const { return grid_; }
    QTableView* ResultGrid(int page) const { return page == 0 ? podView_ : otdelView_; }
    QLabel* CountLabel(int page) const { return page == 0 ? podCount_ : otdelCount_; }
    QCheckBox* CurrentFileOnly(int page) const { return page == 0 ? podOnly_ : otdelOnly_; }
    tquery& ResultQuery(int page) { return page == 0 ? qAllSearch : qAllSearch1; }
    QCheckBox* OtdelCriterion(int index) const { return otdelOn_[size_t(index)]; }
    QLineEdit* OtdelBound(int index, bool lower) const { return otdelBounds_[size_t(index)][lower ? 0 : 1]; }
    // The code list beside a bound of the first three criteria (null for the others).
    QComboBox* OtdelList(int index, bool lower) const { return otdelLists_[size_t(index)][lower ? 0 : 1]; }
    QPushButton* DeleteButton(int page, bool all) const;
    // The hint shown over a bound cell (empty when none).
    QString CellHint(int row, int column) const;
    // The nomenclature picker of a "Ном." cell.
    void PickBound(int row, int column);
    // The grid's pop-up commands.
    void NewCondition();
    void DeleteCondition();
    void ClearConditions();

    tquery qAllSearch{"qAllSearch"};
    tquery qAllSearch1{"qAllSearch1"};

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape closes a list or an editor, never the form: it has no cancel button, and "Изход"
    // or the close box end it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPodPage(QWidget* page);
    void BuildOtdelPage(QWidget* page);
    void BuildResultMenu(int page, QTableView* view);
    void UpdateCount(int page);
    void ApplyFilter(int page);
    std::string TableName(const char* suffix) const;
    // The project's inventory tables the deletes change together.
    tinventory Inventory() const;
    bool ConfirmDelete(const std::string& question);
    void Finish();
    // Writes the cell being edited into the grid.
    void CommitEdit();

    tafile& document_;
    std::string folder_;
    std::string code_;
    QTabWidget* pages_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableView* podView_ = nullptr;
    QTableView* otdelView_ = nullptr;
    DataSetModel* podModel_ = nullptr;
    DataSetModel* otdelModel_ = nullptr;
    QLabel* podCount_ = nullptr;
    QLabel* otdelCount_ = nullptr;
    QCheckBox* podOnly_ = nullptr;
    QCheckBox* otdelOnly_ = nullptr;
    std::array<QCheckBox*, 5> otdelOn_{};
    std::array<std::array<QLineEdit*, 2>, 5> otdelBounds_{};
    std::array<std::array<QComboBox*, 2>, 5> otdelLists_{};
    std::array<std::array<QPushButton*, 2>, 2> deleteButtons_{};
    ttable units_{"tTU"};
    ttable territories_{"tZE"};
    std::unique_ptr<tstateitem> placement_;
    bool finished_ = false;
};

// Creates the form for the document, shows the page modally and frees it.
void ShowAllSearch(QWidget* owner, tafile& document, int page);

} // namespace qm
