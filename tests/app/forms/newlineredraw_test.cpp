// A new line drawn with the tool bar's "Нова линия" on the demo, offscreen, through a full
// drawing ("Пречертаване") given while the line still waits for its next point: the segments
// clicked so far stay on the picture, and the ended line is in the saved map file under the
// current line type and on the picture of the next full drawing.
#include "app/commands.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/app/forms/editdemo.h"
#include "tests/support/officereaders.h"

#include <QAction>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

namespace qm {
namespace {

class NewLineRedraw : public test::EditDemo {
protected:
    // Whether the picture differs from before (or is black, when black is asked) within a
    // pixel of each of nine points along the segment from a to b.
    int PointsOnSegment(const QImage& picture, const QImage& before, tsinglepoint a, tsinglepoint b, bool black) {
        int n = 0;
        for (int k = 1; k <= 9; ++k) {
            const float f = float(k) / 10;
            const tdevicepoint d = Child().WorldCanvas().ToDevice(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
            bool hit = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb p = picture.pixel(d.x + dx, d.y + dy);
                    hit = hit || (black ? qGray(p) == 0 && p != before.pixel(d.x + dx, d.y + dy)
                                        : p != before.pixel(d.x + dx, d.y + dy));
                }
            n += hit;
        }
        return n;
    }
};

TEST_F(NewLineRedraw, ALineBeingDrawnSurvivesAFullDrawingAndIsSaved) {
    const int type = Nom().CurLineType;
    const int lines = LineCount(type);
    const QImage before = Redrawn();
    const tsinglepoint a = At(0.3, 0.52), b = At(0.7, 0.57);
    QImage during;
    // Once the drawing asked for in the middle of the line is complete: its picture, then
    // the right click that ends the line.
    std::function<void()> afterDrawing;
    int drawings = 0;
    afterDrawing = [&] {
        if (Window()->CompletedDrawings() <= drawings || Window()->RedrawPending() || !Child().WaitingForPoint()) {
            QTimer::singleShot(5, form.get(), afterDrawing);
            return;
        }
        during = Window()->Picture().copy();
        Click(b, Qt::RightButton)();
        form->Setcommand(cmNone);
    };
    Script({[this] { form->Action(QStringLiteral("tblinenew"))->trigger(); }, Click(a), Click(b),
            [&] {
                drawings = Window()->CompletedDrawings();
                form->Action(QStringLiteral("&Пречертаване"))->trigger();
                afterDrawing();
            }});
    EndCaptureAfter(15000);
    ASSERT_TRUE(WaitFor([&] { return LineCount(type) == lines + 1 && Child().Command() == cmNone; }));
    ASSERT_FALSE(during.isNull()) << "the drawing in the middle of the line did not complete";
    EXPECT_EQ(PointsOnSegment(during, before, a, b, true), 9) << "the clicked segment was wiped";

    // The ended line: its two points where the clicks were, in the saved file under the type.
    const tline* line = Doc().LineChains[size_t(type)].Head;
    ASSERT_EQ(line->PointCount(), 2);
    const float pixel = 1.5f / float(std::fabs(Child().WorldCanvas().ScaleX));
    EXPECT_LT(std::fabs(line->FirstPoint().x - a.x) + std::fabs(line->FirstPoint().y - a.y), pixel);
    EXPECT_LT(std::fabs(line->LastPoint().x - b.x) + std::fabs(line->LastPoint().y - b.y), pixel);
    form->Action(QStringLiteral("tbFileSave"))->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Doc().Saved, 1);
    char points[128];
    std::snprintf(points, sizeof points, "\n%.2f %.2f %.2f %.2f -1 -1", double(line->FirstPoint().x),
                  double(line->FirstPoint().y), double(line->LastPoint().x), double(line->LastPoint().y));
    const std::string text = test::ReadAll(Doc().FileName);
    const size_t at = text.find(points);
    ASSERT_NE(at, std::string::npos) << "the line is not in the saved file";
    // Its head, the line before: number, then the type.
    const size_t head = text.rfind('\n', at - 1);
    std::istringstream fields(text.substr(head + 1, at - head - 1));
    std::string first, number;
    int savedType = -1;
    fields >> first >> number >> savedType;
    EXPECT_EQ(savedType, type);

    EXPECT_GE(PointsOnSegment(Redrawn(), before, a, b, false), 8) << "the line is not on the full drawing";
}

} // namespace
} // namespace qm
