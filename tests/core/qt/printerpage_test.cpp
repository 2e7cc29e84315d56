/*
 * Checks the page geometry read from a Qt printer against an A4 portrait layout with known
 * millimetre margins.
 */
#include "core/qt/printerpage.h"

#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

TEST(PrinterPage, ReadsTheGeometryOfAQtPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 15, 10, 15),
                                      QPageLayout::Millimeter));
    qm::tprinterinfo info;
    qm::GetPrinterPageInfo(info, printer);
    EXPECT_EQ(info.DpiX, printer.resolution());
    // The page is the sheet less its margins: 210 - 10 - 10 = 190 wide and 297 - 15 - 15 = 267
    // high.
    EXPECT_NEAR(info.PageWidthMm, 190, 0.5);
    EXPECT_NEAR(info.PageHeightMm, 267, 0.5);
    EXPECT_NEAR(info.PhysWidthMm, 210, 0.5);
    EXPECT_NEAR(info.OffsetLeftMm, 10, 0.5);
    EXPECT_NEAR(info.RightMarginMm, 10, 0.5);
    EXPECT_NEAR(info.BottomMarginMm, 15, 0.5);
}
