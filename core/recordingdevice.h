// A drawing surface that records every primitive as one line of text, so that tests can
// compare what a world canvas sent to its device with the lines they expect:
//   "MoveTo 10 20", "LineTo 30 40", "Ellipse 1 2 5 6", "Rectangle 0 0 10 5",
//   "FrameRect ...", "FillRect ...", "Polygon style colour clip(l t r b) x y x y ...",
//   "PenColor 255", "PenWidth 3", "PenMode 15", "Brush style colour", "Flush",
//   "Font face height width escapement orientation BIU" (BIU: three 0/1 flags),
//   "TextOut x y colour align advances text" (advances comma-separated, "-" for none),
//   "Bitmap x y width height",
//   "Image l t r b from l t r b of width height" (destination, source part, image size).
// Colours are written as decimal 0x00BBGGRR values. Texts are measured with fixed metrics:
// every character (UTF-8 code point) is the font's Width wide (half its Height when Width
// is 0) and the cell is Height high.
#pragma once

#include "core/canvasdevice.h"

#include <string>
#include <vector>

namespace qm {

class trecordingdevice : public tcanvasdevice {
public:
    std::vector<std::string> Calls;

    void SetPenColor(uint32_t colour) override;
    void SetPenWidth(int32_t width) override;
    void SetPenMode(tpenmode mode) override;
    void SetBrush(const tdevicebrush& brush) override;
    void MoveTo(tdevicepoint p) override;
    void LineTo(tdevicepoint p) override;
    void Ellipse(const tdevicerect& box) override;
    void Rectangle(const tdevicerect& r) override;
    void FrameRect(const tdevicerect& r) override;
    void FillRect(const tdevicerect& r) override;
    void Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush, const tdevicerect& clip) override;
    void Flush() override;
    void SetFont(const tdevicefont& font) override;
    tdevicesize TextExtent(std::string_view text) override;
    void TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                 std::span<const int32_t> advances, const tdevicerect& clip) override;
    void DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) override;
    void StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) override;

private:
    tdevicefont font_;
};

} // namespace qm
