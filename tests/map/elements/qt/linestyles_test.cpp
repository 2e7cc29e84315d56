#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/qt/painterdevice.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/referenceimage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

using namespace qm;

// One sheet with a sample of every line style code 0..26 (a row each, numbered on the
// left), drawn through the Qt painter at 1:1000 and compared with a reference picture;
// QM_UPDATE_REFERENCE=1 writes the reference instead.
TEST(LineStyles, TheSheetOfAllStylesMatchesTheReferencePicture) {
    ResetEngine();
    ResetNomenclature();
    Engine().ProgramFolder = QM_SHARE_DIR "/";
    std::string detail;
    const Status loaded = LoadStrokeFonts(&detail);
    ASSERT_TRUE(loaded.ok()) << detail;
    Engine().CurrentScale = 1000;

    const int rows = 27, width = 760, rowHeight = 30, height = rows * rowHeight + 10;
    const float unit = 6; // pixels per metre
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    tpointregistry registry;
    {
        QPainter painter(&image);
        tpainterdevice device(painter);
        trealcanvas canvas(&device, {0, 0, width, height}, {0, 0, width / unit, height / unit});
        canvas.SetClipToView();
        bool stop = false;
        for (int kind = 0; kind < rows; ++kind) {
            tlinetype& type = Nom().LineTypes[kind];
            type.Kind = uint8_t(kind);
            type.ScaledWidth = 0.25f;
            type.ScaledDash = 6;
            type.ScaledInterval = 2;
            type.ScaledDistance = 1.5f;
            type.ScaledSize4 = 3;
            type.Points = kind == 15 || kind == 26 ? 1 : 2;
            type.Cross = kind == 22 ? 2 : 1;
            const float y = static_cast<float>(height - 20 - kind * rowHeight) / unit;
            DrawStrokeText(canvas, std::to_string(kind), 0x000000, 1, y - 1, 1.6, 2.2, 0.2, 1);
            tline line(&registry, uint8_t(kind));
            line.First = registry.AddPoint(10, y);
            registry.AddPoint(60, y + 1.5f);
            line.Last = registry.AddPoint(120, y - 0.5f);
            line.DoubleRoad = 1;
            line.CalcBounds();
            line.Paint(stop, canvas, kind % 2 ? 0x00600000 : 0x000000C0);
        }
    }

    test::ExpectMatchesReferenceImage(image, "map/linestyles.png");
    ResetNomenclature();
    ResetEngine();
}

namespace {

// The pictures of lines drawn small: 200 by 150 pixels over 2 000 by 1 500 metres.
constexpr int kSmallWidth = 200, kSmallHeight = 150;
constexpr float kSmallUnit = 0.1f; // pixels per metre

// A surface that leaves out no stroke: the picture every stroke gives.
class tallstrokes : public tpainterdevice {
public:
    using tpainterdevice::tpainterdevice;
    bool RepeatedStrokesIdle() const override { return false; }
};

// A walk of steps under a metre, turning, that ends on the picture's last column, where its
// last vertices repeat.
void LaySmallWalk(tpointregistry& registry, tline& line) {
    // The world's x of the picture's last column, as the canvas of the drawings maps it.
    double edge = 0, unused = 0;
    {
        QImage scratch(kSmallWidth, kSmallHeight, QImage::Format_RGB32);
        QPainter painter(&scratch);
        tpainterdevice device(painter);
        const trealcanvas canvas(&device, {0, 0, kSmallWidth, kSmallHeight},
                                 {0, 0, kSmallWidth / kSmallUnit, kSmallHeight / kSmallUnit});
        canvas.ToWorld(kSmallWidth - 1, 0, edge, unused);
        ASSERT_EQ(canvas.DeviceX(edge), kSmallWidth - 1);
    }
    float x = 300, y = 700;
    line.First = registry.AddPoint(x, y);
    for (int i = 1; i < 4000; ++i) {
        x += 0.9f * std::cos(float(i) * 0.05f) + 0.35f;
        y += 0.9f * std::sin(float(i) * 0.013f);
        registry.AddPoint(std::min(x, float(edge)), y);
    }
    for (int i = 0; i < 3; ++i)
        registry.AddPoint(float(edge), y);
    line.Last = registry.AddPoint(float(edge), y);
    line.CalcBounds();
    ASSERT_LE(line.Bounds.Right, kSmallWidth / kSmallUnit);
}

// The line painted on a white picture through Device in the pen mode, or, with strokes
// given, the strokes of its vertices one by one in a pen that many pixels wide.
template <class Device>
QImage PaintSmall(tline& line, tpenmode mode, std::optional<int32_t> strokesOfWidth = std::nullopt) {
    QImage image(kSmallWidth, kSmallHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Device device(painter);
    trealcanvas canvas(&device, {0, 0, kSmallWidth, kSmallHeight},
                       {0, 0, kSmallWidth / kSmallUnit, kSmallHeight / kSmallUnit});
    canvas.SetClipToView();
    canvas.SetPenMode(mode);
    bool stop = false;
    if (!strokesOfWidth) {
        line.Paint(stop, canvas, 0x000000C0);
    } else {
        canvas.SetPenWidth(double(*strokesOfWidth) / canvas.ScaleX);
        canvas.SetPenColor(0x000000C0);
        tdevicepoint a{};
        for (int32_t n = line.First; n <= line.Last; ++n) {
            const tsinglepoint q = line.Vertex(n);
            const tdevicepoint b = canvas.ToDevice(q.x, q.y);
            canvas.DeviceStroke(n == line.First ? b : a, b);
            a = b;
        }
    }
    device.Flush();
    return image;
}

// The pixels set, and those on the last column.
std::pair<int, int> DrawnPixels(const QImage& image) {
    int drawn = 0, onEdge = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            if (image.pixel(px, py) != qRgb(255, 255, 255)) {
                ++drawn;
                onEdge += px == image.width() - 1;
            }
    return {drawn, onEdge};
}

} // namespace

// A plain line drawn small: runs of its vertices fall on one device point, where a stroke of
// no length repeats the pixel the stroke before it ended on. The picture is the one the
// strokes give drawn one by one, vertex after vertex: with an opaque pen, in exclusive or
// (where a pixel set twice is not the same), with a wide pen, and with the line's last
// vertices on the picture's last column.
TEST(LineStyles, APlainLineDrawnSmallIsItsStrokesOneByOne) {
    ResetEngine();
    ResetNomenclature();
    tpointregistry registry;
    tline line(&registry, 0);
    LaySmallWalk(registry, line);
    Nom().LineTypes[0].Kind = 0;
    struct tcase {
        const char* what;
        tpenmode mode;
        int32_t penWidth; // device units
    };
    for (const tcase& c :
         {tcase{"an opaque pen", pmCopy, 1}, tcase{"exclusive or", pmXor, 1}, tcase{"a wide pen", pmCopy, 3}}) {
        SCOPED_TRACE(c.what);
        Nom().LineTypes[0].ScaledWidth = float(c.penWidth) / kSmallUnit;
        const QImage painted = PaintSmall<tpainterdevice>(line, c.mode);
        EXPECT_TRUE(painted == PaintSmall<tpainterdevice>(line, c.mode, c.penWidth));
        EXPECT_TRUE(painted == PaintSmall<tallstrokes>(line, c.mode));
        const auto [drawn, onEdge] = DrawnPixels(painted);
        EXPECT_GT(drawn, 100);
        // In exclusive or its last pixel, set an even number of times, is as it was.
        if (c.mode != pmXor) {
            EXPECT_GT(onEdge, 0) << "the line reaches the picture's last column";
        }
    }
    ResetNomenclature();
    ResetEngine();
}

// A dash-dot line drawn small: piece after piece of its pattern falls on one device point,
// among its dots. The picture is the one every stroke of it gives, with an opaque pen and in
// exclusive or.
TEST(LineStyles, ADashDotLineDrawnSmallIsEveryStrokeOfIt) {
    ResetEngine();
    ResetNomenclature();
    Engine().CurrentScale = 1000;
    tpointregistry registry;
    tline line(&registry, 5);
    LaySmallWalk(registry, line);
    tlinetype& type = Nom().LineTypes[5];
    type.Kind = 5;
    type.ScaledWidth = 1 / kSmallUnit;
    struct tpattern {
        float dash, interval; // metres: 0.6 and 0.2 pixels, or 0.3 and 1.2
        uint8_t dots;
    };
    // Pieces shorter than a pixel among dots, and dashes each on a pixel of its own, the
    // gaps between them longer than a pixel.
    for (const tpattern& pattern : {tpattern{6, 2, 2}, tpattern{3, 12, 0}})
        for (const tpenmode mode : {pmCopy, pmXor}) {
            SCOPED_TRACE(::testing::Message() << pattern.dash << " " << pattern.interval << " mode " << int(mode));
            type.ScaledDash = pattern.dash;
            type.ScaledInterval = pattern.interval;
            type.Points = pattern.dots;
            const QImage painted = PaintSmall<tpainterdevice>(line, mode);
            EXPECT_TRUE(painted == PaintSmall<tallstrokes>(line, mode));
            EXPECT_GT(DrawnPixels(painted).first, 100);
        }
    ResetNomenclature();
    ResetEngine();
}
