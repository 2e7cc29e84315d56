// `Tfgreditpod` and `Tfgreditotdel`: set a few attributes of many sub-compartments or
// compartments at once, for all of them or a range of compartments, by default only for
// those drawn in the current map file. Empty boxes change nothing.
#pragma once

#include "forest/searchstatements.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLayout;
class QLineEdit;
class QRadioButton;

namespace qm {

class tafile;
class tdataset;

class tgroupeditdialog : public QDialog {
    Q_OBJECT
public:
    ~tgroupeditdialog() override;

    // "Редактирай": checks the boxes, then edits; false when nothing was changed.
    bool Edit();

    QRadioButton* AllButton() const { return all_; }
    QRadioButton* RangeButton() const { return range_; }
    QLineEdit* FromBox() const { return from_; }
    QLineEdit* ToBox() const { return to_; }
    QCheckBox* CurrentFileOnly() const { return currentOnly_; }
    QLineEdit* ValueBox(int index) const { return values_[size_t(index)]; }
    // The code list beside a value box; null for a box without one.
    QComboBox* ValueList(int index) const { return lists_[size_t(index)]; }

protected:
    tgroupeditdialog(QWidget* owner, tafile& document, bool pods);
    // A value row: caption, box, and the code list beside it (none without a table).
    QLineEdit* AddValue(const QString& caption, tdataset* table, const char* key);
    // A widget at the end of the last value row.
    void AddBeside(QWidget* widget);
    void Finish(QLayout* extra);

    tafile& document_;
    std::string folder_;
    std::string code_;
    std::vector<QLineEdit*> values_;
    std::vector<QComboBox*> lists_;
    QCheckBox* naturaB_ = nullptr;
    QCheckBox* naturaH_ = nullptr;

private:
    void RangeChanged();
    std::string TableFile() const;
    Result<int64_t> EditAll(const std::string& assignments, const tgrouprange& range);
    Result<int64_t> EditCurrentFile(const tgrouprange& range);
    bool Passes(std::string_view otdel, std::string_view pod, const tgrouprange& range);

    bool pods_;
    QRadioButton* all_ = nullptr;
    QRadioButton* range_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QCheckBox* currentOnly_ = nullptr;
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
};

class Tfgreditpod : public tgroupeditdialog {
    Q_OBJECT
public:
    Tfgreditpod(QWidget* owner, tafile& document);
    // VT, VS, ZEML, VG in that order.
    tgroupeditpod Values() const;
    QCheckBox* NaturaB() const { return naturaB_; }
    QCheckBox* NaturaH() const { return naturaH_; }
};

class Tfgreditotdel : public tgroupeditdialog {
    Q_OBJECT
public:
    Tfgreditotdel(QWidget* owner, tafile& document);
    // TU, VT, PO, SL in that order.
    tgroupeditotdel Values() const;
};

// Create the dialog for the document, show it modally and free it.
void GroupEditPod(tafile& document);
void GroupEditOtdel(tafile& document);

} // namespace qm
