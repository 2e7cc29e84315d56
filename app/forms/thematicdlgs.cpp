#include "app/forms/thematicdlgs.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/scalerange.h"
#include "map/forest/afile.h"
#include "mapio/wholemap/docops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace qm {

namespace {

const std::array<const char*, 10> VisibilityLabels = {
    "Площи на подотдели", "Номера на подотдели",    "Площи на отдели",   "Номера на отдели",
    "Неграници",          "Граници на подотдели",   "Граници на отдели", "Граници на горски фонд",
    "Реки и пътища",      "Условни знаци"};

std::function<void(Tfnewmap&)>& NewMapHook() {
    static std::function<void(Tfnewmap&)> hook;
    return hook;
}

} // namespace

Tfvidimost::Tfvidimost(tafile* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Определяне на видимостите"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    for (size_t i = 0; i < lists_.size(); ++i) {
        auto* list = new QComboBox(this);
        list->setFont(mono);
        list->setMaxVisibleItems(20);
        for (int32_t k = 0; k < 20; ++k)
            list->addItem(ItemText(k));
        lists_[i] = list;
        form->addRow(QString::fromUtf8(VisibilityLabels[i]), list);
    }
    onlySelected_ = new QCheckBox(QStringLiteral("Само върху избраните"), this);
    onlySelected_->setEnabled(doc_ && doc_->AnySelected());
    layout->addWidget(onlySelected_);
    auto* buttons = new QHBoxLayout;
    make_ = new QPushButton(QStringLiteral("Направи"), this);
    auto* standard = new QPushButton(QStringLiteral("Стандартни"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    buttons->addWidget(make_);
    buttons->addWidget(standard);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(make_, &QPushButton::clicked, this, &Tfvidimost::Make);
    connect(standard, &QPushButton::clicked, this, &Tfvidimost::Standard);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    getmasvi();
}

QString Tfvidimost::ItemText(int32_t k) {
    return QStringLiteral("1:%1").arg(double(MapScales[size_t(k + 1)]), 10, 'f', 0);
}

void Tfvidimost::getmasvi() {
    for (size_t i = 0; i < lists_.size(); ++i) {
        const int high = Engine().DefaultScaleRanges[i].High;
        lists_[i]->setCurrentIndex(std::clamp(high - 1, 0, 19));
    }
}

void Tfvidimost::setmasvi() {
    for (size_t i = 0; i < lists_.size(); ++i)
        Engine().DefaultScaleRanges[i].High = uint8_t(lists_[i]->currentIndex() + 1);
}

void Tfvidimost::Make() {
    setmasvi();
    if (MessageBoxStd(W1251("Желаете ли да определите видимостите на елементите в файла?"), mtConfirmation,
                      mbYes | mbNo, 0) == mrYes &&
        doc_) {
        make_->setEnabled(false);
        DetermineLevels(*doc_, nullptr);
        ApplyLineVisibility(*doc_, nullptr);
    }
    accept();
}

void Tfvidimost::Standard() {
    if (MessageBoxStd(W1251("Желаете ли да възстановите стандартните видимостите?"), mtConfirmation, mbYes | mbNo,
                      0) != mrYes)
        return;
    InitDefaultScaleRanges();
    getmasvi();
}

Tfnewmap::Tfnewmap(const std::vector<tmapfield>& fields, QWidget* parent) : QDialog(parent), fields_(fields) {
    setWindowTitle(QStringLiteral("Тематична карта"));
    auto* layout = new QFormLayout(this);
    list_ = new QComboBox(this);
    for (const tmapfield& f : fields_)
        list_->addItem(QString::fromStdString(f.Caption));
    list_->setCurrentIndex(-1);
    name_ = new QLineEdit(this);
    layout->addRow(QStringLiteral("Поле"), list_);
    layout->addRow(QStringLiteral("Наименование"), name_);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("ОК"), this);
    auto* cancel = new QPushButton(QStringLiteral("Escape"), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addRow(buttons);
    // A map needs a field: "ОК" waits for a chosen entry.
    ok_->setEnabled(false);
    connect(list_, &QComboBox::currentIndexChanged, this, [this](int index) {
        ok_->setEnabled(index >= 0);
        if (index >= 0) name_->setText(list_->itemText(index));
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string Tfnewmap::ChosenField() const {
    const int index = list_->currentIndex();
    return index >= 0 && size_t(index) < fields_.size() ? fields_[size_t(index)].Name : std::string();
}

bool InputFieldMap(const std::vector<tmapfield>& fields, std::string& fieldName, std::string& mapName, bool edit,
                   QWidget* parent) {
    Tfnewmap dialog(fields, parent);
    if (edit) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].Name == fieldName) dialog.FieldList()->setCurrentIndex(int(i));
        dialog.NameEdit()->setText(QString::fromStdString(mapName));
    }
    int result = 0;
    if (NewMapHook()) {
        NewMapHook()(dialog);
        result = dialog.result();
    } else {
        result = dialog.exec();
    }
    if (result != QDialog::Accepted || dialog.ChosenField().empty()) return false;
    fieldName = dialog.ChosenField();
    mapName = dialog.NameEdit()->text().toStdString();
    return true;
}

void SetNewMapHook(std::function<void(Tfnewmap&)> hook) {
    NewMapHook() = std::move(hook);
}

} // namespace qm
