// The code lists of the cadastre data module, the cards' lookup boxes and the ownership
// form's histories and address fill, offscreen on the fixture territory with code lists.
#include "cadastre/cadcards.h"
#include "cadastre/forms/imoti.h"
#include "cadastre/forms/lookupbox.h"
#include "cadastre/forms/person.h"
#include "cadastre/forms/sgradi.h"
#include "core/qt/uitext.h"
#include "tests/cadastre/forms/cardlists.h"
#include "tests/support/messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace qm;

namespace {

// Checks how stored codes become names and how a choice or a typed code gets back into the tables,
// on real forms driven by signals and clicks without being shown. Lookups covers the parcel and
// building cards, whose boxes follow the current record, and the name fields of the data module.
// PersonLists covers the ownership form, which writes to the tables as soon as it opens or a field
// is left. A test therefore positions tSobstLookUp on the owner first, builds the form, and then
// reads the stored row back. The number history and the last kind of right outlive a form, so the
// tests clear them themselves.
class Lookups : public test::CardLists {
protected:
    // A missing box gives a text of its own, so it can't pass for a box left empty by an unknown
    // code.
    static QString BoxText(const TCadCard& card, const char* field) {
        const TCadLookupBox* box = card.Lookup(field);
        return box ? box->currentText() : QStringLiteral("<no box>");
    }
};

struct tnamecase {
    const char* field;
    const char* name; // the box's text; empty for a code the list lacks
};

TEST_F(Lookups, TheParcelCardNamesItsCodesAndFollowsTheParcel) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    // NTP and NTPNEW hold the same code 3110 but take their names from different lists. VS is
    // stored padded as " 5" and still finds the numeric 5. The street's text is put together from
    // its own row and, through its EKNM 44149, the settlement list.
    for (const tnamecase c : {tnamecase{"NTP", "Нива"}, tnamecase{"NTPNEW", "Нива нова"}, tnamecase{"VT", "Горска"},
                              tnamecase{"VTNEW", "Земеделска нова"}, tnamecase{"VS", "Частна"},
                              tnamecase{"WAST", "Реституция"}, tnamecase{"NWG", ""}, tnamecase{"PLAN", "З-12/"},
                              tnamecase{"NOMUL", "ул.\"Витоша\", с. Кория"}, tnamecase{"MES", "Лозята"}})
        EXPECT_EQ(BoxText(card, c.field), QString::fromUtf8(c.name)) << c.field;
    // The box lists the whole code list.
    EXPECT_EQ(card.Lookup("NTP")->count(), 2);
    // 12.346: another land use, kinds the lists lack, no plan, street or locality.
    card.NextButton->click();
    // Makes sure the card has moved, so that the empty texts below belong to 12.346.
    ASSERT_EQ(card.Number(), 12034600);
    EXPECT_EQ(BoxText(card, "NTP"), "Гора");
    // VT 9 and VS 77 are codes without a row in their lists, while the other four are zero or
    // empty; both cases read as empty text.
    for (const char* field : {"VT", "VS", "WAST", "PLAN", "NOMUL", "MES"})
        EXPECT_EQ(BoxText(card, field), QString()) << field;
    card.PriorButton->click();
    EXPECT_EQ(BoxText(card, "NTP"), "Нива");
}

TEST_F(Lookups, TheModulesNameFieldsAndMissingRows) {
    ttable& ke = data->tNomKE;
    ASSERT_TRUE(ke.Locate("NOMKE", {12034500.0}));
    for (const auto& [field, name] :
         {std::pair{"NTPNAME", "Нива"}, std::pair{"VTNAME", "Горска"}, std::pair{"VSNAME", "Частна"},
          std::pair{"WASTNAME", "Реституция"}, std::pair{"NWGNAME", ""}, std::pair{"MESNAME", "Лозята"},
          std::pair{"ULNAME", "ул.\"Витоша\", с. Кория"}})
        EXPECT_EQ(ke.FieldByName(field).DisplayText(), W1251(name)) << field;
    // tSgradi is not positioned here: its row has to follow the building found in tNomKESgradi.
    ASSERT_TRUE(data->tNomKESgradi.Locate("NOMKE", {12034501.0}));
    EXPECT_EQ(data->tNomKESgradi.FieldByName("TYPNAME").DisplayText(), W1251("Сграда"));
    EXPECT_EQ(data->tSgradi.FieldByName("FUNCPNEWNAME").DisplayText(), W1251("Нова жилищна"));
    // Without the lists the names read empty and the codes stay.
    data->SetNomenclature(tcadnomenclature{});
    // The record is not located again after the lists are taken away, so a name kept from the
    // earlier reading would show up here.
    EXPECT_EQ(ke.FieldByName("NTPNAME").DisplayText(), "");
    EXPECT_EQ(TrimSpaces(ke.FieldByName("NTP").DisplayText()), "3110");
}

TEST_F(Lookups, TheBuildingCardNamesItsCodes) {
    TfSgradi card(nullptr, "12034501", *doc, *data);
    // The card joins two tables: VS, TYP and NOMUL were set in tNomKESgradi, CONST and both
    // functions in tSgradi.
    for (const tnamecase c : {tnamecase{"VS", "Държавна"}, tnamecase{"CONST", "Масивна"}, tnamecase{"FUNCP", "Жилищна"},
                              tnamecase{"FUNCPNEW", "Нова жилищна"}, tnamecase{"TYP", "Сграда"},
                              tnamecase{"NOMUL", "ул.\"Витоша\", с. Кория"}})
        EXPECT_EQ(BoxText(card, c.field), QString::fromUtf8(c.name)) << c.field;
    card.NextButton->click(); // 12.345.2: no codes but the object type 0
    EXPECT_EQ(BoxText(card, "CONST"), QString());
    // Zero is a listed object type and so has a name, unlike the parcel's WAST 0, which reads
    // empty.
    EXPECT_EQ(BoxText(card, "TYP"), "Сграда");
}

TEST_F(Lookups, AReadOnlyBoxChangesNothing) {
    TfImoti card(nullptr, "12034500", *doc, *data);
    TCadLookupBox* box = card.Lookup("VT");
    ASSERT_TRUE(box && box->IsReadOnly());
    // A second row is needed: with one row the key and the wheel would have nowhere to move to.
    ASSERT_EQ(box->count(), 2);
    QTest::keyClick(box, Qt::Key_Down);
    // An angle of -120 is one notch downwards, which moves an ordinary combo box to its next row.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    // A row chosen in the drop-down.
    box->setCurrentIndex(1);
    // Setting the index from code does not emit activated, so the signal of a user's choice is
    // sent by hand. The box has to go back to the record's name by itself.
    emit box->activated(1);
    EXPECT_EQ(box->currentText(), "Горска");
    ttable& ke = data->tNomKE;
    EXPECT_EQ(ke.State(), tdatasetstate::Browse);
    EXPECT_EQ(TrimSpaces(ke.FieldByName("VT").AsString()), "1");
    // Reading the row again shows that the stored value is untouched too, not just the one in
    // memory.
    ASSERT_TRUE(ke.Refresh().ok());
    EXPECT_EQ(TrimSpaces(ke.FieldByName("VT").AsString()), "1");
}

class PersonLists : public test::CardLists {
protected:
    void SetUp() override {
        CardLists::SetUp();
        ASSERT_TRUE(data->tNomKE.Locate("NOMKE", {12034500.0}));
        // The territory is made with this flag off, so the filter has to be applied again after it
        // is set.
        Engine().ShowAllParcelOwners = true;
        data->tSobstLookUp.Refilter();
        EgnHistory().Clear();
    }
    void TearDown() override {
        EgnHistory().Clear();
        CardLists::TearDown();
    }
    // The person's address fields as stored.
    std::string Address(const char* egn) {
        // Refreshed before the search, so that the stored row is read and not one loaded earlier.
        // The parts are joined as "BG|44149|4400"; an address with nothing in it gives "||".
        tdataset& all = data->tFizIUridLica;
        EXPECT_TRUE(all.Refresh().ok());
        EXPECT_TRUE(all.Locate("EGN", {std::string(egn)})) << egn;
        return TrimSpaces(all.FieldByName("KODSTR").AsString()) + "|" + TrimSpaces(all.FieldByName("EKNM").AsString()) +
               "|" + TrimSpaces(all.FieldByName("PCOD").AsString());
    }
    void SetAddress(const char* egn, const char* country, const char* eknm, const char* pcod) {
        tdataset& all = data->tFizIUridLica;
        ASSERT_TRUE(all.Locate("EGN", {std::string(egn)}));
        SetRow(all, {{"KODSTR", std::string(country)}, {"EKNM", std::string(eknm)}, {"PCOD", std::string(pcod)}});
        // The address was written through tFizIUridLica, so tLicIm is read again before a form is
        // opened on it.
        ASSERT_TRUE(data->tLicIm.Refresh().ok());
    }
    // Types the text into the box and leaves it.
    static void Type(QLineEdit* edit, const char* text) {
        // setText does not emit textEdited, so both signals of a user's typing are sent here, in
        // the order the user would cause them.
        edit->setText(QString::fromUtf8(text));
        emit edit->textEdited(edit->text());
        emit edit->editingFinished();
    }
    static std::vector<QString> Items(const QListWidget* list) {
        std::vector<QString> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text());
        return out;
    }
};

TEST_F(PersonLists, OpeningFillsCountrySettlementAndPostCode) {
    struct Case {
        const char* country;
        const char* eknm;
        const char* pcod;
        const char* stored; // after opening
    };
    const Case cases[] = {
        {"", "", "", "BG|44149|4400"},            // the territory's settlement and its code
        {"BG", "10135", "", "BG|10135|9000"},     // the code of the person's own settlement
        {"GR", "10135", "1111", "GR|10135|9000"}, // a wrong code is corrected, the country kept
        {"BG", "99999", "1234", "BG|99999|1234"}, // a settlement the list lacks keeps its code
    };
    for (const Case& c : cases) {
        SetAddress("100", c.country, c.eknm, c.pcod);
        ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
        // Building the form is enough to fill the address: it is neither shown nor saved before
        // the stored row is compared.
        TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
        EXPECT_EQ(Address("100"), c.stored) << c.eknm;
    }
}

TEST_F(PersonLists, ASettlementLeftOrChosenGetsItsPostCode) {
    // A complete and matching address, so opening the form has nothing to fill and the changes
    // below come from the edits.
    SetAddress("100", "BG", "44149", "4400");
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    EXPECT_EQ(form.SettlementBox->currentText(), "Кория");
    Type(form.SettlementEdit, "10135");
    EXPECT_EQ(Address("100"), "BG|10135|9000");
    EXPECT_EQ(form.PostCodeEdit->text(), "9000");
    EXPECT_EQ(form.SettlementBox->currentText(), "Варна");
    // A settlement the list lacks, typed by the user: its old code goes.
    Type(form.SettlementEdit, "99999");
    // Opening the form keeps the code of an unknown settlement, but here 9000 belonged to the
    // settlement just replaced, so it is emptied.
    EXPECT_EQ(Address("100"), "BG|99999|");
    // Chosen in the lookup box.
    ASSERT_FALSE(form.SettlementBox->IsReadOnly());
    const int koria = form.SettlementBox->findText(QStringLiteral("Кория"));
    ASSERT_GE(koria, 0);
    form.SettlementBox->setCurrentIndex(koria);
    emit form.SettlementBox->activated(koria);
    EXPECT_EQ(Address("100"), "BG|44149|4400");
}

TEST_F(PersonLists, CodesChosenInTheLookupBoxes) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    // The 7 differs from the 2 expected later, so the change of ownership kind can be seen.
    SetRow(data->tSobstLookUp, {{"VIDS", 7.0}, {"VPR", 1.0}});
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    // The box shows the person's own kind, 1 in the fixture, and not the VIDS 7 of the ownership
    // row.
    EXPECT_EQ(form.Lookup("VID")->currentText(), "Физическо лице");
    EXPECT_EQ(form.Lookup("VPR")->currentText(), "Собственост");
    EXPECT_EQ(form.Lookup("NOMUL")->count(), 1); // the territory's streets
    // Subject kind 2 turns ownership kind 7 into 2.
    TCadLookupBox* vid = form.Lookup("VID");
    const int state = vid->findText(QStringLiteral("Държава"));
    ASSERT_GE(state, 0);
    vid->setCurrentIndex(state);
    emit vid->activated(state);
    EXPECT_EQ(form.VidEdit->text(), "2");
    EXPECT_EQ(form.Ownership().FieldByName("VIDS").AsInteger(), 2);
    // Browse means the choice has already been posted and no edit is left open.
    EXPECT_EQ(form.Persons().State(), tdatasetstate::Browse);
    EXPECT_EQ(form.Persons().FieldByName("VID").AsInteger(), 2);
    // The kind of right chosen is kept for the next appended row.
    LastVpr() = 0;
    TCadLookupBox* vpr = form.Lookup("VPR");
    const int toBuild = vpr->findText(QStringLiteral("Строеж"));
    vpr->setCurrentIndex(toBuild);
    emit vpr->activated(toBuild);
    EXPECT_EQ(form.Ownership().FieldByName("VPR").AsInteger(), 3);
    EXPECT_EQ(LastVpr(), 3);
    // The value outlives the form, so the 3 must not reach a later test.
    LastVpr() = 0;
}

TEST_F(PersonLists, AReadOnlyDocumentFillsNothing) {
    // With an empty address an editable form would store BG, 44149 and 4400 on opening.
    SetAddress("100", "", "", "");
    doc->ReadOnly = 1;
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    EXPECT_TRUE(form.SettlementBox->IsReadOnly());
    // Sent directly, the signals reach the handlers whatever state the widgets are in, so the
    // handlers themselves have to leave the row alone.
    emit form.SettlementBox->activated(0);
    emit form.SettlementEdit->editingFinished();
    EXPECT_EQ(Address("100"), "||");
}

TEST_F(PersonLists, TheNumberHistoryOffersTheLastNumbersAndWritesTheChosenOne) {
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    {
        // The block ends this form before the second one opens; the number it saved stays in the
        // history.
        TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
        form.EgnHistoryButton->click(); // nothing to offer yet
        EXPECT_FALSE(form.EgnList->isVisibleTo(&form));
        // "Запис" puts the row's number on top.
        EXPECT_TRUE(form.Save());
        EXPECT_EQ(EgnHistory().Entries(), (std::deque<std::string>{"100"}));
    }
    // The newest entry goes on top: 300 and then 200 above the saved 100 give 200, 300, 100.
    for (const char* egn : {"300", "200"})
        EgnHistory().addelement(egn);
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    form.EgnHistoryButton->click();
    ASSERT_TRUE(form.EgnList->isVisibleTo(&form));
    EXPECT_EQ(Items(form.EgnList), (std::vector<QString>{"200", "300", "100"}));
    // Choosing an entry hides the list and writes the number to the ownership row, and the name
    // shown changes to that person's.
    emit form.EgnList->itemClicked(form.EgnList->item(0));
    EXPECT_FALSE(form.EgnList->isVisibleTo(&form));
    EXPECT_EQ(TrimSpaces(form.Ownership().FieldByName("EGN").AsString()), "200");
    EXPECT_EQ(form.EgnEdit->text(), "200");
    EXPECT_EQ(form.NameEdit->text(), "Лице 200");
    // A second click on the button hides a shown list.
    form.EgnHistoryButton->click();
    form.EgnHistoryButton->click();
    EXPECT_FALSE(form.EgnList->isVisibleTo(&form));
    // A listed number keeps its place.
    EXPECT_TRUE(form.Save());
    // The row now holds 200, which is already listed, so saving adds no second entry and leaves
    // the order as it was.
    EXPECT_EQ(EgnHistory().Entries(), (std::deque<std::string>{"200", "300", "100"}));
}

TEST_F(PersonLists, AReadOnlyDocumentOffersNoHistory) {
    // With an entry to offer, the disabled button can't be put down to an empty history.
    EgnHistory().addelement("200");
    doc->ReadOnly = 1;
    ASSERT_TRUE(data->tSobstLookUp.Locate("EGN", {std::string("100")}));
    TfPerson form(nullptr, *data, *doc, "12034500", "100", 1, "", -1, 0);
    EXPECT_FALSE(form.EgnHistoryButton->isEnabled());
    // Goes past the disabled button, so the method itself has to refuse the number; the row keeps
    // 100.
    form.TakeEgnEntry("200");
    EXPECT_EQ(TrimSpaces(form.Ownership().FieldByName("EGN").AsString()), "100");
}

} // namespace
