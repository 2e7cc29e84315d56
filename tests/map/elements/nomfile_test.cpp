#include "map/nomenclature/nomfile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/strokefont.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::ReadFixture;
using test::WriteBytes;

// A nomenclature file of tests/fixtures/nomenclature, by its path as the readers take it.
std::string Fixture(const char* name) {
    return test::FixturePath(std::string("nomenclature/") + name).string();
}

class NomFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        ResetNomenclature();
        folder_ = fs::path(::testing::TempDir()) /
                  (std::string("qm_nom_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Engine().ProgramFolder = folder_.string() + "/";
    }
    void TearDown() override {
        fs::remove_all(folder_);
        ResetNomenclature();
        ResetEngine();
    }
    fs::path folder_;
};

TEST_F(NomFileTest, V300ReadWrittenAndReadAgainByteExact) {
    const std::string golden = ReadFixture("nomenclature/v300.nom");
    const tnomreadresult read = ReadNomenclature(Fixture("v300.nom"));
    ASSERT_TRUE(read.Read) << read.Message;
    EXPECT_TRUE(read.NamedFileRead);

    const tnomenclature& nom = Nom();
    const tlinetype& border = nom.LineTypes[2];
    EXPECT_EQ(border.Pen, 3);
    EXPECT_EQ(border.Pen2, 5);
    EXPECT_EQ(border.Kind, 19);
    EXPECT_EQ(border.AreaFlag, 1);
    EXPECT_FLOAT_EQ(border.Dash, 5.0f);
    EXPECT_FLOAT_EQ(border.ScaledDash, 50.0f);
    EXPECT_EQ(border.ZemCode, 12);
    EXPECT_EQ(border.Name, W1251("  2 Граница на отдел"));
    // A short name is kept and the entry is written back.
    EXPECT_EQ(nom.LineTypes[9].Name, W1251("  9 Път"));
    EXPECT_EQ(nom.LineTypes[9].Pen2, 1);
    // Large plotter colour and pen code are read apart.
    EXPECT_EQ(nom.LineTypes[40].PlotColor, 16777215u);
    EXPECT_EQ(nom.LineTypes[40].Pen, 3);
    EXPECT_EQ(nom.LineTypes[40].Pen2, 255);
    EXPECT_NEAR(nom.TextTypes[4].Slant, 75 * 3.14159265 / 180, 1e-6);
    EXPECT_EQ(nom.TextTypes[4].StyleColor, 255000u);
    EXPECT_EQ(nom.TextTypes[4].FontNo, 3);
    EXPECT_EQ(nom.UzTypes[1].Kind, '!');
    EXPECT_EQ(nom.UzTypes[1].FontNo, 2);
    EXPECT_EQ(nom.UzTypes[30].Kind, ' ');
    EXPECT_EQ(nom.UzTypes[20].Name, W1251(" 20 Широколистно дърво, плътна корона"));
    // Fraction names keep every word.
    EXPECT_EQ(nom.DrobTypes[1].Name, W1251("  1 Подотдел горски"));
    EXPECT_EQ(nom.DrobTypes[1].DenTextType, 2);
    EXPECT_FLOAT_EQ(nom.FillTypes[1].HatchAngle, 45.0f);
    EXPECT_EQ(nom.FillTypes[1].Name, W1251("  1 Иглолистни"));
    // Entries the file leaves out keep their defaults.
    EXPECT_EQ(nom.LineTypes[3].Name, W1251("  3 няма име"));

    const std::string copy = (folder_ / "copy.nom").string();
    ASSERT_TRUE(WriteNomenclature(copy).ok());
    EXPECT_EQ(ReadBytes(copy), golden);
    ASSERT_TRUE(ReadNomenclature(copy).Read);
    ASSERT_TRUE(WriteNomenclature(copy).ok());
    EXPECT_EQ(ReadBytes(copy), golden);
}

TEST_F(NomFileTest, OlderVersionsRead) {
    // V2.01: pen codes, second pens and ZEM codes; colours and thickness come from the pens.
    tnomreadresult read = ReadNomenclature(Fixture("v201.nom"));
    ASSERT_TRUE(read.Read) << read.Message;
    const tnomenclature& nom = Nom();
    const tlinetype& border = nom.LineTypes[2];
    EXPECT_EQ(border.Name, W1251("  2 Граница на отдел"));
    EXPECT_EQ(border.Color, 0x0000FFu);
    EXPECT_EQ(border.Pen, 3);
    EXPECT_EQ(border.Pen2, 5);
    EXPECT_FLOAT_EQ(border.Width, 0.35f);
    EXPECT_EQ(border.PlotColor, 0x008000u);
    EXPECT_FLOAT_EQ(border.Width2, 0.30f);
    EXPECT_EQ(border.ZemCode, 12);
    EXPECT_EQ(nom.LineTypes[5].Cross, 7);
    EXPECT_EQ(nom.LineTypes[5].Points, 4);
    EXPECT_EQ(nom.LineTypes[5].Pen2, 2);
    EXPECT_FLOAT_EQ(nom.LineTypes[14].Size4, 2.6f);
    EXPECT_EQ(nom.LineTypes[14].Cross, 3);
    EXPECT_FLOAT_EQ(nom.LineTypes[14].ScaledSize4, 26.0f);
    // The sections after the line types are found.
    const ttexttype& text = nom.TextTypes[1];
    EXPECT_EQ(text.Name, W1251(" 1 Номер на подотдел"));
    EXPECT_EQ(text.Pen, 2);
    EXPECT_EQ(text.PlotColor, 0x0000FFu);
    EXPECT_FLOAT_EQ(text.Width, 0.5f);
    EXPECT_EQ(text.StyleColor, 0u);
    EXPECT_FLOAT_EQ(text.ScaledHeight, 25.0f);
    EXPECT_EQ(nom.UzTypes[1].Kind, '!');
    EXPECT_EQ(nom.UzTypes[1].ZemCode, 1);
    EXPECT_EQ(nom.UzTypes[1].Name, W1251("  1 Граничен камък"));
    EXPECT_EQ(nom.DrobTypes[1].Name, W1251("  1 Подотдел горски"));
    EXPECT_EQ(nom.DrobTypes[1].Pen, 2);
    EXPECT_FLOAT_EQ(nom.PenTable[5].Width, 0.30f);
    // Survey-point kinds are no part of these files and keep their colours.
    EXPECT_EQ(nom.PntTypes[3].Color, 0u);

    // V1.00: no "V" in the first line, no pen codes.
    read = ReadNomenclature(Fixture("v100.nom"));
    ASSERT_TRUE(read.Read) << read.Message;
    EXPECT_EQ(nom.LineTypes[7].Name, W1251("  7 Река"));
    EXPECT_EQ(nom.LineTypes[7].Color, 0xFF0000u);
    EXPECT_FLOAT_EQ(nom.LineTypes[7].Width2, 0.40f);
    EXPECT_EQ(nom.TextTypes[3].Name, W1251(" 3 Номер на отдел"));
    EXPECT_EQ(nom.TextTypes[3].PlotColor, 0xFF0000u);
    EXPECT_EQ(nom.TextTypes[3].FontNo, 2);
    // Every reading starts from the defaults: nothing of the previous file stays.
    EXPECT_EQ(nom.LineTypes[2].Name, W1251("  2 няма име"));
}

TEST_F(NomFileTest, DamagedFilesAreRefusedWithAMessage) {
    const std::string golden = ReadFixture("nomenclature/v300.nom");
    const std::string v201 = ReadFixture("nomenclature/v201.nom");
    const std::string v300Head = golden.substr(0, golden.find("  2 "));
    struct tcase {
        const char* what;
        std::string bytes;
        const char* mentions; // UTF-8
    };
    const tcase cases[] = {
        {"letters for a number", v300Head + "  2 abc\r\n", "ред 6"},
        {"row cut short", v300Head + "  2      255      255 5003 19 1  5.00\r\n", "липсва"},
        {"style code beyond a byte", v300Head + "  2 0 0 1 300 0 0 0 0 0 0 0 0 0\r\n", "тип"},
        {"pen code beyond the second pen", v300Head + "  2 0 0 999999 1 0 0 0 0 0 0 0 0 0\r\n", "Писец"},
        {"old file cut off in the line types", v201.substr(0, v201.find("-1")), "свършва"},
        {"old file without its pen section", v201.substr(0, v201.rfind("  1  0.25")), "свършва"},
        {"empty file", "", "свършва"},
        {"binary bytes", std::string("\x00\x01\xFF\n\x80\n\n\n\n\xFE\xFD\n\x07\x08", 15), "Номер"},
    };
    ASSERT_TRUE(ReadNomenclature(Fixture("v300.nom")).Read);
    for (const tcase& c : cases) {
        const fs::path path = folder_ / "bad.nom";
        WriteBytes(path, c.bytes);
        const tnomreadresult read = ReadNomenclature(path.string());
        EXPECT_FALSE(read.Read) << c.what;
        EXPECT_FALSE(read.NamedFileRead) << c.what;
        EXPECT_NE(read.Message.find(W1251(c.mentions)), std::string::npos)
            << c.what << ": " << Win1251ToUtf8(read.Message);
        // Nothing of the tables read before is lost.
        EXPECT_EQ(Nom().LineTypes[2].Pen2, 5) << c.what;
    }
}

TEST_F(NomFileTest, WhichFileIsRead) {
    const std::string golden = ReadFixture("nomenclature/v300.nom");
    // Nothing to open: the defaults are built once all the same, and the scale is kept.
    Engine().CurrentScale = 5000;
    tnomreadresult read = ReadNomenclature("missing.nom");
    EXPECT_FALSE(read.Read);
    EXPECT_FALSE(read.Message.empty());
    EXPECT_FALSE(Nom().NomDefaultsPending);
    EXPECT_EQ(Nom().FillTypes[4].Name, W1251("  4 няма име"));

    // A missing file falls back to the program folder's "Quillmarsh.nom".
    WriteBytes(folder_ / "Quillmarsh.nom", golden);
    read = ReadNomenclature((folder_ / "other.nom").string());
    EXPECT_TRUE(read.Read);
    EXPECT_FALSE(read.NamedFileRead);
    // The scale of the first line is informational; sizes follow the current scale.
    EXPECT_FLOAT_EQ(Engine().CurrentScale, 5000.0f);
    EXPECT_FLOAT_EQ(Nom().LineTypes[2].ScaledDash, 25.0f);

    // A bare name is looked for in the program folder; a long path is not cut.
    const fs::path deep = folder_ / std::string(90, 'd');
    fs::create_directories(deep);
    WriteBytes(deep / "own.nom", golden);
    ASSERT_GT((deep / "own.nom").string().size(), 80u);
    EXPECT_TRUE(ReadNomenclature((deep / "own.nom").string()).NamedFileRead);
    WriteBytes(folder_ / "own.nom", golden);
    EXPECT_TRUE(ReadNomenclature("own.nom").NamedFileRead);

    // Start-up reads the program folder's file at 1:10000.
    EXPECT_EQ(InitNomenclatureUnit(), "");
    EXPECT_FLOAT_EQ(Engine().CurrentScale, 10000.0f);
    EXPECT_EQ(Nom().CurNom, folder_.string() + "/Quillmarsh.nom");
    EXPECT_EQ(Nom().UzTypes[1].Kind, '!');
}

// Texts of an open map point at their type's style record; a reading of another file (the
// reload of the nomenclature, a map naming its own) changes the records they point at and
// never frees them under the texts.
TEST_F(NomFileTest, TextsKeepTheirTypesStyleAcrossAReading) {
    ttext text(5);
    ASSERT_EQ(text.StyleRec, &Nom().TextTypes[5]);
    ASSERT_TRUE(ReadNomenclature(Fixture("v300.nom")).Read);
    EXPECT_EQ(text.StyleRec, &Nom().TextTypes[5]);
    ASSERT_TRUE(ReadNomenclature(Fixture("v201.nom")).Read);
    EXPECT_EQ(text.StyleRec, &Nom().TextTypes[5]);
    EXPECT_EQ(text.StyleRec->Height, Nom().TextTypes[5].Height);
}

TEST_F(NomFileTest, PensThematicBlocksAndRunTogetherFields) {
    BuildNomDefaults(Nom());
    Nom().NomDefaultsPending = false;
    SetPen(2, 0.5f, 255, 0, 0);
    SetPen(3, 0.105f, 0, 0, 0); // within 0.01 of the default: not written
    // A system colour and a second pen beyond 9 keep their own fields.
    Nom().LineTypes[50].PlotColor = 0x80000002;
    Nom().LineTypes[50].Pen = 7;
    Nom().LineTypes[50].Pen2 = 12;
    Nom().ThematicNomWriter = [](std::string& text) { text += " 1 map\r\n 0\r\n"; };
    const std::string path = (folder_ / "out.nom").string();
    ASSERT_TRUE(WriteNomenclature(path).ok());
    const std::string text = ReadBytes(path);
    const std::string expected = W1251("-1 Номер цвят цвятПлотер Писец Знак Числите Знаменател Дебелина име\r\n"
                                       "  2   0.50 255   0   0\r\n"
                                       "-1 Номер цвят цвятПлотер Писец тип % наклон име\r\n"
                                       " 1 map\r\n 0\r\n-1\r\n");
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    EXPECT_NE(text.find(" 50        0 -2147483646 12007  1 0"), std::string::npos);
    ASSERT_TRUE(ReadNomenclature(path).Read);
    EXPECT_EQ(Nom().LineTypes[50].PlotColor, 0x80000002u);
    EXPECT_EQ(Nom().LineTypes[50].Pen2, 12);

    // Rows of an older writer, whose full columns ran into the next field: a plotter colour
    // into a pen code, a spacing into a hatch angle.
    std::string golden = ReadFixture("nomenclature/v300.nom");
    const std::string line = " 40 16777215 16777215 255003";
    const size_t at = golden.find(line);
    ASSERT_NE(at, std::string::npos);
    golden.replace(at, line.size(), " 40        0 1677721510003");
    const size_t fill = golden.find(" 2.00 45.00");
    ASSERT_NE(fill, std::string::npos);
    golden.replace(fill, 11, "10.00135.00");
    WriteBytes(path, golden);
    const tnomreadresult read = ReadNomenclature(path);
    ASSERT_TRUE(read.Read) << read.Message;
    EXPECT_EQ(Nom().LineTypes[40].PlotColor, 16777215u);
    EXPECT_EQ(Nom().LineTypes[40].Pen, 3);
    EXPECT_EQ(Nom().LineTypes[40].Pen2, 10);
    EXPECT_EQ(Nom().LineTypes[40].Kind, 16);
    EXPECT_FLOAT_EQ(Nom().FillTypes[1].Spacing, 10.0f);
    EXPECT_FLOAT_EQ(Nom().FillTypes[1].HatchAngle, 135.0f);

    // A file that cannot be written is reported.
    const Status failed = WriteNomenclature((folder_ / "no" / "such" / "out.nom").string());
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.message().find(W1251("не може да бъде записан")), std::string::npos);
}

TEST_F(NomFileTest, ShippedNomenclature) {
    const std::string shipped = std::string(QM_SHARE_DIR) + "/Quillmarsh.nom";
    const tnomreadresult read = ReadNomenclature(shipped);
    ASSERT_TRUE(read.NamedFileRead) << read.Message;
    const std::string copy = (folder_ / "copy.nom").string();
    ASSERT_TRUE(WriteNomenclature(copy).ok());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(shipped));

    // Every symbol of a sign type is drawn by its font.
    Engine().ProgramFolder = std::string(QM_SHARE_DIR) + "/";
    ASSERT_TRUE(LoadStrokeFonts().ok());
    const tnomenclature& nom = Nom();
    int symbols = 0;
    for (const tuztype& sign : nom.UzTypes) {
        if (sign.Kind == 0) continue;
        ++symbols;
        const tstrokefont* font = SymbolFont(sign.FontNo);
        ASSERT_NE(font, nullptr) << Win1251ToUtf8(sign.Name);
        EXPECT_TRUE(font->Defined.test(sign.Kind)) << Win1251ToUtf8(sign.Name);
    }
    EXPECT_GT(symbols, 100);
    // The survey-point kinds find their symbols and label types in it.
    for (const tpnttype& kind : nom.PntTypes) {
        EXPECT_NE(nom.UzTypes[kind.SymbolUzType].Kind, 0) << Win1251ToUtf8(kind.Name);
        EXPECT_EQ(nom.TextTypes[kind.NumberTextType].Name, W1251("  4 Номер на точка"));
        EXPECT_EQ(nom.TextTypes[kind.HeightTextType].Name, W1251("  5 Кота на точка"));
    }
    // Every line style has a line type.
    std::bitset<27> styles;
    for (const tlinetype& line : nom.LineTypes)
        if (line.Kind < 27) styles.set(line.Kind);
    styles.reset(0);
    EXPECT_EQ(styles.count(), 26u);
}

TEST_F(NomFileTest, AnOlderNomenclatureTakesTheExchangeCodesOfTheShippedOne) {
    // A program folder keeps the nomenclature it was given once, and the user's changes to
    // it; written before the shipped one knew the classification's codes, it lacks them.
    const std::string shipped = std::string(QM_SHARE_DIR) + "/Quillmarsh.nom";
    ASSERT_TRUE(ReadNomenclature(shipped).NamedFileRead);
    tnomenclature& nom = Nom();
    const tlinetype shipped70 = nom.LineTypes[70];
    const int32_t code226 = nom.LineTypes[226].ZemCode;
    ASSERT_EQ(nom.LineTypes[51].ZemCode, 13);
    ASSERT_EQ(shipped70.ZemCode, 146);
    ASSERT_NE(code226, 0);
    // The older file: building outlines without their code and in the user's colour, type 70
    // not yet made, type 226 taken by a line of the user's own, type 236 not yet made but its
    // code given by the user to another type, and a text type without its code.
    tnomtables defaults;
    BuildNomDefaults(defaults);
    nom.LineTypes[51].ZemCode = 0;
    nom.LineTypes[51].Color = 0x123456;
    nom.LineTypes[70] = defaults.LineTypes[70];
    nom.LineTypes[226].Name = W1251("226 Моя граница");
    nom.LineTypes[226].ZemCode = 0;
    nom.LineTypes[236] = defaults.LineTypes[236];
    nom.LineTypes[5].ZemCode = 188;
    nom.TextTypes[197].ZemCode = 0;
    const std::string older = (folder_ / "older.nom").string();
    ASSERT_TRUE(WriteNomenclature(older).ok());

    // Read as it is, the older file lacks the codes; with the shipped one known, it has them.
    ResetNomenclature();
    ASSERT_TRUE(ReadNomenclature(older).NamedFileRead);
    EXPECT_EQ(Nom().LineTypes[51].ZemCode, 0);
    ResetNomenclature();
    Nom().ShippedNom = shipped;
    ASSERT_TRUE(ReadNomenclature(older).NamedFileRead);
    const tnomenclature& read = Nom();
    EXPECT_EQ(read.LineTypes[51].ZemCode, 13) << "same name: the code";
    EXPECT_EQ(read.LineTypes[51].Color, 0x123456u) << "and the user's colour";
    EXPECT_EQ(read.LineTypes[70].ZemCode, 146) << "unnamed: the shipped type whole";
    EXPECT_EQ(read.LineTypes[70].Name, shipped70.Name);
    EXPECT_EQ(read.LineTypes[70].Kind, shipped70.Kind);
    EXPECT_EQ(read.LineTypes[226].ZemCode, 0) << "the user's own type keeps its meaning";
    EXPECT_EQ(read.LineTypes[226].Name, W1251("226 Моя граница"));
    EXPECT_EQ(read.LineTypes[5].ZemCode, 188);
    EXPECT_EQ(read.LineTypes[236].ZemCode, 0) << "a code is never claimed twice";
    EXPECT_EQ(read.LineTypes[236].Name, UnnamedTypeName(236));
    EXPECT_EQ(read.TextTypes[197].ZemCode, 21);
    // The shipped file itself is read as it is.
    ResetNomenclature();
    Nom().ShippedNom = shipped;
    ASSERT_TRUE(ReadNomenclature(shipped).NamedFileRead);
    const std::string copy = (folder_ / "copy.nom").string();
    ASSERT_TRUE(WriteNomenclature(copy).ok());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(shipped));
}

} // namespace
} // namespace qm
