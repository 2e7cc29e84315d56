/*
 * Builds the SQL of the parcel search from the typed criteria and sets up the columns of its
 * result. A search runs either on the territory's KE table or, when NeedsOldPlanView finds an
 * old-plan criterion, on a view made with OldPlanViewSql that joins the IM table. Both take their
 * conditions from Conditions and differ by the view flag, which also picks the captions and
 * address field of the result. Names for the codes are read once into tparcelnames, and the
 * calculated fields look them up for each row.
 */
#include "cadastre/parcelsearch.h"

#include "cadastre/cadcards.h"
#include "core/codepage.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"
#include "platform/dataset/datasetquery.h"
#include "platform/sql/sqlquery.h"

#include <optional>
#include <vector>

namespace qm {

namespace {

// Blanks alone count as not filled, so they add no condition.
bool Filled(std::string_view text) {
    return !TrimSpaces(text).empty();
}

Status BadCode() {
    return Status(1, W1251("Невалиден код на землище."));
}

// The conditions of step A.3 to A.6 shared by both searches; the view spells the street
// condition with a blank before "=" and adds the old-plan conditions after the street
// number.
Result<std::string> Conditions(const tparcelcriteria& c, bool view) {
    // Each condition starts with "and", so the text is valid only after the where clause from
    // NtpStart; the order by must stay last.
    std::string sql;
    auto line = [&sql](const std::string& text) { sql += "\n" + text; };
    // The category is typed as a Roman numeral and compared as a number: "IV" gives KAT=4.
    if (Filled(c.kat)) line(" and  (KAT=" + std::to_string(RomanToInt(TrimSpaces(c.kat))) + ")");
    // A land-use code matches by its beginning: "12" gives like '12%', which finds 12 and 1210.
    if (Filled(c.ntpNew)) line(" and  (ntpnew like " + SqlQuote(c.ntpNew + "%") + ")");
    if (Filled(c.vt)) line(" and  (vt = " + SqlQuote(c.vt) + ")");
    if (Filled(c.vtNew)) line(" and  (vtnew = " + SqlQuote(c.vtNew) + ")");
    if (Filled(c.vs)) line(" and  (vs = " + SqlQuote(c.vs) + ")");
    if (Filled(c.wast)) line(" and  (WAST = " + SqlQuote(c.wast) + ")");
    if (Filled(c.mes)) line(" and  (MES = " + SqlQuote(TrimSpaces(c.mes)) + ")");
    if (Filled(c.nomul)) line(std::string(view ? " and  (NOMUL =" : " and  (NOMUL=") + SqlQuote(c.nomul) + ")");
    if (Filled(c.nom)) line(" and  (NOM like " + SqlQuote(c.nom + "%") + ")");
    if (view) {
        // These three columns come from the joined IM table, so the conditions may be added only
        // for the view.
        if (Filled(c.oldNomke)) line(" and  (OLDNOMKE like " + SqlQuote("%" + c.oldNomke + "%") + ")");
        if (Filled(c.parcel)) line(" and  (PARCEL =" + SqlQuote(TrimSpaces(c.parcel)) + ")");
        if (Filled(c.kw)) line(" and  (KW =" + SqlQuote(TrimSpaces(c.kw)) + ")");
    }
    Result<int64_t> from = ReadNumberBox(c.fromNumber, W1251("Oт номер"));
    if (!from.ok()) return from.status();
    Result<int64_t> to = ReadNumberBox(c.toNumber, W1251("До номер"));
    if (!to.ok()) return to.status();
    // An empty box reads as -1 and adds no limit. From 500 to 500 gives one equality, from 500
    // with no end gives just NOMKE>=500, and two empty boxes are equal but fail the test for a
    // positive number.
    if (from.value() == to.value() && from.value() > 0) {
        line(" and  (NOMKE=" + std::to_string(from.value()) + ")");
    } else {
        if (from.value() > 0) line(" and  (NOMKE>=" + std::to_string(from.value()) + ")");
        if (to.value() > 0) line(" and  (NOMKE<=" + std::to_string(to.value()) + ")");
    }
    std::string code;
    // The return value decides, not the code: normal data has an empty code and still needs its
    // condition.
    if (DataKindCode(c.dataKind, code)) line(" and datatype=" + SqlQuote(code));
    line(" order by NOMKE");
    return sql;
}

std::string NtpStart(const tparcelcriteria& c) {
    if (Filled(c.ntp)) return " where (imtype='2') and (ntp like " + SqlQuote(c.ntp + "%") + ")";
    return " where (imtype='2')";
}

} // namespace

bool NeedsOldPlanView(const tparcelcriteria& c) {
    return Filled(c.oldNomke) || Filled(c.parcel) || Filled(c.kw);
}

// False means that the text names no kind, and the search then takes data of all kinds.
bool DataKindCode(std::string_view text, std::string& code) {
    if (text == W1251("Нормални")) {
        code.clear();
        return true;
    }
    if (text == W1251("Проектни")) {
        code = "1";
        return true;
    }
    if (text == W1251("Исторически")) {
        code = "5";
        return true;
    }
    return false;
}

// -1 stands for an empty box, so it can be told from a failed reading, which returns a status
// naming the box.
Result<int64_t> ReadNumberBox(std::string_view text, std::string_view caption) {
    if (!Filled(text)) return int64_t{-1};
    const std::optional<int64_t> n = ReadTypedCadId(text);
    if (!n) return Status(1, W1251("Невалиден номер в полето \"") + std::string(caption) + "\": " + TrimSpaces(text));
    return *n;
}

// The code becomes part of the table name, so it is checked before anything is built.
Result<std::string> ParcelSearchSql(std::string_view ekatte, const tparcelcriteria& c) {
    if (!IsEkatteCode(ekatte)) return BadCode();
    Result<std::string> tail = Conditions(c, false);
    if (!tail.ok()) return tail.status();
    return "select * from '" + std::string(ekatte) + "ke.dbf'" + NtpStart(c) + tail.value();
}

Result<std::string> ParcelViewSearchSql(const std::string& viewPath, const tparcelcriteria& c) {
    Result<std::string> tail = Conditions(c, true);
    if (!tail.ok()) return tail.status();
    return "select * from " + SqlQuoteName(viewPath) + NtpStart(c) + tail.value();
}

// An inner join: a parcel without a row in the IM table does not appear in the view. There is no
// status to return here, so an invalid code is replaced by 00000.
std::string OldPlanViewSql(std::string_view ekatte, const tparcelcriteria& c) {
    const std::string e = IsEkatteCode(ekatte) ? std::string(ekatte) : std::string("00000");
    std::string sql =
        "SELECT tke.* , tim.oldnomke,tim.parcel,tim.kw FROM  '" + e + "ke.dbf" + "'  tKE, '" + e + "im.dbf" + "'  tIM";
    std::string code;
    if (DataKindCode(c.dataKind, code))
        sql += " WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2')  and (tke.datatype=" + SqlQuote(code) + ") ";
    else
        sql += " WHERE  tke.NOMKE = tIM.NOMKE  and  (tKE.IMTYPE='2')";
    sql += " order by tke.nomke";
    return sql;
}

std::string FoundParcelsText(int count) {
    if (count == 1) return W1251("Намерен e ") + "1" + W1251(" запис");
    return W1251("Намерени са ") + std::to_string(count) + W1251(" записа");
}

// Decides about one typed character. Ctrl combinations pass unchanged, Enter is swallowed and
// moves to the next control, and digits and editing keys pass, as does a blank where allowed.
// Anything else, such as 'a', becomes 0 with reject set and a message.
KeyFilterAction ParcelCodeBoxKey(char key, bool ctrl, bool blank) {
    KeyFilterAction action;
    action.key = key;
    if (ctrl) return action;
    if (key == KeyEnter) {
        action.key = 0;
        action.nextControl = true;
        return action;
    }
    if (IsDigit(key) || key == KeyBackspace || key == KeyTab || key == KeyEsc || key == 0 || (blank && key == ' '))
        return action;
    action.key = 0;
    action.reject = true;
    action.message = W1251("Полето не може да садържа стойности букви или символи!");
    return action;
}

// ---- the result's columns ----------------------------------------------------------------

void tcodenames::Read(tdataset* list, std::string_view keyField, std::string_view nameField) {
    // The old names go first, so a missing or closed list, or one without the two fields, leaves
    // no names at all.
    names_.clear();
    if (!list || !list->Active()) return;
    const tfield* key = list->FindField(keyField);
    const tfield* name = list->FindField(nameField);
    if (!key || !name) return;
    // The shared list keeps its row.
    const tbookmark at = list->GetBookmark();
    list->DisableControls();
    for (list->First(); !list->Eof(); list->Next()) {
        const std::string code = TrimSpaces(key->AsString());
        if (!code.empty()) names_.emplace(code, TrimSpaces(name->AsString()));
    }
    // The row is restored before the controls are enabled, so bound views do not show the walk
    // through the list.
    if (at) (void)list->GotoBookmark(at);
    list->EnableControls();
}

// Codes are trimmed here as in Read, so padding does not matter. The reference points to the
// stored name, or to a static empty text for an unknown code; a new Read ends the former.
const std::string& tcodenames::Name(std::string_view code) const {
    static const std::string none;
    const auto it = names_.find(TrimSpaces(code));
    return it == names_.end() ? none : it->second;
}

bool tcodenames::Has(std::string_view code) const {
    return names_.count(TrimSpaces(code)) != 0;
}

// The keys are the field names inside each list, not those of the result: the purposes are keyed
// by VT here but looked up with the row's VTNEW.
void tparcelnames::Read(const tparcelnamelists& lists) {
    landUses.Read(lists.landUses, "NTP", "NAME");
    landUsesNew.Read(lists.landUsesNew, "NTP", "NAME");
    territoryKinds.Read(lists.territoryKinds, "VT", "NAME");
    purposes.Read(lists.purposes, "VT", "NAME");
    ownershipKinds.Read(lists.ownershipKinds, "VS", "NAME");
    restitutions.Read(lists.restitutions, "NOMER", "NAME");
    localities.Read(lists.localities, "MES", "IME");
    streets.Read(lists.streets, "NOMUL", "ulime");
}

namespace {

struct tresultcolumn {
    const char* name;
    const char* caption1; // qSearch1's caption; nullptr: not shown there
    const char* caption2; // qSearch2's
    bool calculated;
};

// The shown columns in the grid's order.
const tresultcolumn kResultColumns[] = {
    {"cadid", "Номер на имот", "Номер", true},
    {"PLOST", "Площ в кв. м", "Площ", false},
    {"adress", "Адрес", nullptr, true},
    {"address", nullptr, "Адрес", true},
    {"ntpname", "НТП", "НТП", true},
    {"ntpnewname", "Ново НТП", "Нов НТП", true},
    {"vtname", "Вид територия", "Вид територия", true},
    {"vtnewname", "Нов начин на тр. ползв.", "Предназначение", true},
    {"mesname", "Име на местност", "Местност", true},
    {"vsname", "Вид собственост", "Вид собственост", true},
    {"wastname", "Начин на възст.", "Начин на възстановяване", true},
    {"DATATYPE", "Тип на данните", "Тип на данните", false},
    {"PARCEL", nullptr, "Стар парцел", false},
    {"KW", nullptr, "Стар квартал", false},
};

// A missing field reads as empty text and Put skips one, so the calculation need not know which
// columns the query has.
std::string Column(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f ? TrimSpaces(f->AsString()) : std::string();
}

void Put(tdataset& ds, const char* name, const std::string& value) {
    if (tfield* f = ds.FindField(name)) (void)f->SetAsString(value);
}

int64_t Nomke(const tdataset& ds) {
    const tfield* f = ds.FindField("NOMKE");
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

} // namespace

// names is shared with the handler stored in the query, so the lists live as long as it can be
// called.
void SetUpParcelSearchQuery(tquery& query, bool view, std::shared_ptr<const tparcelnames> names) {
    for (const tresultcolumn& c : kResultColumns) {
        const char* caption = view ? c.caption2 : c.caption1;
        if (!caption) continue;
        tfield& f = c.calculated ? query.AddCalculatedField(c.name, ftString, 40) : query.AddDataField(c.name);
        f.SetDisplayLabel(W1251(caption));
    }
    // Not in the column table, so ShowParcelSearchColumns keeps it hidden as well.
    query.AddCalculatedField("ulname", ftString, 40).SetVisible(false);
    // The kind of data in words; nothing for a row without a number.
    query.FieldByName("DATATYPE").OnGetText = [](const tfield& sender, std::string& text, bool) {
        if (Nomke(sender.DataSet()) == 0) {
            text.clear();
            return;
        }
        // The reverse of DataKindCode, except that any code other than 1 and 5 is shown as normal.
        const std::string code = TrimSpaces(sender.AsString());
        text = W1251(code == "1" ? "Проектни" : code == "5" ? "Исторически" : "Нормални");
    };
    query.OnCalcFields = [view, names](tdataset& ds) {
        const int64_t n = Nomke(ds);
        Put(ds, "cadid", n != 0 ? FormatCadId(0, true, n) : std::string());
        const std::string street = Filled(Column(ds, "NOMUL")) ? names->streets.Name(Column(ds, "NOMUL")) : "";
        Put(ds, "ulname", street);
        const std::string nom = Column(ds, "NOM");
        // The two searches use differently named address fields. A row without a house number
        // shows the street alone.
        Put(ds, view ? "address" : "adress", nom.empty() ? street : street + W1251(" № ") + nom);
        const std::string ntp = Column(ds, "NTP");
        // The view's land-use column shows the code of the list's row.
        Put(ds, "ntpname", view ? (names->landUses.Has(ntp) ? ntp : std::string()) : names->landUses.Name(ntp));
        Put(ds, "ntpnewname", names->landUsesNew.Name(Column(ds, "NTPNEW")));
        Put(ds, "vtname", names->territoryKinds.Name(Column(ds, "VT")));
        Put(ds, "vtnewname", names->purposes.Name(Column(ds, "VTNEW")));
        Put(ds, "mesname", names->localities.Name(Column(ds, "MES")));
        Put(ds, "vsname", names->ownershipKinds.Name(Column(ds, "VS")));
        Put(ds, "wastname", names->restitutions.Name(Column(ds, "WAST")));
    };
}

void ShowParcelSearchColumns(tquery& query, bool view) {
    // The fields are collected as pointers first, because moving a field changes the index of
    // others.
    std::vector<tfield*> shown;
    for (const tresultcolumn& c : kResultColumns)
        if ((view ? c.caption2 : c.caption1) != nullptr)
            if (tfield* f = query.FindField(c.name)) shown.push_back(f);
    for (int i = 0; i < query.FieldCount(); ++i)
        query.Field(i).SetVisible(false);
    // Filling the places from left to right leaves those already placed where they are. Positions
    // count only the fields found, so a missing column leaves no gap.
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->SetVisible(true);
        query.MoveField(*shown[i], static_cast<int>(i));
    }
}

} // namespace qm
