// `Tfgraphparams`: the type-parameter editor of the settings dialog's type grids. It edits
// one type or all selected types of one kind; "ОК" stores through StoreTypeForm and keeps
// the form open, naming the field, when a number does not convert.
#pragma once

#include "app/typeparams.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QFrame;
class QPushButton;
class QStackedWidget;

namespace qm {

class Tfgraphparams : public QDialog {
    Q_OBJECT
public:
    Tfgraphparams(QWidget* parent, int32_t clicked, int32_t kind, const std::vector<bool>& selected);

    const std::vector<int32_t>& Types() const { return types_; }
    // The form as the controls hold it.
    ttypeform Form() const;

    // Controls by caption, for tests: "Дебелина", "Размер", "Височина", "Ширина", "Наклон",
    // "№ текст числител", "№ текст знаменател", "№  тип линия".
    QLineEdit* Field(const QString& caption) const;
    QCheckBox* VisibleBox() const { return visible_; }
    void SetColor(bool plotter, int64_t colour);
    void accept() override;

private:
    void ShowColor(QFrame* panel, int64_t colour);
    void PickColor(bool plotter);
    void PickFont();

    int32_t kind_;
    std::vector<int32_t> types_;
    ttypeform form_;
    QFrame* color_ = nullptr;
    QFrame* plotColor_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QComboBox* fontNo_ = nullptr;
    QLabel* fontLabel_ = nullptr;
    QCheckBox* winFont_ = nullptr;
    QLabel* error_ = nullptr;
    std::vector<std::pair<QString, QLineEdit*>> fields_;
};

} // namespace qm
