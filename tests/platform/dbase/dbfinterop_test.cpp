// Our tables against independent dBASE readers and writers: GDAL's ogrinfo and ogr2ogr and
// python3's dbfread.
#include "platform/dbase/dbfops.h"
#include "platform/dbase/dbftable.h"

#include "core/codepage.h"
#include "tests/support/dbf_test_support.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace qm;
using qm::test::TempDir;

namespace {

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> RunTool(const std::string& command) {
    // Error output is dropped, so a tool that is not installed makes no noise in the test log and
    // shows up only through the exit status.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before closing, so the tool is not cut off while it still has
    // something to write.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    // The shell reports a command it cannot find with a nonzero status, so a missing tool and a
    // failing one both give nullopt.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

bool HaveGdal() {
    return RunTool("ogrinfo --version").has_value() && RunTool("ogr2ogr --version").has_value();
}

// A python interpreter with dbfread, or empty.
std::string PythonWithDbfread() {
    // The interpreter found first on the path may lack the module while the system one has it, so
    // each is tried by actually importing dbfread.
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (RunTool(std::string(python) + " -c 'import dbfread'")) return python;
    return {};
}

// The table every reader is shown: each column type, Cyrillic text, a row of blanks.
void WriteSample(const std::filesystem::path& path) {
    const std::vector<DbfFieldDef> defs = {{"OTDEL", 'C', 5, 0},   {"NAME", 'C', 30, 0}, {"AREA", 'N', 8, 0},
                                           {"XA", 'N', 6, 1},      {"RATE", 'F', 10, 3}, {"DATEIN", 'D', 0, 0},
                                           {"VISIBLE", 'L', 0, 0}, {"NOMKE", 'N', 10, 0}};
    // Values chosen to strain a reader: leading blanks that must survive, a negative fraction, and
    // 4414900012, which does not fit in 32 bits. The empty second row leaves every column blank.
    const std::vector<DbfValue> row = {W1251("   12"), W1251("Дъбова гора №5"), 12345.0, 1.2,
                                       -0.5,           DbfDate{2004, 3, 25},    true,    4414900012.0};
    test::MakeDbf(path, defs, {row, {}});
}

} // namespace

TEST(DbfInterop, GdalReadsOurTables) {
    QM_NEED_TOOL(HaveGdal(), "ogrinfo");
    TempDir dir;
    WriteSample(dir.path / "ours.dbf");
    // The open option tells GDAL to decode the text as Windows-1251; its output is then UTF-8,
    // like the literals below.
    std::optional<std::string> out = RunTool("ogrinfo -ro -al -oo ENCODING=CP1251 " + (dir.path / "ours.dbf").string());
    ASSERT_TRUE(out) << "ogrinfo failed";
    // The last fragment comes from the blank row: an empty number must read as null and not as 0.
    // NOMKE has to be Integer64 because ten digits can exceed 32 bits.
    for (const char* expected :
         {"Feature Count: 2", "OTDEL: String (5.0)", "NAME: String (30.0)", "AREA: Integer (8.0)", "XA: Real (6.1)",
          "RATE: Real (10.3)", "DATEIN: Date (10.0)", "NOMKE: Integer64 (10.0)", "NAME (String) = Дъбова гора №5",
          "AREA (Integer) = 12345", "XA (Real) = 1.2", "RATE (Real) = -0.500", "DATEIN (Date) = 2004/03/25",
          "NOMKE (Integer64) = 4414900012", "AREA (Integer) = (null)"})
        EXPECT_NE(out->find(expected), std::string::npos) << expected << "\n" << *out;
}

TEST(DbfInterop, DbfreadReadsOurTables) {
    const std::string python = PythonWithDbfread();
    QM_NEED_TOOL(!python.empty(), "python3 with dbfread");
    TempDir dir;
    WriteSample(dir.path / "ours.dbf");
    // Prints the column list, then the language driver byte, then one list per row, so a single
    // comparison covers header and data.
    const std::string script = "import dbfread,sys\n"
                               "t=dbfread.DBF(sys.argv[1],encoding='cp1251')\n"
                               "print([(f.name,f.type,f.length,f.decimal_count) for f in t.fields])\n"
                               "print(t.header.language_driver)\n"
                               "for r in t: print(list(r.values()))\n";
    { std::ofstream(dir.path / "read.py") << script; }
    // The script's stream was a temporary, already destroyed and flushed, so python finds the
    // whole file.
    std::optional<std::string> out =
        RunTool(python + " " + (dir.path / "read.py").string() + " " + (dir.path / "ours.dbf").string());
    ASSERT_TRUE(out) << "dbfread failed";
    // 142 is 0x8E, the Bulgarian driver byte. Blank text reads as an empty string, while blank
    // numbers, dates and logicals read as None.
    EXPECT_EQ(*out, "[('OTDEL', 'C', 5, 0), ('NAME', 'C', 30, 0), ('AREA', 'N', 8, 0), ('XA', 'N', 6, 1), "
                    "('RATE', 'F', 10, 3), ('DATEIN', 'D', 8, 0), ('VISIBLE', 'L', 1, 0), ('NOMKE', 'N', 10, 0)]\n"
                    "142\n"
                    "['   12', 'Дъбова гора №5', 12345, 1.2, -0.5, datetime.date(2004, 3, 25), True, 4414900012]\n"
                    "['', '', None, None, None, None, None, None]\n");
}

TEST(DbfInterop, WeReadTablesGdalWrites) {
    QM_NEED_TOOL(HaveGdal(), "ogr2ogr");
    TempDir dir;
    {
        // Each stream is a temporary closed at the end of its statement, so both files are
        // complete before ogr2ogr starts. The .csvt file beside the CSV gives GDAL the column
        // types and widths; the second data row fills only NAME.
        std::ofstream(dir.path / "in.csv") << "NAME,AREA,XA,DATEIN,CODE\n\"Бук, стар\",120,1.5,2004/03/25,7\nЕла,,,,\n";
        std::ofstream(dir.path / "in.csvt") << "\"String(20)\",\"Integer(8)\",\"Real(6.1)\",\"Date\",\"Integer(3)\"\n";
    }
    ASSERT_TRUE(RunTool("ogr2ogr -f \"ESRI Shapefile\" -lco ENCODING=CP1251 " + (dir.path / "out.dbf").string() + " " +
                        (dir.path / "in.csv").string()))
        << "ogr2ogr failed";
    DbfTable t;
    // GDAL wrote the name in lower case; asking for it in upper case checks that opening a table
    // ignores case too.
    Status st = t.Open(dir.path / "OUT.DBF");
    ASSERT_TRUE(st.ok()) << Win1251ToUtf8(st.message());
    ASSERT_EQ(t.FieldCount(), 5);
    // The widths and decimals are those requested in the .csvt file, except the date, whose width
    // of 8 comes from the format.
    const struct {
        const char* name;
        char type;
        int width, decimals;
    } fields[] = {
        {"NAME", 'C', 20, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1}, {"DATEIN", 'D', 8, 0}, {"CODE", 'N', 3, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.Field(i).name, fields[i].name);
        EXPECT_EQ(t.Field(i).type, fields[i].type) << fields[i].name;
        EXPECT_EQ(t.Field(i).width, fields[i].width) << fields[i].name;
        EXPECT_EQ(t.Field(i).decimals, fields[i].decimals) << fields[i].name;
    }
    EXPECT_EQ(t.LiveCount(), 2u);
    EXPECT_EQ(t.GetString(0), W1251("Бук, стар"));
    EXPECT_EQ(t.GetNumber(1).value, 120);
    EXPECT_EQ(t.GetNumber(2).value, 1.5);
    EXPECT_EQ(t.GetDate(3).date, (DbfDate{2004, 3, 25}));
    EXPECT_EQ(t.GetNumber(4).value, 7);
    t.Next();
    EXPECT_EQ(t.GetString(0), W1251("Ела"));
    // Cells left empty in the CSV must be null here, for numbers and the date alike.
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(t.IsNull(i)) << i;

    // A tag over the file GDAL wrote, and a row of ours that GDAL reads back.
    ASSERT_TRUE(t.AddIndex("NAME", "NAME").ok());
    // The search runs on the new tag, so finding the second row shows that the tag was built from
    // rows GDAL wrote.
    ASSERT_TRUE(t.SetIndex("NAME").ok());
    ASSERT_TRUE(t.FindKey({W1251("Ела")}).value());
    ASSERT_TRUE(t.Append().ok());
    ASSERT_TRUE(t.SetValue(0, W1251("Явор")).ok());
    ASSERT_TRUE(t.SetValue(1, 5.0).ok());
    // The table stays open while ogrinfo, a separate process, reads the file, so the new row must
    // have reached the file by the end of Post and not wait for Close.
    ASSERT_TRUE(t.Post().ok());
    // No encoding option is given this time: the Cyrillic name comes out right only if GDAL learns
    // the code page from what is stored with the table. The count of 3 is the two imported rows
    // plus the appended one.
    std::optional<std::string> out = RunTool("ogrinfo -ro -al " + (dir.path / "out.dbf").string());
    ASSERT_TRUE(out);
    EXPECT_NE(out->find("Feature Count: 3"), std::string::npos) << *out;
    EXPECT_NE(out->find("NAME (String) = Явор"), std::string::npos) << *out;
}
