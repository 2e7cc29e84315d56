#include "map/elements/typesamples.h"

#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/elements/line.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <memory>

namespace qm {

namespace {

constexpr uint32_t SelectedAndFocused = odSelected | odFocus;

bool IsSelectedAndFocused(const tsampleitem& item) {
    return item.State == SelectedAndFocused;
}

tdevicerect SampleArea(const tsampleitem& item, int32_t width) {
    return {item.Rect.Left + 2, item.Rect.Top, item.Rect.Left + 2 + width, item.Rect.Bottom};
}

// The item's background and text. keepBrush: the list boxes fill with the brush the device
// already has unless the item is selected and focused. The pen mode is left for the sample.
void DrawItemFrame(tcanvasdevice& device, trealcanvas& canvas, const tsampleitem& item, int32_t textLeft,
                   bool keepBrush) {
    const bool selected = IsSelectedAndFocused(item);
    if (selected || !keepBrush) device.SetBrush({bsSolid, selected ? item.ActiveCaption : item.Background, nullptr});
    if (item.Rect.Right > 0) device.FillRect(item.Rect);
    canvas.SetPenMode(selected ? pmNotXor : pmCopy);
    // The text's top at the item's top: its base line lies at four fifths of the font's cell.
    const tdevicesize cell = device.TextExtent(item.Text);
    const tdevicepoint baseline{textLeft, item.Rect.Top + cell.cy - cell.cy / 5};
    device.TextOut(baseline, item.Text, selected ? 0xFFFFFF : item.TextColour, taLeft, {}, item.Rect);
}

// A canvas over the sample area showing the world rectangle and 1.1 times as much.
std::unique_ptr<trealcanvas> SampleCanvas(tcanvasdevice& device, const tdevicerect& area, const tsinglerect& world) {
    auto canvas = std::make_unique<trealcanvas>(&device, area, world);
    canvas->ZoomByFactor(1.1);
    canvas->SetClipToView();
    return canvas;
}

void DrawUzItem(tcanvasdevice& device, const tsampleitem& item, uint16_t signType, bool keepBrush) {
    if (signType >= UzTypeCount) return;
    tuz* sign = nullptr;
    NewUzAt(sign, signType, 0, 0, 0);
    const std::unique_ptr<tuz> owned(sign);
    const bool hasSample = sign->HasSymbol();
    const tsinglerect world = hasSample ? sign->Bounds : tsinglerect{-1, -1, 1, 1};
    const std::unique_ptr<trealcanvas> canvas = SampleCanvas(device, SampleArea(item, UzSampleWidth), world);
    DrawItemFrame(device, *canvas, item, item.Rect.Left + UzSampleWidth + 4, keepBrush);
    if (hasSample) sign->DrawColor(Engine().DrawStop, *canvas, 0);
    canvas->Flush();
}

} // namespace

tsinglerect LineSampleWorld(uint8_t lineType) {
    tsinglerect rect;
    LineSampleRect(lineType, rect);
    // Wide rather than tall: the canvas keeps one scale for both axes, so the sample line
    // fills the area's width and is long enough to show a few cycles of its pattern.
    const float scale = Engine().CurrentScale;
    rect.Grow(scale / 100, scale / 1000);
    return rect;
}

void DrawComboItemLine(tcanvasdevice& device, const tsampleitem& item, uint8_t lineType) {
    const tsinglerect world = LineSampleWorld(lineType);
    tpointregistry registry;
    tline* line = nullptr;
    const float middle = (world.Top + world.Bottom) / 2;
    NewTwoPointLine(line, &registry, lineType, world.Right, middle, world.Left, middle);
    const std::unique_ptr<tline> owned(line);
    line->Levels = 0x7FFF;
    line->Bounds = world;

    const std::unique_ptr<trealcanvas> canvas = SampleCanvas(device, SampleArea(item, LineSampleWidth), world);
    DrawItemFrame(device, *canvas, item, item.Rect.Left + LineSampleWidth + 4, false);
    line->Draw(Engine().DrawStop, *canvas);
    canvas->Flush();
}

void DrawComboItemUz(tcanvasdevice& device, const tsampleitem& item, uint16_t signType) {
    DrawUzItem(device, item, signType, false);
}

void DrawListItemUz(tcanvasdevice& device, const tsampleitem& item, uint16_t signType) {
    DrawUzItem(device, item, signType, true);
}

} // namespace qm
