// Position corrections of forest map files up to V5.57, whose label points and text and
// sign positions were taken with other anchors: compartment and sub-compartment labels,
// texts placed at their lower left corner, 23 sign types and fraction labels move to where
// the present drawing puts the same picture.
#include "core/strokefont.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/parsedmap.h"
#include "mapio/forestmap/parser.h"

#include <algorithm>
#include <cmath>

namespace qm::forestmap {

namespace {

// The text-anchor factors along and across the text.
constexpr double AnchorKx = -0.5;
constexpr double AnchorKy = -0.5;

struct tsignoffset {
    uint16_t type;
    float dx, dy;
};
constexpr tsignoffset SignOffsets[] = {{13, 0, -3},    {28, 0, -8},     {31, 0, -4},     {42, 0, -10},  {61, 0, -11},
                                       {62, -8, 0},    {64, 0, -10},    {75, 0, -3},     {77, 0, -3},   {79, 0, -4},
                                       {93, 0, -9},    {102, -2, -4},   {104, 0, -5},    {108, 0, -8},  {112, 1, -3},
                                       {117, 0, -10},  {123, -13, -12}, {124, -27, -24}, {125, -5, -5}, {126, 0, -15},
                                       {127, -13, -5}, {129, 0, -16},   {150, -3, 0}};

// Estimated width of a label text in a text type: stroked width x width x 0.9 - width / 4.
double LabelWidth(std::string_view text, uint8_t textType) {
    const ttextstyle& style = TextStyleOf(textType);
    const double width = style.ScaledCharWidth;
    return StrokeTextWidth(TextFontOf(style), text) * width * 0.9 - width / 4;
}

double FractionShift(uint8_t drobType, std::string_view upper, std::string_view lower) {
    const tdrobtype& type = Nom().DrobTypes[drobType < DrobTypeCount ? drobType : 0];
    return std::max(LabelWidth(upper, type.NumTextType), LabelWidth(lower, type.DenTextType)) / 2;
}

bool KeepsTextAnchor(int type) {
    return type == 1 || (type >= 62 && type <= 66) || (type >= 74 && type <= 77);
}

// Moves a position, unless the move (from a damaged size, spacing or angle) would take it
// beyond what the file holds: it then stays where it was read.
void Move(float& x, float& y, float dx, float dy) {
    const float nx = x + dx, ny = y + dy;
    if (BeyondMap(nx) || BeyondMap(ny)) return;
    x = nx;
    y = ny;
}

} // namespace

void ConvertOldPositions(tparsedmap& map) {
    for (tparsedotdel& otdel : map.Otdels) {
        Move(otdel.X, otdel.Y, float(FractionShift(2, otdel.Number, "100.0")), 0);
        for (tparsedpod& pod : otdel.Pods)
            Move(pod.Pod->LabelX, pod.Pod->LabelY, float(FractionShift(1, pod.Pod->Name, "10.0")), 0);
    }
    for (ttext* text : map.Texts) {
        if (text->Style != 0 || KeepsTextAnchor(text->Type)) continue;
        const ttextstyle& style = *text->StyleRec;
        const double width = style.ScaledCharWidth, height = style.ScaledHeight;
        const double a = text->Angle;
        const double dx =
            (0.2 * width + (text->Spacing + 1) * width * (StrokeTextWidth(TextFontOf(style), text->Text) - 0.4)) *
            AnchorKx;
        const double dy = AnchorKy * height;
        Move(text->X, text->Y, -float(std::cos(a) * dx - std::sin(a) * dy),
             -float(std::sin(a) * dx + std::cos(a) * dy));
        text->Style = 7;
    }
    for (tuz* sign : map.Uzs)
        for (const tsignoffset& offset : SignOffsets)
            if (offset.type == sign->Type) {
                const double a = sign->Angle;
                Move(sign->X, sign->Y, -float(offset.dx * std::cos(a) - offset.dy * std::sin(a)),
                     -float(offset.dx * std::sin(a) + offset.dy * std::cos(a)));
            }
    for (tdrob* drob : map.Drobs)
        Move(drob->X, drob->Y, float(FractionShift(drob->Type, drob->Numerator, drob->Denominator)), 0);
}

} // namespace qm::forestmap
