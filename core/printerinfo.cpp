/*
 * Copies a printer's reported metrics, converts between pixels and millimetres, then takes each
 * margin as what the sheet leaves over. The conversions come first because the margins read their
 * results from info.
 */
#include "core/printerinfo.h"

#include <cmath>

namespace qm {

namespace {

// The cast keeps the fraction that integer division would drop: 150 px at 600 dpi is 0.25 inch, so
// 6.35 mm.
double PxToMm(int32_t px, int32_t dpi) {
    return dpi > 0 ? px / static_cast<double>(dpi) * 25.4 : 0;
}

int32_t MmToPx(double mm, int32_t dpi) {
    return static_cast<int32_t>(std::nearbyint(dpi * mm / 25.4));
}

} // namespace

void GetPrinterPageInfo(tprinterinfo& info, const tprintermetrics& m) {
    info.PageWidthMm = m.PageWidthMm;
    info.PageHeightMm = m.PageHeightMm;
    info.DpiX = m.DpiX;
    info.DpiY = m.DpiY;
    info.OffsetLeftPx = m.OffsetLeftPx;
    info.OffsetTopPx = m.OffsetTopPx;
    info.PhysWidthPx = m.PhysWidthPx;
    info.PhysHeightPx = m.PhysHeightPx;

    info.OffsetLeftMm = PxToMm(m.OffsetLeftPx, m.DpiX);
    info.OffsetTopMm = PxToMm(m.OffsetTopPx, m.DpiY);
    info.PhysWidthMm = PxToMm(m.PhysWidthPx, m.DpiX);
    info.PhysHeightMm = PxToMm(m.PhysHeightPx, m.DpiY);
    info.PageWidthPx = MmToPx(m.PageWidthMm, m.DpiX);
    info.PageHeightPx = MmToPx(m.PageHeightMm, m.DpiY);

    info.RightMarginMm = m.DpiX > 0 ? info.PhysWidthMm - info.PageWidthMm - info.OffsetLeftMm : 0;
    info.BottomMarginMm = m.DpiY > 0 ? info.PhysHeightMm - info.PageHeightMm - info.OffsetTopMm : 0;
    // Subtracted in whole pixels, not converted from the millimetre margin, so offset, page and
    // margin add up exactly to the sheet.
    info.RightMarginPx = info.PhysWidthPx - info.PageWidthPx - info.OffsetLeftPx;
    info.BottomMarginPx = info.PhysHeightPx - info.PageHeightPx - info.OffsetTopPx;
}

} // namespace qm
