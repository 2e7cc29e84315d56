// The ownership and rights form offscreen on the fixture territory.
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/person.h"
#include "core/qt/uitext.h"
#include "db/projects/projectswap.h"
#include "db/projects/tablesbefore.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/immutable.h"
#include "tests/support/messages.h"
#include "tests/support/peers.h"
#include "tests/support/smalldisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

using namespace qm;

namespace {

class Person : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        ASSERT_TRUE(data->tNomKE.Locate("NOMKE", {12034500.0}));
        Engine().ShowAllParcelOwners = true;
        data->tSobstLookUp.Refilter();
    }
    int OwnerRows() {
        data->tSobstLookUp.Refilter();
        return data->tSobstLookUp.RecordCount();
    }
    static void Leave(QLineEdit* edit, const char* text) {
        edit->setText(QString::fromUtf8(text));
        emit edit->editingFinished();
    }
    // The parcel card of 12.345 and its "Покажи собственик"; act runs on each tick while the
    // ownership form is up, until it closes the form.
    void FromTheCard(const std::function<void(TfPerson&)>& act) {
        TfImoti card(nullptr, "12034500", *doc, *data);
        test::FromCardButton<TfPerson>(card, card.ShowOwnerButton, act);
    }
    // The document number ("Номер") of the right of 100 to 12.345 as python's dbfread reads it.
    std::string NumberOf100() const {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1]):\n"
                                "  if int(r['NOMKE'])==12034500 and r['EGN'].strip()=='100': "
                                "print(repr(r['NOMDOK'].strip()))\" '" +
                                (dir.path / "44149ot.DBF").string() + "'");
    }
    // The rights and persons tables, byte for byte.
    std::string TableBytes() const {
        return test::ReadBytes(dir.path / "44149ot.DBF") + test::ReadBytes(dir.path / "44149so.DBF");
    }
    // The files the keeping of the tables leaves in the folder: its record and copies.
    std::string Leftovers() const {
        std::string left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            if (name == ProjectSwapRecordName || name.ends_with(".old")) left += " " + name;
        }
        return left;
    }
    static QLineEdit* Field(TfPerson& form, const char* field) {
        for (QLineEdit* e : form.findChildren<QLineEdit*>())
            if (e->property("field").toString() == QLatin1String(field)) return e;
        return nullptr;
    }
    static void Retype(QLineEdit* edit, const char* typed) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(typed));
    }
};

TEST_F(Person, AnUnknownNumberAnsweredNoBringsThePreviousBack) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    EXPECT_FALSE(form.ReadOnly());
    dialogs.answers.push_back(mrNo);
    Leave(form.EgnEdit, "999");
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "Желаете ли да добавите ново физ./ юрид. лице с ЕГН/Булстат  999?");
    EXPECT_EQ(form.EgnEdit->text(), "100");
    EXPECT_EQ(TrimSpaces(form.Ownership().FieldByName("EGN").AsString()), "100");
    EXPECT_FALSE(data->tFizIUridLica.Locate("EGN", {std::string("999")}));
}

TEST_F(Person, AnUnknownNumberAnsweredYesAddsThePerson) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    dialogs.answers.push_back(mrYes);
    Leave(form.EgnEdit, "777");
    EXPECT_TRUE(data->tFizIUridLica.Locate("EGN", {std::string("777")}));
    EXPECT_EQ(TrimSpaces(form.Ownership().FieldByName("EGN").AsString()), "777");
}

TEST_F(Person, CancelRemovesTheRowItAppended) {
    const int before = OwnerRows();
    {
        TfPerson form(nullptr, *data, *doc, "12034500", "", 1, "", -1, 0);
        EXPECT_TRUE(form.AppendedRow());
        EXPECT_EQ(data->tSobstLookUp.RecordCount(), before + 1);
        EXPECT_EQ(form.EgnEdit->text().toStdString() + "/" + form.NameEdit->text().toStdString(), "/");
        EXPECT_FALSE(form.Save()); // no number and no name
        EXPECT_EQ(test::DialogTexts(dialogs).back(), "Моля въведете информация в полетата ИМЕ и ЕГН/ЕИК... ");
        form.CancelButton->click();
    }
    EXPECT_EQ(OwnerRows(), before);
}

TEST_F(Person, DeceasedOnlyForSubjectKindsOneAndFive) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    for (const auto& [kind, enabled] :
         {std::pair{"1", true}, std::pair{"5", true}, std::pair{"2", false}, std::pair{"", false}}) {
        form.VidEdit->setText(kind);
        form.check();
        EXPECT_EQ(form.DeceasedBox->isEnabled(), enabled) << kind;
    }
}

TEST_F(Person, IdealPartLimitsPerMode) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    form.IdealBox->setCurrentIndex(1);
    form.Idp2Edit->setText("120");
    EXPECT_FALSE(form.Idp2Left());
    form.IdealBox->setCurrentIndex(0);
    form.Idp2Edit->setText("-1");
    EXPECT_FALSE(form.Idp2Left());
    form.Idp2Edit->setText("3");
    EXPECT_TRUE(form.Idp2Left());
    EXPECT_EQ(test::DialogTexts(dialogs),
              (std::vector<std::string>{"Моля въведете стойност в интервала (0-100)", "Моля въведете стойност >=0"}));
}

TEST_F(Person, AReadOnlyDocumentWritesNothing) {
    doc->ReadOnly = 1;
    const int before = OwnerRows();
    TfPerson form(nullptr, *data, *doc, "12034500", "", 1, "", -1, 0);
    EXPECT_TRUE(form.ReadOnly());
    EXPECT_FALSE(form.AppendedRow());
    EXPECT_EQ(OwnerRows(), before);
    EXPECT_TRUE(form.EgnEdit->isReadOnly());
    EXPECT_TRUE(form.SaveButton->isEnabled());
    EXPECT_FALSE(form.DocHistoryButton->isEnabled());
    EXPECT_TRUE(form.Save());
}

TEST_F(Person, EmptyPersonsWithQuotedNamesAreRemoved) {
    tdataset& all = data->tFizIUridLica;
    ASSERT_TRUE(all.Append().ok());
    ASSERT_TRUE(all.FieldByName("IME").SetAsString("O'Neil").ok());
    ASSERT_TRUE(all.Post().ok());
    const int before = all.RecordCount();
    EXPECT_TRUE(DeleteEmptyPersons(*doc, "44149", "O'Neil", &all).ok());
    EXPECT_EQ(all.RecordCount(), before - 1);
    EXPECT_FALSE(DeleteEmptyPersons(*doc, "44'49", "", &all).ok());
}

// Opened from the parcel card's "Покажи собственик", modally as the card opens it.
TEST_F(Person, FromTheParcelCardItHasTheExtraDocumentTheParcelAndOtherData) {
    bool seen = false;
    FromTheCard([&](TfPerson& shown) {
        TfPerson* form = &shown;
        if (seen) return;
        seen = true;
        // The form closes whatever the checks find.
        struct tclose {
            TfPerson* form;
            ~tclose() { form->CancelButton->click(); }
        } close{form};
        ASSERT_NE(form->ExtraDocBox, nullptr);
        ASSERT_NE(form->ParcelEdit, nullptr);
        EXPECT_TRUE(form->ParcelEdit->isVisibleTo(form));
        tdataset& own = form->Ownership();
        for (const char* want : {"1", "0"}) {
            form->ExtraDocBox->click();
            EXPECT_EQ(form->ExtraDocBox->isChecked(), std::string(want) == "1");
            EXPECT_EQ(TrimSpaces(own.FieldByName("DOPDOC").AsString()), want);
            EXPECT_EQ(own.State(), tdatasetstate::Browse);
        }
        // "Други данни" posts what was typed into the person.
        tdataset& all = data->tFizIUridLica;
        ASSERT_TRUE(all.Locate("EGN", {std::string("100")}));
        ASSERT_TRUE(all.Edit().ok());
        ASSERT_TRUE(all.FieldByName("IME").SetAsString("Nov").ok());
        form->OtherDataButton->click();
        EXPECT_EQ(all.State(), tdatasetstate::Browse);
        EXPECT_EQ(TrimSpaces(all.FieldByName("IME").AsString()), "Nov");
    });
    EXPECT_TRUE(seen);
}

// "Запис" over a text a field cannot take: the form stays open on everything typed and the
// message names the field. "Отказ" then leaves the row as it was, with nothing said once the
// form has gone; mended instead, the whole row is written (dbfread reads the table back).
TEST_F(Person, ASaveThatFailsKeepsTheFormOpenOnWhatWasTyped) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const auto row = [this] {
        const std::filesystem::path table = std::filesystem::path(dir.Folder()) / "44149ot.DBF";
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1]):\n"
                                "  if int(r['NOMKE'])==12034500 and r['EGN'].strip()=='100': "
                                "print(r['IDP1'],r['IDP2'],r['DOCAREA'])\" '" +
                                table.string() + "'");
    };
    const std::string before = row();
    ASSERT_EQ(before, "1 2.0 0.0\n");
    for (const bool mend : {false, true}) {
        SCOPED_TRACE(mend ? "mended" : "Отказ");
        ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
        int step = 0;
        FromTheCard([&](TfPerson& shown) {
            TfPerson* form = &shown;
            QLineEdit* docArea = nullptr;
            for (QLineEdit* e : form->findChildren<QLineEdit*>())
                if (e->property("field").toString() == QLatin1String("DOCAREA")) docArea = e;
            if (!docArea || step >= 2) {
                form->CancelButton->click();
                return;
            }
            const auto retype = [](QLineEdit* edit, const char* typed) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromUtf8(typed));
            };
            if (step == 0) {
                if (TrimSpaces(form->Ownership().FieldByName("EGN").AsString()) != "100") {
                    ADD_FAILURE() << "not the row of 100";
                    step = 2;
                    form->CancelButton->click();
                    return;
                }
                retype(form->Idp1Edit, "3");
                retype(form->Idp2Edit, "2");
                // Letters get past the key filter only pasted.
                QApplication::clipboard()->setText(QStringLiteral("12a,5x"));
                docArea->setFocus();
                docArea->selectAll();
                docArea->paste();
                form->Idp1Edit->setFocus();
                dialogs.asked.clear();
                form->SaveButton->click();
                step = 1;
                EXPECT_EQ(QApplication::activeModalWidget(), form) << "the form stays open";
                const std::vector<std::string> told = test::DialogTexts(dialogs);
                ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
                EXPECT_NE(told[0].find("Площ по док. (кв.м)"), std::string::npos) << told[0];
                EXPECT_NE(told[0].find("12a,5x"), std::string::npos) << told[0];
                EXPECT_EQ(docArea->text(), QStringLiteral("12a,5x"));
                EXPECT_EQ(form->Idp1Edit->text(), QStringLiteral("3"));
                EXPECT_EQ(form->Idp2Edit->text(), QStringLiteral("2"));
                EXPECT_EQ(form->focusWidget(), docArea) << "the field that refused its text";
                return;
            }
            step = 2;
            if (!mend) {
                form->CancelButton->click();
                return;
            }
            retype(docArea, "12,5");
            form->SaveButton->click();
        });
        ASSERT_EQ(step, 2);
        // The card's owners move on, as its grid does: nothing of the form is left to post.
        data->tSobstLookUp.First();
        data->tSobstLookUp.Next();
        EXPECT_EQ(test::DialogTexts(dialogs).size(), 1u) << ::testing::PrintToString(test::DialogTexts(dialogs));
        EXPECT_EQ(row(), mend ? "3 2.0 12.5\n" : before);
    }
}

// A number not in the persons table typed into a right and taken as a new person ("Да" at
// Tab writes both tables): "Отказ" leaves the rights and persons tables as they were when
// the form opened, byte for byte, the right with its holder and no person without a name;
// "Запис" keeps the new person as the right's holder (dbfread reads the tables back).
TEST_F(Person, CancelLeavesTheRightsAndPersonsAsTheFormFoundThem) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const auto table = [this](const char* name) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Folder())) {
            std::string lower = entry.path().filename().string();
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == name) return entry.path();
        }
        ADD_FAILURE() << name;
        return std::filesystem::path();
    };
    const std::filesystem::path rights = table("44149ot.dbf"), persons = table("44149so.dbf");
    const auto bytes = [&] {
        std::string all;
        for (const std::filesystem::path& file : {rights, persons}) {
            std::ifstream in(file, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    };
    // The holders of parcel 12.345 and the persons, as an independent reader lists them.
    const auto rows = [&] {
        return test::RunCapture("/usr/bin/python3 -c \"import dbfread,sys\n"
                                "print(sorted(r['EGN'].strip() for r in dbfread.DBF(sys.argv[1]) "
                                "if int(r['NOMKE'])==12034500))\n"
                                "print(sorted((r['EGN'] or '').strip()+':'+(r['IME'] or '').strip() for r in "
                                "dbfread.DBF(sys.argv[2],encoding='cp1251')))\" '" +
                                rights.string() + "' '" + persons.string() + "'");
    };
    const std::string found = rows();
    ASSERT_EQ(found, "['100', '200']\n['100:Лице 100', '200:Лице 200', '300:Лице 300']\n");
    const struct {
        const char* button;
        bool save;
        const char* after;
    } cases[] = {
        {"Отказ", false, found.c_str()},
        {"Запис", true, "['200', '555']\n['100:Лице 100', '200:Лице 200', '300:Лице 300', '555:Nov Sobstvenik']\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string before = bytes();
        ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
        bool done = false;
        FromTheCard([&](TfPerson& form) {
            if (done) return;
            done = true;
            dialogs.answers.push_back(mrYes);
            Leave(form.EgnEdit, "555");
            form.NameEdit->setFocus();
            QTest::keyClicks(form.NameEdit, QStringLiteral("Nov Sobstvenik"));
            EXPECT_EQ(TrimSpaces(form.Ownership().FieldByName("EGN").AsString()), "555");
            (c.save ? form.SaveButton : form.CancelButton)->click();
        });
        ASSERT_TRUE(done);
        EXPECT_EQ(rows(), c.after);
        if (!c.save) {
            EXPECT_TRUE(bytes() == before) << "the tables are put back as they were";
        }
    }
}

// A disk filled while the form is open: "Запис" keeps what was typed, for keeping needs no
// room on the disk, and leaves no record nor copy. A form opened then, on the full disk,
// cannot keep its tables: it writes nothing, says why, and offers "Отказ" but not "Запис"
// (python's dbfread reads the table back).
TEST_F(Person, OnAFullDiskTheTypedNumberIsKeptAndANewFormOffersOnlyCancel) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    const std::optional<std::string> said = test::OnSmallDisk(dir.path, 1024, [&]() -> std::string {
        MakeTerritory();
        Engine().ShowAllParcelOwners = true;
        if (!data->tNomKE.Locate("NOMKE", {12034500.0}) || !data->tSobstLookUp.Locate("EGN", {std::string("100")}))
            return "no right of 100";
        std::string out;
        int step = 0;
        FromTheCard([&](TfPerson& form) {
            if (step++ > 0) {
                out += "the form stayed open\n";
                static_cast<QDialog&>(form).reject();
                return;
            }
            Retype(Field(form, "NOMDOK"), "99");
            test::FillDisk(dir.path);
            dialogs.asked.clear();
            form.SaveButton->click();
        });
        for (const std::string& line : test::DialogTexts(dialogs))
            out += "told: " + line + "\n";
        out += "number " + NumberOf100() + "left" + Leftovers() + "\n";

        dialogs.asked.clear();
        step = 0;
        FromTheCard([&](TfPerson& form) {
            if (step++ > 0) {
                out += "\"Отказ\" left the form open\n";
                static_cast<QDialog&>(form).reject();
                return;
            }
            out += std::string(form.ReadOnly() ? "read-only" : "writable") +
                   (form.SaveButton->isEnabled() ? ", Запис" : "") + (form.CancelButton->isEnabled() ? ", Отказ" : "") +
                   "\n";
            form.CancelButton->click();
        });
        for (const std::string& line : test::DialogTexts(dialogs))
            out += "told: " + line + "\n";
        return out + "number " + NumberOf100() + "left" + Leftovers() + "\n";
    });
    if (!said) GTEST_SKIP() << "no right to mount a small file system";
    const std::string full = "told: Командата \"Собственост/Права\" не може да започне: дискът с папката " +
                             dir.path.string() + " е пълен: не може да се запише записът import.jrn. " +
                             "Освободете място на диска и опитайте отново. Таблиците не са променени.\n";
    EXPECT_EQ(*said, "number '99'\nleft\nread-only, Отказ\n" + full + "number '99'\nleft\n");
}

// "Запис" whose tables cannot be kept (the record of the kept tables cannot be removed)
// keeps the form open on what was typed and says that nothing was saved. Once the record
// can go, "Запис" keeps the number; "Отказ" leaves the tables as the form found them.
TEST_F(Person, ASaveThatCannotBeKeptStaysOpenUntilSavedOrCancelled) {
    QM_NEED_TOOL(test::HavePythonModule("dbfread"), "python3 with dbfread");
    ASSERT_EQ(NumberOf100(), "''\n");
    const std::string before = TableBytes();
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Запис" : "Отказ");
        ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
        int step = 0;
        bool frozen = true;
        FromTheCard([&](TfPerson& form) {
            if (step++ > 0) {
                static_cast<QDialog&>(form).reject();
                return;
            }
            test::tfrozenfile record(dir.path / ProjectSwapRecordName);
            if (!record.Set()) {
                frozen = false;
                form.CancelButton->click();
                return;
            }
            Retype(Field(form, "NOMDOK"), "99");
            dialogs.asked.clear();
            form.SaveButton->click();
            EXPECT_EQ(QApplication::activeModalWidget(), &form) << "the form stays open";
            const std::vector<std::string> told = test::DialogTexts(dialogs);
            EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
            const std::string first = told.empty() ? std::string() : told[0];
            EXPECT_EQ(first.rfind("Не може да се изтрие записът " + (dir.path / ProjectSwapRecordName).string(), 0), 0u)
                << first;
            EXPECT_TRUE(first.ends_with("\nНищо не е записано.")) << first;
            EXPECT_EQ(Field(form, "NOMDOK")->text(), QStringLiteral("99"));
            record.Clear();
            dialogs.asked.clear();
            (save ? form.SaveButton : form.CancelButton)->click();
            EXPECT_TRUE(test::DialogTexts(dialogs).empty()) << ::testing::PrintToString(test::DialogTexts(dialogs));
        });
        if (!frozen) GTEST_SKIP() << "no immutable files here";
        EXPECT_EQ(step, 1);
        EXPECT_EQ(Leftovers(), "");
        if (save) {
            EXPECT_EQ(NumberOf100(), "'99'\n");
        } else {
            EXPECT_TRUE(TableBytes() == before) << "the tables are put back as they were";
        }
    }
}

// A form that goes by neither "Запис" nor "Отказ" after it wrote (an exception unwinds it,
// or its owner drops it): the rights and persons are as the form found them, the card reads
// them so, and whoever catches the exception is told after its own message.
TEST_F(Person, AFormThatGoesOtherwisePutsTheTablesBack) {
    const std::string before = TableBytes();
    for (const bool thrown : {true, false}) {
        SCOPED_TRACE(thrown ? "an exception" : "dropped");
        std::string caught;
        try {
            ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
            TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
            Retype(Field(form, "NOMDOK"), "99");
            ASSERT_TRUE(form.Ownership().Post().ok());
            ASSERT_FALSE(TableBytes() == before) << "the form wrote";
            if (thrown) throw std::runtime_error("boom");
        } catch (const std::exception& e) {
            caught = Win1251ToUtf8(WithTablesUnwound(e.what()));
        }
        EXPECT_EQ(caught, thrown ? "boom\nКомандата \"Собственост/Права\" не е завършила: таблиците са оставени, "
                                   "както бяха преди нея."
                                 : "");
        EXPECT_TRUE(TableBytes() == before) << "the tables are put back as they were";
        EXPECT_EQ(Leftovers(), "");
        ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
        EXPECT_EQ(TrimSpaces(data->tSobstLookUp.FieldByName("NOMDOK").AsString()), "");
    }
}

TEST_F(Person, ABuildingHasNoParcelRow) {
    TfPerson form(nullptr, *data, *doc, "12034501", "100", 2, "", -1, 0);
    EXPECT_EQ(form.ParcelEdit, nullptr);
    EXPECT_NE(form.ExtraDocBox, nullptr);
}

} // namespace
