// The nomenclature browser `TfSearchEdit`: one code list in a read-only grid, positioned on
// a code; a picker (`PickNomCode`) for the coded fields of the forms, and on the project's
// lists of forest units (1) and land territories (11) the editor of their rows. The list
// numbers are those of forest/nomlists.h. Texts Windows-1251. Main thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm {

class DataSetModel;
class tafile;
class tdataset;

class TfSearchEdit : public QDialog {
    Q_OBJECT
public:
    // picker: opened by a form to choose a code (double click is "OK"); otherwise opened by
    // the main window to browse (double click is "Редакция").
    TfSearchEdit(QWidget* owner, int list, tafile* document, const std::string& code, bool picker);

    // The list's table (null when it is not open).
    tdataset* DataSet() const { return ds_; }
    int List() const { return list_; }
    void setactions();
    void NewClick();
    void EditClick();
    void DeleteClick();
    void RenumberClick();
    // "Печат": the list to the word processor; true when a file was written.
    bool PrintClick();
    void SearchClick();
    void TitleClick(int column);
    void ShowCount();
    // The code and name fields of the current row.
    std::string CurrentCode() const;
    std::string CurrentName() const;

    QTableView* grid;
    QLabel* status;
    QLineEdit* eCode;
    QLineEdit* eName;
    QPushButton *bNew, *bEdit, *bDelete, *bPrint, *bRenumber, *bOk, *bCancel, *bSearch;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setdataset();
    void Position(const std::string& code);
    std::string Folder() const;
    std::string Code() const;

    int list_;
    tafile* doc_;
    bool picker_;
    tdataset* ds_ = nullptr;
    DataSetModel* model_ = nullptr;
};

// Shows the browser as a picker on the code; on "OK" code and name take the row's code and
// name fields. The table's index is put back afterwards.
bool PickNomCode(QWidget* owner, tafile* document, std::string& code, int list, std::string& name);

// Opens the browser from the main window on list 1 or 11 of the data module's project.
void BrowseNomList(QWidget* owner, tafile* document, int list);

} // namespace qm
