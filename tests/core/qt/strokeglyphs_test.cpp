// Stroked glyphs drawn through the painter: the fonts made by the build against their
// reference picture, and the glyphs kept per font, size and angle against every stroke drawn
// one by one.
#include "core/qt/painterdevice.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "tests/support/referenceimage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace qm;
using qm::test::WhiteImage;

namespace {

// A white picture of w x h pixels, a world unit to a pixel, drawn by draw(canvas) with the
// pen mode.
template <class Draw> QImage DrawnPicture(int width, int height, tpenmode mode, const Draw& draw) {
    QImage image = WhiteImage(width, height);
    QPainter painter(&image);
    {
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, width, height}, {0, 0, float(width), float(height)});
        canvas.SetClipToView();
        canvas.SetPenMode(mode);
        draw(canvas);
    }
    painter.end();
    return image;
}

} // namespace

// The stroked fonts made by the build, drawn through the painter: every text font with
// Latin and Cyrillic capitals, small letters and digits, and every symbol of every symbol
// font, upright and turned. Compared with a reference picture; QM_UPDATE_REFERENCE=1
// writes the reference instead.
TEST(PainterDevice, StrokedFontsMatchTheReferencePicture) {
    ResetEngine();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    std::string detail;
    const Status loaded = LoadStrokeFonts(&detail);
    ASSERT_TRUE(loaded.ok()) << detail;

    const int width = 900, height = 700;
    QImage image = WhiteImage(width, height);
    {
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, width, height}, {0, 0, float(width), float(height)});
        canvas.SetClipToView();

        const std::string lines[3] = {"Quillmarsh " + Utf8ToMik("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
                                      Utf8ToMik("абвгдежзийклмнопрстуфхцчшщъыьэюя ") + "abcdefghijklmnopqrstuvwxyz",
                                      Utf8ToMik("Отдел 127, подотдел \"б\" № 4: 12,5 ха") + " ABC 0123456789 (+-*/=%)"};
        double y = height - 30;
        for (int font = 1; font <= 4; ++font) {
            for (const std::string& line : lines) {
                // Proportional: each character advances by its width in the font.
                const double size = 17;
                double x = 10;
                for (char c : line) {
                    taffine m;
                    m.a = m.e = float(size);
                    m.c = float(x);
                    m.f = float(y);
                    DrawStrokeCharXform(canvas, m, uint8_t(c), font, 0x000000);
                    x += StrokeCharWidth(font, uint8_t(c)) * size;
                }
                y -= 25;
            }
            y -= 5;
        }
        // Fixed pitch, as the labels of line links are written.
        DrawStrokeText(canvas, Utf8ToMik("Фиксирана ширина 123"), 0xC00000, 10, y, 14, 20, 0.2, 1);
        y -= 40;
        for (int symbolFont = 1; symbolFont <= 8; ++symbolFont) {
            double x = 20;
            for (int ch = 33; ch < 33 + 20; ++ch) {
                DrawSymbolUpright(canvas, uint8_t(ch), symbolFont, 0x006000, x, y, 12, 12);
                x += 26;
            }
            x += 10;
            for (int ch = 33; ch < 33 + 10; ++ch) {
                taffine m;
                m.Rotation(float(std::numbers::pi / 6));
                m.a *= 12, m.b *= 12, m.d *= 12, m.e *= 12;
                m.c = float(x);
                m.f = float(y);
                DrawSymbolRotated(canvas, m, uint8_t(ch), symbolFont, 0x800000, 12);
                x += 26;
            }
            y -= 28;
        }
    }

    test::ExpectMatchesReferenceImage(image, "drawing/strokefonts.png");
}

namespace {

// The strokes of one text glyph, each point through the matrix and each stroke through the
// canvas one by one: what text glyphs looked like before their strokes were kept.
void GlyphStrokeByStroke(trealcanvas& canvas, const tstrokefont& f, const taffine& m, uint8_t ch) {
    double x = m.c, y = m.f;
    bool first = true;
    tstrokereader reader(f, ch);
    for (tstrokecmd cmd; reader.Next(cmd);) {
        if (cmd.kind != tstrokecmd::Move && cmd.kind != tstrokecmd::Draw) continue;
        float px, py;
        m.Apply(float(cmd.x / double(f.Scale)), float(cmd.y / double(f.Scale)), px, py);
        if (first) canvas.MoveTo(px, py);
        first = false;
        if (cmd.kind == tstrokecmd::Draw) canvas.Line(x, y, px, py);
        x = px;
        y = py;
    }
}

} // namespace

// Text glyphs are placed from strokes kept per font, size and angle, and where a repeated
// stroke changes nothing a stroke that repeats one given before in the line is left out and
// a line lying on one device point is that point: the pixels stay those of every stroke
// drawn one by one, for glyphs far below a pixel, glyphs cut by the clip and pens where a
// repeat does count.
TEST(PainterDevice, KeptTextGlyphsSetThePixelsOfEveryStroke) {
    ResetEngine();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    ASSERT_TRUE(LoadStrokeFonts().ok());
    const int width = 200, height = 120;
    const std::string text = Utf8ToMik("Бук7;Ела3, подотдел ") + "AW0";
    struct tcase {
        const char* what;
        double size;
        float angle;
        float x, y;
        tpenmode mode;
        bool longLine = false; // the text three times over: placed in more than one piece
        double advance = 0;    // from one glyph to the next, when not the size
    };
    const tcase cases[] = {
        {"large, upright", 17, 0, 10, 60, pmCopy},
        {"small, turned", 2.5, 0.5f, 20, 20, pmCopy},
        {"below a pixel", 0.4, 0, 30, 100, pmCopy},
        {"about a pixel, turned", 1.2, 1.2f, 120, 40, pmCopy},
        {"cut by the clip", 17, 0.3f, -20, 5, pmCopy},
        {"inverting, below a pixel", 0.4, 0, 30, 100, pmNot},
        {"exclusive or, small and turned", 2.5, 0.5f, 20, 20, pmXor},
        {"the whole line on one point", 0.02f, 0, 50.3f, 50.7f, pmCopy},
        {"the whole line on one point, turned", 0.03f, 2.0f, 80.5f, 30.5f, pmCopy},
        {"the whole line on one point, inverting", 0.02f, 0, 50.3f, 50.7f, pmNot},
        {"a line of a few points across the clip's edge", 0.3f, 0, 196.5f, 60, pmCopy},
        {"a long line below a pixel", 0.4f, 0, 5, 90, pmCopy, true},
        {"a long line on one point", 0.005f, 0, 60.05f, 70.2f, pmCopy, true},
    };
    const auto draw = [&](const tcase& c, bool strokeByStroke) {
        const std::string line = c.longLine ? text + text + text : text;
        return DrawnPicture(width, height, c.mode, [&](trealcanvas& canvas) {
            taffine m;
            m.Rotation(c.angle);
            m.a *= float(c.size), m.b *= float(c.size), m.d *= float(c.size), m.e *= float(c.size);
            m.c = c.x;
            m.f = c.y;
            const double cosAngle = std::cos(c.angle), sinAngle = std::sin(c.angle);
            const double advance = c.advance > 0 ? c.advance : c.size;
            if (!strokeByStroke) {
                DrawStrokeLineXform(canvas, m, line, 1, 0xFF0000, advance, cosAngle, sinAngle);
            } else {
                for (char ch : line) {
                    canvas.SetPenColor(0xFF0000);
                    GlyphStrokeByStroke(canvas, StrokeFonts()[1], m, uint8_t(ch));
                    const double step = advance * StrokeCharWidth(1, uint8_t(ch));
                    m.c = float(m.c + step * cosAngle);
                    m.f = float(m.f + step * sinAngle);
                }
            }
        });
    };
    for (const tcase& c : cases) {
        const QImage kept = draw(c, false);
        EXPECT_TRUE(kept == draw(c, true)) << c.what;
        if (c.mode == pmCopy) {
            EXPECT_TRUE(kept != WhiteImage(width, height)) << c.what << ": something is drawn";
        }
    }
    // Glyphs of one or two device points across, the labels of a whole map, at many places
    // between the pixels: each lies within a block of 2 x 2 points and is drawn as the ends
    // of its strokes.
    for (const double size : {0.7, 1.1, 1.6, 2.2})
        for (const float angle : {0.0f, 0.6f, 2.5f})
            for (int place = 0; place < 12; ++place) {
                const tcase c{"a glyph of a few points",    size,  angle, 10.0f + float(place) * 15.37f,
                              15.0f + float(place) * 8.61f, pmCopy};
                EXPECT_TRUE(draw(c, false) == draw(c, true)) << size << " " << angle << " " << place;
            }
    // Glyphs far below a pixel set a pixel or more apart: a line of several points, each glyph
    // on one of them.
    for (int place = 0; place < 12; ++place) {
        const tcase c{"dots apart", 0.02,  0,  10.0f + float(place) * 15.37f, 15.0f + float(place) * 8.61f,
                      pmCopy,       false, 1.5};
        EXPECT_TRUE(draw(c, false) == draw(c, true)) << "dots apart " << place;
    }
}

// The lines of a text drawn together share the glyph set of their linear part and what the
// device says of its pen: each line still sets the pixels of its strokes drawn one by one,
// lines of another size or angle in the same call among them, an empty line draws nothing
// and a line past the picture's edge is cut there.
TEST(PainterDevice, TheLinesOfATextSetThePixelsOfTheirStrokes) {
    ResetEngine();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    ASSERT_TRUE(LoadStrokeFonts().ok());
    const int width = 200, height = 120;
    struct tline {
        std::string text;
        double size;
        float angle, x, y;
    };
    const std::vector<tline> lines = {
        {Utf8ToMik("Бк 7 Ел 3"), 0.9, 0, 20, 100},
        {Utf8ToMik("12а 4.5"), 0.9, 0, 20, 98.6f},
        {"", 0.9, 0, 20, 97.2f},
        {Utf8ToMik("Г 2 Д"), 0.9, 0, 20, 95.8f},
        {Utf8ToMik("подотдел"), 1.7, 0.4f, 60, 50},
        {Utf8ToMik("Бк 7 Ел 3"), 0.9, 0, 195.5f, 40},
        {Utf8ToMik("Ела 3 Бук 7"), 12, 0, 120, 80},
        {Utf8ToMik("ниско"), 0.02, 0, 10.3f, 10.7f},
        {Utf8ToMik("Бк 7 Ел 3"), 0.9, 0, 20, 60},
    };
    const double advance = 1.1, cosAngle = std::cos(0.2), sinAngle = std::sin(0.2);
    for (const tpenmode mode : {pmCopy, pmXor}) {
        const auto draw = [&](bool together) {
            return DrawnPicture(width, height, mode, [&](trealcanvas& canvas) {
                std::vector<tstrokeline> given;
                for (const tline& l : lines) {
                    taffine m;
                    m.Rotation(l.angle);
                    m.a *= float(l.size), m.b *= float(l.size), m.d *= float(l.size), m.e *= float(l.size);
                    m.c = l.x;
                    m.f = l.y;
                    given.push_back({m, l.text});
                    if (together) continue;
                    for (char ch : l.text) {
                        canvas.SetPenColor(0x0000FF);
                        GlyphStrokeByStroke(canvas, StrokeFonts()[1], m, uint8_t(ch));
                        const double step = advance * StrokeCharWidth(1, uint8_t(ch));
                        m.c = float(m.c + step * cosAngle);
                        m.f = float(m.f + step * sinAngle);
                    }
                }
                if (together) DrawStrokeLinesXform(canvas, given, 1, 0x0000FF, advance, cosAngle, sinAngle);
            });
        };
        const QImage together = draw(true);
        EXPECT_TRUE(together == draw(false)) << mode;
        EXPECT_TRUE(together != WhiteImage(width, height)) << mode;
    }
}

namespace {

// An upright glyph as it was drawn before its steps were kept: read from the font and given
// to the canvas step by step, strokes from the origin at first, arcs in `angleUnit` degrees
// (rounded to whole degrees for symbols).
void UprightStepByStep(trealcanvas& canvas, const tstrokefont& f, uint8_t ch, double x, double y, double size,
                       double angleUnit, bool roundAngles) {
    const double s = size / f.Scale;
    double px = x, py = y;
    bool first = true;
    tstrokereader reader(f, ch);
    for (tstrokecmd cmd; reader.Next(cmd);) {
        const double cx = x + s * cmd.x, cy = y + s * cmd.y;
        switch (cmd.kind) {
        case tstrokecmd::Move:
        case tstrokecmd::Draw:
            if (first) canvas.MoveTo(cx, cy);
            first = false;
            if (cmd.kind == tstrokecmd::Draw) canvas.Line(px, py, cx, cy);
            px = cx;
            py = cy;
            break;
        case tstrokecmd::Circle:
            canvas.Circle(cx, cy, cmd.radius * s);
            break;
        case tstrokecmd::Arc: {
            double start = cmd.a2 * angleUnit, end = cmd.a1 * angleUnit;
            if (roundAngles) {
                start = std::nearbyint(start);
                end = std::nearbyint(end);
            }
            canvas.Arc(cx, cy, cmd.radius * s, start, end);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

// Upright glyphs (a map's signs, and the texts drawn upright) are drawn from steps kept per
// font, and where a repeated stroke changes nothing a glyph lying inside the clip on one
// device point is that point, its circles and arcs drawn in their place: the pixels stay
// those of every step drawn one by one, for signs with circles and arcs, far below a pixel,
// cut by the clip, with a wide pen and with pens where a repeat does count.
TEST(PainterDevice, UprightGlyphsSetThePixelsOfEveryStep) {
    ResetEngine();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    ASSERT_TRUE(LoadStrokeFonts().ok());
    // Of each symbol font, a sign of lines alone, one with a circle and one with an arc.
    struct tsign {
        int font;
        uint8_t ch;
    };
    std::vector<tsign> signs;
    for (int font = 1; font <= 8; ++font) {
        const tstrokefont& f = *SymbolFont(font);
        bool lines = false, circle = false, arc = false;
        for (int ch = 1; ch < 256; ++ch) {
            bool hasLine = false, hasCircle = false, hasArc = false;
            tstrokereader reader(f, uint8_t(ch));
            for (tstrokecmd cmd; reader.Next(cmd);) {
                hasLine |= cmd.kind == tstrokecmd::Draw;
                hasCircle |= cmd.kind == tstrokecmd::Circle;
                hasArc |= cmd.kind == tstrokecmd::Arc;
            }
            const bool take =
                (hasArc && !arc) || (hasCircle && !circle) || (hasLine && !hasCircle && !hasArc && !lines);
            if (take) signs.push_back({font, uint8_t(ch)});
            arc |= hasArc;
            circle |= hasCircle;
            lines |= hasLine && !hasCircle && !hasArc;
        }
    }
    ASSERT_GE(signs.size(), 12u);
    const int width = 200, height = 120;
    struct tcase {
        const char* what;
        double size;
        tpenmode mode;
        double penWidth = 0;
    };
    const tcase cases[] = {
        {"large", 15, pmCopy},
        {"small", 2.5, pmCopy},
        {"about a pixel", 0.9, pmCopy},
        {"below a pixel", 0.3, pmCopy},
        {"on one point", 0.02, pmCopy},
        {"on one point, exclusive or", 0.02, pmXor},
        {"small, inverting", 2.5, pmNot},
        {"on one point, a wide pen", 0.02, pmCopy, 3},
    };
    const std::string text = Utf8ToMik("Бук 7, а") + "W0";
    for (const tcase& c : cases) {
        const auto draw = [&](bool kept) {
            return DrawnPicture(width, height, c.mode, [&](trealcanvas& canvas) {
                canvas.SetPenWidth(c.penWidth);
                // The signs at places between the pixels and across the picture's edges.
                for (size_t i = 0; i < signs.size(); ++i)
                    for (int place = 0; place < 5; ++place) {
                        const double x = -3 + double(i * 5 + size_t(place)) * 2.37,
                                     y = 118.5 - place * 29.83 + double(i) * 0.31;
                        const tsign& sign = signs[i];
                        if (kept) {
                            DrawSymbolUpright(canvas, sign.ch, sign.font, 0x00A000, x, y, c.size, c.size);
                            continue;
                        }
                        canvas.SetPenColor(0x00A000);
                        UprightStepByStep(canvas, *SymbolFont(sign.font), sign.ch, x, y, c.size, 361.0 / 256, true);
                    }
                for (int place = 0; place < 4; ++place) {
                    const double x = 20.3 + place * 47.1, y = 30.6 + place * 23.9;
                    if (kept) {
                        DrawStrokeText(canvas, text, 0x0000FF, x, y, c.size, c.size, 0.2, 1);
                        continue;
                    }
                    canvas.SetPenColor(0x0000FF);
                    double at = x;
                    for (char ch : text) {
                        UprightStepByStep(canvas, *TextFont(1), uint8_t(ch), at, y, c.size, 360.0 / 256, false);
                        at += 1.2 * c.size;
                    }
                }
            });
        };
        const QImage kept = draw(true);
        EXPECT_TRUE(kept == draw(false)) << c.what;
        EXPECT_TRUE(kept != WhiteImage(width, height)) << c.what << ": something is drawn";
    }
}
