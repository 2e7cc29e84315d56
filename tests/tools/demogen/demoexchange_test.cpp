// The demo map through the exchange formats: ZEM with the shipped nomenclature without a
// warning, Shapefiles (both variants, projected and geographic), MIF/MID and KML read by
// GDAL without a warning, and a Shapefile that GDAL made from the export imported into a
// new map; the stand types of the stand-type export by land kind.
#include "tests/tools/demogen/demofixture.h"

#include "db/projects/dbstartup.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomfile.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/kml/kmlwriter.h"
#include "mapio/mif/mifwriter.h"
#include "mapio/shp/shpreader.h"
#include "mapio/shp/shpwriter.h"
#include "mapio/zem/zemcodes.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemimport.h"
#include "mapio/zem/zemwriter.h"
#include "platform/dbase/dbftable.h"

#include "core/messagedialogs.h"
#include "core/textutil.h"
#include "tests/support/folderfiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

// The status of -1 stands for a run that gave no exit code: the pipe could not be opened, or the
// shell did not end by exiting. A check for 0 therefore fails in these cases too.
struct ToolRun {
    int status = -1;
    std::string output;
};

// The redirection is pasted onto the end of the command text, so in a list joined by && it binds
// to the last command alone. Paths inside the command must already be quoted by the caller, since
// a shell parses it.
ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n;
    // Reads until end of file before closing the pipe; a tool with more output than the pipe holds
    // would otherwise be cut off while still writing.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int rc = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: a tool that exits with 1 must be unpacked
    // to give 1, and one ended by a signal has no code to unpack.
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return run;
}

// Each test works on its own copy of the demo, made by the fixture's SetUp, so exports and imports
// may write into the folder freely.
class DemoExchange : public test::DemoFixture {
protected:
    // The demo map with its enterprise's tables.
    void LoadDemo(tafile& doc) {
        tmapreadoptions options;
        options.FileName = MapFile();
        options.OpenTables = true;
        // A fatal assertion here leaves this helper but not the test that called it, which is why
        // callers ask HasFatalFailure() right after loading.
        ASSERT_TRUE(LoadForestMap(doc, MapFile(), options).ok());
    }
};

// Two checks in one: the writer has nothing to complain about, and the codes it wrote are ones the
// reader's code maps recognise.
TEST_F(DemoExchange, ZemExportOfTheDemoWarnsAboutNothing) {
    // The nomenclature the program starts with.
    const tnomreadresult nom = ReadNomenclature(std::string(QM_SHARE_DIR) + "/Quillmarsh.nom");
    ASSERT_TRUE(nom.NamedFileRead) << nom.Message;
    // Declared before the document, so the session is destroyed after it; the other tests that
    // load the demo keep the same order.
    DatabaseSession session(Engine().ProgramFolder);
    tafile doc(nullptr);
    LoadDemo(doc);
    if (HasFatalFailure()) return;
    const tzemoutput out = WriteZem(doc, 211, nullptr);
    std::vector<std::string> warnings;
    // Collected as UTF-8 and compared with an empty list, so that a failure prints the warnings
    // themselves, not just their number.
    for (const std::string& w : out.Warnings)
        warnings.push_back(Win1251ToUtf8(w));
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // The message is evaluated only when the check fails, that is when reports has an element, so
    // front() is not called on an empty vector. The fixture's report hook fills the list.
    EXPECT_TRUE(reports.empty()) << reports.front();
    // Every element's code leads back to a type when the file is read.
    const zem::tzemcodemaps codes(Nom());
    std::istringstream lines(out.Zem);
    std::string line;
    int elements = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string record;
        int code = 0;
        // Lines that do not begin with a word and an integer are passed over; of the rest, only
        // records L, S and T carry an element code to look up.
        if (!(words >> record >> code)) continue;
        if (record == "L") {
            ++elements;
            // The two double-road codes are accepted by name beside the line codes of the map, as
            // the compartment label is beside the text codes below.
            EXPECT_TRUE(codes.IsLineCode(code) || code == zem::CodeDoubleRoad30 || code == zem::CodeDoubleRoad33)
                << line;
        } else if (record == "S") {
            ++elements;
            EXPECT_TRUE(codes.IsSignCode(code)) << line;
        } else if (record == "T") {
            ++elements;
            EXPECT_TRUE(codes.IsTextCode(code) || code == zem::CodeCompartmentLabel) << line;
        }
    }
    // Without this count the loop would also pass on a file in which it recognised no element at
    // all.
    EXPECT_GT(elements, 100);
}

// The demo's ZEM converted to UTF-8 by another program is refused before the project it
// would replace is touched: read as MIK its keys, names and enterprise came out garbled.
TEST_F(DemoExchange, AZemFileInUtf8IsRefusedAndTheProjectKeepsItsTables) {
    if (RunTool("command -v iconv").status != 0) GTEST_SKIP() << "iconv is not installed";
    DatabaseSession session(Engine().ProgramFolder);
    tafile demo(nullptr);
    LoadDemo(demo);
    if (HasFatalFailure()) return;
    const fs::path mik = dir.path / "in" / "DEMO.zem";
    fs::create_directories(mik.parent_path());
    test::WriteBytes(mik, WriteZem(demo, 211, nullptr).Zem);
    ScriptedDialogs dialogs;
    const DialogsScope scope(dialogs);
    tscriptedzemprompts prompts;
    {
        // The first import fills the project that the refused one must leave alone. Its document
        // ends with this block, before the cache is renewed and the folder recorded.
        tafile first(nullptr);
        ASSERT_TRUE(ImportZem(first, mik.string(), nullptr, prompts));
    }
    // The table cache is renewed before this snapshot and again before the second one, so both are
    // taken in the same state.
    FreeDbfCache();
    MakeDbfCache();
    const std::map<std::string, std::string> before = test::FilesUnder(Engine().DataFolder);

    const fs::path utf8 = dir.path / "in" / "DEMO8.zem";
    const ToolRun iconv = RunTool("iconv -f MIK -t UTF-8 '" + mik.string() + "' > '" + utf8.string() + "'");
    ASSERT_EQ(iconv.status, 0) << iconv.output;
    // Drops what the first import asked, so that the count of one below belongs to the second
    // import.
    dialogs.asked.clear();
    // Answers lie ready for an import that wrongly goes on: it would then replace the project and
    // show up in the folder comparison.
    dialogs.answers = {mrYes};
    prompts.Answers = {1}; // "Заместваване", were it asked
    tafile doc(nullptr);
    EXPECT_FALSE(ImportZem(doc, utf8.string(), nullptr, prompts));
    ASSERT_EQ(dialogs.asked.size(), 1U);
    EXPECT_EQ(Win1251ToUtf8(dialogs.asked[0].text),
              "Файлът " + utf8.string() +
                  " е записан в UTF-8, а не в кодовата таблица на формата ZEM (MIK). Вносът не е започнат.");
    FreeDbfCache();
    MakeDbfCache();
    // Compares the whole data folder with the earlier snapshot, so a file added, removed or
    // altered by the refused import is noticed.
    EXPECT_EQ(test::FilesUnder(Engine().DataFolder), before);
}

// The stand-type export names the clearings and glades of the demo bare land, and every
// stand, the plantations among them, a kind of forest; the kinds come from a plain scan of
// the sub-compartment table.
TEST_F(DemoExchange, TheStandTypeExportCallsOnlyClearingsAndGladesBare) {
    std::map<std::pair<std::string, std::string>, int> kinds; // NVP code by compartment and sub-compartment
    {
        DbfTable po;
        ASSERT_TRUE(po.Open(DemoFolder() / "MTpo.DBF").ok());
        const int o = po.FieldIndex("OTDEL"), pod = po.FieldIndex("POD"), vp = po.FieldIndex("VP");
        // The kind is read as a floating-point number and rounded to give a whole key. Compartment
        // and sub-compartment form the key together, trimmed of the padding of their fields.
        for (po.First(); !po.Eof(); po.Next())
            kinds[{TrimSpaces(po.GetString(o)), TrimSpaces(po.GetString(pod))}] =
                int(std::lround(po.GetNumber(vp).value));
    }
    DatabaseSession session(Engine().ProgramFolder);
    tafile doc(nullptr);
    LoadDemo(doc);
    if (HasFatalFailure()) return;
    const fs::path base = dir.path / "nas";
    tshpo nas;
    nas.InitNas(base.string(), true, false, &doc);
    ASSERT_TRUE(nas.Run().ok());

    DbfTable out;
    ASSERT_TRUE(out.Open(fs::path(base.string() + ".dbf")).ok());
    const int o = out.FieldIndex("OTDEL"), pod = out.FieldIndex("POD"), type = out.FieldIndex("TYPNASA");
    std::set<int> seen; // NVP codes
    int rows = 0;
    for (out.First(); !out.Eof(); out.Next(), ++rows) {
        const std::string otdel = TrimSpaces(out.GetString(o)), name = TrimSpaces(out.GetString(pod));
        const auto it = kinds.find({otdel, name});
        // Must be fatal: the lines below read through the iterator.
        ASSERT_NE(it, kinds.end()) << otdel << "/" << Win1251ToUtf8(name);
        const std::string standType = Win1251ToUtf8(TrimSpaces(out.GetString(type)));
        SCOPED_TRACE(otdel + "/" + Win1251ToUtf8(name) + " kind " + std::to_string(it->second));
        seen.insert(it->second);
        // Tests both directions at once: kind 7 named anything else fails, and so does kind 2
        // named bare.
        EXPECT_EQ(standType == "гола площ", it->second == 7 || it->second == 9) << standType;
    }
    // Each exported row was found in the scan above; equal totals also catch sub-compartments left
    // out of the export.
    EXPECT_EQ(rows, int(kinds.size()));
    // The equivalence above would hold trivially if the demo had no bare land or no forest, so
    // both sorts must have been seen.
    for (int kind : {1, 2, 3, 7, 9})
        EXPECT_TRUE(seen.count(kind)) << kind;
}

TEST_F(DemoExchange, GdalReadsEveryExportAndItsShapefileImportsBack) {
    // The list stops at the first tool not found, so one missing program is enough to skip.
    if (RunTool("command -v ogrinfo && command -v ogr2ogr && command -v xmllint").status != 0)
        GTEST_SKIP() << "GDAL or xmllint is not installed";
    DatabaseSession session(Engine().ProgramFolder);
    tafile doc(nullptr);
    LoadDemo(doc);
    if (HasFatalFailure()) return;
    const int32_t pods = doc.PodCount();
    ASSERT_GT(pods, 0);
    const fs::path out = dir.path / "exchange";
    fs::create_directories(out);

    std::vector<std::string> files;
    // Gives three files per variant. The projected one comes first, which makes files[0] the
    // projected sub-compartment polygons that ogr2ogr converts below.
    for (bool geographic : {false, true}) {
        const std::string tag = geographic ? "geo" : "prj";
        tshpo pod, nas;
        pod.InitPod((out / (tag + "pod")).string(), true, geographic, &doc);
        nas.InitNas((out / (tag + "nas")).string(), true, geographic, &doc);
        ASSERT_TRUE(pod.Run().ok());
        ASSERT_TRUE(nas.Run().ok());
        EXPECT_GT(pod.RecordCount(), 0);
        tmifwriter mif;
        mif.Init((out / (tag + "mif")).string(), true, geographic, &doc);
        ASSERT_TRUE(mif.Run().ok());
        files.push_back((out / (tag + "pod.shp")).string());
        files.push_back((out / (tag + "nas.shp")).string());
        files.push_back((out / (tag + "mif.mif")).string());
    }
    const std::string kml = (out / "MT2025.kml").string();
    ASSERT_TRUE(WriteKml(kml, doc, true).ok());
    files.push_back(kml);
    const ToolRun lint = RunTool("xmllint --noout '" + kml + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ToolRun info = RunTool("ogrinfo -ro -al -q '" + file + "'");
        EXPECT_EQ(info.status, 0);
        // GDAL can warn and still exit with 0, so the text is searched as well as the status.
        // OGRFeature in it shows that at least one feature was really read.
        EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output.substr(0, 2000);
        EXPECT_EQ(info.output.find("ERROR"), std::string::npos) << info.output.substr(0, 2000);
        EXPECT_NE(info.output.find("OGRFeature"), std::string::npos);
    }

    // GDAL makes a Shapefile of the exported polygons; it imports into a new map.
    const std::string copy = (out / "gdal.shp").string();
    const ToolRun convert = RunTool("ogr2ogr -f 'ESRI Shapefile' '" + copy + "' '" + files[0] + "'");
    ASSERT_EQ(convert.status, 0) << convert.output;
    // The expected record count comes from the index file GDAL wrote, not from our own export.
    Result<int32_t> count = ShxRecordCount(test::ReadBytes(out / "gdal.shx"), "gdal.shx");
    ASSERT_TRUE(count.ok());
    tafile target(nullptr);
    // The map and the import below name the same system, and the origin is that of the exported
    // map.
    target.CoordSystem = 9;
    target.Origin = doc.Origin;
    tshpimport import;
    import.ShpSystem = 9;
    import.ContourLineType = 7;
    Result<tshpimportresult> r = ImportShapefile(target, copy, count.value(), import);
    ASSERT_TRUE(r.ok()) << Win1251ToUtf8(r.status().message());
    EXPECT_EQ(r.value().Records, count.value());
    // A lower bound, as one polygon record may bring more than one contour line.
    EXPECT_GE(target.LineCount(), count.value());
}

} // namespace
} // namespace qm
