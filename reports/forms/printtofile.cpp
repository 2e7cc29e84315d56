/*
 * Asks for the plotter file name and the sheet size, keeping the typed sizes, the list entry and
 * the landscape box in step. Typing leads through setcombo, which looks the size up in SheetSizes;
 * choosing an entry or clicking the box leads through SizeChosen, which writes the size into the
 * fields. Width and Length hold the last accepted values between the two paths. "OK" checks the
 * name and the sizes before it sets the frame's centring and closes.
 */
#include "reports/forms/printtofile.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "map/forest/afile.h"
#include "map/sheet/ramka.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

// The position in the table is also the item index in SizeCombo, so the order must stay the same
// for both. Entry 0 stands for a free size: setcombo does not compare with it and SizeChosen does
// not apply it.
const std::array<tsheetsize, 7> SheetSizes = {{
    {"Custom", 10, 10},
    {"A5", 14.8f, 21},
    {"A4", 21, 29.7f},
    {"A3", 29.7f, 42},
    {"A2", 42, 59.4f},
    {"A1", 59.4f, 84.1f},
    {"A0", 84.1f, 118.9f},
}};

namespace {

// Accepts a decimal comma or point, so "29,7" gives 29.7. On failure, which includes infinity and
// NaN, value is left untouched.
bool ParseSize(const QString& text, float& value) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float v = t.toFloat(&ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

} // namespace

TFprinttofile::TFprinttofile(QWidget* owner, tafile* document, tramka& frame, float widthCm, float lengthCm,
                             const std::string& fileName)
    : QDialog(owner), FileName(fileName), Width(widthCm), Length(lengthCm), document_(document), frame_(frame) {
    setWindowTitle(QStringLiteral("Име на плотерски файл"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Име на файл"), this), 0, 0);
    FileEdit = new QLineEdit(QString::fromStdString(fileName), this);
    grid->addWidget(FileEdit, 0, 1);
    BrowseButton = new QToolButton(this);
    BrowseButton->setText(QStringLiteral("..."));
    grid->addWidget(BrowseButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ширина"), this), 1, 0);
    WidthEdit = new QLineEdit(this);
    grid->addWidget(WidthEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Дължина"), this), 2, 0);
    LengthEdit = new QLineEdit(this);
    grid->addWidget(LengthEdit, 2, 1);
    SizeCombo = new QComboBox(this);
    for (const tsheetsize& s : SheetSizes)
        SizeCombo->addItem(QString::fromLatin1(s.Name));
    grid->addWidget(SizeCombo, 3, 1);
    CenterBox = new QCheckBox(QStringLiteral("Центриране"), this);
    CenterBox->setChecked(frame_.center != 0);
    grid->addWidget(CenterBox, 4, 1);
    LandscapeBox = new QCheckBox(QStringLiteral("Landscape"), this);
    grid->addWidget(LandscapeBox, 5, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    EscapeButton = new QPushButton(QStringLiteral("Escape"), this);
    PreviewButton = new QPushButton(QStringLiteral("Преглед"), this);
    for (QPushButton* b : {OKButton, EscapeButton, PreviewButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    // The fields must be filled first, because setcombo reads the sizes from them.
    ShowSizes();
    setcombo();

    connect(BrowseButton, &QToolButton::clicked, this, &TFprinttofile::Browse);
    connect(WidthEdit, &QLineEdit::editingFinished, this, &TFprinttofile::setcombo);
    connect(LengthEdit, &QLineEdit::editingFinished, this, &TFprinttofile::setcombo);
    // `activated` and `clicked` report the user's actions alone, so the changes setcombo makes to
    // the list and the box do not come back as calls of SizeChosen.
    connect(SizeCombo, &QComboBox::activated, this, &TFprinttofile::SizeChosen);
    connect(LandscapeBox, &QCheckBox::clicked, this, &TFprinttofile::SizeChosen);
    connect(PreviewButton, &QPushButton::clicked, this, [this] {
        if (ReadSizes(true)) frame_.center = CenterBox->isChecked() ? 1 : 0;
    });
    connect(OKButton, &QPushButton::clicked, this, &TFprinttofile::OkClick);
    connect(EscapeButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFprinttofile::ShowSizes() {
    WidthEdit->setText(QString::asprintf("%.2f", double(Width)));
    LengthEdit->setText(QString::asprintf("%.2f", double(Length)));
}

void TFprinttofile::SizeChosen() {
    const int item = SizeCombo->currentIndex();
    // With "Custom" selected there is no size to apply, so a click on the landscape box leaves the
    // typed values alone.
    if (item <= 0 || item >= int(SheetSizes.size())) return;
    const tsheetsize& s = SheetSizes[size_t(item)];
    Width = s.Width;
    Length = s.Length;
    // The table holds portrait sizes; A4 in landscape becomes 29.7 x 21.
    if (LandscapeBox->isChecked()) std::swap(Width, Length);
    ShowSizes();
}

// Strict reading demands two positive numbers, and otherwise shows a message and changes neither
// size. Non-strict reading takes over each field that holds a number, independently of the other,
// and shows no message.
bool TFprinttofile::ReadSizes(bool strict) {
    float w = Width, l = Length;
    const bool wOk = ParseSize(WidthEdit->text(), w), lOk = ParseSize(LengthEdit->text(), l);
    if (strict && (!wOk || !lOk || w <= 0 || l <= 0)) {
        // When both sizes are bad, the message names the width.
        ShowMessageBg(W1251(!wOk || w <= 0 ? "Невалидна ширина на листа." : "Невалидна дължина на листа."));
        return false;
    }
    if (wOk) Width = w;
    if (lOk) Length = l;
    return true;
}

void TFprinttofile::setcombo() {
    ReadSizes(false);
    SizeCombo->setCurrentIndex(0);
    for (size_t i = 1; i < SheetSizes.size(); ++i) {
        const tsheetsize& s = SheetSizes[i];
        // Exact comparison works because typed text and table constants round to the same float.
        // 42 x 29.7 matches A3 in the second test and checks the landscape box; without a match
        // the box keeps its state.
        if (s.Width == Width && s.Length == Length) {
            SizeCombo->setCurrentIndex(int(i));
            LandscapeBox->setChecked(false);
        }
        if (s.Length == Width && s.Width == Length) {
            SizeCombo->setCurrentIndex(int(i));
            LandscapeBox->setChecked(true);
        }
    }
}

void TFprinttofile::Browse() {
    QString proposed;
    if (document_) {
        QFileInfo info(QString::fromStdString(document_->FileName));
        // Just the last extension is replaced: "plan.v2.dat" is proposed as "plan.v2.Plt" in the
        // same folder.
        proposed = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".Plt");
    }
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), proposed, QStringLiteral("PLT(*.plt)"));
    // Cancelling returns an empty string, and the typed name is kept.
    if (!chosen.isEmpty()) FileEdit->setText(chosen);
}

void TFprinttofile::OkClick() {
    if (FileEdit->text().trimmed().isEmpty()) {
        ShowMessageBg(W1251("Въведете име на плотерския файл."));
        return;
    }
    // The name is tested before this, so an empty name leaves the sizes unchanged too. FileName
    // and the frame are written after both checks have passed.
    if (!ReadSizes(true)) return;
    FileName = FileEdit->text().trimmed().toStdString();
    frame_.center = CenterBox->isChecked() ? 1 : 0;
    done(mrOk);
}

} // namespace qm
