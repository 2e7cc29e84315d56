/*
 * Checks the nomenclature tables in three states: as they stand after a reset, after the defaults
 * are built, and after a map scale is set. The tables and the engine are global, so the fixture
 * resets both around each test. Colours, pens and label switches are tested through their own
 * functions, with out-of-range input included, and the switches also make a round trip through a
 * settings file.
 */
#include "map/nomenclature/nomenclature.h"

#include "core/codepage.h"
#include "core/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qm {
namespace {

// Resetting before as well as after keeps a test independent of whatever ran earlier in the same
// process.
class NomenclatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngine();
        ResetNomenclature();
    }
    void TearDown() override {
        ResetNomenclature();
        ResetEngine();
    }
};

TEST_F(NomenclatureTest, TablesHaveTheirSizesAndNumberedEntries) {
    const tnomenclature& nom = Nom();
    // Entries are indexed by type number from 0, so 256 line types end at number 255 and 1511
    // signs at 1510.
    EXPECT_EQ(nom.LineTypes.size(), 256u);
    EXPECT_EQ(nom.TextTypes.size(), 251u);
    EXPECT_EQ(nom.UzTypes.size(), 1511u);
    EXPECT_EQ(nom.DrobTypes.size(), 11u);
    EXPECT_EQ(nom.FillTypes.size(), 11u);
    EXPECT_EQ(nom.PntTypes.size(), 53u);
    EXPECT_EQ(nom.PhotoTypes.size(), 11u);
    EXPECT_EQ(nom.PenTable.size(), 1001u);

    // The start name is the number padded with spaces to four characters.
    EXPECT_EQ(nom.LineTypes[7].Name, "   7");
    EXPECT_EQ(nom.UzTypes[1510].Name, "1510");
    EXPECT_EQ(nom.PhotoTypes[3].Pen, 1);
    EXPECT_FLOAT_EQ(nom.TextTypes[250].Width, 0.1f);
    EXPECT_EQ(nom.TextTypes[250].Shown, 1);
    EXPECT_EQ(nom.TextTypes[250].Levels, 0xFFFF);
    // Fill types stay zero until a nomenclature file is read.
    EXPECT_EQ(nom.FillTypes[2].Name, "");
    // The defaults are still to be built at this point; the names ending in "няма име" appear only
    // after BuildNomDefaults.
    EXPECT_TRUE(nom.NomDefaultsPending);
    EXPECT_EQ(LabelsRecToString(), "100000");
    EXPECT_EQ(nom.Layers[2].Code, "PM");
    EXPECT_EQ(nom.Layers[2].Second, W1251("о"));
    EXPECT_EQ(nom.Layers[3].LevelMask, 0xFC00);
    EXPECT_TRUE(nom.VisibleLineTypes.all());
    EXPECT_TRUE(nom.ImotKindSet.test(' ') && nom.ImotKindSet.test('0'));
    // Together with the two tests above, a count of 2 proves that no other character is in the
    // set.
    EXPECT_EQ(nom.ImotKindSet.count(), 2u);
}

TEST_F(NomenclatureTest, SurveyPointKindsCanBeDrawn) {
    // Every kind is visible on every level and has a symbol and both labels, so a survey
    // point is drawn and found even before any nomenclature file is read.
    for (const tpnttype& kind : Nom().PntTypes) {
        EXPECT_EQ(kind.Levels, 0xFFFF) << kind.Name;
        EXPECT_EQ(kind.Shown, 1) << kind.Name;
        EXPECT_NE(kind.SymbolUzType, 0) << kind.Name;
        EXPECT_EQ(kind.NumberTextType, PntNumberTextType);
        EXPECT_EQ(kind.HeightTextType, PntHeightTextType);
        EXPECT_EQ(kind.HeightDecimals, 2);
    }
    EXPECT_EQ(Nom().PntTypes[31].SymbolUzType, PntSymbolHeight);
    // Codes equal the index at 29 and 30 but lag by one at 32, so numbering the table straight
    // through would fail here.
    EXPECT_EQ(Nom().PntTypes[29].ZemCode, 29);
    EXPECT_EQ(Nom().PntTypes[30].ZemCode, 30);
    EXPECT_EQ(Nom().PntTypes[32].ZemCode, 31);
}

TEST_F(NomenclatureTest, DefaultsBeforeReading) {
    tnomtables tables;
    // A pen of width 0.5 is copied into the local tables first, to show that building the defaults
    // overwrites pens already there and brings the width back to 0.1.
    SetPen(5, 0.5f, 1, 2, 3);
    tables.PenTable[5] = Nom().PenTable[5];
    BuildNomDefaults(tables);
    EXPECT_FLOAT_EQ(tables.PenTable[5].Width, 0.1f);
    EXPECT_EQ(tables.LineTypes[12].Name, W1251(" 12 няма име"));
    EXPECT_EQ(tables.LineTypes[12].Kind, 1);
    EXPECT_EQ(tables.LineTypes[12].Pen, 0);
    EXPECT_EQ(tables.LineTypes[12].Pen2, 1);
    EXPECT_EQ(tables.LineTypes[12].PlotColor, 1u);
    // A quarter turn in radians, so upright text is stored as 90 degrees, not as 0.
    EXPECT_FLOAT_EQ(tables.TextTypes[3].Slant, 1.5707964f);
    EXPECT_EQ(tables.TextTypes[3].FontNo, 1);
    EXPECT_EQ(tables.TextTypes[3].StylePen, 1);
    EXPECT_EQ(tables.UzTypes[200].Kind, 0);
    EXPECT_FLOAT_EQ(tables.UzTypes[200].Size, 1.0f);
    EXPECT_EQ(tables.DrobTypes[4].BarLineType, 1);
    EXPECT_EQ(tables.FillTypes[10].Name, W1251(" 10 няма име"));
    EXPECT_EQ(tables.FillTypes[10].FillKind, 10);
    EXPECT_EQ(tables.FillTypes[10].Percent, 100);
}

TEST_F(NomenclatureTest, ScaleUpdate) {
    tnomenclature& nom = Nom();
    // The scaled values expected below for signs, fractions and line widths come from these
    // default sizes.
    BuildNomDefaults(nom);
    nom.LineTypes[3].Dash = 2.0f;
    nom.LineTypes[3].Size4 = 1.0f;
    nom.TextTypes[0].Height = 3.0f;
    // The scaled values set here are markers: if entry 0 were scaled, its height of 3 would
    // replace the 7.
    nom.TextTypes[0].ScaledHeight = 7.0f;
    nom.TextTypes[1].Height = 3.0f;
    nom.DrobTypes[0].ScaledWidth = 9.0f;
    nom.PhotoTypes[1].ScaledWidth = 0.5f;

    SetNomenclatureScale(10000);
    // Sizes are multiplied by scale / 1000, so a dash of 2 becomes 20 at 1:10 000.
    EXPECT_FLOAT_EQ(nom.LineTypes[3].ScaledDash, 20.0f);
    EXPECT_FLOAT_EQ(nom.LineTypes[3].ScaledSize4, 10.0f);
    EXPECT_FLOAT_EQ(nom.UzTypes[9].ScaledSize, 10.0f);
    EXPECT_FLOAT_EQ(nom.DrobTypes[1].ScaledWidth, 1.0f);
    EXPECT_FLOAT_EQ(nom.LabelSignSize, 28.0f);

    // A second scale starts again from the unscaled sizes: the dash becomes 2 x 5 = 10, not 20 x 5
    // = 100.
    SetNomenclatureScale(5000);
    EXPECT_FLOAT_EQ(Engine().CurrentScale, 5000.0f);
    EXPECT_FLOAT_EQ(nom.LineTypes[3].ScaledDash, 10.0f);
    EXPECT_FLOAT_EQ(nom.LineTypes[3].ScaledWidth, 0.5f);
    EXPECT_FLOAT_EQ(nom.TextTypes[1].ScaledHeight, 15.0f);
    EXPECT_FLOAT_EQ(nom.LabelSignSize, 14.0f);
    // Type 0 of texts and fractions and the photo types are not scaled.
    EXPECT_FLOAT_EQ(nom.TextTypes[0].ScaledHeight, 7.0f);
    EXPECT_FLOAT_EQ(nom.DrobTypes[0].ScaledWidth, 9.0f);
    EXPECT_FLOAT_EQ(nom.PhotoTypes[1].ScaledWidth, 0.5f);
}

TEST_F(NomenclatureTest, ClassicColoursPensAndSwitches) {
    EXPECT_EQ(ColorFromIndex(0), 0xFFFFFFu);
    EXPECT_EQ(ColorFromIndex(4), 0x0000FFu);
    EXPECT_EQ(ColorFromIndex(5), ColorFromIndex(12));
    EXPECT_EQ(ColorFromIndex(15), 0u);
    // From 16 on, the value is returned unchanged as the colour itself.
    EXPECT_EQ(ColorFromIndex(16), 16u);
    EXPECT_EQ(ColorFromIndex(0xFF), 0xFFu);

    SetPen(1000, 0.7f, 10, 20, 30);
    // Pens run from 0 to 1000, so this call and the next must be ignored without touching the
    // table.
    SetPen(1001, 0.9f, 1, 1, 1);
    SetPen(-1, 0.9f, 1, 1, 1);
    EXPECT_FLOAT_EQ(Nom().PenTable[1000].Width, 0.7f);
    EXPECT_EQ(Nom().PenTable[1000].Blue, 30);
    ResetPenTable();
    EXPECT_FLOAT_EQ(Nom().PenTable[1000].Width, 0.1f);
    EXPECT_EQ(Nom().PenTable[1000].Red, 0);

    LabelsRecFromString("111111");
    // A short string changes only the switches it covers: "01" over "111111" gives "011111".
    // Characters after the sixth are ignored, as the eight-character string below shows.
    LabelsRecFromString("01");
    EXPECT_EQ(LabelsRecToString(), "011111");
    LabelsRecFromString("10000011");
    EXPECT_EQ(LabelsRecToString(), "100000");
}

TEST_F(NomenclatureTest, LabelSwitchesInTheSettingsFile) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "qm_labelsrec";
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "quillmarsh.ini").string();
    {
        // Binary mode keeps the \r\n line ends as written on every platform.
        std::ofstream out(ini, std::ios::binary);
        out << "[SYSTEM]\r\nMaxUndo=10\r\n";
    }
    LabelsRecFromString("001100");
    ASSERT_TRUE(SaveLabelsRec(ini));
    // Switches different from the saved ones are set in between, so the final check passes only if
    // loading really restores them.
    LabelsRecFromString("111111");
    LoadLabelsRec(ini);
    EXPECT_EQ(LabelsRecToString(), "001100");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qm
