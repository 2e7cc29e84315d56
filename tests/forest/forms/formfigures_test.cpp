// Figures the inventory forms show and store, on a copy of the demo project through the
// entries the map window calls: rounded as the printed lists round them, from the number as
// the table holds it or as it was typed, a half away from zero. What was stored is read
// back by python's dbfread; the table is changed under the program by another program.
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "forest/forms/rowdialogs.h"

#include "tests/forest/forms/demofixture.h"
#include "tests/support/peers.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <filesystem>
#include <map>
#include <string>

namespace qm {
namespace {

class FormFigures : public test::DemoForms {
protected:
    std::string Script(const char* name) const {
        return (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / name).string();
    }
    // One column of a demo table as dbfread reads it, by "OTDEL/POD/NUMBER" of its rows
    // (NUMBER left out in a table without it).
    std::map<std::string, std::string> Column(const std::string& table, const std::string& column) const {
        const std::string out =
            test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                             "for r in dbfread.DBF(sys.argv[1],encoding='cp1251'):\n"
                             "  k=[r['OTDEL'].strip(),r['POD'].strip()]+([str(r['NUMBER'])] if 'NUMBER' in r else [])\n"
                             "  print('/'.join(k)+'='+str(r[sys.argv[2]]))\" '" +
                             Folder() + table + "' " + column);
        std::map<std::string, std::string> values;
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = std::min(out.find('\n', at), out.size());
            const std::string line = out.substr(at, end - at);
            const size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
            at = end + 1;
        }
        return values;
    }
    static void Type(QLineEdit* edit, const QString& text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        emit edit->editingFinished();
    }
};

// The compartment form lists each sub-compartment's area by document as the lists print it:
// 4,35 ha is "4,4 ха", where the binary value just below the half gave "4,3 ха", and an
// exact 0,25 is "0,3 ха", not the even "0,2 ха".
TEST_F(FormFigures, TheCompartmentFormListsAreasAsTheListsPrintThem) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    const struct {
        const char* pod;
        const char* larea;
        const char* shown;
    } cases[] = {{"а", "4.35", "4,4 ха"}, {"б", "5.05", "5,1 ха"}, {"в", "0.25", "0,3 ха"},
                 {"г", "0.15", "0,2 ха"}, {"д", "4.34", "4,3 ха"}, {"е", "0.04", "0,0 ха"}};
    // One write of another program: "set TABLE 1 а LAREA 4.35 then set 1 б LAREA 5.05 ...".
    std::string command = "/usr/bin/python3 " + Script("otherprogram.py") + " set '" + Folder() + "MTpo.DBF'";
    for (const auto& c : cases)
        command += std::string(&c == cases ? "" : " then set") + " 1 " + c.pod + " LAREA " + c.larea;
    ASSERT_EQ(test::RunCapture(command + " && echo done"), "done\n");
    const std::map<std::string, std::string> stored = Column("MTpo.DBF", "LAREA");

    std::map<std::string, std::string> shown;
    auto form = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
        auto* grid = f->findChild<QTableView*>(QStringLiteral("gridPods"));
        ASSERT_NE(grid, nullptr);
        const QAbstractItemModel* model = grid->model();
        int area = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Площ по док.")) area = c;
        ASSERT_GE(area, 0);
        for (int r = 0; r < model->rowCount(); ++r)
            shown[model->index(r, 0).data().toString().trimmed().toStdString()] =
                model->index(r, area).data().toString().trimmed().toStdString();
        f->bExit->click();
    });
    OpenOtdelForm(nullptr, *doc, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pod);
        EXPECT_EQ(stored.at(std::string("1/") + c.pod), c.larea);
        EXPECT_EQ(shown[c.pod], c.shown);
    }
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A value typed with more decimals than its column is stored as the figures print: 60,25 in
// "Ползване" of a tree species is 60.3, 0,25 ha of a future composition 0.3, the area by
// document 4,345 is 4.35, each typed into its own form and confirmed as the user does.
TEST_F(FormFigures, TypedValuesAreStoredRoundedAsTheyPrint) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    auto podForm = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        for (const char* grid : {"gridDV", "gridCO"}) {
            auto* view = f->findChild<QTableView*>(QString::fromLatin1(grid));
            ASSERT_NE(view, nullptr);
            f->pages->setCurrentWidget(view->parentWidget());
            view->setCurrentIndex(view->model()->index(0, 0));
            f->findChild<QPushButton*>(grid == std::string("gridDV") ? QStringLiteral("bEditDV")
                                                                     : QStringLiteral("bEditCO"))
                ->click();
        }
        Type(f->FieldEdit("LAREA"), QStringLiteral("4,345"));
        f->bSave->click();
    });
    auto species = OnDialog<Tfdv>([&](Tfdv* d) {
        Type(d->eUsage, QStringLiteral("60,25"));
        d->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    auto future = OnDialog<Tffutcomp>([&](Tffutcomp* d) {
        Type(d->eAr, QStringLiteral("0,25"));
        d->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("а"));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Column("MTdv.DBF", "USAGE").at("1/а/1"), "60.3");
    EXPECT_EQ(Column("MTco.DBF", "AR").at("1/а/1"), "0.3");
    EXPECT_EQ(Column("MTpo.DBF", "LAREA").at("1/а"), "4.35");
}

} // namespace
} // namespace qm
