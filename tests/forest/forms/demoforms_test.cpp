// The inventory forms on a copy of the demo project, run modally through the entries the
// map window calls: a form that opens another one stays up under it and is there when it
// closes; the lookups beside the codes list the project's own rows; the grids carry titles.
#include "forest/forms/allsearch.h"
#include "forest/forms/errlist.h"
#include "forest/forms/groupedit.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "forest/forms/searchdv.h"
#include "forest/forms/searchedit.h"

#include "reports/equalize.h"

#include "db/checks/errtable.h"
#include "db/forest/keys.h"
#include "map/elements/contour.h"
#include "platform/dataset/datasetquery.h"

#include "tests/forest/forms/demofixture.h"

#include "core/textutil.h"
#include "tests/support/peers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace qm {
namespace {

QPushButton* Button(QWidget* form, const QString& caption) {
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

QStringList Titles(QTableView* view) {
    QStringList titles;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        titles << view->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

class DemoFormsTest : public test::DemoForms {
protected:
    // Opens the outer form through its entry; on it, `deeper` opens the inner form, which is
    // closed at once. True when the outer form was still up, and modal, afterwards; `hidden`
    // tells whether it was out of sight while the inner form was up.
    template <class Outer, class Inner>
    bool StaysUpUnder(const std::function<void()>& open, const std::function<void(Outer*)>& deeper,
                      const std::function<void(Outer*)>& check = {}, bool* hidden = nullptr) {
        bool innerSeen = false, stillUp = false;
        QPointer<Outer> outerForm;
        auto inner = OnDialog<Inner>([&](Inner* d) {
            innerSeen = true;
            if (hidden) *hidden = outerForm && !outerForm->isVisible();
            d->reject();
        });
        auto outer = OnDialog<Outer>([&](Outer* d) {
            outerForm = d;
            deeper(d);
            QTimer::singleShot(100, d, [&, d] {
                stillUp = d->isVisible() && QApplication::activeModalWidget() == d;
                if (check) check(d);
                d->reject();
            });
        });
        open();
        return innerSeen && stillUp;
    }
};

// Enter moves between the fields of the record forms, as the user types into them, and
// presses no button: in the sub-compartment form the compartment list goes to the
// sub-compartment list and that one on; in the compartment form the number list goes to
// "Вид територия". A letter typed into either number list is refused there.
TEST_F(DemoFormsTest, EnterMovesBetweenTheFieldsAndPressesNoButton) {
    QStringList pressed;
    QStringList drawnDefault;
    auto watch = [&](QWidget* form) {
        for (QPushButton* b : form->findChildren<QPushButton*>()) {
            QObject::connect(b, &QPushButton::clicked, form, [&pressed, b] { pressed << b->text(); });
            if (b->isDefault()) drawnDefault << b->text(); // none is drawn as Enter's
        }
    };
    auto type = [](QWidget* field, const char* text) {
        field->setFocus();
        for (const QChar c : QString::fromUtf8(text)) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, char(c.unicode()));
            else // a Cyrillic letter: its text, as the keyboard layout gives it
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    };
    // Types into a number list as the user does, then presses Enter there.
    auto enter = [&type](QComboBox* list, const char* text) {
        list->lineEdit()->selectAll();
        type(list, text);
        QTest::keyClick(list, Qt::Key_Return);
    };
    int inner = 0;
    auto otherForms = OnDialog<TfOtdeli>([&](TfOtdeli* d) {
        ++inner;
        d->reject();
    });
    std::string otdel, pod;
    // Names, not pointers: the form and its fields are gone when they are checked.
    QString afterOtdel;
    bool podMovedOn = false;
    auto pods = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        watch(f);
        enter(f->cbo, "x12");
        afterOtdel = f->focusWidget() ? f->focusWidget()->objectName() : QString();
        otdel = f->LastOtdel();
        enter(f->cbpo, "\xd0\xb1"); // "б"
        podMovedOn = f->focusWidget() && f->focusWidget() != f->cbpo;
        pod = f->LastPod();
        // A field without a key filter: Enter stays there and presses nothing.
        QLineEdit* larea = f->FieldEdit("LAREA");
        larea->setFocus();
        QTest::keyClick(larea, Qt::Key_Return);
        // A button that has the focus takes Enter.
        f->bShow->setFocus();
        QTest::keyClick(f->bShow, Qt::Key_Return);
        f->reject();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("а"));
    EXPECT_EQ(inner, 0) << "no compartment form";
    EXPECT_EQ(pressed, QStringList{QStringLiteral("Покажи подотдел")});
    pressed.clear();
    EXPECT_EQ(Win1251ToUtf8(otdel + "/" + pod), "   12/       б");
    EXPECT_EQ(afterOtdel, QStringLiteral("cbpo"));
    EXPECT_TRUE(podMovedOn);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Това поле може да съдържа само цифри, интервал и * !"});

    dialogs.asked.clear();
    QString afterNumber;
    std::string shown;
    auto otdels = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
        watch(f);
        enter(f->cb, "a7");
        afterNumber = f->focusWidget() ? f->focusWidget()->objectName() : QString();
        shown = f->cb->currentText().toStdString();
        f->reject();
    });
    otherForms.reset();
    OpenOtdelForm(nullptr, *doc, "1");
    EXPECT_TRUE(pressed.isEmpty()) << pressed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(afterNumber, QStringLiteral("eVT"));
    EXPECT_TRUE(drawnDefault.isEmpty()) << drawnDefault.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(shown, "    7");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Това поле може да съдържа само цифри (0 - 9)"});
}

// The record forms and the error list step aside while the form they open is up, and are
// there again, modal, when it closes.
TEST_F(DemoFormsTest, AFormThatOpensAnotherIsStillThereWhenItCloses) {
    bool hidden = false;
    EXPECT_TRUE((StaysUpUnder<TfPodotdeli, TfOtdeli>(
        [&] { OpenPodForm(nullptr, *doc, "1", W1251("а")); },
        [](TfPodotdeli* f) { f->findChild<QPushButton*>(QStringLiteral("bOtdel"))->click(); }, {}, &hidden)))
        << "the sub-compartment form's \"Отдел\"";
    EXPECT_TRUE(hidden) << "the sub-compartment form under the compartment form";
    hidden = false;
    EXPECT_TRUE((StaysUpUnder<TfOtdeli, TfPodotdeli>([&] { OpenOtdelForm(nullptr, *doc, "1"); },
                                                     [](TfOtdeli* f) {
                                                         auto* list =
                                                             f->findChild<QTableView*>(QStringLiteral("gridPods"));
                                                         emit list->doubleClicked(list->model()->index(0, 0));
                                                     },
                                                     {}, &hidden)))
        << "a double click in the compartment form's list";
    EXPECT_TRUE(hidden) << "the compartment form under the sub-compartment form";
    int rows = 0;
    EXPECT_TRUE((StaysUpUnder<TfSearchDV, TfPodotdeli>([&] { ShowSearchDV(nullptr, *doc); },
                                                       [&](TfSearchDV* f) {
                                                           f->Search();
                                                           rows = f->qSearchDV.RecordCount();
                                                           Button(f, QStringLiteral("Покажи подотдел"))->click();
                                                       },
                                                       [&](TfSearchDV* f) {
                                                           EXPECT_TRUE(f->qSearchDV.Active()) << "the results stay";
                                                           EXPECT_EQ(f->qSearchDV.RecordCount(), rows);
                                                       })))
        << "the species search's \"Покажи подотдел\"";
    EXPECT_GT(rows, 0);

    // An error list naming a sub-compartment of the demo.
    doc->ZemFile = Folder() + "MT2025.ZEM";
    {
        Terrdbfile errors;
        errors.Init(doc->FileName);
        errors.Add(terrrec(111, "    1", PodKey(W1251("а")), 0, 0, 0, 0, 0, "", ""));
    }
    hidden = false;
    EXPECT_TRUE((StaysUpUnder<TfErrlist, TfPodotdeli>(
        [&] { ShowErrorList(nullptr, *doc); }, [](TfErrlist* f) { Button(f, QStringLiteral("Показване"))->click(); },
        {}, &hidden)))
        << "the error list's \"Показване\"";
    EXPECT_TRUE(hidden) << "the error list under the sub-compartment form";
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Enter in the error list's filter, list or line box opens no form and prints nothing; with
// the focus on "Показване" it opens the error's sub-compartment.
TEST_F(DemoFormsTest, EnterInTheErrorListOpensAFormOnlyThroughItsButton) {
    doc->ZemFile = Folder() + "MT2025.ZEM";
    {
        Terrdbfile errors;
        errors.Init(doc->FileName);
        errors.Add(terrrec(111, "    1", PodKey(W1251("а")), 0, 0, 0, 0, 0, "", ""));
    }
    int opened = 0, openedFromFields = -1;
    QStringList pressed, drawnDefault;
    auto pods = OnDialog<TfPodotdeli>([&](TfPodotdeli* d) {
        ++opened;
        d->reject();
    });
    auto list = OnDialog<TfErrlist>([&](TfErrlist* f) {
        for (QPushButton* b : f->findChildren<QPushButton*>()) {
            QObject::connect(b, &QPushButton::clicked, f, [&pressed, b] { pressed << b->text(); });
            if (b->isDefault()) drawnDefault << b->text();
        }
        QWidget* fields[] = {f->findChild<QComboBox*>(), f->findChild<QTableView*>(), f->findChild<QLineEdit*>()};
        for (QWidget* field : fields) {
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
        }
        openedFromFields = opened;
        QPushButton* show = Button(f, QStringLiteral("Показване"));
        show->setFocus();
        QTest::keyClick(show, Qt::Key_Return);
        f->accept();
    });
    ShowErrorList(nullptr, *doc);
    EXPECT_EQ(openedFromFields, 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pressed, QStringList{QStringLiteral("Показване")});
    EXPECT_TRUE(drawnDefault.isEmpty()) << drawnDefault.join(QStringLiteral(", ")).toStdString();
}

// The map window opens the searches, group edits and the error list without having pointed
// the inventory module at the map's project; the forms' lists must still be the project's.
TEST_F(DemoFormsTest, LookupsBesideTheCodesListTheProjectsRows) {
    const size_t units = ScanTable("MTtu.DBF").size(), territories = ScanTable("MTze.DBF").size();
    ASSERT_GT(units, 0u);
    int pickerRows = -1;
    auto picker = OnDialog<TfSearchEdit>([&](TfSearchEdit* browser) {
        pickerRows = browser->grid->model()->rowCount();
        EXPECT_EQ(Titles(browser->grid).mid(0, 2),
                  (QStringList{QStringLiteral("Номер"), QStringLiteral("Наименование")}));
        browser->grid->selectRow(1);
        browser->bOk->click();
    });
    auto otdel = OnDialog<Tfgreditotdel>([&](Tfgreditotdel* d) {
        ASSERT_NE(d->ValueList(0), nullptr);
        EXPECT_EQ(size_t(d->ValueList(0)->count()), units + 1) << "a blank item and the forest units";
        auto* pick = d->findChild<QPushButton*>(QStringLiteral("pickTU"));
        ASSERT_NE(pick, nullptr);
        EXPECT_LT(std::abs(pick->geometry().center().y() - d->ValueBox(0)->geometry().center().y()), 8)
            << "the picker is beside its box";
        pick->click();
        EXPECT_EQ(d->ValueBox(0)->text(), QStringLiteral("2"));
        EXPECT_EQ(d->ValueList(0)->currentText(), QStringLiteral("Каменица"));
        d->reject();
    });
    GroupEditOtdel(*doc);
    EXPECT_EQ(size_t(pickerRows), units);

    auto pod = OnDialog<Tfgreditpod>([&](Tfgreditpod* d) {
        ASSERT_NE(d->ValueList(2), nullptr) << "beside \"Землище\"";
        EXPECT_EQ(size_t(d->ValueList(2)->count()), territories + 1);
        d->ValueList(2)->setCurrentIndex(2);
        emit d->ValueList(2)->activated(2);
        EXPECT_EQ(d->ValueBox(2)->text(), QStringLiteral("2"));
        d->reject();
    });
    GroupEditPod(*doc);

    auto search = OnDialog<TfAllSearch>([&](TfAllSearch* d) {
        d->SelectPage(1);
        for (int i = 0; i < 3; ++i)
            for (bool lower : {true, false}) {
                ASSERT_NE(d->OtdelList(i, lower), nullptr) << i;
                EXPECT_GT(d->OtdelList(i, lower)->count(), 1) << i;
            }
        EXPECT_EQ(size_t(d->OtdelList(2, true)->count()), units + 1);
        d->OtdelCriterion(2)->setChecked(true);
        pickerRows = -1;
        d->findChild<QPushButton*>(QStringLiteral("pickTUto"))->click();
        EXPECT_EQ(size_t(pickerRows), units);
        EXPECT_EQ(d->OtdelBound(2, false)->text(), QStringLiteral("2"));
        EXPECT_EQ(d->OtdelList(2, false)->currentText(), QStringLiteral("Каменица"));
        d->reject();
    });
    ShowAllSearch(nullptr, *doc, 1);
}

TEST_F(DemoFormsTest, GridsShowTitlesNotFieldNames) {
    QStringList species, futures, pods, territories;
    auto podForm = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        species = Titles(f->findChild<QTableView*>(QStringLiteral("gridDV")));
        futures = Titles(f->findChild<QTableView*>(QStringLiteral("gridCO")));
        f->reject();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("а"));
    EXPECT_EQ(species, (QStringList{"Дървесен вид", "Етаж", "Участие", "Произход", "Възраст", "Пълнота", "Височина",
                                    "Бонитет", "Диаметър", "Запас", "Запас/ха", "Метод...", "Запас с клони", "Ползване",
                                    "Ползване с клони", "Степен на повреда", "Повреда"}));
    EXPECT_EQ(futures, (QStringList{"Дървесен вид", "Участие", "Бонитет", "Площ в ха", "Схема на залесяване"}));
    auto otdelForm = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
        pods = Titles(f->findChild<QTableView*>(QStringLiteral("gridPods")));
        f->reject();
    });
    OpenOtdelForm(nullptr, *doc, "1");
    EXPECT_EQ(pods, (QStringList{"Подотдел", "Вид гори", "Вид подотдел", "Сеч", "Площ по док.", "Вид територия"}));
    auto browser = OnDialog<TfSearchEdit>([&](TfSearchEdit* b) {
        territories = Titles(b->grid);
        b->reject();
    });
    OpenNomList(nullptr, *doc, 11);
    EXPECT_EQ(territories, (QStringList{"Код", "ЕКАТТЕ", "Име"}));
}

// A value a field refuses is reported under the label the form shows beside it.
TEST_F(DemoFormsTest, ARefusedValueNamesTheFieldByItsLabel) {
    auto podForm = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        auto* area = f->findChild<QLineEdit*>(QStringLiteral("eLAREA"));
        ASSERT_NE(area, nullptr);
        const QString kept = area->text();
        area->setFocus();
        area->selectAll();
        QTest::keyClicks(area, QStringLiteral("abc"));
        emit area->editingFinished();
        // The refused text keeps the form open: the area as it was lets it close.
        area->selectAll();
        QTest::keyClicks(area, kept.trimmed());
        emit area->editingFinished();
        f->reject();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("а"));
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find("\"Площ по док. (ха)\""), std::string::npos) << Messages().front();
    EXPECT_EQ(Messages().front().find("LAREA"), std::string::npos) << Messages().front();
}

// Once the equalisation has given 1/в 6,1 ha (its 61 696 m² round to 6,2; its compartment
// of 404 497 m² to 40,4), the area stays: pointing at its contour stores the map's unchanged
// area without rounding it into XA again, and the sub-compartment form, where XA takes no
// typing, writes nothing when it is confirmed unchanged.
TEST_F(DemoFormsTest, TheEqualisedAreaOfAStandStaysThroughTheMapAndTheForm) {
    auto xaOf = [&](const char* pod) {
        for (const trawrow& row : ScanTable("MTpo.DBF"))
            if (row.at("OTDEL") == "    1" && row.at("POD") == PodKey(W1251(pod)))
                return std::string(TrimSpaces(row.at("XA")));
        return std::string("missing");
    };
    ASSERT_EQ(xaOf("в"), "6.2");
    Result<tequalized> eq = EqualizeCompartment(Folder(), "MTpo.DBF", "    1");
    ASSERT_TRUE(eq.ok());
    EXPECT_EQ(eq.value().squareMetres, 404497);
    ASSERT_EQ(xaOf("в"), "6.1");

    tcontour* contour = nullptr;
    ASSERT_TRUE(doc->FindPodTrimmed("1", AnsiToOemStr(W1251("в")), contour));
    contour->CalcArea();
    contour->StoreArea();
    EXPECT_EQ(xaOf("в"), "6.1");

    bool readOnly = false;
    auto podForm = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        auto* xa = f->findChild<QLineEdit*>(QStringLiteral("eXA"));
        ASSERT_NE(xa, nullptr);
        readOnly = xa->isReadOnly();
        xa->setFocus();
        xa->selectAll();
        QTest::keyClicks(xa, QStringLiteral("9"));
        emit xa->editingFinished();
        f->bSave->click();
    });
    OpenPodForm(nullptr, *doc, "1", W1251("в"));
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(xaOf("в"), "6.1");
}

// Another program puts a new table in place (a column changed; a new file renamed over the
// old) after the map was read, its labels drawn and the form shown once: the form opened next
// through its entry shows the new file's value, as an independent reader reads it, and closes
// without a question; the next drawing's labels read the new sub-compartment table too.
TEST_F(DemoFormsTest, FormsAndLabelsReadATableAnotherProgramPutInPlace) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3-dbfread");
    const std::string script =
        (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "dbfreplace.py").string();
    QString shown;
    auto podForm = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        shown = f->FieldEdit("LAREA")->text();
        f->bExit->click();
    });
    auto otdelForm = OnDialog<TfOtdeli>([&](TfOtdeli* f) {
        shown = f->findChild<QLineEdit*>(QStringLiteral("eVT"))->text();
        f->bExit->click();
    });
    const auto shownValue = [&] { return QString(shown).replace(',', '.').toDouble(); };
    struct tcase {
        const char* form;
        const char* table;
        const char* column;
        const char* value;
        std::function<void()> open;
    };
    const tcase cases[] = {
        {"the sub-compartment form", "MTpo.DBF", "LAREA", "77.7", [&] { OpenPodForm(nullptr, *doc, "1", W1251("в")); }},
        {"the compartment form", "MTO.DBF", "VT", "7", [&] { OpenOtdelForm(nullptr, *doc, "1"); }},
    };
    const std::string pod = AnsiToOemStr(W1251("в"));
    double labels = -1;
    ASSERT_TRUE(doc->PodTable->ProjectArea("1", pod, labels)); // as a drawing reads it
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.form);
        c.open(); // once before: the inventory module's tables stay open, as in the program
        const double before = shownValue();
        const std::string read = test::RunCapture("/usr/bin/python3 " + script + " '" + Folder() + c.table + "' " +
                                                  c.column + " " + c.value);
        ASSERT_FALSE(read.empty());
        const double value = std::stod(read); // the first row's, as every row's
        ASSERT_NE(before, value);
        shown.clear();
        dialogs.asked.clear();
        c.open();
        EXPECT_EQ(shownValue(), value);
        EXPECT_TRUE(Messages().empty()) << Messages().front();
    }
    doc->PodTable->LookAtDisk(); // as every drawing does first
    ASSERT_TRUE(doc->PodTable->ProjectArea("1", pod, labels));
    EXPECT_EQ(labels, 77.7);
}

// The browser titles the forest units' totals by what they count, and the code lists (here
// the kinds of sub-compartment) by the columns they share.
TEST_F(DemoFormsTest, ListBrowserTitlesEveryColumnOfTheForestUnitsAndTheCodeLists) {
    std::map<int, QStringList> titles;
    auto browser = OnDialog<TfSearchEdit>([&](TfSearchEdit* b) {
        titles[int(titles.size())] = Titles(b->grid);
        b->reject();
    });
    OpenNomList(nullptr, *doc, 1);
    OpenNomList(nullptr, *doc, 2);
    EXPECT_EQ(titles[0], (QStringList{"Номер", "Наименование", "Брой отдели", "Брой подотдели", "Брой картни листове",
                                      "Площ (кв. м)", "Площ (ха)"}));
    EXPECT_EQ(titles[1], (QStringList{"Код", "Наименование", "Кратко наименование"}));
}

} // namespace
} // namespace qm
