// The compartment sketch: the template cut into header, footer and body with its
// placeholders, the settings and their file, where the parts go on the page, and the
// sketch of a small map written as PDF (read back with pdftotext and pdftoppm), HTML and
// text.
#include "reports/forms/sketchpicture.h"
#include "reports/sketch.h"
#include "reports/sketchsettings.h"
#include "reports/sketchtemplate.h"

#include "db/forest/gs.h"
#include "platform/report/rtfreader.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/inifile.h"
#include "core/pointregistry.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"
#include "tests/support/enginereset.h"
#include "tests/support/officereaders.h"
#include "tests/support/peers.h"
#include "tests/support/referenceimage.h"
#include "tests/support/tempdir.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace qm {
namespace {

namespace fs = std::filesystem;

trichtext Plain(const char* utf8) {
    trichtext t;
    t.Append(QString::fromUtf8(utf8), trichformat{});
    return t;
}

std::string U(const trichtext& t) {
    return t.text.toStdString();
}

TEST(SketchTemplate, SplitAndPlaceholders) {
    const struct {
        const char* source;
        const char* header;
        const char* footer;
        const char* body;
    } cases[] = {
        // Neither marker: everything is the body.
        {"Тяло $ДАТА$\n", "", "", "Тяло $ДАТА$\n"},
        {"$глава$\nГлава $дата$\n$глава$\nтяло\n$пета$\nпета $мащаб$\n$пета$\nкрай\n", "Глава 05.03.2024\n",
         "пета 10000\n", "тяло\nкрай\n"},
        // One marker only: the header runs to the end and the body loses it all.
        {"преди $глава$глава", "глава", "", "преди "},
        // "$отдел$ " takes its blank; a case-insensitive match; a word processor's rule name.
        {"отдел $Отдел$ от $лесничейство.вид$ pplyBrkRulesApplyBrkRules", "", "", "отдел 12от ДГС A"},
        {"площ $площ$ ха, $гсу$/$землище.име$, $брой.страници$", "", "", "площ 4.5 ха, ГСУ 1/Село, $брой.страници$"},
    };
    tsketchvalues v;
    v.date = "05.03.2024";
    v.scale = "10000";
    v.otdel = "12";
    v.gsKind = W1251("ДГС");
    v.area = "4.5";
    v.gsu = W1251("ГСУ 1");
    v.zemlName = W1251("Село");
    for (const auto& c : cases) {
        tsketchtemplate parts = SplitSketchTemplate(Plain(c.source));
        FillSketchTemplate(parts, v);
        EXPECT_EQ(U(parts.header), c.header) << c.source;
        EXPECT_EQ(U(parts.footer), c.footer) << c.source;
        EXPECT_EQ(U(parts.body), c.body) << c.source;
    }
    // A missing compartment keeps "$площ$".
    v.area.reset();
    tsketchtemplate parts = SplitSketchTemplate(Plain("$площ$"));
    FillSketchTemplate(parts, v);
    EXPECT_EQ(U(parts.body), "$площ$");
    EXPECT_EQ(Win1251ToUtf8(PageCountText(1)), "1 страница");
    EXPECT_EQ(Win1251ToUtf8(PageCountText(2)), "2 страници");
}

class SketchSettings : public ::testing::Test {
protected:
    test::TempDir dir;
    void SetUp() override { Engine().ProgramFolder = dir.path.string() + "/"; }
    void TearDown() override { Engine().ProgramFolder.clear(); }
};

TEST_F(SketchSettings, RoundTripAndProgramFolderFallback) {
    tskicasettings s;
    EXPECT_EQ(s.TemplateFile(), dir.path.string() + "/maket1.rtf");
    EXPECT_EQ(Win1251ToUtf8(s.TemplateName()), "Отдел");
    s.Lmargin = 3.25;
    s.Current = 1;
    s.Extension = true;
    s.Fill = false;
    s.Templates[1].second = "/no/such/folder/mine.rtf";
    s.Scale = 5000;
    MemIniFile ini;
    s.Save(ini);
    EXPECT_EQ(ini.ReadString("SKICA", "Lmargin", ""), "3.25");
    EXPECT_EQ(ini.ReadString("SKICA", "Rmargin", ""), "1.50");
    EXPECT_EQ(ini.ReadString("SKICA", W1251("мащаб"), ""), "5000");

    tskicasettings back;
    back.Load(ini);
    EXPECT_DOUBLE_EQ(back.Lmargin, 3.25);
    EXPECT_EQ(back.Current, 1);
    EXPECT_TRUE(back.Extension);
    EXPECT_FALSE(back.Fill);
    EXPECT_DOUBLE_EQ(back.Scale, 5000);
    EXPECT_EQ(back.TemplateFile(), dir.path.string() + "/mine.rtf") << "found by its bare name";

    // Margins that do not read or leave the page keep their values; "1,5" reads.
    ini.WriteString("SKICA", "Lmargin", "abc");
    ini.WriteString("SKICA", "Rmargin", "1,5");
    ini.WriteString("SKICA", "Tmargin", "40");
    ini.WriteString("SKICA", "Bmargin", "-1");
    tskicasettings odd;
    odd.Load(ini);
    EXPECT_DOUBLE_EQ(odd.Lmargin, 2.4);
    EXPECT_DOUBLE_EQ(odd.Rmargin, 1.5);
    EXPECT_DOUBLE_EQ(odd.Tmargin, 1.0);
    EXPECT_DOUBLE_EQ(odd.Bmargin, 1.0);
    odd.Current = 5;
    EXPECT_TRUE(odd.TemplateFile().empty());

    // A scale that does not read or is out of reach keeps the one before.
    for (const char* bad : {"abc", "-5000", "1e12", "nan", "5000x"}) {
        ini.WriteString("SKICA", W1251("мащаб"), bad);
        tskicasettings kept;
        kept.Scale = 2500;
        kept.Load(ini);
        EXPECT_DOUBLE_EQ(kept.Scale, 2500) << bad;
    }
}

TEST_F(SketchSettings, ACadastralMapReadMakesItsTemplateTheCurrentOne) {
    tskicasettings& settings = SkicaSettings();
    const int32_t before = settings.Current;
    settings.Current = 0;
    MemIniFile ini;
    ini.WriteInteger("SKICA", W1251("скица"), 1);
    tafilec map(nullptr, tsinglerect{0, 0, 100, 100});
    map.ReadSketchTemplate(ini);
    EXPECT_EQ(settings.Current, 1);
    // Another choice of the sketch while the map is open is what the map keeps.
    settings.Current = 0;
    MemIniFile out;
    map.WriteSketchTemplate(out);
    EXPECT_EQ(out.ReadInteger("SKICA", W1251("скица"), -1), 0);
    tafilec without(nullptr, tsinglerect{0, 0, 100, 100});
    without.ReadSketchTemplate(MemIniFile());
    EXPECT_EQ(without.SketchTemplate, 0);
    settings.Current = before;
}

TEST(SketchGeometry, ExtensionCentringAndClamping) {
    tskicasettings s;
    // Inner frame 2.6 .. 19.3 cm across, 1.2 .. 28.5 cm down; footer 2 cm.
    tsketchgeometry g = SketchGeometry(s, 21, 29.7, 2, 6, 5);
    EXPECT_DOUBLE_EQ(g.innerLeft, 2.6);
    EXPECT_DOUBLE_EQ(g.innerRight, 19.3);
    EXPECT_DOUBLE_EQ(g.footerTop, 26.5);
    EXPECT_DOUBLE_EQ(g.picTop, 21.5);
    EXPECT_DOUBLE_EQ((g.picLeft + g.picRight) / 2, (2.6 + 19.3) / 2);
    EXPECT_DOUBLE_EQ(g.picRight - g.picLeft, 6);
    g = SketchGeometry(s, 21, 29.7, 2, 40, 5);
    EXPECT_DOUBLE_EQ(g.picLeft, 3.1);
    EXPECT_DOUBLE_EQ(g.picRight, 18.8);
    s.Extension = true;
    g = SketchGeometry(s, 21, 29.7, 2, 2, 5);
    EXPECT_DOUBLE_EQ(g.picLeft, 3.1);
    EXPECT_DOUBLE_EQ(g.picRight, 18.8);
}

// Sub-compartment areas in hectares by (compartment, sub-compartment).
class tareas : public tpodtable {
public:
    std::map<std::pair<std::string, std::string>, double> Rows;
    void StorePodArea(std::string_view, std::string_view, double) override {}
    bool ProjectArea(std::string_view otdel, std::string_view pod, double& hectares) override {
        auto it = Rows.find({std::string(otdel), std::string(pod)});
        if (it == Rows.end()) return false;
        hectares = it->second;
        return true;
    }
};

class SketchRun : public ::testing::Test {
protected:
    tafile doc{nullptr};
    tareas areas;

    void Square(std::string_view otdel, std::string_view pod, float left, float bottom, float size) {
        tline* line = nullptr;
        NewLine(line, doc.Points.get());
        line->First = doc.Points->Count();
        const float r = left + size, t = bottom + size;
        for (auto [x, y] : {std::pair{left, bottom}, {r, bottom}, {r, t}, {left, t}, {left, bottom}})
            doc.Points->AddPoint(x, y);
        line->Last = doc.Points->Count() - 1;
        line->CalcBounds();
        doc.InsertLine(line, 2);
        totdel* o = nullptr;
        if (!doc.FindOtdel(otdel, o)) o = doc.NewOtdel(otdel);
        tcontour* contour = nullptr;
        NewPodContour(contour);
        contour->Name = std::string(pod);
        contour->AddLine(line, true);
        contour->CalcBounds();
        doc.InsertPodInOtdel(o, contour);
    }

    test::TempDir dir;
    tskicasettings settings;

    SketchRun() {
        ResetEngine();
        ResetNomenclature();
        doc.PodTable = &areas;
        Engine().CurrentScale = 10000;
        Engine().Today = [] { return std::chrono::year_month_day{std::chrono::year{2024} / 3 / 5}; };
        Square("12", "1", 0, 0, 1000);
        Square("12", "2", 1000, 0, 1000);
        Square("13", "1", 2000, 0, 1000);
        areas.Rows[{"12", "1"}] = 2.5;
        areas.Rows[{"12", "2"}] = 1.25;
        doc.Gs = std::make_unique<tgs>();
        doc.Gs->code = "AB";
        doc.Gs->name = W1251("Тестово  ");
        doc.Gs->rdgname = W1251("Смолян");
        settings.Templates = {{W1251("Отдел"), std::string(QM_TEST_FIXTURES) + "/../../data/templates/maket1.rtf"}};
    }
    ~SketchRun() override {
        ResetEngine();
        ResetNomenclature();
    }

    std::string Run(const std::string& command) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
        return out;
    }
};

TEST_F(SketchRun, PdfShowsTheValuesAndTheShadedCompartment) {
    Result<tpagestream> pages = MakeSketchPages(doc, "12", {}, settings, MakeSketchPicture);
    ASSERT_TRUE(pages.ok()) << pages.status().message();
    ASSERT_EQ(pages.value().PageCount(), 1);
    const std::string pdf = (dir.path / "sketch.pdf").string();
    ASSERT_TRUE(WriteSketchFile(pages.value(), pdf).ok());
    EXPECT_FALSE(fs::exists(pdf + ".tmp"));

    const std::string text = Run("pdftotext -layout '" + pdf + "' -");
    // Compartment 12 is 30 cm across at 1:10 000: it is drawn at 1:20 000, the first round
    // scale at which it fits the frame, and the texts say so.
    for (const char* shown :
         {"СКИЦА", "на отдел 12 от ДГС \"Тестово\"", "Площ: 3,8 ха", "РУГ Смолян", "Тестово (код AB)",
          "Дата: 05.03.2024", "Мащаб 1:20000", "в мащаб 1:20000", "съдържа 1 страница.", "стр. 1 от 1"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    const std::string info = Run("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 1) << info;

    ASSERT_EQ(
        std::system(("pdftoppm -r 30 -png -f 1 -l 1 '" + pdf + "' '" + (dir.path / "page").string() + "'").c_str()), 0);
    QImage page(QString::fromStdString((dir.path / "page-1.png").string()));
    ASSERT_FALSE(page.isNull());
    test::ExpectMatchesReferenceImage(page.convertToFormat(QImage::Format_RGB32), "report/sketch-page1.png");
}

TEST_F(SketchRun, RtfHoldsTheTextsAndThePictureAndTheWordProcessorReadsIt) {
    Result<tpagestream> pages = MakeSketchPages(doc, "12", {}, settings, MakeSketchPicture);
    ASSERT_TRUE(pages.ok()) << pages.status().message();
    const std::string rtf = (dir.path / "sketch.rtf").string();
    ASSERT_TRUE(WriteSketchFile(pages.value(), rtf).ok());
    const std::string bytes = Run("cat '" + rtf + "'");
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(bytes.find("\\pngblip"), std::string::npos) << "the picture goes in as PNG";
    EXPECT_NE(bytes.find("89504e47"), std::string::npos) << "the PNG signature in hex";

    QM_NEED_TOOL(test::HaveSoffice() && test::HavePoppler(), "soffice and poppler-utils");
    const fs::path pdf = test::SofficeConvert(rtf, "pdf", dir.path / "lo");
    ASSERT_FALSE(pdf.empty());
    const std::string text = test::Squeeze(test::PdfText(pdf));
    for (const char* shown : {"СКИЦА", "на отдел 12 от ДГС \"Тестово\"", "Площ: 3,8 ха", "стр. 1 от 1"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
}

TEST_F(SketchRun, LongBodyContinuesWithHeaderAndFooterOnEveryPage) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251 $\\'e3\\'eb\\'e0\\'e2\\'e0$\\par HEAD\\par $\\'e3\\'eb\\'e0\\'e2\\'e0$\\par"
        " $\\'ef\\'e5\\'f2\\'e0$\\par FOOT $\\'e1\\'f0\\'ee\\'e9.\\'f1\\'f2\\'f0\\'e0\\'ed\\'e8\\'f6\\'e8$\\par"
        " $\\'ef\\'e5\\'f2\\'e0$\\par";
    for (int i = 0; i < 120; ++i)
        rtf += " line " + std::to_string(i) + "\\par";
    rtf += "}";
    const std::string path = (dir.path / "long.rtf").string();
    std::ofstream(path, std::ios::binary) << rtf;
    settings.Templates = {{"x", path}};
    Result<tpagestream> pages = MakeSketchPages(doc, "12", {}, settings, MakeSketchPicture);
    ASSERT_TRUE(pages.ok());
    ASSERT_GE(pages.value().PageCount(), 2);
    const std::string txt = SketchText(pages.value());
    const std::string count = std::to_string(pages.value().PageCount());
    EXPECT_NE(txt.find("FOOT " + count + W1251(" страници")), std::string::npos);
    EXPECT_NE(txt.find(W1251("стр. 2 от ") + count), std::string::npos);
    EXPECT_NE(txt.find("line 119"), std::string::npos);
    size_t heads = 0;
    for (size_t at = txt.find("HEAD"); at != std::string::npos; at = txt.find("HEAD", at + 1))
        ++heads;
    EXPECT_EQ(heads, size_t(pages.value().PageCount()));
    const std::string html = SketchHtml(pages.value());
    EXPECT_NE(html.find("line 119"), std::string::npos);
    EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos) << "the picture on page 1";
}

TEST_F(SketchRun, ASubCompartmentsSketchShowsItsAreaAndShadesItAlone) {
    areas.Rows[{"12", "2"}] = 1.37;
    Result<tpagestream> pages = MakeSketchPages(doc, "12", "2", settings, MakeSketchPicture);
    ASSERT_TRUE(pages.ok()) << pages.status().message();
    // Sub-compartment 2 is 1000 m square: 1.5 km across at 1:10000 is 15 cm, centred; the
    // whole compartment would be 30 cm and clamped to the frame.
    const treportitem* picture = nullptr;
    for (const treportitem& it : pages.value().pages[0].items)
        if (it.kind == titemkind::Bitmap) picture = &it;
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->x2 - picture->x, 15.0, 1e-6);
    EXPECT_NEAR(picture->y2 - picture->y, 15.0, 1e-6);
    EXPECT_NEAR((picture->x + picture->x2) / 2, (2.6 + 19.3) / 2, 1e-6);

    const std::string pdf = (dir.path / "pod.pdf").string();
    ASSERT_TRUE(WriteSketchFile(pages.value(), pdf).ok());
    const std::string text = Run("pdftotext -layout '" + pdf + "' -");
    QM_NEED_TOOL(!text.empty(), "pdftotext");
    for (const char* shown : {"на отдел 12 от ДГС \"Тестово\"", "Площ: 1,4 ха", "съдържа 1 страница."})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;

    // On the printed page: the middle of the picture (sub-compartment 2) is shaded, the
    // strip of sub-compartment 1 at its left edge and of compartment 13 at its right are not.
    constexpr int kDpi = 50;
    ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(kDpi) + " -png -f 1 -l 1 '" + pdf + "' '" +
                           (dir.path / "pod").string() + "'")
                              .c_str()),
              0);
    const QImage page(QString::fromStdString((dir.path / "pod-1.png").string()));
    ASSERT_FALSE(page.isNull());
    auto at = [&](double fx) {
        const double x = picture->x + (picture->x2 - picture->x) * fx, y = (picture->y + picture->y2) / 2;
        return QColor(page.pixel(int(x / 2.54 * kDpi), int(y / 2.54 * kDpi)));
    };
    const QColor middle = at(0.5), left = at(0.08), right = at(0.92);
    EXPECT_LT(middle.lightness(), 250) << "shaded";
    EXPECT_GT(middle.lightness(), 150) << "a light grey, not a line";
    EXPECT_GE(left.lightness(), 250) << "sub-compartment 1 is not shaded";
    EXPECT_GE(right.lightness(), 250) << "compartment 13 is not shaded";

    // A sub-compartment the compartment does not have: no picture, "$площ$" stays.
    int calls = 0;
    auto counting = [&calls](tafile&, const std::string&, const std::string&, int, int, double, bool) {
        ++calls;
        return std::string();
    };
    Result<tpagestream> absent = MakeSketchPages(doc, "12", "7", settings, counting);
    ASSERT_TRUE(absent.ok());
    EXPECT_EQ(calls, 0);
    EXPECT_NE(SketchText(absent.value()).find(W1251("Площ: $площ$ ха")), std::string::npos);
}

// On every page the set-up can give (its margins, "разширение", the map scale, the sketch's
// own scale) the picture stands inside the frame between the body and the footer, the whole
// compartment in it: at the sketch's scale (the map's when it has none) when it fits, else
// at the first round scale that does, which the texts name. The map keeps its scale.
TEST_F(SketchRun, ThePictureStaysInsideItsFrameOnEveryPageLayout) {
    areas.Rows[{"13", "1"}] = 40.45;
    struct tcase {
        const char* otdel;
        double left, right, top, bottom;
        bool extension;
        float mapScale;
        double scale;   // of the picture
        double own = 0; // the sketch's own scale
    };
    const tcase cases[] = {
        {"13", 2.4, 1.5, 1.0, 1.0, false, 10000, 10000},        // 15 cm across: fits the 15.7 cm room
        {"12", 2.4, 1.5, 1.0, 1.0, false, 10000, 20000},        // 30 cm across
        {"13", 4.0, 4.0, 1.0, 1.0, false, 10000, 13000},        // a 11.6 cm room
        {"13", 2.4, 1.5, 1.0, 1.0, true, 10000, 10000},         // the whole width
        {"13", 2.4, 1.5, 1.0, 1.0, false, 5000, 10000},         // 30 cm across at 1:5000
        {"13", 2.4, 1.5, 8.0, 8.0, false, 10000, 22000},        // a room of 7 cm below the body
        {"13", 2.4, 1.5, 1.0, 1.0, false, 10000, 15000, 15000}, // 10 cm across at the sketch's scale
        {"13", 2.4, 1.5, 1.0, 1.0, false, 20000, 12000, 12000}, // 12.5 cm across
        {"12", 2.4, 1.5, 1.0, 1.0, false, 10000, 20000, 15000}, // 20 cm across at 1:15 000
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(std::string("compartment ") + c.otdel + " margins " + std::to_string(c.left) + " " +
                     std::to_string(c.top) + (c.extension ? " extended" : "") +
                     " at 1:" + std::to_string(int(c.mapScale)) + " own 1:" + std::to_string(int(c.own)));
        settings.Scale = c.own;
        settings.Lmargin = c.left;
        settings.Rmargin = c.right;
        settings.Tmargin = c.top;
        settings.Bmargin = c.bottom;
        settings.Extension = c.extension;
        Engine().CurrentScale = c.mapScale;
        Result<tpagestream> pages = MakeSketchPages(doc, c.otdel, {}, settings, MakeSketchPicture);
        ASSERT_TRUE(pages.ok()) << pages.status().message();
        EXPECT_EQ(Engine().CurrentScale, c.mapScale);
        const treportpage& page = pages.value().pages[0];
        const treportitem* picture = nullptr;
        double bodyEnd = 0, footer = 1e9;
        std::string texts;
        for (const treportitem& it : page.items) {
            if (it.kind == titemkind::Bitmap) picture = &it;
            if (it.kind != titemkind::Text) continue;
            texts += Win1251ToUtf8(it.text) + "\n";
            const double em = it.font.size * 2.54 / 72;
            if (it.text.find(W1251("Документът")) != std::string::npos) bodyEnd = it.y + em / 4;
            if (it.text.find(W1251("Скицата")) != std::string::npos) footer = it.y - em;
        }
        ASSERT_NE(picture, nullptr);
        // Inside the frame, half a centimetre from its sides, below the body, above the footer.
        const double innerLeft = c.left + 0.2, innerRight = 21 - c.right - 0.2;
        EXPECT_GE(picture->x, innerLeft + 0.5 - 1e-6);
        EXPECT_LE(picture->x2, innerRight - 0.5 + 1e-6);
        EXPECT_GT(picture->y, bodyEnd);
        EXPECT_LT(picture->y2, footer);
        if (c.extension) {
            EXPECT_NEAR(picture->x, innerLeft + 0.5, 1e-6);
            EXPECT_NEAR(picture->x2, innerRight - 0.5, 1e-6);
        }
        // The compartment's 1.5 km at the picture's scale, which the header and footer name.
        EXPECT_NEAR(picture->y2 - picture->y, 150000 / c.scale, 1e-6);
        const std::string scale = std::to_string(int(c.scale));
        EXPECT_NE(texts.find("Мащаб 1:" + scale + "\n"), std::string::npos) << texts;
        EXPECT_NE(texts.find("в мащаб 1:" + scale + " "), std::string::npos) << texts;
        if (c.otdel == std::string("13")) {
            EXPECT_NE(texts.find("Площ: 40,5 ха"), std::string::npos) << texts; // a half away from zero
        }
        // The whole compartment is in the picture: its shade keeps clear of the edges.
        const QImage image =
            QImage::fromData(QByteArray::fromStdString(picture->text)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        QRect shaded;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)).lightness() < 250 && QColor(image.pixel(x, y)).lightness() > 180)
                    shaded |= QRect(x, y, 1, 1);
        ASSERT_FALSE(shaded.isEmpty());
        EXPECT_GT(shaded.left(), 2);
        EXPECT_GT(shaded.top(), 2);
        EXPECT_LT(shaded.right(), image.width() - 3);
        EXPECT_LT(shaded.bottom(), image.height() - 3);
    }
}

TEST_F(SketchRun, FaultsGiveMessagesNotHangs) {
    // A template missing in both places.
    settings.Templates = {{"x", "/no/such/dir/none.rtf"}};
    Result<tpagestream> missing = MakeSketchPages(doc, "12", {}, settings, MakeSketchPicture);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(Win1251ToUtf8(missing.status().message()), "Не може да се отвори файла /no/such/dir/none.rtf");

    // A compartment that is absent: no picture, "$площ$" stays.
    settings.Templates = {{"x", std::string(QM_TEST_FIXTURES) + "/../../data/templates/maket1.rtf"}};
    int calls = 0;
    auto counting = [&calls](tafile&, const std::string&, const std::string&, int, int, double, bool) {
        ++calls;
        return std::string();
    };
    Result<tpagestream> absent = MakeSketchPages(doc, "99", {}, settings, counting);
    ASSERT_TRUE(absent.ok());
    EXPECT_EQ(calls, 0);
    EXPECT_NE(SketchText(absent.value()).find(W1251("Площ: $площ$ ха")), std::string::npos);

    // A bitmap that never can be made: a few tries, then a warning and no picture.
    std::string warning;
    Result<tpagestream> nobitmap = MakeSketchPages(doc, "12", {}, settings, counting, &warning);
    ASSERT_TRUE(nobitmap.ok());
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(Win1251ToUtf8(warning), "Картината на скицата не може да бъде направена.");

    // Margins that leave no room.
    settings.Lmargin = 10;
    settings.Rmargin = 10;
    Result<tpagestream> narrow = MakeSketchPages(doc, "12", {}, settings, counting);
    ASSERT_FALSE(narrow.ok());
    EXPECT_EQ(Win1251ToUtf8(narrow.status().message()), "Полетата на скицата не оставят място за текста.");
}

} // namespace
} // namespace qm
