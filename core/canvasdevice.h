// The device side of a world canvas: what a drawing surface must offer (a raster image, a
// printer, a PDF, a recorder for tests). Every coordinate here is a device unit (a pixel
// on raster surfaces, a printer dot on paper) with y growing downwards. The world canvas
// (core/realcanvas.h) does all transformation and clipping before it calls a device.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tdevicepoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const tdevicepoint&) const = default;
};

// Right and Bottom are exclusive, as on the classic drawing surfaces: a rectangle
// (0, 0, 10, 5) covers pixels 0..9 across and 0..4 down.
struct tdevicerect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const tdevicerect&) const = default;
};

// Pen modes, numbered as the settings files store them: how a stroke combines with what
// is already on the surface. Only raster surfaces honour the combining modes; paper and
// PDF draw every mode except pmNop as pmCopy.
enum tpenmode : uint8_t {
    pmBlack = 0,
    pmWhite = 1,
    pmNop = 2,
    pmNot = 3,
    pmCopy = 4,
    pmNotCopy = 5,
    pmMergePenNot = 6,
    pmMaskPenNot = 7,
    pmMergeNotPen = 8,
    pmMaskNotPen = 9,
    pmMerge = 10,
    pmNotMerge = 11,
    pmMask = 12,
    pmNotMask = 13,
    pmXor = 14,
    pmNotXor = 15,
};

// Brush styles, numbered as stored in fill styles and thematic maps.
enum tbrushstyle : uint8_t {
    bsSolid = 0,
    bsClear = 1,
    bsHorizontal = 2,
    bsVertical = 3,
    bsFDiagonal = 4,
    bsBDiagonal = 5,
    bsCross = 6,
    bsDiagCross = 7,
};

// A small picture repeated as the pattern of a brush. Colours are 0x00BBGGRR, row by row
// from the top.
struct tbrushbitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

struct tdevicebrush {
    tbrushstyle style = bsSolid;
    uint32_t colour = 0xFFFFFF;           // 0x00BBGGRR
    const tbrushbitmap* bitmap = nullptr; // not owned; when set it replaces the style
};

// A picture drawn as it is (not repeated), such as a map marker. Colours are 0x00BBGGRR,
// row by row from the top; pixels equal to transparent are left out when hasTransparent.
struct tdevicebitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool hasTransparent = false;
    uint32_t transparent = 0;
};

// A 32-bit picture in memory, such as a raster tile: pixels 0xAARRGGBB (alpha ignored),
// row by row from the top, stride pixels from one row to the next. The pixels are not owned.
struct tdeviceimage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    const uint32_t* pixels = nullptr;
};

// A desktop font for texts that are not drawn with the stroked fonts. Sizes in device units.
struct tdevicefont {
    std::string Face;        // family name, UTF-8; empty: the surface's default family
    int32_t Height = 1;      // character height (the em, without the leading above it), at least 1
    int32_t Width = 0;       // average character width; 0 keeps the family's own proportions
    int32_t Escapement = 0;  // direction of the base line, tenths of a degree counter-clockwise from +x
    int32_t Orientation = 0; // direction of each character's own base line, the same units
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const tdevicefont&) const = default;
};

struct tdevicesize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const tdevicesize&) const = default;
};

// Where the reference point of a device text lies along its base line (the reference
// point is always on the base line).
enum ttextalign : uint8_t {
    taLeft = 0,
    taCenter = 1,
    taRight = 2,
};

// A drawing surface. The pen starts black, one unit wide, in pmCopy; the brush solid
// white. Calls come from the thread that renders; one surface serves one thread at a time.
class tcanvasdevice {
public:
    virtual ~tcanvasdevice() = default;

    virtual void SetPenColor(uint32_t colour) = 0; // 0x00BBGGRR
    virtual void SetPenWidth(int32_t width) = 0;   // device units, at least 1
    virtual void SetPenMode(tpenmode mode) = 0;
    virtual void SetBrush(const tdevicebrush& brush) = 0;

    virtual void MoveTo(tdevicepoint p) = 0;
    // A stroke with the pen from the current position to p, which becomes current.
    virtual void LineTo(tdevicepoint p) = 0;
    // The outline of the ellipse inside box, not filled.
    virtual void Ellipse(const tdevicerect& box) = 0;
    // The outlines of many ellipses with the current pen: the picture of Ellipse on each
    // box in turn, which a surface may draw faster (the vertex dots of a whole map).
    virtual void Ellipses(std::span<const tdevicerect> boxes) {
        for (const tdevicerect& box : boxes)
            Ellipse(box);
    }
    // Outlined with the pen and filled with the brush.
    virtual void Rectangle(const tdevicerect& r) = 0;
    // A frame one unit wide in the brush colour.
    virtual void FrameRect(const tdevicerect& r) = 0;
    // Filled with the brush, no outline.
    virtual void FillRect(const tdevicerect& r) = 0;
    // Outlined with the pen and filled with the given brush (alternate filling, so holes
    // joined by bridges stay empty), clipped to clip. The surface's brush is unchanged.
    virtual void Polygon(std::span<const tdevicepoint> points, const tdevicebrush& brush, const tdevicerect& clip) = 0;
    // Completes any drawing the surface has queued.
    virtual void Flush() {}
    // Whether a stroke drawn again over itself leaves the picture as it was (an opaque pen
    // in plain copy, without antialiasing or blending), so that drawing code may leave out a
    // repeat; false unless the surface knows.
    virtual bool RepeatedStrokesIdle() const { return false; }
    // The device points (both corners included) inside which a stroke of the current pen
    // sets just the pixels of one-pixel line stepping between its ends: a stroke between two
    // neighbouring points sets those two and no other. Left > Right where the surface does
    // not know.
    virtual tdevicerect ThinStrokeArea() const { return {0, 0, -1, -1}; }

    // Texts in desktop fonts and pictures. A surface that has neither (the default) ignores
    // them and measures every text as 0 by 0.
    // The font of TextExtent and TextOut.
    virtual void SetFont(const tdevicefont& font) {}
    // Advance width of text (UTF-8) along its base line and the height of the font's cell
    // (ascent and descent), in the current font, unrotated.
    virtual tdevicesize TextExtent(std::string_view text) { return {}; }
    // text (UTF-8) in the current font with its base line through p, placed on p by align
    // and turned by the font's escapement. advances, when not empty, holds one distance per
    // character from its start to the next character's start; otherwise the font's own
    // advances apply. In pmNot the character shapes invert what lies under them and are
    // not clipped (rubber-band drawing); in every other pen mode they are filled in colour,
    // clipped to clip, on a transparent background.
    virtual void TextOut(tdevicepoint p, std::string_view text, uint32_t colour, ttextalign align,
                         std::span<const int32_t> advances, const tdevicerect& clip) {}
    // The picture with its top left pixel at p, whatever the pen mode.
    virtual void DrawBitmap(tdevicepoint p, const tdevicebitmap& bitmap) {}
    // The part source of the image (pixels, Right and Bottom exclusive) scaled smoothly into
    // dest, whatever the pen mode. Surfaces without pictures ignore it.
    virtual void StretchImage(const tdevicerect& dest, const tdeviceimage& image, const tdevicerect& source) {}
};

} // namespace qm
