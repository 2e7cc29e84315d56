/*
 * Checks an INI reader and writer that keeps its sections and keys in memory between loading and
 * saving. The first tests pass text in through SetText, then look at the values read, the
 * fallbacks of the typed readers and the text GetText builds after edits. The later ones run Open,
 * a write and UpdateFile in a temporary folder and compare the bytes, permission bits and folder
 * contents left behind. Failures come back as a Status whose message names the file, and a file
 * too large to read also blocks a later save until SetText replaces the contents.
 */
#include "core/inifile.h"

#include "core/codepage.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qm {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// One awkward file and what reading one key of it must give.
struct ReadCase {
    const char* name;
    std::string file; // Windows-1251 bytes
    std::string section;
    std::string key;
    std::string expected; // "<default>" when the key must be missing
};

TEST(MemIniFile, ReadsAwkwardFiles) {
    // The cases below ask for these keys in another case, so matching must fold the Cyrillic
    // letters of Windows-1251 and not just ASCII. The blanks around the second '=' must end up in
    // neither the key nor the value.
    const std::string cyrillic = W1251("[SYSTEM]\r\nМащаб=25000\r\nДопуск еднакви = 100.5\r\n");
    const std::vector<ReadCase> cases = {
        {"cyrillic key, other case", cyrillic, "system", W1251("МАЩАБ"), "25000"},
        {"blanks around '='", cyrillic, "SYSTEM", W1251("допуск ЕДНАКВИ"), "100.5"},
        {"backslashes kept", "[SYSTEM]\ndatadir=c:\\quillmarsh\\data\\\n", "SYSTEM", "datadir",
         "c:\\quillmarsh\\data\\"},
        {"commas kept", "[SYSTEM]\nQuillmarsh=1,10,20,600,800\n", "SYSTEM", "quillmarsh", "1,10,20,600,800"},
        {"quotes kept", "[a]\nk=\"x\"\n", "a", "k", "\"x\""},
        {"second '=' belongs to the value", "[a]\nk=x=y\n", "a", "k", "x=y"},
        {"duplicate key: first wins", "[a]\nk=1\nk=2\n", "a", "K", "1"},
        {"duplicate section merged", "[a]\nk=1\n[b]\nz=0\n[A]\nm=2\n", "a", "m", "2"},
        {"missing section", "[a]\nk=1\n", "b", "k", "<default>"},
        {"key of another section", "[a]\nk=1\n[b]\n", "b", "k", "<default>"},
        {"comment is no key", "[a]\n;k=1\n", "a", ";k", "<default>"},
        {"key before any section", "k=1\n[a]\n", "a", "k", "<default>"},
        {"CR line ends", "[a]\rk=1\rm=2\r", "a", "m", "2"},
        {"no final line end", "[a]\nk=last", "a", "k", "last"},
        {"empty value", "[a]\nk=\n", "a", "k", ""},
        {"blanks around section name", "[  a b ]\nk=1\n", "A B", "k", "1"},
        {"Cyrillic section", W1251("[Скица]\nk=1\n"), W1251("скица"), "K", "1"},
        {"Ё and ё match", W1251("[a]\nЁлха=1\n"), "a", W1251("ёлха"), "1"},
        {"byte-order mark before the first section", "\xEF\xBB\xBF[a]\nk=1\n", "a", "k", "1"},
        {"byte-order mark after blank lines", "\r\n\n  \r\n\xEF\xBB\xBF[a]\nk=1\n", "a", "k", "1"},
        {"byte-order mark after blanks", " \t\xEF\xBB\xBF[a]\nk=1\n", "a", "k", "1"},
        {"byte-order mark on a line of its own", "\n\xEF\xBB\xBF\n[a]\nk=1\n", "a", "k", "1"},
        {"byte-order mark twice", "\r\n\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=1\n", "a", "k", "1"},
        {"byte-order mark inside a value kept", "[a]\nk=\xEF\xBB\xBFx\n", "a", "k", "\xEF\xBB\xBFx"},
    };
    for (const ReadCase& c : cases) {
        // A new object for each case keeps the sections of one text from answering for the next.
        MemIniFile ini;
        ini.SetText(c.file);
        // No case stores the default text, so an empty value (k= gives "") can be told apart from
        // a missing key (gives "<default>").
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.name;
    }
}

TEST(MemIniFile, TypedReadersFallBackToTheDefault) {
    MemIniFile ini;
    ini.SetText("[n]\ndec=-42\nhex=$FF0000\nhex2=0x10\nbig=99999999999\nword=abc\nneg=$FFFFFFFF\n"
                "b1=1\nb0=0\nbword=True\nf1=5.25\nf2=5,25\nf3=1e3\nf4=nan\nf5=12abc\n"
                "hex64=$FFFFFFFFFFFFFFFF\nhex64b=0x8000000000000000\n");
    EXPECT_EQ(ini.ReadInteger("n", "dec", 7), -42);
    // A leading $ marks hexadecimal just as 0x does: $FF0000 is 16711680.
    EXPECT_EQ(ini.ReadInteger("n", "hex", 7), 0xFF0000);
    EXPECT_EQ(ini.ReadInteger("n", "hex2", 7), 16);
    // Eight hexadecimal digits are taken as a signed 32-bit pattern, so $FFFFFFFF is -1 rather
    // than out of range.
    EXPECT_EQ(ini.ReadInteger("n", "neg", 7), -1);
    // 99999999999 is above 2147483647, so the default comes back instead of a clipped number.
    EXPECT_EQ(ini.ReadInteger("n", "big", 7), 7);
    EXPECT_EQ(ini.ReadInteger("n", "word", 7), 7);
    EXPECT_EQ(ini.ReadInteger("n", "missing", 7), 7);
    // Sixteen hexadecimal digits pass 63 bits: no number of the file, not a wrapped one.
    EXPECT_EQ(ini.ReadInteger("n", "hex64", 7), 7);
    EXPECT_EQ(ini.ReadInteger("n", "hex64b", 7), 7);
    EXPECT_FALSE(ini.ReadBool("n", "hex64", false));
    // Here and in the next check the default is the opposite of the stored value, so the result
    // can only have come from the file.
    EXPECT_TRUE(ini.ReadBool("n", "b1", false));
    EXPECT_FALSE(ini.ReadBool("n", "b0", true));
    // The word True is not understood as a boolean: each of the two calls gets its own default
    // back.
    EXPECT_TRUE(ini.ReadBool("n", "bword", true));
    EXPECT_FALSE(ini.ReadBool("n", "bword", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f1", 0), 5.25);
    // A comma is accepted as the decimal sign as well as a point.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f2", 0), 5.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f3", 0), 1000);
    // The text nan is refused, so callers get their default and not a value that compares unequal
    // to itself.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f4", 3), 3);
    // Trailing letters spoil the whole value: 12abc gives the default 3, not 12.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "f5", 3), 3);
}

TEST(MemIniFile, WritesKeepFileOrderSpellingAndOtherLines) {
    MemIniFile ini;
    // The input has bare LF ends and no blank lines between sections; the output below has CRLF
    // ends and one blank line after each section.
    ini.SetText("; settings\n[SYSTEM]\nMaxUndo=10\n; kept note\nbare line\nk=1\nk=2\n[Lastfiles]\n1=A.A\n");
    // The key is found whatever its case, and the line keeps the spelling it had in the file,
    // MaxUndo.
    ini.WriteInteger("system", "MAXUNDO", 1000);
    // With a duplicate key only the first line changes, the one a read would return; k=2 stays.
    ini.WriteString("System", "k", "x");
    // A key that is not there yet goes after the last line of its section, here below k=2.
    ini.WriteBool("SYSTEM", "thinlines", true);
    ini.WriteFloat("SYSTEM", W1251("Допуск"), 0.1);
    // CR and LF each become a blank, so the value cannot spill into a second line that would parse
    // as something else. The unknown section is added at the end.
    ini.WriteString("new", "a", "line\r\nbreak");
    EXPECT_EQ(ini.GetText(), "; settings\r\n[SYSTEM]\r\nMaxUndo=1000\r\n; kept note\r\nbare line\r\nk=x\r\nk=2\r\n"
                             "thinlines=1\r\n" +
                                 W1251("Допуск") +
                                 "=0.1\r\n\r\n[Lastfiles]\r\n1=A.A\r\n\r\n[new]\r\na=line  break\r\n\r\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"SYSTEM", "Lastfiles", "new"}));
    // Duplicate keys are listed once per line, while the comment and the line without '=' are left
    // out.
    EXPECT_EQ(ini.ReadSection("system"), (std::vector<std::string>{"MaxUndo", "k", "k", "thinlines", W1251("Допуск")}));
    EXPECT_EQ(ini.ReadSectionValues("lastfiles"), std::vector<std::string>{"1=A.A"});

    ini.EraseSection("LASTFILES");
    ini.DeleteKey("SYSTEM", "k");
    EXPECT_FALSE(ini.SectionExists("Lastfiles"));
    // Only the first k was deleted, so the second one, hidden until now, answers.
    EXPECT_EQ(ini.ReadString("SYSTEM", "k", "-"), "2");
    EXPECT_TRUE(ini.ValueExists("SYSTEM", "K"));
    EXPECT_TRUE(ini.ReadSection("missing").empty());

    // What was written reads back the same.
    MemIniFile again;
    // The text already ends its sections with blank lines; parsing and writing it again must not
    // add more.
    again.SetText(ini.GetText());
    EXPECT_EQ(again.GetText(), ini.GetText());
    EXPECT_DOUBLE_EQ(again.ReadFloat("system", W1251("ДОПУСК"), 0), 0.1);
}

TEST(MemIniFile, UpdateFileReplacesTheFileWhole) {
    TempDir dir;
    const std::string name = (dir.path / "quillmarsh.ini").string();

    // A file that does not exist is no error: Open reports success and every read falls back to
    // its default.
    Status opened;
    MemIniFile missing = MemIniFile::Open(name, &opened);
    EXPECT_TRUE(opened.ok());
    EXPECT_EQ(missing.ReadInteger("SYSTEM", "MaxUndo", 1000), 1000);

    WriteBytes(name, "[SYSTEM]\r\nMaxUndo=5\r\n");
    ::chmod(name.c_str(), 0640);
    MemIniFile ini = MemIniFile::Open(name);
    EXPECT_EQ(ini.ReadInteger("SYSTEM", "MaxUndo", 1000), 5);
    ini.WriteInteger("SYSTEM", "MaxUndo", 6);
    ASSERT_TRUE(ini.UpdateFile().ok());
    EXPECT_EQ(ReadBytes(name), "[SYSTEM]\r\nMaxUndo=6\r\n\r\n");
    // The mode was set to 0640 before the save, so a replacement file created with default
    // permissions would show up here.
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the file itself is left in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// A settings file kept elsewhere and reached through a symbolic link is saved through
// the link: the link stays a link and the file it names gets the new contents.
TEST(MemIniFile, UpdateFileWritesThroughASymbolicLink) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "real");
    const std::filesystem::path real = dir.path / "real" / "quillmarsh.ini";
    const std::filesystem::path link = dir.path / "quillmarsh.ini";
    WriteBytes(real.string(), "[SYSTEM]\r\nMaxUndo=5\r\n");
    // The target is relative to the folder of the link, not to the working directory, so saving
    // has to resolve it from there.
    std::filesystem::create_symlink("real/quillmarsh.ini", link);
    MemIniFile ini = MemIniFile::Open(link.string());
    ini.WriteInteger("SYSTEM", "MaxUndo", 6);
    ASSERT_TRUE(ini.UpdateFile().ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real.string()), "[SYSTEM]\r\nMaxUndo=6\r\n\r\n");
    // One entry means that no temporary file stayed in the folder of the real file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "real"), {}), 1);
}

TEST(MemIniFile, FailedSaveLeavesWhatWasThereAndSaysWhy) {
    TempDir dir;
    // The folder "missing" is never created, so there is nowhere to write the file.
    MemIniFile ini((dir.path / "missing" / "maps.ini").string());
    ini.WriteString("a", "k", "new");
    Status result = ini.UpdateFile();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("maps.ini"), std::string::npos);

    // A target that cannot be replaced (here a folder holding a file) stays as it was and
    // no temporary file is left beside it.
    const std::filesystem::path blocked = dir.path / "ramka.ini";
    std::filesystem::create_directories(blocked);
    WriteBytes(blocked / "inside", "x");
    // Rename changes only where the next save goes; nothing on disk moves.
    ini.Rename(blocked.string());
    result = ini.UpdateFile();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(ReadBytes(blocked / "inside"), "x");
    // The single entry is ramka.ini, which also shows that the first failed save did not create
    // the folder "missing".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(MemIniFile, UnreadableFileIsReportedAndLeftEmpty) {
    TempDir dir;
    const std::filesystem::path name = dir.path / "toolbars.ini";
    std::filesystem::create_directories(name); // exists, but is no file that can be read
    Status result;
    MemIniFile ini = MemIniFile::Open(name.string(), &result);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.message().find("toolbars.ini"), std::string::npos);
    EXPECT_TRUE(ini.ReadSections().empty());
}

// Paths are UTF-8, messages Windows-1251: a Cyrillic folder must read in the message.
TEST(MemIniFile, MessagesNameACyrillicFolderReadably) {
    TempDir dir;
    const std::filesystem::path folder = dir.path / "Карти";
    std::filesystem::create_directories(folder / "ramka.ini"); // a folder: no file that can be read
    Status opened;
    MemIniFile ini = MemIniFile::Open((folder / "ramka.ini").string(), &opened);
    EXPECT_NE(opened.message().find(W1251("Карти/ramka.ini")), std::string::npos);
    // Saving after the failed open fails too, and its message must have the path converted in the
    // same way.
    EXPECT_NE(ini.UpdateFile().message().find(W1251("Карти/ramka.ini")), std::string::npos);
    const Status saved = MemIniFile((folder / "Няма" / "maps.ini").string()).UpdateFile();
    EXPECT_FALSE(saved.ok());
    // This literal is UTF-8, so finding it would mean that raw path bytes had got into a
    // Windows-1251 message.
    EXPECT_EQ(saved.message().find("Карти"), std::string::npos);
    EXPECT_NE(saved.message().find(W1251("Няма/maps.ini")), std::string::npos);
}

TEST(MemIniFile, FileThatCouldNotBeReadIsNotOverwritten) {
    TempDir dir;
    // A settings file over the size limit (sparse, so the test writes almost nothing).
    const std::filesystem::path name = dir.path / "maps.ini";
    WriteBytes(name, "[keep]\nk=1\n");
    // Growing the file leaves the 11 bytes written above at its start and makes it one byte larger
    // than Open accepts.
    std::filesystem::resize_file(name, MemIniFile::MaxFileSize + 1);
    Status opened;
    MemIniFile ini = MemIniFile::Open(name.string(), &opened);
    ASSERT_FALSE(opened.ok());
    // Adding a key does not lift the block on saving: the object never held [keep], and writing it
    // out would lose that section.
    ini.WriteString("new", "k", "2");
    const Status saved = ini.UpdateFile();
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.message().find("maps.ini"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(name), MemIniFile::MaxFileSize + 1);
    EXPECT_EQ(ReadBytes(name).substr(0, 11), "[keep]\nk=1\n");

    // Contents the caller sets whole are its own to write.
    ini.SetText("[new]\nk=2\n");
    // SetText replaced everything, so the object no longer stands for a partly known file and the
    // save goes through.
    EXPECT_TRUE(ini.UpdateFile().ok());
    EXPECT_EQ(ReadBytes(name), "[new]\r\nk=2\r\n\r\n");
}

} // namespace
} // namespace qm
