// Damaged exchange files are refused before any table of the territory is touched, with a
// message naming the block and the line; a file of other programs' habits is read.
#include "tests/cadastre/cadfile/cadfilefixture.h"

#include <algorithm>

namespace qm::test {
namespace {

const char* const kHeader = "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nEND_HEADER\r\n";

class CadFileDamaged : public CadFileTest {};

// Reads a good file first so that the territory's tables exist, then offers each damaged file to a
// fresh document and checks the exact message, that no question was asked, that no map file
// appeared and that the count of persons is unchanged.
TEST_F(CadFileDamaged, RefusedFilesNameTheirFault) {
    // A territory with data: a refused file must not ask about it or empty it.
    {
        // The document ends with this block, before the lambda below opens a table of the same
        // territory on its own.
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        ASSERT_TRUE(Open(doc, Copy("v400.cad")).ok());
    }
    // Opens the persons table afresh at each call, so the count comes from the file on disk and
    // not from a document's view of it.
    const auto persons = [&] {
        DbfTable t;
        EXPECT_TRUE(t.Open(dir.path / "12345so.DBF", DbfOpenMode::ReadOnly).ok());
        return t.LiveCount();
    };
    const uint32_t before = persons();
    struct tcase {
        const char* name;
        std::string bytes;
        const char* message; // UTF-8, after the file name
    };
    const std::string h = kHeader;
    const tcase cases[] = {
        {"empty", "", "Файлът е повреден: липсва блок HEADER. Нищо не е прочетено."},
        {"foreign", "<html>\r\n<body>\r\n", "Файлът е повреден: липсва блок HEADER. Нищо не е прочетено."},
        {"header unclosed", "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\n",
         "Файлът е прекъснат на ред 3: блокът HEADER от ред 1 няма край. Нищо не е прочетено."},
        {"layer unclosed", h + "LAYER CADASTER\r\nP 2 1 1 1\r\nTABLE ULIC\r\nEND_TABLE\r\n",
         "Файлът е повреден: блок LAYER от ред 5 не е затворен преди ред 7. Нищо не е прочетено."},
        {"table truncated", h + "TABLE PERSONS\r\nF PERSON C 13 0\r\nD \"1\"\r\n",
         "Файлът е прекъснат на ред 7: блокът TABLE PERSONS от ред 5 няма край. Нищо не е прочетено."},
        {"cut in the middle of a record, blank lines after it",
         h + "TABLE PERSONS\r\nF PERSON C 13 0\r\nD \"1\r\n\r\n  \r\n",
         "Файлът е прекъснат на ред 7: блокът TABLE PERSONS от ред 5 няма край. Нищо не е прочетено."},
        {"nul byte", h + std::string("LAYER CADASTER\r\nP 2 1\0 1 1\r\nEND_LAYER\r\n", 39),
         "Файлът е повреден: ред 6 съдържа нулев байт. Нищо не е прочетено."},
        {"long line", h + "TABLE ULIC\r\nD " + std::string(70000, '1') + "\r\nEND_TABLE\r\n",
         "Файлът е повреден: ред 6 е твърде дълъг. Нищо не е прочетено."},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir.path / "damaged.cad";
        WriteBytes(file, c.bytes);
        // The good reading and the earlier cases share this record of questions, so it is emptied
        // for the check below to speak of this file alone.
        prompts.Asked.clear();
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        const Result<tcadfilereport> result = Open(doc, file.string());
        ASSERT_FALSE(result.ok());
        // The status carries Windows-1251 text with the file name in front, while the literals
        // here are UTF-8, hence the conversion before the compare.
        EXPECT_EQ(Win1251ToUtf8(result.status().message()), file.string() + ": " + c.message);
        EXPECT_TRUE(prompts.Asked.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.path / "damaged.a"));
        EXPECT_EQ(persons(), before);
    }
}

// A file that is not there gets a message of another shape: the path stands inside the sentence,
// not in front of it as for a damaged file.
TEST_F(CadFileDamaged, MissingFileFailsWithItsMessage) {
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    const std::string path = (dir.path / "none.cad").string();
    const Result<tcadfilereport> result = Open(doc, path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(Win1251ToUtf8(result.status().message()), "Файлът:" + path + " не е намерен");
}

// The block frame is sound here and the header's content is at fault, so the reasons are looked
// for in the dialogs and the protocol, not in the returned status.
TEST_F(CadFileDamaged, HeaderFaultsFailTheReading) {
    struct tcase {
        const char* name;
        std::string header;
        // The dialogs in order and complete: one too many fails the case as surely as a missing
        // one.
        std::vector<std::string> shown;
        // Can differ from the dialog: a missing and a malformed territory code are told apart
        // there but end the protocol with the same line.
        std::string lastProtocol;
    };
    // Every refusal is said, naming the file and what is wrong in it.
    const std::filesystem::path file = dir.path / "h.cad";
    const std::string name = file.string();
    // The version is quoted as the file writes it, 2.10 staying 2.10, except that nan comes back
    // in capitals. An ordered comparison with a NaN is false, so a range test written the wrong
    // way round would let it through.
    const tcase cases[] = {
        {"no territory",
         "HEADER\r\nVERSION 4.00\r\nEND_HEADER\r\n",
         {"Във файла " + name + " липсва ЕКНМ на населено място (ред EKATTE в заглавния блок): файлът не е прочетен."},
         "Липсва ЕКНМ на населено място"},
        {"a territory code that is not a number",
         "HEADER\r\nVERSION 4.00\r\nEKATTE 12X45\r\nEND_HEADER\r\n",
         {"ЕКАТТЕ \"12X45\" на ред 3 на файла " + name + " не е код на землище (до пет цифри): файлът не е прочетен."},
         "Липсва ЕКНМ на населено място"},
        {"version 2.10",
         "HEADER\r\nVERSION 2.10\r\nEKATTE 12345\r\nEND_HEADER\r\n",
         {"Грешна версия 2.10 на файла " + name},
         "Грешна версия 2.10 на ред 2"},
        {"version 2.5",
         "HEADER\r\nVERSION 2.5\r\nEKATTE 12345\r\nEND_HEADER\r\n",
         {"Грешна версия 2.5 на файла " + name},
         "Грешна версия 2.5 на ред 2"},
        {"version nan",
         "HEADER\r\nVERSION nan\r\nEKATTE 12345\r\nEND_HEADER\r\n",
         {"Грешна версия NAN на файла " + name},
         "Грешна версия NAN на ред 2"},
        {"a header alone",
         "HEADER\r\nVERSION 4.00\r\nEKATTE 54321\r\nEND_HEADER\r\n",
         {"Файлът " + name +
          " съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за землище "
          "и не е прочетен."},
         "Файлът " + name +
             " съдържа само заглавна част (HEADER), без слоеве (LAYER) и таблици (TABLE): в него няма данни за "
             "землище и не е прочетен."},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, c.header);
        dialogs.asked.clear();
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        EXPECT_FALSE(Open(doc, file.string()).ok());
        EXPECT_EQ(DialogTexts(dialogs), c.shown);
        const std::vector<std::string> protocol = ProtocolOf(file.string());
        // Calling back() on an empty vector is undefined, so a missing protocol must end the test
        // here.
        ASSERT_FALSE(protocol.empty());
        EXPECT_EQ(protocol.back(), c.lastProtocol);
        // Code 54321 belongs to the header-alone case and to no other in this test, so a file
        // whose name starts with it would come from that reading. The rfind from position 0 gives
        // 0 exactly for such a name.
        EXPECT_FALSE(std::filesystem::exists(dir.path / "h.a"));
        // No table of a territory is left behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            EXPECT_NE(entry.path().filename().string().rfind("54321", 0), 0u) << entry.path();
    }
}

// The version becomes a whole number of hundredths, 3.01 giving 301, but 4.01 and 4.03 both give
// 400 as 4.00 does.
TEST_F(CadFileDamaged, VersionsOfTheHeaderAreTakenAsTheyAre) {
    struct tcase {
        const char* version;
        int32_t code;
    };
    for (const tcase& c :
         {tcase{"1.00", 100}, tcase{"3.01", 301}, tcase{"4.00", 400}, tcase{"4.03", 400}, tcase{"4.01", 400}}) {
        SCOPED_TRACE(c.version);
        // The empty LAYER is there because a file of its HEADER alone is refused, whatever its
        // version.
        const std::string bytes = std::string("HEADER\r\nVERSION ") + c.version +
                                  "\r\nEKATTE 12345\r\nEND_HEADER\r\nLAYER CADASTER\r\nEND_LAYER\r\n";
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
        ASSERT_TRUE(reader.OpenText().ok());
        EXPECT_TRUE(reader.ReadBlocks());
        EXPECT_EQ(reader.Version, c.code);
    }
}

TEST_F(CadFileDamaged, CoordinateSystemsFromTheHeader) {
    struct tcase {
        const char* line;
        int system;
        const char* unknown; // the system named as the file gives it, when no system has that name
    };
    // The parts are split by commas and the middle one may be empty. The last case shows that
    // spaces around the value are dropped while the one inside "Local grid" stays; an unknown name
    // gives -1 and keeps its text.
    for (const tcase& c : {tcase{"COORDTYPE 1970,Балтийска,K9", 3, ""}, tcase{"COORDTYPE UTM,,35", 9, ""},
                           tcase{"COORDTYPE 1970,,K5", 1, ""}, tcase{"COORDTYPE UTM,,36", -1, "UTM,,36"},
                           tcase{"COORDTYPE  Local grid,Балтийска,X1 ", -1, "Local grid,Балтийска,X1"}}) {
        SCOPED_TRACE(c.line);
        // The lines hold Cyrillic letters, so the whole file is turned into Windows-1251, as the
        // reader expects.
        const std::string bytes = Utf8ToWin1251(std::string("HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\n") + c.line +
                                                "\r\nEND_HEADER\r\nLAYER CADASTER\r\nEND_LAYER\r\n");
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
        ASSERT_TRUE(reader.OpenText().ok());
        EXPECT_TRUE(reader.ReadBlocks());
        EXPECT_EQ(doc.CoordSystem, c.system);
        EXPECT_EQ(Win1251ToUtf8(reader.UnknownSystem), c.unknown);
    }
}

TEST_F(CadFileDamaged, FloorsOfTheSchemesLayer) {
    // Floors number the lines of a building's plans; a floor above 126 is refused, and
    // after END_ET the lines of the floor before are no longer found.
    const std::string bytes = "HEADER\r\nVERSION 3.00\r\nEKATTE 12345\r\nEND_HEADER\r\nLAYER SHEMI\r\n"
                              "ET 0 200\r\nET 0 1\r\nL 146 1 0\r\n1 0 0;2 0 1;3 1 1;1 0 0\r\nEND_ET\r\n"
                              "C 1 501.1.1.1 0.5 0.5 1\r\n1\r\nEND_LAYER\r\n";
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
    ASSERT_TRUE(reader.OpenText().ok());
    ASSERT_TRUE(reader.ReadBlocks());
    std::vector<std::string> lines;
    for (const std::string& l : reader.Protocol())
        lines.push_back(Win1251ToUtf8(l));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Грешна стойност \"200\" на ред 6: записът е пропуснат"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Грешна страна 1 в 501.1.1.1 на ред 12"), lines.end());
    // The line of kind 146 is kept in chain 70 and carries floor 1, from the second ET and not
    // from the refused one.
    ASSERT_NE(doc.LineChains[70], nullptr);
    EXPECT_EQ(doc.LineChains[70]->Layer, 1);
}

TEST_F(CadFileDamaged, BasementPlansLandOnTheirOwnNegativeFloors) {
    // A building's plans of two basements and two storeys, each floor with its own line 1
    // and a room bounded by it: every line and room stays on its floor, and each room finds
    // the line of its own floor.
    std::string bytes = "HEADER\r\nVERSION 4.02\r\nEKATTE 12345\r\nEND_HEADER\r\nLAYER SHEMI\r\n";
    const int floors[] = {-2, -1, 1, 2};
    for (const int floor : floors) {
        const std::string y = std::to_string(10 * (floor + 3)), y5 = std::to_string(10 * (floor + 3) + 5);
        bytes += "ET 501.1.1 " + std::to_string(floor) + "\r\nL 146 1 0 0 0\r\n1 0 " + y + ";2 5 " + y + ";3 5 " + y5 +
                 ";1 0 " + y + "\r\nC 1 501.1.1." + std::to_string(floor + 3) + " 1 " + y + " 1\r\n1\r\nEND_ET\r\n";
    }
    bytes += "END_LAYER\r\n";
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
    ASSERT_TRUE(reader.OpenText().ok());
    ASSERT_TRUE(reader.ReadBlocks());
    // The complaints about skipped records and sides start with this stem, so its absence shows
    // that each record was accepted.
    for (const std::string& l : reader.Protocol())
        EXPECT_EQ(Win1251ToUtf8(l).find("Грешн"), std::string::npos) << Win1251ToUtf8(l);
    std::vector<int> lineFloors;
    // The cast to a signed byte gives the floor back however Layer is held: 254 becomes -2, and -2
    // stays -2.
    for (const tline* l = doc.LineChains[70]; l; l = l->Next)
        lineFloors.push_back(static_cast<int8_t>(l->Layer));
    // The order within the chain is not part of the check, so the floors are sorted to match the
    // ascending list above.
    std::sort(lineFloors.begin(), lineFloors.end());
    EXPECT_EQ(lineFloors, std::vector<int>(std::begin(floors), std::end(floors)));
    std::vector<int> roomFloors;
    // An ASSERT inside the lambda leaves that call alone, not the test; the comparison of the
    // floors after it still runs.
    doc.ForEachGroup([&](tzeml&, tcadgroup& group) {
        for (int32_t i = 0; i < group.Members->Count(); ++i) {
            const tcontour& room = *group.Members->Member(i);
            roomFloors.push_back(static_cast<int8_t>(room.Layer));
            ASSERT_NE(room.Lines, nullptr);
            EXPECT_EQ(room.Lines->Line->Layer, room.Layer);
        }
    });
    std::sort(roomFloors.begin(), roomFloors.end());
    // Equal lists mean one room for each floor, none lost and none moved to another.
    EXPECT_EQ(roomFloors, lineFloors);
}

TEST_F(CadFileDamaged, MissingReferenceTakesTheCoordinatesAsTheyAre) {
    // A document with the forest map's reference point: without REFERENCE the file's
    // coordinates are absolute and land at their place in its frame.
    const std::string bytes = "HEADER\r\nVERSION 4.00\r\nEKATTE 12345\r\nEND_HEADER\r\nLAYER CADASTER\r\n"
                              "P 2 1 4700100.00 8500200.00 0 0\r\nEND_LAYER\r\n";
    tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
    // The origin must be set before ReadBlocks, which places the points relative to it.
    doc.OriginX = 8500000;
    doc.OriginY = 4700000;
    TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
    ASSERT_TRUE(reader.OpenText().ok());
    ASSERT_TRUE(reader.ReadBlocks());
    std::string protocol;
    for (const std::string& l : reader.Protocol())
        protocol += Win1251ToUtf8(l) + "\n";
    // The whole protocol is compared, so one more line of complaint fails the test. Its title
    // holds a date, so the match needs the reader's day to be fixed.
    EXPECT_EQ(protocol, "Протокол от четене на v.cad на 05.03.2024 г.\nVERSION 4.00\nEKATTE 12345\n"
                        "Липсва REFERENCE: чете се като REFERENCE 0 0\n");
    const tpnt* p = (*doc.PntKinds)[2].Head;
    ASSERT_NE(p, nullptr);
    // The file gives the northing first, so the pair lands swapped: X is 8500200 - 8500000 = 200
    // and Y is 4700100 - 4700000 = 100.
    EXPECT_DOUBLE_EQ(p->X, 200.0);
    EXPECT_DOUBLE_EQ(p->Y, 100.0);
}

TEST_F(CadFileDamaged, BadValuesSkipTheirRecordWithAProtocolLine) {
    struct tcase {
        const char* name;
        std::string layer;
        std::string protocol;
    };
    const tcase cases[] = {
        {"nan", "P 2 1 nan 1 0 0\r\n", "Грешна стойност \"nan\" на ред 6: записът е пропуснат"},
        {"beyond single", "S 20 0 1e39 1 0 1\r\n", "Грешна стойност \"1e39\" на ред 6: записът е пропуснат"},
        {"id past 64 bits", "C 1 99999999999999999999.1 1 1 1\r\n1\r\n",
         "Грешна стойност \"99999999999999999999.1\" на ред 6: записът е пропуснат"},

        {"line number", "L 146 x1 0 0 0\r\n1 1 1;2 2 2\r\n", "Грешна стойност \"x1\" на ред 6: записът е пропуснат"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = std::string(kHeader) + "LAYER CADASTER\r\n" + c.layer + "END_LAYER\r\n";
        tafilec doc(nullptr, tsinglerect{0, 0, 100, 100});
        TinCadfile reader(TinCadfile::Variant::ByExt, "v.cad", bytes, true, nullptr, &doc);
        ASSERT_TRUE(reader.OpenText().ok());
        // Reading still succeeds: a bad value costs its own record, not the file.
        ASSERT_TRUE(reader.ReadBlocks());
        std::vector<std::string> lines;
        for (const std::string& l : reader.Protocol())
            lines.push_back(Win1251ToUtf8(l));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.protocol), lines.end()) << Join(lines);
        // The C and L records have a second line of sides or points, which must go with them and
        // leave no contour or line behind. Neither count can be negative, so a zero sum means both
        // are zero.
        EXPECT_EQ(doc.CountLines() + doc.CountContours(), 0);
    }
}

} // namespace
} // namespace qm::test
