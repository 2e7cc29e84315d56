// The map window over the demo project follows its tables: once a table behind the labels is
// written, by whatever path (SQL as the group edits write, the management sheet's
// equalisation, a group edit from the menu), the window draws again, and the areas the labels
// show are the tables' as python3's dbfread reads them; a command that writes nothing draws
// nothing again. Skipped when the demo has not been built or dbfread is missing (outside CI).
#include "forest/forms/groupedit.h"

#include "reports/equalize.h"

#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/elements/podlabel.h"
#include "platform/sql/sqlquery.h"

#include "tests/app/forms/demoform.h"
#include "tests/support/peers.h"

#include <QCheckBox>
#include <QLineEdit>

#include <fstream>

namespace qm {
namespace {

class TableFollow : public test::DemoFormTest {
protected:
    std::string Folder() const { return dir.Folder() + "data/demo/"; }
    tafile& Doc() { return *Window()->Child().CurFile(); }

    totdel* Otdel(const char* number) {
        totdel* otdel = nullptr;
        return Doc().FindOtdelTrimmed(number, otdel) ? otdel : nullptr;
    }
    tcontour* Pod(const char* otdel, const char* pod) {
        tcontour* contour = nullptr;
        totdel* o = Otdel(otdel);
        return o && Doc().FindPodInOtdel(AnsiToOemStr(W1251(pod)), *o, contour) ? contour : nullptr;
    }

    // The project areas as the labels show them, by dbfread: "<compartment>/<sub-compartment>"
    // gives that row's LAREA, "<compartment>" the sum over its sub-compartments (each name
    // once, names with "*" left out); hectares to a tenth, a half away from zero, with ",".
    std::string Shown(const std::string& key) const {
        const std::string script =
            "import sys\n"
            "from decimal import Decimal, ROUND_HALF_UP\n"
            "from dbfread import DBF\n"
            "key = sys.argv[1].split('/')\n"
            "rows = [r for r in DBF(sys.argv[2], encoding='cp1251') "
            "if r['OTDEL'].strip() == key[0] and '*' not in r['POD']]\n"
            "if len(key) > 1: rows = [r for r in rows if r['POD'].strip() == key[1]]\n"
            "seen, total = set(), Decimal(0)\n"
            "for r in rows:\n"
            "    if r['POD'] in seen: continue\n"
            "    seen.add(r['POD'])\n"
            "    total += Decimal(repr(r['LAREA'] or 0))\n"
            "print(str(total.quantize(Decimal('0.1'), rounding=ROUND_HALF_UP)).replace('.', ','))\n";
        const std::string file = (dir.path / "shown.py").string();
        std::ofstream(file) << script;
        std::string out = test::RunCapture("/usr/bin/python3 " + file + " '" + key + "' '" + Folder() + "MTpo.DBF'");
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // Waits until the window has drawn again since `before` drawings, and is idle.
    bool DrawnAgain(int before) {
        return WaitFor([&] { return Window()->CompletedDrawings() > before; }) && WaitIdle();
    }
    // A command of the window that writes nothing.
    void AnyCommand() {
        Window()->RunWhenIdle([] {});
        WaitIdle();
    }
};

TEST_F(TableFollow, LabelsShowTheTablesWhoeverWroteThem) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    Nom().PlotLeso = true; // the labels show the documented areas
    Window()->Child().Redraw();
    ASSERT_TRUE(WaitIdle());
    totdel* o27 = Otdel("27");
    totdel* o30 = Otdel("30");
    tcontour* zh = Pod("27", "ж");
    ASSERT_TRUE(o27 && o30 && zh);
    const auto check = [&](const char* when) {
        EXPECT_EQ(LabelAreaText(zh->DbArea), Shown("27/ж")) << when;
        EXPECT_EQ(LabelAreaText(o27->Area), Shown("27")) << when;
        EXPECT_EQ(LabelAreaText(o30->Area), Shown("30")) << when;
    };
    check("as opened");
    ASSERT_EQ(LabelAreaText(zh->DbArea), "7,9");

    // Another path writes the documented area, as a group edit or a search's edit does.
    const Result<int64_t> written =
        SqlExecute(Folder(), W1251("UPDATE 'MTpo.DBF' SET LAREA=4.77 WHERE OTDEL='   27' AND POD='       ж'"));
    ASSERT_TRUE(written.ok() && written.value() == 1) << Win1251ToUtf8(written.status().message());
    // The management sheet's equalisation of the whole project.
    ASSERT_TRUE(EqualizeSheet(Folder(), "MTO.DBF", "MTpo.DBF", 0, nullptr).ok());
    // The next command of the window finds its picture stale and draws again.
    int before = Window()->CompletedDrawings();
    AnyCommand();
    ASSERT_TRUE(DrawnAgain(before)) << "the window draws again after the tables were written";
    check("after the writes");
    EXPECT_EQ(LabelAreaText(zh->DbArea), "4,8");

    // A command that writes nothing draws nothing again.
    before = Window()->CompletedDrawings();
    AnyCommand();
    QTest::qWait(200);
    EXPECT_EQ(Window()->CompletedDrawings(), before);
    EXPECT_FALSE(Window()->RedrawPending());
}

TEST_F(TableFollow, AGroupEditFromTheMenuRedrawsTheMap) {
    int edited = 0;
    auto done = OnceOnDialog<Tfgreditpod>([&](Tfgreditpod& d) {
        d.ValueBox(0)->setText(QStringLiteral("5")); // every sub-compartment's territory kind
        d.CurrentFileOnly()->setChecked(false);
        edited = d.Edit() ? 1 : 0;
        d.reject();
    });
    const int before = Window()->CompletedDrawings();
    QAction* item = form->Action(QStringLiteral("Групова редакция на параметри за подотдел"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    ASSERT_EQ(edited, 1);
    EXPECT_TRUE(DrawnAgain(before)) << "the labels' territory kinds are drawn from the table";
}

} // namespace
} // namespace qm
