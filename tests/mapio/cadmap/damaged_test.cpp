// Damaged cadastral map files: every truncation of the golden file and counts, lengths,
// offsets and types changed one at a time are refused with a message naming the file and
// the byte, or read with what the reader mends named; nothing is left behind; and the fuzz
// target replays the fixtures and their mutations.
#include "tests/mapio/cadmap/cadmapfixture.h"
#include "tests/mapio/cadmap/fuzz/cadmap_fuzz.h"

#include "map/elements/podlinks.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace qm::test {
namespace {

// The bytes as the file stores them on a little-endian machine: 300 in I16 below is 2C 01. The
// explicit length keeps zero bytes, which a string built from the pointer alone would stop at.
std::string I32(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string I16(int16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}

// Copied with memcpy because the place may be unaligned. The range isn't checked: the caller must
// make sure that four bytes follow `at`.
int32_t Int32At(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Places in the golden file, found through its trailer and indexes.
struct tplaces {
    // Keeps a reference, not a copy, so the string has to outlive the object. The places are
    // looked up anew on each call.
    explicit tplaces(const std::string& b) : bytes(b) {}
    const std::string& bytes;
    // The last 40 bytes hold ten offsets of four bytes, so i runs from 0 to 9. The tests use 0 for
    // texts, 1 for signs, 2 for points, 3 for the contour index and 4 for the line index. In a
    // file of 2000 bytes Trailer(3) is read at 1960 + 12 = 1972.
    size_t Trailer(int i) const { return static_cast<size_t>(Int32At(bytes, bytes.size() - 40 + 4 * i)); }
    size_t Line(int i) const { return static_cast<size_t>(Int32At(bytes, Trailer(4) + 4 + 27 * i + 4)); }
    // Built like the line index but with entries of 24 bytes: the offset of contour 2 is 4 + 48 +
    // 4 = 56 bytes in.
    size_t Contour(int i) const { return static_cast<size_t>(Int32At(bytes, Trailer(3) + 4 + 24 * i + 4)); }
    // Past the line end that closes the version come 16 bytes of fixed header, then the block,
    // whose first value is the offset of its end. The case of the wrong fixed header steps back
    // those 16 bytes.
    size_t Block() const { return bytes.find("\r\n") + 2 + 16; }
};

// A part of a warning is enough. The text has to be in the warnings' own encoding, which is why
// the callers pass Cyrillic through W1251.
bool HasWarning(const tcadmapresult& read, const std::string& text) {
    for (const std::string& w : read.Warnings)
        if (w.find(text) != std::string::npos) return true;
    return false;
}

class CadMapDamaged : public CadMapWorld {
protected:
    // Reads the bytes and checks that they are refused as a damaged file: the message
    // names the file and the byte, and what was read is read-only.
    void ExpectRefused(const std::string& bytes) {
        auto doc = NewDoc();
        const tcadmapresult read = Read(*doc, bytes);
        EXPECT_FALSE(read.Ok);
        // A damaged file and a refused one are different outcomes, both with Ok false; this check
        // accepts only the first. ASSERT leaves this method alone, so the calling test goes on
        // with its next case.
        ASSERT_FALSE(read.Refused);
        // rfind with position 0 can match only at the start, so 0 means that the message begins
        // with this text. The byte in the message must also be the one in StoppedAt.
        EXPECT_EQ(read.Message.rfind(
                      W1251("Грешен формат на файла. cad.A, байт ") + std::to_string(read.StoppedAt) + ": ", 0),
                  0u)
            << read.Message;
        EXPECT_GE(read.StoppedAt, 0);
        // Equal to the size is allowed: a file that is cut short can stop the reader exactly at
        // its end.
        EXPECT_LE(read.StoppedAt, static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(doc->ReadOnly, 1);
        EXPECT_EQ(doc->Saved, 1);
        EXPECT_EQ(doc->Ready, 1);
        EXPECT_TRUE(HasWarning(read, W1251("отворена само за четене")));
    }
};

TEST_F(CadMapDamaged, EveryTruncationIsRefusedAndLeavesNothingBehind) {
    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    // Counts of linked objects before the loop. Each document is destroyed at the end of its
    // round, so a contour, line reference or list node that a broken-off read forgot would leave
    // the counts higher at the end.
    const tlinkcounts before = LinkCounts();
    // From the empty file up to one byte short of the whole; the complete file isn't among them.
    for (size_t n = 0; n < golden.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string cut = golden.substr(0, n);
        if (n < 10) {
            // Cut inside the version: refused, or read as another version, whose content
            // is not read or is found damaged.
            auto doc = NewDoc();
            const tcadmapresult read = Read(*doc, cut);
            EXPECT_EQ(doc->CountLines(), 0);
            EXPECT_TRUE(read.Ok || read.Refused || doc->ReadOnly);
            continue;
        }
        ExpectRefused(cut);
        // Dopusk lives in the global nomenclature and outlasts the document, so it is put back
        // before the next file is read.
        Nom().Dopusk = 5.0f;
    }
    EXPECT_EQ(LinkCounts().Contours, before.Contours);
    EXPECT_EQ(LinkCounts().LineRefs, before.LineRefs);
    EXPECT_EQ(LinkCounts().ListNodes, before.ListNodes);
}

// One change to the golden file and what is expected of it. The place is a function because it is
// found through the file's own offsets, not written as a number.
struct tmutation {
    const char* name;
    std::function<size_t(const tplaces&)> at;
    std::string bytes; // written over the bytes at that place
    // Null: refused as damaged. Otherwise the check of what was read.
    std::function<void(tafilec&, const tcadmapresult&)> read;
};

// The golden bytes with the mutation's bytes written over its place; empty when they would
// reach past the end.
std::string Mutated(const std::string& golden, const tmutation& c) {
    std::string bytes = golden;
    // The places come from the unchanged bytes. As the replacement has the length of what it
    // covers, the rest of the file keeps its place and one value alone is wrong.
    const size_t at = c.at(tplaces(golden));
    if (at + c.bytes.size() > bytes.size()) return {};
    return bytes.replace(at, c.bytes.size(), c.bytes);
}

TEST_F(CadMapDamaged, CountsLengthsOffsetsAndTypesAreCheckedBeforeUse) {
    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    // Counted from Line(i), the type is at -6 and the count at -4 for the first line of a type,
    // the line's number at +7 and its vertex count at +21. From Contour(i), the count of
    // references is at +48 and the first reference at +50. A section of texts, signs or points
    // starts with its type, and the count follows at +2.
    const tmutation cases[] = {
        {"a negative line count", [](const tplaces& p) { return p.Line(0) - 4; }, I32(-1), {}},
        {"more lines than the bytes hold", [](const tplaces& p) { return p.Line(0) - 4; }, I32(0x7FFFFFFF), {}},
        {"more vertices than the bytes hold", [](const tplaces& p) { return p.Line(0) + 21; }, I32(100000000), {}},
        {"a negative vertex count", [](const tplaces& p) { return p.Line(0) + 21; }, I32(-5), {}},
        {"the first line type out of range", [](const tplaces& p) { return p.Line(0) - 6; }, I16(300), {}},
        {"a later line type out of range is type 2", [](const tplaces& p) { return p.Line(1) - 6; }, I16(300),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok) << read.Message;
             int n = 0;
             for (const tline* l = doc.LineChains[2]; l; l = l->Next)
                 ++n;
             // The second type written is 6, with the four lines l2 to l5 of BuildFixtureMap. They
             // are chained under type 2 together, since the type is stored once for the group.
             EXPECT_EQ(n, 4);
         }},
        {"a repeated line number", [](const tplaces& p) { return p.Line(1) + 7; }, I32(1),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok);
             EXPECT_TRUE(HasWarning(read, W1251("Линия 1 е записана повече от веднъж")));
             EXPECT_TRUE(HasWarning(read, W1251("грешна страна 2")));
             EXPECT_EQ(doc.CurZeml->Group(1)->Members->Member(0)->LineRefCount(), 1);
         }},
        {"more line references than the bytes hold",
         [](const tplaces& p) { return p.Contour(0) + 48; },
         I16(32767),
         {}},
        {"a negative count of line references", [](const tplaces& p) { return p.Contour(0) + 48; }, I16(-2), {}},
        {"a reference to an unknown line", [](const tplaces& p) { return p.Contour(0) + 50; }, I32(99),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok);
             EXPECT_TRUE(HasWarning(read, W1251("грешна страна 99")));
             // The first of the two references was overwritten, and the one after it is still read
             // and kept.
             EXPECT_EQ(doc.CurZeml->Group(1)->Members->Member(0)->LineRefCount(), 1);
         }},
        {"a contour whose references are all unknown is left out", [](const tplaces& p) { return p.Contour(2) + 48; },
         std::string("\x02\x00\x63\x00\x00\x00\x64\x00\x00\x00", 10),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok);
             // The bytes put in are a count of 2 and the numbers 99 and 100, neither of which is a
             // line. Of the three contours in the group two remain.
             EXPECT_EQ(doc.CurZeml->Group(1)->Members->Count(), 2);
             EXPECT_TRUE(HasWarning(read, W1251("контур без линии е пропуснат")));
         }},
        {"a header block ending outside the file", [](const tplaces& p) { return p.Block(); }, I32(1 << 20), {}},
        {"a header block ending inside its own offset", [](const tplaces& p) { return p.Block(); }, I32(30), {}},
        {"more rasters than the block holds", [](const tplaces& p) { return p.Block() + 24; }, I32(1000), {}},
        {"a negative raster path length", [](const tplaces& p) { return p.Block() + 24 + 4 + 18; }, I32(-1), {}},
        {"a linked map's name longer than the block",
         [](const tplaces& p) { return p.Block() + 117; },
         I32(100000),
         {}},
        {"a wrong fixed header", [](const tplaces& p) { return p.Block() - 16; }, std::string("\x00\x00XYZ", 5), {}},
        {"more texts than the bytes hold", [](const tplaces& p) { return p.Trailer(0) + 2; }, I32(1000000), {}},
        {"a negative sign count", [](const tplaces& p) { return p.Trailer(1) + 2; }, I32(-1), {}},
        {"more points than the bytes hold", [](const tplaces& p) { return p.Trailer(2) + 2; }, I32(1000), {}},
        {"an unknown sign type is type 2", [](const tplaces& p) { return p.Trailer(1); }, I16(2000),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok);
             EXPECT_EQ(doc.UzChains[10].Head, nullptr);
             // ASSERT, because the next line dereferences the head. It leaves this lambda, not the
             // test.
             ASSERT_NE(doc.UzChains[2].Head, nullptr);
             EXPECT_EQ(doc.UzChains[2].Head->Type, 2);
         }},
        {"an unknown point kind is kind 2", [](const tplaces& p) { return p.Trailer(2); }, I16(60),
         [](tafilec& doc, const tcadmapresult& read) {
             EXPECT_TRUE(read.Ok);
             ASSERT_NE((*doc.PntKinds)[2].Head, nullptr);
             // The point is not just chained under kind 2: its own Kind has to agree with the
             // chain it hangs in.
             EXPECT_EQ((*doc.PntKinds)[2].Head->Kind, 2);
         }},
        {"a group without its end", [](const tplaces& p) { return p.Trailer(0) - 2; }, std::string("\x01", 1), {}},
        {"a trailer pointing elsewhere", [](const tplaces& p) { return p.bytes.size() - 40; }, I32(7), {}},
    };
    for (const tmutation& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Mutated(golden, c);
        // An empty result means that the mutation fell outside the file. Without this check an
        // empty file would be read instead and refused for another reason, and the case would pass
        // without testing anything.
        ASSERT_FALSE(bytes.empty());
        if (!c.read) {
            ExpectRefused(bytes);
        } else {
            auto doc = NewDoc();
            const tcadmapresult read = Read(*doc, bytes);
            c.read(*doc, read);
            // A file that could be mended stays writable, unlike a refused one, which
            // ExpectRefused wants read-only.
            EXPECT_EQ(doc->ReadOnly, 0);
        }
        Nom().Dopusk = 5.0f;
    }
}

TEST_F(CadMapDamaged, AFileWithoutItsLastGroupsTrailerIsRefused) {
    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    // Half of the 40 bytes of the trailer are cut off.
    ExpectRefused(golden.substr(0, golden.size() - 20));
    // An older layout without room for a trailer keeps the saved rectangle it had.
    std::string old = ReadBytes(CadFixture("cad622.A"));
    // The trailer's third offset, that of the points, as in tplaces::Trailer(2).
    const size_t points = static_cast<size_t>(Int32At(old, old.size() - 40 + 8));
    auto doc = NewDoc();
    // Set to recognisable values before the read, so that it shows whether the reader touched
    // them.
    doc->HomeExtent = {1, 2, 3, 4};
    // The first FF FF after the start of the points is taken as their end, and 2 steps past it.
    // Ten more bytes are kept below, too few for a trailer of 40.
    const size_t end = old.find(std::string("\xFF\xFF", 2), points) + 2;
    const tcadmapresult read = Read(*doc, old.substr(0, end + 10));
    EXPECT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(doc->HomeExtent.Right, 3);
}

std::string F32(float v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// Eight bytes, for the coordinates of survey points, which are stored as doubles while signs,
// texts and vertices use floats.
std::string F64(double v) {
    return std::string(reinterpret_cast<const char*>(&v), 8);
}

// A position that is not a finite number would order the document's trees and point index
// wrongly (a sign so filed was once freed while its tree still held it): the file is
// refused as damaged at that byte, wherever such a position stands. nansigns.A is the
// reduced fuzz input: three signs of one type, the first at x NaN.
TEST_F(CadMapDamaged, PositionsThatAreNoFiniteNumbersAreRefused) {
    const std::string nan = ReadBytes(CadFixture("nansigns.A"));
    ASSERT_FALSE(nan.empty());
    {
        auto doc = NewDoc();
        const tcadmapresult read = Read(*doc, nan);
        EXPECT_FALSE(read.Ok);
        EXPECT_NE(read.Message.find(W1251("координатата не е крайно число")), std::string::npos) << read.Message;
        // Compared as bytes because NaN is not equal to itself. StoppedAt must point at the start
        // of the bad value, not behind it.
        EXPECT_EQ(nan.substr(size_t(read.StoppedAt), 4), F32(std::nanf("")));
    }
    ExpectRefused(nan);
    FuzzCadMapReader(reinterpret_cast<const uint8_t*>(nan.data()), nan.size());

    const std::string golden = ReadBytes(CadFixture("cad623.A"));
    const float inf = std::numeric_limits<float>::infinity();
    // In a section the first element's x is at +8 and its y at +12; a line's first vertex is at
    // +25 and +29. A survey point has two doubles from +19, so its height follows at 19 + 16 = 35.
    const tmutation cases[] = {
        {"a sign's x", [](const tplaces& p) { return p.Trailer(1) + 8; }, F32(std::nanf("")), {}},
        {"a sign's y", [](const tplaces& p) { return p.Trailer(1) + 12; }, F32(-inf), {}},
        {"a text's x", [](const tplaces& p) { return p.Trailer(0) + 8; }, F32(inf), {}},
        {"a vertex's x", [](const tplaces& p) { return p.Line(0) + 25; }, F32(std::nanf("")), {}},
        {"a vertex's y", [](const tplaces& p) { return p.Line(2) + 29; }, F32(inf), {}},
        {"a survey point's easting",
         [](const tplaces& p) { return p.Trailer(2) + 19; },
         F64(std::numeric_limits<double>::quiet_NaN()),
         {}},
        {"a survey point's height", [](const tplaces& p) { return p.Trailer(2) + 35; }, F32(inf), {}},
    };
    for (const tmutation& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Mutated(golden, c);
        ASSERT_FALSE(bytes.empty());
        const size_t at = c.at(tplaces(golden));
        auto doc = NewDoc();
        const tcadmapresult read = Read(*doc, bytes);
        EXPECT_FALSE(read.Ok);
        // The exact byte is known here, so it is checked more strictly than in ExpectRefused,
        // which accepts a byte anywhere in the file. The second read below adds the checks of the
        // message's start and of the read-only state.
        EXPECT_EQ(read.StoppedAt, int64_t(at)) << read.Message;
        EXPECT_NE(read.Message.find(W1251("координатата не е крайно число")), std::string::npos) << read.Message;
        ExpectRefused(bytes);
        Nom().Dopusk = 5.0f;
    }
}

TEST_F(CadMapDamaged, FuzzTargetReplaysFixturesAndMutations) {
    std::vector<std::string> seeds;
    for (const char* name :
         {"cad611", "cad613", "cad615", "cad616", "cad618", "cad620", "cad621", "cad622", "cad623", "nansigns"})
        seeds.push_back(ReadBytes(CadFixture(std::string(name) + ".A")));
    // The fixtures go through the target unchanged first. Nothing is compared: the target has to
    // come back without a crash.
    for (const std::string& seed : seeds)
        FuzzCadMapReader(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    // Mutations: bytes changed, values that matter to the reader put in, bytes removed or
    // doubled, the file cut.
    const std::string tokens[] = {I32(-1),
                                  I32(0),
                                  I32(1),
                                  I32(0x7FFFFFFF),
                                  I16(-1),
                                  I16(0),
                                  I16(300),
                                  std::string(1, '\xFF'),
                                  std::string(1, '\0'),
                                  std::string(4, '\0')};
    // A fixed seed, and the standard defines what mt19937 returns for it, so a failing run comes
    // back the same.
    std::mt19937 random(20081124);
    int taken = 0;
    for (int run = 0; run < 3000; ++run) {
        // The ten seeds take turns, which gives each of them 300 of the 3000 runs.
        std::string bytes = seeds[run % seeds.size()];
        const int edits = 1 + int(random() % 3);
        // An earlier edit may have emptied the string, by cutting it at 0 for example, and the
        // remainder by its size would then divide by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            case 1: {
                const std::string& token = tokens[random() % std::size(tokens)];
                // The number of bytes replaced is limited to those left, but the token goes in
                // whole: four bytes put two before the end replace two and lengthen the file by
                // two.
                bytes.replace(at, std::min(token.size(), bytes.size() - at), token);
                break;
            }
            case 2:
                // Removes 1 to 16 bytes, or fewer near the end, where erase stops by itself. The
                // offsets stored in the file then no longer match the places behind the gap.
                bytes.erase(at, 1 + random() % 16);
                break;
            case 3:
                bytes.resize(at);
                break;
            default:
                // substr makes a copy first, so the string isn't inserted into itself. Up to 16
                // bytes are doubled and what follows moves back.
                bytes.insert(at, bytes.substr(at, 1 + random() % 16));
            }
        }
        auto doc = NewDoc();
        // The same bytes are read twice, here in the nomenclature of this fixture and below by the
        // fuzz target.
        if (Read(*doc, bytes).Ok) ++taken;
        FuzzCadMapReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        Nom().Dopusk = 5.0f;
    }
    // Guards the test itself: if no mutated file were accepted, the runs would exercise nothing
    // but refusals.
    EXPECT_GT(taken, 0);
}

} // namespace
} // namespace qm::test
