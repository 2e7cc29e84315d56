// A Bulgarian desktop's decimal comma: QApplication hands the user's locale to the C library,
// and the program's start-up takes the full stop back for numbers, so that what it writes into
// files and reads back again is the same number.
// The data module before any Qt header (Qt's qInfo macro).
#include "forest/rowlists.h"

#include "app/startup.h"
#include "georef/raster/worldfile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

bool PrintsAComma(const char* locale) {
    if (!std::setlocale(LC_ALL, locale)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 5.4);
    return std::string(text) == "5,4";
}

// A locale whose decimal separator is a comma: one the machine has, or the Bulgarian one
// compiled into folder (LOCPATH then names it); empty when there is none.
std::string CommaLocale(const fs::path& folder) {
    for (const char* name : {"bg_BG.UTF-8", "bg_BG.utf8", "de_DE.UTF-8", "de_DE.utf8"})
        if (PrintsAComma(name)) return name;
    // localedef warns about characters of the source it cannot map, with a non-zero exit,
    // and still writes the locale: whether it can be used decides.
    const std::string made = "localedef -i bg_BG -f UTF-8 '" + (folder / "bg_BG.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(made.c_str());
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (PrintsAComma("bg_BG.UTF-8")) return "bg_BG.UTF-8";
    ::unsetenv("LOCPATH");
    return {};
}

class NumberLocale : public ::testing::Test {
protected:
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    test::TempDir dir;
};

// The screen's JPEG world file and a species row's one decimal, under the user's comma locale
// as QApplication sets it: written and read back, each is the number it was.
TEST_F(NumberLocale, FilesKeepTheirNumbersUnderADecimalCommaLocale) {
    const std::string comma = CommaLocale(dir.path);
    if (comma.empty()) GTEST_SKIP() << "no locale with a decimal comma can be had on this machine";
    ASSERT_NE(std::setlocale(LC_ALL, comma.c_str()), nullptr);
    UseFullStopNumbers();

    // A screen of 1380 x 780 pixels over absolute metres, the pixel 2.0326 m wide.
    tdoublerect screen;
    screen.Assign(324000.50, 4608990.25, 326805.49, 4610575.75);
    const std::string text = WorldFileText(screen, 1380, 780);
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    const Result<tdoublerect> back = ParseWorldFile(text, 1380, 780);
    ASSERT_TRUE(back.ok()) << back.status().message();
    EXPECT_NEAR(back.value().Left, screen.Left, 0.005);
    EXPECT_NEAR(back.value().Right, screen.Right, 0.005);
    EXPECT_NEAR(back.value().Top, screen.Top, 0.005);
    EXPECT_NEAR(back.value().Bottom, screen.Bottom, 0.005);

    for (const double share : {5.4, 0.3, 12.34})
        EXPECT_DOUBLE_EQ(OneDecimal(share), std::round(share * 10) / 10) << share;
}

} // namespace
} // namespace qm
