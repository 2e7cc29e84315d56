// The parcel search offscreen: the fixture's cadastral map attached to a forest map built
// in code.
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/searchall.h"
#include "core/qt/uitext.h"
#include "map/cadastre/afilecs.h"
#include "map/forest/afile.h"
#include "tests/cadastre/forms/cardworld.h"
#include "tests/support/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

using namespace qm;

namespace {

class SearchAll : public test::CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        forest = std::make_unique<tafile>(nullptr);
        forest->CadFiles = std::make_unique<tafilecs>();
        cad = doc.release();
        cad->Forest = forest.get();
        ASSERT_TRUE(static_cast<tafilecs*>(forest->CadFiles.get())->Insert(cad));
    }
    void TearDown() override {
        forest.reset();
        CardWorld::TearDown();
    }
    std::vector<int64_t> Found(TfSearchALL& form) {
        std::vector<int64_t> out;
        tquery& q = form.ViewFile().empty() ? form.Query1() : form.Query2();
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName("NOMKE").AsLargeInt());
        return out;
    }
    std::unique_ptr<tafile> forest;
    tafilec* cad = nullptr;
};

TEST_F(SearchAll, EmptyBoxesListEveryParcelInNumberOrder) {
    TfSearchALL form(nullptr, *data, *forest);
    EXPECT_EQ(form.ComboBox4->count(), 1);
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034500, 12034600, 12034700, 13010000}));
    EXPECT_EQ(form.CountLabel->text(), "Намерени са 4 записа");
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    EXPECT_TRUE(form.ViewFile().empty());
}

TEST_F(SearchAll, NumberRangeAndKindOfData) {
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit1->setText("12.346");
    form.Edit2->setText("12.346");
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034600}));
    EXPECT_EQ(form.CountLabel->text(), "Намерен e 1 запис");
    form.Edit1->clear();
    form.Edit2->setText("12.346");
    form.ComboBox1->setCurrentText(QStringLiteral("Нормални"));
    ASSERT_TRUE(form.Search());
    EXPECT_EQ(Found(form), (std::vector<int64_t>{12034500}));
}

TEST_F(SearchAll, QuotesInBoxesStayText) {
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit9->setText("5' or '1'='1");
    ASSERT_TRUE(form.Search());
    EXPECT_TRUE(Found(form).empty());
    EXPECT_EQ(form.CountLabel->text(), "Намерени са 0 записа");
    EXPECT_FALSE(form.BitBtn3->isEnabled());
}

TEST_F(SearchAll, AFailingQueryIsShownAndLeavesNoViewFile) {
    // The map's folder without the territory's tables: the view's query cannot open.
    std::filesystem::create_directories(dir.path / "empty");
    cad->FileName = (dir.path / "empty" / "cad.A").string();
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit33->setText("7");
    EXPECT_FALSE(form.Search());
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0].rfind("Грешка при търсене на имоти.\n", 0), 0u);
    EXPECT_TRUE(form.ViewFile().empty());
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_FALSE(form.CountLabel->isVisibleTo(&form));
}

TEST_F(SearchAll, AnUnreadableNumberIsSaid) {
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit1->setText("12.");
    EXPECT_FALSE(form.Search());
    ASSERT_EQ(test::DialogTexts(dialogs).size(), 1u);
    EXPECT_EQ(test::DialogTexts(dialogs)[0], "Невалиден номер в полето \"Oт номер\": 12.");
}

TEST_F(SearchAll, WithoutAttachedMapsTheFormDoesNotOpen) {
    tafile bare(nullptr);
    ShowParcelSearch(nullptr, *data, bare);
    EXPECT_EQ(test::DialogTexts(dialogs), (std::vector<std::string>{"Нямате заредени данни от кадастъра"}));
}

} // namespace

namespace {

TEST_F(SearchAll, StreetAndLocalityBoxesShowTheirNames) {
    {
        tcadtables t;
        t.Make("44149", dir.Folder());
        t.nu->PutUlica({"   12", W1251("Витоша"), W1251("ул."), "44149", ""});
        t.Free();
    }
    ASSERT_TRUE(data->tNomUl.Refresh().ok());
    TfSearchALL form(nullptr, *data, *forest);
    form.Edit8->setText("12");
    emit form.Edit8->editingFinished();
    EXPECT_EQ(form.Edit8->text(), "   12");
    EXPECT_EQ(form.Edit16->text(), "ул.\"Витоша\"");
    form.Edit8->setText("99");
    emit form.Edit8->editingFinished();
    EXPECT_EQ(form.Edit16->text(), "");
}

} // namespace
