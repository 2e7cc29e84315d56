// A picture drawn by a test compared with its reference picture in tests/fixtures (window
// and drawing tests, which link Qt).
#pragma once

#include "tests/support/fixtures.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <string_view>

namespace qm::test {

// A picture of w x h pixels, all white, for a test to draw on.
inline QImage WhiteImage(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The picture and the reference tests/fixtures/<relative> (a PNG) have the same size and
// differ in at most one pixel in 500: a few pixels may move with the rasteriser of another
// Qt release. A picture that differs at all is saved as "<name>-actual.png" in the test
// temporary folder. When the run updates references the picture becomes the reference and
// the test is marked skipped.
inline void ExpectMatchesReferenceImage(const QImage& image, std::string_view relative) {
    const QString reference = QString::fromStdString(FixturePath(relative).string());
    if (UpdatingReferences()) {
        ASSERT_TRUE(image.save(reference));
        GTEST_SKIP() << "reference written to " << reference.toStdString();
    }
    QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference picture " << reference.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), image.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (expected.pixel(x, y) != image.pixel(x, y)) ++differing;
    EXPECT_LE(differing, image.width() * image.height() / 500) << "pixels differing from the reference: " << differing;
    if (differing > 0)
        image.save(QString::fromStdString(testing::TempDir() + FixturePath(relative).stem().string() + "-actual.png"));
}

} // namespace qm::test
