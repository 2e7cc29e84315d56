/*
 * Builds the parcel card's tabs over the parcel table and its related datasets, and refills them
 * whenever another parcel becomes current. The constructor creates the pages first and opens the
 * requested record last, because showing a record writes to widgets on several pages. For each
 * record, imotiscroll reads the row, reruns the building and forest queries, works out the basic
 * area and then refreshes the plain fields. The queries and the displayed fields live in the
 * shared data module, while the card owns only its widgets.
 */
#include "cadastre/forms/imoti.h"

#include "cadastre/cadcards.h"
#include "cadastre/forms/cadforms.h"
#include "cadastre/forms/griddelegates.h"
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

namespace {

// Adds a tab and points the caller's form at its new layout, so the AddField and AddLookup calls
// that follow land on this page until the next FormPage call.
QWidget* FormPage(QTabWidget* pages, const QString& title, QFormLayout*& form) {
    auto* page = new QWidget(pages);
    auto* box = new QVBoxLayout(page);
    form = new QFormLayout;
    box->addLayout(form);
    pages->addTab(page, title);
    return page;
}

} // namespace

// The show-all flag is passed by reference from the engine, so it is shared beyond this card's
// lifetime. The owners delegate below reads the same flag.
TfImoti::TfImoti(QWidget* owner, const std::string& numberText, tafilec& document, T_dmCadData& aData)
    : TCadCard(owner, aData, document, 1, aData.tNomKE, aData.tSobstLookUp, Engine().ShowAllParcelOwners, "fImoti") {
    setObjectName(QStringLiteral("fImoti"));
    ttable& ke = data_.tNomKE;

    QFormLayout* form = nullptr;
    QWidget* main = FormPage(Pages, QStringLiteral("Имот"), form);
    const tcadnomenclature& lists = data_.Nomenclature();
    AddLookup(form, QStringLiteral("НТП"), &ke, "NTP", lists.landUses);
    AddLookup(form, QStringLiteral("Нов НТП"), &ke, "NTPNEW", lists.landUsesNew);
    AddLookup(form, QStringLiteral("Вид територия"), &ke, "VT", lists.territoryKinds);
    AddLookup(form, QStringLiteral("Тр. предн."), &ke, "VTNEW", lists.territoryKindsNew);
    AddLookup(form, QStringLiteral("План"), &ke, "PLAN", {&data_.tNomPlanove, "PLAN", "nomdat"});
    AddLookup(form, QStringLiteral("Улица"), &ke, "NOMUL", {&data_.tNomUl, "NOMUL", "ulime1"});
    AddField(form, QStringLiteral("Номер:"), &ke, "NOM");
    AddLookup(form, QStringLiteral("Местност"), &ke, "MES", {&data_.tNomME, "MES", "IME"});
    AddLookup(form, QStringLiteral("Вид на собствеността"), &ke, "VS", lists.propertyKinds);

    BuildOwnersPage(&data_.tSobstLookUp, QStringLiteral("Собственици/Права"));
    // Must follow BuildOwnersPage, which provides the grid and its model. A view does not take
    // ownership of its delegate, so the grid is also passed as the delegate's parent and frees it.
    OwnersGrid->setItemDelegate(new TImotGridDelegate(
        ownersModel_, [] { return Engine().ShowAllParcelOwners; }, OwnersGrid));

    FormPage(Pages, QStringLiteral("Други данни"), form);
    AddLookup(form, QStringLiteral("Начин на възстановяване"), &ke, "WAST", lists.restitutionWays);
    AddLookup(form, QStringLiteral("Закон за вьзстановяване"), &ke, "NWG", lists.restitutionLaws);
    AddLookup(form, QStringLiteral("Вид на собственноста"), &ke, "VS", lists.propertyKinds);
    AddField(form, QStringLiteral("Площ по документ (кв. м)"), &ke, "DOCAREA");
    AddField(form, QStringLiteral("Скица №"), &ke, "SKICANOMER");
    AddField(form, QStringLiteral("Имотът е въведен във владение"), &ke, "VAVOD");
    ttable& dop = data_.tDopDanniIm;
    AddField(form, QStringLiteral("Стар  план №"), &dop, "OLDNOMKE");
    AddField(form, QStringLiteral("Година"), &dop, "GODCAD");
    AddField(form, QStringLiteral("Стар кв."), &dop, "KW");
    AddField(form, QStringLiteral("Стар парцел"), &dop, "PARCEL");
    AddField(form, QStringLiteral("Година "), &dop, "GODREG");
    AddField(form, QStringLiteral("Код стар план"), &dop, "OLDPLAN");
    AddField(form, QStringLiteral("Дата на рег."), &ke, "REGDATE");
    AddField(form, QStringLiteral("Дата на прекр. на рег."), &ke, "ENDDATE");
    AddField(form, QStringLiteral("Партида"), &ke, "PARTIDA");

    QWidget* restrictions = FormPage(Pages, QStringLiteral("Ограничения"), form);
    RestrictionsGrid = AddGrid(restrictions, &data_.tIMOGR);
    // Index 0 puts the grid above the form that FormPage already added, and stretch 1 gives it the
    // spare height. The cast relies on FormPage having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(restrictions->layout())->insertWidget(0, RestrictionsGrid, 1);
    AddField(form, QStringLiteral("Осн. кат."), &ke, "KAT");
    // Made by hand rather than with AddField, since its text is calculated from several fields by
    // CalcPlosht instead of being read from one.
    BasicAreaEdit = new QLineEdit(restrictions);
    BasicAreaEdit->setReadOnly(true);
    form->addRow(QStringLiteral("Площ (дка)"), BasicAreaEdit);
    AddField(form, QStringLiteral("Кат. 2"), &ke, "KAT2");
    AddField(form, QStringLiteral("Площ  (дка)"), &ke, "A2");
    AddField(form, QStringLiteral("Кат. 3"), &ke, "KAT3");
    AddField(form, QStringLiteral("Площ   (дка)"), &ke, "A3");

    auto* buildings = new QWidget(Pages);
    auto* buildingsBox = new QVBoxLayout(buildings);
    BuildingsGrid = AddGrid(buildings, &data_.qIMSGR);
    BuildingsLabel = new QLabel(buildings);
    buildingsBox->addWidget(BuildingsGrid, 1);
    buildingsBox->addWidget(BuildingsLabel);
    Pages->addTab(buildings, QStringLiteral("Сгради"));

    BuildCoordsPage();
    // The contour, number and coordinate setting are read when the action is triggered, so the
    // export follows the record shown at that moment. VertexMenu must already exist, hence the
    // place after BuildCoordsPage.
    VertexMenu->addAction(QStringLiteral("KML"), this, [this] {
        (void)SaveVertexKml(this, *doc_, OwnContour(), ToAnsi(NumberEdit->text()), *VertexGrid, Engine().ShowGeoCoords);
    });

    auto* forest = new QWidget(Pages);
    auto* forestBox = new QVBoxLayout(forest);
    ForestGrid = AddGrid(forest, &data_.qIMLES);
    forestBox->addWidget(ForestGrid, 1);
    Pages->addTab(forest, QStringLiteral("Подотдели"));

    OpenContourLabel = new QLabel(QStringLiteral("Отворен контур!"), this);
    OpenContourLabel->setStyleSheet(QStringLiteral("color: red"));
    OpenContourLabel->hide();
    ShowMapButton = new QPushButton(QStringLiteral("Извеждане"), this);
    connect(ShowMapButton, &QPushButton::clicked, this, &TfImoti::ShowInMap);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);

    BuildCommon(main, QStringLiteral("Номер на имот:"));
    // BuildCommon must have run, since the dialog's layout and its first item are used unchecked.
    // Inserting at count - 1 keeps the header's last item last: with 5 items the label goes to
    // index 4, then the button to index 5, and the former last item ends at 6.
    if (auto* header = qobject_cast<QHBoxLayout*>(layout()->itemAt(0)->layout())) {
        header->insertWidget(header->count() - 1, OpenContourLabel);
        header->insertWidget(header->count() - 1, ShowMapButton);
    }

    // Kept at the end because it shows the record, which fills the labels, grids and fields
    // created above.
    OpenAt(numberText, W1251("Имотът "),
           W1251(" не е намерен в базата данни. Ще ви бъде показан първият имот от землището."));
}

// Refreshes the whole card for the table's current row. The row is read first because the later
// steps depend on its number and record kind: the queries are built from them and the colours
// follow the kind.
void TfImoti::imotiscroll() {
    const int64_t n = ReadCurrent();
    ShowNumber(n, QStringLiteral("Имот № ") + FromAnsi(FormatCadId(0, true, n)) + QStringLiteral(" - ") +
                      FromAnsi(zemlCaption_));
    tcontour* c = OwnContour();
    // The warning needs a contour belonging to this parcel whose CalcArea gives zero or false;
    // with no such contour it stays hidden.
    OpenContourLabel->setVisible(c && !c->CalcArea());
    sgradiproc();
    CalcPlosht();
    // With show-all on, the owners grid is left out because its delegate colours the rows
    // individually. With it off the delegate does nothing, and the grid takes the card's
    // record-kind colour.
    ColourText(datatype_, ShowAll() ? std::vector<QTableView*>{BuildingsGrid, ForestGrid}
                                    : std::vector<QTableView*>{BuildingsGrid, ForestGrid, OwnersGrid});
    lesoproc();
    RefreshFields();
}

// Lists the buildings of the current parcel. The query is closed before its database and text are
// replaced, then reopened for the new number.
void TfImoti::sgradiproc() {
    tquery& q = data_.qIMSGR;
    q.Close();
    q.SetDatabaseName(data_.tNomKE.DatabaseName());
    q.SetSQL(ParcelBuildingsSql(ekatte_, number_, datatype_));
    // A closed parcel table yields a made-up failure status, so the query is not opened. The
    // second Active test below keeps that case silent, and only a real opening error shows the
    // message; either way the count falls back to 0.
    const Status opened = data_.tNomKE.Active() ? q.Open() : Status(1, std::string());
    if (!opened.ok() && data_.tNomKE.Active())
        ShowMessageBg(W1251("Грешка при извеждане на сградите за имот № ") + FormatCadId(0, true, number_));
    BuildingsLabel->setText(FromAnsi(FoundBuildingsText(q.Active() ? q.RecordCount() : 0)));
}

// Fills the forest grid in the same close, set and reopen sequence. When the parcel table is
// closed the query stays closed, so no rows of the previous parcel remain.
void TfImoti::lesoproc() {
    tquery& q = data_.qIMLES;
    q.Close();
    q.SetDatabaseName(data_.tNomKE.DatabaseName());
    q.SetSQL(ParcelForestSql(ekatte_, number_));
    if (!data_.tNomKE.Active()) return;
    const Status opened = q.Open();
    if (!opened.ok())
        ShowMessageBg(W1251("Грешка при извеждане на сеченията между имоти и подотдели ") + opened.message());
}

// Passes the total area and the areas of the second and third categories to the free function of
// the same name and shows the text it returns. Without a current record the box is cleared, so no
// earlier parcel's figure stays.
void TfImoti::CalcPlosht() {
    ttable& ke = data_.tNomKE;
    if (!ke.Active() || !ke.HasRecord()) {
        BasicAreaEdit->clear();
        return;
    }
    // A missing or null field counts as 0.0, so a parcel without A2 and A3 is calculated from
    // PLOST alone.
    auto value = [&ke](const char* name) {
        const tfield* f = ke.FindField(name);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    // The qm:: qualifier is required: inside the class the bare name finds this member, which
    // takes no arguments.
    BasicAreaEdit->setText(FromAnsi(qm::CalcPlosht(value("PLOST"), value("A2"), value("A3"))));
}

// Does nothing unless the document has FoundContour set; a failed search for the current number is
// reported to the user.
void TfImoti::ShowInMap() {
    // The card stays up: hiding a modal window would end it.
    if (!doc_->FoundContour) return;
    if (!doc_->ShowContour(1, true, 0, number_)) ShowMessageBg(W1251("Контурът не е намерен в графиката."));
}

// exec blocks until the card is closed, so the references handed to it need to stay valid only for
// this call.
void ShowParcelCard(QWidget* owner, T_dmCadData& data, tafilec& document, const std::string& numberText) {
    TfImoti card(owner, numberText, document, data);
    card.exec();
}

} // namespace qm
