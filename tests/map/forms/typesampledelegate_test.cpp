#include "map/forms/typesampledelegate.h"

#include "core/engine.h"
#include "core/strokefont.h"
#include "map/nomenclature/nomenclature.h"
#include "map/nomenclature/nomfile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace qm {
namespace {

// The pixels of one colour in columns [left, right) of the picture.
int CountPixels(const QImage& image, int left, int right, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < right; ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(TypeSampleDelegate, DrawsSamplesOfTheShippedTypes) {
    ResetEngine();
    ResetNomenclature();
    Engine().ProgramFolder = std::string(QM_SHARE_DIR) + "/";
    ASSERT_TRUE(LoadStrokeFonts().ok());
    ASSERT_TRUE(ReadNomenclature(Engine().ProgramFolder + DefaultNomFileName).NamedFileRead);
    SetNomenclatureScale(10000);

    QStandardItemModel model;
    for (int i = 0; i < 30; ++i) {
        auto* item = new QStandardItem(QStringLiteral("Поток"));
        item->setData(21, Qt::UserRole); // a plain blue line
        model.appendRow(item);
    }
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 160, 20);
    option.state = QStyle::State_Enabled;

    QImage line(160, 20, QImage::Format_RGB32);
    line.fill(Qt::gray);
    {
        QPainter painter(&line);
        ttypesampledelegate(ttypesampledelegate::LineTypeCombo).paint(&painter, option, model.index(0, 0));
    }
    // The line runs across most of the 50-pixel area.
    EXPECT_GT(CountPixels(line, 2, 52, qRgb(0, 0, 255)), 40);
    EXPECT_EQ(CountPixels(line, 52, 160, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(line.pixel(0, 0), qRgb(255, 255, 255)); // the background is filled
    EXPECT_EQ(line.pixel(159, 19), qRgb(255, 255, 255));
    EXPECT_GT(CountPixels(line, 54, 160, qRgb(0, 0, 0)), 0); // the text

    // Row 20 is a green tree, drawn in black in the 30-pixel area.
    QImage sign(160, 20, QImage::Format_RGB32);
    sign.fill(Qt::white);
    {
        QPainter painter(&sign);
        ttypesampledelegate(ttypesampledelegate::UzTypeCombo).paint(&painter, option, model.index(20, 0));
    }
    EXPECT_GT(CountPixels(sign, 2, 32, qRgb(0, 0, 0)), 10);
    EXPECT_EQ(CountPixels(sign, 0, 160, qRgb(0, 128, 0)), 0);

    for (tstrokefont& f : StrokeFonts())
        f = tstrokefont{};
    ResetNomenclature();
    ResetEngine();
}

} // namespace
} // namespace qm
