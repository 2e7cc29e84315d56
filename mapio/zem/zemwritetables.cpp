// The table blocks of the ZEM writer: PODOTDELI in every version, SECTIONS, PODOTDELI1,
// WOODTYPE and COMPOSITE from version 2.10. Rows come from the enterprise's tables; a
// sub-compartment without a row is written with the cleared values, one whose row another
// program deleted is not written at all (RowGone).
#include "core/codepage.h"
#include "core/feedback.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/zemrequired.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/tables/dbfields.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemtext.h"
#include "mapio/zem/zemwriterimpl.h"
#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbreport.h"

#include <set>
#include <utility>
#include <vector>

namespace qm::zem {

namespace {

// A D line: "D " and the values separated by commas.
class tdline {
public:
    // Puts the comma before every value but the first, so 12, 3 and T give "D 12,3,T". Nothing is
    // escaped here: a text holding a comma must have gone through Mended before it arrives, or the
    // reader would count one field too many.
    tdline& operator<<(std::string_view value) {
        if (!first_) line_ += ',';
        line_ += value;
        first_ = false;
        return *this;
    }
    const std::string& Text() const { return line_; }

private:
    std::string line_ = "D ";
    // A flag is needed because the line starts as "D " and so is not empty before the first value.
    bool first_ = true;
};

std::string Bool(bool value) {
    return value ? "T" : "F";
}

// The count and the first names of a list for a message: "(22): 1/2, 1/3, ... и още 2".
std::string NamedList(const std::vector<std::string>& names) {
    // Caps the message at 20 names while the count in brackets stays the full one: 22 names give
    // "(22): ", the first 20 and then "и още 2". With exactly 20 no tail is added.
    constexpr size_t kNamed = 20;
    std::string text = "(" + std::to_string(names.size()) + "): ";
    for (size_t i = 0; i < names.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamed) text += W1251(" и още ") + std::to_string(names.size() - kNamed);
    return text;
}

} // namespace

// For values that come from the tables in Windows-1251. A name taken from the map is already in
// the DOS code page and must go through Mended directly, otherwise it would be converted twice.
std::string tcadfile::TableText(std::string_view ansi, std::string_view field) {
    return Mended(AnsiToOemStr(ansi), field);
}

// Replaces each comma by one ';', so the text keeps its length and the field width still fits:
// "a,b" becomes "a;b".
std::string tcadfile::Mended(std::string text, std::string_view field) {
    if (text.find(',') == std::string::npos) return text;
    ReplaceChar(text, ',', ';');
    // The set lives as long as the export and is keyed by the field name alone, so SCHEMEL, which
    // occurs in both PODOTDELI1 and COMPOSITE, is warned about once for the two tables together.
    if (commaFields_.insert(std::string(field)).second)
        Warn(W1251("Запетая в стойност на поле ") + std::string(field) + W1251(" е заменена с ';'"));
    return text;
}

// The table blocks take the name for their rows from here, so one sub-compartment is spelled alike
// in all of them. Lookups in the enterprise's tables use the contour's own name instead, since a
// mended one would no longer match its row.
std::string tcadfile::PodName(const tcontour& contour) {
    return Mended(TrimSpaces(contour.Name), "PODOTDEL");
}

std::string tcadfile::Dl() {
    return QuotedW(TableText(gs_->code, "DL"), 4);
}

// Opens a table block with an empty line, the table line and the field definitions for this
// version. The D lines that follow carry values without names, so their order and number must
// match what TableFields gives for the same kind and version. The caller closes the block with
// END_TABLE.
void tcadfile::TableStart(int kind) {
    Eol();
    Line(TableLine(kind));
    for (const tzemfielddef& field : TableFields(kind, version_))
        Line(field.fline);
}

// Needs rows_ filled and the contour numbers assigned, as the blocks are built from both. After a
// stop request the remaining blocks are skipped; the block under way is left without its
// END_TABLE, which does no harm because a stopped run yields no file.
void tcadfile::Tables() {
    Podotdeli();
    if (version_ >= Version210) {
        for (void (tcadfile::*table)() :
             {&tcadfile::Sections, &tcadfile::Podotdeli1, &tcadfile::Woodtype, &tcadfile::Composite}) {
            if (!stopped_) (this->*table)();
        }
    }
    if (!stopped_) RowsWithoutContour();
}

void tcadfile::RowsWithoutContour() {
    tpodbfile* po = gs_->po.get();
    if (!po || !po->CheckOpen()) return;
    // Every row of the tables is written for a contour of the map (its IDENT): a row
    // without one has nothing to stand for in the file and is left out.
    std::set<std::pair<std::string, std::string>> drawn; // MIK, trimmed
    // Collects every contour, linear ones and those left out by RowGone included, so a stand drawn
    // in any form is not reported here as missing from the map.
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        const totdel* otdel = doc_.Otdels->At(i);
        for (const tcontour* contour = otdel->Pods; contour; contour = contour->Next)
            drawn.emplace(TrimSpaces(otdel->Number), TrimSpaces(contour->Name));
    }
    DbfTable& t = po->Table();
    const int fOtdel = BindField(t, "OTDEL"), fPod = BindField(t, "POD");
    std::vector<std::string> left;
    for (t.First(); t.HasRecord() && !t.Eof(); t.Next()) {
        const std::string otdel = TrimSpaces(FieldStr(t, fOtdel)), pod = TrimSpaces(FieldStr(t, fPod));
        // The table holds the names in Windows-1251 and the map in MIK, so the row's names are
        // converted for the comparison. The message keeps the unconverted ones, as warnings are
        // Windows-1251.
        if (!drawn.count({AnsiToOemStr(otdel), AnsiToOemStr(pod)})) left.push_back(otdel + "/" + pod);
    }
    if (left.empty()) return;
    Warn(W1251("Подотдели с данни в таблиците, но без контур на картата, не са записани във файла ") + NamedList(left) +
         ".");
}

// Besides answering, it records the stand for the message of TablesText, so a call has a lasting
// effect. Without a sub-compartment table no row can have been deleted and the contour stays in.
bool tcadfile::RowGone(const totdel& otdel, const tcontour& contour) {
    tpodbfile* po = gs_->po.get();
    if (!po || !po->PodRemovedByOther(otdel.Number, contour.Name, true)) return false;
    // Noted for every contour, before the check for a repeated stand below: a stand of three
    // contours gives three entries here but one name in the message.
    gone_.insert(&contour);
    const std::string stand = OemToAnsiStr(TrimSpaces(otdel.Number)) + "/" + OemToAnsiStr(TrimSpaces(contour.Name));
    // Compares with the last name only, which suffices for contours of one stand that are asked
    // about one after another.
    if (goneStands_.empty() || goneStands_.back() != stand) {
        goneStands_.push_back(stand);
        // Keeps the exact text the area pass reports for such a stand; TablesText recognises the
        // repeated report by comparing these strings, so both must come from AreaRowGone.
        goneRefusals_.insert(tpodbfile::AreaRowGone(otdel.Number, contour.Name).message());
    }
    return true;
}

std::string tcadfile::TablesText() const {
    std::string text;
    if (!goneStands_.empty())
        text = W1251("Подотдели, чиито редове друга програма е изтрила, не са записани във файла и площите им не са "
                     "записани в таблицата ") +
               NamedList(goneStands_) + ".";
    // The areas of those stands were refused for the same reason: said once, above.
    std::vector<std::string> others;
    // Drops the reports already covered by the sentence about deleted rows. What remains concerns
    // other stands or other failures and follows on a line of its own.
    for (const std::string& report : areaReports_)
        if (!goneRefusals_.count(report)) others.push_back(report);
    if (!others.empty()) text += (text.empty() ? "" : "\n") + DbReportsText(others);
    return text;
}

// Has to run before the document is touched, because its text becomes the refusal that promises an
// unchanged document. It only reads.
std::string tcadfile::StandsWithoutTerritory() {
    tpodbfile* po = gs_->po.get();
    if (!po || !po->CheckOpen()) return {};
    std::set<std::pair<std::string, std::string>> seen; // MIK
    std::vector<std::string> stands;
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        const totdel* otdel = doc_.Otdels->At(i);
        for (const tcontour* contour = otdel->Pods; contour; contour = contour->Next) {
            // Linear contours are not written as C records and are passed over before the name is
            // noted, so a stand whose first contour is linear is still checked through its next
            // one. Further contours of a checked stand are skipped, which names it once.
            if (contour->Linear || !seen.emplace(otdel->Number, contour->Name).second) continue;
            // A stand without rows, or without a territory (0), has no territory to lose: it
            // goes out as 00000, which the import reads as no territory.
            tpodrec pod;
            if (!po->FindPod(otdel->Number, contour->Name, true, pod) || pod.zeml == 0) continue;
            std::string eknm, name;
            // A project without a territory table counts as lacking the territory. For example,
            // stand 30/и with territory 7 and no row 7 is listed as "30/и (землище 7)".
            if (gs_->ze && gs_->ze->GetZeml(pod.zeml, eknm, name)) continue;
            stands.push_back(OemToAnsiStr(TrimSpaces(otdel->Number)) + "/" + OemToAnsiStr(TrimSpaces(contour->Name)) +
                             W1251(" (землище ") + std::to_string(pod.zeml) + ")");
        }
    }
    if (stands.empty()) return {};
    return W1251("Файлът не е записан: землищата на подотдели липсват в таблицата на землищата ") + NamedList(stands) +
           W1251(". Задайте им землище и запишете отново.");
}

void tcadfile::Podotdeli() {
    Progress(W1251("Table ") + W1251("Подотдели"), int32_t(rows_.size()));
    TableStart(TablePodotdeli);
    const std::string dl = Dl();
    // One row per contour, unlike PODOTDELI1, WOODTYPE and COMPOSITE: the row is tied to its
    // contour by CadId, so a sub-compartment of two contours appears twice with the same table
    // values.
    for (const tcontourrow& row : rows_) {
        if (!Step()) return;
        tpodrec pod;
        gs_->GetPod(row.Otdel->Number, row.Contour->Name, true, pod);
        const int32_t otdel = row.Otdel->NumberValue();
        tdline d;
        d << IntW(row.Contour->CadId, 8) << dl << IntW(otdel, 3) << QuotedW(PodName(*row.Contour), 6)
          << IntW(ZemTerritoryKind(otdel, row.Contour->Name, pod.vt), 1) << IntW(pod.vg, 1) << IntW(pod.vp, 2)
          << IntW(pod.pr1, 1) << IntW(pod.preds[0], 2) << IntW(pod.dv1, 3) << IntW(pod.w1, 3) << IntW(pod.h1, 3)
          << IntW(pod.d1, 3) << IntW(0, 3) << FixW(pod.larea, 8, 1);
        Line(d.Text());
    }
    Line("END_TABLE");
}

void tcadfile::Sections() {
    // This block follows the rows of its own table, not rows_. If the table is absent or cannot be
    // opened, the block is still written with its field definitions and no D lines.
    ttudbfile* tu = gs_->tu.get();
    const bool open = tu && tu->CheckOpen();
    Progress(W1251("Table ") + "sections", open ? int32_t(tu->Table().LiveCount()) : 0);
    TableStart(TableSections);
    if (open) {
        DbfTable& t = tu->Table();
        const int fTu = BindField(t, "TU"), fName = BindField(t, "NAME");
        const std::string dl = Dl();
        for (t.First(); t.HasRecord() && !t.Eof(); t.Next()) {
            if (!Step()) return;
            tdline d;
            d << dl << IntW(FieldInt(t, fTu), 4) << QuoteStr(TableText(TrimSpaces(FieldStr(t, fName)), "NAME"));
            Line(d.Text());
        }
    }
    Line("END_TABLE");
}

void tcadfile::Podotdeli1() {
    Progress(W1251("Table ") + W1251("Подотдели1"), int32_t(rows_.size()));
    TableStart(TablePodotdeli1);
    const std::string dl = Dl();
    const tcontourrow* previous = nullptr;
    for (const tcontourrow& row : rows_) {
        // Steps before the check for repeats, because the gauge's range counts contours, not the
        // rows written.
        if (!Step()) return;
        // A sub-compartment of several contours gives one row.
        if (previous && previous->Otdel->Number == row.Otdel->Number && previous->Contour->Name == row.Contour->Name)
            continue;
        // Only the last stand taken is remembered, so the contours of one sub-compartment must be
        // neighbours in rows_ to give a single row. The pointer stays valid as long as rows_ is
        // not changed during the loop.
        previous = &row;
        tpodrec pod;
        gs_->GetPod(row.Otdel->Number, row.Contour->Name, true, pod);
        torec o;
        // Cleared first, so a compartment without a row of its own goes out with the cleared
        // values.
        o.Clear(row.Otdel->Number);
        gs_->GetOtdel(row.Otdel->Number, o);
        // Starts at 0, which is what is written when there is no sub-compartment table to read the
        // year from.
        int32_t caryear = 0;
        if (gs_->po) (void)gs_->po->GetIntField(row.Otdel->Number, row.Contour->Name, true, "SECHGOD", caryear);
        // The territory's code into a local: the enterprise's own EKATTE stays as it is. A
        // row in a territory the project lacks has refused the export: only a stand without
        // a territory (no row, or 0) comes here without one.
        std::string eknm, name;
        if (!gs_->ze || !gs_->ze->GetZeml(pod.zeml, eknm, name)) {
            // The code is turned into a number and padded back to five digits below, so this text
            // comes out unchanged as 00000.
            eknm = "00000";
            // Warns once per territory number, naming the first stand met; later stands with the
            // same number get the same code silently.
            if (missingTerritories_.insert(pod.zeml).second)
                Warn(W1251("Землище ") + std::to_string(pod.zeml) + W1251(" липсва в таблицата на землищата (") +
                     OemToAnsiStr(TrimSpaces(row.Otdel->Number)) + "/" + OemToAnsiStr(TrimSpaces(row.Contour->Name)) +
                     W1251("); записан е ЕКАТТЕ 00000"));
        }
        const int32_t otdel = row.Otdel->NumberValue();
        tdline d;
        d << dl << IntW(otdel, 4) << QuotedW(PodName(*row.Contour), 6) << IntToStrZ(ValIntTrim(eknm), 5)
          << IntW(o.sl, 3) << IntW(o.tu, 2) << IntW(o.po, 1) << IntW(pod.secsect, 2) << IntW(pod.vs, 2)
          << IntW(pod.klas, 3) << IntW(pod.oblast, 2) << IntW(pod.podpoas, 2) << IntW(pod.wiso, 4) << IntW(pod.izl, 1)
          << IntW(pod.relef, 2) << IntW(pod.mestoraste, 3) << IntW(pod.naklon, 3) << IntW(pod.stroej, 1)
          << IntW(pod.status, 1) << IntW(pod.stalk, 2) << QuoteStr(TableText(pod.shema, "SCHEME"))
          << IntW(pod.pochva, 2) << IntW(pod.mehs, 1) << IntW(pod.kamen, 2) << IntW(pod.platnost, 1)
          << IntW(pod.depth, 2) << IntW(pod.wlajnost, 2) << IntW(pod.erozia, 2) << IntW(pod.erosion1, 2)
          << QuotedW(TableText(pod.explan1, "EXPLAN1"), 8) << IntW(pod.erosion2, 2)
          << QuotedW(TableText(pod.explan2, "EXPLAN2"), 8) << IntW(pod.osnskala, 2) << IntW(pod.bogat, 1)
          << IntW(pod.neleso, 2) << IntW(pod.sech, 2) << IntW(caryear, 4);
        for (int32_t sech : pod.sechs)
            d << QuoteStr(IntW(sech, 2));
        d << IntW(pod.nasoka, 2) << IntW(pod.pcp1, 2) << FixW(pod.pcparea1, 8, 2) << IntW(pod.pcp2, 2)
          << FixW(pod.pcparea2, 8, 2) << IntW(pod.merge, 2) << QuotedW(TableText(pod.shemal, "SCHEMEL"), 8)
          << IntW(pod.purpos, 2) << IntW(pod.pasha, 2);
        // Writes the first seven entries, three wide; PODOTDELI carries just the first of them,
        // two wide.
        for (size_t i = 0; i < 7; ++i)
            d << IntW(pod.preds[i], 3);
        // A comma always follows field 62, so a 2.10 row ends with one.
        std::string text = d.Text() + ",";
        // Appended to the finished text rather than through the D line, since the comma after
        // field 62 is already there and the operator would add a second one.
        if (version_ >= Version211)
            text += Bool(pod.naturah) + "," + Bool(pod.naturab) + "," + IntW(pod.mestoob, 3) + "," +
                    IntW(pod.zonanh, 5) + "," + IntW(pod.zonanb, 5);
        Line(text);
    }
    Line("END_TABLE");
}

void tcadfile::Woodtype() {
    Progress(W1251("Table ") + W1251("Дървесен вид"), int32_t(rows_.size()));
    TableStart(TableWoodtype);
    const std::string dl = Dl();
    const tcontourrow* previous = nullptr;
    for (const tcontourrow& row : rows_) {
        if (!Step()) return;
        if (previous && previous->Otdel->Number == row.Otdel->Number && previous->Contour->Name == row.Contour->Name)
            continue;
        previous = &row;
        // Without the species table the loop still runs on, so the gauge reaches its end and the
        // block is closed as an empty one.
        if (!gs_->dv) continue;
        // FindRow is given the sub-compartment name in Windows-1251, while GetPod above takes it
        // as the contour holds it.
        const std::string pod = OemToAnsiStr(row.Contour->Name);
        for (int32_t number = 1; number <= 11; ++number) {
            tdvrec r;
            // Row numbers are kept, not closed up: if row 2 is missing or its species is 0, the
            // file holds numbers 1 and 3. The record is declared inside the loop, so nothing
            // carries over from the number before.
            if (!gs_->dv->FindRow(row.Otdel->Number, pod, r, number) || r.dv <= 0) continue;
            tdline d;
            d << dl << IntW(row.Otdel->NumberValue(), 4) << QuotedW(PodName(*row.Contour), 6) << IntW(number, 2)
              << IntW(r.dv, 3) << IntW(r.et, 1) << IntW(r.u, 2) << IntW(r.pr, 1) << IntW(r.w, 3) << IntW(r.p, 3)
              << FixW(r.h, 4, 1) << IntW(r.b, 1) << IntW(r.d, 3) << FixW(r.hoard, 9, 0) << FixW(r.hoardh, 9, 0)
              << IntW(r.hoardm, 2) << FixW(r.hoardk, 9, 0) << FixW(r.usage, 9, 0) << FixW(r.usagek, 9, 0)
              << QuotedW(TableText(r.damrange, "DAMRANGE"), 5) << IntW(r.damage, 2);
            Line(d.Text());
        }
    }
    Line("END_TABLE");
}

void tcadfile::Composite() {
    Progress(W1251("Table ") + "Composite", int32_t(rows_.size()));
    TableStart(TableComposite);
    const std::string dl = Dl();
    const tcontourrow* previous = nullptr;
    for (const tcontourrow& row : rows_) {
        if (!Step()) return;
        if (previous && previous->Otdel->Number == row.Otdel->Number && previous->Contour->Name == row.Contour->Name)
            continue;
        previous = &row;
        if (!gs_->co) continue;
        const std::string pod = OemToAnsiStr(row.Contour->Name);
        // Works as in WOODTYPE, with up to five rows per sub-compartment, each under its own
        // number from the table.
        for (int32_t number = 1; number <= 5; ++number) {
            tcorec r;
            if (!gs_->co->FindRow(row.Otdel->Number, pod, r, number) || r.dv <= 0) continue;
            tdline d;
            d << dl << IntW(row.Otdel->NumberValue(), 4) << QuotedW(PodName(*row.Contour), 6) << IntW(number, 2)
              << IntW(r.dv, 3) << IntW(r.u, 2) << IntW(r.b, 3) << FixW(r.ar, 5, 1)
              << QuotedW(TableText(r.shemal, "SCHEMEL"), 8);
            Line(d.Text());
        }
    }
    Line("END_TABLE");
}

} // namespace qm::zem
