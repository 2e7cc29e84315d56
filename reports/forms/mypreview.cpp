/*
 * Shows a report's pages in a window where they can be paged, zoomed, saved as a snapshot and
 * printed. InitPreview copies the page stream into the dialog and points PageView at that copy;
 * OpenFile feeds it from a snapshot file. Commands from menus, keys, wheel and edit fields all act
 * on PageView, whose signals return through PageChanged and ZoomChanged to refresh the fields. Key
 * presses pass through HandleKeyDown and then HandleChar, whichever watched widget has the focus.
 * PrintPages turns the settings in PagePrinter into a list of pages and sends them to a device.
 */
#include "reports/forms/mypreview.h"

#include "reports/reportcontext.h"

#include "platform/report/forms/pageview.h"
#include "platform/report/forms/qtprinter.h"
#include "platform/report/ndrfile.h"
#include "platform/report/pagerender.h"

#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The action is also added to the owner itself, so its shortcut works in the whole window and not
// just through a menu. An empty key leaves the action without a shortcut.
QAction* MakeAction(QWidget* owner, const QString& caption, const QKeySequence& key, const char* name) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    return a;
}

} // namespace

TfMyPreview::TfMyPreview(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Настройки на изхода"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    actnFile_Open = MakeAction(this, QStringLiteral("Отвори"), QKeySequence(Qt::CTRL | Qt::Key_O), "actnFile_Open");
    actnFile_Save =
        MakeAction(this, QStringLiteral("Запиши като"), QKeySequence(Qt::CTRL | Qt::Key_S), "actnFile_Save");
    actnFile_Print = MakeAction(this, QStringLiteral("Печат"), QKeySequence(Qt::CTRL | Qt::Key_P), "actnFile_Print");
    actnFile_Exit = MakeAction(this, QStringLiteral("Изход"), {}, "actnFile_Exit");
    actnPage_First = MakeAction(this, QStringLiteral("Първа"), QKeySequence(Qt::CTRL | Qt::Key_Home), "actnPage_First");
    actnPage_Previous =
        MakeAction(this, QStringLiteral("Предишна"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), "actnPage_Previous");
    actnPage_Next =
        MakeAction(this, QStringLiteral("Следваща"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), "actnPage_Next");
    actnPage_Last = MakeAction(this, QStringLiteral("Последна"), QKeySequence(Qt::CTRL | Qt::Key_End), "actnPage_Last");
    actnZoom_In = MakeAction(this, QStringLiteral("Приближаване (+)"), {}, "actnZoom_In");
    actnZoom_Out = MakeAction(this, QStringLiteral("Отдалечаване (-)"), {}, "actnZoom_Out");
    actnZoom_PageWidth =
        MakeAction(this, QStringLiteral("Цял"), QKeySequence(Qt::CTRL | Qt::Key_W), "actnZoom_PageWidth");
    // Both fitting actions have the same caption; the shortcut and the handler tell them apart,
    // Ctrl+W for the width and Ctrl+F for the whole page.
    actnZoom_Page = MakeAction(this, QStringLiteral("Цял"), QKeySequence(Qt::CTRL | Qt::Key_F), "actnZoom_Page");
    actnZoom_Page->setToolTip(QStringLiteral("Цял "));
    GotoPage1 = MakeAction(this, QStringLiteral("Скочи на стр. #"), QKeySequence(Qt::CTRL | Qt::Key_G), "GotoPage1");

    // Icons keep the tool bar short; the menus keep the captions.
    const std::pair<QAction*, QStyle::StandardPixmap> icons[] = {
        {actnFile_Open, QStyle::SP_DialogOpenButton},   {actnFile_Save, QStyle::SP_DialogSaveButton},
        {actnPage_First, QStyle::SP_MediaSkipBackward}, {actnPage_Previous, QStyle::SP_MediaSeekBackward},
        {actnPage_Next, QStyle::SP_MediaSeekForward},   {actnPage_Last, QStyle::SP_MediaSkipForward},
        {actnFile_Exit, QStyle::SP_DialogCloseButton}};
    // A tool button with an icon drops its caption by default, so the caption is repeated as the
    // tool tip. Actions missing from the table, such as printing and zooming, keep their text on
    // the tool bar.
    for (const auto& [action, pixmap] : icons) {
        action->setIcon(style()->standardIcon(pixmap));
        action->setToolTip(action->text());
    }
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("Файл"));
    file->addActions({actnFile_Open, actnFile_Save, actnFile_Print});
    file->addSeparator();
    file->addAction(actnFile_Exit);
    QMenu* page = menu->addMenu(QStringLiteral("Страница"));
    page->addActions({actnPage_First, actnPage_Previous, actnPage_Next, actnPage_Last, GotoPage1});
    QMenu* zoom = menu->addMenu(QStringLiteral("Лупа"));
    zoom->addActions({actnZoom_In, actnZoom_Out, actnZoom_PageWidth, actnZoom_Page});
    layout->setMenuBar(menu);

    auto* tools = new QToolBar(this);
    tools->addActions({actnFile_Open, actnFile_Save, actnFile_Print});
    tools->addSeparator();
    tools->addActions({actnPage_First, actnPage_Previous, actnPage_Next, actnPage_Last});
    tools->addWidget(new QLabel(QStringLiteral(" Стр. "), tools));
    PageEdit = new QLineEdit(tools);
    PageEdit->setObjectName("PageEdit");
    PageEdit->setMaximumWidth(50);
    // Click focus keeps the field out of the Tab order, so it gets the keyboard when the user
    // clicks it; ZoomEdit is set up the same way.
    PageEdit->setFocusPolicy(Qt::ClickFocus);
    tools->addWidget(PageEdit);
    PageLabel = new QLabel(tools);
    PageLabel->setObjectName("PageLabel");
    tools->addWidget(PageLabel);
    tools->addSeparator();
    tools->addActions({actnZoom_In, actnZoom_Out, actnZoom_PageWidth, actnZoom_Page});
    tools->addWidget(new QLabel(QStringLiteral(" Лупа "), tools));
    ZoomEdit = new QLineEdit(QStringLiteral("100.0"), tools);
    ZoomEdit->setObjectName("ZoomEdit");
    ZoomEdit->setMaximumWidth(60);
    ZoomEdit->setFocusPolicy(Qt::ClickFocus);
    tools->addWidget(ZoomEdit);
    tools->addWidget(new QLabel(QStringLiteral("%"), tools));
    tools->addSeparator();
    tools->addAction(actnFile_Exit);
    layout->addWidget(tools);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    PageView = new tpageview;
    // The scroll area takes ownership of the view, which is why it was created without a parent.
    ScrollBox1->setWidget(PageView);
    // With this policy the right-click menu is built from the actions added to the scroll area,
    // here the two zoom steps.
    ScrollBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ScrollBox1->addAction(actnZoom_In);
    ScrollBox1->addAction(actnZoom_Out);
    layout->addWidget(ScrollBox1, 1);
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    // The fields and the scroll area would use up keys and wheel turns before the dialog saw them.
    // The filter lets eventFilter look at them first.
    for (QObject* o : std::initializer_list<QObject*>{PageEdit, ZoomEdit, ScrollBox1, ScrollBox1->viewport(), PageView})
        o->installEventFilter(this);

    connect(PageView, &tpageview::PageChanged, this, [this](int p) { PageChanged(p); });
    connect(PageView, &tpageview::ZoomChanged, this, [this](double z) { ZoomChanged(z); });
    // Wraps a handler so that the page buttons are brought up to date after it. An early return
    // inside the handler, as after a cancelled file dialog, ends just the handler, and
    // UpdateActions still runs.
    auto after = [this](auto f) {
        return [this, f] {
            f();
            UpdateActions();
        };
    };
    // Connected without the wrapper, as nothing needs refreshing once the window closes.
    connect(actnFile_Exit, &QAction::triggered, this, &QDialog::close);
    connect(actnFile_Open, &QAction::triggered, this, after([this] {
                const QString name =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Open File"), QString(),
                                                 QStringLiteral("Report Snapshot Files (*.ndr);;All Files (*)"),
                                                 nullptr, QFileDialog::DontUseNativeDialog);
                if (!name.isEmpty()) OpenFile(name);
            }));
    connect(actnFile_Save, &QAction::triggered, this, after([this] {
                const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save File"), fileName_,
                                                                  QStringLiteral("Report Snapshot Files (*.ndr)"),
                                                                  nullptr, QFileDialog::DontUseNativeDialog);
                if (name.isEmpty()) return;
                Status st = SaveFile(name);
                if (!st.ok()) ShowPlainMessage(st.message());
            }));
    connect(actnFile_Print, &QAction::triggered, this, after([this] {
                Status st = PrintPages();
                if (!st.ok()) ShowPlainMessage(st.message());
            }));
    connect(actnPage_First, &QAction::triggered, this, after([this] { PageView->ShowPage(1); }));
    connect(actnPage_Previous, &QAction::triggered, this,
            after([this] { PageView->ShowPage(PageView->CurrentPage() - 1); }));
    connect(actnPage_Next, &QAction::triggered, this,
            after([this] { PageView->ShowPage(PageView->CurrentPage() + 1); }));
    connect(actnPage_Last, &QAction::triggered, this, after([this] { PageView->ShowPage(PageView->PageCount()); }));
    connect(actnZoom_In, &QAction::triggered, this, after([this] { PageView->ZoomIn(); }));
    connect(actnZoom_Out, &QAction::triggered, this, after([this] { PageView->ZoomOut(); }));
    connect(actnZoom_PageWidth, &QAction::triggered, this,
            after([this] { PageView->ZoomToWidth(ScrollBox1->viewport()->size()); }));
    connect(actnZoom_Page, &QAction::triggered, this,
            after([this] { PageView->ZoomToPage(ScrollBox1->viewport()->size()); }));
    // The input box accepts 0 to 999999 whatever the page count; the number goes to ShowPage as
    // entered, unless it is the current page.
    connect(GotoPage1, &QAction::triggered, this, after([this] {
                bool ok = false;
                const int p =
                    QInputDialog::getInt(this, QStringLiteral("Go to Page"), QStringLiteral("Enter page to move to:"),
                                         PageView->CurrentPage(), 0, 999999, 1, &ok);
                if (ok && p != PageView->CurrentPage()) PageView->ShowPage(p);
            }));
    // This covers leaving the field. Return is caught earlier in eventFilter and calls
    // PageEditEnter from there.
    connect(PageEdit, &QLineEdit::editingFinished, this, [this] { PageEditEnter(); });
    connect(ZoomEdit, &QLineEdit::editingFinished, this, [this] { ZoomEditEnter(); });
    resize(900, 700);
    UpdateActions();
}

TfMyPreview::~TfMyPreview() = default;

// The view keeps working on the address of pages_, so the copy has to be stored before SetStream
// and must live as long as the view uses it. The fields are then filled by direct calls, which
// does not depend on the view sending a signal for the new stream.
void TfMyPreview::InitPreview(const tpagestream& pages, const QString& fileName) {
    pages_ = pages;
    fileName_ = fileName;
    PageView->SetStream(&pages_);
    PagePrinter.PageCount = pages_.PageCount();
    PageChanged(PageView->CurrentPage());
    ZoomChanged(PageView->Zoom());
    UpdateActions();
}

// Depends on the position alone: on page 1 of 3 the two forward actions are on and the two
// backward ones off, and on page 1 of 1 all four are off. Code that changes the page outside an
// action has to call this itself.
void TfMyPreview::UpdateActions() {
    const int page = PageView->CurrentPage(), count = PageView->PageCount();
    actnPage_First->setEnabled(page > 1);
    actnPage_Previous->setEnabled(page > 1);
    actnPage_Next->setEnabled(page < count);
    actnPage_Last->setEnabled(page < count);
}

// Called by the view's signal and by InitPreview. It writes to the field and never calls ShowPage,
// so it cannot start another page change.
void TfMyPreview::PageChanged(int page) {
    const int count = PageView->PageCount();
    PageEdit->setText(QString::number(page));
    PageLabel->setText(QStringLiteral("of ") + QString::number(count));
    // The width follows the text, with 8 pixels to spare, so a longer count such as "of 1000"
    // still fits.
    PageLabel->setFixedWidth(PageLabel->fontMetrics().horizontalAdvance(PageLabel->text()) + 8);
    StatusBar1->showMessage(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    UpdateActions();
}

// One decimal is shown, so a zoom of 66.66 reads "66.7" while the view keeps its own value.
void TfMyPreview::ZoomChanged(double zoom) {
    ZoomEdit->setText(QString::number(zoom, 'f', 1));
    PageView->update();
}

// The file is read completely before anything changes: on a read error the message is shown and
// the pages, file name and title stay as they were.
bool TfMyPreview::OpenFile(const QString& fileName) {
    Result<tpagestream> read = ReadNdrFile(fileName.toStdString());
    if (!read.ok()) {
        ShowPlainMessage(read.status().message());
        return false;
    }
    InitPreview(read.value(), fileName);
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - [ ") + fileName + QStringLiteral(" ]"));
    return true;
}

Status TfMyPreview::SaveFile(const QString& fileName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string name = fileName.toStdString();
    // Format 0 is the snapshot, so a name without an extension gets the one of that format.
    name = TBGSetup::WithExtension(name, 0);
    Status st = WriteNdrFile(pages_, name);
    // Reached for a failed write too, since the status is returned and not acted upon before this
    // line; the caller shows the message.
    QApplication::restoreOverrideCursor();
    return st;
}

// Printing takes three steps: settle the settings, turn them into page numbers, then choose the
// device. A forbidden print or a cancelled dialog ends with a default Status, so the caller has no
// error to show. PagePrinter is a member, so what was chosen once is still there at the next
// print.
Status TfMyPreview::PrintPages() {
    // Without an engine nothing is restricted. ssAllowPreviewPrint permits printing at all, while
    // ssAllowPreviewSetup decides whether the dialog is shown; without it the settings are used as
    // they stand.
    const tsystemsetups ss = ReportEngine ? ReportEngine->SystemSetups : ssAllowAll;
    if (!(ss & ssAllowPreviewPrint)) return Status();
    PagePrinter.PageCount = pages_.PageCount();
    if (ss & ssAllowPreviewSetup) {
        TBGSetup dialog(this);
        dialog.setWindowTitle(QStringLiteral("Настройки за отчета"));
        dialog.FromPreview = true;
        dialog.ReportEngine = ReportEngine;
        // The dialog gets the address of the member, so its choices are read back from PagePrinter
        // below and not from the dialog, which is gone by then.
        dialog.PagePrinter = &PagePrinter;
        dialog.Context = Context;
        // ShowSetup, when set, stands in for the modal dialog, and its result counts as OK or
        // cancel.
        const bool ok = ShowSetup ? ShowSetup(dialog) : dialog.exec() == QDialog::Accepted;
        if (!ok) return Status();
    }
    std::vector<int> pages;
    // A typed selection takes precedence over the first and last page. It is parsed against the
    // real page count, and a parse error ends the print before a device is made.
    if (!PagePrinter.Selection.empty()) {
        Result<std::vector<int>> sel = ParsePageRange(PagePrinter.Selection, pages_.PageCount());
        if (!sel.ok()) return sel.status();
        pages = sel.value();
    } else {
        // The default last page 9999 is cut to the page count: with 12 pages, 1 to 9999 becomes 1
        // to 12. The first page is passed on uncut, and PageSpan's status decides whether the
        // range is accepted.
        Result<std::vector<int>> span =
            PageSpan(PagePrinter.FirstPage, std::min(PagePrinter.LastPage, pages_.PageCount()), pages_.PageCount());
        if (!span.ok()) return span.status();
        pages = span.value();
    }
    std::unique_ptr<tprintdevice> device;
    // DeviceFor, when set, supplies the device, and the choice of printer and the PDF question are
    // skipped.
    if (DeviceFor) {
        device = DeviceFor(PagePrinter);
    } else {
        // An empty printer name means the default report printer.
        const QString printer = QString::fromStdString(PagePrinter.printerName).isEmpty()
                                    ? DefaultReportPrinter()
                                    : QString::fromStdString(PagePrinter.printerName);
        QString pdf;
        if (printer == kPdfPrinterName) {
            pdf = QFileDialog::getSaveFileName(this, QStringLiteral("PDF"), QString(), QStringLiteral("PDF (*.pdf)"),
                                               nullptr, QFileDialog::DontUseNativeDialog);
            // Cancelling the PDF name gives up the whole print; nothing has been sent and
            // OnAfterPrint is not called.
            if (pdf.isEmpty()) return Status();
            if (!pdf.contains('.')) pdf += QStringLiteral(".pdf");
        }
        auto qt = std::make_unique<tqtprintdevice>(printer, pdf);
        // Two-sided printing is set on the device, while copies and collation are handed to
        // SendToDevice below.
        qt->duplex = PagePrinter.Duplex;
        device = std::move(qt);
    }
    Status st = SendToDevice(*device, pages_, pages, PagePrinter.Copies, PagePrinter.Collate);
    // Runs after a failed send as well, but not after the earlier returns.
    if (OnAfterPrint) OnAfterPrint();
    return st;
}

// Text that is not a number leaves the page alone. In either case the field is rewritten from the
// view, so it shows the page really reached, and is selected so that the next digits replace it.
void TfMyPreview::PageEditEnter() {
    bool ok = false;
    const int page = PageEdit->text().trimmed().toInt(&ok);
    if (ok && page != PageView->CurrentPage()) PageView->ShowPage(page);
    PageEdit->setText(QString::number(PageView->CurrentPage()));
    PageEdit->selectAll();
    UpdateActions();
}

void TfMyPreview::ZoomEditEnter() {
    bool ok = false;
    const double zoom = ZoomEdit->text().trimmed().toDouble(&ok);
    // The comparison avoids setting the zoom again when the field is left unchanged, for instance
    // at 100.0.
    if (ok && zoom != PageView->Zoom()) PageView->SetZoom(zoom);
    ZoomEdit->setText(QString::number(PageView->Zoom(), 'f', 1));
    ZoomEdit->selectAll();
}

// One wheel event moves 20 units and turns the page at the ends. A delta of zero or less means
// down.
void TfMyPreview::ScrollPrevew(int delta) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    const int page = PageView->CurrentPage(), count = PageView->PageCount();
    if (delta <= 0) {
        // The page turns when a full step no longer fits: with a maximum of 300, position 285 goes
        // to the next page, while 280 moves to 300 first. A page that fits the window has a
        // maximum of 0, so each event turns it. On the last page the bar just stops at its end.
        if (bar->value() + 20 > bar->maximum() && page < count) {
            PageView->ShowPage(page + 1);
            bar->setValue(0);
        } else {
            bar->setValue(bar->value() + 20);
        }
    } else {
        const int pos = bar->value() - 20;
        if (pos >= 0) {
            bar->setValue(pos);
        } else if (page <= 1) {
            bar->setValue(0);
        } else {
            PageView->ShowPage(page - 1);
            // Going back lands a little above the middle of the previous page: a maximum of 400
            // gives 130, and one of 100 gives -20, raised to 0.
            bar->setValue(std::max(0, bar->maximum() / 2 - 70));
        }
    }
    UpdateActions();
}

// Handles the single-letter commands and returns true when the key must go no further. It runs
// after HandleKeyDown, so the arrow and page keys have been dealt with by then.
bool TfMyPreview::HandleChar(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Escape || text == QStringLiteral("x")) {
        close();
        return true;
    }
    // These keys carry a control character as text and would be swallowed by the default case
    // below; the edit fields need them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Backspace)
        return false;
    // Keys without text and Ctrl combinations are left to Qt, which keeps the shortcuts working.
    if (text.isEmpty() || (event->modifiers() & Qt::ControlModifier)) return false;
    const QChar c = text[0];
    const int page = PageView->CurrentPage(), count = PageView->PageCount();
    bool consumed = true;
    // Lower-casing makes these letters work with Shift or Caps Lock; the closing "x" above is
    // compared exactly and works in lower case only.
    switch (c.toLower().unicode()) {
    case '+':
        PageView->ZoomIn();
        break;
    case '-':
        PageView->ZoomOut();
        break;
    case 'b':
        PageView->ShowPage(1);
        break;
    case 'e':
        PageView->ShowPage(count);
        break;
    case 'f':
        PageView->ZoomToPage(ScrollBox1->viewport()->size());
        break;
    case 'w':
        PageView->ZoomToWidth(ScrollBox1->viewport()->size());
        break;
    case 'n':
        if (page < count) PageView->ShowPage(page + 1);
        break;
    case 'p':
        if (page > 1) PageView->ShowPage(page - 1);
        break;
    default:
        // Digits and "." go on to the fields; everything else is dropped.
        consumed = !(c.isDigit() || c == '.');
        break;
    }
    // Selecting both fields makes the next typed digit start a new number instead of extending the
    // old one.
    if (consumed) {
        PageEdit->selectAll();
        ZoomEdit->selectAll();
        UpdateActions();
    }
    return consumed;
}

// Scrolls with the cursor keys and turns the page at the ends; true means the key is used up.
// Unlike the wheel, a key turns the page only when the bar already stands at its end.
bool TfMyPreview::HandleKeyDown(QKeyEvent* event) {
    // Other modifiers, such as the one Qt sets for the numeric keypad, are masked out so that they
    // do not spoil the comparisons below.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    const int page = PageView->CurrentPage(), count = PageView->PageCount();
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int sign = event->key() == Qt::Key_Left ? -1 : 1;
        // Ctrl moves sideways by one step and Ctrl+Shift by a window width. Plain arrows are
        // refused, so they still move the cursor in an edit field.
        if (mods == Qt::ControlModifier)
            h->setValue(h->value() + sign * h->singleStep());
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            h->setValue(h->value() + sign * ScrollBox1->viewport()->width());
        else
            return false;
        return true;
    }
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return false;
    // Ctrl with the page keys belongs to the page actions.
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                                        event->key() == Qt::Key_Home || event->key() == Qt::Key_End))
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        // Going back opens the previous page at its bottom, so that reading upwards continues
        // without a jump.
        if (v->value() <= v->minimum() && page > 1) {
            PageView->ShowPage(page - 1);
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - v->singleStep());
        }
        break;
    case Qt::Key_Down:
        if (v->value() >= v->maximum() && page < count) {
            PageView->ShowPage(page + 1);
            v->setValue(0);
        } else {
            v->setValue(v->value() + v->singleStep());
        }
        break;
    case Qt::Key_PageUp:
        if (v->value() <= v->minimum() && page > 1) {
            PageView->ShowPage(page - 1);
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - ScrollBox1->viewport()->height());
        }
        break;
    case Qt::Key_PageDown:
        // With a maximum of 900 and a window 600 high, the key goes from 0 to 600, then to 900,
        // where the bar stops it, and the third press opens the next page at the top.
        if (v->value() >= v->maximum() && page < count) {
            PageView->ShowPage(page + 1);
            v->setValue(0);
        } else {
            v->setValue(v->value() + ScrollBox1->viewport()->height());
        }
        break;
    case Qt::Key_Home:
        v->setValue(0);
        break;
    case Qt::Key_End:
        v->setValue(v->maximum());
        break;
    default:
        return false;
    }
    UpdateActions();
    return true;
}

// Receives keys that no watched widget has taken. What neither handler wants goes to QDialog,
// which has its own use for keys such as Return.
void TfMyPreview::keyPressEvent(QKeyEvent* event) {
    if (HandleKeyDown(event) || HandleChar(event)) return;
    QDialog::keyPressEvent(event);
}

bool TfMyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (watched == ScrollBox1->viewport() || watched == PageView)) {
        // Returning true keeps the scroll area from scrolling a second time for the same turn of
        // the wheel.
        ScrollPrevew(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The preview's keys come before the fields' own editing: Home and End scroll the page even
    // while a field has the focus.
    if (HandleKeyDown(key) || HandleChar(key)) return true;
    if (watched == PageEdit) {
        // HandleChar lets "." through for the zoom field; a page number has no use for it, so it
        // stops here.
        if (key->text() == QStringLiteral(".")) return true;
        // Taking Return here also keeps it from reaching the dialog, where it could press a
        // default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            PageEditEnter();
            return true;
        }
    } else if (watched == ZoomEdit) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ZoomEditEnter();
            return true;
        }
        // One decimal at most: a digit after "x.y" is refused unless it replaces a selection.
        const QString text = ZoomEdit->text();
        const int dot = int(text.indexOf('.'));
        // In "100.0" the dot is at 3 and the last index is 4, so another digit is refused; in
        // "100." both are 3 and one digit may follow. The cursor position is not considered, so
        // digits before the dot are refused as well until text is selected.
        if (!key->text().isEmpty() && key->text()[0].isDigit() && !ZoomEdit->hasSelectedText() && dot >= 0 &&
            dot != text.size() - 1)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm
