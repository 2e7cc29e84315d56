// Samples of line and sign types beside the entries of the lists and combo boxes that let
// the user choose a type. A temporary element of the type is built in a tiny world, mapped
// onto the item's rectangle through a world canvas and drawn exactly as on a map; the
// item's text follows it. The routines draw on any canvas device, so the widgets (a Qt
// item delegate in map/forms) and the tests share them.
//
// Device coordinates are pixels of the list, y downwards. Colours are 0x00BBGGRR.
// Main thread only: the samples read the nomenclature and Engine().CurrentScale.
#pragma once

#include "core/canvasdevice.h"
#include "core/geometry.h"

#include <cstdint>
#include <string>

namespace qm {

// Bits of an item's drawing state, as the owner-drawn lists report them.
enum townerdrawstate : uint32_t {
    odSelected = 0x0001,
    odGrayed = 0x0002,
    odDisabled = 0x0004,
    odChecked = 0x0008,
    odFocus = 0x0010,
    odDefault = 0x0020,
    odComboBoxEdit = 0x1000,
};

// One item of a list or combo box to draw.
struct tsampleitem {
    tdevicerect Rect;                  // the item's rectangle
    uint32_t State = 0;                // townerdrawstate bits
    std::string Text;                  // the item's text, UTF-8, in the device's current font
    uint32_t Background = 0xFFFFFF;    // the dialogs pass white
    uint32_t TextColour = 0;           // the dialogs pass black
    uint32_t ActiveCaption = 0x6A240A; // the desktop's colour of an active caption
};

// The sample areas: 50 pixels for lines, 30 for signs, from the item's left edge + 2, full
// height; the text starts 2 pixels after the area.
inline constexpr int32_t LineSampleWidth = 50;
inline constexpr int32_t UzSampleWidth = 30;

// The world rectangle of a line-type sample: the type's sample rectangle grown by
// CurrentScale / 100 to the left and right and by CurrentScale / 1000 at the top and
// bottom (before the canvas shows 1.1 times as much). The sample line runs across it.
tsinglerect LineSampleWorld(uint8_t lineType);

// The item with a sample of line type lineType (0..255): background, text, then a two-point
// line of the type drawn with its own colour and style.
void DrawComboItemLine(tcanvasdevice& device, const tsampleitem& item, uint8_t lineType);
// The item with a sample of sign type signType (0..1510) drawn in black; a type without a
// symbol shows no sample.
void DrawComboItemUz(tcanvasdevice& device, const tsampleitem& item, uint16_t signType);
// As DrawComboItemUz for a list box, which keeps the device's brush (item.Background is not
// used) unless the item is selected and focused.
void DrawListItemUz(tcanvasdevice& device, const tsampleitem& item, uint16_t signType);

// The drop-down of such a combo box is fitted by FitComboDropDown (core/qt/listhelpers.h).

} // namespace qm
