// `TfMyPreview`: the preview of a report's pages: paging, zoom, saving the pages as a
// snapshot ".ndr", opening another snapshot, and printing after the output dialog has
// asked for the pages, copies and printer.
#pragma once

#include "reports/forms/bgsetup.h"

#include "platform/report/pagestream.h"
#include "platform/report/printjob.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;

namespace qm {

class tpageview;

class TfMyPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfMyPreview(QWidget* owner = nullptr);
    ~TfMyPreview() override;

    // The report's set-up (not owned): what printing from the preview may do.
    treportsetup* ReportEngine = nullptr;
    treportcontext* Context = nullptr;
    // The pages shown (a copy kept by the window) and the name of their file, if any.
    void InitPreview(const tpagestream& pages, const QString& fileName = {});
    const tpagestream& Pages() const { return pages_; }

    // The device a print goes to; the system's printers unless a test sets another.
    std::function<std::unique_ptr<tprintdevice>(const tpageprinter&)> DeviceFor;
    // Shows the output dialog of a print before printing; a test may answer it instead.
    std::function<bool(TBGSetup&)> ShowSetup;
    // Called after each print.
    std::function<void()> OnAfterPrint;

    tpageview* PageView;
    QScrollArea* ScrollBox1;
    tpageprinter PagePrinter;
    QLineEdit* PageEdit;
    QLabel* PageLabel;
    QLineEdit* ZoomEdit;
    QStatusBar* StatusBar1;
    QAction *actnFile_Open, *actnFile_Save, *actnFile_Print, *actnFile_Exit;
    QAction *actnPage_First, *actnPage_Previous, *actnPage_Next, *actnPage_Last;
    QAction *actnZoom_In, *actnZoom_Out, *actnZoom_PageWidth, *actnZoom_Page, *GotoPage1;

    void UpdateActions();
    // Opens and shows a snapshot file; false (with the message shown) when it is refused.
    bool OpenFile(const QString& fileName);
    // Saves the pages as a snapshot.
    Status SaveFile(const QString& fileName);
    // Prints through the output dialog; the status of the print (ok when cancelled).
    Status PrintPages();
    // Shows the page typed into the page field (clamped to the report).
    void PageEditEnter();
    void ZoomEditEnter();
    // The mouse wheel: towards the user (delta <= 0) scrolls down, and past the end goes
    // to the next page; away scrolls up, and before the top goes to the previous page.
    void ScrollPrevew(int delta);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PageChanged(int page);
    void ZoomChanged(double zoom);
    bool HandleChar(QKeyEvent* event);
    bool HandleKeyDown(QKeyEvent* event);

    tpagestream pages_;
    QString fileName_;
};

} // namespace qm
