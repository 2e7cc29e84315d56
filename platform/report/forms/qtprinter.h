// Printing pages on the system's printers through QPrinter, and the "PDF file" printer,
// always listed, which writes the pages into a PDF file so that a machine without
// printers still prints.
#pragma once

#include "platform/report/printjob.h"

#include <QString>
#include <QStringList>

namespace qm {

inline const QString kPdfPrinterName = QStringLiteral("PDF file");

// The names of the system's printers, the default one first, then "PDF file".
QStringList ReportPrinterNames();
// The default printer's name; "PDF file" when the system has none.
QString DefaultReportPrinter();

class tqtprintdevice : public tprintdevice {
public:
    // printer: a name of ReportPrinterNames; pdfFile: the file of the "PDF file" printer.
    tqtprintdevice(QString printer, QString pdfFile);
    bool MakesCopies() const override;
    Status PrintJob(const tpagestream& stream, const std::vector<int>& pages, int copies, bool collate) override;
    int duplex = 0; // 0 one-sided, 1 long edge, 2 short edge

private:
    QString printer_;
    QString pdfFile_;
};

} // namespace qm
