// Cadastral map files on disk: opening by extension with what comes with a file (its
// settings, its territory's tables, its read-only state), saving with the ".BAK" backup
// and saves that cannot write, and a cadastral map attached to a forest map, read on its
// first drawing.
#include "tests/mapio/cadmap/cadmapfixture.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/unprivileged.h"

#include "core/inifile.h"
#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <unistd.h>

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Runs cadastral maps through real files in a scratch folder: a map built in memory is written
// out, opened with OpenByExt, changed, saved with SaveToFile, and then the files on disk are
// compared byte for byte. Opening and saving hand back a Result, which most tests pass to
// ShowCadFileOutcome; the boxes recorded in dialogs.asked are checked after that call, and they
// add up within a test. Tests that edit a document write straight to its fields and clear Saved
// themselves, so a Saved of 0 after a failed save means the change still counts as unsaved.
class CadMapFiles : public CadMapWorld {
protected:
    // The fixtures' map written as a file of the folder.
    fs::path WriteMap(const std::string& name) {
        // Writes the map's bytes directly, without SaveToFile, so the file under test does not
        // depend on the saving code. A subfolder in the name, as in "b/b.A", must already have
        // been created by the test.
        auto doc = NewDoc();
        BuildFixtureMap(*doc);
        const fs::path file = dir.path / name;
        WriteBytes(file, WriteCadMap(*doc));
        return file;
    }
    // Looks for leftovers of a save by name, in this folder alone and not below it. "cad.A" and
    // "cad.BAK" pass, because a match needs a dot after ".A" or a tilde after ".BAK"; a name such
    // as "cad.A.x" fails. The match is case-sensitive, so the maps checked with it are named with
    // a capital A.
    static bool NoTemporaryFiles(const fs::path& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".BAK~") != std::string::npos || name.find(".A.") != std::string::npos) return false;
        }
        return true;
    }
};

TEST_F(CadMapFiles, AFileIsOpenedWithItsSettingsTablesAndFirstContour) {
    const fs::path file = WriteMap("cad.A");
    // The settings file is in capitals while the map is "cad.A", so on a case-sensitive disk it
    // has to be found whatever its case. Its section is the code of the territory the values
    // belong to.
    WriteBytes(dir.path / "CAD.INI", "[44149]\r\nkadplan=3\r\nregplan=4\r\n");
    auto doc = NewDoc();
    const Result<tcadfilereport> read = doc->OpenByExt(file.string(), nullptr, 1);
    ShowCadFileOutcome(read);
    ASSERT_TRUE(read.ok()) << read.status().message();
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(doc->FileName, file.string());
    EXPECT_EQ(doc->Version, "V6.23");
    EXPECT_EQ(doc->Ready, 1);
    EXPECT_EQ(doc->Saved, 1);
    EXPECT_EQ(doc->ReadOnly, 0);
    ASSERT_NE(doc->CurZeml, nullptr);
    EXPECT_EQ(doc->CurZeml->KadPlan, 3);
    EXPECT_EQ(doc->CurZeml->RegPlan, 4);
    EXPECT_NE(doc->CurZeml->Tables.ke, nullptr) << "the territory's tables beside the file";
    ASSERT_NE(doc->FoundContour, nullptr);
    // The name is held right-aligned in ten characters: two spaces and then the eight digits.
    EXPECT_EQ(doc->FoundContour->Name, "  12034500");
    EXPECT_EQ(doc->Frame->box.Right, 1000);
    EXPECT_EQ(doc->Frame->box.Top, 100);
    // The file clock has its own epoch, so its time is converted to system time first. Both sides
    // are then cut to whole seconds, so a lost fraction does not fail the comparison.
    const auto written =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(fs::last_write_time(file)));
    EXPECT_EQ(std::chrono::time_point_cast<std::chrono::seconds>(doc->Date), written);
}

TEST_F(CadMapFiles, EachMapReadsItsSketchTemplateAndWritesTheOneInForce) {
    // The sketch's current template, as the report layer keeps it.
    int32_t current = 0;
    // Both links capture the local variable by reference. The documents live in the inner block
    // below, so they are closed while it still exists; one that outlived it would write its
    // settings through a dangling reference.
    CadSketchLinks().CurrentTemplate = [&] { return current; };
    CadSketchLinks().UseTemplate = [&](int32_t index) { current = index; };
    const std::string key = W1251("скица");
    const auto sketchOf = [&](const fs::path& ini) {
        // The default of -1 is no template used here, so a key that was never written cannot be
        // mistaken for template 0.
        return MemIniFile::Open(ini.string()).ReadInteger("SKICA", key, -1);
    };
    fs::create_directories(dir.path / "b");
    fs::create_directories(dir.path / "c");
    const fs::path a = WriteMap("a.A"), b = WriteMap("b/b.A"), c = WriteMap("c/c.A");
    WriteBytes(dir.path / "A.INI", "[SKICA]\r\n" + key + "=1\r\n");
    WriteBytes(dir.path / "b" / "b.ini", "[44149]\r\nkadplan=3\r\n[SKICA]\r\n" + key + "=0\r\n");
    // This map has settings but no sketch section, which is the case where the template in force
    // has to be taken over.
    WriteBytes(dir.path / "c" / "c.ini", "[44149]\r\nkadplan=3\r\n");
    {
        auto first = NewDoc();
        ASSERT_TRUE(first->OpenByExt(a.string(), nullptr, 1).ok());
        EXPECT_EQ(first->SketchTemplate, 1);
        EXPECT_EQ(current, 1) << "the sketch takes the map's template";
        auto second = NewDoc();
        ASSERT_TRUE(second->OpenByExt(b.string(), nullptr, 1).ok());
        EXPECT_EQ(current, 0);
        // Closed now, the first writes the template in force.
        first.reset();
        // Changed behind the documents' backs: the second map was opened with template 0 and still
        // ends up writing 2, which shows that closing saves the current value and not the one read
        // on opening.
        current = 2;
        auto third = NewDoc();
        ASSERT_TRUE(third->OpenByExt(c.string(), nullptr, 1).ok());
        EXPECT_EQ(third->SketchTemplate, 2) << "a map without its own takes the current one";
        EXPECT_EQ(current, 2);
    }
    // Each map writes the template in force when it closes: the one the sketch uses then.
    EXPECT_EQ(sketchOf(dir.path / "A.INI"), 0);
    // The block's end closes the third map and then the second, both with 2 in force, so the 0 in
    // b.ini is replaced and c.ini gains a key it did not have. The first map closed earlier, while
    // 0 was in force, and so its 1 became 0.
    EXPECT_EQ(sketchOf(dir.path / "b" / "b.ini"), 2);
    EXPECT_EQ(sketchOf(dir.path / "c" / "c.ini"), 2);
    // Writing the template must keep the other sections of the settings file.
    EXPECT_EQ(MemIniFile::Open((dir.path / "b" / "b.ini").string()).ReadInteger("44149", "kadplan", 0), 3);
}

TEST_F(CadMapFiles, BackupsAndRecoveryFilesOpenUnderTheirOwnNamesInAnyCase) {
    for (const char* name : {"map.rec", "map.ReC", "map.BAK", "MAP.a"}) {
        SCOPED_TRACE(name);
        const fs::path file = WriteMap(name);
        auto doc = NewDoc();
        EXPECT_TRUE(doc->OpenByExt(file.string(), nullptr, 1).ok());
        // The name is kept as given, so a backup or recovery file is not turned into the name of
        // the main map.
        EXPECT_EQ(doc->FileName, file.string());
        EXPECT_EQ(doc->CountLines(), 6);
        // Removed before the next round, so that names differing only in case, such as "map.rec"
        // and "map.ReC", never lie side by side.
        fs::remove(file);
    }
}

TEST_F(CadMapFiles, ADrawingOnlyNamesTheDocumentAndAnUnknownExtensionIsRefused) {
    WriteBytes(dir.path / "plan.DXF", "0\nSECTION\n");
    auto doc = NewDoc();
    const Result<tcadfilereport> dxf = doc->OpenByExt((dir.path / "plan.DXF").string(), nullptr, 1);
    ShowCadFileOutcome(dxf);
    EXPECT_FALSE(dxf.ok());
    // The result is not a success, yet the document takes the drawing's name with the extension
    // ".a", and no box is shown. A caller therefore cannot read every failed result as an error to
    // report.
    EXPECT_EQ(doc->FileName, (dir.path / "plan.a").string());
    EXPECT_EQ(doc->Ready, 1);
    EXPECT_TRUE(dialogs.asked.empty());

    const Result<tcadfilereport> missing = doc->OpenByExt((dir.path / "none.dxf").string(), nullptr, 1);
    ShowCadFileOutcome(missing);
    EXPECT_FALSE(missing.ok());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, W1251("Файлът:") + (dir.path / "none.dxf").string() + W1251(" не е намерен"));

    // This file is never created, but the box complains of the extension and not of a missing
    // file: an unknown extension is refused whether or not the file exists. The message gives the
    // extension in capitals.
    const Result<tcadfilereport> other = doc->OpenByExt((dir.path / "map.shp").string(), nullptr, 1);
    ShowCadFileOutcome(other);
    EXPECT_FALSE(other.ok());
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1].text, W1251("Грешен файл .SHP"));
    EXPECT_EQ(dialogs.asked[1].type, mtConfirmation);
}

TEST_F(CadMapFiles, RefusedVersionsAreShownAndLeaveTheDocumentEmpty) {
    const fs::path file = WriteMap("old.A");
    std::string bytes = ReadBytes(file);
    // The header starts with "PRYX " in five bytes, so the version is the five bytes from offset
    // 5. The replacement has the same length, which leaves the rest of the file at its offsets.
    bytes.replace(5, 5, "V6.05");
    WriteBytes(file, bytes);
    auto doc = NewDoc();
    const Result<tcadfilereport> refused = doc->OpenByExt(file.string(), nullptr, 1);
    ShowCadFileOutcome(refused);
    EXPECT_FALSE(refused.ok());
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, W1251("Грешна версия на файла V6.05"));
    EXPECT_EQ(dialogs.asked[0].style, DialogStyle::Shared);
    EXPECT_EQ(doc->CountLines(), 0);
    EXPECT_TRUE(doc->FileName.empty());
    // Ready is 1 after a refusal as well as after a good reading, so it does not tell whether a
    // map was loaded.
    EXPECT_EQ(doc->Ready, 1);
}

TEST_F(CadMapFiles, SavingKeepsThePreviousFileAsTheBackup) {
    const fs::path file = WriteMap("cad.A");
    WriteBytes(dir.path / "cad.BAK", "older backup");
    auto doc = NewDoc();
    ASSERT_TRUE(doc->OpenByExt(file.string(), nullptr, 1).ok());
    const std::string previous = ReadBytes(file);
    doc->HeaderTexts[1] = "changed";
    doc->Saved = 0;
    const Result<tcadfilereport> saved = doc->SaveToFile(file.string());
    ShowCadFileOutcome(saved);
    ASSERT_TRUE(saved.ok()) << saved.status().message();
    EXPECT_EQ(doc->Saved, 1);
    // The backup now holds the bytes from before this save; the older backup is gone, so one
    // generation is kept.
    EXPECT_EQ(ReadBytes(dir.path / "cad.BAK"), previous);
    const std::string now = ReadBytes(file);
    EXPECT_NE(now, previous);
    EXPECT_EQ(now, WriteCadMap(*doc));
    EXPECT_TRUE(NoTemporaryFiles(dir.path));
    // The areas of the parcels went into the territory's table.
    timot rec;
    // The save itself has to bring the table up to date: the record is looked up by the number
    // without its padding, and its area agrees with the parcel's to within half a unit.
    ASSERT_TRUE(doc->CurZeml->Tables.ke->FindImot("12034500", rec));
    EXPECT_NEAR(rec.plost, 40000, 0.5);

    // Saved again with nothing changed, the file is the same bytes.
    ASSERT_TRUE(doc->SaveToFile(file.string()).ok());
    EXPECT_EQ(ReadBytes(file), now);
    // The second save moves the first save's output into the backup, so both files are now equal
    // and the bytes from before the edit are no longer on disk.
    EXPECT_EQ(ReadBytes(dir.path / "cad.BAK"), now);
}

TEST_F(CadMapFiles, ASaveThatCannotWriteLeavesTheFileItsBackupAndTheSavedFlag) {
    // A disk that is full: the new file cannot be written.
    const std::string stem = "K10450";
    const fs::path file = WriteMap(stem + ".A");
    WriteBytes(dir.path / (stem + ".BAK"), "older backup");
    auto doc = NewDoc();
    ASSERT_TRUE(doc->OpenByExt(file.string(), nullptr, 1).ok());
    const std::string previous = ReadBytes(file);
    doc->HeaderTexts[1] = "changed";
    doc->Saved = 0;
    // The limit is a local of this lambda, so it covers the save alone and is gone before the
    // outcome is shown and the files are read back.
    const Result<tcadfilereport> failed = [&] {
        const test::tfilesizelimit full(100);
        return doc->SaveToFile(file.string());
    }();
    ShowCadFileOutcome(failed);
    EXPECT_FALSE(failed.ok());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(failed.status().message().rfind(W1251("Грешка при запис на файла "), 0), 0u) << failed.status().message();
    EXPECT_EQ(doc->Saved, 0);
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_EQ(ReadBytes(dir.path / (stem + ".BAK")), "older backup");
    EXPECT_TRUE(NoTemporaryFiles(dir.path));
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text, failed.status().message());
}

TEST_F(CadMapFiles, ASaveIntoAFolderThatCannotBeWrittenLeavesEverything) {
    const fs::path file = WriteMap("cad.A");
    WriteBytes(dir.path / "cad.BAK", "older backup");
    auto doc = NewDoc();
    ASSERT_TRUE(doc->OpenByExt(file.string(), nullptr, 1).ok());
    const std::string previous = ReadBytes(file);
    doc->Saved = 0;
    // The folder loses its write permission while the file keeps its own. Creating, renaming or
    // removing an entry needs the folder's permission, so neither a new file nor a backup can be
    // made.
    fs::permissions(dir.path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Permission bits do not hold back root, so the save goes through this helper; otherwise it
    // could succeed when the tests run as root.
    test::AsOrdinaryUser(dir.path, [&] {
        EXPECT_FALSE(doc->SaveToFile(file.string()).ok());
        EXPECT_EQ(doc->Saved, 0);
    });
    // Given back before the test ends, since without it an ordinary user could not delete the
    // folder's contents.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(doc->Saved, 0);
    EXPECT_EQ(ReadBytes(file), previous);
    EXPECT_EQ(ReadBytes(dir.path / "cad.BAK"), "older backup");
}

TEST_F(CadMapFiles, AWriteProtectedOrDamagedFileIsReadOnlyAndNeverSavedOver) {
    const fs::path file = WriteMap("cad.A");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto doc = NewDoc();
    ASSERT_TRUE(doc->OpenByExt(file.string(), nullptr, 1).ok());
    EXPECT_EQ(doc->ReadOnly, 1);
    doc->Saved = 0;
    const Result<tcadfilereport> refused = doc->SaveToFile(file.string());
    ShowCadFileOutcome(refused);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.status().message(), W1251("файлът ") + file.string() + W1251(" не може да се записва."));
    EXPECT_EQ(dialogs.asked.back().style, DialogStyle::Shared);
    EXPECT_EQ(doc->Saved, 0);
    // The test overwrites this same file next, which needs the write permission back.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

    // A file cut short: what was read is shown, read-only, and the file stays as it was.
    const std::string whole = ReadBytes(file);
    const std::string cut = whole.substr(0, whole.size() / 2);
    WriteBytes(file, cut);
    auto damaged = NewDoc();
    const Result<tcadfilereport> read = damaged->OpenByExt(file.string(), nullptr, 1);
    ShowCadFileOutcome(read);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.status().message().rfind(W1251("Грешен формат на файла. ") + file.string() + W1251(", байт "), 0),
              0u);
    // A failed reading does not empty the document here, unlike a refused version: the lines read
    // before the cut stay.
    EXPECT_GT(damaged->CountLines(), 0);
    EXPECT_EQ(damaged->ReadOnly, 1);
    // One confirmation box: what stopped the reading, then that the map is read-only.
    EXPECT_EQ(dialogs.asked.back().type, mtConfirmation);
    EXPECT_NE(dialogs.asked.back().text.find(W1251("само за четене")), std::string::npos);
    damaged->Saved = 0;
    // The file on disk is writable again by now, so the refusal comes from the document's own
    // ReadOnly mark. Saving half a map would destroy what is left of the whole one.
    EXPECT_FALSE(damaged->SaveToFile(file.string()).ok());
    EXPECT_EQ(ReadBytes(file), cut);
    // Neither refused save got as far as making a backup.
    EXPECT_FALSE(fs::exists(dir.path / "cad.BAK"));
}

TEST_F(CadMapFiles, AForestMapReadsItsAttachedCadastralMapOnItsFirstDrawingOntoItsReferencePoint) {
    Engine().DataFolder = dir.Folder();
    fs::create_directories(dir.path / "cad");
    WriteMap("cad/K44149.A");
    tafile forest(nullptr);
    forest.Origin.X = 500; // the cadastral map's is (1000, 2000)
    forest.Origin.Y = 2000;
    // The path is relative and uses a backslash, and it has to lead to cad/K44149.A under the data
    // folder set above. Attaching does not read the map, so Loaded is still 0.
    tafilec* attached = forest.AttachCadFile("cad\\K44149.A", true);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->Loaded, 0);

    trecordingdevice device;
    trealcanvas canvas(&device, tdevicerect{0, 0, 2000, 2000}, tsinglerect{0, 0, 2000, 2000});
    bool stop = false;
    forest.Draw(stop, canvas);
    EXPECT_EQ(attached->Loaded, 1);
    EXPECT_EQ(attached->CountLines(), 6);
    EXPECT_EQ(attached->CountContours(), 5);
    // The attached map takes over the forest map's origin and its coordinates move by the
    // difference: 1000 - 500 = 500 in X and 2000 - 2000 = 0 in Y. An X of 0 becomes 500, and Y
    // stays as it was.
    EXPECT_EQ(attached->OriginX, 500);
    // The regulation line from (0, 500) lies at (500, 500) of the forest map.
    EXPECT_EQ(attached->LineChains[5]->FirstPoint().x, 500);
    // Counts the line strokes that reached the device, so the map must be drawn in the same call
    // that reads it, not just loaded.
    EXPECT_GT(std::count_if(device.Calls.begin(), device.Calls.end(),
                            [](const std::string& c) { return c.rfind("LineTo", 0) == 0; }),
              6);
    EXPECT_TRUE(dialogs.asked.empty());

    // Drawn again, the map is not read again.
    attached->HeaderValue = 99;
    forest.Draw(stop, canvas);
    EXPECT_EQ(attached->HeaderValue, 99);
}

} // namespace
} // namespace qm::test
