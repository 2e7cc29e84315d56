// The page geometry of a printer: the printable page in millimetres and pixels, the
// physical offsets of the printable area and the margins left on the right and bottom.
#pragma once

#include <cstdint>

namespace qm {

struct tprinterinfo {
    double PageWidthMm = 0; // printable area
    double PageHeightMm = 0;
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    double OffsetLeftMm = 0; // physical offset of the printable area
    double OffsetTopMm = 0;
    double RightMarginMm = 0;
    double BottomMarginMm = 0;
    double PhysWidthMm = 0; // whole sheet
    double PhysHeightMm = 0;
    int32_t PageWidthPx = 0; // printable area
    int32_t PageHeightPx = 0;
    int32_t OffsetLeftPx = 0;
    int32_t OffsetTopPx = 0;
    int32_t RightMarginPx = 0;
    int32_t BottomMarginPx = 0;
    int32_t PhysWidthPx = 0;
    int32_t PhysHeightPx = 0;
};

// What a printer reports of itself; GetPrinterPageInfo derives the rest.
struct tprintermetrics {
    double PageWidthMm = 0; // printable area
    double PageHeightMm = 0;
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    int32_t OffsetLeftPx = 0; // physical offset of the printable area
    int32_t OffsetTopPx = 0;
    int32_t PhysWidthPx = 0; // whole sheet
    int32_t PhysHeightPx = 0;
};

// Millimetres from pixels are pixels / dpi x 25.4; the printable size in pixels is
// round(dpi x size in mm / 25.4); a margin is the sheet minus the printable size minus the
// offset, in millimetres and in pixels. A resolution of 0 gives 0 for every derived value.
void GetPrinterPageInfo(tprinterinfo& info, const tprintermetrics& metrics);

} // namespace qm
