// The demo map plotted to an HP-GL/2 file from its window, read back from the file's own
// commands: the map's texts (their types drawing with a desktop font on the screen) and
// signs come out as strokes where they stand, and the frame's titles at their size on paper.
// The map window's clip window in the file ("IW") ties the file's plotter units to the map.
#include "app/forms/printmap.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/sheet/ramka.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

namespace qm {
namespace {

// A pen-down stroke in plotter units, its ends in a fixed order.
using tstroke = std::tuple<int, int, int, int>;

struct tplot {
    std::set<tstroke> strokes;
    std::vector<std::array<int, 4>> windows; // every "IW x1,y1,x2,y2;"
};

tplot ReadPlot(const std::string& text) {
    tplot plot;
    static const std::regex command(R"((PU|PD)(-?\d+),(-?\d+)|IW (-?\d+),(-?\d+),(-?\d+),(-?\d+);)");
    int x = 0, y = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), command), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            const int nx = std::stoi(m[2]), ny = std::stoi(m[3]);
            if (m[1] == "PD" && (nx != x || ny != y))
                plot.strokes.insert(std::min(tstroke{x, y, nx, ny}, tstroke{nx, ny, x, y}));
            x = nx;
            y = ny;
        } else {
            plot.windows.push_back({std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7])});
        }
    }
    return plot;
}

std::vector<tstroke> Difference(const tplot& with, const tplot& without) {
    std::vector<tstroke> only;
    std::set_difference(with.strokes.begin(), with.strokes.end(), without.strokes.begin(), without.strokes.end(),
                        std::back_inserter(only));
    return only;
}

// Plotter units = S * map + O on both axes, from the map window's clip window: the file's
// "IW" of the frame's box.
struct tunits {
    double sx = 0, sy = 0, ox = 0, oy = 0;
    tdevicerect Rect(const tsinglerect& r, int grow) const {
        const double x1 = sx * r.Left + ox, x2 = sx * r.Right + ox, y1 = sy * r.Top + oy, y2 = sy * r.Bottom + oy;
        return {int(std::floor(std::min(x1, x2))) - grow, int(std::floor(std::min(y1, y2))) - grow,
                int(std::ceil(std::max(x1, x2))) + grow, int(std::ceil(std::max(y1, y2))) + grow};
    }
};

bool Inside(const tdevicerect& r, const tstroke& s) {
    const auto in = [&r](int x, int y) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; };
    return in(std::get<0>(s), std::get<1>(s)) && in(std::get<2>(s), std::get<3>(s));
}

// The extent of strokes.
tdevicerect Extent(const std::vector<tstroke>& strokes) {
    tdevicerect e{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const tstroke& s : strokes) {
        e.Left = std::min({e.Left, std::get<0>(s), std::get<2>(s)});
        e.Right = std::max({e.Right, std::get<0>(s), std::get<2>(s)});
        e.Top = std::min({e.Top, std::get<1>(s), std::get<3>(s)});
        e.Bottom = std::max({e.Bottom, std::get<1>(s), std::get<3>(s)});
    }
    return e;
}

class PlotTexts : public test::DemoFormTest {
protected:
    void TearDown() override {
        SetPlotFileDialog({});
        test::DemoFormTest::TearDown();
    }
    void SetUp() override {
        test::DemoFormTest::SetUp();
        // The screen draws every text type with a desktop font.
        Nom().UseWinFont = true;
        for (ttextstyle& style : Nom().TextTypes)
            style.StyleFlag = 1;
        tramka& frame = WindowFrame(*Window());
        frame.type = 2;
        frame.CalcBounds();
    }
    std::string Plot(const std::string& name) {
        const std::string plt = dir.Folder() + name + ".plt";
        SetPlotFileDialog([plt](QWidget*, tplotfileask& ask) {
            ask.FileName = QString::fromStdString(plt);
            return true;
        });
        form->PlotActive();
        std::stringstream text;
        text << std::ifstream(plt, std::ios::binary).rdbuf();
        return text.str();
    }
    // The map in the file's units, from the clip window of the map (the last "IW").
    tunits Units(const tplot& plot) {
        const tramka& frame = WindowFrame(*Window());
        tunits u;
        if (plot.windows.empty()) return u;
        const std::array<int, 4>& w = plot.windows.back();
        const tsinglerect& box = frame.box;
        u.sx = (w[2] - w[0]) / double(box.Right - box.Left);
        u.sy = (w[3] - w[1]) / double(box.Bottom - box.Top);
        u.ox = w[0] - u.sx * box.Left;
        u.oy = w[1] - u.sy * box.Top;
        return u;
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }
};

// Each kind of element, plotted with its plot switch on and off: what the switch adds is the
// elements' strokes, and they lie in the elements' boxes, every element wholly inside the
// frame's box getting some of them.
TEST_F(PlotTexts, TextsAndSignsArePlottedWhereTheyStand) {
    struct tkind {
        const char* name;
        bool* plotted;
        std::function<std::vector<tmapobject*>()> elements;
    };
    const std::vector<tkind> kinds = {
        {"texts", &Nom().PlotTextSB,
         [this] {
             std::vector<tmapobject*> all;
             for (ttext* head : Doc().TextChains)
                 for (ttext* t = head; t; t = t->Next)
                     if (!t->Text.empty()) all.push_back(t);
             return all;
         }},
        {"signs", &Nom().PlotUzSB,
         [this] {
             std::vector<tmapobject*> all;
             for (tuz* head : Doc().UzChains)
                 for (tuz* s = head; s; s = s->Next)
                     if (s->HasSymbol()) all.push_back(s);
             return all;
         }},
    };
    const tsinglerect box = WindowFrame(*Window()).box;
    for (const tkind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        *kind.plotted = true;
        const tplot with = ReadPlot(Plot(std::string(kind.name) + "-on"));
        *kind.plotted = false;
        const tplot without = ReadPlot(Plot(std::string(kind.name) + "-off"));
        *kind.plotted = true;
        const std::vector<tstroke> added = Difference(with, without);
        ASSERT_FALSE(added.empty());
        const tunits units = Units(with);
        ASSERT_GT(units.sx, 0);
        int inBox = 0;
        std::vector<bool> placed(added.size(), false);
        for (tmapobject* element : kind.elements()) {
            element->CalcBounds();
            // A millimetre around the box for the pen and the rounding.
            const tdevicerect room = units.Rect(element->Bounds, 40);
            std::vector<tstroke> own;
            for (size_t i = 0; i < added.size(); ++i)
                if (Inside(room, added[i])) {
                    own.push_back(added[i]);
                    placed[i] = true;
                }
            if (!box.ContainsRect(element->Bounds)) continue;
            ++inBox;
            ASSERT_FALSE(own.empty()) << "an element at " << element->Bounds.Left << ", " << element->Bounds.Top;
        }
        EXPECT_GT(inBox, 3);
        // Nothing is drawn anywhere else.
        EXPECT_EQ(std::count(placed.begin(), placed.end(), false), 0);
    }
}

// A title of the frame alone, plotted and left out: its strokes stand centred above the box,
// as high as its type's capitals on paper (40 plotter units a millimetre).
TEST_F(PlotTexts, FrameTitlesArePlottedAtTheirSizeAboveTheBox) {
    tramka& frame = WindowFrame(*Window());
    frame.texts.fill(std::string());
    frame.texts[3] = Utf8ToMik("ПЛАН");
    const std::string withTitle = Plot("title");
    frame.texts[3].clear();
    const std::string withoutTitle = Plot("notitle");
    const tplot with = ReadPlot(withTitle);
    const std::vector<tstroke> title = Difference(with, ReadPlot(withoutTitle));
    ASSERT_FALSE(title.empty());
    const tunits units = Units(with);
    const tdevicerect box = units.Rect(frame.box, 0);
    const tdevicerect e = Extent(title);
    EXPECT_GT(e.Top, box.Bottom) << "above the box";
    EXPECT_NEAR((e.Left + e.Right) / 2.0, (box.Left + box.Right) / 2.0, 40);
    const double capitals = Nom().TextTypes[1].Height * 40;
    EXPECT_NEAR(e.Bottom - e.Top, capitals, capitals * 0.15);
    EXPECT_GT(e.Right - e.Left, 2 * capitals) << "four letters side by side";

    // An outside reader draws the title: hp2xx's pictures of the two files differ, and only
    // in their upper part.
    QM_NEED_TOOL(test::HaveProgram("hp2xx"), "hp2xx");
    const auto render = [this](const std::string& name) {
        test::RunShell("hp2xx -q -m png -d 150 -f " + dir.Folder() + name + ".png " + dir.Folder() + name +
                       ".plt 2>/dev/null");
        return QImage(QString::fromStdString(dir.Folder() + name + ".png")).convertToFormat(QImage::Format_RGB32);
    };
    const QImage a = render("title"), b = render("notitle");
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    int changed = 0, below = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++changed;
                below += y > a.height() / 4;
            }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(below, 0);
}

} // namespace
} // namespace qm
