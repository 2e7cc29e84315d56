/*
 * Lays out and draws the frame of a map sheet with its titles, corner numbers and scale bar, keeps
 * its settings in an ini file, and draws a separate title block. Drawing goes through small
 * helpers that hand lines and texts to a sink when there is one and otherwise to the canvas, so
 * both ends get the same geometry. Bounds and drawing share one title layout, which moves side
 * rows apart when they would collide. Paper sizes become map metres by the factor k = scale /
 * 1000, and the nomenclature is set to the frame's scale while texts are measured.
 */
#include "map/sheet/ramka.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomscale.h"
#include "map/sheet/gridlines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace qm {

// Rows 0 to 8 stand above the frame and 9 to 17 below it, in threes for left, middle and right.
// The index is shared with texts and textdy, and rows 12 and 13 are overwritten with the scale
// texts, so reordering the table means reordering those as well. The middle rows are found by
// comparing Fx with exactly 0.5.
const std::array<ttitlerow, 18> TitleRowLayout = {{
    {0, 66, 0, 1, 1, false},
    {0, 66, 0, 1, 1, false},
    {0, 66, 0, 1, 1, false},
    {1, 1, 0.5f, 1, 1, false},
    {1, 1, 0.5f, 1, 1, false},
    {1, 1, 0.5f, 1, 1, false},
    {2, 63, 1, 1, 1, false},
    {2, 63, 1, 1, 1, false},
    {2, 63, 1, 1, 1, false},
    {0, 64, 0, 0, -1, false},
    {0, 64, 0, 0, -1, false},
    {0, 64, 0, 0, -1, false},
    {1, 62, 0.5f, 0, -1, true},
    {1, 65, 0.5f, 0, -1, true},
    {1, 65, 0.5f, 0, -1, true},
    {2, 63, 1, 0, -1, false},
    {2, 63, 1, 0, -1, false},
    {2, 63, 1, 0, -1, false},
}};

const std::array<std::string, 4>& FrameTypeNames() {
    static const std::array<std::string, 4> names = {W1251("няма"), W1251("Само"), "R1", "R2"};
    return names;
}

tramkabase::tramkabase() {
    // A square that stands in until the derived constructor sets bounds of its own.
    Bounds = {1000, 1000, 2000, 2000};
}

namespace {

// A text of the type with the anchor at (x, y): handed to the sink when there is one,
// otherwise drawn (with its type's pen on a plotter, in the colour elsewhere) and freed.
void PutText(bool& stop, trealcanvas* canvas, tgridsink* sink, uint32_t colour, uint8_t textType, uint8_t anchor,
             const std::string& text, float x, float y) {
    if (sink) {
        sink->Text(textType, anchor, x, y, text);
        return;
    }
    // With neither sink nor canvas there is nowhere to put the text.
    if (!canvas) return;
    ttext element(textType);
    element.Style = anchor;
    element.Text = text;
    element.X = x;
    element.Y = y;
    element.CalcBounds();
    if (canvas->Plotter)
        element.DrawPen(*canvas);
    else
        element.DrawColor(stop, *canvas, colour);
}

// A canvas that shows nothing and keeps the extent of the strokes it is given.
class tinkcanvas : public trealcanvas {
public:
    // The clip rectangle is practically endless, so that strokes far from the origin are measured
    // too.
    tinkcanvas() : trealcanvas(nullptr, {0, 0, 1000, 1000}, {-1e30f, -1e30f, 1e30f, 1e30f}) {}
    void Line(double x1, double y1, double x2, double y2) override {
        // The ends of a stroke come in either order, hence the minimum and maximum of both
        // coordinates.
        ink.Union({float(std::min(x1, x2)), float(std::min(y1, y2)), float(std::max(x1, x2)), float(std::max(y1, y2))});
    }
    tsinglerect ink = tsinglerect::EmptyRect();
};

// The room a text takes around its anchor at (x, y): its boxes and the ink of its strokes
// (letters that descend go below the boxes). Empty for a text without characters.
tsinglerect TextRoom(uint8_t textType, uint8_t anchor, const std::string& text, float x, float y) {
    // Sizes come from the nomenclature at its current scale, so a caller has to hold a tnomscale
    // for the frame while it measures.
    tsinglerect room = tsinglerect::EmptyRect();
    if (text.empty()) return room;
    ttext element(textType);
    element.Style = anchor;
    element.Text = text;
    element.X = x;
    element.Y = y;
    for (const ttextcorners& c : TextBoxes(element)) {
        // Starts from the first corner, since a rectangle at 0, 0 would stretch the room to the
        // origin.
        tsinglerect r{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const tsinglepoint& p : c)
            r.IncludePoint(p.x, p.y);
        room.Union(r);
    }
    tinkcanvas strokes;
    bool stop = false;
    element.DrawColor(stop, strokes, 0);
    if (!strokes.ink.Empty()) {
        // The strokes' pen reaches half its width beyond their lines.
        const float pen = Nom().TextTypes[textType].ScaledWidth / 2;
        strokes.ink.Grow(pen, pen);
        room.Union(strokes.ink);
    }
    return room;
}

// The scale bar below the frame: its left end x0 and base line y0 (22 mm below the
// decoration of width d), c metres (a centimetre of paper) a part.
struct tbar {
    float x0, y0, c;
};

// At scale 10000 k is 10 and a part is 100 m, so six parts make a bar 600 m long, centred under
// the frame before scaleshift is added. Layout and drawing both call this, which keeps the room
// reserved for the bar where the bar is drawn.
tbar BarOf(const tramka& frame, float d) {
    const float k = static_cast<float>(frame.scale / 1000);
    const float c = 10 * k, length = static_cast<float>(frame.scaleparts) * c;
    return {(frame.box.Left + frame.box.Right) / 2 - length / 2 + frame.scaleshift, frame.box.Top - d - 22 * k, c};
}

// The label of the bar's tick i: the first carries one part's length, the second 0, then
// 1, 2, ... parts (metres).
std::string BarLabel(int32_t i, float c) {
    // With parts of 100 m the ticks 0, 1, 2, 3 read 100, 0, 100, 200.
    return std::to_string(static_cast<int64_t>(std::nearbyint(std::abs(i - 1) * double(c))));
}

} // namespace

// ---- frame -----------------------------------------------------------------------------------

// What one rendering draws on.
struct tramka::tstate {
    // A reference to the caller's flag, so that a stop raised while a text is drawn reaches the
    // caller.
    bool& stop;
    trealcanvas* canvas;
    uint32_t colour;
    tgridsink* sink;
};

tramka::tramka() : scale(Engine().CurrentScale) {
    texts[2] = Utf8ToMik("ДЛ \"\" - ГСУ \"\"");
    texts[7] = Utf8ToMik("ЗА СЛУЖЕБНО ПОЛЗВАНЕ !");
    texts[8] = Utf8ToMik("КОПИРАНЕ И ПРЕПЕЧАТВАНЕ - ЗАБРАНЕНО !");
    texts[9] = Utf8ToMik("РЪКОВОДИТЕЛ ГРУПА:..........");
    texts[10] = Utf8ToMik("НАЧАЛНИК ОТДЕЛ:........../     /");
    texts[15] = Utf8ToMik("Изпълнител: \"           \"-ЕООД  София 2    г.");
    texts[16] = Utf8ToMik("Управител: .......... /    /   ");
    // Distances in paper millimetres by row index, positive to the north and negative to the
    // south: 30 is 300 m at scale 10000.
    textdy = {30, 18, 6, 18, 12, 6, 18, 12, 6, -10, -20, -30, -8, -13, -30, -6, -20, -30};
    // Comes last, because the bounds depend on the texts and distances set above.
    CalcBounds();
}

// Fields are copied one by one, so a field added to the class has to be added here or the copy
// keeps its default. Bounds belong to the base, which is built by its default constructor, and are
// therefore copied in the body.
tramka::tramka(const tramka& source)
    : tramkabase(), box(source.box), type(source.type), widthcm(source.widthcm), heightcm(source.heightcm),
      scaleshift(source.scaleshift), tn(source.tn), scaleparts(source.scaleparts), p0x(source.p0x), p0y(source.p0y),
      orientation(source.orientation), center(source.center), rotation(source.rotation), texts(source.texts),
      textdy(source.textdy), scale(source.scale), zone(source.zone) {
    Bounds = source.Bounds;
}

void tramka::CalcBounds() {
    // Stays alive to the end of the method: the text height and the layout below must both be
    // measured at the frame's own scale.
    const tnomscale own(scale);
    const float k = static_cast<float>(scale / 1000);
    // Takes the box as it stands and does not apply widthcm and heightcm to it; Render does that
    // through SizeBox.
    Bounds = box;
    if (type != 2 && type != 3) return;
    // Has to equal the d that Render uses for the same type, or the titles would be measured in
    // one place and drawn in another. At scale 10000 it is 150 m for type 2 and 35 m for type 3.
    const float grow = type == 2 ? 15 * k : 3.5f * k;
    Bounds.Grow(grow, grow);
    Bounds.Top -= textdy[0] * k;
    Bounds.Bottom += textdy[0] * k + Nom().TextTypes[66].ScaledHeight;
    // Rows moved out of each other's way, and long ones, take room beyond the usual area.
    const ttitleplaces places = LayoutTitles(RowsWithScaleTexts(), grow);
    if (!places.rooms.Empty()) Bounds.Union(places.rooms);
}

// Works on a copy and leaves the texts member alone; Render is what stores the result back. At
// scale 5000 row 12 reads "1:5000" and row 13 speaks of 50 m.
std::array<std::string, 18> tramka::RowsWithScaleTexts() const {
    std::array<std::string, 18> rows = texts;
    const float k = static_cast<float>(scale / 1000);
    rows[12] = "1:" + std::to_string(static_cast<int64_t>(std::nearbyint(scale)));
    rows[13] = Utf8ToMik("1 см от картата отговаря на ") +
               std::to_string(static_cast<int64_t>(std::nearbyint(10 * k))) + Utf8ToMik(" м от местността");
    return rows;
}

// Places the rows in two steps: first where table, textdy and scaleshift put them, then with the
// side rows pushed outwards past whatever is in their way. Returns the anchors and the union of
// the rows' rooms. The nomenclature must already be at the frame's scale.
tramka::ttitleplaces tramka::LayoutTitles(const std::array<std::string, 18>& rows, float d) const {
    const float k = static_cast<float>(scale / 1000);
    const float gap = k; // a millimetre of paper between rows that would touch
    const float l = box.Left, t = box.Top, w = box.Right - box.Left, h = box.Bottom - box.Top;
    ttitleplaces places;
    for (size_t i = 0; i < TitleRowLayout.size(); ++i) {
        const ttitlerow& row = TitleRowLayout[i];
        const float shift = row.ScaleShift ? scaleshift : 0;
        // Direction applies to the decoration width alone, as textdy has its own sign. For row 0
        // with Bottom 5000, d = 35, k = 10 and textdy 30 the result is y = 5000 + 35 + 300 = 5335.
        places.at[i] = {l + row.Fx * w + shift, t + row.Fy * h + row.Direction * d + textdy[i] * k};
    }
    // Measures at the current entry of places.at, so it has to be called again after a row moves.
    auto room = [&](size_t i) {
        const ttitlerow& row = TitleRowLayout[i];
        return TextRoom(row.TextType, row.Anchor, rows[i], places.at[i].x, places.at[i].y);
    };
    // What stays where it is: the middle rows of both bands and the scale bar with its labels.
    std::vector<tsinglerect> taken;
    for (size_t i = 0; i < rows.size(); ++i)
        if (TitleRowLayout[i].Fx == 0.5f) {
            const tsinglerect r = room(i);
            if (r.Empty()) continue;
            taken.push_back(r);
            places.rooms.Union(r);
        }
    const tbar b = BarOf(*this, d);
    // Covers the ticks, 3 mm high, and below it the labels at 4 mm, with the same offsets as
    // DrawScaleBar; a change there has to be made here too.
    tsinglerect bar{b.x0, b.y0, b.x0 + static_cast<float>(scaleparts) * b.c, b.y0 + 3 * k};
    for (int32_t i = 0; i <= scaleparts; ++i)
        bar.Union(TextRoom(65, 1, BarLabel(i, b.c), b.x0 + static_cast<float>(i) * b.c, b.y0 + 4 * k));
    taken.push_back(bar);
    // The side rows, the left column before the right one and each from the frame outwards:
    // a row that would cover something taken moves away from the frame past it, and the rows
    // after it in its column move as far, so that the column keeps its order and spacing.
    for (const float fx : {0.0f, 1.0f})
        for (const int8_t direction : {int8_t(1), int8_t(-1)}) {
            std::vector<size_t> column;
            for (size_t i = 0; i < rows.size(); ++i)
                if (TitleRowLayout[i].Fx == fx && TitleRowLayout[i].Direction == direction) column.push_back(i);
            // The nearest row comes first: above the frame 30, 18, 6 are taken as 6, 18, 30, and
            // below it -10, -20, -30 keep their order. Rows at equal distance keep their table
            // order.
            std::stable_sort(column.begin(), column.end(), [&](size_t one, size_t other) {
                return direction * textdy[one] < direction * textdy[other];
            });
            float moved = 0;
            for (const size_t i : column) {
                // Passes on what earlier rows of the column were moved by, before this row is
                // tested itself.
                places.at[i].y += direction * moved;
                tsinglerect r = room(i);
                // A row without text takes no room and pushes nothing away.
                if (r.Empty()) continue;
                // A row moves outwards alone and so leaves a room behind once it has passed it.
                // One pass for each taken room and a last check are therefore enough, and the
                // limit ends the loop even if rounding makes a row touch the same room again.
                for (size_t pass = 0; pass <= taken.size(); ++pass) {
                    const auto hit = std::find_if(taken.begin(), taken.end(), [&](const tsinglerect& other) {
                        tsinglerect grown = other;
                        grown.Grow(gap, gap);
                        return r.Left < grown.Right && r.Right > grown.Left && r.Top < grown.Bottom &&
                               r.Bottom > grown.Top;
                    });
                    if (hit == taken.end()) break;
                    // The step is positive both ways and direction gives it its sign. Upwards, a
                    // hit with Bottom 5300, a gap of 10 and r.Top 5250 give 60, which puts r.Top
                    // at 5310. Downwards, r.Bottom 4900 and a hit with Top 4850 also give 60,
                    // which puts r.Bottom at 4840.
                    const float step = direction > 0 ? hit->Bottom + gap - r.Top : r.Bottom - (hit->Top - gap);
                    places.at[i].y += direction * step;
                    moved += step;
                    r = room(i);
                }
                places.rooms.Union(r);
                // From here on the row is an obstacle for the rows and columns that follow.
                taken.push_back(r);
            }
        }
    return places;
}

void tramka::PutLine(tstate& st, uint8_t lineType, float x1, float y1, float x2, float y2) {
    if (st.sink) {
        st.sink->Polyline(lineType, {{x1, y1}, {x2, y2}});
        return;
    }
    if (!st.canvas) return;
    // Black at the width of the line's type, not whatever pen the drawing before the frame
    // left (the colour first: a plotter writes its pen at each change).
    st.canvas->SetPenColor(0);
    st.canvas->SetPenWidth(Nom().LineTypes[lineType].ScaledWidth);
    st.canvas->Line(x1, y1, x2, y2);
}

void tramka::PutOuterRect(tstate& st, float l, float t, float r, float b) {
    // West, north, east and south sides from the south-west corner.
    const std::vector<tsinglepoint> ring = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
    // A sink receives the rectangle as one closed polyline, not as four separate lines.
    if (st.sink) {
        st.sink->Polyline(3, ring);
        return;
    }
    for (size_t i = 1; i < ring.size(); ++i)
        PutLine(st, 3, ring[i - 1].x, ring[i - 1].y, ring[i].x, ring[i].y);
}

void tramka::PutCornerNumber(tstate& st, uint8_t textType, float x, float y, float size) {
    // At most the first two digits are shown, 12345 as "12"; a tn of 0 or less gives an empty
    // text.
    const std::string number = tn > 0 ? std::to_string(tn).substr(0, 2) : std::string();
    const float h = Nom().TextTypes[textType].ScaledHeight;
    // Centres the number in the square of the given size: anchor 1 stands at the middle across,
    // and half the text height is taken off the middle upwards.
    PutText(st.stop, st.canvas, st.sink, st.colour, textType, 1, number, x + size / 2, y + size / 2 - h / 2);
}

void tramka::DrawScaleBar(tstate& st, float d) {
    const float k = static_cast<float>(scale / 1000);
    const tbar bar = BarOf(*this, d);
    const float x0 = bar.x0, y0 = bar.y0, c = bar.c;
    const int32_t n = scaleparts;
    const float length = static_cast<float>(n) * c;
    PutLine(st, 5, x0, y0, x0 + length, y0);
    PutLine(st, 5, x0, y0 + k, x0 + length, y0 + k);
    for (int32_t i = 0; i <= n; ++i)
        PutLine(st, 5, x0 + static_cast<float>(i) * c, y0, x0 + static_cast<float>(i) * c, y0 + 3 * k);
    // Divides the first part into millimetres of paper, odd ticks 1 mm high and even ones 2 mm.
    // The last even tick, at 10 mm, falls on the main tick between the first two parts.
    for (int j = 1; j <= 5; ++j) {
        const auto odd = static_cast<float>(2 * j - 1);
        const auto even = static_cast<float>(2 * j);
        PutLine(st, 5, x0 + odd * k, y0, x0 + odd * k, y0 + k);
        PutLine(st, 5, x0 + even * k, y0, x0 + even * k, y0 + 2 * k);
    }
    for (int32_t i = 0; i <= n; ++i)
        PutText(st.stop, st.canvas, st.sink, st.colour, 65, 1, BarLabel(i, c), x0 + static_cast<float>(i) * c,
                y0 + 4 * k);
}

// The south-west corner stays put and the other two sides follow from the paper size: 50 cm at
// scale 10000 are 50 * 10 * 10 = 5000 m.
void tramka::SizeBox() {
    const float k = static_cast<float>(scale / 1000);
    box.Right = box.Left + widthcm * 10 * k;
    box.Bottom = box.Top + heightcm * 10 * k;
}

// Sets the scale, resizes the box, draws the decoration of the type and then the titles and the
// bar around it. Type 1 ends after its four lines, and a type other than 1, 2 and 3 draws nothing,
// though its box has been resized by then.
void tramka::Render(bool& stop, trealcanvas* canvas, uint32_t colour, tgridsink* sink) {
    if (stop) return;
    const tnomscale own(scale);
    tstate st{stop, canvas, colour, sink};
    const float k = static_cast<float>(scale / 1000);
    SizeBox();
    const float l = box.Left, t = box.Top, r = box.Right, b = box.Bottom;
    float d = 0;
    switch (type) {
    case 1:
        PutLine(st, 2, l, t, l, b);
        PutLine(st, 2, l, b, r, b);
        PutLine(st, 2, r, b, r, t);
        PutLine(st, 2, r, t, l, t);
        return;
    case 2:
        d = 15 * k;
        // The four lines run on by d at both ends and meet the outer rectangle, which cuts off a
        // square in each corner for the number.
        PutLine(st, 2, l, t - d, l, b + d);
        PutLine(st, 2, l - d, b, r + d, b);
        PutLine(st, 2, r, b + d, r, t - d);
        PutLine(st, 2, r + d, t, l - d, t);
        PutOuterRect(st, l - d, t - d, r + d, b + d);
        // From here the squares are filled from the south-west corner by north-west and north-east
        // to south-east.
        PutCornerNumber(st, 73, l - d, t - d, d);
        PutCornerNumber(st, 73, l - d, b, d);
        PutCornerNumber(st, 73, r, b, d);
        PutCornerNumber(st, 73, r, t - d, d);
        break;
    case 3:
        PutLine(st, 2, l, t, l, b);
        PutLine(st, 2, l, b, r, b);
        PutLine(st, 2, r, b, r, t);
        PutLine(st, 2, r, t, l, t);
        PutOuterRect(st, l - 2.5f * k, t - 2.5f * k, r + 2.5f * k, b + 2.5f * k);
        PutOuterRect(st, l - 3.5f * k, t - 3.5f * k, r + 3.5f * k, b + 3.5f * k);
        // The titles are measured from the outermost rectangle, hence the same 3.5 mm as in the
        // line above.
        d = 3.5f * k;
        break;
    default:
        return;
    }
    // Stores the scale texts in the frame itself, so whatever rows 12 and 13 held before is
    // replaced.
    texts = RowsWithScaleTexts();
    const ttitleplaces places = LayoutTitles(texts, d);
    for (size_t i = 0; i < TitleRowLayout.size(); ++i) {
        const ttitlerow& row = TitleRowLayout[i];
        PutText(stop, canvas, sink, colour, row.TextType, row.Anchor, texts[i], places.at[i].x, places.at[i].y);
    }
    DrawScaleBar(st, d);
}

void tramka::GenerateInto(tgridsink& sink) {
    // No flag from outside reaches this rendering, so it runs to its end. The colour passed below
    // has no effect, as the sink's calls take none.
    bool stop = false;
    Render(stop, nullptr, 0, &sink);
}

// ---- ini ---------------------------------------------------------------------------------

namespace {

const char* const Section = "ramka";

std::string Fixed2(float v) {
    return SingleToStrW(v, 1, 2);
}

// The comma-separated fields of a value; a field that is not a number keeps its value, and
// so does one that no frame can have (infinite, not a number, or beyond 1e30, where it would
// not fit a single or the whole-number texts of the drawing).
void ReadNumbers(const std::string& text, std::initializer_list<float*> targets) {
    // Works through a copy from the front. The text "12.5,abc,3" sets the first and third target
    // and leaves the second; targets beyond the last field keep their values.
    std::string rest = text;
    for (float* target : targets) {
        if (rest.empty()) break;
        const std::string field = TrimSpaces(CutFieldAtChar(rest, ','));
        double value = 0;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The number has to use up the whole field, so "12x" is refused. The comparison with 1e30
        // is false for a value that is not a number, which refuses that as well.
        if (ec == std::errc() && end == field.data() + field.size() && !field.empty() && std::fabs(value) <= 1e30)
            *target = static_cast<float>(value);
    }
}

template <class T> void ReadInt(const MemIniFile& ini, const char* utf8Key, T& target) {
    // The current value is passed as the default, so a missing key changes nothing.
    target = static_cast<T>(ini.ReadInteger(Section, W1251(utf8Key), static_cast<int32_t>(target)));
}

} // namespace

bool tramka::SaveIni(const std::string& fileName) const {
    Status opened;
    // The file is read before the keys are written into it. A failure to open it or to write it
    // back is reported as false.
    MemIniFile ini = MemIniFile::Open(fileName, &opened);
    if (!opened.ok()) return false;
    WriteIniKeys(ini);
    return ini.UpdateFile().ok();
}

std::string tramka::IniText() const {
    MemIniFile ini;
    WriteIniKeys(ini);
    return ini.GetText();
}

// Shared by SaveIni and IniText, so both produce the same keys, and LoadIni reads them by the same
// names. The paper size is not written, since LoadIni derives it from box and scale. Row texts are
// converted to ANSI and stored under keys 1 to 18 for indices 0 to 17.
void tramka::WriteIniKeys(MemIniFile& ini) const {
    ini.WriteInteger(Section, "type", type);
    ini.WriteString(Section, "box",
                    Fixed2(box.Left) + "," + Fixed2(box.Top) + "," + Fixed2(box.Right) + "," + Fixed2(box.Bottom));
    ini.WriteString(Section, "p0", Fixed2(p0x) + "," + Fixed2(p0y));
    ini.WriteString(Section, W1251("мащаб"), std::to_string(static_cast<int64_t>(std::nearbyint(scale))));
    ini.WriteInteger(Section, W1251("ориентация"), orientation);
    ini.WriteInteger(Section, W1251("въртене"), rotation);
    ini.WriteInteger(Section, "tn", tn);
    ini.WriteBool(Section, "center", center != 0);
    for (size_t i = 0; i < texts.size(); ++i)
        ini.WriteString(Section, std::to_string(i + 1), OemToAnsiStr(texts[i]));
}

// Changes just what the file supplies. Bounds are not recomputed here, so they stay those of the
// old settings until CalcBounds runs.
void tramka::LoadIni(const std::string& fileName) {
    const MemIniFile ini = MemIniFile::Open(fileName);
    float readScale = static_cast<float>(scale);
    // The scale is read before the box, because the paper size below is derived from both.
    ReadNumbers(ini.ReadString(Section, W1251("мащаб"), {}), {&readScale});
    if (readScale > 0 && readScale <= 1e9f) scale = std::nearbyint(readScale);
    ReadInt(ini, "type", type);
    ReadNumbers(ini.ReadString(Section, "box", {}), {&box.Left, &box.Top, &box.Right, &box.Bottom});
    if (scale > 0) {
        // The reverse of SizeBox: 5000 m at scale 10000 are 50 cm. Without this the next Render
        // would size the box from the old width and height.
        widthcm = static_cast<float>((box.Right - box.Left) / scale * 100);
        heightcm = static_cast<float>((box.Bottom - box.Top) / scale * 100);
    }
    ReadNumbers(ini.ReadString(Section, "p0", {}), {&p0x, &p0y});
    ReadInt(ini, "ориентация", orientation);
    ReadInt(ini, "въртене", rotation);
    ReadInt(ini, "tn", tn);
    center = ini.ReadBool(Section, "center", center != 0) ? 1 : 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string key = std::to_string(i + 1);
        // A key that is present but empty clears its row, while a missing key keeps the text.
        // Longer texts are cut to 60 characters after the conversion.
        if (ini.ValueExists(Section, key)) texts[i] = Left(AnsiToOemStr(ini.ReadString(Section, key, {})), 60);
    }
}

// ---- title block -------------------------------------------------------------------------

tnadpis::tnadpis(int32_t aKind) : kind(aKind) {
    Bounds.Left = 2000;
    Bounds.Top = 2000;
    struct trow {
        const char* text;
        int32_t type;
        float gap;
    };
    static constexpr trow kind1[] = {
        {"КАРТА", 74, 31}, {"НА ПРОЕКТИРАНИТЕ СЕЧИ", 76, 11}, {"ГОРСКОСТОПАНСКИ УЧАСТЪК", 76, 11},
        {"\"\"", 75, 14},  {"ДЪРЖАВНО ЛЕСНИЧЕЙСТВО", 76, 11}, {"\"\"", 74, 16},
        {".", 76, 11},     {"ПЛОЩ      ,  ХА", 77, 10}};
    static constexpr trow kind2[] = {{"КАРТА", 74, 31}, {"НА", 76, 11}, {"ДЪРЖАВНО ЛЕСНИЧЕЙСТВО", 76, 11},
                                     {"\"\"", 74, 16},  {".", 76, 11},  {"ПЛОЩ      ,  ХА", 77, 11}};
    // Converts the texts and changes the order of the fields from text, type, gap to text, gap,
    // type. The lines array must hold the eight rows of kind 1; a kind other than 1 and 2 is not
    // filled at all.
    auto fill = [&](const auto& rows) {
        count = 0;
        for (const trow& row : rows)
            lines[count++] = {Utf8ToMik(row.text), row.gap, row.type};
    };
    if (kind == 1) fill(kind1);
    if (kind == 2) fill(kind2);
}

// Goes over the lines twice, since the border is drawn first and its width depends on the widest
// line. Bounds.Left is the middle of the block and Bounds.Top its upper edge. Unlike the frame,
// the block has no scale of its own and uses the current one.
void tnadpis::Render(bool& stop, trealcanvas* canvas, uint32_t colour, tgridsink* sink) {
    if (!canvas || sink) return;
    const float k = Engine().CurrentScale / 1000;
    const float x = Bounds.Left, y0 = Bounds.Top;
    float y = y0, widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        // A stop during measuring leaves before anything has been drawn.
        if (stop) return;
        const tnadpisline& line = lines[i];
        y -= line.Gap * k;
        const uint8_t type = static_cast<uint8_t>(line.TextType);
        const float width = TextWidthOfType(line.Text, type) - 0.4f * TextStyleOf(type).ScaledCharWidth;
        widest = std::max(widest, width);
    }
    const float h = widest / 2 + 20 * k;
    // The border ends 20 mm below the last line. For kind 2 the gaps add up to 91 mm, so the block
    // is 111 mm high, or 1110 m at scale 10000.
    const float yb = y - 20 * k;
    canvas->ColorLine(colour, x - h, yb, x - h, y0);
    canvas->ColorLine(colour, x - h, y0, x + h, y0);
    canvas->ColorLine(colour, x + h, y0, x + h, yb);
    canvas->ColorLine(colour, x + h, yb, x - h, yb);
    // Starts again from the upper edge and takes off the same gaps, so the texts land on the lines
    // measured above.
    y = y0;
    for (int32_t i = 0; i < count && !stop; ++i) {
        y -= lines[i].Gap * k;
        PutText(stop, canvas, nullptr, colour, static_cast<uint8_t>(lines[i].TextType), 1, lines[i].Text, x, y);
    }
}

} // namespace qm
