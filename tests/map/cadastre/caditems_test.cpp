/*
 * Tests the items laid on a cadastral sheet and the maps attached to a document. The item list
 * goes out to a byte stream and back, with damaged streams refused, and single items are placed
 * against the frame, drawn and, when they link a map file, refreshed by that file's time.
 * Documents are then opened by extension and gathered in a set that reads them on first use. The
 * tests share the fixture's window, recording canvas and temporary folder, and those that build a
 * document do so without territory tables.
 */
#include "tests/map/cadastre/cadfixture.h"

#include "core/messagedialogs.h"
#include "map/cadastre/afilecs.h"
#include "map/cadastre/caditems.h"
#include "map/sheet/ramka.h"

#include <chrono>
#include <filesystem>

namespace qm::test {
namespace {

using CadSheet = CadWorld;

// The lowest byte comes first. The cast to unsigned makes a negative number shift as its two's
// complement: 12 gives 0C 00 00 00 and -5 gives FB FF FF FF.
std::string Int32(int32_t v) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return bytes;
}

TEST_F(CadSheet, TheItemListIsStoredAndReadBack) {
    Build(false);
    tcaditems& items = *doc->Items;
    std::string stream;
    items.Store(stream);
    EXPECT_EQ(stream, Int32(0)) << "a sheet without items";

    items.Insert(new tcaditem(doc.get(), 0));
    auto* link = new tcadlinkitem(doc.get(), 0);
    link->FileName = "maps/other.A";
    items.Insert(link);
    stream.clear();
    items.Store(stream);
    // The layout is the count, then each item's kind; a link (kind 1) adds the length of its name,
    // here 12, and the name without a terminator.
    EXPECT_EQ(stream, Int32(2) + Int32(0) + Int32(1) + Int32(12) + "maps/other.A");

    tcaditems copy(doc.get());
    size_t pos = 0;
    const Status loaded = copy.Load(stream + "rest", pos);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    // Load leaves pos just behind the list, so whatever follows it in the stream, here "rest", can
    // be read from there.
    EXPECT_EQ(pos, stream.size());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Item(0)->Kind(), 0);
    EXPECT_EQ(copy.Item(1)->Kind(), 1);
    std::string name;
    copy.Item(1)->GetName(name);
    EXPECT_EQ(name, "maps/other.A");
}

TEST_F(CadSheet, ABadCountKindOrLengthFailsTheReadWithAMessage) {
    Build(false);
    struct row {
        std::string stream;
        const char* message;
    };
    // Items are numbered from 1 in the messages, and the bytes left are counted after the length
    // field: with "abc" behind a length of 10, 3 remain.
    const row rows[] = {
        {Int32(-1), "Грешен брой обекти на листа: -1"},
        {Int32(1000000), "Грешен брой обекти на листа: 1000000"},
        {Int32(1) + Int32(7), "Обект 1: непознат вид 7"},
        {Int32(2) + Int32(0) + Int32(1) + Int32(-5), "Обект 2: дължина на името на файла -5, остават 0 байта"},
        {Int32(1) + Int32(1) + Int32(100000) + "abc", "Обект 1: дължина на името на файла 100000, остават 3 байта"},
        {Int32(1) + Int32(1) + Int32(10) + "abc", "Обект 1: дължина на името на файла 10, остават 3 байта"},
        {Int32(1) + Int32(1), "Обект 1: липсва дължината на името на файла"},
        {"ab", "Списъкът на обектите на листа е непълен."},
    };
    for (const row& r : rows) {
        tcaditems items(doc.get());
        size_t pos = 0;
        const Status loaded = items.Load(r.stream, pos);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.message(), W1251(r.message));
        // In the fourth row the first item is complete and only the second fails, yet the list
        // must still end up empty.
        EXPECT_EQ(items.Count(), 0) << "nothing half read is kept";
    }
}

TEST_F(CadSheet, ItemsArePlacedAgainstTheFrame) {
    Build(false);
    doc->Frame->box = {0, 0, 1000, 800};
    tcaditem item(doc.get(), 0);
    // The unscaled box is 100 by 100 and starts out at the frame's right edge, 1000 - 100 = 900,
    // and at its low y edge.
    pointtest::ExpectRect(item.Placement(), 900, 0, 1000, 100);
    // The right and bottom flags are not cleared here, so left and top must win over them. The
    // doubled x scale widens the box to 200 and leaves its height at 100, giving 700 to 800.
    item.AtFrameLeft = 1;
    item.AtFrameTop = 1;
    item.XScale = 2;
    pointtest::ExpectRect(item.Placement(), 0, 700, 200, 800);
    tcaditem free(doc.get(), 0);
    // With both flags off, X and Y themselves give the corner with the lowest coordinates.
    free.AtFrameRight = free.AtFrameBottom = 0;
    free.X = 50;
    free.Y = 60;
    pointtest::ExpectRect(free.Placement(), 50, 60, 150, 160);

    // Drawn framed, with its content mapped into the box; not shown, nothing.
    item.Draw(stop, *canvas);
    EXPECT_FALSE(Take().empty());
    item.Shown = 0;
    item.Draw(stop, *canvas);
    EXPECT_TRUE(Take().empty());
}

TEST_F(CadSheet, ALinkedMapIsReadAgainOnlyWhenItsFileChangedLater) {
    Build(false);
    const std::filesystem::path file = dir.path / "linked.A";
    tcadlinkitem item(doc.get(), 0);
    item.FileName = file.string();
    EXPECT_EQ(item.ContentWidth(), 0) << "no file, no content";
    WriteBytes(file, "PRYX");
    item.Refresh();
    ASSERT_TRUE(item.Linked);
    item.Linked->HeaderValue = 99; // marks the document read first
    // Both later file times are counted from this one and set directly, so the test need not wait;
    // the tolerance must lie between 5 and 15 seconds.
    const auto read = item.FileTime;
    std::filesystem::last_write_time(file, read + std::chrono::seconds(5));
    item.Refresh();
    EXPECT_EQ(item.Linked->HeaderValue, 99) << "5 seconds later: kept";
    std::filesystem::last_write_time(file, read + std::chrono::seconds(15));
    item.Refresh();
    EXPECT_EQ(item.Linked->HeaderValue, 1) << "15 seconds later: read again";
    item.FreeContent();
    EXPECT_FALSE(item.Linked);
}

TEST_F(CadSheet, DocumentsAreOpenedByTheirExtension) {
    Build(false);
    // The open stays silent: the caller shows the failure.
    ScriptedDialogs dialogs;
    const DialogsScope scope(dialogs);
    const Result<tcadfilereport> wrong = doc->OpenByExt("map.xyz", nullptr, 1);
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.status().message(), W1251("Грешен файл .XYZ"));
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(doc->Ready, 1);
    EXPECT_FALSE(doc->OpenByExt("drawing.dxf", nullptr, 1).ok()) << "reads nothing";
    const Result<tcadfilereport> binary = doc->OpenByExt("map.bak", nullptr, 1);
    EXPECT_FALSE(binary.ok()) << "the binary reader comes with the map files";
    // The failed read still leaves the document marked as loaded and ready.
    EXPECT_EQ(doc->Loaded, 1);
    EXPECT_EQ(doc->Ready, 1);
}

TEST_F(CadSheet, AttachedDocumentsAreHeldOnceAndReadOnFirstUse) {
    tafilecs set;
    auto a = std::make_unique<tafilec>(&window, tsinglerect{0, 0, 1000, 1000});
    // The test makes no folder "sub", so the detour has to be resolved from the path's text for
    // this name to equal the plain one.
    a->FileName = (dir.path / "sub" / ".." / "cad.A").string();
    auto b = std::make_unique<tafilec>(&window, tsinglerect{0, 0, 1000, 1000});
    b->FileName = (dir.path / "cad.A").string();
    auto c = std::make_unique<tafilec>(&window, tsinglerect{0, 0, 1000, 1000});
    c->FileName = (dir.path / "other.A").string();
    ASSERT_TRUE(set.Insert(a.release()));
    // A refused document stays with its caller: b is still held by its unique_ptr, while c is
    // released only once its insertion has succeeded.
    EXPECT_FALSE(set.Insert(b.get())) << "the same file by another path";
    ASSERT_TRUE(set.Insert(c.get()));
    tafilec* other = c.release();
    EXPECT_EQ(set.Count(), 2);
    // Leading blanks and letter case do not matter in the search.
    tafilec* first = set.Find("  " + (dir.path / "CAD.A").string());
    ASSERT_NE(first, nullptr);

    set.SetVisible(*other, false);
    set.Draw(stop, *canvas);
    // None of these files is written by the test, so Loaded tells that a read was tried, not that
    // it found a map.
    EXPECT_EQ(first->Loaded, 1);
    EXPECT_EQ(other->Loaded, 0) << "an invisible map is not read by drawing";
    std::unique_ptr<tcontourtree> tree;
    set.CollectContours(1, tree);
    EXPECT_EQ(other->Loaded, 1) << "but by collecting contours";
    ASSERT_TRUE(tree);

    // Searches look into the visible documents only.
    tuz* s = nullptr;
    NewUzAt(s, SignType, 10, 10, 0);
    ASSERT_TRUE(other->InsertUz(s, SignType));
    // Starts far above any distance on the map, so the null result below comes from the map being
    // invisible and not from the sign being out of range.
    float distance = 1e30f;
    tuz* found = nullptr;
    EXPECT_EQ(set.NearestSign(10, 10, distance, found), nullptr);
    set.SetVisible(*other, true);
    EXPECT_EQ(set.NearestSign(10, 10, distance, found), other);
    EXPECT_EQ(found, s);
    set.Remove(*other);
    EXPECT_EQ(set.Count(), 1);

    // A map renamed while attached (a transformation gives it the suffix of its new
    // coordinate system) is still the one removed, and the only one.
    auto z = std::make_unique<tafilec>(&window, tsinglerect{0, 0, 1000, 1000});
    z->FileName = (dir.path / "zz.A").string();
    ASSERT_TRUE(set.Insert(z.get()));
    tafilec* renamed = z.release();
    // The old name sorts after cad.A and the new one before it, so a search by the new name in a
    // set ordered by the old names would miss the document or hit its neighbour.
    renamed->FileName = (dir.path / "aa_UTM35.A").string();
    set.Remove(*renamed);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Item(0), first);
}

} // namespace
} // namespace qm::test
