// `TfOtdeli`: the form of one compartment (a row of `tOtdeli`, T_DMData) with the list of its
// sub-compartments, tied to one map document: it moves between compartments, edits the
// territory kind, forest unit, fire-danger class and management sheet, opens a
// sub-compartment's form, runs the compartment's reports, and creates, renumbers and
// deletes compartments. The caller points T_DMData at the project first. Main thread only.
#pragma once

#include "forest/forms/dmdataqt.h"

#include "platform/dataset/forms/lostrowguard.h"

#include "core/recordvalues.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm {

class tafile;

class TfOtdeli : public QDialog {
    Q_OBJECT
public:
    // Positions tOtdeli on the compartment (left on the last row when absent), or on the
    // first row when the number is blank.
    TfOtdeli(QWidget* owner, const std::string& otdel, tafile& document);
    ~TfOtdeli() override;

    void otdeliscroll();
    bool otdelibeforescroll();
    void undoeditotdel();
    void fillcb();
    bool podexists(const std::string& otdel, const std::string& pod);

    void NavClick(int which); // 0 first, 1 prior, 2 next, 3 last
    void cbChosen(const std::string& text);
    void bNewClick();
    void bDeleteClick();
    void bRenumberClick();
    void bSaveClick();
    void bTUClick();
    void OpenPod(); // the sub-compartment list's double click
    // Runs a command that may write this form's row (a report, the sub-compartment form)
    // over it: what was typed goes into the row first; afterwards the form shows the row as
    // stored, and the change question asks only about what the user typed before
    // (RebaseRecordValues). A row the command removed leaves the form on the first one.
    void RunOverRecord(const std::function<void()>& command);

    QComboBox* cb;
    QLabel* lCount;
    QCheckBox* cbSelected;
    QLineEdit *eVT, *eTU, *ePO, *eSL;
    QTableView* gridPods;
    QPushButton *bFirst, *bPrior, *bNext, *bLast;
    QPushButton *bNew, *bDelete, *bRenumber, *bSave, *bExit, *bShowOtdel, *bPreOtdel, *bSketch, *bPlan, *bKml;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void WriteSelected();
    // Posts what was typed into the row; a value the table refuses is shown and the row
    // stays in edit (false).
    bool PostTyped();
    // When another program deleted the row shown: says so once, naming the compartment, and
    // closes the form (true); false while the row is there.
    bool CloseIfRowGone();
    void NavEnable();
    std::string Folder() const;

    tafile& doc_;
    T_DMData& dm_;
    std::string orgKind_;
    std::string entered_;
    std::string shownOtdel_; // the compartment the form last showed
    bool firstShow_ = true;
    RecordValues saved_;
    std::unique_ptr<tlostrowguard> lostRow_;
};

} // namespace qm
