// The delete and change-type dialogs: every element of the chosen types of a document is
// deleted, or moved to another type, in one undoable step. `TdelLineDlg` for line types,
// `TdeltextDlg` for text types, `Tfdeluz` for signs. Main thread only.
#pragma once

#include "app/mapdialogs.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {

class tafile;

class TdelLineDlg : public QDialog {
    Q_OBJECT
public:
    TdelLineDlg(QWidget* parent, tafile& doc) : TdelLineDlg(parent, doc, tkLines) {}
    // The selected rows: deleted after the question; true when the question was answered Yes.
    bool DeleteSelected();
    bool ChangeSelected();
    // The number field left: selects the target of that number; refused above the kind's
    // largest type (message, focus kept).
    bool NewNumberLeft();

    QListWidget* List = nullptr;
    QComboBox* Target = nullptr;
    QLineEdit* NewNumber = nullptr; // none for signs
    QPushButton* DeleteButton = nullptr;
    QPushButton* ChangeButton = nullptr;

protected:
    TdelLineDlg(QWidget* parent, tafile& doc, ttypekind kind);

private:
    void Fill();
    void UpdateButtons();
    std::vector<int> SelectedTypes() const;
    tafile& doc_;
    ttypekind kind_;
};

class TdeltextDlg : public TdelLineDlg {
    Q_OBJECT
public:
    TdeltextDlg(QWidget* parent, tafile& doc) : TdelLineDlg(parent, doc, tkTexts) {}
};

class Tfdeluz : public TdelLineDlg {
    Q_OBJECT
public:
    Tfdeluz(QWidget* parent, tafile& doc) : TdelLineDlg(parent, doc, tkSigns) {}
};

} // namespace qm
