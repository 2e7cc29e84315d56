#include "app/forms/thematicdlgs.h"

#include "app/fieldtext.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/scalerange.h"
#include "map/forest/afile.h"
#include "map/forest/ordinalmaps.h"
#include "mapio/wholemap/docops.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

namespace qm {

namespace {

const std::array<const char*, 10> VisibilityLabels = {
    "Площи на подотдели",   "Номера на подотдели", "Площи на отдели",        "Номера на отдели", "Неграници",
    "Граници на подотдели", "Граници на отдели",   "Граници на горски фонд", "Реки и пътища",    "Условни знаци"};

std::function<void(Tfnewmap&)>& NewMapHook() {
    static std::function<void(Tfnewmap&)> hook;
    return hook;
}

// The swatch of a class editor.
class tswatch : public QWidget {
public:
    tswatch(QWidget* parent, const tmapclass& klass) : QWidget(parent), class_(klass) { setFixedSize(60, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        static const Qt::BrushStyle styles[8] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                 Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        p.setPen(Qt::black);
        p.setBrush(QBrush(tpainterdevice::ToQColor(Tfeditmap::SwatchColor(class_)), styles[class_.FillFlag & 7]));
        const QPoint corners[4] = {{0, 0}, {0, height() - 1}, {width() - 1, height() - 1}, {width() - 1, 0}};
        p.drawPolygon(corners, 4);
    }

private:
    const tmapclass& class_;
};

const char* const FillStyleNames[8] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                       "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const char* const PenModeNames[16] = {"Черно",
                                      "Бяло",
                                      "Без изменение",
                                      "Инвертиране на основата",
                                      "Цвят на писеца",
                                      "Инвертиран писец",
                                      "Инвертиране на смесена основа и писец",
                                      "Маскирано инвертиране на писец",
                                      "Смеване на основата и инветиран писец",
                                      "Инвертирана маска и писец",
                                      "Смесване",
                                      "Инвертирано смесване",
                                      "маска",
                                      "Инвертирана маска",
                                      "XOR",
                                      "NotXor"};

} // namespace

Tfeditmap::Tfeditmap(QWidget* parent, int32_t row, tordinalclass& klass) : QDialog(parent), class_(klass) {
    setWindowTitle(QStringLiteral("Редакция на тематична карта"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto edit = [&](const QString& caption) {
        auto* e = new QLineEdit(this);
        form->addRow(caption, e);
        edits_.emplace_back(caption, e);
        connect(e, &QLineEdit::editingFinished, this, [this, caption] { ApplyField(caption); });
        return e;
    };
    auto list = [&](const QString& caption, const QStringList& items) {
        auto* l = new QComboBox(this);
        l->addItems(items);
        form->addRow(caption, l);
        lists_.emplace_back(caption, l);
        connect(l, &QComboBox::activated, this, [this, caption] { ApplyField(caption); });
        return l;
    };
    QLineEdit* code = edit(QStringLiteral("Код"));
    code->setReadOnly(true);
    code->setText(QString::number(row - 1));
    edit(QStringLiteral("Наименование"));
    auto* colour = new QPushButton(QStringLiteral("..."), this);
    connect(colour, &QPushButton::clicked, this, &Tfeditmap::PickColor);
    form->addRow(QStringLiteral("Цвят"), colour);
    list(QStringLiteral("Тип"),
         {QStringLiteral("Щриховка"), QStringLiteral("Двойна щриховка"), QStringLiteral("Запълване")});
    edit(QStringLiteral("%"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (filling_) return;
        class_.Percent = value;
        Fill();
    });
    swatch_ = new tswatch(this, class_);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(slider_);
    swatchRow->addWidget(swatch_);
    form->addRow(swatchRow);
    edit(QStringLiteral("Дебелина"));
    edit(QStringLiteral("Растояние"));
    edit(QStringLiteral("Наклон"));
    QStringList styles, modes;
    for (const char* name : FillStyleNames)
        styles << QString::fromUtf8(name);
    for (const char* name : PenModeNames)
        modes << QString::fromUtf8(name);
    list(QStringLiteral("Вид на запълването"), styles);
    list(QStringLiteral("Режим на писеца"), modes);
    visible_ = new QCheckBox(QStringLiteral("Видим"), this);
    form->addRow(visible_);
    QLineEdit* from = edit(QStringLiteral("от"));
    QLineEdit* to = edit(QStringLiteral("до"));
    const bool range = dynamic_cast<tmaprangeclass*>(&class_) != nullptr;
    from->setVisible(range);
    to->setVisible(range);
    form->labelForField(from)->setVisible(range);
    form->labelForField(to)->setVisible(range);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Tfeditmap::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
}

QLineEdit* Tfeditmap::Edit(const QString& caption) const {
    for (const auto& [name, e] : edits_)
        if (name == caption) return e;
    return nullptr;
}

QComboBox* Tfeditmap::List(const QString& caption) const {
    for (const auto& [name, l] : lists_)
        if (name == caption) return l;
    return nullptr;
}

uint32_t Tfeditmap::SwatchColor(const tmapclass& klass) {
    return LightenColor(klass.Color, klass.Percent);
}

void Tfeditmap::Fill() {
    filling_ = true;
    Edit(QStringLiteral("Наименование"))->setText(QString::fromStdString(Win1251ToUtf8(class_.Name)));
    List(QStringLiteral("Тип"))->setCurrentIndex(std::clamp(class_.FillKind, 0, 2));
    Edit(QStringLiteral("%"))->setText(QStringLiteral("%1").arg(class_.Percent, 3));
    slider_->setValue(std::clamp(class_.Percent, 0, 100));
    Edit(QStringLiteral("Дебелина"))->setText(QString::fromStdString(FormatDecimalField(class_.Width, 2)));
    Edit(QStringLiteral("Растояние"))->setText(QString::fromStdString(FormatDecimalField(class_.Spacing, 2)));
    Edit(QStringLiteral("Наклон"))->setText(QString::fromStdString(FormatDecimalField(class_.HatchAngle, 2)));
    List(QStringLiteral("Вид на запълването"))->setCurrentIndex(class_.FillFlag & 7);
    List(QStringLiteral("Режим на писеца"))->setCurrentIndex(class_.FillStyleByte & 15);
    visible_->setChecked(class_.Shown != 0);
    if (auto* range = dynamic_cast<tmaprangeclass*>(&class_)) {
        Edit(QStringLiteral("от"))->setText(QStringLiteral("%1").arg(range->From, 5));
        Edit(QStringLiteral("до"))->setText(QStringLiteral("%1").arg(range->To, 5));
    }
    swatch_->update();
    filling_ = false;
}

void Tfeditmap::ApplyField(const QString& caption) {
    if (filling_) return;
    auto number = [&](const char* name) {
        return ParseDecimalField(Edit(QString::fromUtf8(name))->text().toStdString());
    };
    auto integer = [&](const char* name) { return ParseIntField(Edit(QString::fromUtf8(name))->text().toStdString()); };
    if (caption == QStringLiteral("Тип")) class_.FillKind = List(caption)->currentIndex();
    if (caption == QStringLiteral("Вид на запълването")) class_.FillFlag = uint8_t(List(caption)->currentIndex());
    if (caption == QStringLiteral("Режим на писеца")) class_.FillStyleByte = uint8_t(List(caption)->currentIndex());
    if (caption == QStringLiteral("%"))
        if (const auto v = integer("%")) class_.Percent = std::clamp(*v, 0, 100);
    if (caption == QStringLiteral("Дебелина"))
        if (const auto v = number("Дебелина")) class_.Width = float(*v);
    if (caption == QStringLiteral("Растояние"))
        if (const auto v = number("Растояние")) class_.Spacing = float(*v);
    if (caption == QStringLiteral("Наклон"))
        if (const auto v = number("Наклон")) class_.HatchAngle = float(*v);
    if (auto* range = dynamic_cast<tmaprangeclass*>(&class_)) {
        if (caption == QStringLiteral("от"))
            if (const auto v = integer("от")) range->From = *v;
        if (caption == QStringLiteral("до"))
            if (const auto v = integer("до")) range->To = *v;
    }
    // Every control shows the class again: what was not stored returns to its value.
    Fill();
}

void Tfeditmap::PickColor() {
    const QColor chosen = QColorDialog::getColor(tpainterdevice::ToQColor(class_.Color), this);
    if (!chosen.isValid()) return;
    class_.Color = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    Fill();
}

void Tfeditmap::accept() {
    class_.Name = Utf8ToWin1251(Edit(QStringLiteral("Наименование"))->text().toStdString());
    class_.Shown = visible_->isChecked() ? 1 : 0;
    Fill();
    QDialog::accept();
}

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
    if (MessageBoxStd(W1251("Желаете ли да възстановите стандартните видимостите?"), mtConfirmation, mbYes | mbNo, 0) !=
        mrYes)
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
