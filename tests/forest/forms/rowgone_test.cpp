// The sub-compartment and compartment forms on the demo project while another program
// (otherprogram.py, over the table's bytes) rewrites the table under them: a row it deleted
// is said to be gone once, in plain words, and the form closes without showing or writing
// another row; a row it changed while the user typed takes both changes at the second
// "Запис". The same script reads the rows back as the oracle of what changed.
#include "forest/forms/forestdialogs.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"

#include "platform/dbase/dbfgeneration.h"

#include "tests/forest/forms/demofixture.h"
#include "tests/support/nolauncher.h"
#include "tests/support/peers.h"

#include "core/textutil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <sstream>
#include <type_traits>

namespace qm {
namespace {

class RowGone : public test::DemoForms {
protected:
    std::string Table(const char* file = "MTpo.DBF") const { return Folder() + file; }
    static std::string Script() {
        return (std::filesystem::path(QM_TEST_FIXTURES).parent_path() / "support" / "otherprogram.py").string();
    }
    // The other program: "pack 30 и", "set 1 а SHEMA 9x9" (UTF-8), on the table named.
    bool Other(const std::string& args, const char* file = "MTpo.DBF") const {
        return std::system(("/usr/bin/python3 '" + Script() + "' " + Verb(args, file)).c_str()) == 0;
    }
    // Every live row, "<keys>\t<bytes in hex>" a line.
    std::string RowsNow(const char* file = "MTpo.DBF") const {
        return test::RunCapture("/usr/bin/python3 '" + Script() + "' rows '" + Table(file) + "'");
    }
    // The line of one row.
    std::string RowOf(const std::string& key) const {
        std::istringstream lines(RowsNow());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + "\t", 0) == 0) return line;
        return {};
    }
    // The column's text in a row line, as the script's hex gives it (Windows-1251 bytes).
    std::string Verb(const std::string& args, const char* file) const {
        const size_t blank = args.find(' ');
        return args.substr(0, blank) + " '" + Table(file) + "' " + args.substr(blank + 1);
    }
    // Types the text (UTF-8) over the box and leaves it, as the user does.
    static void TypeInto(QLineEdit* edit, const char* utf8) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(utf8));
        emit edit->editingFinished();
    }
    // Closes a form left open when the check failed, so that the test ends.
    static void Guard(QDialog* f, bool& stuck) {
        QTimer::singleShot(10000, f, [f, &stuck] {
            stuck = true;
            f->QDialog::done(QDialog::Rejected);
        });
    }
};

enum tform { formPod, formOtdel };
enum tact { actSave, actNext, actExit, actDelete, actRenumber, actPick, actNew, actKml, actShow };

struct tgonecase {
    const char* what;
    tform form;
    const char* key;   // the row the form opens on and the other program deletes: "30 и", "12"
    bool readFirst;    // the program reads the table anew before anything is typed (the map drew)
    const char* field; // what the user types "42" into; none: nothing typed
    tact act;
};

void PrintTo(const tgonecase& c, std::ostream* os) {
    *os << c.what;
}

QLineEdit* EditOf(TfPodotdeli* f, const char* field) {
    return f->FieldEdit(field);
}
QLineEdit* EditOf(TfOtdeli* f, const char* field) {
    return f->findChild<QLineEdit*>(QStringLiteral("e") + QString::fromLatin1(field));
}

// The numbers of a new row, asked for by "Нов": "Отказ".
class tnewrefused : public tforestdialogs {
public:
    bool InputOtdelPod(QWidget*, std::string&, std::string&, bool) override { return false; }
    bool InputOtdel(QWidget*, std::string&) override { return false; }
};

class RowGoneCases : public RowGone, public ::testing::WithParamInterface<tgonecase> {};

// Данни › Подотдел on 30/и, or Данни › Отдел on a compartment; another program deletes that
// row and packs the table; the user types and saves, moves on, leaves, deletes, renumbers,
// picks another compartment, asks for a new row, for the KML view or for the row on the map.
// One message says that the row went and nothing was written,
// and the form closes: it never shows the values of the row that took the first place or
// the record number, and nothing typed reaches them or any other row of either table.
TEST_P(RowGoneCases, SaysOnceThatTheRowWentAndWritesNothing) {
    const tgonecase& c = GetParam();
    const bool pod = c.form == formPod;
    const char* file = pod ? "MTpo.DBF" : "MTO.DBF";
    std::string key(c.key), said;
    if (pod) {
        key.replace(key.find(' '), 1, "/");
        said = "Подотдел " + key + " е изтрит от друга програма; нищо не е записано.";
    } else {
        said = "Отдел " + key + " е изтрит от друга програма; нищо не е записано.";
    }
    std::string before;
    QString shown = QStringLiteral("not typed");
    bool stuck = false;
    auto act = [&](auto* f) {
        Guard(f, stuck);
        ASSERT_TRUE(Other(std::string("pack ") + c.key, file));
        before = RowsNow("MTO.DBF") + RowsNow("MTpo.DBF");
        if (c.readFirst) DbfLookAtDisk(Table(file));
        if (c.field) {
            QLineEdit* edit = EditOf(f, c.field);
            TypeInto(edit, "42");
            if (edit) shown = edit->text();
        }
        if (c.act == actSave) f->bSave->click();
        if (c.act == actNext) f->bNext->click();
        if (c.act == actExit) f->bExit->click();
        if (c.act == actDelete) f->bDelete->click();
        if (c.act == actRenumber) f->bRenumber->click();
        if (c.act == actNew) f->bNew->click();
        if (c.act == actKml) f->bKml->click();
        if (c.act == actShow) {
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(f)>, TfPodotdeli>)
                f->bShow->click();
            else
                f->bShowOtdel->click();
        }
        if (c.act == actPick) {
            auto* list = f->template findChild<QComboBox*>(QStringLiteral("cb"));
            ASSERT_NE(list, nullptr);
            list->setEditText(QStringLiteral("1"));
            emit list->lineEdit()->editingFinished();
        }
    };
    // "Нов" is answered "Отказ" and the KML viewer is never started: a form that went on
    // would write nothing and say nothing.
    tnewrefused refused;
    ScopedForestDialogs refusedScope(refused);
    test::tnolauncher noViewer;
    tcommandrunner* const viewer = SetCommandRunner(&noViewer);
    std::unique_ptr<QTimer> form;
    if (pod) {
        form = OnDialog<TfPodotdeli>(act);
        OpenPodForm(nullptr, *doc, "30", W1251("и"));
    } else {
        form = OnDialog<TfOtdeli>(act);
        OpenOtdelForm(nullptr, *doc, c.key);
    }
    SetCommandRunner(viewer);
    EXPECT_FALSE(stuck) << "the form stayed open";
    EXPECT_EQ(Messages(), std::vector<std::string>{said});
    if (c.field) {
        EXPECT_EQ(shown, QString()) << "no other row's value under the form's header";
    }
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(RowsNow("MTO.DBF") + RowsNow("MTpo.DBF"), before) << "no row changed";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RowGoneCases,
    ::testing::Values(tgonecase{"TypedThenSaved", formPod, "30 и", false, "NAKLON", actSave},
                      tgonecase{"ReadAnewTypedThenSaved", formPod, "30 и", true, "NAKLON", actSave},
                      tgonecase{"SavedWithNothingTyped", formPod, "30 и", false, nullptr, actSave},
                      tgonecase{"ReadAnewSavedWithNothingTyped", formPod, "30 и", true, nullptr, actSave},
                      tgonecase{"TypedThenNext", formPod, "30 и", false, "NAKLON", actNext},
                      tgonecase{"TextTypedThenLeft", formPod, "30 и", true, "SHEMA", actExit},
                      tgonecase{"Deleted", formPod, "30 и", false, nullptr, actDelete},
                      tgonecase{"TypedThenRenumbered", formPod, "30 и", true, "NAKLON", actRenumber},
                      tgonecase{"CompartmentTypedThenSaved", formOtdel, "12", false, "VT", actSave},
                      tgonecase{"CompartmentReadAnewTypedThenSaved", formOtdel, "12", true, "PO", actSave},
                      tgonecase{"LastCompartmentTypedThenSaved", formOtdel, "30", false, "SL", actSave},
                      tgonecase{"CompartmentSavedWithNothingTyped", formOtdel, "12", false, nullptr, actSave},
                      tgonecase{"CompartmentReadAnewSavedWithNothingTyped", formOtdel, "30", true, nullptr, actSave},
                      tgonecase{"CompartmentTypedThenNext", formOtdel, "12", false, "VT", actNext},
                      tgonecase{"CompartmentTypedThenLeft", formOtdel, "12", true, "SL", actExit},
                      tgonecase{"CompartmentLeft", formOtdel, "30", false, nullptr, actExit},
                      tgonecase{"CompartmentDeleted", formOtdel, "12", false, nullptr, actDelete},
                      tgonecase{"CompartmentTypedThenRenumbered", formOtdel, "12", true, "TU", actRenumber},
                      tgonecase{"CompartmentTypedThenOtherPicked", formOtdel, "12", false, "VT", actPick},
                      tgonecase{"New", formPod, "30 и", false, nullptr, actNew},
                      tgonecase{"Kml", formPod, "30 и", true, nullptr, actKml},
                      tgonecase{"ShownOnTheMap", formPod, "30 и", false, nullptr, actShow},
                      tgonecase{"CompartmentNew", formOtdel, "12", true, nullptr, actNew},
                      tgonecase{"CompartmentKml", formOtdel, "12", false, nullptr, actKml},
                      tgonecase{"CompartmentShownOnTheMap", formOtdel, "12", false, nullptr, actShow}),
    [](const ::testing::TestParamInfo<tgonecase>& param) { return param.param.what; });

// The user types a slope into a sub-compartment of compartment 30 first; then another program
// deletes the row and packs the table; "Запис", "Следващ" or "Изход". The form says once that
// the row went and closes; the slope reaches no row.
TEST_F(RowGone, ARowDeletedWhileItWasTypedIntoIsSaidToBeGone) {
    const std::pair<tact, const char*> cases[] = {{actSave, "и"}, {actNext, "ж"}, {actExit, "е"}};
    for (const auto& [act, pod] : cases) {
        SCOPED_TRACE(pod);
        dialogs.asked.clear();
        std::string before;
        bool stuck = false;
        auto form = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
            Guard(f, stuck);
            TypeInto(f->FieldEdit("NAKLON"), "42");
            ASSERT_TRUE(Other(std::string("pack 30 ") + pod));
            before = RowsNow();
            (act == actSave ? f->bSave : act == actNext ? f->bNext : f->bExit)->click();
        });
        OpenPodForm(nullptr, *doc, "30", W1251(pod));
        EXPECT_FALSE(stuck) << "the form stayed open";
        EXPECT_EQ(Messages(), std::vector<std::string>{"Подотдел 30/" + std::string(pod) +
                                                       " е изтрит от друга програма; нищо не е записано."});
        EXPECT_EQ(RowsNow(), before) << "no row changed";
    }
}

// The user types a slope into 30/з; another program then writes a scheme into the same row,
// or only deletes 1/б and packs the table so that 30/з moves up, or moves the row and writes
// it in the same save. "Запис" never writes over that program's change and never refuses for
// good: a row that only moved takes the slope at once; a changed row, wherever it went, is
// refused once in the form's words with what to do, shows both changes, and takes them at the
// second "Запис". No other row changes.
TEST_F(RowGone, AValueTypedBeforeAnotherProgramWroteTheRowGoesInWithItsChange) {
    struct tcase {
        const char* what;
        const char* other; // what the other program does
        const char* slope; // what the user types
        int saves;         // the "Запис" presses the form takes to close
        const char* shema; // the scheme shown after the refusal and kept
    };
    const tcase cases[] = {
        {"another column of the row written", "set 30 з SHEMA 9x9", "42", 2, "9x9"},
        {"a row before it packed out", "pack 1 б", "43", 1, nullptr},
        {"a row before it packed out and a column of the row written at once", "pack 2 а then set 30 з SHEMA 8x8", "44",
         2, "8x8"},
        {"the rows reordered and a column of the row written at once", "reverse then set 30 з SHEMA 7x7", "45", 2,
         "7x7"},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.asked.clear();
        const std::string nextRow = RowOf("30/и");
        ASSERT_FALSE(nextRow.empty());
        int saves = 0;
        QString shemaShown;
        bool stuck = false;
        auto form = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
            Guard(f, stuck);
            TypeInto(f->FieldEdit("NAKLON"), c.slope);
            ASSERT_TRUE(Other(c.other));
            while (f->isVisible() && saves < 3) {
                ++saves;
                f->bSave->click();
                if (f->isVisible()) shemaShown = f->FieldEdit("SHEMA")->text();
            }
        });
        OpenPodForm(nullptr, *doc, "30", W1251("з"));
        EXPECT_FALSE(stuck);
        EXPECT_EQ(saves, c.saves);
        if (c.saves > 1) {
            EXPECT_EQ(Messages(), std::vector<std::string>{
                                      "Подотдел 30/з е променен от друга програма, докато се редактираше; нищо не е "
                                      "записано. Показани са промените на другата програма заедно с въведеното: "
                                      "запишете отново, за да ги запазите, или откажете редакцията."});
            EXPECT_EQ(shemaShown.toStdString(), c.shema);
        } else {
            EXPECT_TRUE(Messages().empty()) << Messages().front();
        }
        int found = 0;
        for (const trawrow& row : ScanTable("MTpo.DBF"))
            if (row.at("OTDEL") == "   30" && row.at("POD") == W1251("       з")) {
                ++found;
                EXPECT_EQ(TrimSpaces(row.at("NAKLON")), c.slope);
                if (c.shema) {
                    EXPECT_EQ(TrimSpaces(row.at("SHEMA")), c.shema);
                }
            }
        EXPECT_EQ(found, 1);
        EXPECT_EQ(RowOf("30/и"), nextRow) << "the row after it is untouched";
    }
}

struct ttwicecase {
    const char* what;
    const char* first;  // delete, pack, append a row of the key
    const char* second; // a second row of the key
    tact act;           // actSave: typed after both; actNext: typed before, "Запис" after each
};

void PrintTo(const ttwicecase& c, std::ostream* os) {
    *os << c.what;
}

class RowTwice : public RowGone, public ::testing::WithParamInterface<ttwicecase> {};

// Another program deletes 30/и, packs MTpo and appends a row of 30/и (its bytes, or with a
// scheme of its own); the map reads the table as a redraw does, or the user's first "Запис"
// of the changed row does; the program then appends a second row of 30/и. Either may be the
// sub-compartment the form showed: "Запис" of a value typed after or before, or
// "Изтриване", says once that the row cannot be found for certain (it is not said to be
// deleted: two rows of it stand), and the form closes with both rows as that program left
// them.
TEST_P(RowTwice, ASecondRowOfItsKeyIsNeitherWrittenNorDeleted) {
    const ttwicecase& c = GetParam();
    const std::string unsure = "Подотдел 30/и е променен, преместен или изтрит от друга програма и не може да се "
                               "намери със сигурност; нищо не е записано.";
    const std::string changed = "Подотдел 30/и е променен от друга програма, докато се редактираше; нищо не е "
                                "записано. Показани са промените на другата програма заедно с въведеното: запишете "
                                "отново, за да ги запазите, или откажете редакцията.";
    std::string before;
    bool stuck = false;
    auto form = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        Guard(f, stuck);
        if (c.act == actNext) TypeInto(f->FieldEdit("NAKLON"), "42");
        ASSERT_TRUE(Other(c.first));
        if (c.act == actNext)
            f->bSave->click();
        else
            DbfLookAtDisk(Table());
        ASSERT_TRUE(f->isVisible());
        ASSERT_TRUE(Other(c.second));
        before = RowsNow("MTO.DBF") + RowsNow();
        if (c.act == actSave) TypeInto(f->FieldEdit("NAKLON"), "42");
        (c.act == actDelete ? f->bDelete : f->bSave)->click();
    });
    OpenPodForm(nullptr, *doc, "30", W1251("и"));
    EXPECT_FALSE(stuck) << "the form stayed open";
    if (c.act == actNext) {
        EXPECT_EQ(Messages(), (std::vector<std::string>{changed, unsure}));
    } else {
        EXPECT_EQ(Messages(), std::vector<std::string>{unsure});
    }
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(RowsNow("MTO.DBF") + RowsNow(), before) << "no row changed";
    std::istringstream lines(RowsNow());
    int rows = 0;
    for (std::string line; std::getline(lines, line);)
        rows += line.rfind("30/и\t", 0) == 0;
    EXPECT_EQ(rows, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RowTwice,
    ::testing::Values(ttwicecase{"TypedAfter", "again 30 и", "like 30 и", actSave},
                      ttwicecase{"TypedAfterBothChanged", "again 30 и SHEMA 9x9", "like 30 и SHEMA 8x8", actSave},
                      ttwicecase{"TypedBeforeSavedTwice", "again 30 и SHEMA 9x9", "like 30 и", actNext},
                      ttwicecase{"Deleted", "again 30 и", "like 30 и SHEMA 8x8", actDelete}),
    [](const ::testing::TestParamInfo<ttwicecase>& param) { return param.param.what; });

// The numbers of a new row, asked for by "Нов": the ones set here.
class tnewnumbers : public tforestdialogs {
public:
    bool InputOtdelPod(QWidget*, std::string& o, std::string& p, bool) override {
        o = otdel;
        p = pod;
        return true;
    }
    std::string otdel, pod;
};

// The form shows 30/з, whose row stands; another program deletes compartment 30 and packs
// its table; "Нов" 30/я. The compartment is said to be gone and neither table gets a row: a
// new sub-compartment never makes the compartment again as a bare row under it.
TEST_F(RowGone, ANewSubCompartmentOfACompartmentAnotherProgramDeletedIsRefused) {
    tnewnumbers numbers;
    numbers.otdel = "   30";
    numbers.pod = W1251("       я");
    ScopedForestDialogs numbersScope(numbers);
    std::string before;
    bool stuck = false;
    auto form = OnDialog<TfPodotdeli>([&](TfPodotdeli* f) {
        Guard(f, stuck);
        ASSERT_TRUE(Other("pack 30", "MTO.DBF"));
        before = RowsNow("MTO.DBF") + RowsNow("MTpo.DBF");
        f->bNew->click();
        f->bExit->click();
    });
    OpenPodForm(nullptr, *doc, "30", W1251("з"));
    EXPECT_FALSE(stuck) << "the form stayed open";
    EXPECT_EQ(Messages(), std::vector<std::string>{"Отдел 30 е изтрит от друга програма; нищо не е записано."});
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(RowsNow("MTO.DBF") + RowsNow("MTpo.DBF"), before) << "no row written";
}

} // namespace
} // namespace qm
