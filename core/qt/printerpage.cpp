/*
 * Collects a QPrinter's page rectangles and resolution as plain numbers and hands them to the
 * overload that fills the printer record.
 */
#include "core/qt/printerpage.h"

#include <QPrinter>

namespace qm {

void GetPrinterPageInfo(tprinterinfo& info, const QPrinter& printer) {
    const QRectF printableMm = printer.pageRect(QPrinter::Millimeter);
    const QRectF printablePx = printer.pageRect(QPrinter::DevicePixel);
    const QRectF sheetPx = printer.paperRect(QPrinter::DevicePixel);
    tprintermetrics m;
    m.PageWidthMm = printableMm.width();
    m.PageHeightMm = printableMm.height();
    m.DpiX = printer.logicalDpiX();
    m.DpiY = printer.logicalDpiY();
    // Taken as a difference, so it holds for any origin: page left 118, sheet left 0 gives 118.
    m.OffsetLeftPx = qRound(printablePx.left() - sheetPx.left());
    m.OffsetTopPx = qRound(printablePx.top() - sheetPx.top());
    m.PhysWidthPx = qRound(sheetPx.width());
    m.PhysHeightPx = qRound(sheetPx.height());
    GetPrinterPageInfo(info, m);
}

} // namespace qm
