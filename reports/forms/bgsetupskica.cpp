/*
 * Extends the report output dialog with four more file formats and two extra buttons. The
 * constructor takes over the click of OK, FormShow appends the added formats to the base's list,
 * and OkClick then decides by list position: the added formats are checked and written to
 * ReportEngine here, while everything else goes back to bbtnOKClick. The position in the list is
 * the link between the two, so the order of the arrays and of the list must stay in step.
 */
#include "reports/forms/bgsetupskica.h"

#include "reports/sketchsettings.h"

#include "platform/shell/launcher.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <filesystem>

namespace qm {

// Entry i stands at position i + 2 of the format list and belongs to entry i of
// RendererExtensions; reorder both arrays together.
const char* const TfBGSetupskica::RendererNames[4] = {"Adobe Acrobat (PDF)", "Web Page (HTML)", "Plain Text (TXT)",
                                                      "Rich Text Format (RTF)"};
const char* const TfBGSetupskica::RendererExtensions[4] = {".pdf", ".html", ".txt", ".rtf"};

// Returns a reference to one shared handler, so assigning to the result sets it for every dialog.
// As a local static it exists from the first call, whatever the order of start-up.
std::function<void(QWidget*)>& TfBGSetupskica::ShowSchemeOptions() {
    static std::function<void(QWidget*)> handler;
    return handler;
}

TfBGSetupskica::TfBGSetupskica(QWidget* owner) : TBGSetup(owner) {
    CancelBB->setText(QStringLiteral("Отказ"));
    SetupBB->setText(QStringLiteral("Принтер"));
    PrinterLabel->setToolTip(QStringLiteral("Избран принтер"));
    Button2->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("Параметри"), this);
    Button1->setAutoDefault(false);
    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setText(QStringLiteral("Редакция"));
    SpeedButton4->setToolTip(QStringLiteral("Редакция"));
    if (auto* main = qobject_cast<QBoxLayout*>(layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(Button1);
        row->addWidget(SpeedButton4);
        row->addStretch();
        main->addLayout(row);
    }
    // The handler is tested at each click because calling an empty std::function throws.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (ShowSchemeOptions()) ShowSchemeOptions()(this);
    });
    connect(SpeedButton4, &QToolButton::clicked, this,
            [] { OpenAssociated(SkicaSettings().TemplateFile(), W1251("Няма програма за редакция на шаблона.")); });
    // "OK" of the renderers' formats is handled here; the snapshot formats as before.
    disconnect(bbtnOK, nullptr, this, nullptr);
    // The disconnect must come before this connect: it names no slot, so it removes every
    // connection from the button to this dialog.
    connect(bbtnOK, &QPushButton::clicked, this, &TfBGSetupskica::OkClick);
}

// The base showing runs first, so that the added names follow its two formats and start at index
// 2.
void TfBGSetupskica::FormShow() {
    TBGSetup::FormShow();
    for (const char* name : RendererNames)
        cboxFormat->addItem(QString::fromLatin1(name));
    Button2->setVisible(false);
}

void TfBGSetupskica::OkClick() {
    const int format = cboxFormat->currentIndex();
    // An index of -1 (nothing chosen) also falls under "format < 2" and is left to the base
    // handler.
    if (!FileRB->isChecked() || format < 2 || !ReportEngine) {
        bbtnOKClick();
        return;
    }
    std::string path = editFileName->text().trimmed().toStdString();
    if (path.empty()) {
        ShowPlainMessage(W1251("Не е посочен файл за отчета."));
        return;
    }
    // Just the last path component is searched for a dot: with format 3, "plan" becomes
    // "plan.html", but "plan.v2" stays as it is.
    if (std::filesystem::path(path).filename().string().find('.') == std::string::npos)
        path += RendererExtensions[format - 2];
    const QFileInfo folder(QFileInfo(QString::fromStdString(path)).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        ShowPlainMessage(W1251("Папката ") + ToAnsi(folder.filePath()) +
                         W1251(" не съществува или в нея не може да се пише."));
        editFileName->setFocus();
        return;
    }
    // The engine is touched after all checks have passed, so a refused name leaves its settings
    // unchanged and the dialog open.
    ReportEngine->ReportDest = rdFile;
    ReportEngine->OutputFileName = path;
    ReportEngine->NativeOutput = false;
    accept();
}

} // namespace qm
