/*
 * Serves a forest map's questions about the inventory from the tables held by gs_, where an absent
 * table makes a lookup return false. Single rows are found by key with FindPod, whole tables are
 * walked by EachRow, and label values come through the rows kept in labelRows_. The two exchange
 * checks join tables in memory: a first pass fills a map under trimmed keys, and a second pass
 * over another table looks its rows up there. Generation and LookAtDisk cover one common set of
 * tables, so what is kept against the sum goes stale when one of those tables changes.
 */
#include "map/forest/gslinks.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/zemfields.h"
#include "db/checks/zemrequired.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbreport.h"

#include <cmath>
#include <map>

namespace qm {

namespace {

// The areas are written unguarded by the table object: a failure is shown here, as the
// table layer words it.
void Report(const Status& st) {
    // The failure ends here: the callers get no status back and carry on after the message.
    if (!st.ok()) DbReport("", st.message());
}

// Every row of an open table from the first, handing the current row to visit.
template <class Visit> bool EachRow(tdbfile* table, Visit&& visit) {
    // False means that the table could not be read; an open table without rows gives true and no
    // visits.
    if (!table || !table->CheckOpen()) return false;
    DbfTable& t = table->Table();
    // The walk uses the table's own cursor, so visit must not move it. Lookups in another table,
    // such as GetZeml during a pass over po, do not disturb it.
    for (t.First(); t.HasRecord() && !t.Eof(); t.Next())
        visit(t);
    return true;
}

// Hectares to the tenth as the exchange file writes them: the stored hundredths rounded
// half up, away from zero.
int64_t ExchangeTenths(double hectares) {
    // Going through whole hundredths first removes the binary noise of the product: 1.15 becomes
    // 115, then (115 + 5) / 10 gives 12 tenths. A negative value is rounded without its sign, so
    // -1.15 gives -12.
    const int64_t hundredths = std::llround(hectares * 100);
    return hundredths < 0 ? -((-hundredths + 5) / 10) : (hundredths + 5) / 10;
}

} // namespace

// Passes the area on without looking for the row first; UpdatePodArea is the variant that asks
// whether the row exists.
void tgspodtable::StorePodArea(std::string_view otdelNo, std::string_view podName, double area) {
    if (gs_.po) Report(gs_.po->SetArea(otdelNo, podName, area));
}

// Takes larea from the kept label rows, whereas StoredArea reads area from the table on each call.
// On false, hectares keeps the caller's value.
bool tgspodtable::ProjectArea(std::string_view otdelNo, std::string_view podName, double& hectares) {
    tpodlabelrow row;
    if (!gs_.po || !labelRows_.PodRow(*gs_.po, otdelNo, podName, row)) return false;
    hectares = row.larea;
    return true;
}

// A code made of blanks counts as no enterprise.
bool tgspodtable::HasEnterprise() {
    return !TrimSpaces(gs_.code).empty();
}

bool tgspodtable::StoredArea(std::string_view otdelNo, std::string_view podName, double& area) {
    tpodrec rec;
    if (!gs_.po || !gs_.po->FindPod(otdelNo, podName, true, rec)) return false;
    area = rec.area;
    return true;
}

// True tells that the row was found, not that the area was written: a refused write is only shown
// by Report.
bool tgspodtable::UpdatePodArea(std::string_view otdelNo, std::string_view podName, double area) {
    tpodrec rec;
    if (!gs_.po || !gs_.po->FindPod(otdelNo, podName, true, rec)) return false;
    Report(gs_.po->SetArea(otdelNo, podName, area));
    return true;
}

bool tgspodtable::CutOrigin(std::string_view otdelNo, std::string_view podName, std::string& otdelOut,
                            std::string& podOut) {
    tpodrec rec;
    if (!gs_.po || !gs_.po->FindPod(otdelNo, podName, true, rec)) return false;
    otdelOut = rec.otdelout;
    podOut = rec.podout;
    return true;
}

void tgspodtable::SetCutOrigin(std::string_view otdelNo, std::string_view podName, std::string_view otdelOut,
                               std::string_view podOut) {
    if (!gs_.po) return;
    tpodrec rec;
    // Cleared for the key when absent; a row another program removed is not made again (the
    // refusal of its area, which follows, says so).
    if (!gs_.po->FindPod(otdelNo, podName, true, rec) && gs_.po->PodRemovedByOther(otdelNo, podName, true)) return;
    // PutPod receives the whole record, so it is filled by FindPod first and only the two origin
    // fields are replaced.
    rec.otdelout = otdelOut;
    rec.podout = podOut;
    gs_.po->PutPod(otdelNo, podName, true, rec);
}

bool tgspodtable::PodRowRemoved(std::string_view otdelNo, std::string_view podName) {
    return gs_.po && gs_.po->PodRemovedByOther(otdelNo, podName, true);
}

bool tgspodtable::OtdelRowRemoved(std::string_view otdelNo) {
    return gs_.O && gs_.O->OtdelRemovedByOther(otdelNo);
}

// Rows are appended to what the caller passed in, and the keys are handed over without the
// trimming that the exchange checks apply.
bool tgspodtable::ReadPodKeys(std::vector<std::pair<std::string, std::string>>& rows) {
    return EachRow(gs_.po.get(), [&](const DbfTable& t) {
        rows.emplace_back(FieldStr(t, BindField(t, "OTDEL")), FieldStr(t, BindField(t, "POD")));
    });
}

bool tgspodtable::PodInt(std::string_view otdelNo, std::string_view podName, std::string_view column, int32_t& value) {
    tpodrec rec;
    if (!gs_.po || !gs_.po->FindPod(otdelNo, podName, true, rec)) return false;
    // The find leaves the table on the row.
    const DbfTable& t = gs_.po->Table();
    // A column the table lacks gives a negative index; the answer is then false and value stays
    // untouched.
    const int field = BindField(t, column);
    if (field < 0) return false;
    // Logical columns are answered as 1 or 0, so the caller can treat them like the numeric ones.
    value = t.Field(field).kind == DbfKind::Logical ? (FieldBool(t, field) ? 1 : 0) : FieldInt(t, field);
    return true;
}

bool tgspodtable::OtdelInt(std::string_view otdelNo, std::string_view column, int32_t& value) {
    if (!gs_.O) return false;
    torec rec;
    rec.Clear(otdelNo);
    // The answer of FindOtdel is not tested: the record has been prepared by Clear, so a
    // compartment that is not found still gets a value and true for a known column.
    gs_.O->FindOtdel(otdelNo, rec);
    // Column names match in either case; a name outside the five below gives false.
    const std::string name = AnsiLowerCase(column);
    if (name == "tu")
        value = rec.tu;
    else if (name == "po")
        value = rec.po;
    else if (name == "sl")
        value = rec.sl;
    else if (name == "vo")
        value = rec.vo;
    else if (name == "vt")
        value = rec.vt;
    else
        return false;
    return true;
}

bool tgspodtable::PodStock(std::string_view otdelNo, std::string_view podName, double& stock) {
    if (!gs_.dv) return false;
    // The list belongs to this call and is freed on return. An empty one leaves the stock at 0 and
    // still gives true.
    const std::unique_ptr<tdvlist> list = gs_.dv->GetList(otdelNo, podName);
    stock = 0;
    for (tbaseobject* item : list->Items())
        stock += static_cast<tdvrec*>(item)->hoardh;
    return true;
}

namespace {

// The tables a drawing of the map reads: the labels' rows and species, the thematic maps'
// compartments and land territories.
template <class Visit> void EachDrawnTable(tgs& gs, Visit&& visit) {
    // The casts to the common base let different table types share one list, and a table the data
    // set lacks is passed over. The composition and photo tables are not in it, so a drawing that
    // came to depend on them would need them added here.
    for (const tdbfile* table : {static_cast<const tdbfile*>(gs.po.get()), static_cast<const tdbfile*>(gs.dv.get()),
                                 static_cast<const tdbfile*>(gs.O.get()), static_cast<const tdbfile*>(gs.ze.get())})
        if (table) visit(*table);
}

} // namespace

uint64_t tgspodtable::Generation() {
    // Generations only grow: the sum moves whenever one of them does.
    uint64_t sum = 0;
    // For example, generations 4, 7, 2 and 1 give 14; when the second moves to 8 the sum is 15,
    // and rows kept under 14 are known to be old.
    EachDrawnTable(gs_, [&](const tdbfile& table) { sum += table.Generation(); });
    return sum;
}

void tgspodtable::LookAtDisk() {
    EachDrawnTable(gs_, [](const tdbfile& table) { table.LookAtDisk(); });
}

bool tgspodtable::ZemlNames(std::vector<std::pair<int32_t, std::string>>& rows) {
    return EachRow(gs_.ze.get(), [&](const DbfTable& t) {
        rows.emplace_back(FieldInt(t, BindField(t, "ZEML")), FieldStr(t, BindField(t, "NAME")));
    });
}

bool tgspodtable::CompositionOverArea(std::vector<tcompositionexcess>& rows) {
    // Both passes trim the key texts, so padding cannot keep equal keys apart. With duplicate rows
    // the first one counts, because emplace leaves an existing key alone.
    std::map<std::pair<std::string, std::string>, double> podAreas;
    if (!EachRow(gs_.po.get(), [&](const DbfTable& t) {
            podAreas.emplace(
                std::pair(TrimSpaces(FieldStr(t, BindField(t, "OTDEL"))), TrimSpaces(FieldStr(t, BindField(t, "POD")))),
                FieldFloat(t, BindField(t, "LAREA")));
        }))
        return false;
    // The rows the exchange file carries: numbers 1 to 5 with a tree species.
    return EachRow(gs_.co.get(), [&](const DbfTable& t) {
        const int32_t number = FieldInt(t, BindField(t, "NUMBER"));
        // This return leaves only the visit; the pass goes on with the next row.
        if (number < 1 || number > 5 || FieldInt(t, BindField(t, "DV")) <= 0) return;
        tcompositionexcess row{FieldStr(t, BindField(t, "OTDEL")), FieldStr(t, BindField(t, "POD")), number,
                               FieldFloat(t, BindField(t, "AR"))};
        const auto pod = podAreas.find({TrimSpaces(row.Otdel), TrimSpaces(row.Pod)});
        // Both areas are compared in exchange tenths: 1.24 over 1.21 is 12 against 12 and passes,
        // while 1.25 over 1.24 is 13 against 12 and is reported. A composition row without its
        // sub-compartment is not reported.
        if (pod != podAreas.end() && ExchangeTenths(row.Area) > ExchangeTenths(pod->second))
            rows.push_back(std::move(row));
    });
}

bool tgspodtable::MissingExchangeValues(std::vector<tmissingvalue>& rows) {
    constexpr int32_t kPodotdeli = 3, kPodotdeli1 = 4;
    std::map<std::string, int32_t> sections; // the compartment's forest unit, by trimmed key
    // The result of this pass is ignored: without the compartment table the map stays empty and
    // SECTION is tested as 0. With duplicate keys the last row counts.
    EachRow(gs_.O.get(), [&](const DbfTable& t) {
        sections[TrimSpaces(FieldStr(t, BindField(t, "OTDEL")))] = FieldInt(t, BindField(t, "TU"));
    });
    // The values as the writer puts them into the file's fields, in the fields' order.
    return EachRow(gs_.po.get(), [&](const DbfTable& t) {
        const std::string otdel = FieldStr(t, BindField(t, "OTDEL")), pod = FieldStr(t, BindField(t, "POD"));
        const int32_t vp = FieldInt(t, BindField(t, "VP"));
        const auto section = sections.find(TrimSpaces(otdel));
        // Keyed by table number and field index, the form in which ZemRequiredFields names its
        // fields below. PRED1 stands under two keys because both tables take their value from it.
        const std::map<std::pair<int32_t, int32_t>, int64_t> values = {
            {{kPodotdeli, ZemFieldIndex(kPodotdeli, "VT")},
             ZemTerritoryKind(ValIntTrim(otdel), pod, FieldInt(t, BindField(t, "VT")))},
            {{kPodotdeli, ZemFieldIndex(kPodotdeli, "VIDGORA")}, FieldInt(t, BindField(t, "VG"))},
            {{kPodotdeli, ZemFieldIndex(kPodotdeli, "VIDPOD")}, vp},
            {{kPodotdeli, ZemFieldIndex(kPodotdeli, "PREDNA")}, FieldInt(t, BindField(t, "PRED1"))},
            {{kPodotdeli1, ZemFieldIndex(kPodotdeli1, "SECTION")}, section == sections.end() ? 0 : section->second},
            {{kPodotdeli1, ZemFieldIndex(kPodotdeli1, "SOBST")}, FieldInt(t, BindField(t, "VS"))},
            {{kPodotdeli1, ZemFieldIndex(kPodotdeli1, "PURPOSE1")}, FieldInt(t, BindField(t, "PRED1"))}};
        // The name and EKATTE as the writer puts them: a territory the project lacks as 0.
        if (ZemPodNotCyrillic(TrimSpaces(pod))) rows.push_back({otdel, pod, kPodotdeli, 0, 223});
        std::string eknm, name;
        // Clearing on a failed lookup sends a missing territory the same way through ValIntTrim as
        // one with an empty code text.
        if (!gs_.ze || !gs_.ze->GetZeml(FieldInt(t, BindField(t, "ZEML")), eknm, name)) eknm.clear();
        const std::string code = ZemEkatteCode(ValIntTrim(eknm));
        // An empty code skips the name lookup and is tested with an empty name.
        if (ZemEkatteUnknown(code.empty() ? std::string() : GetZemlName(code), TrimSpaces(pod)))
            rows.push_back({otdel, pod, kPodotdeli1, 0, 220});
        for (const int32_t table : {kPodotdeli, kPodotdeli1})
            for (const int field : ZemRequiredFields(table)) {
                // A required field that has no entry in values is passed over, so a newly required
                // field needs its value added above to be checked.
                const auto value = values.find({table, field});
                if (value != values.end() && ZemValueMissing(table, field, value->second, pod, vp))
                    rows.push_back({otdel, pod, table, field, 221});
            }
    });
}

} // namespace qm
