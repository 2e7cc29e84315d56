/*
 * Shows and edits one building of a cadastral document in a tabbed card built on TCadCard. The
 * constructor binds the fields to two shared tables, one with the general data and one with the
 * building details, and then opens the card at the requested number. When the current building
 * changes, sgradiscroll updates the title and the controls that depend on the drawn contour, and
 * lastly lets the building's type decide which tabs are visible.
 */
#include "cadastre/forms/sgradi.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/vertexgrid.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/qt/uitext.h"
#include "core/textutil.h"
#include "db/cadastre/caddata.h"
#include "db/cadastre/cadident.h"
#include "map/cadastre/afilec.h"
#include "map/elements/contour.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qm {

// The base class must receive the tables first; the pages are then added in tab order, and OpenAt
// comes last, when the widgets it fills exist.
TfSgradi::TfSgradi(QWidget* owner, const std::string& numberText, tafilec& document, T_dmCadData& aData)
    : TCadCard(owner, aData, document, 2, aData.tNomKESgradi, aData.tOtSgradi, Engine().ShowAllBuildingOwners,
               "fSgradi") {
    setObjectName(QStringLiteral("fSgradi"));
    ttable& ke = data_.tNomKESgradi;
    ttable& sg = data_.tSgradi;
    // The card's views: buildings only, and the owners of the building without apartments.
    if (!ke.Filtered()) ke.SetFiltered(true);
    if (!data_.tOtSgradi.Filtered()) data_.tOtSgradi.SetFiltered(true);

    MainPanel = new QWidget(Pages);
    auto* mainBox = new QVBoxLayout(MainPanel);
    auto* form = new QFormLayout;
    mainBox->addLayout(form);
    // The code lists behind the combo boxes come from the data module, so the lookups show the
    // same nomenclatures as its other users.
    const tcadnomenclature& lists = data_.Nomenclature();
    AddLookup(form, QStringLiteral("Вид собственост:"), &ke, "VS", lists.propertyKinds);
    AddLookup(form, QStringLiteral("Конструкция"), &sg, "CONST", lists.constructions);
    AddLookup(form, QStringLiteral("Функц. предназн."), &sg, "FUNCP", lists.functions);
    AddLookup(form, QStringLiteral("Ново функц. предназн."), &sg, "FUNCPNEW", lists.functionsNew);
    AddField(form, QStringLiteral("Право на строеж"), &sg, "PRAVO");
    AddField(form, QStringLiteral("Година на постр."), &sg, "GOD");
    AddField(form, QStringLiteral("Брой етажи"), &sg, "ETAJ");
    AddField(form, QStringLiteral("Брой етажи при склон"), &sg, "ET2");
    AddField(form, QStringLiteral("Разгъната площ"), &sg, "RPLOST");
    AddField(form, QStringLiteral("Данни за законност"), &sg, "LEGAL");
    AddLookup(form, QStringLiteral("Улица"), &ke, "NOMUL", {&data_.tNomUl, "NOMUL", "ulime1"});
    AddField(form, QStringLiteral("Номер"), &ke, "NOM");
    AddField(form, QStringLiteral("Блок"), &sg, "BLOK");
    OuterBox = new QCheckBox(QStringLiteral("Външен"), MainPanel);
    // Starts disabled; sgradiscroll enables it for a building that has a contour of its own.
    OuterBox->setEnabled(false);
    mainBox->addWidget(OuterBox);
    Pages->addTab(MainPanel, QStringLiteral("Сграда"));

    BuildOwnersPage(&data_.tOtSgradi, QStringLiteral("Собственици"));

    auto* other = new QWidget(Pages);
    auto* otherForm = new QFormLayout(other);
    AddField(otherForm, QStringLiteral("Стар план. номер"), &sg, "OLDNOM");
    AddField(otherForm, QStringLiteral("Брой помещ."), &sg, "BRPOM");
    AddField(otherForm, QStringLiteral("Дата на рег."), &ke, "REGDATE");
    AddField(otherForm, QStringLiteral("Дата на пр. на рег."), &ke, "ENDDATE");
    AddField(otherForm, QStringLiteral("Партида от им. рег."), &ke, "PARTIDA");
    AddField(otherForm, QStringLiteral("Док. за законност"), &sg, "LEGALDATA");
    AddLookup(otherForm, QStringLiteral("Тип"), &ke, "TYP", lists.buildingKinds);
    Pages->addTab(other, QStringLiteral("Други данни"));

    BuildCoordsPage();
    // The building card has no KML viewer.
    KmlButton->hide();

    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    BuildCommon(MainPanel, QStringLiteral("№ на сграда:"));

    // The two texts surround the number in the message for a building that is not found, after
    // which the first building is shown.
    OpenAt(numberText, W1251("Сградата "),
           W1251(" не е намерена в базата данни. Ще ви бъде показана първата сграда от землището."));
}

// Number 0 stands for no building and leaves the number in the title blank.
void TfSgradi::sgradiscroll() {
    const int64_t n = ReadCurrent();
    const QString shown = n != 0 ? FromAnsi(FormatCadId(0, true, n)) : QString();
    ShowNumber(n, QStringLiteral("Сграда № ") + shown + QStringLiteral(" в ") + FromAnsi(zemlCaption_));
    ColourText(datatype_, {OwnersGrid});
    // Without a contour there is nothing for these three controls to act on, so they are disabled
    // together.
    const bool own = OwnContour() != nullptr;
    SelectedBox->setEnabled(own);
    OuterBox->setEnabled(own);
    ScaleBox->setEnabled(own);
    // Index -1 clears the choice, so the scale of the previous building does not stay on display.
    if (!own) ScaleBox->setCurrentIndex(-1);
    RefreshFields();
    ShowHideComps();
}

// A missing record or an empty type counts as 0, so the card then shows its full set of tabs.
void TfSgradi::ShowHideComps() {
    ttable& ke = data_.tNomKESgradi;
    const tfield* typ = ke.Active() && ke.HasRecord() ? ke.FindField("TYP") : nullptr;
    const int64_t v = typ && !typ->IsNull() ? typ->AsLargeInt() : 0;
    // Taken as unsigned: a negative type counts as a large one.
    const bool plain = v >= 0 && v < 2;
    // Types 0 and 1 show every tab; type 3, for instance, leaves page 2 alone. The index depends
    // on the order in which the constructor adds the pages, so a tab inserted earlier needs a new
    // number here.
    for (int i = 0; i < Pages->count(); ++i)
        if (i != 2) Pages->setTabVisible(i, plain);
    // Page 2 is made current because the page in view may just have been hidden.
    if (!plain) Pages->setCurrentIndex(2);
    MainPanel->setVisible(plain);
}

// Modal: returns once the card is closed, so the document and data references need to live no
// longer than the call.
void ShowBuildingCard(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& numberText) {
    TfSgradi card(owner, numberText, document, data);
    card.exec();
}

} // namespace qm
