// The demo's tables read by independent dBASE readers: GDAL's ogrinfo and python3's
// dbfread. A missing reader skips its test, except under CI (CI=true), where it fails: the
// set-up script installs both.
#include "tests/support/peers.h"
#include "tests/tools/demogen/demofixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace qm {
namespace {

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> RunTool(const std::string& command) {
    // Error output is dropped, not merged, because the callers compare or search standard output
    // and a stray warning would spoil an exact match.
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    // Any status but 0 discards what was read, so partial output of a failed tool is never taken
    // for a result.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

using DemoInterop = test::DemoFixture;

TEST_F(DemoInterop, OgrinfoReadsTheTables) {
    QM_NEED_TOOL(RunTool("ogrinfo --version").has_value(), "ogrinfo");
    // Naming the code page lets GDAL turn the Cyrillic texts into UTF-8, the encoding of the
    // literals below.
    const auto info = [&](const char* table, const char* options) {
        return RunTool("ogrinfo -ro " + std::string(options) + " -oo ENCODING=CP1251 " +
                       (DemoFolder() / table).string());
    };
    const std::optional<std::string> po = info("MTpo.DBF", "-al -so");
    ASSERT_TRUE(po) << "ogrinfo failed on MTpo.DBF";
    // The line break closes the number: a count of 12 would otherwise also be found in 123.
    EXPECT_NE(po->find("Feature Count: " + std::to_string(Summary().pods) + "\n"), std::string::npos) << *po;
    // Width and decimals are part of each text, so a field that kept its name but changed its size
    // fails too.
    for (const char* field : {"OTDEL: String (5.0)", "POD: String (8.0)", "AREA: Integer (8.0)", "XA: Real (6.1)",
                              "LAREA: Real (10.2)", "DV1: Integer (3.0)"})
        EXPECT_NE(po->find(field), std::string::npos) << field << "\n" << *po;

    for (const char* table : {"MTdv.DBF", "MTco.DBF", "MTO.DBF"}) {
        const std::optional<std::string> out = info(table, "-al -so");
        ASSERT_TRUE(out) << "ogrinfo failed on " << table;
        EXPECT_NE(out->find("Feature Count: "), std::string::npos) << *out;
    }
    // Without -so the features themselves are printed, which the searches for values need.
    const std::optional<std::string> ze = info("MTze.DBF", "-al");
    ASSERT_TRUE(ze);
    EXPECT_NE(ze->find("NAME (String) = Тихолес\n"), std::string::npos) << *ze;
    EXPECT_NE(ze->find("NAME (String) = Горно Тихолесие\n"), std::string::npos) << *ze;
    EXPECT_NE(ze->find("EKNM (String) = 99901"), std::string::npos) << *ze;
}

TEST_F(DemoInterop, DbfreadReadsTheCyrillicTexts) {
    // Importing the module is the probe, with the same interpreter path as the real run, so
    // another python3 on the PATH cannot give a different answer.
    const bool present = RunTool("/usr/bin/python3 -c 'import dbfread'").has_value();
    QM_NEED_TOOL(present, "python3-dbfread");
    // Takes two arguments, the demo folder and the project list, and prints in a fixed order for
    // one exact comparison.
    const std::string script = "import dbfread,sys\n"
                               "d=sys.argv[1]\n"
                               "for t in ('MTze.DBF','MTtu.DBF'):\n"
                               "    for r in dbfread.DBF(d+'/'+t,encoding='cp1251'): print(r['NAME'])\n"
                               "po=list(dbfread.DBF(d+'/MTpo.DBF',encoding='cp1251'))\n"
                               "print(len(po), sorted(set(r['POD'].strip() for r in po))[:3])\n"
                               "p=list(dbfread.DBF(sys.argv[2],encoding='cp1251'))\n"
                               "print(p[0]['GS'], p[0]['STATUS'], p[0]['GSIME'], p[0]['PATH'])\n";
    { std::ofstream(dir.path / "read.py") << script; }
    // The script's stream is a temporary, closed at the end of its statement, so the file is
    // complete before python opens it.
    const std::optional<std::string> out = RunTool("/usr/bin/python3 " + (dir.path / "read.py").string() + " " +
                                                   DemoFolder().string() + " " + (dir.path / "projects.dbf").string());
    ASSERT_TRUE(out) << "dbfread failed";
    // First the names, MTze before MTtu, then the row count with the first three distinct POD
    // values, then the first project row. Sorting goes by code point, so the digits 1 and 2 come
    // before the Cyrillic letter.
    EXPECT_EQ(*out, "Тихолес\nГорно Тихолесие\nТихолес\nКаменица\nГорна поляна\n" + std::to_string(Summary().pods) +
                        " ['1', '2', 'а']\nMT 2 ДГС Тихолес DEMO\\MT2025.A\n");
}

} // namespace
} // namespace qm
