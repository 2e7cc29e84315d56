// The cadastral code-list browser `TfSearchCad`: one dialog for choosing a value from a code
// list of the cadastre or of the nomenclatures, by list number (mode). The list shows in a
// read-only grid; the user finds a row by code and name prefixes, by a typed first letter or
// digit, sorts by a column, and takes the row's code and name with "OK". The shared list is
// left in the order and on the row it had at opening. Main thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include <QDialog>

#include <map>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QStatusBar;
class QTableView;

namespace qm {

class DataSetModel;
class T_dmCadData;
class tafilec;
class tquery;
class ttable;
class thistorylist;

// The search texts entered, kept between openings.
thistorylist& CodeHistory();
thistorylist& NameHistory();

class TfSearchCad : public QDialog {
    Q_OBJECT
public:
    // keyText: the plan the plans list (mode 28) opens on.
    TfSearchCad(QWidget* owner, int mode, tafilec* document, T_dmCadData& data, const std::string& keyText = {});
    ~TfSearchCad() override;

    // "Търсене" with the two fields.
    void Search();
    // Typing a character into the grid: the next row whose code (digit) or name (letter)
    // begins with it.
    bool searchchar(QChar ch);
    // A click on a column title: the table's index of that field, when there is one.
    void SortBy(int column);
    // "OK": takes the current row's code and name.
    void Choose();

    // The history list under the code field (code true) or the name field.
    void ShowHistory(bool code);
    // Leaving the date field of the plans list: false (focus back) for a date that does not
    // read.
    bool CheckDateField();

    // Whether a code is used nowhere in the territory and may be deleted: by kind (1 street,
    // 2 locality, 3 issuer, 4 plan, 5 person) or by the list's component name. A failed
    // check answers false.
    bool CanDELETE1(int kind, const std::string& code);
    bool CanDELETE(const std::string& list, const std::string& code);
    // Whether a name is new in its list; a duplicate is said and answers false.
    bool TestUlName(const std::string& name, const std::string& ekatte);
    bool TestIzName(const std::string& name);
    bool TestMesName(const std::string& name);
    // The list's title; false for a list without one.
    static bool getcaption(const std::string& list, std::string& title);

    const std::string& ChosenCode() const { return code_; }
    const std::string& ChosenName() const { return name_; }
    tdataset* List() const { return list_; }

    QLineEdit* CodeEdit = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTableView* Grid = nullptr;
    QStatusBar* Status = nullptr;
    QToolButton* CodeHistoryButton = nullptr;
    QToolButton* NameHistoryButton = nullptr;
    QListWidget* HistoryList = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // search over a table list (code prefix, name prefix or both).
    void search(const std::string& code, const std::string& name);
    // The persons' number of a name and number prefix through SQL; empty when none.
    std::string searchsql(const std::string& name, const std::string& code);
    std::string Cell(const char* field) const;
    std::string Ekatte() const;
    std::string Folder() const;
    // mode 28: the plan found by order number and date.
    std::string searchplan(const std::string& number, const std::string& date);
    // The plans list anew with the statement; false (said) on failure.
    bool ReopenQuery(const std::string& sql);
    bool TestName(ttable& table, const std::string& name, const char* ekatte, const char* message);

    T_dmCadData& data_;
    tafilec* doc_;
    int mode_;
    tdataset* list_ = nullptr;
    ttable* table_ = nullptr;
    tquery* query_ = nullptr;
    QLineEdit* historyFor_ = nullptr;
    std::map<std::string, bool> descending_; // the plans list's sort direction per column
    std::string codeField_, nameField_;
    std::string openIndex_;
    tbookmark openAt_;
    std::string code_, name_;
    DataSetModel* model_ = nullptr;
};

// Shows the browser for the mode; true with the chosen code and name on "OK".
bool PickCadCode(QWidget* owner, int mode, tafilec* document, T_dmCadData& data, std::string& code, std::string& name);

} // namespace qm
