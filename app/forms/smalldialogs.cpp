/*
 * Builds the small input dialogs and turns typed text and button choices into values for the
 * caller. Each constructor lays out its widgets and connects them. Tfeditpoint and TFgrebenpara
 * write into the document or the parameters they were given by reference once confirmed; the other
 * dialogs keep their outcome for the caller to ask for after closing. Typed numbers pass through
 * ReadNumber or ReadLeadingNumber, which take a decimal comma as well as a point. Both coordinate
 * dialogs share the program-wide Shell().FullCoord, so their text has to be read under the mode it
 * was written in before that flag changes.
 */
#include "app/forms/smalldialogs.h"

#include "app/settings.h"
#include "core/pointregistry.h"
#include "core/qt/fieldfilters.h"
#include "map/forest/afile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// Pads on the left with spaces up to the width: Fixed(12.5, 10, 2) gives five spaces and "12.50".
// Both number readers below skip such spaces, so a field's text can be read back as it stands.
QString Fixed(double v, int width, int decimals) {
    return QStringLiteral("%1").arg(v, width, 'f', decimals);
}

// The button is made without a parent. It gets one when the caller adds the row to the dialog's
// layout, so a row that is never added would leave its buttons unowned.
QPushButton* AddButton(QHBoxLayout* row, const QString& caption) {
    auto* b = new QPushButton(caption);
    row->addWidget(b);
    return b;
}

// The typed-point dialog's place for the program's run.
QPoint& ReadPointPlace() {
    // The y of -1 fails the y > 0 test in TFreadpoint's constructor, so the first dialog of a run
    // is not moved.
    static QPoint place(-1, -1);
    return place;
}

} // namespace

// The pattern cuts out the longest number at the start and the rest is ignored: "12,5abc" yields
// "12,5", then 12.5. An exponent counts only with its digits, so "5e" reads as 5. When nothing
// matches or the number overflows a double, value stays as the caller set it.
bool ReadLeadingNumber(const QString& text, double& value) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+([.,]\d*)?|[.,]\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return false;
    bool ok = false;
    const double v = m.captured(0).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok) value = v;
    return ok;
}

// Stricter than ReadLeadingNumber: one stray character rejects the text. "1,5" gives 1.5, but
// "1,234.5" becomes "1.234.5" and fails. Callers rely on value staying unchanged then and put
// their fallback into it beforehand.
bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok) value = v;
    return ok;
}

// --- TFgetans ---------------------------------------------------------------------------------

TFgetans::TFgetans(const QString& question, const QStringList& answers, int preselected, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Изберете"));
    auto* layout = new QVBoxLayout(this);
    // A group's title holds one line: the lines before the last of a longer question stand
    // above the group, so that none of them is lost.
    const QStringList lines = question.split(QLatin1Char('\n'));
    // For "A\nB\nC" the label gets "A\nB" and the group title "C". The split of even an empty
    // question yields one line, so lines.back() below has an element to return.
    if (lines.size() > 1) {
        lead_ = new QLabel(lines.mid(0, lines.size() - 1).join(QLatin1Char('\n')), this);
        layout->addWidget(lead_);
    }
    group_ = new QGroupBox(lines.back(), this);
    auto* groupLayout = new QVBoxLayout(group_);
    buttons_ = new QButtonGroup(this);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        auto* r = new QRadioButton(answers[i], group_);
        // The button's id is the index of its answer, which is what Answer() hands back.
        buttons_->addButton(r, int(i));
        groupLayout->addWidget(r);
        // A preselected value outside the list leaves no button checked; "ОК" then gives -1 until
        // the user picks one.
        if (i == preselected) r->setChecked(true);
    }
    layout->addWidget(group_);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, QStringLiteral("ОК"));
    QPushButton* escape = AddButton(row, QStringLiteral("Escape"));
    AddButton(row, QStringLiteral("Help"));
    layout->addLayout(row);
    // Lets Enter confirm while the focus is on a radio button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(escape, &QPushButton::clicked, this, &QDialog::reject);
    // The question's widest line and a row of "H" per answer and per further line of the
    // question decide the size.
    const QFontMetrics metrics(font());
    const int n = int(answers.size()) - 1 + int(lines.size()) - 1;
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // With three answers, a two-line question and a font height of 16, n is 2 + 1 = 3 and the
    // height is 16 * 6 + 150 = 246. The size is fixed, so a further widget in the layout needs its
    // room added here.
    setFixedSize(widest + 100, metrics.height() * (n + 3) + 150);
}

// Also -1 before the dialog is closed and when it was accepted with no button checked, since
// checkedId() gives -1 for that.
int TFgetans::Answer() const {
    return result() == QDialog::Accepted ? buttons_->checkedId() : -1;
}

// --- TSingleDlg --------------------------------------------------------------------------------

TSingleDlg::TSingleDlg(const QString& caption, float value, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // The value is kept nowhere but in this text, so Value() returns what two decimals can hold:
    // 7.5 is shown and read back as "7.50".
    field_ = new QLineEdit(Fixed(value, 3, 2), this);
    layout->addWidget(field_);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the field whichever way the dialog was closed; a caller who must tell "OK" from "Cancel"
// has to look at the dialog's result.
float TSingleDlg::Value() const {
    double v = 0;
    if (!ReadLeadingNumber(field_->text(), v)) v = 0;
    return float(v);
}

// --- Tfeditpoint -------------------------------------------------------------------------------

Tfeditpoint::Tfeditpoint(tafile& doc, int32_t point, QWidget* parent) : QDialog(parent), doc_(doc), point_(point) {
    setWindowTitle(QStringLiteral("Редакция на точка"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    north_ = new QLineEdit(this);
    east_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Север"), north_);
    form->addRow(QStringLiteral("Изток"), east_);
    layout->addLayout(form);
    full_ = new QCheckBox(QStringLiteral("Пълни координати"), this);
    // Set before the toggled handler is connected, so that the handler does not run on fields that
    // are still empty.
    full_->setChecked(Shell().FullCoord);
    layout->addWidget(full_);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, QStringLiteral("ОК"));
    QPushButton* escape = AddButton(row, QStringLiteral("Escape"));
    AddButton(row, QStringLiteral("Help"));
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &Tfeditpoint::Confirm);
    // As in the number pickers: Enter moves on and presses nothing (the point would move with
    // a number not yet typed or not yet looked over); from "Изток" it goes to "ОК", which a
    // further Enter presses.
    InstallEnterAction(north_, [this] { east_->setFocus(Qt::TabFocusReason); });
    InstallEnterAction(east_, [ok] { ok->setFocus(Qt::TabFocusReason); });
    connect(escape, &QPushButton::clicked, this, &QDialog::reject);
    connect(full_, &QCheckBox::toggled, this, [this](bool on) {
        double x = 0, y = 0;
        // Must come before FullCoord changes, because Read takes off the offset of the mode the
        // text was written in. With Origin.X 5000 and "5012.50" in the field, x becomes 12.5 and
        // switching off shows "12.50"; read after the switch it would stay 5012.5.
        Read(x, y);
        Shell().FullCoord = on;
        const double ox = on ? doc_.Origin.X : 0, oy = on ? doc_.Origin.Y : 0;
        // Written here and not through Show(), which would load the stored point again and drop
        // what the user has typed.
        east_->setText(Fixed(x + ox, 10, 2));
        north_->setText(Fixed(y + oy, 10, 2));
    });
    north_->setEnabled(point_ >= 0);
    east_->setEnabled(point_ >= 0);
    Show();
}

// East is X and north is Y. The store holds coordinates relative to the document's Origin, which
// is added for display in full mode. Without a point the fields stay empty.
void Tfeditpoint::Show() {
    if (point_ < 0 || !doc_.Points) return;
    const tsinglepoint p = doc_.Points->GetPoint(point_);
    const bool full = Shell().FullCoord;
    east_->setText(Fixed(p.x + (full ? doc_.Origin.X : 0), 10, 2));
    north_->setText(Fixed(p.y + (full ? doc_.Origin.Y : 0), 10, 2));
}

// The fields as stored coordinates; the stored point's values stand for unreadable text.
void Tfeditpoint::Read(double& x, double& y) const {
    const tsinglepoint p = point_ >= 0 && doc_.Points ? doc_.Points->GetPoint(point_) : tsinglepoint{};
    const bool full = Shell().FullCoord;
    const double ox = full ? doc_.Origin.X : 0, oy = full ? doc_.Origin.Y : 0;
    // The fallback is put in with the offset already added, since the offset is taken off again
    // below whether or not the text was readable. For a stored 12.5, an origin of 5000 and the
    // text "abc", x goes 5012.5, stays so, and ends as 12.5.
    x = p.x + ox;
    y = p.y + oy;
    ReadNumber(east_->text(), x);
    ReadNumber(north_->text(), y);
    x -= ox;
    y -= oy;
}

void Tfeditpoint::Confirm() {
    if (point_ >= 0 && doc_.Points) {
        double x = 0, y = 0;
        Read(x, y);
        const tsinglepoint p = doc_.Points->GetPoint(point_);
        // The typed values are narrowed to float first, the form in which MovePoint receives them.
        // Without a difference the document is neither moved in nor marked as unsaved.
        if (float(x) != p.x || float(y) != p.y) {
            doc_.Points->MovePoint(point_, float(x), float(y));
            doc_.Saved = 0;
        }
    }
    accept();
}

// --- TFreadpoint -------------------------------------------------------------------------------

TFreadpoint::TFreadpoint(double refX, double refY, double x, double y, QWidget* parent)
    : QDialog(parent), refX_(refX), refY_(refY), x_(x), y_(y) {
    setWindowTitle(QStringLiteral("Координати на точка"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    east_ = new QLineEdit(this);
    north_ = new QLineEdit(this);
    auto unit = [this](QLineEdit* field) {
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(new QLabel(QStringLiteral("м"), this));
        return row;
    };
    form->addRow(QStringLiteral("Изток"), unit(east_));
    form->addRow(QStringLiteral("Север"), unit(north_));
    layout->addLayout(form);
    full_ = new QCheckBox(QStringLiteral("Пълни координати"), this);
    full_->setChecked(Shell().FullCoord);
    layout->addWidget(full_);
    auto* methods = new QToolBar(QStringLiteral("Допълнителни"), this);
    auto* group = new QButtonGroup(this);
    const char* hints[] = {"Mетод курсор", "Метод точка", "Метод линия", "Mетод клавиaтура"};
    for (int m = 0; m < 4; ++m) {
        auto* b = new QPushButton(QString::number(m), methods);
        b->setToolTip(QString::fromUtf8(hints[m]));
        b->setCheckable(true);
        // The button number is the PointMethod value itself, so the order of the hints must follow
        // those values.
        b->setChecked(Shell().PointMethod == m);
        group->addButton(b, m);
        methods->addWidget(b);
    }
    // The method is stored at the click and stays chosen even if the dialog is then cancelled.
    // Checking a button in the loop above does not emit idClicked.
    connect(group, &QButtonGroup::idClicked, this, [](int m) { Shell().PointMethod = uint8_t(m); });
    layout->addWidget(methods);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, QStringLiteral("Ok"));
    QPushButton* end = AddButton(row, QStringLiteral("Край"));
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TFreadpoint::Confirm);
    connect(end, &QPushButton::clicked, this, &QDialog::reject);
    connect(east_, &QLineEdit::returnPressed, this, [this] { north_->setFocus(); });
    connect(north_, &QLineEdit::returnPressed, this, &TFreadpoint::Confirm);
    connect(full_, &QCheckBox::toggled, this, [this](bool on) {
        // Same order as in Tfeditpoint: read in the old mode, switch, show in the new one. Here
        // Read keeps the typed values in x_ and y_, so Show can write both fields; X() and Y()
        // therefore change at a toggle too, not just at "Ok".
        Read();
        Shell().FullCoord = on;
        Show();
    });
    Show();
    if (ReadPointPlace().y() > 0) move(ReadPointPlace());
}

// Runs however the dialog was closed, so the next one opens where this one stood.
TFreadpoint::~TFreadpoint() {
    ReadPointPlace() = pos();
}

void TFreadpoint::Show() {
    const bool full = Shell().FullCoord;
    east_->setText(Fixed(x_ + (full ? refX_ : 0), 10, 2));
    north_->setText(Fixed(y_ + (full ? refY_ : 0), 10, 2));
}

// Each coordinate starts from its present value, which stands if the text is unreadable. With
// refX_ 200 in full mode, "220,5" gives 220.5 and x_ becomes 20.5.
void TFreadpoint::Read() {
    const bool full = Shell().FullCoord;
    double x = x_ + (full ? refX_ : 0), y = y_ + (full ? refY_ : 0);
    ReadNumber(east_->text(), x);
    ReadNumber(north_->text(), y);
    x_ = x - (full ? refX_ : 0);
    y_ = y - (full ? refY_ : 0);
}

void TFreadpoint::Confirm() {
    Read();
    accept();
}

// A line edit emits returnPressed and then lets the key go on to the dialog. If QDialog handled
// it, Enter in the east field would move the focus and press a button as well.
void TFreadpoint::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter is the fields' own: it must not press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// --- Tfseltype ---------------------------------------------------------------------------------

Tfseltype::Tfseltype(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Изберете метод"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Метод на избор"), this);
    auto* groupLayout = new QVBoxLayout(group);
    methods_ = new QButtonGroup(this);
    // The ids follow the order of the captions and are what Method() returns: 0 inside, 1 outside,
    // 2 inside and crossing, 3 outside and crossing. Reordering the captions changes the meaning
    // for callers.
    int id = 0;
    for (const char* caption : {"Вътре", "Вън", "Вътре и пресича", "Вън и пресича"}) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), group);
        methods_->addButton(r, id);
        // One button is checked from the start and the group is exclusive, so Method() does not
        // meet the -1 of an empty choice.
        if (id == 0) r->setChecked(true);
        ++id;
        groupLayout->addWidget(r);
    }
    layout->addWidget(group);
    add_ = new QCheckBox(QStringLiteral("Добавяне"), this);
    add_->setChecked(true);
    layout->addWidget(add_);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, QStringLiteral("ОК"));
    QPushButton* cancel = AddButton(row, QStringLiteral("отказ"));
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int Tfseltype::Method() const {
    return methods_->checkedId();
}

bool Tfseltype::Add() const {
    return add_->isChecked();
}

// --- TFgrebenpara ------------------------------------------------------------------------------

TFgrebenpara::TFgrebenpara(tcombparams& params, QWidget* parent) : QDialog(parent), params_(params) {
    setWindowTitle(QStringLiteral("Параметри на гребен"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The row order is bound to the indices in Store(); a row moved here without changing them
    // there would put a number into the wrong parameter.
    const std::array<std::pair<const char*, float>, 6> rows = {{{"Първо растояние (мм)", params.D1},
                                                                {"Второ растояние (мм)", params.D2},
                                                                {"Първи наклон (градуса)", params.A1},
                                                                {"Втори наклон (Градуса)", params.A2},
                                                                {"Първа височина (мм)", params.H1},
                                                                {"Втора височина (мм)", params.H2}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        fields_[i] = new QLineEdit(Fixed(rows[i].second, 5, 1), this);
        form->addRow(QString::fromUtf8(rows[i].first), fields_[i]);
    }
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    QPushButton* ok = AddButton(row, QStringLiteral("ОК"));
    QPushButton* cancel = AddButton(row, QStringLiteral("Отказ"));
    layout->addLayout(row);
    // The caller's parameters change here and not while typing, so "Отказ" leaves them as they
    // were.
    connect(ok, &QPushButton::clicked, this, [this] {
        Store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next number and presses nothing; from the last one it goes to "ОК",
    // which a further Enter presses, as in the number pickers.
    for (size_t i = 0; i + 1 < fields_.size(); ++i)
        InstallEnterAction(fields_[i], [this, i] { fields_[i + 1]->setFocus(Qt::TabFocusReason); });
    InstallEnterAction(fields_.back(), [ok] { ok->setFocus(Qt::TabFocusReason); });
}

// All six are written together. An emptied field counts as 0 here, unlike in the coordinate
// dialogs, where the earlier value stays.
void TFgrebenpara::Store() {
    auto read = [this](size_t i) {
        double v = 0;
        if (!ReadNumber(fields_[i]->text(), v)) v = 0;
        return float(v);
    };
    params_.D1 = read(0);
    params_.D2 = read(1);
    params_.A1 = read(2);
    params_.A2 = read(3);
    params_.H1 = read(4);
    params_.H2 = read(5);
}

} // namespace qm
