/*
 * Builds a dialog for one kind of drawing type and stores what the user entered. The constructor
 * works out which types are edited, fills `form_` from them and makes only the controls that the
 * kind needs. Colours and font attributes are written straight into `form_` as they are picked,
 * while texts and check marks stay in their controls. `Form()` joins the two into one value, and
 * `accept()` passes it to StoreTypeForm and closes only when that succeeds.
 */
#include "app/forms/graphparams.h"

#include "core/codepage.h"
#include "core/qt/painterdevice.h"
#include "core/qt/uitext.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// A colour panel that opens the colour dialog on a double-click.
class tcolorpanel : public QFrame {
public:
    // A plain callback takes the place of a signal, so this local class needs no Q_OBJECT. An
    // empty one is allowed and makes the double-click do nothing.
    std::function<void()> DoubleClicked;
    using QFrame::QFrame;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (DoubleClicked) DoubleClicked();
    }
};

} // namespace

Tfgraphparams::Tfgraphparams(QWidget* parent, int32_t clicked, int32_t kind, const std::vector<bool>& selected)
    : QDialog(parent), kind_(kind), types_(EditedTypes(clicked, selected)) {
    // Filled before any control is made, because every control below takes its first value from
    // `form_`.
    form_ = FillTypeForm(kind_, types_);
    setWindowTitle(FromAnsi(TypeEditorCaption(kind_, types_)));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(FromAnsi(TypeEditorTitle(kind_, types_)), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* grid = new QFormLayout;
    layout->addLayout(grid);

    // `plotter` is captured by value: the callback runs long after this lambda has returned. The
    // background must be filled automatically, or the Window colour that ShowColor sets would not
    // be painted.
    auto panel = [&](bool plotter) {
        auto* p = new tcolorpanel(this);
        p->setFrameShape(QFrame::Box);
        p->setMinimumSize(60, 20);
        p->setAutoFillBackground(true);
        p->DoubleClicked = [this, plotter] { PickColor(plotter); };
        return p;
    };
    color_ = panel(false);
    plotColor_ = panel(true);
    grid->addRow(QStringLiteral("Цвят за екран"), color_);
    grid->addRow(QStringLiteral("Цвят за плотер"), plotColor_);
    ShowColor(color_, form_.Color);
    ShowColor(plotColor_, form_.PlotColor);

    // The caption serves as row label, object name and key in `fields_`. `Form()` looks the fields
    // up by the same text, so a caption changed here must be changed there too, down to the double
    // space in "№  тип линия".
    auto field = [&](const QString& caption, const std::string& text, bool digits) {
        auto* edit = new QLineEdit(QString::fromStdString(text).trimmed(), this);
        edit->setObjectName(caption);
        if (digits) edit->setValidator(new QIntValidator(0, 255, edit));
        grid->addRow(caption, edit);
        fields_.emplace_back(caption, edit);
        return edit;
    };
    field(QStringLiteral("Дебелина"), form_.Thickness, false);
    if (kind_ == pkLines) {
        visible_ = new QCheckBox(QStringLiteral("Видим"), this);
        // `Visible` has three states: 1 is checked, 0 is unchecked, and a negative value leaves
        // the box unchecked and disabled.
        visible_->setChecked(form_.Visible == 1);
        visible_->setEnabled(form_.Visible >= 0);
        grid->addRow(QString(), visible_);
    }
    if (kind_ == pkSigns) field(QStringLiteral("Размер"), form_.Size, false);
    if (kind_ == pkTexts) {
        fontNo_ = new QComboBox(this);
        fontNo_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        // Editable, so the current text need not be one of the four items; `Form()` reads the text
        // and not the index.
        fontNo_->setEditable(true);
        fontNo_->setCurrentText(QString::fromStdString(form_.FontNo));
        grid->addRow(QStringLiteral("Шрифт(1-4)"), fontNo_);
        field(QStringLiteral("Височина"), form_.Height, false);
        field(QStringLiteral("Ширина"), form_.Width, false);
        field(QStringLiteral("Наклон"), form_.Slant, false);
        fontLabel_ = new QLabel(QStringLiteral("Font=") + FromAnsi(form_.FontName), this);
        auto* fontButton = new QPushButton(QStringLiteral("..."), this);
        connect(fontButton, &QPushButton::clicked, this, &Tfgraphparams::PickFont);
        grid->addRow(fontLabel_, fontButton);
        winFont_ = new QCheckBox(QStringLiteral("Шрифтове от Windows"), this);
        winFont_->setChecked(form_.WinFont);
        grid->addRow(QString(), winFont_);
    }
    if (kind_ == pkDrobs) {
        field(QStringLiteral("№ текст числител"), form_.NumText, true);
        field(QStringLiteral("№ текст знаменател"), form_.DenText, true);
        field(QStringLiteral("№  тип линия"), form_.BarLine, true);
    }
    error_ = new QLabel(this);
    error_->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(error_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ИЗХОД"), QDialogButtonBox::RejectRole);
    // `accept` is virtual, so this connection reaches the override below and the form is stored
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns null for a caption that the current kind has no field for; `Form()` relies on that.
QLineEdit* Tfgraphparams::Field(const QString& caption) const {
    for (const auto& [name, edit] : fields_)
        if (name == caption) return edit;
    return nullptr;
}

// A negative colour stands for no single colour to show, and the panel then takes the palette's
// button colour.
void Tfgraphparams::ShowColor(QFrame* panel, int64_t colour) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window,
                     colour < 0 ? palette.color(QPalette::Button) : tpainterdevice::ToQColor(uint32_t(colour)));
    panel->setPalette(palette);
}

// Colours have no text control to be read from later, so the value goes into `form_` at once and
// the panel only mirrors it.
void Tfgraphparams::SetColor(bool plotter, int64_t colour) {
    (plotter ? form_.PlotColor : form_.Color) = colour;
    ShowColor(plotter ? plotColor_ : color_, colour);
}

void Tfgraphparams::PickColor(bool plotter) {
    const int64_t current = plotter ? form_.PlotColor : form_.Color;
    const QColor initial = current < 0 ? QColor(Qt::black) : tpainterdevice::ToQColor(uint32_t(current));
    // Qt keeps the custom colours for the whole run, as every colour dialog of the program shares them.
    const QColor chosen = QColorDialog::getColor(initial, this);
    // A cancelled dialog returns an invalid colour; the stored value then stays as it was, even
    // when it is negative.
    if (!chosen.isValid()) return;
    // Packs red into the lowest byte, then green, then blue. Red 255, green 128, blue 0 gives 255
    // + 128 * 256 = 33023. Going through uint32_t keeps the result from being negative, which
    // would read as no colour.
    SetColor(plotter, int64_t(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16));
}

void Tfgraphparams::PickFont() {
    QFont initial(FromAnsi(form_.FontName));
    initial.setBold(form_.Bold);
    initial.setItalic(form_.Italic);
    initial.setUnderline(form_.Underline);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this);
    if (!ok) return;
    // The form keeps the family name in Windows-1251, while the label shows Qt's own string. Size
    // is not taken over from the font dialog.
    form_.FontName = Utf8ToWin1251(font.family().toStdString());
    form_.Bold = font.bold();
    form_.Italic = font.italic();
    form_.Underline = font.underline();
    fontLabel_->setText(QStringLiteral("Font=") + font.family());
}

// Starts from a copy of `form_`, which brings the colours and font attributes along, then
// overwrites the texts from the controls. A text whose field does not exist for this kind comes
// back empty: for lines, that is `Size` and `Height` among others.
ttypeform Tfgraphparams::Form() const {
    ttypeform form = form_;
    auto text = [&](const char* caption) {
        QLineEdit* edit = Field(QString::fromUtf8(caption));
        return edit ? edit->text().toStdString() : std::string();
    };
    form.Thickness = text("Дебелина");
    form.Size = text("Размер");
    form.Height = text("Височина");
    form.Width = text("Ширина");
    form.Slant = text("Наклон");
    form.NumText = text("№ текст числител");
    form.DenText = text("№ текст знаменател");
    form.BarLine = text("№  тип линия");
    if (fontNo_) form.FontNo = fontNo_->currentText().toStdString();
    // A negative `Visible` is kept as it is, since the disabled box says nothing about it.
    if (visible_ && form_.Visible >= 0) form.Visible = visible_->isChecked() ? 1 : 0;
    if (winFont_) form.WinFont = winFont_->isChecked();
    return form;
}

// Stores first and closes after. On a failure the message appears under the fields and the dialog
// stays open with the entries untouched, so the user can correct them and press the button again.
void Tfgraphparams::accept() {
    const Status stored = StoreTypeForm(kind_, types_, Form());
    if (!stored.ok()) {
        error_->setText(FromAnsi(stored.message()));
        return;
    }
    QDialog::accept();
}

} // namespace qm
