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

#include <string>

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
