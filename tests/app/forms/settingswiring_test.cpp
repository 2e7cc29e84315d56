// The settings and visibility dialogs as the main window opens them on the demo project:
// the thematic map list offers the sub-compartment fields, "Видимости" shows its dialog,
// the sketch's output dialog opens the settings on "Схема", and the buttons of "Файл" pick
// the enterprise and show the map as KML.
#include "app/forms/optionsdlg.h"
#include "app/forms/thematicdlgs.h"
#include "core/inifile.h"
#include "core/stateitem.h"
#include "db/forest/gs.h"
#include "forest/forms/forestdialogs.h"
#include "forest/forms/searchedit.h"
#include "forest/querycatalogue.h"
#include "platform/shell/launcher.h"
#include "reports/forms/bgsetupskica.h"
#include "reports/sketchsettings.h"
#include "tests/app/forms/demoform.h"
#include "tests/app/inventoryscope.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace qm {
namespace {

class SettingsWiring : public test::DemoFormTest {
protected:
    // Runs act on the first modal dialog of class T, which it then closes.
    template <class T> QTimer* OnDialog(std::function<void(T*)> act) {
        auto* timer = new QTimer(form.get());
        QObject::connect(timer, &QTimer::timeout, timer, [act, timer] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            act(dialog);
            dialog->reject();
        });
        timer->start(20);
        return timer;
    }
};

TEST_F(SettingsWiring, ThematicMapListOffersTheWholeNumberFieldsOfTheSubCompartment) {
    std::vector<tmapfield> fields;
    OnDialog<TOptionPagesDlg>([&](TOptionPagesDlg* d) {
        ASSERT_TRUE(d->MapFields);
        fields = d->MapFields();
    });
    form->ShowOptions();
    // The whole-number fields past the keys and areas: 57, from the land territory to the
    // hunting area.
    ASSERT_EQ(fields.size(), 57u);
    EXPECT_EQ(fields.front().Caption, "код на землище");
    EXPECT_EQ(fields[1].Caption, "вид територия");
    EXPECT_EQ(fields[2].Caption, "вид гора");
    EXPECT_EQ(fields[54].Caption, "цел");
    EXPECT_EQ(fields[55].Caption, "вид собственост");
    EXPECT_EQ(fields.back().Caption, "ловен участък");
    for (const tmapfield& f : fields)
        EXPECT_TRUE(f.Name != "OTDEL" && f.Name != "POD" && f.Name != "AREA" && f.Name != "XA" && f.Name != "TU")
            << f.Name;
    bool found = false;
    for (const tmapfield& f : fields)
        if (f.Name == "VG") {
            found = true;
            // The catalogue's Windows-1251 caption reaches the dialog as UTF-8.
            EXPECT_EQ(f.Caption, Win1251ToUtf8(PodField(PodFieldNumber("VG"))->Caption));
            EXPECT_NE(f.Caption, PodField(PodFieldNumber("VG"))->Caption);
        }
    EXPECT_TRUE(found);
}

TEST_F(SettingsWiring, VisibilitiesItemShowsItsDialog) {
    QMenu* objects = form->Menu(QStringLiteral("Обекти"));
    ASSERT_NE(objects, nullptr);
    QAction* item = nullptr;
    for (QAction* a : objects->actions())
        if (a->text() == QStringLiteral("Видимости")) item = a;
    ASSERT_NE(item, nullptr);
    int shown = 0;
    OnDialog<Tfvidimost>([&](Tfvidimost* d) {
        ++shown;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Определяне на видимостите"));
        EXPECT_GT(d->List(0)->count(), 0);
    });
    item->trigger();
    EXPECT_EQ(shown, 1);
}

TEST_F(SettingsWiring, SketchOutputDialogOpensTheSettingsOnTheSketchPage) {
    TfBGSetupskica sketch;
    QString page;
    bool wired = false;
    OnDialog<TOptionPagesDlg>([&](TOptionPagesDlg* d) {
        page = d->Pages()->tabText(d->Pages()->currentIndex());
        wired = bool(d->LoadIni) && bool(d->AfterApply);
        // The active map's document: "Зона" is offered.
        EXPECT_NE(d->ZoneList(), nullptr);
        d->Edit(QStringLiteral("Ляво поле"))->setText(QStringLiteral("3,5"));
        d->SchemeScale()->setText(QStringLiteral("5000"));
        d->accept();
    });
    sketch.Button1->click();
    EXPECT_EQ(page, QStringLiteral("Схема"));
    EXPECT_TRUE(wired);
    EXPECT_DOUBLE_EQ(SkicaSettings().Lmargin, 3.5);
    // The scale is the sketch's: the map window stays at its own.
    EXPECT_EQ(SkicaSettings().Scale, 5000);
    EXPECT_EQ(Engine().CurrentScale, 10000);
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("1:10000"));
}

// Opens files as the desktop would, keeping what it was asked to start.
class tkmlrunner : public tcommandrunner {
public:
    std::vector<std::vector<std::string>> started;
    tcommandresult Run(const std::vector<std::string>& argv) override {
        if (argv.size() > 2 && argv[2] == "filetype") return {0, "application/vnd.google-earth.kml+xml\n"};
        return {0, "viewer.desktop\n"};
    }
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return true;
    }
};

// Answers the nomenclature picker with a code, keeping what it was asked.
class tpicker : public tforestdialogs {
public:
    int list = -1;
    std::string asked;
    std::string answer;
    bool PickNomCode(QWidget*, tafile*, std::string& code, int nomList, std::string& name) override {
        list = nomList;
        asked = code;
        code = answer;
        name = "x";
        return true;
    }
};

TEST_F(SettingsWiring, FilePageButtonsPickTheEnterpriseAndShowTheMapAsKml) {
    tafile* doc = Window()->Child().CurFile();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->Gs);
    const std::string code = doc->Gs->code;
    ASSERT_FALSE(code.empty());
    // A map without an enterprise: the picked code opens its data set.
    doc->Gs.reset();
    TOptionPagesDlg dlg(doc);
    EXPECT_TRUE(dlg.Edit(QStringLiteral("код на ДГС"))->text().isEmpty());
    tpicker picker;
    picker.answer = code;
    {
        ScopedForestDialogs scoped(picker);
        dlg.findChild<QPushButton*>(QStringLiteral("pickGsCode"))->click();
    }
    EXPECT_EQ(picker.list, 0);
    EXPECT_EQ(picker.asked, "");
    ASSERT_TRUE(doc->Gs);
    EXPECT_EQ(doc->Gs->code, code);
    EXPECT_EQ(dlg.Edit(QStringLiteral("код на ДГС"))->text().toStdString(), Win1251ToUtf8(code));
    EXPECT_EQ(dlg.Edit(QStringLiteral("Име на ДГС"))->text().toStdString(), Win1251ToUtf8(doc->Gs->name));

    tkmlrunner runner;
    tcommandrunner* old = SetCommandRunner(&runner);
    dlg.findChild<QPushButton*>(QStringLiteral("showKml"))->click();
    SetCommandRunner(old);
    EXPECT_TRUE(test::DialogTexts(dialogs).empty()) << test::DialogTexts(dialogs).front();
    ASSERT_EQ(runner.started.size(), 1u);
    ASSERT_EQ(runner.started[0].size(), 2u);
    EXPECT_EQ(runner.started[0][0], "xdg-open");
    const std::string kml = runner.started[0][1];
    EXPECT_EQ(std::filesystem::path(kml).extension(), ".kml");
    std::stringstream text;
    text << std::ifstream(kml).rdbuf();
    EXPECT_NE(text.str().find("<Placemark>"), std::string::npos);
}

// "Слой Лесо" shows unticked on every showing of the settings, so OK clears its bit.
TEST_F(SettingsWiring, ForestLayerBoxShowsUntickedAndOkClearsItsBit) {
    Shell().RegimeG = 0xFFFF;
    bool ticked = true;
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        auto* dialog = qobject_cast<TOptionPagesDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        ticked = dialog->Check(QStringLiteral("Слой Лесо"))->isChecked();
        dialog->accept();
    });
    timer->start(20);
    form->Action(QStringLiteral("&Параметри"))->trigger();
    EXPECT_FALSE(ticked);
    EXPECT_EQ(Shell().RegimeG, 0xFFFF & ~128);
}

// Closing the program writes the placements of the forms the user had open, and nothing
// for the forms never opened: no section with a made-up negative width.
TEST_F(SettingsWiring, OnlyFormsThatWereOpenKeepTheirPlacement) {
    RegisterFormPlacements(Engine().FormPlacements);
    const test::InventoryScope inventory(dir.Folder() + "data/demo/", Window()->Child().CurFile()->Gs->code);
    int width = 0;
    OnDialog<TfSearchEdit>([&width](TfSearchEdit* d) {
        d->resize(d->width() + 40, d->height());
        width = d->width();
    });
    form->Action(QStringLiteral("Горс.стоп. участъци"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return width > 0; }));

    for (TMapWindow* w : form->MapWindows())
        for (int32_t i = 0; i < w->Child().Files().Count(); ++i)
            w->Child().Files().Doc(i)->Saved = 1;
    ASSERT_TRUE(form->close());
    form.reset();
    const MemIniFile ini = MemIniFile::Open(Engine().ProgramFolder + "quillmarsh.ini");
    for (const std::string& section : ini.ReadSections()) {
        if (ini.ValueExists(section, "width")) {
            EXPECT_GT(ini.ReadInteger(section, "width", 0), 0) << "[" << section << "]";
        }
    }
    for (const char* never : {"fEditTrans", "foptions", "fPodotdeli", "fImoti", "fprojcad"})
        EXPECT_FALSE(ini.SectionExists(never)) << never;
    EXPECT_EQ(ini.ReadInteger("fSearchEdit", "width", 0), width);
}

} // namespace
} // namespace qm
