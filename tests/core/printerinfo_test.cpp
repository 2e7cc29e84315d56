#include "core/printerinfo.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(PrinterInfo, DerivesOffsetsMarginsAndPixels) {
    // An A4 sheet at 600 dpi with a printable area of 200 x 287 mm placed 4.23 mm in.
    tprintermetrics m;
    m.PageWidthMm = 200;
    m.PageHeightMm = 287;
    m.DpiX = 600;
    m.DpiY = 600;
    m.OffsetLeftPx = 100;
    m.OffsetTopPx = 100;
    m.PhysWidthPx = 4960;
    m.PhysHeightPx = 7016;
    tprinterinfo info;
    GetPrinterPageInfo(info, m);
    EXPECT_DOUBLE_EQ(info.OffsetLeftMm, 100 / 600.0 * 25.4);
    EXPECT_DOUBLE_EQ(info.PhysWidthMm, 4960 / 600.0 * 25.4);
    EXPECT_EQ(info.PageWidthPx, 4724);  // round(600 * 200 / 25.4) = round(4724.41)
    EXPECT_EQ(info.PageHeightPx, 6780); // round(6779.53)
    EXPECT_DOUBLE_EQ(info.RightMarginMm, info.PhysWidthMm - 200 - info.OffsetLeftMm);
    EXPECT_DOUBLE_EQ(info.BottomMarginMm, info.PhysHeightMm - 287 - info.OffsetTopMm);
    EXPECT_EQ(info.RightMarginPx, 4960 - 4724 - 100);
    EXPECT_EQ(info.BottomMarginPx, 7016 - 6780 - 100);
    EXPECT_EQ(info.DpiY, 600);

    // No resolution: nothing is divided by zero.
    tprinterinfo none;
    GetPrinterPageInfo(none, tprintermetrics{});
    EXPECT_EQ(none.OffsetLeftMm, 0);
    EXPECT_EQ(none.RightMarginMm, 0);
}
