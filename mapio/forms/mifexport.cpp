/*
 * Builds the export dialog and, on a button press, turns its check boxes into flags for the MIF or
 * Shapefile writers. Both buttons take the same path: Ask proposes a name beside the map,
 * VectorExportBase reduces the answer to a base, the writer is initialised with that base plus a
 * fixed ending, and WithProgress runs it. The writers read the document through a pointer the
 * dialog does not own, so the document must outlive it. An export leaves the dialog open for
 * another one.
 */
#include "mapio/forms/mifexport.h"

#include "core/messagedialogs.h"
#include "core/qt/progressform.h"
#include "core/qt/uitext.h"
#include "map/forest/afile.h"
#include "mapio/mif/mifwriter.h"
#include "mapio/podexport.h"
#include "mapio/shp/shpwriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QCheckBox* LeftCaptionBox(const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(U(caption), parent);
    box->setLayoutDirection(Qt::RightToLeft); // the caption on the left of the box
    return box;
}

// Success stays silent, so callers can pass the status on without testing it first.
void ShowFailure(const Status& s) {
    if (!s.ok()) ShowMsgOk(s.message());
}

// Runs a writer with a progress window that stays on top, the hourglass shown meanwhile.
template <class F> Status WithProgress(QWidget* parent, F run) {
    // Qt keeps override cursors on a stack, so this call needs the matching restore below; a
    // return between the two would leave the hourglass on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status s;
    {
        // The block ends the window before the caller can show a failure, which a topmost window
        // could cover.
        Tformprogressbar progress(parent);
        progress.setWindowFlag(Qt::WindowStaysOnTopHint);
        progress.show();
        s = run(&progress);
    }
    QApplication::restoreOverrideCursor();
    return s;
}

} // namespace

TfMifExport::TfMifExport(QWidget* owner, tafile* document) : QDialog(owner), document_(document) {
    setWindowTitle(U("Експорт на графика в MIF и SHP"));
    setWindowFlags(windowFlags() | Qt::Tool);
    setMinimumSize(359, 171);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    GroupBox1 = new QGroupBox(U("Експорт на"), this);
    auto* g1 = new QVBoxLayout(GroupBox1);
    CheckBox1 = LeftCaptionBox("Подотдели всички данни", GroupBox1);
    CheckBox2 = LeftCaptionBox("Подотдели тип насаждение", GroupBox1);
    g1->addWidget(CheckBox1);
    g1->addWidget(CheckBox2);
    GroupBox2 = new QGroupBox(U("Допълнителни настройки"), this);
    GroupBox2->setMinimumSize(158, 60);
    auto* g2 = new QVBoxLayout(GroupBox2);
    CheckBox9 = LeftCaptionBox("Само на избраното", GroupBox2);
    CheckBox7 = LeftCaptionBox("Географски координати", GroupBox2);
    CheckBox7->setChecked(true);
    g2->addWidget(CheckBox9);
    g2->addWidget(CheckBox7);
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    layout->addLayout(groups);
    auto* panel = new QHBoxLayout;
    Button1 = new QPushButton(U("Изход"), this);
    Button2 = new QPushButton(U("Експорт MIF"), this);
    Button5 = new QPushButton(U("Експорт SHP"), this);
    panel->addWidget(Button1);
    panel->addStretch();
    panel->addWidget(Button2);
    panel->addWidget(Button5);
    layout->addLayout(panel);
    connect(Button1, &QPushButton::clicked, this, &TfMifExport::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfMifExport::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &TfMifExport::Button5Click);
    // The default question. A replacement set after construction serves both export buttons, since
    // they reach it through Ask.
    AskSave = [this](const QString& folder, const QString& proposed, const QString& filter, const QString& suffix) {
        QFileDialog dialog(this, QString(), folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

QString TfMifExport::Ask(const QString& filter, const QString& suffix) {
    // Only the last extension is cut: for "/maps/a.b.A" the folder is "/maps" and the proposal
    // "/maps/a.b", to which the dialog adds the suffix.
    const QFileInfo map(QString::fromStdString(document_->FileName));
    const QString proposed = map.absolutePath() + "/" + map.completeBaseName();
    return AskSave(map.absolutePath(), proposed, filter, suffix);
}

void TfMifExport::Button1Click() {
    close();
}

void TfMifExport::Button2Click() {
    // This button writes just the full data set, so that box is required and CheckBox2 is not
    // looked at.
    if (!CheckBox1->isChecked()) {
        ShowMsgOk(W1251("Моля изберете елементи за експорт."));
        return;
    }
    const QString chosen = Ask(U("MIF (*.mif)"), "mif");
    if (chosen.isEmpty()) return;
    const std::string base = VectorExportBase(chosen.toStdString(), false);
    if (base.empty()) {
        ShowMsgOk(W1251("Моля въведете име на файла."));
        return;
    }
    // The box restricts the export while the writer takes the opposite flag: ticked gives all =
    // false.
    const bool all = !CheckBox9->isChecked();
    const bool geographic = CheckBox7->isChecked();
    tmifwriter writer;
    writer.Init(base + "pod", all, geographic, document_);
    // The writer is captured by reference; that holds because WithProgress calls the lambda before
    // it returns.
    ShowFailure(WithProgress(this, [&](tfeedback* p) { return writer.Run(p); }));
}

void TfMifExport::Button5Click() {
    const QString chosen = Ask(U("SHP (*.shp)"), "shp");
    if (chosen.isEmpty()) return;
    const std::string base = VectorExportBase(chosen.toStdString(), true);
    if (base.empty()) {
        ShowMsgOk(W1251("Моля въведете име на файла."));
        return;
    }
    const bool all = !CheckBox9->isChecked();
    const bool geographic = CheckBox7->isChecked();
    // One chosen name serves up to two exports: a base of "/out/k" gives "/out/knas" here and
    // "/out/kpod" below. Each has its own writer and its own progress window.
    if (CheckBox2->isChecked()) {
        tshpo nas;
        nas.InitNas(base + "nas", all, geographic, document_);
        const Status s = WithProgress(this, [&](tfeedback* p) { return nas.Run(p); });
        if (!s.ok()) return ShowFailure(s); // the full export does not follow a failed one
    }
    if (CheckBox1->isChecked()) {
        tshpo pod;
        pod.InitPod(base + "pod", all, geographic, document_);
        ShowFailure(WithProgress(this, [&](tfeedback* p) { return pod.Run(p); }));
    }
}

// exec blocks until the dialog closes, so the dialog can live on the stack and keep a plain
// pointer to the document.
void ShowVectorExport(QWidget* parent, tafile& document) {
    TfMifExport dialog(parent, &document);
    dialog.exec();
}

} // namespace qm
