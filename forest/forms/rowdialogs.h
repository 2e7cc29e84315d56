// The row dialogs of the sub-compartment form's lists: the tree-species row `Tfdv`, the
// future-composition row `Tffutcomp` and the insert position `TfInsMethod`, with the
// functions that show them. Texts of the records are Windows-1251. Main thread only.
#pragma once

#include "forest/forms/dmdataqt.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace qm {

class DataLookupCombo;

// A code edit with its lookup list of a nomenclature (the list follows the typed code when
// the edit is left, a click in the list writes its code into the edit).
struct tcodepair {
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    DataLookupCombo* lookup = nullptr;
};

class Tfdv : public QDialog {
    Q_OBJECT
public:
    explicit Tfdv(QWidget* parent = nullptr);
    void Fill(const trecdv& rec);
    // The record as read back on OK (the real kept when its edit is empty).
    trecdv Read(const trecdv& from) const;

    QLineEdit* eOtdel;
    QLineEdit* ePod;
    QLineEdit* eNumber;
    tcodepair dv, pr, et;
    QLineEdit *eU, *eW, *eP, *eH, *eB, *eD, *eHoard, *eHoardH, *eHoardK, *eHoardM, *eUsage, *eUsageK, *eDamage,
        *eDamRange;

protected:
    void showEvent(QShowEvent* event) override;
};

class Tffutcomp : public QDialog {
    Q_OBJECT
public:
    explicit Tffutcomp(QWidget* parent = nullptr);
    void Fill(const trecco& rec);
    trecco Read(const trecco& from) const;

    QLineEdit* eOtdel;
    QLineEdit* ePod;
    QLineEdit* eNumber;
    tcodepair dv;
    QLineEdit *eU, *eB, *eAr, *eShemal;

protected:
    void showEvent(QShowEvent* event) override;
};

class TfInsMethod : public QDialog {
    Q_OBJECT
public:
    explicit TfInsMethod(QWidget* parent = nullptr);
    // The chosen item, -1 when none.
    int Position() const;
    void SetPosition(int position);
    void OkClick();

private:
    QButtonGroup* group_;
};

bool EditRecDV(QWidget* parent, trecdv& rec);
bool EditRecCO(QWidget* parent, trecco& rec);
bool InputInsMethod(QWidget* parent, int& position);

} // namespace qm
