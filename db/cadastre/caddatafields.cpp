// The fields of the cadastre data module: captions, calculated and lookup fields, record
// filters, and the conversions between stored values and the texts the windows show and
// take.
#include "db/cadastre/caddata.h"

#include "db/cadastre/cadbase.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"

#include <cmath>
#include <functional>

namespace qm {

namespace {

using NomList = tnomlink tcadnomenclature::*;
using NomRegistrar = std::function<void(tfield&, NomList, const char*)>;

// ---- values of the row a handler looks at ----------------------------------------------------

std::string Str(const tdataset& ds, const char* name) {
    // A field the dataset does not have reads as empty text here, and as zero or false in the
    // three helpers below. Handlers that go through them therefore need to deal only with blank
    // and zero, not with a null pointer. The consequence is that a missing NOMKE looks the same as
    // a stored 0.
    const tfield* f = ds.FindField(name);
    return f ? f->AsString() : std::string();
}

int64_t Big(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f ? f->AsLargeInt() : 0;
}

double Float(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f ? f->AsFloat() : 0;
}

bool Truth(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f && f->AsBoolean();
}

std::string Shown(const tdataset& ds, const char* name) {
    const tfield* f = ds.FindField(name);
    return f ? f->DisplayText() : std::string();
}

void Put(tdataset& ds, const char* name, const DbfValue& value) {
    // The status is dropped because the calculation handlers that call this return nothing. A name
    // without a field is skipped, so a misspelled name shows up only as a column that stays empty.
    if (tfield* f = ds.FindField(name)) (void)f->SetValue(value);
}

// The current row's value of another dataset; none without a row.
int64_t CurrentBig(tdataset& ds, const char* name) {
    // Used by filters and handlers that follow the position of another dataset. Active is tested
    // first, so a closed dataset is not asked for a record. Without a row the result is 0, and the
    // text twin below gives an empty string, so the caller then compares against those values.
    return ds.Active() && ds.HasRecord() ? Big(ds, name) : 0;
}

std::string CurrentStr(tdataset& ds, const char* name) {
    return ds.Active() && ds.HasRecord() ? Str(ds, name) : std::string();
}

// ---- text conversions --------------------------------------------------------------------------

// A date as the cadastre windows show it: dd, mm and yyyy joined by the date separator.
std::string ShownDate(const DbfDate& d) {
    const char sep = Engine().DateSeparator;
    // Day and month take two digits and the year is written as it is: with '.' as separator, 5
    // March 2021 becomes 05.03.2021. EnteredDate takes this form back, so the two have to keep the
    // same order of parts and the same separator.
    return IntToStrZ(d.day, 2) + sep + IntToStrZ(d.month, 2) + sep + std::to_string(d.year);
}

Status NotA(const char* what, std::string_view text) {
    // The typed text is Windows-1251 while the literals in this source are UTF-8, so it is
    // converted before the two are joined into one message.
    return DbfError(kDbfErrValue, "\"" + Win1251ToUtf8(text) + "\" не е " + what);
}

// A whole number with an optional sign, nothing else.
bool ParseWhole(std::string_view text, int64_t& out) {
    const DbfNumber n = DecodeDbfNumber(text);
    // The test is on the value, so 12.5 is refused. The limit of 9e15 lies just below 2^53 (about
    // 9.007e15), up to which a double holds whole numbers exactly, and it keeps the cast to
    // int64_t in range. On failure `out` keeps its earlier value.
    if (n.state != DbfRead::Ok || n.value != std::trunc(n.value) || std::fabs(n.value) > 9e15) return false;
    out = static_cast<int64_t>(n.value);
    return true;
}

// A number with "." or the user's decimal separator.
bool ParseReal(std::string_view text, double& out) {
    std::string t = TrimSpaces(text);
    // The user's separator is turned into '.' before decoding, so with a comma as separator both
    // "1,25" and "1.25" give 1.25. On failure `out` is left as it was.
    ReplaceChar(t, Engine().DecimalSeparator, '.');
    const DbfNumber n = DecodeDbfNumber(t);
    if (n.state != DbfRead::Ok) return false;
    out = n.value;
    return true;
}

// ---- shown texts (GetText) -----------------------------------------------------------------------

tfield::GetTextHandler Scaled(double divisor) {
    // Only the shown text is scaled: with a divisor of 1000 a stored 12345 is shown as 12.345. The
    // stored number keeps its unit, so a field that also takes entries needs a SetText handler
    // that multiplies by the same number, as A2 and A3 do.
    return [divisor](const tfield& f, std::string& text, bool) {
        text = DoubleToStrHalfAway(f.AsFloat() / divisor, 7, 3);
    };
}

tfield::GetTextHandler ShownDateText() {
    return [](const tfield& f, std::string& text, bool) {
        const std::optional<DbfDate> d = f.AsDate();
        // A field without a date gives empty text, which EnteredDate in turn reads as a request to
        // clear the field.
        text = d ? ShownDate(*d) : std::string();
    };
}

tfield::GetTextHandler Roman() {
    return [](const tfield& f, std::string& text, bool) { text = RomanNumeral999(f.AsInteger()); };
}

tfield::GetTextHandler CadIdText(bool onlyWhenSet) {
    return [onlyWhenSet](const tfield& f, std::string& text, bool) {
        const int64_t n = f.AsLargeInt();
        // With `onlyWhenSet` a zero is shown as blank, for columns where 0 means that no property
        // is named. Without it a zero goes through the formatter like other numbers.
        text = onlyWhenSet && n == 0 ? std::string() : FormatCadId(0, false, n);
    };
}

// ---- entered texts (SetText) ---------------------------------------------------------------------

tfield::SetTextHandler EnteredDate() {
    return [](tfield& f, std::string_view text) -> Status {
        std::string t = TrimSpaces(text);
        // A blank entry removes the date instead of being refused. Otherwise the user's separator
        // is changed to '.' before parsing. When parsing fails the field is not touched, and the
        // message quotes the text as typed and not the changed copy.
        if (t.empty()) return f.Clear();
        ReplaceChar(t, Engine().DateSeparator, '.');
        DbfDate d;
        if (!ParseDateText(t, d)) return NotA("дата", text);
        return f.SetValue(d);
    };
}

tfield::SetTextHandler PaddedText(int width, bool emptyWhenBlank) {
    return [width, emptyWhenBlank](tfield& f, std::string_view text) -> Status {
        const std::string t = TrimSpaces(text);
        // The two uses differ in what a blank leaves behind: an empty value with `emptyWhenBlank`,
        // or a string of `width` blanks without it. Other text is trimmed and then right-aligned,
        // so with width 2 an entry of "1" is stored as " 1" however it was typed.
        if (t.empty() && emptyWhenBlank) return f.SetValue(std::string());
        return f.SetValue(PadLeftSpaces(t, width));
    };
}

// A whole number; a blank text stores the default.
tfield::SetTextHandler WholeOr(int64_t blank) {
    return [blank](tfield& f, std::string_view text) -> Status {
        const std::string t = TrimSpaces(text);
        // `v` starts as the default and is overwritten only by a successful parse, so a blank text
        // falls through to SetValue with the default. Text that is no whole number returns an
        // error before the field is changed.
        int64_t v = blank;
        if (!t.empty() && !ParseWhole(t, v)) return NotA("цяло число", text);
        return f.SetValue(static_cast<double>(v));
    };
}

// ---- record filters ------------------------------------------------------------------------------

// Parcels: NOMKE >= 1, a multiple of 100 and not of 1 000 000. An unreadable number is
// shown and the row is kept.
bool ParcelRow(tdataset& ds, bool reportErrors, bool positive) {
    tfield* f = ds.FindField("NOMKE");
    if (!f) return true;
    // GetValue is called for its status, because AsLargeInt returns a plain number and cannot tell
    // an unreadable value from a real one. Keeping the row lets the user see the damaged record.
    // `reportErrors` false drops the message but still keeps the row.
    Result<DbfValue> v = f->GetValue();
    if (!v.ok()) {
        if (reportErrors) DbReport(W1251("Грешка "), v.status().message());
        return true;
    }
    const int64_t n = f->AsLargeInt();
    // The last two digits of NOMKE are the building and the last six are zero for a district row.
    // So 12034500 passes as a parcel, 12034507 fails on the first remainder and 12000000 on the
    // second. Zero fails even with `positive` false, since 0 % 1000000 is 0; that switch therefore
    // decides only about negative numbers, for example -100, which passes without it.
    return (!positive || n >= 1) && n % 100 == 0 && n % 1000000 != 0;
}

bool BuildingRow(tdataset& ds) {
    tfield* f = ds.FindField("NOMKE");
    if (!f) return true;
    // The same readability check as for parcels, with the message always shown. A missing or
    // unreadable number keeps the row.
    Result<DbfValue> v = f->GetValue();
    if (!v.ok()) {
        DbReport(W1251("Грешка "), v.status().message());
        return true;
    }
    const int64_t n = f->AsLargeInt();
    // For positive numbers this is the counterpart of ParcelRow: 12034507 is kept, while 12034500
    // and 12000000 are dropped. No number passes both tests, so a change to the digit layout has
    // to be made in both.
    return n >= 1 && n % 100 != 0;
}

// ---- the set-up --------------------------------------------------------------------------------

class tsetup {
public:
    tsetup(T_dmCadData& module, NomRegistrar nom) : m(module), nom_(std::move(nom)) {}

    // The field of that name, a data field made for it when there is none yet.
    tfield& Field(tdataset& ds, const char* name) {
        // Because an existing field is returned, captions, conversions and visibility can be set
        // in separate steps on the same field. Calculated and lookup fields must therefore be
        // added before they are named here; in the other order a plain data field of that name
        // would be made first.
        tfield* f = ds.FindField(name);
        return f ? *f : ds.AddDataField(name);
    }
    tfield& Caption(tdataset& ds, const char* name, const char* caption, bool visible = true) {
        tfield& f = Field(ds, name);
        // Captions are written as UTF-8 in this source and converted to the Windows-1251 the
        // datasets hold. Visibility is set on each call, so captioning a hidden field again
        // without the last argument makes it visible.
        f.SetDisplayLabel(W1251(caption));
        f.SetVisible(visible);
        return f;
    }
    tfield& Calc(tdataset& ds, const char* name, TFieldType type = ftString, int size = 80) {
        return ds.AddCalculatedField(name, type, size);
    }
    // A name from another dataset of the module.
    tfield& Look(tdataset& ds, const char* name, const char* key, tdataset& target, const char* targetKey,
                 const char* result) {
        (void)Field(target, targetKey);
        (void)Field(target, result);
        // The key and result fields are made on the target first, so the lookup finds both even if
        // nothing else has named them yet. When the result is a calculated field of the target,
        // such as ulime1, nomdat or persname1, its Calc call must already have run, or Field would
        // put a data field in its place.
        return ds.AddLookupField(name, ftString, 80, key, &target, targetKey, result);
    }
    // A name from a nomenclature list (connected by SetNomenclature).
    tfield& Nom(tdataset& ds, const char* name, const char* key, NomList list, const char* nameField = nullptr) {
        // The field starts with no target dataset and empty key and result names, and is handed to
        // the registrar together with the list it belongs to. A null `nameField` means the list's
        // own name field; a given one, such as "SNAME" or "ogrfull", replaces it.
        tfield& f = ds.AddLookupField(name, ftString, 80, key, nullptr, "", "");
        nom_(f, list, nameField);
        return f;
    }
    void Dates(tdataset& ds, std::initializer_list<const char*> names, bool entry = true) {
        for (const char* name : names) {
            tfield& f = Field(ds, name);
            f.OnGetText = ShownDateText();
            // With `entry` false the display format is set but the SetText handler is left alone,
            // for views that show the date without taking it in this format.
            if (entry) f.OnSetText = EnteredDate();
        }
    }
    void Filter(tdataset& ds, tdataset::FilterRecordHandler handler, bool active) {
        // The handler is always installed, but with `active` false the dataset's filtering switch
        // is not touched. A view set up that way shows unfiltered rows until its user calls
        // SetFiltered(true).
        ds.SetOnFilterRecord(std::move(handler));
        if (active) ds.SetFiltered(true);
    }

    void Streets();
    void Parcels();
    void Persons();
    void Rights();
    void Buildings();
    void Histories();
    void Others();

    // Handlers run long after the set-up, when this object is gone, so they capture the module's
    // address (`mod = &m`) and not `this`. The datasets are members of the module and the module
    // cannot be copied, so that address stays right for as long as the handlers exist.
    T_dmCadData& m;

private:
    NomRegistrar nom_;
};

void tsetup::Streets() {
    tdataset& ul = m.tNomUl;
    Nom(ul, "zemlname", "EKNM", &tcadnomenclature::settlements, "zemime");
    Calc(ul, "ulime");
    Calc(ul, "ulime1");
    ul.OnCalcFields = [](tdataset& ds) {
        // A row without a street number returns before anything is put, so both names stay unset.
        if (IsBlankStr(Str(ds, "NOMUL"))) return;
        const std::string ime = TrimSpaces(Str(ds, "IME"));
        const std::string name = ime.empty() ? std::string() : TrimSpaces(Str(ds, "VID")) + "\"" + ime + "\"";
        Put(ds, "ulime", name);
        // This reads a lookup field inside the calculation, so it depends on lookups being filled
        // before OnCalcFields runs. With VID ул., IME Роза and settlement Бяла, ulime is ул."Роза"
        // and ulime1 is ул."Роза", Бяла. Until the nomenclatures are connected the settlement is
        // empty and both names are equal.
        const std::string zeml = Str(ds, "zemlname");
        Put(ds, "ulime1", zeml.empty() ? name : name + ", " + zeml);
    };
    Caption(ul, "NOMUL", "Улица №");
    Caption(ul, "VID", "Вид");
    Caption(ul, "IME", "Име");
    Caption(ul, "EKNM", "Kод на землище");
    Caption(ul, "zemlname", "Населено място");
    Caption(ul, "GRAO", "Код по ГРАО");

    Caption(m.tNomIz, "COD", "Номер");
    Caption(m.tNomIz, "IME", "Издател");
    Caption(m.tNomME, "MES", "Номер");
    Caption(m.tNomME, "IME", "Наименование");

    tdataset& np = m.tNomPlanove;
    Look(np, "izdname", "IZD", m.tNomIz, "COD", "IME");
    Dates(np, {"ZAPD"});
    Calc(np, "nomdat");
    // The date is taken through Shown, so it has the format that Dates set for ZAPD; Str would
    // give the field's unformatted text. Order 15 of 5 March 2021 becomes 15/05.03.2021. The
    // parcel card's PLANNAME shows this text.
    np.OnCalcFields = [](tdataset& ds) { Put(ds, "nomdat", Str(ds, "ZAPN") + "/" + Shown(ds, "ZAPD")); };
    Caption(np, "PLAN", "Номер");
    Caption(np, "NAME", "Име");
    Caption(np, "ZAPN", "Номер на заповед");
    Caption(np, "ZAPD", "Дата");
    Caption(np, "izdname", "Име на издател");

    for (tquery* q : {&m.qImPlan, &m.qPlanove})
        Look(*q, "izdname", "IZD", m.tNomIz, "COD", "IME");
    Caption(m.qImPlan, "NAME", "Наименование");
    Caption(m.qImPlan, "ZAPN", "Номер на заповед");
    Caption(m.qImPlan, "ZAPD", "Заповед дата");
    Caption(m.qImPlan, "NA", "Издател на заповедта на плана", false);
    Caption(m.qImPlan, "izdname", "Издател на заповедта");
    // Display only: the query's order date gets the common format and no entry handler.
    Dates(m.qPlanove, {"ZAPD"}, false);
    Caption(m.qPlanove, "PLAN", "Номер");
    Caption(m.qPlanove, "NAME", "Наименование");
    Caption(m.qPlanove, "ZAPN", "Номер на зап.");
    Caption(m.qPlanove, "ZAPD", "Дата на зап.");
    Caption(m.qPlanove, "IZD", "Издател", false);
    Caption(m.qPlanove, "izdname", "Издател");
}

void tsetup::Parcels() {
    tdataset& ke = m.tNomKE;
    Calc(ke, "NOMIM", ftFloat, 12);
    Calc(ke, "CADID");
    ke.OnCalcFields = [](tdataset& ds) {
        // NOMIM is the number without its two building digits: 12034500 / 100 gives 120345. The
        // division is done on whole numbers before the cast, so no fraction reaches the float
        // field.
        const int64_t n = Big(ds, "NOMKE");
        Put(ds, "NOMIM", static_cast<double>(n / 100));
        Put(ds, "CADID", FormatCadId(0, false, n));
    };
    // This filter is on from the start, so tNomKE holds parcels only and code that needs building
    // or district rows must use another view. It is also the parcel filter that reports unreadable
    // numbers to the user.
    Filter(
        ke, [](tdataset& ds) { return ParcelRow(ds, true, true); }, true);
    for (const char* name : {"A2", "A3"}) {
        tfield& f = Field(ke, name);
        f.OnGetText = Scaled(1000);
        // The entered decares as square metres, kept to three decimals.
        f.OnSetText = [](tfield& field, std::string_view text) -> Status {
            // A blank entry clears the area, so an area that is not known stays distinct from one
            // entered as 0.
            if (IsBlankStr(text)) return field.Clear();
            double v = 0;
            if (!ParseReal(text, v)) return NotA("число", text);
            // The product of a decimal fraction and 1000 may carry a small binary remainder, which
            // the rounding removes before it is stored. An entry of 12.345 is stored as 12345 and
            // shown by Scaled as 12.345 again.
            return field.SetValue(RoundHalfAway(v * 1000, 3));
        };
    }
    for (const char* name : {"KAT", "KAT2", "KAT3"})
        Field(ke, name).OnGetText = Roman();
    for (const char* name : {"OGR1", "OGR2", "OGR3"})
        Field(ke, name).OnSetText = WholeOr(0);
    Field(ke, "VS").OnSetText = PaddedText(2, true);
    Field(ke, "SUMA4").OnGetText = [](const tfield& f, std::string& text, bool) {
        text = DoubleToStrHalfAway(f.AsFloat(), 1, 2);
    };
    // The value is put into `text` only while the forest query is open and has rows. Otherwise
    // `text` is left exactly as the caller passed it, so the handler depends on what was in it
    // before.
    Field(ke, "HANDLE").OnGetText = [mod = &m](const tfield& f, std::string& text, bool) {
        if (mod->qIMLES.Active() && !mod->qIMLES.IsEmpty()) text = DoubleToStrHalfAway(f.AsFloat() / 1000, 7, 3);
    };
    Dates(ke, {"SKICADATA", "KVDATA4", "DATE14", "DATEOC"});
    // The names of the parcel's codes, for the cards' lookup boxes and grids.
    Nom(ke, "NTPNAME", "NTP", &tcadnomenclature::landUses);
    Nom(ke, "NTPNEWNAME", "NTPNEW", &tcadnomenclature::landUsesNew);
    Nom(ke, "VTNAME", "VT", &tcadnomenclature::territoryKinds);
    Nom(ke, "VTNEWNAME", "VTNEW", &tcadnomenclature::territoryKindsNew);
    Nom(ke, "VSNAME", "VS", &tcadnomenclature::propertyKinds);
    Nom(ke, "WASTNAME", "WAST", &tcadnomenclature::restitutionWays);
    Nom(ke, "NWGNAME", "NWG", &tcadnomenclature::restitutionLaws);
    // Here the plan is shown by its order number and date (nomdat), while the PLANNAME of tIM
    // shows the plan's name. The two fields share a name but not a content.
    Look(ke, "PLANNAME", "PLAN", m.tNomPlanove, "PLAN", "nomdat");
    Look(ke, "ULNAME", "NOMUL", m.tNomUl, "NOMUL", "ulime1");
    Look(ke, "MESNAME", "MES", m.tNomME, "MES", "IME");
    // The name fields are switched to hidden after they have been added; they stay reachable by
    // name for lookup boxes and for columns chosen explicitly. A new name field above belongs in
    // this list too if it should not be visible.
    for (const char* name : {"NTPNAME", "NTPNEWNAME", "VTNAME", "VTNEWNAME", "VSNAME", "WASTNAME", "NWGNAME",
                             "PLANNAME", "ULNAME", "MESNAME"})
        Field(ke, name).SetVisible(false);

    tdataset& sk = m.tStarK;
    Calc(sk, "IMOTOLD", ftFloat, 12);
    Calc(sk, "CADIDOLD");
    sk.OnCalcFields = [](tdataset& ds) {
        const tfield* nomke = ds.FindField("NOMKE");
        if (!nomke) return;
        Result<DbfValue> v = nomke->GetValue();
        // An unreadable number is reported from here and the row keeps its calculated fields
        // unset. The filter of this view runs without reporting, so turning it on does not bring
        // up a second message for the same row.
        if (!v.ok()) {
            DbReport(W1251("Грешка "), v.status().message());
            return;
        }
        const int64_t n = Big(ds, "NOMKE");
        Put(ds, "IMOTOLD", static_cast<double>(n / 100));
        Put(ds, "CADIDOLD", FormatCadId(0, false, n));
    };
    Filter(
        sk, [](tdataset& ds) { return ParcelRow(ds, false, true); }, false);

    tdataset& im = m.tIM;
    Calc(im, "NOMSGR", ftInteger, 4);
    im.OnCalcFields = [](tdataset& ds) { Put(ds, "NOMSGR", static_cast<double>(Big(ds, "NOMKE") % 100)); };
    Filter(
        im,
        [mod = &m](tdataset& ds) {
            // Both numbers lose their building digits before they are compared: with parcel
            // 12034500 current, building 12034507 matches because both give 120345, and NOMSGR
            // shows 7. The parcel is read while a row is being tested, so after tNomKE moves the
            // rows have to be read again. With no current parcel the comparison is with 0.
            const int64_t n = Big(ds, "NOMKE");
            return n >= 1 && n % 100 != 0 && n / 100 == CurrentBig(mod->tNomKE, "NOMKE") / 100;
        },
        false);
    Nom(im, "VSNAME", "VS", &tcadnomenclature::propertyKinds);
    Look(im, "NameUL", "NOMUL", m.tNomUl, "NOMUL", "IME");
    Look(im, "PLANNAME", "PLAN", m.tNomPlanove, "PLAN", "NAME");
    Caption(im, "NOMSGR", "Номер на сграда");
    Caption(im, "VS", "Вид. собственост", false);
    Caption(im, "NOMIM", "Номер на имот", false);
    Caption(im, "PLOST", "Площ кв. м");
    Caption(im, "NOMUL", "Номер на улица");
    Caption(im, "NOM", "Номер");
    Caption(im, "PLAN", "План", false);
    Caption(im, "VSNAME", "Вид собственост");
    Caption(im, "NameUL", "Име на улица");
    Caption(im, "PLANNAME", "План");

    tdataset& parc = m.tImParc;
    Look(parc, "NameUl", "NOMUL", m.tNomUl, "NOMUL", "IME");
    Nom(parc, "NTPNAME", "NTP", &tcadnomenclature::landUses);
    Nom(parc, "VTNAME", "VT", &tcadnomenclature::territoryKinds, "SNAME");
    Nom(parc, "VSNAME", "VS", &tcadnomenclature::propertyKinds);
    Calc(parc, "Imot");
    Calc(parc, "adress");
    parc.OnCalcFields = [](tdataset& ds) {
        Put(ds, "Imot", FormatCadId(0, false, Big(ds, "NOMKE")));
        const std::string street = Str(ds, "NameUl");
        const std::string nom = Str(ds, "NOM");
        // Without a street the address is empty even if a house number is stored, since a number
        // alone would say nothing. Otherwise the number is added only when it is filled in.
        if (IsBlankStr(street))
            Put(ds, "adress", std::string());
        else
            Put(ds, "adress", IsBlankStr(nom) ? street : street + " No " + nom);
    };
    Filter(
        parc, [](tdataset& ds) { return ParcelRow(ds, false, false); }, false);
    Caption(parc, "Imot", "Имот");
    Caption(parc, "NameUl", "Име на улицата", false);
    Caption(parc, "adress", "Адрес");
    Caption(parc, "NTPNAME", "НТП");
    Caption(parc, "VTNAME", "Вид територия");
    Caption(parc, "VSNAME", "Вид собств.");
    Caption(parc, "PLOST", "Площ кв.м");

    tdataset& og = m.tOgrLookUp;
    Nom(og, "ogr1name", "OGR1", &tcadnomenclature::restrictions);
    Nom(og, "ogr2name", "OGR2", &tcadnomenclature::restrictions);
    Nom(og, "ogr3name", "OGR3", &tcadnomenclature::restrictions);

    // Keeps the rows that ParcelRow drops for their six trailing zeros, such as 12000000. A zero
    // number passes as well, because 0 % 1000000 is 0.
    Filter(
        m.tOldRajon, [](tdataset& ds) { return Big(ds, "NOMKE") % 1000000 == 0; }, true);
    Filter(
        m.tRajMas, [](tdataset& ds) { return Big(ds, "IMTYPE") == 1; }, true);
    Field(m.tRajMas, "PLOST").OnGetText = Scaled(1000);
    Filter(
        m.trenomrajon,
        [mod = &m](tdataset& ds) {
            // RajonFilter is read from the module for each row tested, so it must be set before
            // the filter is switched on, and the rows read again after it changes. Until a window
            // sets it, it is 0.
            const int64_t n = Big(ds, "NOMKE");
            const int64_t kind = Big(ds, "IMTYPE");
            return CadIdRajon(n) == mod->RajonFilter && (kind == 2 || kind == 3);
        },
        false);

    tdataset& rz = m.tRatZem;
    const std::pair<const char*, const char*> ratings[] = {{"zKAT", "KAT"},   {"zPlosht", "PLOST"}, {"zKat2", "KAT2"},
                                                           {"zkat3", "KAT3"}, {"zPlostk2", "A2"},   {"zPlostk3", "A3"}};
    // Look makes text fields, yet the handlers set below ask them for AsInteger and AsFloat. They
    // rely on the lookup carrying the stored number of tNomKE and not its shown text, which for
    // KAT would already be a Roman numeral.
    for (const auto& [name, column] : ratings)
        Look(rz, name, "NOMKE", m.tNomKE, "NOMKE", column);
    for (const char* name : {"zKAT", "zKat2", "zkat3"})
        Field(rz, name).OnGetText = Roman();
    for (const char* name : {"zPlosht", "zPlostk2", "zPlostk3"})
        Field(rz, name).OnGetText = Scaled(1000);
    for (const char* name : {"OCAREA", "IMAREA"}) {
        tfield& f = Field(rz, name);
        f.OnGetText = [](const tfield& field, std::string& text, bool) {
            const double v = field.AsFloat();
            // Unlike with Scaled, an area of zero or less is shown as blank. That fits the entry
            // handler below, where a blank text stores 0: what is left empty comes back empty. An
            // entry of 1.5 is stored as 1500 and shown as 1.5 decares again.
            text = v > 0 ? DoubleToStrHalfAway(v / 1000, 7, 3) : std::string();
        };
        f.OnSetText = [](tfield& field, std::string_view text) -> Status {
            double v = 0;
            if (!IsBlankStr(text) && !ParseReal(text, v)) return NotA("число", text);
            return field.SetValue(v * 1000);
        };
    }

    tdataset& dop = m.tDopDanniIm;
    Calc(dop, "OLDNOMER");
    dop.OnCalcFields = [](tdataset& ds) {
        std::string text = TrimSpaces(Str(ds, "OLDNOMKE"));
        const std::string kw = TrimSpaces(Str(ds, "KW"));
        const std::string parcel = TrimSpaces(Str(ds, "PARCEL"));
        // The quarter and the parcel are added together with their labels, so a blank part leaves
        // no label behind. Number 123, quarter 5 and parcel 7 give "123, кв. 5, п. 7".
        if (!kw.empty()) text += W1251(", кв. ") + kw;
        if (!parcel.empty()) text += W1251(", п. ") + parcel;
        Put(ds, "OLDNOMER", text);
    };

    tdataset& le = m.tDanniLes;
    Calc(le, "OTDEL", ftFloat, 12);
    // Whole-number division drops the last three digits and leaves the department: 47012 gives 47.
    // The forest query below derives otdelvalue in the same way, but from NOMLE.
    le.OnCalcFields = [](tdataset& ds) { Put(ds, "OTDEL", static_cast<double>(Big(ds, "NOMKE") / 1000)); };
    Field(le, "PLOST").OnGetText = Scaled(10000);
    Caption(m.tLEKE, "NOMKE", "Номер на имот");

    tdataset& les = m.qIMLES;
    Calc(les, "otdelvalue", ftFloat, 12);
    les.OnCalcFields = [](tdataset& ds) { Put(ds, "otdelvalue", static_cast<double>(Big(ds, "NOMLE") / 1000)); };
    Nom(les, "VGNAME", "VG", &tcadnomenclature::forestKinds);
    Nom(les, "DVNAME", "DV", &tcadnomenclature::treeSpecies);
    Look(les, "MESNAME", "MES", m.tNomME, "MES", "IME");
    Nom(les, "DLNAME", "DL", &tcadnomenclature::enterprises);
    Nom(les, "VPNAME", "VP", &tcadnomenclature::subcompartmentKinds);
    Nom(les, "PROIZHODNAME", "PROIZHOD", &tcadnomenclature::origins);
    Nom(les, "PREDNAME", "PRED", &tcadnomenclature::purposes);
    // `les` is itself a reference to the module's qIMLES, so the capture refers to that member and
    // not to anything local to this method. As with HANDLE, `text` stays untouched while the query
    // is closed or empty.
    Field(les, "AREA").OnGetText = [&les](const tfield& f, std::string& text, bool) {
        if (les.Active() && !les.IsEmpty()) text = DoubleToStrHalfAway(f.AsFloat() / 1000, 7, 3);
    };
    Caption(les, "otdelvalue", "Отдел");
    Caption(les, "PODNOMER", "Подотдел");
    Caption(les, "PODOTDEL", "Подотдел", false);
    Caption(les, "AREA", "Площ");
    Caption(les, "VGNAME", "Вид гори");
    Caption(les, "DVNAME", "Дървесен вид");
    Caption(les, "MESNAME", "Местност");
    Caption(les, "DLNAME", "Държавно лесничейство");
    Caption(les, "VPNAME", "Вид подотдел");
    Caption(les, "PROIZHODNAME", "Произход");
    Caption(les, "PREDNAME", "Предназначение");

    // LayerFilter works like RajonFilter: it is read for each row tested, so it must be set before
    // this filter is switched on, and the rows read again when it changes.
    Filter(
        m.tPK, [mod = &m](tdataset& ds) { return Big(ds, "LAYER") == mod->LayerFilter; }, false);
}

void tsetup::Persons() {
    tdataset& so = m.tFizIUridLica;
    Nom(so, "zemime", "EKNM", &tcadnomenclature::settlements);
    Look(so, "ulime", "NOMUL", m.tNomUl, "NOMUL", "ulime");
    Look(so, "aktizdname", "REGIZD", m.tNomIz, "COD", "IME");
    Nom(so, "VIDSname", "VID", &tcadnomenclature::propertyKinds);
    Nom(so, "widregname", "REGWID", &tcadnomenclature::registrationKinds);
    Calc(so, "fulladress", ftString, 200);
    Calc(so, "aktiznomdatetom", ftString, 120);
    Calc(so, "persname1");
    const auto address = [](tdataset& ds, std::string_view separator) {
        // The cast holds because this address builder is used only by tFizIUridLica and tpersons,
        // which are both tables; it must not be given a query. The first five characters of the
        // table name are the territory's EKATTE code. They are read at each call, so the address
        // follows the module when it is re-pointed.
        const std::string territory = static_cast<ttable&>(ds).TableName().substr(0, 5);
        return FormatOwnerAddress(territory, Str(ds, "EKNM"), Str(ds, "zemime"), separator, Str(ds, "ulime"),
                                  Str(ds, "NOM"), Str(ds, "BLOK"), Str(ds, "VHOD"), Str(ds, "ETAJ"), Str(ds, "NOMAP"));
    };
    so.OnCalcFields = [address](tdataset& ds) {
        // A row without an identification number gets no address. The persons view below has no
        // such condition and passes an empty separator, so the two address fields can differ for
        // the same person.
        Put(ds, "fulladress", IsBlankStr(Str(ds, "EGN")) ? std::string() : address(ds, " "));
        std::string joined;
        const std::pair<const char*, const char*> parts[] = {
            {"", "aktizdname"}, {"рег. ", "widregname"}, {"том. ", "REGTOM"}, {"парт. ", "REGPART"}};
        // Each part is added with its label, and a blank one is skipped together with it. With all
        // four filled the result has the form "X, рег. Y, том. 5, парт. 7"; the last part is the
        // one that brings no comma after it. The issuer and register names are lookups, so they
        // must be filled before this runs.
        for (size_t i = 0; i < std::size(parts); ++i) {
            const std::string v = Str(ds, parts[i].second);
            if (IsBlankStr(v)) continue;
            joined += W1251(parts[i].first) + v + (i + 1 < std::size(parts) ? ", " : "");
        }
        Put(ds, "aktiznomdatetom", joined);
        // persname1 is the name the rights views show for an owner, so the prefix for heirs set
        // here appears there too. It depends on NASLE alone, while the text of NASLE itself also
        // depends on VID.
        const bool heirs = Truth(ds, "NASLE");
        Put(ds, "persname1", heirs ? W1251("н-ци на ") + Str(ds, "IME") : Str(ds, "IME"));
    };
    Field(so, "NASLE").OnGetText = [](const tfield& f, std::string& text, bool) {
        // VID is taken from the dataset the field belongs to, so it is the value of the row being
        // shown. For a VID other than 1 and 5 the text is blank even when the flag is set.
        const int64_t vid = Big(f.DataSet(), "VID");
        text = (vid == 1 || vid == 5) && f.AsBoolean() ? W1251("Наследници") : std::string();
    };
    for (const char* name : {"fulladress", "UDNASL"})
        Field(so, name).OnGetText = [](const tfield& f, std::string& text, bool) {
            text = ReplaceHashByNumero(f.AsString());
        };
    // The replacement is made on entry as well as on display, so a newly typed text is stored in
    // the form it is shown in. fulladress needs only the display part, because it is calculated
    // and not typed.
    Field(so, "UDNASL").OnSetText = [](tfield& f, std::string_view text) {
        return f.SetValue(ReplaceHashByNumero(text));
    };
    Dates(so, {"AKTDATA", "DATE4", "DATE11"});
    Caption(so, "EGN", "ЕГН");
    const std::pair<const char*, const char*> hidden[] = {{"IME", "Име"},
                                                          {"KODSTR", "Код стр."},
                                                          {"EKNM", "ЕКНМ"},
                                                          {"NOMUL", "Номер на улица"},
                                                          {"NOM", "Номер"},
                                                          {"RAJON", "Район"},
                                                          {"BLOK", "Блок"},
                                                          {"VHOD", "Вход"},
                                                          {"NOMAP", "№ апартамент"},
                                                          {"ETAJ", "Етаж"},
                                                          {"NASLE", "Починал"},
                                                          {"VID", "Вид на лицето"},
                                                          {"WHNOMER", "Входящ №"},
                                                          {"PCOD", "Пощ. код"},
                                                          {"EGN1", "ЕГН1"}};
    for (const auto& [name, caption] : hidden)
        Caption(so, name, caption, false);
    Caption(so, "persname1", "Име");
    Caption(so, "fulladress", "Адрес");

    tdataset& p = m.tpersons;
    Nom(p, "zemime", "EKNM", &tcadnomenclature::settlements);
    Look(p, "ulime", "NOMUL", m.tNomUl, "NOMUL", "ulime");
    Nom(p, "vidime", "VID", &tcadnomenclature::personKinds);
    Calc(p, "fulladdr", ftString, 200);
    p.OnCalcFields = [address](tdataset& ds) { Put(ds, "fulladdr", address(ds, "")); };

    // The street number is written alike through each of these views: five characters,
    // right-aligned, so 12 is stored as three blanks and 12. It is the text key of the street
    // lookups, so a differently padded number would be a different key. A blank entry becomes five
    // blanks.
    for (tdataset* ds : std::initializer_list<tdataset*>{&m.tNomKE, &m.tNomKESgradi, &m.tFizIUridLica, &m.tStarK,
                                                         &m.tpersons, &m.tLicSgr, &m.tLicIm, &m.tLicImSK})
        Field(*ds, "NOMUL").OnSetText = PaddedText(5, false);

    // This name is also read by the calculation of tHisold, which lists the owners from
    // tOTDelbaNew.
    Look(m.tOTDelbaNew, "IME", "EGN", m.tFizIUridLica, "EGN", "IME");
}

void tsetup::Rights() {
    // The views of the rights share their names, texts and conversions.
    const auto common = [this](tdataset& ds, const char* ownerName, const char* idp1, const char* idp2) {
        // The field names are parameters because the views differ: the owner is "Ime" or
        // "persname", and the share columns are IDP1 and IDP2 or API1 and API2. The owner's name
        // comes from persname1, which Persons must already have made.
        Look(ds, ownerName, "EGN", m.tFizIUridLica, "EGN", "persname1");
        Nom(ds, "vprname", "VPR", &tcadnomenclature::rightKinds);
        Nom(ds, "docname", "VIDDOK", &tcadnomenclature::documentKinds);
        Nom(ds, "vidsname", "VIDS", &tcadnomenclature::propertyKinds);
        Nom(ds, "ptypename", "PTYPE", &tcadnomenclature::acquisitionKinds, "IME");
        Calc(ds, "IDPTEXT");
        // The two column names are captured as bare pointers, which outlive this call because the
        // callers pass string literals. A temporary string passed here would leave the handler
        // with a dangling pointer.
        ds.OnCalcFields = [idp1, idp2](tdataset& d) {
            if (Str(d, "EGN").empty()) return;
            std::string unit, value;
            // FormatIdealPart returns its two results through `unit` and `value`. The text puts
            // the value first, so the order of the arguments is not the order shown. Rows without
            // an identification number have already returned and have no share text.
            FormatIdealPart(static_cast<int32_t>(Big(d, idp1)), unit, 2, value, Float(d, idp2));
            Put(d, "IDPTEXT", value + " " + unit);
        };
        tfield& ptype = Field(ds, "PTYPE");
        ptype.OnGetText = [](const tfield& f, std::string& text, bool) {
            // -1 stands for no acquisition kind chosen and is shown as blank; the entry handler
            // set next stores -1 for a blank text, so the two must use the same number. For other
            // values the text the caller passed in is kept.
            if (!f.IsNull() && f.AsInteger() == -1) text.clear();
        };
        ptype.OnSetText = WholeOr(-1);
        Dates(ds, {"DATDOK", "DATZAV", "REGDATE", "SROK"});
    };
    tdataset& own = m.tOtnSobst;
    Calc(own, "IDPTEXT");
    own.OnCalcFields = [](tdataset& d) {
        if (Str(d, "EGN").empty()) return;
        std::string unit, value;
        FormatIdealPart(static_cast<int32_t>(Big(d, "IDP1")), unit, 2, value, Float(d, "IDP2"));
        Put(d, "IDPTEXT", value + " " + unit);
    };
    Dates(own, {"DATDOK"});
    Caption(own, "IDPTEXT", "Ид. части");

    tdataset& s = m.tSobstLookUp;
    common(s, "Ime", "IDP1", "IDP2");
    Look(s, "izime", "IZ", m.tNomIz, "COD", "IME");
    Field(s, "DOPDOC").OnGetText = [](const tfield& f, std::string& text, bool) {
        // Both a blank and the text "0" count as no additional document; other content shows as
        // "Да". The comparison is made after trimming, so a padded zero is recognised too.
        const std::string v = TrimSpaces(f.AsString());
        text = W1251(!v.empty() && v != "0" ? "Да" : "Не");
    };
    Filter(
        s,
        [mod = &m](tdataset& ds) {
            // The engine setting is tested first and lets each row through. Otherwise a right is
            // shown only if its DATATYPE equals that of the current parcel; with no current parcel
            // that is an empty string, so just the rows with an empty DATATYPE remain.
            return Engine().ShowAllParcelOwners || Str(ds, "DATATYPE") == CurrentStr(mod->tNomKE, "DATATYPE");
        },
        true);
    const std::pair<const char*, const char*> sobst[] = {{"EGN", "ЕГН/БУЛСТАТ"},
                                                         {"Ime", "Име"},
                                                         {"VPRNAME", "Вид право"},
                                                         {"vidsname", "Вид собственост"},
                                                         {"DocName", "Вид на документа"},
                                                         {"NOMDOK", "Док. №"},
                                                         {"DATDOK", "Док. дата"},
                                                         {"IDPTEXT", "Ид. части"},
                                                         {"izime", "Издател"},
                                                         {"REGDATE", "Дата на рег."},
                                                         {"ENDDATE", "Дата прекр. на рег."},
                                                         {"ptypename", "начин на придобив. и тип на разпореждане"},
                                                         {"SROK", "Срок на правото"},
                                                         {"DOPDOC", "Доп. докум."}};
    for (const auto& [name, caption] : sobst)
        Caption(s, name, caption);
    Caption(s, "IDP1", "Идеална", false);
    Caption(s, "IDP2", "част", false);

    tdataset& b = m.tOtSgradi;
    common(b, "Ime", "IDP1", "IDP2");
    Filter(
        b,
        [mod = &m](tdataset& ds) {
            // A filled NOMAP means the right belongs to a separate object in the building and not
            // to the building as a whole. This test comes before the setting, so such rows stay
            // out even when all building owners are to be shown; tOtSO has its own columns for
            // them.
            if (!IsBlankStr(Str(ds, "NOMAP"))) return false;
            return Engine().ShowAllBuildingOwners || Str(ds, "DATATYPE") == CurrentStr(mod->tNomKESgradi, "DATATYPE");
        },
        false);
    const std::pair<const char*, const char*> sgr[] = {{"EGN", "ЕГН/БУЛСТАТ"},
                                                       {"Ime", "Име"},
                                                       {"vprname", "Вид на правото"},
                                                       {"DocName", "Вид на док."},
                                                       {"NOMDOK", "Номер на док."},
                                                       {"DATDOK", "Дата на док."},
                                                       {"IDPTEXT", "Ид. част"},
                                                       {"DOCAREA", "Площ по документ"},
                                                       {"PARCEL", "Парцел"},
                                                       {"vidsname", "Вид собств."},
                                                       {"REGDATE", "Дата на рег."},
                                                       {"ENDDATE", "Дата на прекр. на рег"},
                                                       {"ptypename", "Начин на придобив. и тип разпореждане"}};
    for (const auto& [name, caption] : sgr)
        Caption(b, name, caption);
    // std::pair turns both literals into const char*, so the elements have one type although the
    // texts differ in length, which the braced list needs in order to be looped over.
    for (const auto& [name, caption] : {std::pair{"IDP1", "Идеални"}, std::pair{"IDP2", "части"},
                                        std::pair{"VIDS", "Вид собств."}, std::pair{"SROK", "Срок на правото"}})
        Caption(b, name, caption, false);

    tdataset& so = m.tOtSO;
    common(so, "persname", "API1", "API2");
    const std::pair<const char*, const char*> oso[] = {{"EGN", "ЕГН/БУЛСТАТ"},
                                                       {"persname", "Име"},
                                                       {"vprname", "Вид на правото"},
                                                       {"docname", "Вид документ"},
                                                       {"NOMDOK", "Номер на док."},
                                                       {"DATDOK", "Дата на док."},
                                                       {"NOMAP", "Номер на СО в сгр."},
                                                       {"TOM", "ТОМ на док."},
                                                       {"DELO", "Дело на док"},
                                                       {"NOMZAV", "№  на нот зав."},
                                                       {"DATZAV", "Дата на зав."},
                                                       {"IDPTEXT", "Ид. части"},
                                                       {"DOCAREA", "Площ по документ"},
                                                       {"Vidsname", "Вид собственост"},
                                                       {"REGDATE", "Дата на рег."},
                                                       {"ENDDATE", "Дата на прекр. на рег."},
                                                       {"ptypename", "Начин на придобив. и тип на разпореждане"}};
    for (const auto& [name, caption] : oso)
        Caption(so, name, caption);
    for (const auto& [name, caption] : {std::pair{"REG", "Регистър на док."},
                                        std::pair{"NOTZAV", "Нот. заверка на док"}, std::pair{"API1", "Идеална част"},
                                        std::pair{"API2", "на собств. на СО"}, std::pair{"SROK", "Срок на правото"}})
        Caption(so, name, caption, false);

    tdataset& og = m.tIMOGR;
    Nom(og, "OGR", "VIDOGR", &tcadnomenclature::restrictions, "ogrfull");
    Nom(og, "docname", "VIDDOK", &tcadnomenclature::documentKinds);
    Nom(og, "docname1", "VIDDOK1", &tcadnomenclature::documentKinds);
    Look(og, "izname", "IZ", m.tNomIz, "COD", "IME");
    Look(og, "izname1", "IZ1", m.tNomIz, "COD", "IME");
    // Both restrictions and history columns use the blank form for zero, so a row that names no
    // property shows an empty cell.
    Field(og, "NOMKE").OnGetText = CadIdText(true);
    const std::pair<const char*, const char*> ogr[] = {{"VIDOGR", "Вид огр."},
                                                       {"OGR", "Ограничение"},
                                                       {"docname", "Вид документ"},
                                                       {"NOMDOK", "Номер на документ"},
                                                       {"DATDOK", "Дата на документ"},
                                                       {"izname", "Издател"},
                                                       {"docname1", "Вид на документ за отмяна"},
                                                       {"NOMDOK1", "Номер на документ за отмяна "},
                                                       {"DATDOK1", "Дата на док. за отмяна"},
                                                       {"izname1", "Издател"},
                                                       {"DATATYPE", "Тип на даннита"},
                                                       {"REGDATE", "Дата на регистр."},
                                                       {"ENDDATE", "Дата на прекр. на рег."}};
    for (const auto& [name, caption] : ogr)
        Caption(og, name, caption);
}

void tsetup::Buildings() {
    tdataset& kes = m.tNomKESgradi;
    Look(kes, "ulime", "NOMUL", m.tNomUl, "NOMUL", "ulime");
    Look(kes, "ULNAME", "NOMUL", m.tNomUl, "NOMUL", "ulime1");
    Nom(kes, "VSNAME", "VS", &tcadnomenclature::propertyKinds);
    Nom(kes, "TYPNAME", "TYP", &tcadnomenclature::buildingKinds);
    tdataset& sg = m.tSgradi;
    Nom(sg, "CONSTNAME", "CONST", &tcadnomenclature::constructions);
    Nom(sg, "FUNCPNAME", "FUNCP", &tcadnomenclature::functions);
    Nom(sg, "FUNCPNEWNAME", "FUNCPNEW", &tcadnomenclature::functionsNew);
    // The pointers are used without a check because the six fields were added just above. Renaming
    // one of them there needs the same change in this list, or a null pointer is followed.
    for (tfield* f : {kes.FindField("ULNAME"), kes.FindField("VSNAME"), kes.FindField("TYPNAME"),
                      sg.FindField("CONSTNAME"), sg.FindField("FUNCPNAME"), sg.FindField("FUNCPNEWNAME")})
        f->SetVisible(false);
    Calc(kes, "SgrNomer", ftInteger, 4);
    Calc(kes, "ImNomer");
    Calc(kes, "fulladress", ftString, 120);
    kes.OnCalcFields = [](tdataset& ds) {
        const int64_t n = Big(ds, "NOMKE");
        Put(ds, "SgrNomer", static_cast<double>(CadIdSgrada(n)));
        // The parcel's identifier is built from the building's number by setting the building part
        // to 0, so 12034507 gives the identifier of 12034500. SgrNomer holds the part taken away,
        // here 7.
        Put(ds, "ImNomer", FormatCadId(0, false, MakeCadNumber(CadIdRajon(n), CadIdImot(n), 0)));
        const std::string nom = Str(ds, "NOM");
        Put(ds, "fulladress", IsBlankStr(nom) ? Str(ds, "ulime") : Str(ds, "ulime") + " No " + nom);
    };
    Filter(kes, BuildingRow, false);
    Field(kes, "NOMKE").OnGetText = CadIdText(false);
    Field(kes, "VS").OnSetText = PaddedText(2, true);
    Dates(kes, {"REGDATE"});

    tdataset& q = m.qIMSGR;
    Nom(q, "typname", "TYP", &tcadnomenclature::buildingKinds);
    Look(q, "ulname", "NOMUL", m.tNomUl, "NOMUL", "ulime");
    Nom(q, "vsname", "VS", &tcadnomenclature::propertyKinds);
    Nom(q, "funcpname", "FUNCP", &tcadnomenclature::functions);
    Nom(q, "funcpnewname", "FUNCPNEW", &tcadnomenclature::functionsNew);
    Nom(q, "constname", "CONST", &tcadnomenclature::constructions);
    Calc(q, "nomsgr", ftInteger, 4);
    Calc(q, "fulladdress", ftString, 120);
    q.OnCalcFields = [](tdataset& ds) {
        // The number comes from the NOMKE column of whatever statement the window has set. A
        // statement without that column leads to 0 here, and to an empty text for REG below.
        Put(ds, "nomsgr", static_cast<double>(CadIdSgrada(Big(ds, "NOMKE"))));
        const std::string nom = Str(ds, "NOM");
        Put(ds, "fulladdress", IsBlankStr(nom) ? Str(ds, "ulname") : Str(ds, "ulname") + " No " + nom);
    };
    Field(q, "REG").OnGetText = [](const tfield& f, std::string& text, bool) {
        // NOMKE is tested so that a row without a building shows nothing; a plain false would
        // otherwise read as "Извън", that is, as a building outside regulation.
        text = Big(f.DataSet(), "NOMKE") != 0 ? W1251(f.AsBoolean() ? "В" : "Извън") : std::string();
    };
    const std::pair<const char*, const char*> sgr[] = {{"nomsgr", "№ на сграда"},
                                                       {"typname", "Тип"},
                                                       {"fulladdress", "Адрес"},
                                                       {"vsname", "Вид собственост"},
                                                       {"funcpname", "Функционално предназначение"},
                                                       {"funcpnewname", "Ново предназначение"},
                                                       {"constname", "Конструкция"},
                                                       {"PLOST", "Площ"},
                                                       {"REG", "В регулация"},
                                                       {"ETAJ", "Брой етажи"},
                                                       {"OLDNOM", "Стар номер"}};
    for (const auto& [name, caption] : sgr)
        Caption(q, name, caption);
    Caption(q, "ulname", "Име на улица", false);

    tdataset& ap = m.qSgrAP;
    Nom(ap, "VIDSNAME", "VIDS", &tcadnomenclature::propertyKinds);
    Nom(ap, "funcpnewname", "FUNCPNEW", &tcadnomenclature::functionsNew);
    const std::pair<const char*, const char*> aps[] = {
        {"NOMAP", "Номер на СО"},    {"NOMERAP", "Номер на ап."},        {"ETAJ", "Етаж"},
        {"VIDSNAME", "Вид собств."}, {"funcpnewname", "Предназначение"}, {"PLOST", "Площ"}};
    for (const auto& [name, caption] : aps)
        Caption(ap, name, caption);
    Caption(ap, "FUNCPNEW", "Ново предназначение", false);

    // The block comes from tSgradi through the building number, since the query's own rows are
    // found by NOMKE; tSgradi must be open for it to show.
    Look(m.qAllSoAddr, "sgblok", "NOMKE", m.tSgradi, "NOMKE", "BLOK");
}

void tsetup::Histories() {
    const auto historyType = [](const tfield& f, std::string& text, bool) {
        const int32_t t = f.AsInteger();
        text = t == 1 ? W1251("обединение") : t == 2 ? W1251("разделяне") : std::string();
    };
    tdataset& hn = m.thisnew;
    Calc(hn, "cadid1");
    Calc(hn, "cadid2");
    hn.OnCalcFields = [](tdataset& ds) {
        for (const auto& [name, imot, nomap] :
             {std::tuple{"cadid1", "IMOT1", "NOMAP1"}, std::tuple{"cadid2", "IMOT2", "NOMAP2"}}) {
            const int64_t n = Big(ds, imot);
            // A zero means that this side of the change names no property, so its identifier stays
            // unset while the other side is still worked out.
            if (n == 0) continue;
            const std::string ap = Str(ds, nomap);
            // The number of the separate object is stored as text and may have a letter after it,
            // so only its leading digits are taken: "12а" gives 12. A blank gives 0, meaning the
            // property itself and no object in it.
            const int32_t object = IsBlankStr(ap) ? 0 : static_cast<int32_t>(LeadingInt(ap));
            Put(ds, name, FormatCadIdStr(std::to_string(n), object, true));
        }
    };
    Field(hn, "IMOT2").OnGetText = CadIdText(true);
    Field(hn, "TYP").OnGetText = historyType;
    Caption(hn, "IMOT2", "Имот", false);
    Caption(hn, "cadid2", "Имот");
    Caption(hn, "TYP", "Чрез");
    Caption(hn, "REGDATE", "Дата на промяна");

    tdataset& ho = m.tHisold;
    Calc(ho, "alldata", ftString, 250);
    ho.OnCalcFields = [mod = &m](tdataset& ds) {
        ttable& rights = mod->tOTDelbaNew;
        // The owners come from a second dataset, which may be closed while the history is open;
        // the text is then set to empty instead of searching it.
        if (!rights.Active()) {
            Put(ds, "alldata", std::string());
            return;
        }
        const int64_t key = Big(ds, "IMOT1");
        std::string text;
        rights.First();
        // The search moves the cursor of tOTDelbaNew, so other code must not count on its position
        // after a row of tHisold has been calculated. A failed search is treated like one that
        // found nothing.
        Result<bool> found = rights.FindKey({static_cast<double>(key)});
        if (found.ok() && found.value()) {
            // FindKey stops on the first row of the property, and the loop goes on until the
            // number changes or the table ends. This works only while the active index keeps rows
            // of one NOMKE next to each other; in another order owners would be left out.
            for (; !rights.Eof() && Big(rights, "NOMKE") == key; rights.Next()) {
                const tfield* datdok = rights.FindField("DATDOK");
                const std::optional<DbfDate> date = datdok ? datdok->AsDate() : std::nullopt;
                text += " " + W1251("ЕГН:") + Str(rights, "EGN") + W1251(" ИМЕ:") + Str(rights, "IME") +
                        W1251(" Номер на док: ") + Str(rights, "NOMDOK") + W1251(" Дата на док: ") +
                        (date ? ShownDate(*date) : std::string());
            }
        }
        Put(ds, "alldata", text);
    };
    Field(ho, "IMOT1").OnGetText = CadIdText(true);
    Field(ho, "TYP").OnGetText = historyType;
    Caption(ho, "IMOT1", "Проектен имот");
    Caption(ho, "TYP", "Начин на възникване");
    Caption(ho, "REGDATE", "Дата");
    Caption(ho, "alldata", "Проектна собственост");
}

void tsetup::Others() {
    tdataset& pm = m.tPridavMest;
    Calc(pm, "KW", ftInteger, 6);
    Calc(pm, "ParcelNom", ftInteger, 4);
    pm.OnCalcFields = [](tdataset& ds) {
        const int64_t parcel = Big(ds, "PARCEL");
        if (parcel == 0) return;
        // PARCEL packs the quarter and the parcel into one number. For 120503 the quarter is
        // 120503 / 10000 = 12, and the parcel is 503 / 100 = 5, which Roman shows as V; the last
        // two digits are not used. A zero has returned above, leaving both fields unset.
        Put(ds, "KW", static_cast<double>(parcel / 10000));
        Put(ds, "ParcelNom", static_cast<double>((parcel % 10000) / 100));
    };
    Field(pm, "ParcelNom").OnGetText = Roman();
    Field(pm, "NOMKE").OnGetText = [](const tfield& f, std::string& text, bool) {
        const int64_t n = f.AsLargeInt();
        // Negative numbers are blank here as well as zero, which is why this is not
        // CadIdText(true), where only zero is blank.
        text = n > 0 ? FormatCadId(0, false, n) : std::string();
    };
    Field(pm, "URED").OnGetText = [](const tfield& f, std::string& text, bool) {
        // "Не" is shown only if a parcel is named. Without one there is nothing to settle, so a
        // false flag gives an empty cell.
        if (f.AsBoolean())
            text = W1251("Да");
        else
            text = IsBlankStr(Str(f.DataSet(), "PARCEL")) ? std::string() : W1251("Не");
    };
    Dates(pm, {"DATDOK"});
    const std::pair<const char*, const char*> pms[] = {{"PRNOMER", "Номер"},      {"NOMKE", "Номер на имот"},
                                                       {"URED", "Уредено"},       {"NOMDOK", "Номер на док."},
                                                       {"DATDOK", "Дата на док"}, {"PLOST", "Площ кв. м"}};
    for (const auto& [name, caption] : pms)
        Caption(pm, name, caption);

    tdataset& pr = m.tPridavaemiM;
    tfield& nomke = Field(pr, "NOMKE");
    nomke.OnGetText = CadIdText(false);
    nomke.OnSetText = [](tfield& f, std::string_view text) -> Status {
        int32_t object = 0;
        // A blank entry stores 0, which CadIdText(false) then formats like other numbers. The
        // second result of ParseCadId goes into `object` and is dropped, because this field takes
        // just the number.
        return f.SetValue(static_cast<double>(IsBlankStr(text) ? 0 : ParseCadId(text, object)));
    };
    Dates(pr, {"DATDOK"});
}

} // namespace

void SetupCadDataFields(T_dmCadData& module) {
    // nomFields_ is private and this function is the module's friend, while tsetup is not. The
    // lambda written here has the access and passes it on, so the set-up class can register fields
    // without reaching into the module.
    tsetup s(module, [&module](tfield& field, NomList list, const char* nameField) {
        // The address of the field is kept for SetNomenclature, so a field made through Nom must
        // stay in place for as long as the module lives.
        module.nomFields_.push_back({&field, list, nameField});
    });
    // Views whose fields others look up come first.
    s.Streets();
    // The order matters for calculated results: Persons looks up ulime made by Streets, Parcels
    // looks up nomdat and ulime1, and Rights looks up persname1 made by Persons. If a user of such
    // a field ran first, Look would create a data field under that name before the calculated one
    // existed.
    s.Persons();
    s.Parcels();
    s.Rights();
    s.Buildings();
    s.Histories();
    s.Others();
}

} // namespace qm
