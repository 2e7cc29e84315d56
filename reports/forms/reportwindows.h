// The windows' side of a report run: the output dialog, the criterion picker, the status
// window, the preview and the printers, and the entry the main window calls.
#pragma once

#include "reports/reportui.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string_view>

class QWidget;

namespace qm {

class tafile;
class treportstatusform;

class treportwindows : public treportui {
public:
    explicit treportwindows(QWidget* parent = nullptr);
    ~treportwindows() override;
    bool OutputSetup(treportcontext& context, treportsetup& setup) override;
    bool PickCriterion(int kind, int32_t& code) override;
    void StatusBegin(std::string_view title) override;
    bool StatusPage(int page) override;
    void StatusEnd() override;
    void Preview(treportcontext& context, const tpagestream& pages, const treportsetup& setup) override;
    Status Print(const tpagestream& pages, const tprintjob& job) override;
    tpageedges UnprintableEdges(const std::string& printerName, bool landscape) override;
    void Message(std::string_view text) override;

private:
    QWidget* parent_;
    std::unique_ptr<treportstatusform> status_;
};

// The zoom in per cent at which the preview of ОГФ 2, 3 and 6 opens: the zoom the last one
// was closed with in this run (100 at the start).
double& OgfPreviewZoom();

// Runs report number (1 to 18, Windows-1251 text and integer as the report asks) for the
// map document with the program's windows: what the main window's menus and the record
// forms call. The document is not owned.
void RunReportWindows(uint8_t number, tafile* document, std::string_view text = {}, int32_t value = 0,
                      QWidget* parent = nullptr);

} // namespace qm
