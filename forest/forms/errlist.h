// `TfErrlist`: the check errors of a project (the error table named after its exchange
// file): a filterable, sortable list with the offending exchange-file line, the errors
// counted per code, and a jump to the compartment or sub-compartment form.
#pragma once

#include "forest/errorlist.h"
#include "platform/dataset/datasetquery.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace qm {

class DataSetModel;
class tafile;

class TfErrlist : public QDialog {
    Q_OBJECT
public:
    TfErrlist(QWidget* owner, tafile& document);
    ~TfErrlist() override;

    // The error table does not exist: the caller shows "Липсва файл с грeшки" instead.
    bool missing = false;

    // The filter list's entry (0 the blank one: no filter).
    void ApplyFilterEntry(int index);
    // A click on a column title of the list.
    void SortBy(int column);
    // "Показване".
    void ShowCurrent();
    // The exchange-file line of the current error.
    QString LineText() const;

    QComboBox* FilterList() const { return filter_; }
    QTableView* List() const { return list_; }
    QTableView* Statistics() const { return stats_; }
    tquery qErr{"qErr"};
    tquery qStat{"qStat"};

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetUpFields();
    bool Reopen(const std::string& sql);
    void RowChanged();

    tafile& document_;
    std::string folder_;
    std::string zemFile_;
    std::vector<std::string> lines_;
    bool linesLoaded_ = false;
    std::string filterText_;
    terrsort sort_;
    QTabWidget* pages_ = nullptr;
    QComboBox* filter_ = nullptr;
    QTableView* list_ = nullptr;
    QTableView* stats_ = nullptr;
    QLineEdit* line_ = nullptr;
    DataSetModel* listModel_ = nullptr;
    DataSetModel* statsModel_ = nullptr;
    bool shown_ = false;
};

// The list for the document: a message when the project has no error table.
void ShowErrorList(QWidget* owner, tafile& document);

} // namespace qm
