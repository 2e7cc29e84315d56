/*
 * Edits the classes of thematic maps, sets the scales up to which map elements show, and asks for
 * the field and name of a map. The class editor works on a tclassfields copy: a change reads the
 * class through Read(), alters one value, stores it with Write() and shows the result with Fill(),
 * while filling_ keeps Fill() from setting off further changes. Tfeditmap and Tfeditmapc supply
 * Read() and Write() for their kind of class. Tfvidimost moves values between its lists and the
 * engine's default scale ranges and can then run over a document. InputFieldMap runs Tfnewmap, or
 * hands it to a hook if one is set.
 */
#include "app/forms/thematicdlgs.h"

#include "app/fieldtext.h"
#include "app/forms/operationprogress.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/messagedialogs.h"
#include "core/qt/painterdevice.h"
#include "core/scalerange.h"
#include "map/cadastre/cadmaps.h"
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
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qm {

namespace {

// Entry i labels lists_[i] and DefaultScaleRanges[i] in Tfvidimost, so the order must follow that
// of the ranges.
const std::array<const char*, 10> VisibilityLabels = {
    "Площи на подотдели",   "Номера на подотдели", "Площи на отдели",        "Номера на отдели", "Неграници",
    "Граници на подотдели", "Граници на отдели",   "Граници на горски фонд", "Реки и пътища",    "Условни знаци"};

// Returned by reference so that SetNewMapHook can replace it. It is empty until then, which
// InputFieldMap takes as a request to show the dialog.
std::function<void(Tfnewmap&)>& NewMapHook() {
    static std::function<void(Tfnewmap&)> hook;
    return hook;
}

// The swatch of a class editor: colour, percentage and fill style of the class.
class tswatch : public QWidget {
public:
    // The swatch holds no class data, just the way to fetch it. Each paint asks again, so after a
    // change the editor needs no more than update().
    tswatch(QWidget* parent, std::function<tclassfields()> read) : QWidget(parent), read_(std::move(read)) {
        setFixedSize(60, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const tclassfields f = read_();
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        // Same order as FillStyleNames, as both are indexed by the class's fill style. The mask
        // with 7 below keeps the index inside the table: a stored 10 is drawn as 2, horizontal
        // lines.
        static const Qt::BrushStyle styles[8] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                 Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        p.setPen(Qt::black);
        p.setBrush(
            QBrush(tpainterdevice::ToQColor(tclasseditor::SwatchColor(f.Color, f.Percent)), styles[f.FillStyle & 7]));
        // The last pixel of a 60 wide widget is at x 59; an outline drawn at 60 would fall outside
        // and be cut off.
        const QPoint corners[4] = {{0, 0}, {0, height() - 1}, {width() - 1, height() - 1}, {width() - 1, 0}};
        p.drawPolygon(corners, 4);
    }

private:
    std::function<tclassfields()> read_;
};

// The position in each list is the stored value: Fill() sets the index from the class and
// ApplyField() stores it back. A name inserted or moved would change what existing classes show.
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

tclasseditor::tclasseditor(QWidget* parent, int32_t row, bool range) : QDialog(parent), range_(range) {
    setWindowTitle(QStringLiteral("Редакция на тематична карта"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The caption is both the label and the key under which Edit(), Fill() and ApplyField() find
    // the field, so a changed caption must be changed in all of them. The connected lambda copies
    // it, because the argument is gone when the signal comes.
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
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // Fill() does not set it off.
        connect(l, &QComboBox::activated, this, [this, caption] { ApplyField(caption); });
        return l;
    };
    QLineEdit* code = edit(QStringLiteral("Код"));
    code->setReadOnly(true);
    // The code shown is one less than the row: row 1 has code 0.
    code->setText(QString::number(row - 1));
    edit(QStringLiteral("Наименование"));
    auto* colour = new QPushButton(QStringLiteral("..."), this);
    connect(colour, &QPushButton::clicked, this, &tclasseditor::PickColor);
    form->addRow(QStringLiteral("Цвят"), colour);
    list(QStringLiteral("Тип"),
         {QStringLiteral("Щриховка"), QStringLiteral("Двойна щриховка"), QStringLiteral("Запълване")});
    {
        // "%" with its up-down control.
        auto* percent = new QLineEdit(this);
        // Made by hand because it shares its form row with the two arrows, but registered like the
        // others so that Edit("%") finds it.
        edits_.emplace_back(QStringLiteral("%"), percent);
        connect(percent, &QLineEdit::editingFinished, this, [this] { ApplyField(QStringLiteral("%")); });
        auto* percentRow = new QHBoxLayout;
        percentRow->addWidget(percent, 1);
        for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 10}, std::pair{Qt::DownArrow, -10}}) {
            auto* b = new QToolButton(this);
            b->setArrowType(arrow);
            b->setObjectName(step > 0 ? QStringLiteral("percentUp") : QStringLiteral("percentDown"));
            // The step is copied under a new name, since a structured binding cannot be captured
            // directly in C++17.
            connect(b, &QToolButton::clicked, this, [this, s = step] { StepPercent(s); });
            percentRow->addWidget(b);
        }
        form->addRow(QStringLiteral("%"), percentRow);
    }
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, 100);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Unlike the lists, the slider also signals when Fill() moves it. Without this check a
        // class with 120 percent would be cut to 100 just by being shown, as the slider stops
        // there.
        if (filling_) return;
        tclassfields f = Read();
        f.Percent = value;
        Write(f);
        Fill();
    });
    swatch_ = new tswatch(this, [this] { return Read(); });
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
    // The two limits exist for a plain class too and are merely hidden together with their labels.
    from->setVisible(range_);
    to->setVisible(range_);
    form->labelForField(from)->setVisible(range_);
    form->labelForField(to)->setVisible(range_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &tclasseditor::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns null for an unknown caption. Fill() and ApplyField() use the result unchecked, so the
// captions there must match the constructor's letter for letter.
QLineEdit* tclasseditor::Edit(const QString& caption) const {
    for (const auto& [name, e] : edits_)
        if (name == caption) return e;
    return nullptr;
}

// Null also for the caption of a text field, by which ApplyField() tells the two kinds apart.
QComboBox* tclasseditor::List(const QString& caption) const {
    for (const auto& [name, l] : lists_)
        if (name == caption) return l;
    return nullptr;
}

uint32_t tclasseditor::SwatchColor(uint32_t colour, int32_t percent) {
    return LightenColor(colour, percent);
}

// Loads every editable control from the class. A derived constructor has to call it once, after
// its class reference is set.
void tclasseditor::Fill() {
    const tclassfields f = Read();
    filling_ = true;
    // Class names are kept in Windows-1251 and converted here for display; ApplyField() and
    // accept() convert back.
    Edit(QStringLiteral("Наименование"))->setText(QString::fromStdString(Win1251ToUtf8(f.Name)));
    // An index outside the list would clear the choice, so a stored kind of 5 is shown as the last
    // entry, 2. The class itself keeps its value.
    List(QStringLiteral("Тип"))->setCurrentIndex(std::clamp(f.FillKind, 0, 2));
    Edit(QStringLiteral("%"))->setText(QStringLiteral("%1").arg(f.Percent, 3));
    slider_->setValue(std::clamp(f.Percent, 0, 100));
    Edit(QStringLiteral("Дебелина"))->setText(QString::fromStdString(FormatDecimalField(f.Width, 2)));
    Edit(QStringLiteral("Растояние"))->setText(QString::fromStdString(FormatDecimalField(f.Spacing, 2)));
    Edit(QStringLiteral("Наклон"))->setText(QString::fromStdString(FormatDecimalField(f.Angle, 2)));
    List(QStringLiteral("Вид на запълването"))->setCurrentIndex(f.FillStyle & 7);
    List(QStringLiteral("Режим на писеца"))->setCurrentIndex(f.PenMode & 15);
    visible_->setChecked(f.Shown != 0);
    if (range_) {
        Edit(QStringLiteral("от"))->setText(QStringLiteral("%1").arg(f.From, 5));
        Edit(QStringLiteral("до"))->setText(QStringLiteral("%1").arg(f.To, 5));
    }
    swatch_->update();
    filling_ = false;
}

// Serves all text fields and lists; the caption says which value to take. The class is read whole,
// one value is replaced and the whole is written back, so the others pass through unchanged.
void tclasseditor::ApplyField(const QString& caption) {
    if (filling_) return;
    // A plain class takes its name only with "OK": leaving the name applies nothing, so
    // the typed text stays until then.
    if (caption == QStringLiteral("Код") || (caption == QStringLiteral("Наименование") && !range_)) return;
    // Both parsers give no value for unreadable text. The assignments below are then skipped, and
    // the closing Fill() puts the stored number back into the field.
    auto number = [&](const char* name) {
        return ParseDecimalField(Edit(QString::fromUtf8(name))->text().toStdString());
    };
    auto integer = [&](const char* name) { return ParseIntField(Edit(QString::fromUtf8(name))->text().toStdString()); };
    tclassfields f = Read();
    if (caption == QStringLiteral("Наименование")) f.Name = Utf8ToWin1251(Edit(caption)->text().toStdString());
    // An empty choice has index -1, which would be stored as 255 in the byte-sized styles.
    if (QComboBox* list = List(caption); list && list->currentIndex() < 0) return;
    if (caption == QStringLiteral("Тип")) f.FillKind = List(caption)->currentIndex();
    if (caption == QStringLiteral("Вид на запълването")) f.FillStyle = uint8_t(List(caption)->currentIndex());
    if (caption == QStringLiteral("Режим на писеца")) f.PenMode = uint8_t(List(caption)->currentIndex());
    // Typed numbers are brought into range and not refused: "150" stores 100 and "-5" stores 0.
    if (caption == QStringLiteral("%"))
        if (const auto v = integer("%")) f.Percent = std::clamp(*v, 0, 100);
    if (caption == QStringLiteral("Дебелина"))
        if (const auto v = number("Дебелина")) f.Width = float(*v);
    if (caption == QStringLiteral("Растояние"))
        if (const auto v = number("Растояние")) f.Spacing = float(*v);
    if (caption == QStringLiteral("Наклон"))
        if (const auto v = number("Наклон")) f.Angle = float(*v);
    if (range_) {
        if (caption == QStringLiteral("от"))
            if (const auto v = integer("от")) f.From = *v;
        if (caption == QStringLiteral("до"))
            if (const auto v = integer("до")) f.To = *v;
    }
    Write(f);
    // Every control shows the class again: what was not stored returns to its value.
    Fill();
}

// The text of "%" counts first, as when the field is left.
void tclasseditor::StepPercent(int32_t step) {
    // A click on a tool button does not take the focus, so the field's editingFinished has not
    // come yet. With "95" typed and a step of 10, 95 is stored first and the sum 105 is then cut
    // to 100.
    ApplyField(QStringLiteral("%"));
    tclassfields f = Read();
    f.Percent = std::clamp(f.Percent + step, 0, 100);
    Write(f);
    Fill();
}

void tclasseditor::PickColor() {
    tclassfields f = Read();
    const QColor chosen = QColorDialog::getColor(tpainterdevice::ToQColor(f.Color), this);
    // Cancelling the colour dialog yields an invalid colour, and the class stays untouched.
    if (!chosen.isValid()) return;
    // Red goes into the lowest byte and blue into the third. Red 255, green 128 and blue 0 give
    // 255 + 128 * 256 = 33023.
    f.Color = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    Write(f);
    Fill();
}

// Stores what no other handler does: the visibility, and the name of a plain class. The remaining
// values were already written to the class when their controls changed.
void tclasseditor::accept() {
    tclassfields f = Read();
    f.Name = Utf8ToWin1251(Edit(QStringLiteral("Наименование"))->text().toStdString());
    f.Shown = visible_->isChecked() ? 1 : 0;
    Write(f);
    Fill();
    QDialog::accept();
}

// The class's real type decides whether the editor offers the "от" and "до" limits.
Tfeditmap::Tfeditmap(QWidget* parent, int32_t row, tordinalclass& klass)
    : tclasseditor(parent, row, dynamic_cast<tmaprangeclass*>(&klass) != nullptr), class_(klass) {
    // The base constructor cannot do this, because while it runs class_ is not bound and Read() is
    // not yet this class's own.
    Fill();
}

// Gives a class's colour as the editor's swatch shows it, without opening an editor.
uint32_t Tfeditmap::SwatchColor(const tmapclass& klass) {
    return tclasseditor::SwatchColor(klass.Color, klass.Percent);
}

// The names cross over here: FillStyle comes from the class's FillFlag, while PenMode comes from
// FillStyleByte. Write() has to keep the same pairs, or each edit would swap the two.
tclassfields Tfeditmap::Read() const {
    tclassfields f;
    f.Name = class_.Name;
    f.Color = class_.Color;
    f.FillKind = class_.FillKind;
    f.Percent = class_.Percent;
    f.Width = class_.Width;
    f.Spacing = class_.Spacing;
    f.Angle = class_.HatchAngle;
    f.FillStyle = class_.FillFlag;
    f.PenMode = class_.FillStyleByte;
    f.Shown = class_.Shown;
    // From and To exist in range classes alone; for others they keep the defaults of tclassfields,
    // and Write() leaves them out.
    if (const auto* range = dynamic_cast<const tmaprangeclass*>(&class_)) {
        f.From = range->From;
        f.To = range->To;
    }
    return f;
}

void Tfeditmap::Write(const tclassfields& f) {
    class_.Name = f.Name;
    class_.Color = f.Color;
    class_.FillKind = f.FillKind;
    class_.Percent = f.Percent;
    class_.Width = f.Width;
    class_.Spacing = f.Spacing;
    class_.HatchAngle = f.Angle;
    class_.FillFlag = f.FillStyle;
    class_.FillStyleByte = f.PenMode;
    class_.Shown = f.Shown;
    if (auto* range = dynamic_cast<tmaprangeclass*>(&class_)) {
        range->From = f.From;
        range->To = f.To;
    }
}

// This kind of class has no pen mode of its own. The map's mode is passed in so that the editor
// can show it.
Tfeditmapc::Tfeditmapc(QWidget* parent, int32_t row, ttemrec1& klass, uint8_t mapPenMode)
    : tclasseditor(parent, row, false), class_(klass), penMode_(mapPenMode) {
    // Disabled because Write() has nowhere to store a changed mode.
    List(QStringLiteral("Режим на писеца"))->setEnabled(false);
    Fill();
}

tclassfields Tfeditmapc::Read() const {
    tclassfields f;
    f.Name = class_.Name;
    f.Color = class_.Fill.Color;
    f.FillKind = int32_t(class_.Fill.Kind);
    f.Percent = class_.Fill.Percent;
    f.Width = class_.Fill.PenWidth;
    f.Spacing = class_.Fill.Spacing;
    f.Angle = class_.Fill.Angle;
    f.FillStyle = uint8_t(class_.Fill.BrushStyle);
    f.PenMode = penMode_;
    f.Shown = class_.Shown;
    return f;
}

// The reverse of Read() except for PenMode, which is left out.
void Tfeditmapc::Write(const tclassfields& f) {
    class_.Name = f.Name;
    class_.Fill.Color = f.Color;
    class_.Fill.Kind = tfill(std::clamp(f.FillKind, 0, 2));
    // Cut to 0..100 before the cast to a byte, where 300 would otherwise wrap round to 44. The
    // kind and the brush style are likewise brought into range before they become enumerators.
    class_.Fill.Percent = uint8_t(std::clamp(f.Percent, 0, 100));
    class_.Fill.PenWidth = f.Width;
    class_.Fill.Spacing = f.Spacing;
    class_.Fill.Angle = f.Angle;
    class_.Fill.BrushStyle = tbrushstyle(f.FillStyle & 7);
    class_.Shown = f.Shown;
}

Tfvidimost::Tfvidimost(tafile* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Определяне на видимостите"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The scales are padded to equal width, and a fixed-pitch font makes their digits line up in
    // the list.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    for (size_t i = 0; i < lists_.size(); ++i) {
        auto* list = new QComboBox(this);
        list->setFont(mono);
        list->setMaxVisibleItems(20);
        // Entry k stands for scale number k + 1, so entry 0 of MapScales is not offered.
        // getmasvi() and setmasvi() rely on the same shift by one.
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
    // Comes after the lists are filled, as an index cannot be set in an empty list.
    getmasvi();
}

// For a scale of 5000 the text is "1:", six spaces and "5000". An index k needs an entry k + 1 in
// MapScales.
QString Tfvidimost::ItemText(int32_t k) {
    return QStringLiteral("1:%1").arg(double(MapScales[size_t(k + 1)]), 10, 'f', 0);
}

void Tfvidimost::getmasvi() {
    for (size_t i = 0; i < lists_.size(); ++i) {
        // High counts from 1 and the list from 0: High 1 selects entry 0 and High 20 entry 19. A
        // High of 0 or above 20 is shown as the nearest entry.
        const int high = Engine().DefaultScaleRanges[i].High;
        lists_[i]->setCurrentIndex(std::clamp(high - 1, 0, 19));
    }
}

// The reverse of getmasvi(): entries 0..19 become High 1..20. The rest of each range is not
// touched.
void Tfvidimost::setmasvi() {
    for (size_t i = 0; i < lists_.size(); ++i)
        Engine().DefaultScaleRanges[i].High = uint8_t(lists_[i]->currentIndex() + 1);
}

void Tfvidimost::Make() {
    // Stored before the question, so the new scales remain the defaults even when the user answers
    // no or there is no document.
    setmasvi();
    if (MessageBoxStd(W1251("Желаете ли да определите видимостите на елементите в файла?"), mtConfirmation,
                      mbYes | mbNo, 0, mbNo) == mrYes &&
        doc_) {
        // Keeps the button from being pressed again during the run. It is not enabled afterwards,
        // since the dialog closes at the end.
        make_->setEnabled(false);
        // Each step has its own progress window; a stopped one changes no line and ends
        // the run.
        Status done;
        {
            // The enclosing braces destroy this progress window before the second step opens its
            // own.
            const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, LevelsCaption(*doc_));
            done = DetermineLevels(*doc_, progress.get());
        }
        if (done.ok()) {
            const std::unique_ptr<Tformprogressbar> progress = ShowOperationProgress(this, VisibilityCaption());
            done = ApplyLineVisibility(*doc_, progress.get());
        }
        // Holds the status of the last step that ran, so a failure in either one gives a single
        // message.
        if (!done.ok()) MessageBoxStd(done.message(), mtWarning, mbOK, 0);
    }
    accept();
}

void Tfvidimost::Standard() {
    if (MessageBoxStd(W1251("Желаете ли да възстановите стандартните видимостите?"), mtConfirmation, mbYes | mbNo, 0,
                      mbNo) != mrYes)
        return;
    // After the reset the lists are loaded again, which also replaces choices made in them but not
    // yet stored. "Отказ" does not bring the earlier ranges back.
    InitDefaultScaleRanges();
    getmasvi();
}

Tfnewmap::Tfnewmap(const std::vector<tmapfield>& fields, QWidget* parent) : QDialog(parent), fields_(fields) {
    setWindowTitle(QStringLiteral("Тематична карта"));
    auto* layout = new QFormLayout(this);
    list_ = new QComboBox(this);
    for (const tmapfield& f : fields_)
        list_->addItem(QString::fromStdString(f.Caption));
    // Adding items selects the first one by itself. Clearing that makes the user choose, and doing
    // it before the connection below leaves the name alone.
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
        // A newly chosen field proposes its caption as the map's name and overwrites a name typed
        // before.
        if (index >= 0) name_->setText(list_->itemText(index));
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the field's internal Name, not the caption shown in the list, and an empty string while
// nothing is chosen.
std::string Tfnewmap::ChosenField() const {
    const int index = list_->currentIndex();
    return index >= 0 && size_t(index) < fields_.size() ? fields_[size_t(index)].Name : std::string();
}

bool InputFieldMap(const std::vector<tmapfield>& fields, std::string& fieldName, std::string& mapName, bool edit,
                   QWidget* parent) {
    Tfnewmap dialog(fields, parent);
    if (edit) {
        // A field name that is not in the list leaves nothing selected, and "ОК" stays disabled
        // until one is picked.
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].Name == fieldName) dialog.FieldList()->setCurrentIndex(int(i));
        // Must follow the selection, which puts the field's caption into the name and would
        // overwrite the map's own.
        dialog.NameEdit()->setText(QString::fromStdString(mapName));
    }
    int result = 0;
    if (NewMapHook()) {
        // The hook takes the place of exec() and has to call accept() on the dialog itself;
        // otherwise result() stays at rejected and the function returns false.
        NewMapHook()(dialog);
        result = dialog.result();
    } else {
        result = dialog.exec();
    }
    // Both output strings are left as they were when the dialog is cancelled or no field name
    // results.
    if (result != QDialog::Accepted || dialog.ChosenField().empty()) return false;
    fieldName = dialog.ChosenField();
    mapName = dialog.NameEdit()->text().toStdString();
    return true;
}

// An empty function brings the modal dialog back.
void SetNewMapHook(std::function<void(Tfnewmap&)> hook) {
    NewMapHook() = std::move(hook);
}

} // namespace qm
