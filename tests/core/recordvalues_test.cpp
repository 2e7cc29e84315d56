/*
 * Exercises saving a record's values, comparing them with the table, rebasing them after a command
 * and writing them back, along with a name lookup by key and the copying of project files. The
 * record tests use an in-memory table whose reads and writes can be made to fail, while scripted
 * dialogs collect what the user would have been shown. Their usual path is save, change the row,
 * compare, restore, then check the row and the posted and cancelled flags. The copy tests work on
 * real files in a temporary folder.
 */
#include "core/recordvalues.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/projectcopy.h"
#include "tests/support/enginereset.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

// One row of a table in memory, with fields that can be made to fail.
struct FakeTable : trecordaccess {
    std::vector<std::string> names{"ID", "NAME", "AREA", "OK"};
    // The values follow the order of names, one of each kind: an int64_t, a string, a real and a
    // bool.
    std::vector<FieldValue> row{int64_t{1}, std::string("Oak"), 2.5, true};
    std::set<int32_t> unreadable, unwritable;
    int32_t autoIncrement = 0;
    bool active = true, editing = false, posted = false, cancelled = false;
    std::vector<FieldValue> saved; // the row when editing began
    // FindKey finds this key alone; a negative key is an error rather than a miss.
    int64_t key = 1;

    bool Active() const override { return active; }
    int32_t FieldCount() const override { return static_cast<int32_t>(names.size()); }
    std::string FieldName(int32_t f) const override { return names.at(f); }
    int32_t FieldIndex(std::string_view name) const override {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int32_t>(i);
        return -1;
    }
    bool IsAutoIncrement(int32_t f) const override { return f == autoIncrement; }
    Result<FieldValue> GetValue(int32_t f) const override {
        if (unreadable.count(f)) return Status(1, "cannot read " + names.at(f));
        return row.at(f);
    }
    // Writes succeed only after Edit and before Post or Cancel, so a restore that skipped Edit
    // would fail on its first field.
    Status SetValue(int32_t f, const FieldValue& v) override {
        if (!editing || unwritable.count(f)) return Status(1, "read-only");
        row.at(f) = v;
        return {};
    }
    // Copies the row before any write, which Cancel needs to undo a restore that stops half way.
    Status Edit() override {
        editing = true;
        saved = row;
        return {};
    }
    // posted takes the editing flag before it is cleared, so a Post without Edit fails and leaves
    // posted false.
    Status Post() override {
        posted = editing;
        editing = false;
        return posted ? Status() : Status(1, "not editing");
    }
    // The row goes back only while an edit is open; otherwise saved may be empty or out of date.
    void Cancel() override {
        if (editing) row = saved;
        editing = false;
        cancelled = true;
    }
    Result<bool> FindKey(int64_t k) override {
        if (k < 0) return Status(1, "bad key");
        return k == key;
    }
};

class RecordValuesTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: scope goes before the dialogs it was given, and the
    // engine reset comes last.
    test::EngineReset reset;
    ScriptedDialogs dialogs;
    DialogsScope scope{dialogs};
};

TEST_F(RecordValuesTest, SnapshotIsTakenComparedAndPutBack) {
    FakeTable table;
    RecordValues values;
    SaveRecordValues(table, values);
    EXPECT_FALSE(RecordValuesChanged(values, table));

    table.row[0] = int64_t{99}; // the auto-increment field moves on
    table.row[2] = 3.0;
    EXPECT_TRUE(RecordValuesChanged(values, table));

    const Result<RestoredRecord> result = RestoreRecordValues(values, table);
    EXPECT_TRUE(result.ok()) << result.status().message();
    EXPECT_TRUE(table.posted);
    // The snapshot held 1 for ID, yet the row keeps 99, while AREA returns from 3.0 to 2.5.
    EXPECT_EQ(table.row[0], FieldValue(int64_t{99}));
    EXPECT_EQ(table.row[2], FieldValue(2.5));

    // A whole number and a real number of the same value are the same.
    values[0] = 99.0;
    EXPECT_FALSE(RecordValuesChanged(values, table));
}

TEST_F(RecordValuesTest, FieldThatCouldNotBeReadIsShownAndNeverWrittenBack) {
    FakeTable table;
    table.unreadable = {1};
    RecordValues values;
    SaveRecordValues(table, values);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].style, DialogStyle::Plain);
    EXPECT_EQ(dialogs.asked[0].text, "cannot read NAME");
    EXPECT_FALSE(values[1].has_value());
    EXPECT_TRUE(values[2].has_value());

    table.unreadable.clear();
    table.row[1] = std::string("Changed by the user");
    EXPECT_TRUE(RecordValuesChanged(values, table)); // unknown counts as changed
    // NAME has no kept value, so the restore passes over it and lists it in skipped, but still
    // counts as a success.
    const Result<RestoredRecord> result = RestoreRecordValues(values, table);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.value().skipped, std::vector<std::string>{"NAME"});
    EXPECT_EQ(table.row[1], FieldValue(std::string("Changed by the user")));
}

TEST_F(RecordValuesTest, FailedFieldWriteIsReportedAndNothingIsPosted) {
    FakeTable table;
    RecordValues values;
    SaveRecordValues(table, values);
    // AREA and OK both differ from the snapshot, but only OK refuses the write. AREA must end at
    // 9.0, because a 2.5 written before the failure is undone by Cancel.
    table.row[2] = 9.0;
    table.row[3] = false;
    table.unwritable = {3};
    const Result<RestoredRecord> result = RestoreRecordValues(values, table);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.status().message().find("OK"), std::string::npos);
    EXPECT_FALSE(table.posted);
    EXPECT_TRUE(table.cancelled);
    EXPECT_EQ(table.row[2], FieldValue(9.0));

    // Two entries against four fields: the shapes do not match, so the restore is refused and the
    // comparison reports a change.
    RecordValues other(2);
    EXPECT_FALSE(RestoreRecordValues(other, table).ok());
    EXPECT_TRUE(RecordValuesChanged(other, table));
}

TEST_F(RecordValuesTest, ACommandsWriteIsKeptAndOnlyWhatTheUserTypedIsAskedAndPutBack) {
    // The user typed a name; a command (an equalisation) then wrote the area.
    FakeTable table;
    RecordValues kept, before, after;
    SaveRecordValues(table, kept);
    table.row[1] = std::string("Typed");
    SaveRecordValues(table, before);
    table.row[2] = 2.4;
    SaveRecordValues(table, after);
    // NAME is the same in before and after, so it keeps Oak from kept. AREA went from 2.5 to 2.4
    // between them, so it takes 2.4. Against the table, only Oak and Typed then differ.
    RecordValues rebased = RebaseRecordValues(kept, before, after);
    EXPECT_TRUE(RecordValuesChanged(rebased, table)) << "the typed name";
    ASSERT_TRUE(RestoreRecordValues(rebased, table).ok());
    EXPECT_EQ(table.row[1], FieldValue(std::string("Oak")));
    EXPECT_EQ(table.row[2], FieldValue(2.4)) << "the command's area stays";

    // Nothing typed: nothing to ask about after the command.
    SaveRecordValues(table, kept);
    before = kept;
    // Since before equals kept, rebasing moves AREA from 2.4 to 3, which is what the table holds.
    table.row[2] = int64_t{3};
    SaveRecordValues(table, after);
    EXPECT_FALSE(RecordValuesChanged(RebaseRecordValues(kept, before, after), table));
    // A whole and a real number of one value are no change: the kept value stays.
    after[0] = 1.0;
    EXPECT_EQ(RebaseRecordValues(kept, before, after)[0], FieldValue(int64_t{1}));
    // A row of another shape is taken as stored.
    EXPECT_EQ(RebaseRecordValues(RecordValues(2), before, after), after);
}

TEST_F(RecordValuesTest, LookupNameByKeyIsEmptyOnEveryFailure) {
    FakeTable table;
    EXPECT_EQ(LookupNameByKey(1, &table), "Oak");
    // Key 2 is a miss and -1 makes FindKey return an error; the caller sees an empty name for
    // both.
    EXPECT_EQ(LookupNameByKey(2, &table), "");
    EXPECT_EQ(LookupNameByKey(-1, &table), "");
    EXPECT_EQ(LookupNameByKey(1, nullptr), "");
    table.active = false;
    EXPECT_EQ(LookupNameByKey(1, &table), "");
    table.active = true;
    table.unreadable = {1};
    EXPECT_EQ(LookupNameByKey(1, &table), "");
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST(CopyProjectFiles, CopiesProjectFilesAndNamesTheFailures) {
    test::TempDir dir;
    const auto source = dir.path / "LES";
    const auto target = dir.path / "LES_RAB";
    // A folder with a project extension, which must not turn up in the target: only files are
    // copied.
    std::filesystem::create_directories(source / "sub.dbf");
    std::filesystem::create_directories(target);
    for (const char* name : {"MAP.A", "map.ini", "RMPO.DBF", "rmpo.Mdx", "notes.txt", "MAP.BAK"})
        test::WriteBytes(source / name, name);
    // The target already has a read-only RMPO.DBF with other content. The copy must replace it and
    // leave the result writable by its owner.
    test::WriteBytes(target / "RMPO.DBF", "old");
    std::filesystem::permissions(target / "RMPO.DBF", std::filesystem::perms::owner_read);

    std::vector<std::string> failed;
    Status result = CopyProjectFiles(source.string() + "/", target.string() + "/", &failed);
    EXPECT_TRUE(result.ok()) << result.message();
    EXPECT_TRUE(failed.empty());
    std::set<std::string> copied;
    for (const auto& entry : std::filesystem::directory_iterator(target))
        copied.insert(entry.path().filename().string());
    // Extensions match in upper, lower or mixed case and names keep their spelling; notes.txt and
    // MAP.BAK are left out.
    EXPECT_EQ(copied, (std::set<std::string>{"MAP.A", "map.ini", "RMPO.DBF", "rmpo.Mdx"}));
    EXPECT_EQ(test::ReadBytes(target / "RMPO.DBF"), "RMPO.DBF");
    const auto perms = std::filesystem::status(target / "RMPO.DBF").permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);

    // A target that cannot take the copy (a folder of that name) is named, not hidden.
    std::filesystem::create_directories(dir.path / "BAD" / "MAP.A" / "inside");
    result = CopyProjectFiles(source.string() + "/", (dir.path / "BAD").string() + "/", &failed);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(failed, std::vector<std::string>{"MAP.A"});
    EXPECT_NE(result.message().find("MAP.A: " + W1251("това е папка, а не файл")), std::string::npos);

    EXPECT_FALSE(CopyProjectFiles((dir.path / "none").string() + "/", target.string() + "/").ok());

    // Names are UTF-8, the message Windows-1251: a Cyrillic folder or file reads in it.
    test::WriteBytes(source / "Карта.A", "x");
    std::filesystem::create_directories(dir.path / "BAD" / "Карта.A" / "inside");
    result = CopyProjectFiles(source.string() + "/", (dir.path / "BAD").string() + "/");
    EXPECT_NE(result.message().find(W1251(" Карта.A")), std::string::npos);
    result = CopyProjectFiles((dir.path / "Няма").string() + "/", target.string() + "/");
    EXPECT_NE(result.message().find(W1251("Няма/")), std::string::npos);
}

// A copy that the disk cannot take says why after the names, and leaves the target as it was.
TEST(CopyProjectFiles, AFullDiskIsGivenAsTheReason) {
    test::TempDir dir;
    const auto source = dir.path / "LES";
    const auto small = dir.path / "LES_RAB";
    std::filesystem::create_directories(source);
    test::WriteBytes(source / "MAP.A", "map");
    test::WriteBytes(source / "RMPO.DBF", std::string(300 * 1024, 'r'));
    // OnSmallDisk gives no value when the small file system cannot be mounted, and the test is
    // then skipped. The 300 KiB RMPO.DBF does not fit on it, while MAP.A does. The message and the
    // file listing come back as one string.
    const std::optional<std::string> said = test::OnSmallDisk(small, 256, [&] {
        test::WriteBytes(small / "MAP.A", "old");
        std::vector<std::string> failed;
        const Status result = CopyProjectFiles(source.string() + "/", small.string() + "/", &failed);
        std::string files;
        for (const auto& entry : std::filesystem::directory_iterator(small))
            files += " " + entry.path().filename().string() + "=" + std::to_string(entry.file_size());
        return Win1251ToUtf8(result.message()) + "\nfiles" + files;
    });
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    // RMPO.DBF is absent from the listing, so the failed copy leaves no partial file behind.
    EXPECT_EQ(*said, "Не бяха копирани файловете: RMPO.DBF: няма място на диска (No space left on device)\n"
                     "files MAP.A=3");
}

} // namespace
} // namespace qm
