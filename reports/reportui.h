// What a report run asks of the user and of the output devices: the output dialog, the
// criterion picker, the status window, the preview and the printer. The windows of
// reports/forms serve it in the program; tests serve it with scripted answers.
#pragma once

#include "platform/report/pagestream.h"
#include "platform/report/reportwriter.h"

#include "core/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct treportcontext;

enum treportdest : uint8_t { rdPrinter = 0, rdPreview = 1, rdFile = 2 };

// What a report system allows its output dialog.
using tsystemsetups = uint32_t;
constexpr tsystemsetups ssAllowCopies = 1u << 0;
constexpr tsystemsetups ssAllowCollate = 1u << 1;
constexpr tsystemsetups ssAllowDuplex = 1u << 2;
constexpr tsystemsetups ssAllowDestPreview = 1u << 3;
constexpr tsystemsetups ssAllowDestPrinter = 1u << 4;
constexpr tsystemsetups ssAllowDestFile = 1u << 5;
constexpr tsystemsetups ssAllowPrinterSetup = 1u << 6;
constexpr tsystemsetups ssAllowPreviewPrint = 1u << 7;
constexpr tsystemsetups ssAllowPreviewSetup = 1u << 8;
constexpr tsystemsetups ssAllowAll = (1u << 9) - 1;

enum tduplex : uint8_t { dupSimplex = 0, dupVertical = 1, dupHorizontal = 2 };

// The set-up of one report's output, edited by the output dialog.
struct treportsetup {
    std::string caption; // the dialog's caption, Windows-1251
    tsystemsetups SystemSetups = ssAllowAll;
    treportdest DefaultDest = rdPreview;
    treportdest ReportDest = rdPreview;
    std::string OutputFileName; // file system (UTF-8)
    bool NativeOutput = false;  // the file is the printer's own output (".prn"), not a snapshot
    std::string printerName;    // UTF-8; empty: the default printer
    int copies = 1;
    bool collate = false;
    tduplex duplex = dupSimplex;
    bool aborted = false;
};

// The pages of a print from the preview: which pages, how many copies.
struct tprintjob {
    std::vector<int> pages; // from 1; empty: all
    std::string printerName;
    int copies = 1;
    bool collate = false;
    tduplex duplex = dupSimplex;
};

class treportui {
public:
    virtual ~treportui() = default;
    // The output dialog; false when the user cancels.
    virtual bool OutputSetup(treportcontext& context, treportsetup& setup) = 0;
    // The criterion picker (kind 0 ownership, 1 territory); false when cancelled.
    virtual bool PickCriterion(int kind, int32_t& code) = 0;
    // The status window while pages are made: shown, told of each finished page (false:
    // the user pressed "Отказ"), hidden.
    virtual void StatusBegin(std::string_view title) = 0;
    virtual bool StatusPage(int page) = 0;
    virtual void StatusEnd() = 0;
    // The preview of the pages; returns when the preview closes.
    virtual void Preview(treportcontext& context, const tpagestream& pages, const treportsetup& setup) = 0;
    // Prints the pages on the printer.
    virtual Status Print(const tpagestream& pages, const tprintjob& job) = 0;
    // What the printer (empty name: the default one) cannot print at the edges of an A4
    // sheet; none when it is not known.
    virtual tpageedges UnprintableEdges(const std::string& printerName, bool landscape) {
        (void)printerName;
        (void)landscape;
        return {};
    }
    // A message in a plain message box (Windows-1251).
    virtual void Message(std::string_view text) = 0;
};

} // namespace qm
