/*
 * Edits a single map element, a line, text, fraction or sign, in a modal dialog. The dialogs share
 * one cycle: `Prepare` remembers the element and fills the fields, exec() runs, `Apply` copies the
 * fields back after OK, and the element pointer is dropped. Coordinates are shown with the
 * reference point added and angles in degrees, though the elements store offsets and radians.
 * Chosen types also pass through shared state, Nom().CurLineType for lines and EditState() for the
 * rest, which outlives the dialog.
 */
#include "app/forms/elementdialogs.h"

#include "app/forms/smalldialogs.h"
#include "app/mapdialogs.h"
#include "app/settings.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/uz.h"
#include "map/forms/typesampledelegate.h"
#include "map/nomenclature/nomenclature.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace qm {

namespace {

// Multiply to show radians as degrees, divide to store them: 1.5708 is shown as 90.0.
constexpr double kDeg = 180.0 / std::numbers::pi;

QString Fixed(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

void OkCancel(QDialog* dialog, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QLineEdit* Digits(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // The validator's range is wider than any type table; the real upper limit is checked when the
    // user leaves the field.
    field->setValidator(new QIntValidator(0, 99999, field));
    return field;
}

// Selects the item whose data is the type.
void SelectType(QComboBox* box, int type) {
    // A type absent from the list leaves the selection as it was. currentIndexChanged fires only
    // when the index really changes, so callers that need the dependent fields refreshed fill them
    // themselves as well.
    const int i = box->findData(type);
    if (i >= 0) box->setCurrentIndex(i);
}

void Refuse(const char* utf8, QLineEdit* field) {
    MessageBoxBg(Utf8ToWin1251(utf8), mtWarning, mbOK, 0);
    // Focus goes back through the event loop because this runs while the field is losing focus;
    // set at once, it could be overridden by the change still under way. Passing the field as
    // context cancels the call if the field is destroyed first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

// Shows the text in the field and remembers it, so that Apply can tell a field the user left
// alone: such a field keeps the element's value, which the shown text only rounds.
void Show(QLineEdit* field, const QString& text) {
    // A spacing of 1.2345 is shown as 1.23; if the user leaves it alone, `Edited` is false and
    // 1.2345 survives instead of being cut to 1.23.
    field->setText(text);
    field->setProperty("shown", text);
}

bool Edited(const QLineEdit* field) {
    // Compares texts, not numbers: typing 1.230 over 1.23 counts as an edit, while retyping the
    // very same text does not.
    return field->text() != field->property("shown").toString();
}

// Reads an edited field into value (unchanged when the text is no number); false when the
// field still shows what it was given or holds no number.
bool ReadEdited(const QLineEdit* field, double& value) {
    return Edited(field) && ReadNumber(field->text(), value);
}

// The number typed into a type field: -1 when blank.
int TypedType(const QLineEdit* field) {
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return -1;
    return text.toInt();
}

} // namespace

// --- TLineDlg -----------------------------------------------------------------------------------

TLineDlg::TLineDlg(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Length = new QLineEdit(this);
    Length->setReadOnly(true);
    form->addRow(QStringLiteral("Дължина"), Length);
    auto* typeRow = new QHBoxLayout;
    TypeNo = Digits(this);
    Types = new QComboBox(this);
    Types->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::LineTypeCombo, Types));
    // The item data carries the type number, which is what `SelectType` searches for and `Apply`
    // reads back.
    for (int t = 0; t < LineTypeCount; ++t)
        Types->addItem(FromAnsi(Nom().LineTypes[size_t(t)].Name), t);
    typeRow->addWidget(TypeNo);
    typeRow->addWidget(Types, 1);
    form->addRow(QStringLiteral("Тип"), typeRow);
    Number = new QLineEdit(this);
    Number->setReadOnly(true);
    form->addRow(QStringLiteral("Номер"), Number);
    Height = new QLineEdit(this);
    form->addRow(QStringLiteral("Височина"), Height);
    VisibleBox = new QCheckBox(QStringLiteral("Видима"), this);
    DoubleRoadBox = new QCheckBox(QStringLiteral("Двойна кам. път"), this);
    form->addRow(VisibleBox);
    form->addRow(DoubleRoadBox);
    ContourNames = new QLineEdit(this);
    ContourNames->setReadOnly(true);
    form->addRow(QStringLiteral("Контури"), ContourNames);
    layout->addLayout(form);
    OkCancel(this, layout);
    // The list and the number field follow each other. There is no loop, since setText does not
    // emit editingFinished.
    connect(Types, &QComboBox::currentIndexChanged, this,
            [this](int i) { TypeNo->setText(QStringLiteral("%1").arg(Types->itemData(i).toInt(), 3)); });
    connect(TypeNo, &QLineEdit::editingFinished, this, [this] {
        const int t = TypedType(TypeNo);
        // A refused number does not touch the list, and the list is what `Apply` reads.
        if (t >= LineTypeCount) {
            Refuse("Моля въведете по-малка стойност за тип линия.", TypeNo);
            return;
        }
        if (t >= 0) SelectType(Types, t);
    });
}

void TLineDlg::Prepare(tline& line, bool readOnly, bool fromCad) {
    line_ = &line;
    readOnly_ = readOnly;
    setWindowTitle(fromCad ? QStringLiteral(" линия от кадастъра") : QStringLiteral(" линия от лесоустройство"));
    // The type shown is Nom().CurLineType, not one read from the line, so the caller sets it
    // before opening the dialog.
    const int type = Nom().CurLineType;
    SelectType(Types, type);
    // Set explicitly, because the list sends no signal when this type was already selected by the
    // previous use of the dialog.
    TypeNo->setText(QStringLiteral("%1").arg(type, 3));
    Length->setText(QLocale::system().toString(line.Length(), 'f', 2) + QStringLiteral(" m"));
    Number->setText(QString::number(line.Number));
    Height->setText(Fixed(line.Value, 2));
    VisibleBox->setChecked(line.Visible != 0);
    DoubleRoadBox->setChecked(line.DoubleRoad != 0);
    QStringList names;
    // Nodes of the contour list may lack an element and are then passed over; the others give
    // their full names, joined by commas.
    for (tlistnode* n = line.Contours; n; n = n->Next)
        if (n->Element) {
            std::string name;
            PodFullName(n->Element->OtdelNo, n->Element->Name, name);
            names << FromAnsi(OemToAnsiStr(name));
        }
    ContourNames->setText(names.join(QStringLiteral(", ")));
    // Only types 25 to 28, 160 and 161 take a typed height. The test is made once, on the type the
    // dialog opens with.
    Height->setReadOnly(!((type >= 25 && type <= 28) || type == 160 || type == 161));
    // What may change follows whether editing is allowed and the call is not read-only.
    const bool editable = Shell().EditingAllowed && !readOnly;
    TypeNo->setReadOnly(!editable);
    Types->setEnabled(editable);
    VisibleBox->setEnabled(editable);
    // The double road mark can be changed only for type 30, and only when editing is allowed at
    // all.
    DoubleRoadBox->setEnabled(editable && type == 30);
}

void TLineDlg::Apply() {
    // In read-only mode OK still closes the dialog as accepted, and `Execute` returns true, but
    // nothing is written.
    if (!line_ || readOnly_) return;
    double value = 0;
    // Text that cannot be read as a number counts as height 0.
    if (!ReadNumber(Height->text(), value)) value = 0;
    line_->Value = float(value);
    line_->Visible = VisibleBox->isChecked() ? 1 : 0;
    line_->DoubleRoad = DoubleRoadBox->isChecked() ? 1 : 0;
    // The chosen type goes back to the nomenclature's current type; the line's own type is not set
    // here.
    if (Types->currentIndex() >= 0) Nom().CurLineType = Types->currentData().toInt();
}

bool TLineDlg::Execute(tline& line, bool readOnly, bool fromCad) {
    Prepare(line, readOnly, fromCad);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) Apply();
    line_ = nullptr;
    return ok;
}

// --- Ttextdialog --------------------------------------------------------------------------------

ttextstyle& Ttextdialog::LastOwnStyle() {
    // One style shared by all calls. It is copied from text type 1 on the first call only, so the
    // nomenclature must be loaded by then; later `Apply` overwrites it with the last own style
    // accepted.
    static ttextstyle style = Nom().TextTypes.size() > 1 ? static_cast<ttextstyle&>(Nom().TextTypes[1]) : ttextstyle{};
    return style;
}

Ttextdialog::Ttextdialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Въведете текст"));
    auto* layout = new QVBoxLayout(this);
    String = new QComboBox(this);
    String->setEditable(true);
    layout->addWidget(String);
    auto* form = new QFormLayout;
    auto* typeRow = new QHBoxLayout;
    TypeNo = Digits(this);
    Types = new QComboBox(this);
    // Types run from 0 to 250 at most, which fits the uint8_t they are stored in and matches the
    // limit in `TypeNoLeft`.
    for (int t = 0; t < 251 && t < int(Nom().TextTypes.size()); ++t)
        Types->addItem(FromAnsi(Nom().TextTypes[size_t(t)].Name), t);
    typeRow->addWidget(TypeNo);
    typeRow->addWidget(Types, 1);
    form->addRow(QStringLiteral("Тип"), typeRow);
    Spacing = new QLineEdit(this);
    form->addRow(QStringLiteral("Разстояние между буквите:"), Spacing);
    Angle = new QLineEdit(this);
    form->addRow(QStringLiteral("Посока"), Angle);
    X = new QLineEdit(this);
    Y = new QLineEdit(this);
    form->addRow(QStringLiteral("X="), X);
    form->addRow(QStringLiteral("Y="), Y);
    layout->addLayout(form);
    auto* align = new QGroupBox(QStringLiteral("Подравняване"), this);
    auto* alignRow = new QHBoxLayout(align);
    // The order matters: the button's index 0, 1 or 2 is the alignment kept in Style % 3.
    const char* captions[] = {"Ляво", "Център", "Дясно"};
    for (int i = 0; i < 3; ++i) {
        Align[i] = new QRadioButton(QString::fromUtf8(captions[i]), align);
        alignRow->addWidget(Align[i]);
    }
    layout->addWidget(align);
    auto* frame = new QGroupBox(this);
    auto* frameForm = new QFormLayout(frame);
    HeightField = new QLineEdit(frame);
    WidthField = new QLineEdit(frame);
    Slant = new QLineEdit(frame);
    Rotation = new QLineEdit(frame);
    Font = new QSpinBox(frame);
    Font->setRange(1, 4);
    Colour = new QPushButton(QStringLiteral("Цвят"), frame);
    frameForm->addRow(QStringLiteral("Височина"), HeightField);
    frameForm->addRow(QStringLiteral("Ширина"), WidthField);
    frameForm->addRow(QStringLiteral("Наклон"), Slant);
    frameForm->addRow(QStringLiteral("Завъртане"), Rotation);
    frameForm->addRow(QStringLiteral("Шрифт:"), Font);
    frameForm->addRow(Colour);
    layout->addWidget(frame);
    OkCancel(this, layout);
    connect(Types, &QComboBox::currentIndexChanged, this, [this](int i) { ShowType(Types->itemData(i).toInt()); });
    TypeNo->installEventFilter(this);
    X->installEventFilter(this);
    Y->installEventFilter(this);
    connect(Colour, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(
            QColor(int(colour_ & 0xFF), int((colour_ >> 8) & 0xFF), int((colour_ >> 16) & 0xFF)), this);
        // The colour is packed with red in the lowest byte: red 255, green 128, blue 0 gives
        // 0x0080FF. A cancelled picker returns an invalid colour, and the old one stays.
        if (c.isValid()) colour_ = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    });
}

bool Ttextdialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == TypeNo) TypeNoLeft();
        // A readable coordinate becomes the new fallback; an unreadable one is replaced by the
        // last good text. After 200 and then abc the field returns to 200.00, which still differs
        // from the text first shown and so is applied as an edit.
        for (auto [field, last] : {std::pair{X, &lastX_}, std::pair{Y, &lastY_}}) {
            if (watched != field) continue;
            double v = 0;
            if (ReadNumber(field->text(), v))
                *last = Fixed(v, 2);
            else
                field->setText(*last);
        }
    }
    // The event is passed on, so that the field completes its own focus handling.
    return QDialog::eventFilter(watched, event);
}

bool Ttextdialog::TypeNoLeft() {
    const int t = TypedType(TypeNo);
    if (t > 250) {
        Refuse("Моля въведете по-малка стойност за тип текст.", TypeNo);
        return false;
    }
    if (t >= 0) SelectType(Types, t);
    return true;
}

void Ttextdialog::ShowType(int type) {
    TypeNo->setText(QStringLiteral("%1").arg(type, 3));
    // Type 0 means a style belonging to the text itself. A text that already has one shows it;
    // otherwise the last accepted own style is offered, the same source `Apply` copies from, so
    // fields left unedited agree with what was shown. Other types show their table entry.
    const ttextstyle& s = type == 0 ? (text_ && text_->Type == 0 && text_->OwnStyle ? *text_->OwnStyle : LastOwnStyle())
                                    : static_cast<const ttextstyle&>(Nom().TextTypes[size_t(type)]);
    Show(HeightField, Fixed(s.Height, 2));
    Show(WidthField, Fixed(s.CharWidth, 2));
    Show(Slant, Fixed(s.Slant * kDeg, 1));
    Show(Rotation, Fixed(s.StyleAngle * kDeg, 1));
    Font->setValue(std::clamp(int(s.FontNo), 1, 4));
    colour_ = s.StyleColor;
    // Table styles are shared by many texts, so their values are displayed but cannot be changed
    // here.
    for (QWidget* w : std::initializer_list<QWidget*>{HeightField, WidthField, Slant, Rotation, Font, Colour})
        w->setEnabled(type == 0);
}

void Ttextdialog::Prepare(ttext& text, double refX, double refY, bool edit) {
    text_ = &text;
    refX_ = refX;
    refY_ = refY;
    // A new text of type 0 starts with its own copy of the last own style. StyleRec has to point
    // at that copy. This happens before the dialog runs and is not undone by cancelling.
    if (!edit && text.Type == 0) {
        if (!text.OwnStyle) text.OwnStyle = std::make_unique<ttextstyle>();
        *text.OwnStyle = LastOwnStyle();
        text.StyleRec = text.OwnStyle.get();
    }
    shownString_ = QString::fromStdString(Win1251ToUtf8(OemToAnsiStr(text.Text)));
    String->setCurrentText(shownString_);
    SelectType(Types, text.Type);
    // Called directly as well, because `SelectType` triggers it only when the selected index
    // changes.
    ShowType(text.Type);
    Show(Spacing, Fixed(text.Spacing, 2));
    Show(Angle, Fixed(text.Angle * kDeg, 1));
    lastX_ = Fixed(text.X + refX, 2);
    lastY_ = Fixed(text.Y + refY, 2);
    Show(X, lastX_);
    Show(Y, lastY_);
    Align[std::min(text.Style % 3, 2)]->setChecked(true);
}

void Ttextdialog::Apply() {
    if (!text_) return;
    ttext& t = *text_;
    const std::string typed = AnsiToOemStr(Utf8ToWin1251(String->currentText().toStdString()));
    // An untouched string is not written back, as the way through two code pages could alter
    // characters without a counterpart. New strings join the drop-down list, which lasts as long
    // as the dialog.
    if (String->currentText() != shownString_ && typed != t.Text) {
        t.Text = typed;
        if (String->findText(String->currentText()) < 0) String->addItem(String->currentText());
    }
    double v = t.Spacing;
    if (ReadEdited(Spacing, v)) t.Spacing = float(v);
    v = t.Angle * kDeg;
    if (ReadEdited(Angle, v)) t.Angle = float(v / kDeg);
    // With refX_ 500000 and X 123.456 the field shows 500123.46. Left alone, X stays 123.456; a
    // typed 500130 stores 130.
    v = t.X + refX_;
    if (ReadEdited(X, v)) t.X = float(v - refX_);
    v = t.Y + refY_;
    if (ReadEdited(Y, v)) t.Y = float(v - refY_);
    // Only the remainder by 3 is alignment; the rest of Style is preserved. Style 7 is centred,
    // and choosing right gives 7 / 3 * 3 + 2 = 8.
    for (int i = 0; i < 3; ++i)
        if (Align[i]->isChecked()) t.Style = uint8_t(t.Style / 3 * 3 + i);
    if (Types->currentIndex() < 0) return;
    const int type = Types->currentData().toInt();
    EditState().CurTextType = type;
    if (type == 0) {
        // A text that comes from a table type, or has no style object yet, gets its own. StyleRec
        // must be redirected along with it, since it is a plain pointer to the style in use.
        if (t.Type != 0 || !t.OwnStyle) {
            t.OwnStyle = std::make_unique<ttextstyle>(LastOwnStyle());
            t.StyleRec = t.OwnStyle.get();
            t.Type = 0;
        }
        ttextstyle& s = *t.OwnStyle;
        // Height and width are each kept twice, plain and scaled, and must change together. At
        // CurrentScale 5000 the factor is 5, so a height of 2.5 gets a scaled height of 12.5.
        const float scale = Engine().CurrentScale / 1000.0f;
        s.StyleColor = colour_;
        if (ReadEdited(HeightField, v)) {
            s.Height = float(v);
            s.ScaledHeight = float(v) * scale;
        }
        if (ReadEdited(WidthField, v)) {
            s.CharWidth = float(v);
            s.ScaledCharWidth = float(v) * scale;
        }
        if (ReadEdited(Slant, v)) s.Slant = float(v / kDeg);
        if (ReadEdited(Rotation, v)) s.StyleAngle = float(v / kDeg);
        s.FontNo = uint8_t(Font->value());
        LastOwnStyle() = s;
    } else if (t.Type == 0) {
        // Leaving type 0 frees the own style, so StyleRec must move to the table entry at once or
        // it would dangle. A text already of a table type does not come through here: its new
        // choice is left in EditState().CurTextType.
        t.OwnStyle.reset();
        t.StyleRec = &Nom().TextTypes[size_t(type)];
        t.Type = uint8_t(type);
    }
}

bool Ttextdialog::Run(ttext& text, double refX, double refY, bool edit) {
    // The dialog is reused for new and existing texts, so the caption for editing is undone
    // afterwards.
    const QString caption = windowTitle();
    if (edit) setWindowTitle(QStringLiteral(" Редакция на текст"));
    Prepare(text, refX, refY, edit);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) Apply();
    setWindowTitle(caption);
    // Signals can still reach the dialog between uses; with the pointer cleared, `ShowType` does
    // not read a text that may be gone.
    text_ = nullptr;
    return ok;
}

// --- TDrobDlg -----------------------------------------------------------------------------------

TDrobDlg::TDrobDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Нова дроб"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Numerator = new QLineEdit(this);
    Denominator = new QLineEdit(this);
    form->addRow(QStringLiteral("Числител"), Numerator);
    form->addRow(QStringLiteral("Знаменател"), Denominator);
    auto* typeRow = new QHBoxLayout;
    TypeNo = Digits(this);
    Types = new QComboBox(this);
    // At most types 0 to 10 are offered, in step with the limit in `TypeNoLeft`.
    for (int t = 0; t < 11 && t < int(Nom().DrobTypes.size()); ++t)
        Types->addItem(FromAnsi(Nom().DrobTypes[size_t(t)].Name), t);
    typeRow->addWidget(TypeNo);
    typeRow->addWidget(Types, 1);
    form->addRow(QStringLiteral("Тип"), typeRow);
    X = new QLineEdit(this);
    Y = new QLineEdit(this);
    form->addRow(QStringLiteral("X ="), X);
    form->addRow(QStringLiteral("Y ="), Y);
    layout->addLayout(form);
    OkCancel(this, layout);
    TypeNo->installEventFilter(this);
    connect(Types, &QComboBox::currentIndexChanged, this,
            [this](int i) { TypeNo->setText(QStringLiteral("%1").arg(Types->itemData(i).toInt(), 2)); });
}

bool TDrobDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == TypeNo) TypeNoLeft();
    return QDialog::eventFilter(watched, event);
}

bool TDrobDlg::TypeNoLeft() {
    const int t = TypedType(TypeNo);
    if (t > 10) {
        Refuse("Моля въведете по-малка стойност за тип на дроб.", TypeNo);
        return false;
    }
    if (t >= 0) {
        SelectType(Types, t);
        // Rewritten even if the list did not change, so that a typed 07 is shown as the padded 7.
        TypeNo->setText(QStringLiteral("%1").arg(t, 2));
    }
    return true;
}

void TDrobDlg::Prepare(tdrob& fraction, double refX, double refY, bool editMode) {
    fraction_ = &fraction;
    refX_ = refX;
    refY_ = refY;
    // An existing fraction opens with its own type, a new one with the type last accepted.
    const int type = editMode ? fraction.Type : EditState().CurDrobType;
    SelectType(Types, type);
    TypeNo->setText(QStringLiteral("%1").arg(type, 2));
    // Trimming is for display only. Since `Apply` writes just the edited fields, the spaces of a
    // stored text survive as long as the user does not touch it.
    Show(Numerator, FromAnsi(OemToAnsiStr(fraction.Numerator)).trimmed());
    Show(Denominator, FromAnsi(OemToAnsiStr(fraction.Denominator)).trimmed());
    Show(X, Fixed(fraction.X + refX, 2));
    Show(Y, Fixed(fraction.Y + refY, 2));
}

void TDrobDlg::Apply() {
    if (!fraction_) return;
    tdrob& f = *fraction_;
    double v = f.X + refX_;
    if (ReadEdited(X, v)) f.X = float(v - refX_);
    v = f.Y + refY_;
    if (ReadEdited(Y, v)) f.Y = float(v - refY_);
    // The choice becomes the default for the next new fraction and is then given to this one. With
    // nothing selected, the previous default is used.
    if (Types->currentIndex() >= 0) EditState().CurDrobType = Types->currentData().toInt();
    f.Type = uint8_t(EditState().CurDrobType);
    if (Edited(Numerator)) f.Numerator = AnsiToOemStr(Utf8ToWin1251(Numerator->text().toStdString()));
    if (Edited(Denominator)) f.Denominator = AnsiToOemStr(Utf8ToWin1251(Denominator->text().toStdString()));
}

bool TDrobDlg::Run(tdrob& fraction, double refX, double refY, bool editMode) {
    const QString caption = windowTitle();
    if (editMode) setWindowTitle(QStringLiteral(" Редакция на дроб"));
    Prepare(fraction, refX, refY, editMode);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) Apply();
    setWindowTitle(caption);
    fraction_ = nullptr;
    return ok;
}

// --- TznakDlg -----------------------------------------------------------------------------------

TznakDlg::TznakDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Условен знак"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    X = new QLineEdit(this);
    Y = new QLineEdit(this);
    Direction = new QLineEdit(this);
    form->addRow(QStringLiteral("X ="), X);
    form->addRow(QStringLiteral("Y ="), Y);
    form->addRow(QStringLiteral("Посока"), Direction);
    Types = new QComboBox(this);
    Types->setItemDelegate(new ttypesampledelegate(ttypesampledelegate::UzTypeCombo, Types));
    // Items are added in table order, so the list index equals the type number; `Prepare` and
    // `Apply` use the index directly.
    for (int t = 0; t < int(Nom().UzTypes.size()); ++t)
        Types->addItem(FromAnsi(Nom().UzTypes[size_t(t)].Name), t);
    form->addRow(Types);
    layout->addLayout(form);
    OkCancel(this, layout);
}

void TznakDlg::Prepare(tuz& sign, double refX, double refY) {
    sign_ = &sign;
    refX_ = refX;
    refY_ = refY;
    // The preselected type is the shared current one, not one read from the sign.
    Types->setCurrentIndex(EditState().CurUzType);
    Show(X, Fixed(sign.X + refX, 2));
    Show(Y, Fixed(sign.Y + refY, 2));
    Show(Direction, Fixed(sign.Angle * kDeg, 2));
}

void TznakDlg::Apply() {
    if (!sign_) return;
    double v = sign_->X + refX_;
    if (ReadEdited(X, v)) sign_->X = float(v - refX_);
    v = sign_->Y + refY_;
    if (ReadEdited(Y, v)) sign_->Y = float(v - refY_);
    // An edited direction that is no number becomes 0, whereas an unreadable X or Y keeps its old
    // value. A typed 90 is stored as about 1.5708.
    if (Edited(Direction)) {
        v = 0;
        if (!ReadNumber(Direction->text(), v)) v = 0;
        sign_->Angle = float(v / kDeg);
    }
    // The type is handed back through EditState() alone; the sign's own type is not set here.
    if (Types->currentIndex() >= 0) EditState().CurUzType = Types->currentIndex();
}

bool TznakDlg::Execute(tuz& sign, double refX, double refY) {
    Prepare(sign, refX, refY);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) Apply();
    sign_ = nullptr;
    return ok;
}

} // namespace qm
