// The Shapefile import from the menu on the demo map, offscreen, with files that are damaged
// in one part each: a file that cannot be read is named and no dialog opens; a damaged
// attribute table is named and the user chooses; a damaged record keeps the records before
// it and says so. The files are written by ogr2ogr, and ogrinfo counts what a good one holds.
#include "mapio/forms/shpread.h"
#include "tests/app/forms/demoform.h"
#include "tests/support/officereaders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <cstring>
#include <limits>
#include <regex>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Bytes put into a file at an offset.
void Patch(const fs::path& file, size_t offset, const void* bytes, size_t n) {
    std::string data = test::ReadBytes(file);
    ASSERT_LE(offset + n, data.size());
    std::memcpy(data.data() + offset, bytes, n);
    test::WriteBytes(file, data);
}

class ShpImport : public test::DemoFormTest {
protected:
    void PrepareForm() override {
        form->OpenFilesHook = [this](const QString&, bool) { return QStringList{QString::fromStdString(chosen)}; };
    }
    tafile& Doc() { return *Window()->Child().CurFile(); }

    // Three lines beside the demo's content (UTM zone 35), with a name each.
    std::string Make(const std::string& name) {
        const fs::path csv = dir.path / (name + ".csv");
        test::WriteBytes(csv, "id,name,wkt\n"
                              "1,a,\"LINESTRING (323000 4608500,323500 4609000)\"\n"
                              "2,b,\"LINESTRING (324000 4609000,324500 4609500,325000 4609200)\"\n"
                              "3,c,\"LINESTRING (325500 4610000,326000 4610500)\"\n");
        const std::string shp = (dir.path / (name + ".shp")).string();
        int status = -1;
        const std::string out = test::RunShell(
            "ogr2ogr -f 'ESRI Shapefile' " + test::ShellQuote(shp) + " " + test::ShellQuote(csv.string()) +
                " -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -nlt LINESTRING 2>&1",
            &status);
        EXPECT_EQ(status, 0) << out;
        return shp;
    }
    // What ogrinfo counts in a file.
    static int FeatureCount(const std::string& shp) {
        const std::string out = test::RunShell("ogrinfo -ro -al -so " + test::ShellQuote(shp));
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("Feature Count: (\\d+)"))) return -1;
        return std::stoi(m[1]);
    }

    // Where the second record of a file begins, from its index entry (big-endian, in 16-bit
    // words).
    static size_t SecondRecord(const std::string& shp) {
        const std::string index = test::ReadBytes(fs::path(shp).replace_extension(".shx"));
        EXPECT_GE(index.size(), 116u);
        if (index.size() < 116) return 0;
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(index[i])); };
        return 2 * ((byte(108) << 24) | (byte(109) << 16) | (byte(110) << 8) | byte(111));
    }
    // The menu's "SHP" on the file; the dialog, when it opens, is handed to act. Whether it
    // opened.
    bool Import(const std::string& shp, const std::function<void(TfShpRead&)>& act) {
        EXPECT_TRUE(WaitIdle());
        chosen = shp;
        bool opened = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TfShpRead*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("seen").toBool()) return;
            dialog->setProperty("seen", true);
            opened = true;
            // The file's system is the map's, whatever an earlier dialog of the run left.
            dialog->cbGeographic->setChecked(false);
            dialog->cbShpCoordSys->setCurrentIndex(Doc().CoordSystem + 1);
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        user.start(20);
        dialogs.asked.clear();
        QAction* item = form->Action(QStringLiteral("SHP"));
        EXPECT_NE(item, nullptr);
        if (item) item->trigger();
        // The window is idle: the import has run (and its dialog, if any, has closed).
        return opened;
    }
    std::vector<std::string> Said() const { return test::DialogTexts(dialogs); }

    std::string chosen;
};

// A file that cannot be read names itself and what is wrong with it, and no dialog opens.
TEST_F(ShpImport, AFileThatCannotBeReadOpensNoDialog) {
    if (!test::HaveProgram("ogr2ogr") || !test::HaveProgram("ogrinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    struct tcase {
        const char* what;
        std::function<std::string()> make; // the file chosen
        const char* said;                  // a part of the message
    };
    // A file whose header (in the ".shp" or the ".shx") holds a number that is none.
    const auto withBadBox = [&](const char* name, const char* extension, size_t offset, double value) {
        return [=, this] {
            const std::string shp = Make(name);
            Patch(fs::path(shp).replace_extension(extension), offset, &value, 8);
            return shp;
        };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const tcase cases[] = {
        {"the header's Xmin is NaN", withBadBox("nanbox", ".shp", 36, nan),
         "nanbox.shp: обхватът в заглавието не е число."},
        {"the header's Ymax is infinite", withBadBox("infbox", ".shp", 60, std::numeric_limits<double>::infinity()),
         "infbox.shp: обхватът в заглавието не е число."},
        {"the index's box is NaN", withBadBox("nanindex", ".shx", 44, nan),
         "nanindex.shx: обхватът в заглавието не е число."},
        {"no index beside it",
         [&] {
             const std::string shp = Make("noindex");
             fs::remove(fs::path(shp).replace_extension(".shx"));
             return shp;
         },
         "noindex.shx"},
        {"not there", [&] { return (dir.path / "gone.shp").string(); }, "gone.shp не е намерен."},
    };
    const int32_t lines = Doc().LineCount();
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shp = c.make();
        EXPECT_FALSE(Import(shp, [](TfShpRead& d) { d.Button2->click(); }));
        const std::vector<std::string> said = Said();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_EQ(Doc().LineCount(), lines);
    }
}

// A ".dbf" that cannot be read beside a good ".shp": the user is told and asked; "Не" stops
// before any dialog, "Да" opens it with no attributes and the shapes come in, as many as
// ogrinfo counts in the file before its table was cut.
TEST_F(ShpImport, ADamagedAttributeTableIsSaidAndTheUserChooses) {
    if (!test::HaveProgram("ogr2ogr") || !test::HaveProgram("ogrinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    const std::string shp = Make("cutdbf");
    const int shapes = FeatureCount(shp);
    ASSERT_EQ(shapes, 3);
    const fs::path dbf = fs::path(shp).replace_extension(".dbf");
    std::string table = test::ReadBytes(dbf);
    table.resize(table.size() - 10); // the last row cut short
    test::WriteBytes(dbf, table);

    const int32_t lines = Doc().LineCount();
    dialogs.answers = {mrNo};
    EXPECT_FALSE(Import(shp, [](TfShpRead& d) { d.Button2->click(); }));
    ASSERT_EQ(Said().size(), 1u);
    EXPECT_EQ(Said()[0].rfind("Атрибутите на фигурите не могат да бъдат прочетени. Таблица ", 0), 0u) << Said()[0];
    EXPECT_NE(Said()[0].find("cutdbf.dbf"), std::string::npos) << Said()[0];
    EXPECT_NE(Said()[0].find("Да бъдат ли прочетени фигурите без атрибути?"), std::string::npos);
    EXPECT_EQ(dialogs.asked[0].buttons, mbYesNo);
    EXPECT_EQ(Doc().LineCount(), lines);

    dialogs.answers = {mrYes};
    int rows = -1;
    EXPECT_TRUE(Import(shp, [&](TfShpRead& d) {
        rows = d.Grid->model()->rowCount();
        d.Button1->click();
    }));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(Doc().LineCount(), lines + shapes);
    EXPECT_NE(Said().back().find("линии и контури: 3"), std::string::npos) << Said().back();
}

// A damaged record in the middle: the one before it stays in the map, and the message says
// so beside what is wrong; a good file from the same rows comes in whole.
TEST_F(ShpImport, ADamagedRecordKeepsTheOnesBeforeItAndSaysSo) {
    if (!test::HaveProgram("ogr2ogr") || !test::HaveProgram("ogrinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    const std::string good = Make("good");
    ASSERT_EQ(FeatureCount(good), 3);
    int32_t lines = Doc().LineCount();
    EXPECT_TRUE(Import(good, [](TfShpRead& d) { d.Button1->click(); }));
    EXPECT_EQ(Doc().LineCount(), lines + 3);

    const std::string shp = Make("badrecord");
    const int32_t parts = 0x7fffffff;
    Patch(shp, SecondRecord(shp) + 8 + 36, &parts, 4);

    lines = Doc().LineCount();
    EXPECT_TRUE(Import(shp, [](TfShpRead& d) { d.Button1->click(); }));
    EXPECT_EQ(Doc().LineCount(), lines + 1);
    ASSERT_FALSE(Said().empty());
    EXPECT_NE(Said().back().find("badrecord.shp, запис 2: броят на частите или точките е невъзможен. Обектите преди "
                                 "него са прочетени (точки: 0, линии и контури: 1)."),
              std::string::npos)
        << Said().back();
}

// A file of a type the map cannot take is named with its type, and nothing of it comes in; a
// record of such a type in a file of lines is a damaged record, named with the file, and the
// line before it stays, as with any damaged record.
TEST_F(ShpImport, AShapeTypeTheMapCannotTakeIsNamedWithItsFile) {
    if (!test::HaveProgram("ogr2ogr") || !test::HaveProgram("ogrinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    const fs::path csv = dir.path / "multi.csv";
    test::WriteBytes(csv, "id,wkt\n1,\"MULTIPOINT ((323000 4608500),(323500 4609000))\"\n");
    const std::string multi = (dir.path / "multi.shp").string();
    int status = -1;
    const std::string out =
        test::RunShell("ogr2ogr -f 'ESRI Shapefile' " + test::ShellQuote(multi) + " " + test::ShellQuote(csv.string()) +
                           " -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO -nlt MULTIPOINT 2>&1",
                       &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(FeatureCount(multi), 1);
    const int32_t lines = Doc().LineCount();
    const size_t points = Doc().FreePoints.size();
    EXPECT_TRUE(Import(multi, [](TfShpRead& d) { d.Button1->click(); }));
    EXPECT_EQ(Said(), std::vector<std::string>{"Файлът " + multi +
                                               " е шейп от тип MultiPoint. Този тип шейп не може да бъде добавен."});
    EXPECT_EQ(Doc().LineCount(), lines);
    EXPECT_EQ(Doc().FreePoints.size(), points);

    const std::string shp = Make("mixed");
    const int32_t multiPoint = 8;
    Patch(shp, SecondRecord(shp) + 8, &multiPoint, 4);
    EXPECT_TRUE(Import(shp, [](TfShpRead& d) { d.Button1->click(); }));
    EXPECT_EQ(Doc().LineCount(), lines + 1);
    ASSERT_FALSE(Said().empty());
    EXPECT_NE(Said().back().find("mixed.shp, запис 2: типът на записа се различава от типа на файла. Обектите преди "
                                 "него са прочетени (точки: 0, линии и контури: 1)."),
              std::string::npos)
        << Said().back();
}

// An index cut to one of the three records: the menu's import reads all three (as ogrinfo
// counts them with the whole index) and says the index is shorter.
TEST_F(ShpImport, AnIndexShorterThanItsFileIsSaidAndDropsNoShape) {
    if (!test::HaveProgram("ogr2ogr") || !test::HaveProgram("ogrinfo"))
        GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
    const std::string shp = Make("cutindex");
    ASSERT_EQ(FeatureCount(shp), 3);
    const fs::path shx = fs::path(shp).replace_extension(".shx");
    test::WriteBytes(shx, test::ReadBytes(shx).substr(0, 108));
    const uint8_t words[4] = {0, 0, 0, 54}; // 108 bytes, big-endian
    Patch(shx, 24, words, 4);

    const int32_t lines = Doc().LineCount();
    EXPECT_TRUE(Import(shp, [](TfShpRead& d) { d.Button1->click(); }));
    EXPECT_EQ(Doc().LineCount(), lines + 3);
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(Said().back(),
              "Прочетени обекти от шейп файла: 3 (точки: 0, линии и контури: 3). Индексният файл .shx е по-"
              "къс от .shp (изброява 1 от 3 обекта); прочетени са всички обекти на .shp.");
}

} // namespace
} // namespace qm
