/*
 * Turns each drawing call into a line of text appended to Calls, so the vector keeps the order in
 * which the canvas made them. Nothing is drawn, clipped or checked, and Calls grows until its
 * owner clears it. The one state the calls share is font_: SetFont stores it and TextExtent
 * measures with it, so the font has to be set before a text is measured. TextExtent itself leaves
 * no line.
 */
#include "core/recordingdevice.h"

namespace qm {

namespace {

std::string Rect(const char* name, const tdevicerect& r) {
    return std::string(name) + " " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
           std::to_string(r.Right) + " " + std::to_string(r.Bottom);
}

std::string Point(const char* name, tdevicepoint p) {
    return std::string(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

} // namespace

void trecordingdevice::SetPenColor(uint32_t colour) {
    Calls.push_back("PenColor " + std::to_string(colour));
}

void trecordingdevice::SetPenWidth(int32_t width) {
    Calls.push_back("PenWidth " + std::to_string(width));
}

// The mode goes out as the number of its enum value, so renumbering tpenmode changes the lines
// tests expect.
void trecordingdevice::SetPenMode(tpenmode mode) {
    Calls.push_back("PenMode " + std::to_string(int(mode)));
}

void trecordingdevice::SetBrush(const tdevicebrush& brush) {
    Calls.push_back("Brush " + std::to_string(int(brush.style)) + " " + std::to_string(brush.colour));
}

void trecordingdevice::MoveTo(tdevicepoint p) {
    Calls.push_back(Point("MoveTo", p));
}

void trecordingdevice::LineTo(tdevicepoint p) {
    Calls.push_back(Point("LineTo", p));
}

void trecordingdevice::Ellipse(const tdevicerect& box) {
    Calls.push_back(Rect("Ellipse", box));
}

void trecordingdevice::Rectangle(const tdevicerect& r) {
    Calls.push_back(Rect("Rectangle", r));
}

void trecordingdevice::FrameRect(const tdevicerect& r) {
    Calls.push_back(Rect("FrameRect", r));
}

void trecordingdevice::FillRect(const tdevicerect& r) {
    Calls.push_back(Rect("FillRect", r));
}

// The clip stands before the points because their number varies: style 0, colour 255, clip 0 0 9 9
// and the points (1,2) and (3,4) give "Polygon 0 255 clip 0 0 9 9 1 2 3 4".
void trecordingdevice::Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush,
                               const tdevicerect& clip) {
    std::string line =
        "Polygon " + std::to_string(int(brush.style)) + " " + std::to_string(brush.colour) + " " + Rect("clip", clip);
    for (const tdevicepoint& p : points) {
        line += ' ';
        line += std::to_string(p.x);
        line += ' ';
        line += std::to_string(p.y);
    }
    Calls.push_back(line);
}

void trecordingdevice::Flush() {
    Calls.push_back("Flush");
}

void trecordingdevice::SetFont(const tdevicefont& font) {
    font_ = font;
    Calls.push_back("Font " + font.Face + " " + std::to_string(font.Height) + " " + std::to_string(font.Width) + " " +
                    std::to_string(font.Escapement) + " " + std::to_string(font.Orientation) + " " +
                    std::to_string(int(font.Bold)) + std::to_string(int(font.Italic)) +
                    std::to_string(int(font.Underline)));
}

tdevicesize trecordingdevice::TextExtent(std::string_view text) {
    int32_t characters = 0;
    // Counts the bytes that begin a character: the pair C3 A9 counts once, as A9 masked with C0 is
    // 80.
    for (char c : text)
        if ((uint8_t(c) & 0xC0) != 0x80) ++characters; // not a continuation byte
    // The half is a whole-number division: Height 15 with Width 0 gives 7, so four characters
    // measure 28 by 15. An empty text is 0 wide but still Height high.
    const int32_t width = font_.Width > 0 ? font_.Width : font_.Height / 2;
    return {characters * width, font_.Height};
}

// Unlike Polygon, this leaves the clip out of the line, so comparing Calls cannot show a
// difference in it.
void trecordingdevice::TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                               std::span<const int32_t> advances, const tdevicerect&) {
    std::string line = Point("TextOut", p) + " " + std::to_string(colour) + " " + std::to_string(int(align)) + " ";
    // The dash keeps the field present, so the text follows the same number of separators with or
    // without advances.
    if (advances.empty()) line += '-';
    for (size_t i = 0; i < advances.size(); ++i) {
        if (i) line += ',';
        line += std::to_string(advances[i]);
    }
    line += ' ';
    line += text;
    Calls.push_back(line);
}

void trecordingdevice::DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) {
    Calls.push_back(Point("Bitmap", p) + " " + std::to_string(bitmap.width) + " " + std::to_string(bitmap.height));
}

void trecordingdevice::StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) {
    auto rect = [](const tdevicerect& r) {
        return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
               std::to_string(r.Bottom);
    };
    Calls.push_back("Image " + rect(dest) + " from " + rect(source) + " of " + std::to_string(image.width) + " " +
                    std::to_string(image.height));
}

} // namespace qm
