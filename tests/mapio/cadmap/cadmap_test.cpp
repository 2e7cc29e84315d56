// The cadastral map file: the bytes of an empty map and of the fixtures' map built in code,
// every older layout read to the document its file was made from, and a written file read
// and written again byte for byte.
#include "tests/mapio/cadmap/cadmapfixture.h"

#include "core/feedback.h"
#include "georef/raster/bits.h"

#include <bit>

namespace qm::test {
namespace {

// Little-endian values for the expected bytes, written out independently of the writer.
struct tbytes {
    std::string b;
    tbytes& u8(uint8_t v) {
        b += static_cast<char>(v);
        return *this;
    }
    tbytes& i16(int16_t v) {
        for (int i = 0; i < 2; ++i)
            b += static_cast<char>((static_cast<uint16_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    tbytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    tbytes& f32(float v) { return i32(std::bit_cast<int32_t>(v)); }
    tbytes& f64(double v) {
        for (int i = 0; i < 8; ++i)
            b += static_cast<char>((std::bit_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    tbytes& raw(std::string_view s) {
        b += s;
        return *this;
    }
};

class CadMapFile : public CadMapWorld {};

TEST_F(CadMapFile, AnEmptyMapIsItsHeaderEmptySectionsAndATrailerPointingAtThem) {
    auto doc = NewDoc();
    tbytes e;
    e.raw("PRYX V6.23 24.11.2008 \xE3.\r\n");
    e.u8(4).u8(3).raw("KMH").raw(std::string(7, '\0')).i32(1);
    const size_t block = e.b.size();
    e.i32(0).f32(5.0f).f32(10000.0f).u8(0).f32(0.01f).u8(0).u8(2).f32(1.0f);
    e.u8(1).i32(0); // no rasters
    e.i32(-1);      // coordinate system
    e.i32(0);       // no sheet items
    const auto end = static_cast<int32_t>(e.b.size());
    e.b.replace(block, 4, tbytes().i32(end).b);
    e.u8(0).u8(0).u8(0).u8(0);
    e.f32(0).f32(0).f32(1000).f32(1000);
    for (int i = 0; i < 8; ++i)
        e.f32(0);
    e.f64(0).f64(0);
    e.i16(-1); // lines
    const auto territory = static_cast<int32_t>(e.b.size());
    e.u8(0);
    const auto texts = static_cast<int32_t>(e.b.size());
    e.i16(-1);
    const auto signs = static_cast<int32_t>(e.b.size());
    e.i16(-1);
    const auto points = static_cast<int32_t>(e.b.size());
    e.i16(-1);
    e.u8(0); // text A again
    const auto contours = static_cast<int32_t>(e.b.size());
    e.i32(0);
    const auto lines = static_cast<int32_t>(e.b.size());
    e.i32(0);
    e.i32(texts).i32(signs).i32(points).i32(contours).i32(lines).i32(territory);
    e.f32(0).f32(0).f32(1000).f32(1000);
    EXPECT_EQ(Hex(WriteCadMap(*doc)), Hex(e.b));

    // A current territory whose first group is empty: one less than no contours.
    doc->SelectZeml("44149");
    const std::string withTerritory = WriteCadMap(*doc);
    const std::string tail = withTerritory.substr(withTerritory.size() - 40 - 4 - 4, 4);
    EXPECT_EQ(Hex(tail), Hex(tbytes().i32(-1).b));

    auto again = NewDoc();
    const tcadmapresult read = Read(*again, e.b);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_EQ(WriteCadMap(*again), e.b);
}

TEST_F(CadMapFile, TheFixturesMapBuiltInCodeIsWrittenAsTheGoldenFile) {
    auto doc = NewDoc();
    BuildFixtureMap(*doc);
    std::vector<std::string> warnings;
    const std::string bytes = WriteCadMap(*doc, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(Hex(bytes), Hex(ReadBytes(CadFixture("cad623.A"))));
}

TEST_F(CadMapFile, EveryLayoutIsReadToTheMapItsFileWasMadeFrom) {
    for (const char* name :
         {"cad611", "cad613", "cad615", "cad616", "cad618", "cad620", "cad621", "cad622", "cad623"}) {
        SCOPED_TRACE(name);
        Nom().Dopusk = 5.0f; // the header block of the file before sets it
        auto doc = NewDoc();
        const tcadmapresult read = Read(*doc, ReadBytes(CadFixture(std::string(name) + ".A")));
        EXPECT_TRUE(read.Ok) << read.Message;
        EXPECT_EQ(Dump(*doc), ReadBytes(CadFixture(std::string(name) + ".dump")));
        EXPECT_EQ(doc->Saved, 1);
        EXPECT_EQ(doc->Loaded, 1);
        EXPECT_EQ(doc->Ready, 1);
        EXPECT_EQ(doc->ReadOnly, 0);
        // Contours are measured as they are read; the lists of inner contours are made.
        tcontour* parcel = nullptr;
        ASSERT_TRUE(doc->CurZeml && doc->CurZeml->Group(1)->FindByNumber("12034500", 0, parcel));
        EXPECT_NE(parcel->InnerContours, nullptr);
        EXPECT_NEAR(parcel->Area, 40000, 0.5);
        // Written again, and that read and written once more, gives the same bytes.
        const std::string written = WriteCadMap(*doc);
        auto again = NewDoc();
        ASSERT_TRUE(Read(*again, written).Ok);
        EXPECT_EQ(Hex(WriteCadMap(*again)), Hex(written));
    }
}

// A string's length is one byte: a longer text is cut to 255 bytes and named, so that the
// file stays readable; every other string of the element kinds is cut alike.
TEST_F(CadMapFile, AStringLongerThanItsLengthByteIsCutAndTheElementNamed) {
    auto doc = NewDoc();
    doc->HeaderTexts[2] = std::string(256, 'c');
    auto* text = new ttext(20);
    text->Text = std::string(300, 't');
    doc->InsertText(text, 20);
    auto* point = new tpnt(6);
    point->Number = "17";
    point->Comment = std::string(400, 'p');
    ASSERT_TRUE(doc->InsertPoint(point, 6));
    std::vector<std::string> warnings;
    const std::string bytes = WriteCadMap(*doc, &warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{W1251("Текст C на картата: текстът от 256 байта е съкратен до 255"),
                                                  W1251("Текст от вид 20: текстът от 300 байта е съкратен до 255"),
                                                  W1251("Точка 17: текстът от 400 байта е съкратен до 255")}));
    auto again = NewDoc();
    ASSERT_TRUE(Read(*again, bytes).Ok);
    EXPECT_EQ(again->HeaderTexts[2], std::string(255, 'c'));
    EXPECT_EQ(again->TextChains[20]->Text, std::string(255, 't'));
    EXPECT_EQ((*again->PntKinds)[6].Head->Comment, std::string(255, 'p'));
}

// The gauge runs over the bytes of the file, about a hundred steps.
TEST_F(CadMapFile, TheGaugeFollowsTheReadingToTheEndOfTheFile) {
    struct tcounting : tfeedback {
        int shown = 0;
        void ShowPosition(int32_t) override { ++shown; }
        void ProcessEvents() override {}
    } gauge;
    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    auto doc = NewDoc();
    tcadreadoptions options;
    options.Gauge = &gauge;
    ASSERT_TRUE(ReadCadMap(*doc, golden, options).Ok);
    EXPECT_EQ(gauge.GetMax(), static_cast<int32_t>(golden.size()));
    EXPECT_EQ(gauge.Current(), gauge.GetMax());
    EXPECT_GT(gauge.shown, 10);
    EXPECT_LE(gauge.shown, 101);
}

// The contour index lists the first group of the territory that was current: read back,
// that territory is current again, and the map is written as it was.
TEST_F(CadMapFile, TheTerritoryCurrentWhenWrittenIsCurrentAgain) {
    auto doc = NewDoc();
    BuildFixtureMap(*doc);
    doc->SelectZeml("99999"); // after 44149, with no contours
    doc->SelectZeml("10450"); // before it, with one
    tline* line = AddLine(*doc, 6, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    AddContour(*doc, 1, "       300", 5, 3, {{line, true}});
    for (const char* current : {"10450", "44149", "99999"}) {
        SCOPED_TRACE(current);
        doc->SelectZeml(current);
        const std::string bytes = WriteCadMap(*doc);
        auto again = NewDoc();
        ASSERT_TRUE(Read(*again, bytes).Ok);
        ASSERT_NE(again->CurZeml, nullptr);
        EXPECT_EQ(again->CurZeml->Code, current);
        EXPECT_EQ(Hex(WriteCadMap(*again)), Hex(bytes));
        Nom().Dopusk = 2.5f;
    }
}

TEST_F(CadMapFile, AWrittenFileIsReadAndWrittenAgainByteForByte) {
    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    auto doc = NewDoc();
    const tcadmapresult read = Read(*doc, golden);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_EQ(Hex(WriteCadMap(*doc)), Hex(golden));
}

// Files before V6.20 keep a point's scale range as it stands; the current layout replaces
// one out of order on reading, so it is written as it will read back.
TEST_F(CadMapFile, AnOlderPointsScaleRangeOutOfOrderIsWrittenAsItReadsBack) {
    for (const char* name : {"cad618.A", "cad623.A"}) {
        SCOPED_TRACE(name);
        auto doc = NewDoc();
        ASSERT_TRUE(Read(*doc, ReadBytes(CadFixture(name))).Ok);
        tpnt* point = nullptr;
        for (int kind = 0; kind < PntTypeCount && !point; ++kind)
            point = (*doc->PntKinds)[kind].Head;
        ASSERT_NE(point, nullptr);
        point->ScaleRange = {255, 255};
        const std::string written = WriteCadMap(*doc);
        auto again = NewDoc();
        ASSERT_TRUE(Read(*again, written).Ok);
        EXPECT_EQ(Hex(WriteCadMap(*again)), Hex(written));
    }
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// The raster collection of the file's header block becomes the document's rasters, written
// back byte for byte, and a raster added afterwards is written with them.
TEST_F(CadMapFile, RastersOfTheHeaderBlockAreReadAsRastersAndWrittenBack) {
    auto doc = NewDoc();
    auto rasters = std::make_unique<tbits>(RasterDocOf(*doc));
    auto raster = std::make_unique<tbit>(tsinglerect{1, 2, 3, 4}, "sheet.tif", nullptr, false);
    raster->RefPoints.push_back(std::make_unique<trefpoint>(5, 6, raster.get(), 7.5f, 8.5f));
    ASSERT_FALSE(rasters->Insert(std::move(raster)));
    doc->Rasters = std::move(rasters);
    const std::string bytes = WriteCadMap(*doc);
    auto again = NewDoc();
    ASSERT_TRUE(Read(*again, bytes).Ok);
    ASSERT_TRUE(again->Rasters);
    const tbits& read = static_cast<const tbits&>(*again->Rasters);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.At(0)->ShortName(), "sheet.tif");
    EXPECT_EQ(read.At(0)->RefPoints.size(), 1u);
    EXPECT_EQ(read.At(0)->LoadState, 2) << "its tile file is read when it is first drawn";
    EXPECT_EQ(WriteCadMap(*again), bytes);
}

} // namespace
} // namespace qm::test
