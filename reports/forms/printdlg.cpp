/*
 * Edits the frame of a map print on a working copy, `copy_`, so that cancelling leaves the
 * caller's frame alone. When a field is left, its handler checks the number, changes the copy and
 * calls `RefreshSize`, which compares the sheet needed with the printer's printable area. The
 * accepting buttons go through `Accept`: it reads the fields again as a whole, writes the copy
 * back to `frame_` and lets the dialog close with a code telling the caller which button was used.
 * Frame coordinates are in metres and sheet sizes in centimetres, tied together by the scale.
 */
#include "reports/forms/printdlg.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/formplacement.h"
#include "core/qt/uitext.h"
#include "core/stateitem.h"
#include "map/forest/docgridsink.h"
#include "map/nomenclature/nomenclature.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

// The order matches `tramka::texts`: row i of the table edits `texts[i]`, and these captions are
// never read back.
const char* const titleKeys[18] = {
    "Горе Ляво 1",   "Горе Ляво 2",   "Горе Ляво 3",   "Горе Център 1", "Горе Център 2", "Горе Център 3",
    "Горе Дясно 1",  "Горе Дясно 2",  "Горе Дясно 3",  "Долу Ляво 1",   "Долу Ляво 2",   "Долу Ляво 3",
    "Долу Център 1", "Долу Център 2", "Долу Център 3", "Долу Дясно 1",  "Долу Дясно 2",  "Долу Дясно 3",
};

QString Fmt(const char* format, double value) {
    return QString::asprintf(format, value);
}

// A number typed by the user: blanks trimmed, a comma taken as the decimal point.
bool ParseNumber(const QString& text, double& value) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void SetRed(QLabel* label, bool red) {
    label->setStyleSheet(red ? QStringLiteral("color: #FF0000") : QStringLiteral("color: #000000"));
}

} // namespace

QString tqtprintsetupprinter::Name() const {
    return printer_.printerName();
}
double tqtprintsetupprinter::HorzSizeMm() const {
    // The paint rectangle leaves out the margins unless the layout is in full-page mode, and it
    // follows the orientation, so width and height swap when the sheet is turned.
    return printer_.pageLayout().paintRect(QPageLayout::Millimeter).width();
}
double tqtprintsetupprinter::VertSizeMm() const {
    return printer_.pageLayout().paintRect(QPageLayout::Millimeter).height();
}
bool tqtprintsetupprinter::Landscape() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape;
}
void tqtprintsetupprinter::SetLandscape(bool landscape) {
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}
int tqtprintsetupprinter::Resolution() const {
    return printer_.resolution();
}

// A member not listed here keeps the target's own value, so a new frame field edited by the dialog
// has to be added, or it is lost in `WriteBack` and `setr`.
void AssignFrame(tramka& target, const tramka& source) {
    target.Bounds = source.Bounds;
    target.box = source.box;
    target.type = source.type;
    target.widthcm = source.widthcm;
    target.heightcm = source.heightcm;
    target.scaleshift = source.scaleshift;
    target.tn = source.tn;
    target.scaleparts = source.scaleparts;
    target.p0x = source.p0x;
    target.p0y = source.p0y;
    target.orientation = source.orientation;
    target.center = source.center;
    target.rotation = source.rotation;
    target.texts = source.texts;
    target.textdy = source.textdy;
    target.scale = source.scale;
    target.zone = source.zone;
}

TprintDlg::TprintDlg(QWidget* owner, tafile* document, bool frameButtonEnabled, tramka& frame,
                     tprintsetupprinter& printer, thooks hooks)
    : QDialog(owner), document_(document), frame_(frame), copy_(std::make_unique<tramka>(frame)), printer_(printer),
      hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("Настойка на Принтера"));
    Build(frameButtonEnabled);
    for (size_t i = 0; i < FrameTypeNames().size(); ++i)
        ComboBox2->addItem(FromAnsi(FrameTypeNames()[i]), int(i));
    // A type of 4 or more has no entry to select and gives index -1; `ReadFields` then leaves the
    // type as it is, so a frame of type 5 keeps it after OK.
    ComboBox2->setCurrentIndex(copy_->type < 4 ? copy_->type : -1);
    FillTitles();
    FillEdits();
    // Applied after `Build`, when the widgets exist; without a stored entry the window keeps the
    // size Qt gives it.
    if (auto* place = FindStateItemAs<twinstate>(Engine().FormPlacements, "fsetprint")) {
        QtPlacementForm placement(this);
        place->ApplyToForm(placement);
    }
}

TprintDlg::~TprintDlg() {
    // The placement is stored however the dialog was closed, cancelling included.
    if (auto* place = FindStateItemAs<twinstate>(Engine().FormPlacements, "fsetprint")) {
        QtPlacementForm placement(this);
        place->ReadFromForm(placement);
    }
}

void TprintDlg::Build(bool frameButtonEnabled) {
    // The caption takes the given column and the field the next one, which is why two pairs in one
    // row start at columns 0 and 2.
    auto edit = [this](QGridLayout* grid, int row, int column, const QString& caption, bool readOnly = false) {
        grid->addWidget(new QLabel(caption, this), row, column);
        auto* e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        grid->addWidget(e, row, column + 1);
        return e;
    };
    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* window = new QGroupBox(QStringLiteral("Прозорец"), this);
    auto* wg = new QGridLayout(window);
    xminEdit = edit(wg, 0, 0, QStringLiteral("Xmin"));
    yminEdit = edit(wg, 1, 0, QStringLiteral("Ymin"));
    XmaxEdit = edit(wg, 0, 2, QStringLiteral("Xmax"));
    ymaxEdit = edit(wg, 1, 2, QStringLiteral("Ymax"));
    widthEdit = edit(wg, 2, 0, QStringLiteral("Ширина"));
    LenEdit = edit(wg, 2, 2, QStringLiteral("Дължина"));
    left->addWidget(window);

    auto* sheet = new QGroupBox(QStringLiteral("Размер на листа-необходим"), this);
    auto* sg = new QGridLayout(sheet);
    Label10 = new QLabel(sheet);
    Label11 = new QLabel(sheet);
    sg->addWidget(Label10, 0, 0);
    sg->addWidget(Label11, 0, 1);
    LabeledEdit5 = edit(sg, 1, 0, QStringLiteral("Ширина"), true);
    LabeledEdit6 = edit(sg, 2, 0, QStringLiteral("Дължина"), true);
    left->addWidget(sheet);

    auto* other = new QGridLayout;
    XIdentEdit = edit(other, 0, 0, QStringLiteral("Поле по X"));
    YidentEdit = edit(other, 1, 0, QStringLiteral("Поле по Y"));
    MastabEdit = edit(other, 2, 0, QStringLiteral("Мащаб"));
    LabeledEdit1 = edit(other, 3, 0, QStringLiteral("Номер на картен лист"));
    LabeledEdit2 = edit(other, 4, 0, QStringLiteral(" DPI  "));
    LabeledEdit11 = edit(other, 5, 0, QStringLiteral("Височина на сечението"));
    other->addWidget(new QLabel(QStringLiteral("Рамка"), this), 6, 0);
    ComboBox2 = new QComboBox(this);
    other->addWidget(ComboBox2, 6, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Центриране"), this);
    other->addWidget(CheckBox1, 7, 0, 1, 2);
    left->addLayout(other);

    SheetNameGroup = new QWidget(this);
    auto* sheetName = new QHBoxLayout(SheetNameGroup);
    sheetName->setContentsMargins(0, 0, 0, 0);
    sheetName->addWidget(new QLabel(QStringLiteral("К-"), SheetNameGroup));
    ZoneComboBox = new QComboBox(SheetNameGroup);
    ZoneComboBox->addItems({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    sheetName->addWidget(ZoneComboBox);
    SheetNameEdit = new QLineEdit(SheetNameGroup);
    sheetName->addWidget(SheetNameEdit);
    SheetNameGroup->hide();
    left->addWidget(SheetNameGroup);

    auto* orientation = new QGroupBox(QStringLiteral("Ориентация"), this);
    auto* og = new QHBoxLayout(orientation);
    RadioButton1 = new QRadioButton(QStringLiteral("Портрет"), orientation);
    RadioButton2 = new QRadioButton(QStringLiteral("Пейзаж"), orientation);
    og->addWidget(RadioButton1);
    og->addWidget(RadioButton2);
    left->addWidget(orientation);

    ValueListEditor1 = new QTableWidget(18, 2, this);
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Позиция"), QStringLiteral("Текст")});
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("Горе Център 1 ")) + 8);
    columns->addWidget(ValueListEditor1, 1);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto button = [this, buttons](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // In a `QDialog`, Enter clicks an auto-default button; with this off, Enter in a field
        // just finishes that field's editing.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    PrinterButton = button(QStringLiteral("Принтер"));
    WholeButton = button(QStringLiteral("Цял"));
    FrameButton = button(QStringLiteral("Рамка"));
    MoveButton = button(QStringLiteral("Движение"));
    PreviewButton = button(QStringLiteral("Разглеждане"));
    JpegButton = button(QStringLiteral("Принт в JPG"));
    GenerateButton = button(QStringLiteral("Генерация"));
    GenerateButton->setToolTip(QStringLiteral("Генерация на рамка"));
    buttons->addStretch();
    OKButton = button(QStringLiteral("OK"));
    CancelButton = button(QStringLiteral("Cancel"));
    FrameButton->setEnabled(frameButtonEnabled);
    GenerateButton->setEnabled(document_ != nullptr);
    JpegButton->setEnabled(bool(hooks_.PrintToJpeg));

    // `editingFinished` comes both on Enter and on losing the focus, so clicking a button first
    // runs the handler of the field being left.
    connect(xminEdit, &QLineEdit::editingFinished, this, [this] { BoxEditExit(xminEdit, 0); });
    connect(yminEdit, &QLineEdit::editingFinished, this, [this] { BoxEditExit(yminEdit, 1); });
    connect(XmaxEdit, &QLineEdit::editingFinished, this, [this] { BoxEditExit(XmaxEdit, 2); });
    connect(ymaxEdit, &QLineEdit::editingFinished, this, [this] { BoxEditExit(ymaxEdit, 3); });
    connect(widthEdit, &QLineEdit::editingFinished, this, [this] { SizeEditExit(true); });
    connect(LenEdit, &QLineEdit::editingFinished, this, [this] { SizeEditExit(false); });
    connect(MastabEdit, &QLineEdit::editingFinished, this, &TprintDlg::ScaleExit);
    connect(LabeledEdit1, &QLineEdit::editingFinished, this, &TprintDlg::SheetNumberExit);
    // `activated` and `clicked` report the user's actions, not `setCurrentIndex` or `setChecked`.
    // So `RefreshSize` can set the radio buttons without calling `OrientationClick` again.
    connect(ComboBox2, &QComboBox::activated, this, &TprintDlg::StyleChanged);
    connect(RadioButton1, &QRadioButton::clicked, this, &TprintDlg::OrientationClick);
    connect(RadioButton2, &QRadioButton::clicked, this, &TprintDlg::OrientationClick);
    connect(PrinterButton, &QPushButton::clicked, this, [this] {
        // The printer's setup may change its paper, orientation or name, all of which
        // `RefreshSize` reads afresh.
        if (hooks_.PrinterSetup) hooks_.PrinterSetup();
        RefreshSize();
    });
    connect(WholeButton, &QPushButton::clicked, this, &TprintDlg::RefreshSize);
    // The accepting buttons differ only in their result code; when a field is refused, `Accept`
    // returns false and the dialog stays open.
    connect(FrameButton, &QPushButton::clicked, this, [this] {
        if (Accept()) done(prFrame);
    });
    connect(MoveButton, &QPushButton::clicked, this, [this] {
        if (Accept()) done(prMove);
    });
    connect(PreviewButton, &QPushButton::clicked, this, [this] {
        if (Accept()) done(prPreview);
    });
    connect(JpegButton, &QPushButton::clicked, this, &TprintDlg::JpegClick);
    connect(GenerateButton, &QPushButton::clicked, this, &TprintDlg::GenerateClick);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (Accept()) done(mrOk);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TprintDlg::FillTitles() {
    for (int i = 0; i < 18; ++i) {
        auto* key = new QTableWidgetItem(QString::fromUtf8(titleKeys[i]));
        // The key column is locked because a row's meaning comes from its number, not its caption.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        ValueListEditor1->setItem(i, 0, key);
        // Titles are kept in the OEM code page and go through ANSI to Unicode here; `ReadFields`
        // takes the same road backwards.
        ValueListEditor1->setItem(i, 1, new QTableWidgetItem(FromAnsi(OemToCharStr(copy_->texts[size_t(i)]))));
    }
}

// Replaces the working copy, not the caller's frame, which changes only when the copy is written
// back.
void TprintDlg::setr(const tramka& frame) {
    AssignFrame(*copy_, frame);
    FillEdits();
}

void TprintDlg::ShowRequired(double widthCm, double heightCm) {
    // The printer answers in millimetres and the dialog shows centimetres: a printable width of
    // 200 mm becomes 20.0.
    const double pw = printer_.HorzSizeMm() / 10, ph = printer_.VertSizeMm() / 10;
    Label10->setText(Fmt("%.1f", widthCm));
    Label11->setText(Fmt("%.1f", heightCm));
    LabeledEdit5->setText(Fmt("%.2f", pw));
    LabeledEdit6->setText(Fmt("%.2f", ph));
    // Red marks a size that does not fit; an exact fit stays black. It is only a warning, and
    // nothing here stops the print.
    SetRed(Label10, widthCm > pw);
    SetRed(Label11, heightCm > ph);
}

void TprintDlg::RefreshSize() {
    tramka& f = *copy_;
    // `Bounds` is derived from the other frame fields, so it is recalculated before it is
    // measured.
    f.CalcBounds();
    const double s = f.scale > 0 ? f.scale : 0;
    // Metres divided by the scale give metres on paper, and times 100 centimetres: 2500 m at
    // 1:10000 needs 25 cm. A scale of zero or less gives 0 instead of a division.
    const double w = s > 0 ? (f.Bounds.Right - f.Bounds.Left) / s * 100 : 0;
    const double h = s > 0 ? (f.Bounds.Bottom - f.Bounds.Top) / s * 100 : 0;
    const bool landscape = printer_.Landscape();
    RadioButton1->setChecked(!landscape);
    RadioButton2->setChecked(landscape);
    ShowRequired(w, h);
    setWindowTitle(QStringLiteral("Настройка на печата - ") + printer_.Name());
}

void TprintDlg::FillEdits() {
    tramka& f = *copy_;
    f.CalcBounds();
    const double s = f.scale;
    // The reverse of the conversion in `ReadFields`: a margin `p0x` of 100 m at 1:5000 is shown as
    // 2.0 cm.
    auto cm = [s](double metres) { return s > 0 ? metres / s * 100 : 0.0; };
    xminEdit->setText(Fmt("%.0f", f.box.Left));
    yminEdit->setText(Fmt("%.0f", f.box.Top));
    XmaxEdit->setText(Fmt("%.0f", f.box.Right));
    ymaxEdit->setText(Fmt("%.0f", f.box.Bottom));
    widthEdit->setText(Fmt("%.1f", cm(f.box.Right - f.box.Left)));
    LenEdit->setText(Fmt("%.1f", cm(f.box.Bottom - f.box.Top)));
    LabeledEdit2->setText(QString::asprintf("%3d", Nom().BmpPpi));
    XIdentEdit->setText(Fmt("%.1f", cm(f.p0x)));
    YidentEdit->setText(Fmt("%.1f", cm(f.p0y)));
    CheckBox1->setChecked(f.center != 0);
    MastabEdit->setText(Fmt("%.0f", f.scale));
    LabeledEdit1->setText(QString::number(f.tn));
    const bool landscape = printer_.Landscape();
    RadioButton1->setChecked(!landscape);
    RadioButton2->setChecked(landscape);
    // The size required is taken here from the box itself, while `RefreshSize` takes it from
    // `Bounds`.
    ShowRequired(cm(f.box.Right - f.box.Left), cm(f.box.Bottom - f.box.Top));
}

// The message takes the focus from the field, which makes the field emit `editingFinished`. While
// `asking_` is set the exit handlers return at once; otherwise the same bad number would open a
// second message over the first.
void TprintDlg::Refuse(const std::string& text) {
    asking_ = true;
    ShowMessageBg(W1251(text));
    asking_ = false;
}

bool TprintDlg::ReadField(QLineEdit* edit, const char* caption, double& value) {
    // On failure the user is told which field is wrong, and `value` keeps what it held.
    if (ParseNumber(edit->text(), value)) return true;
    Refuse(std::string("Невалидно число в поле \"") + caption + "\": \"" + edit->text().toStdString() + "\"");
    return false;
}

void TprintDlg::BoxEditExit(QLineEdit* edit, int side) {
    if (asking_) return;
    double v = 0;
    // Sides run 0 left, 1 top, 2 right, 3 bottom. An unreadable left or top passes silently here
    // but is still refused by `ReadFields` on accepting.
    if (side < 2) {
        if (!ParseNumber(edit->text(), v)) return; // Xmin and Ymin ignore what does not read
    } else if (!ReadField(edit, side == 2 ? "Xmax" : "Ymax", v)) {
        return;
    }
    tsinglerect& b = copy_->box;
    (side == 0 ? b.Left : side == 1 ? b.Top : side == 2 ? b.Right : b.Bottom) = float(v);
    // The order of the edges is not checked here, since a new window passes through mixed old and
    // new values while it is typed; `ReadFields` checks it.
    RefreshSize();
}

void TprintDlg::SizeEditExit(bool width) {
    if (asking_) return;
    double v = 0;
    if (!ReadField(width ? widthEdit : LenEdit, width ? "Ширина" : "Дължина", v)) return;
    tramka& f = *copy_;
    // The left or top edge stays and the opposite one moves: with Left 1000 and scale 5000, a
    // width of 20 cm is 20 * 5000 / 100 = 1000 m, so Right becomes 2000. Zero or a negative size
    // leaves the box alone.
    if (v > 0 && f.scale > 0) {
        if (width)
            f.box.Right = float(f.box.Left + v * f.scale / 100);
        else
            f.box.Bottom = float(f.box.Top + v * f.scale / 100);
    }
    RefreshSize();
    // Puts the new edge into its own field and, after an ignored size, the real size back into
    // this one.
    FillEdits();
}

void TprintDlg::ScaleExit() {
    if (asking_) return;
    double v = 0;
    if (!ReadField(MastabEdit, "Мащаб", v)) return;
    if (v <= 0) {
        Refuse("Мащабът трябва да е по-голям от 0.");
        // The refused text gives way to the scale still in force.
        MastabEdit->setText(Fmt("%.0f", copy_->scale));
        return;
    }
    // The box on the ground stays, so the sheet needed changes: 1000 m takes 20 cm at 1:5000 and
    // 10 cm at 1:10000.
    copy_->scale = v;
    RefreshSize();
}

void TprintDlg::SheetNumberExit() {
    if (asking_) return;
    bool ok = false;
    const int n = LabeledEdit1->text().trimmed().toInt(&ok);
    if (!ok) {
        Refuse(std::string("Невалидно число в поле \"Номер на картен лист\": \"") + LabeledEdit1->text().toStdString() +
               "\"");
        return;
    }
    // This handler alone carries the typed number into `tn`; `ReadFields` does not read the field.
    // An unchanged number needs no recalculation.
    if (n != copy_->tn) {
        copy_->tn = n;
        RefreshSize();
    }
}

void TprintDlg::StyleChanged(int index) {
    // Only indexes 0 to 3 are accepted as frame types, and choosing the current one again does
    // nothing.
    if (index < 0 || index > 3 || uint8_t(index) == copy_->type) return;
    copy_->type = uint8_t(index);
    RefreshSize();
}

void TprintDlg::OrientationClick() {
    // Orientation goes straight to the printer and is not part of the working copy. `RefreshSize`
    // then reads it back, so the radio buttons show what the printer reports.
    printer_.SetLandscape(!RadioButton1->isChecked());
    RefreshSize();
}

void TprintDlg::WriteBack() {
    AssignFrame(frame_, *copy_);
    // The bounds are derived again on the caller's frame from the fields just copied.
    frame_.CalcBounds();
}

// Every field is read and checked before anything changes, so that one bad number
// leaves the frame as it was.
bool TprintDlg::ReadFields(int32_t& ppi) {
    double l = 0, t = 0, r = 0, b = 0, s = 0, px = 0, py = 0;
    // The chain stops at the first bad field, so the user gets one message at a time.
    if (!ReadField(xminEdit, "Xmin", l) || !ReadField(yminEdit, "Ymin", t) || !ReadField(XmaxEdit, "Xmax", r) ||
        !ReadField(ymaxEdit, "Ymax", b) || !ReadField(MastabEdit, "Мащаб", s) ||
        !ReadField(XIdentEdit, "Поле по X", px) || !ReadField(YidentEdit, "Поле по Y", py))
        return false;
    // The scale is a divisor below, so zero must not get past this point.
    if (s <= 0) {
        Refuse("Мащабът трябва да е по-голям от 0.");
        return false;
    }
    // Equal edges are refused too, which keeps the width and height above zero.
    if (l >= r) {
        Refuse("Xmin трябва да е по-малко от Xmax.");
        return false;
    }
    if (t >= b) {
        Refuse("Ymin трябва да е по-малко от Ymax.");
        return false;
    }
    bool dpiOk = false;
    const int dpi = LabeledEdit2->text().trimmed().toInt(&dpiOk);
    if (!dpiOk) {
        Refuse(std::string("Невалидно число в поле \"DPI\": \"") + LabeledEdit2->text().toStdString() + "\"");
        return false;
    }

    tramka& f = *copy_;
    f.box = {float(l), float(t), float(r), float(b)};
    // 0 stands for "keep the present DPI": 50 and 600 are still taken, while 1200 gives 0 without
    // a message.
    ppi = dpi >= 50 && dpi <= 600 ? dpi : 0;
    for (int i = 0; i < 18; ++i) {
        // A table cell may have no item, which counts as an empty title.
        const QTableWidgetItem* item = ValueListEditor1->item(i, 1);
        std::string text = CharToOemStr(ToAnsi(item ? item->text() : QString()));
        // The limit of 60 is applied after the conversion, so it counts bytes of the OEM text.
        if (text.size() > 60) text.resize(60);
        f.texts[size_t(i)] = text;
    }
    f.scale = s;
    // Margins are typed in centimetres on paper and kept in metres, by the scale just read: 1.5 cm
    // at 1:10000 is 150 m.
    f.p0x = float(px * s / 100);
    f.p0y = float(py * s / 100);
    f.center = CheckBox1->isChecked() ? 1 : 0;
    // With no style selected the index is -1 and the frame's own type is kept.
    if (ComboBox2->currentIndex() >= 0) f.type = uint8_t(ComboBox2->currentIndex());
    // Derived from the box and scale: edges 1000 and 3000 at 1:5000 give 2000 / 5000 * 100 = 40
    // cm.
    f.widthcm = float((r - l) / s * 100);
    f.heightcm = float((b - t) / s * 100);
    // Comes last, once the fields above have their new values.
    f.CalcBounds();
    return true;
}

bool TprintDlg::Accept() {
    int32_t ppi = 0;
    // A refusal returns before the program's DPI or the caller's frame is touched.
    if (!ReadFields(ppi)) return false;
    if (ppi != 0) Nom().BmpPpi = ppi;
    WriteBack();
    return true;
}

// The JPEG of the print window as the dialog shows it; the map window's frame and the
// program's DPI stay as they are until "OK".
void TprintDlg::JpegClick() {
    if (!hooks_.PrintToJpeg) return;
    int32_t ppi = 0;
    // Good values do go into the working copy, so the dialog carries on with them after the JPEG.
    if (!ReadFields(ppi)) return;
    RefreshSize();
    // The DPI is handed over instead of being stored in `Nom()`; it is 0 when the typed one was
    // outside 50 to 600.
    hooks_.PrintToJpeg(*copy_, ppi);
}

void TprintDlg::GenerateClick() {
    if (!document_) return;
    int32_t ppi = 0;
    // The fields are read before the question, so that the generation starts from what is typed
    // and a bad number is reported first.
    if (!ReadFields(ppi)) return;
    RefreshSize();
    // Any answer but Yes leaves the dialog open and the caller's frame as it was.
    if (MessageBoxBg(W1251("Да генерирам ли рамката ?"), mtConfirmation, mbYesNo, 0) != mrYes) return;
    frame_.type = 0;
    GenerateFrameInto(*copy_, *document_);
    copy_->type = 0;
    // Selecting in code does not emit `activated`, so `StyleChanged` does not run and the type is
    // set by hand above.
    ComboBox2->setCurrentIndex(0);
    RefreshSize();
    done(mrOk);
}

} // namespace qm
