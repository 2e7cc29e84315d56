// The code-list browser offscreen on the fixture territory's persons.
#include "cadastre/cadcards.h"
#include "cadastre/forms/searchcad.h"
#include "core/qt/uitext.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/messages.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qm;

namespace {

class SearchCad : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        tcadtables t;
        t.Make("44149", dir.Folder());
        tperson p;
        InitPersonRec("      4711", p);
        p.ime = W1251("Борис");
        ASSERT_TRUE(t.so->PutPerson("      4711", p).ok());
        t.Free();
        ASSERT_TRUE(data->tFizIUridLica.Refresh().ok());
    }
    std::string Egn() { return TrimSpaces(data->tFizIUridLica.FieldByName("EGN").AsString()); }
};

TEST_F(SearchCad, PersonsByNamePrefixNumberPrefixAndBoth) {
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    EXPECT_TRUE(dialog.windowTitle().startsWith("Физ. и юрид. лица за - "));
    struct Case {
        const char* code;
        const char* name;
        const char* egn; // "" when nothing is found
    };
    for (const Case c : {Case{"", "лице 2", "200"}, Case{"30", "", "300"}, Case{"3", "Лице", "300"},
                         Case{"4711", "", "4711"}, Case{"1", "Борис", ""}}) {
        const size_t asked = dialogs.asked.size();
        dialog.CodeEdit->setText(QString::fromUtf8(c.code));
        dialog.NameEdit->setText(QString::fromUtf8(c.name));
        dialog.Search();
        if (*c.egn) {
            EXPECT_EQ(Egn(), c.egn) << c.code << "/" << c.name;
            EXPECT_EQ(dialogs.asked.size(), asked) << c.code << "/" << c.name;
        } else {
            ASSERT_EQ(dialogs.asked.size(), asked + 1);
            EXPECT_EQ(test::DialogTexts(dialogs).back(), "Няма намерени записи");
        }
    }
    EXPECT_EQ(CodeHistory().Entries().front(), "1");
}

TEST_F(SearchCad, LetterAndDigitJumpForwardWithoutWrapping) {
    ttable& persons = data->tFizIUridLica;
    ASSERT_TRUE(persons.SetIndexName("EGN").ok());
    persons.First();
    TfSearchCad dialog(nullptr, 10, doc.get(), *data);
    EXPECT_TRUE(dialog.searchchar(QChar('2')));
    EXPECT_EQ(Egn(), "200");
    EXPECT_TRUE(dialog.searchchar(QString::fromUtf8("л")[0]));
    EXPECT_EQ(Egn(), "300");
    EXPECT_FALSE(dialog.searchchar(QChar('1')));
    EXPECT_EQ(Egn(), "300");
    EXPECT_EQ(test::DialogTexts(dialogs).back(), "Не е намерен такъв запис");
}

TEST_F(SearchCad, OkGivesTheRowAndLeavesTheListAsItWas) {
    ttable& persons = data->tFizIUridLica;
    ASSERT_TRUE(persons.SetIndexName("EGN").ok());
    ASSERT_TRUE(persons.Locate("EGN", {std::string("200")}));
    std::string code, name;
    {
        TfSearchCad dialog(nullptr, 10, doc.get(), *data);
        dialog.NameEdit->setText(QStringLiteral("Бор"));
        dialog.Search();
        dialog.OkButton->click();
        code = dialog.ChosenCode();
        name = dialog.ChosenName();
    }
    EXPECT_EQ(code, "4711");
    EXPECT_EQ(name, W1251("Борис"));
    EXPECT_EQ(persons.IndexName(), "EGN");
    EXPECT_EQ(Egn(), "200");
}

} // namespace
