// The page geometry of a Qt printer (see core/printerinfo.h).
#pragma once

#include "core/printerinfo.h"

class QPrinter;

namespace qm {

// Reads the printable area in millimetres, the resolution, the offset of the printable
// area and the sheet size in device pixels from the printer, and derives the rest.
void GetPrinterPageInfo(tprinterinfo& info, const QPrinter& printer);

} // namespace qm
