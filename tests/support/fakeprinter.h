// A printer for the print set-up and preview without a device: a printable page of 200 x
// 287 mm in portrait unless told otherwise, turned by SetLandscape, 600 dots per inch.
#pragma once

#include "reports/forms/printdlg.h"

#include <QString>

namespace qm::test {

class tfakeprinter : public tprintsetupprinter {
public:
    double w = 200, h = 287; // printable millimetres in portrait
    bool landscape = false;
    QString Name() const override { return QStringLiteral("Fake"); }
    double HorzSizeMm() const override { return landscape ? h : w; }
    double VertSizeMm() const override { return landscape ? w : h; }
    bool Landscape() const override { return landscape; }
    void SetLandscape(bool l) override { landscape = l; }
    int Resolution() const override { return 600; }
};

} // namespace qm::test
