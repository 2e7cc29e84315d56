// The map frame `tramka` and the title block `tnadpis` of a printed or plotted map.
//
// A frame is the inner frame line (box) of a map whose paper size follows from the scale,
// optionally with an outer line, corner squares carrying the map-sheet number, eighteen
// title texts around it, the scale as a number and as a sentence, and a scale bar. It is
// drawn on a canvas, or handed as lines and texts to a sink that makes them elements of a
// forest document (map/forest/docgridsink.h). Each map
// window keeps one, loaded from and saved to "ramka.ini" in the map's folder.
//
// A frame is measured and drawn with the type sizes of its own scale, whatever scale the
// window shows, so that its texts have the same size on paper on the screen, in a print,
// a plot and a picture.
//
// A title block is a boxed stack of centred text lines that every forest document carries
// and draws after its elements when PlotLabel is on.
//
// Units: coordinates and shifts are metres of the map; k = scale / 1000 is metres of ground
// per millimetre of paper. Rectangles: Left/Right the smaller/greater easting, Top/Bottom
// the smaller/greater northing (Top is the southern edge). Texts are MIK bytes. Main
// thread only.
#pragma once

#include "core/mapobject.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class MemIniFile;
class tgridsink;

// The common base of frames and title blocks: bounds (1000, 1000, 2000, 2000). Draw is
// DrawColor in colour 255, and DrawColor renders on the canvas.
class tramkabase : public tmapobject {
public:
    tramkabase();
    void Draw(bool& stop, trealcanvas& canvas) override { DrawColor(stop, canvas, 255); }
    void DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) override {
        Render(stop, &canvas, colour, nullptr);
    }
    // Draws on the canvas, or with a sink hands it every line and text (no canvas then).
    virtual void Render(bool& stop, trealcanvas* canvas, uint32_t colour, tgridsink* sink) = 0;
};

// One title row's place: anchor code (0 left, 1 middle, 2 right end of the base line), text
// type, fractions of the frame's width and height, and the direction of the outer offset.
struct ttitlerow {
    uint8_t Anchor;
    uint8_t TextType;
    float Fx;
    float Fy;
    int8_t Direction;
    bool ScaleShift; // shifted by scaleshift (the bottom-centre rows)
};
extern const std::array<ttitlerow, 18> TitleRowLayout;

// The names of the frame styles in the set-up dialog (Windows-1251): "няма", "Само", "R1",
// "R2".
const std::array<std::string, 4>& FrameTypeNames();

class tramka : public tramkabase {
public:
    // The defaults: box (1000, 1000, 6000, 6000), style 2, 70 x 50 cm, sheet number 5, six
    // scale-bar parts, the default title texts and offsets, the current map scale; then
    // CalcBounds.
    tramka();
    // Copies the bounds and every own field of the source.
    explicit tramka(const tramka& source);
    tramka& operator=(const tramka&) = delete;

    tsinglerect box{1000, 1000, 6000, 6000};
    uint8_t type = 2; // 0 none, 1 box only, 2 R1, 3 R2
    float widthcm = 70;
    float heightcm = 50;
    float scaleshift = 0; // metres
    int32_t tn = 5;       // map-sheet number
    int32_t scaleparts = 6;
    float p0x = 0, p0y = 0; // sheet margins, metres
    uint8_t orientation = 0;
    uint8_t center = 0;
    uint8_t rotation = 0;
    std::array<std::string, 18> texts; // at most 60 characters each, MIK
    std::array<float, 18> textdy;      // millimetres of paper, positive north
    double scale = 0;                  // scale denominator
    uint8_t zone = 0;                  // 1970 zone of the map: 3, 5, 7 or 9; 0 none

    void CalcBounds() override;
    // Sizes the box from the paper size at the frame's scale, from its south-west corner,
    // as the drawing does.
    void SizeBox();
    void Render(bool& stop, trealcanvas* canvas, uint32_t colour, tgridsink* sink) override;
    // Hands every line and text of the frame to the sink.
    void GenerateInto(tgridsink& sink);

    // The section "ramka" of the ini file. Save reports whether the file was written (a
    // failed save writes nothing); a missing file or key on loading changes nothing.
    [[nodiscard]] bool SaveIni(const std::string& fileName) const;
    void LoadIni(const std::string& fileName);
    // The section as SaveIni writes it, alone: two frames with the same text are stored alike.
    std::string IniText() const;

private:
    struct tstate;
    void WriteIniKeys(MemIniFile& ini) const;
    // Where the title rows stand: their anchor points, laid out so that no row covers
    // another, the scale texts or the scale bar, and the room the rows take (empty when all
    // are empty). d: the decoration's width.
    struct ttitleplaces {
        std::array<tsinglepoint, 18> at;
        tsinglerect rooms = tsinglerect::EmptyRect();
    };
    ttitleplaces LayoutTitles(const std::array<std::string, 18>& rows, float d) const;
    // Rows 13 and 14 as a rendering of style 2 or 3 writes them.
    std::array<std::string, 18> RowsWithScaleTexts() const;
    void PutLine(tstate& st, uint8_t lineType, float x1, float y1, float x2, float y2);
    // An outer rectangle of line type 3: one closed line in a document.
    void PutOuterRect(tstate& st, float l, float t, float r, float b);
    void PutCornerNumber(tstate& st, uint8_t textType, float x, float y, float size);
    void DrawScaleBar(tstate& st, float d);
};

struct tnadpisline {
    std::string Text; // at most 60 characters, MIK
    float Gap = 0;    // millimetres of paper from the previous base line (the top for the first)
    int32_t TextType = 0;
};

class tnadpis : public tramkabase {
public:
    // Kind 1: the title block of a map of planned fellings (8 lines); kind 2: that of a
    // general map (6 lines); any other kind: no lines. Position (2000, 2000): Bounds.Left
    // is x of the centre line, Bounds.Top y of the top edge.
    explicit tnadpis(int32_t kind = 1);

    int32_t kind = 1;
    int32_t count = 0;
    std::array<tnadpisline, 8> lines;

    // A title block has no extent of its own: the bounds hold its position.
    void CalcBounds() override {}
    // Drawn only on a canvas.
    void Render(bool& stop, trealcanvas* canvas, uint32_t colour, tgridsink* sink) override;
};

} // namespace qm
