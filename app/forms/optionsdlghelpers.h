// Helpers shared by the source files of the settings dialog (`TOptionPagesDlg`).
#pragma once

#include "app/fieldtext.h"
#include "app/typeparams.h"
#include "map/forest/afile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace qm::optionsdlghelpers {

// Constants and small functions that the settings dialog's grids draw on. The order of GridKinds
// ties a type kind to a slot, so GridIndex can address per-kind arrays such as the click anchors.
// The two brush tables run in parallel: one style number picks both the name shown and the Qt
// pattern painted.
inline constexpr std::array<int32_t, 4> GridKinds = {pkLines, pkTexts, pkSigns, pkDrobs};

inline size_t GridIndex(int32_t kind) {
    for (size_t i = 0; i < GridKinds.size(); ++i)
        if (GridKinds[i] == kind) return i;
    // A kind missing from the table also gets 0, the slot of pkLines.
    return 0;
}

// The width is a minimum, filled with spaces on the left.
inline QString Num(double v, int decimals, int width = 0) {
    return QStringLiteral("%1").arg(QString::fromStdString(FormatDecimalField(v, decimals)), width);
}

// The columns of the class grids of both thematic pages.
inline QStringList ClassColumns() {
    return {QStringLiteral("Код"),    QStringLiteral("Име"),          QStringLiteral("тип"),
            QStringLiteral("Цвят"),   QStringLiteral("   %   "),      QStringLiteral("Деб."),
            QStringLiteral("Стил"),   QStringLiteral("Видим"),        QStringLiteral("Растояние"),
            QStringLiteral("Наклон"), QStringLiteral("Актуален цвят")};
}

inline const char* const BrushStyleNames[8] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                               "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

// Must stay the position of "Цвят" in ClassColumns.
inline constexpr int kColourColumn = 3;

inline const Qt::BrushStyle QtBrushStyles[8] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};

} // namespace qm::optionsdlghelpers
