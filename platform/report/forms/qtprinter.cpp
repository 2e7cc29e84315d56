/*
 * Lists the printers and prints a page stream either through QPrinter or into a PDF file, chosen
 * by the printer's name. Page numbers count from 1, and an empty list means the whole stream. A
 * system printer is given the number of copies as a setting, while for the PDF file the copies are
 * written out as repeated pages.
 */
#include "platform/report/forms/qtprinter.h"

#include "platform/report/pagerender.h"

#include "core/codepage.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm {

QStringList ReportPrinterNames() {
    QStringList names;
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty()) names << def;
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        if (n != def) names << n;
    // Added unconditionally, so the list is never empty and DefaultReportPrinter can take its
    // front.
    names << kPdfPrinterName;
    return names;
}

QString DefaultReportPrinter() {
    return ReportPrinterNames().front();
}

tqtprintdevice::tqtprintdevice(QString printer, QString pdfFile)
    : printer_(std::move(printer)), pdfFile_(std::move(pdfFile)) {}

bool tqtprintdevice::MakesCopies() const {
    if (printer_ == kPdfPrinterName) return true;
    QPrinter p(QPrinterInfo::printerInfo(printer_));
    return p.supportsMultipleCopies();
}

Status tqtprintdevice::PrintJob(const tpagestream& stream, const std::vector<int>& pages, int copies, bool collate) {
    std::vector<int> order = pages;
    if (order.empty())
        for (int p = 1; p <= stream.PageCount(); ++p)
            order.push_back(p);
    if (printer_ == kPdfPrinterName) {
        // The file holds every copy: collated as whole runs, else each page repeated.
        std::vector<int> all;
        // Pages 1 and 2 in two copies become 1 2 1 2 when collated, otherwise 1 1 2 2.
        for (int c = 0; c < (collate ? copies : 1); ++c)
            for (int p : order)
                for (int k = 0; k < (collate ? 1 : copies); ++k)
                    all.push_back(p);
        if (pdfFile_.isEmpty()) return Status(1, W1251("Не е посочен файл за PDF."));
        return WritePdfFile(stream, pdfFile_.toStdString(), all);
    }
    QPrinterInfo info = QPrinterInfo::printerInfo(printer_);
    // A name that matches no printer of the system gives a null info.
    if (info.isNull()) return Status(1, W1251("Липсва принтер ") + Utf8ToWin1251(printer_.toStdString()) + ".");
    QPrinter printer(info, QPrinter::HighResolution);
    // Full page puts the origin at the paper's corner, which the target rectangle from paperRect
    // relies on. These settings precede begin() so that they hold from the first page.
    printer.setFullPage(true);
    // The stream's sizes are in centimetres, hence the factor 10.
    printer.setPageSize(QPageSize(QSizeF(stream.width * 10, stream.height * 10), QPageSize::Millimeter));
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setDuplex(duplex == 1   ? QPrinter::DuplexLongSide
                      : duplex == 2 ? QPrinter::DuplexShortSide
                                    : QPrinter::DuplexNone);
    printer.setDocName(QString::fromStdString(Win1251ToUtf8(stream.title)));
    QPainter painter;
    if (!painter.begin(&printer)) return Status(1, W1251("Принтерът не може да започне печат."));
    const QRectF target = printer.paperRect(QPrinter::DevicePixel);
    for (size_t i = 0; i < order.size(); ++i) {
        // begin() has already opened the first page; a new one before it would leave a blank
        // sheet.
        if (i > 0) printer.newPage();
        RenderPage(painter, stream, order[i] - 1, QRectF(0, 0, target.width(), target.height()));
    }
    painter.end();
    return Status();
}

} // namespace qm
