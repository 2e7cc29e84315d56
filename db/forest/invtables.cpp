/*
 * Reads and writes the inventory tables of a project through column maps that pair each column
 * name with a record field. A lookup normalises the keys, opens the table if needed, positions the
 * cursor and then reads the current row; a store does the same search, begins an edit or an append
 * by its result, and writes and posts the row. The cursor and the chosen index are state shared by
 * the methods of a table object, so a position holds only until its next search. Column numbers
 * are bound before a row is read or written.
 */
#include "db/forest/invtables.h"

#include "db/forest/keys.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"

#include <algorithm>
#include <array>

namespace qm {

// ---- field lists ---------------------------------------------------------------------------

namespace {

// The layout of a newly made po file, in column order. A width counts the decimal point too: XA at
// 6 with one decimal holds up to 9999.9, while AREA at 8 without decimals holds up to 99999999. A
// record value with more digits than its column cannot be stored as it is.
constexpr tcolumn kPoColumns[] = {
    {"OTDEL", 'C', 5},      {"POD", 'C', 8},         {"AREA", 'N', 8, 0},    {"XA", 'N', 6, 1},
    {"NTL", 'N', 2, 0},     {"TU", 'N', 2, 0},       {"ZEML", 'N', 3, 0},    {"VT", 'N', 2, 0},
    {"VG", 'N', 2, 0},      {"VP", 'N', 3, 0},       {"KLAS", 'N', 2, 0},    {"PRED1", 'N', 3, 0},
    {"PRED2", 'N', 3, 0},   {"PRED3", 'N', 3, 0},    {"PRED4", 'N', 3, 0},   {"PRED5", 'N', 3, 0},
    {"PRED6", 'N', 3, 0},   {"PRED7", 'N', 3, 0},    {"PRED8", 'N', 3, 0},   {"PRED9", 'N', 3, 0},
    {"PRED10", 'N', 3, 0},  {"OBLAST", 'N', 2, 0},   {"PODPOAS", 'N', 2, 0}, {"WISO", 'N', 4, 0},
    {"IZL", 'N', 2, 0},     {"RELEF", 'N', 2, 0},    {"NAKLON", 'N', 2, 0},  {"MESTORASTE", 'N', 3, 0},
    {"STROEJ", 'N', 3, 0},  {"STATUS", 'N', 2, 0},   {"POCHVA", 'N', 2, 0},  {"MEHS", 'N', 3, 0},
    {"KAMEN", 'N', 2, 0},   {"PLATNOST", 'N', 2, 0}, {"DEPTH", 'N', 2, 0},   {"WLAJNOST", 'N', 2, 0},
    {"EROZIA", 'N', 2, 0},  {"OSNSKALA", 'N', 2, 0}, {"NELESO", 'N', 3, 0},  {"BOGAT", 'N', 4, 0},
    {"PASHA", 'N', 2, 0},   {"SECH", 'N', 3, 0},     {"SECHGOD", 'N', 4, 0}, {"SECH1", 'N', 2, 0},
    {"SECH2", 'N', 2, 0},   {"SECH3", 'N', 2, 0},    {"SECH4", 'N', 2, 0},   {"SECH5", 'N', 2, 0},
    {"SECH6", 'N', 2, 0},   {"SECH7", 'N', 2, 0},    {"SECH8", 'N', 2, 0},   {"SECH9", 'N', 2, 0},
    {"SECH10", 'N', 2, 0},  {"SECSECT", 'N', 2, 0},  {"DV1", 'N', 3, 0},     {"U1", 'N', 2, 0},
    {"PR1", 'N', 2, 0},     {"W1", 'N', 3, 0},       {"P1", 'N', 3, 0},      {"H1", 'N', 3, 0},
    {"B1", 'N', 2, 0},      {"D1", 'N', 3, 0},       {"LAREA", 'N', 10, 2},  {"LR", 'N', 2, 0},
    {"DV2", 'N', 3, 0},     {"U2", 'N', 2, 0},       {"PR2", 'N', 2, 0},     {"W2", 'N', 3, 0},
    {"P2", 'N', 3, 0},      {"H2", 'N', 3, 0},       {"B2", 'N', 2, 0},      {"STALK", 'N', 2, 0},
    {"SHEMA", 'C', 8},      {"EROSION1", 'N', 2, 0}, {"EXPLAN1", 'C', 8},    {"EROSION2", 'N', 2, 0},
    {"EXPLAN2", 'C', 8},    {"NASOKA", 'N', 2, 0},   {"PCP1", 'N', 2, 0},    {"PCPAREA1", 'N', 8, 2},
    {"PCP2", 'N', 2, 0},    {"PCPAREA2", 'N', 8, 2}, {"MERGE", 'N', 2, 0},   {"SHEMAL", 'C', 8},
    {"PURPOS", 'N', 2, 0},  {"VS", 'N', 2, 0},       {"OTDELOUT", 'C', 5},   {"PODOUT", 'C', 8},
    {"naturaB", 'N', 2, 0}, {"naturaH", 'N', 2, 0},  {"mestoob", 'N', 3, 0}, {"ZonanB", 'N', 5, 0},
    {"ZonanH", 'N', 5, 0},
};
// CheckStructure judges an existing file by kColumnCount, so a column added to or dropped from the
// list without changing that constant must stop the build; otherwise files made from this list
// would fail the check.
static_assert(std::size(kPoColumns) == tpodbfile::kColumnCount);

// D needs its three digits, since tdvdbfile::CheckStructure does not accept a narrower one. H,
// HOARD, HOARDH, HOARDK and USAGEK are doubles in tdvrec, yet their columns have no decimals; of
// the numbers here only USAGE keeps one.
constexpr tcolumn kDvColumns[] = {
    {"OTDEL", 'C', 5},     {"POD", 'C', 8},      {"NUMBER", 'N', 2, 0}, {"DV", 'N', 3, 0},     {"ET", 'N', 2, 0},
    {"U", 'N', 2, 0},      {"PR", 'N', 2, 0},    {"W", 'N', 3, 0},      {"P", 'N', 3, 0},      {"H", 'N', 3, 0},
    {"B", 'N', 2, 0},      {"D", 'N', 3, 0},     {"HOARD", 'N', 9, 0},  {"HOARDH", 'N', 9, 0}, {"HOARDM", 'N', 2, 0},
    {"HOARDK", 'N', 9, 0}, {"USAGE", 'N', 9, 1}, {"USAGEK", 'N', 9, 0}, {"DAMRANGE", 'C', 5},  {"DAMAGE", 'N', 2, 0},
};

constexpr tcolumn kCoColumns[] = {
    {"OTDEL", 'C', 5}, {"POD", 'C', 8},  {"NUMBER", 'N', 2, 0}, {"DV", 'N', 3, 0},
    {"U", 'N', 2, 0},  {"B", 'N', 2, 0}, {"AR", 'N', 6, 1},     {"SHEMAL", 'C', 8},
};

// AREA, NGPO and NTL have neither a field in torec nor an entry in kOMap, so storing a compartment
// record does not touch them.
constexpr tcolumn kOColumns[] = {
    {"OTDEL", 'C', 5},  {"AREA", 'N', 10, 0}, {"XA", 'N', 9, 1}, {"NGPO", 'N', 4, 0}, {"SL", 'N', 3, 0},
    {"NTL", 'N', 3, 0}, {"TU", 'N', 3, 0},    {"VT", 'N', 2, 0}, {"VO", 'N', 2, 0},   {"PO", 'N', 2, 0},
};

constexpr tcolumn kTuColumns[] = {
    {"TU", 'N', 3, 0},  {"NAME", 'C', 30},   {"NGO", 'N', 3, 0}, {"NPO", 'N', 5, 0},
    {"NTL", 'N', 4, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1},
};

constexpr tcolumn kZeColumns[] = {{"ZEML", 'N', 3, 0}, {"EKNM", 'C', 5}, {"NAME", 'C', 30}};

constexpr tcolumn kSlColumns[] = {
    {"SL", 'N', 3, 0},  {"NGO", 'N', 4, 0},  {"NGPO", 'N', 5, 0},
    {"NTL", 'N', 3, 0}, {"AREA", 'N', 9, 0}, {"XA", 'N', 6, 1},
};

// The order matters: FindFirstRow takes the first tag when the table has no index chosen, and its
// two-part key fits only otdel+pod. With another tag in front, the searches by compartment and
// sub-compartment would run through the wrong index.
const std::vector<std::string> kKeyTags = {"otdel+pod", "otdel", "pod"};

// The tables hold Windows-1251 keys. A name that comes from the map in the DOS code page must be
// converted before PodKey sees it, or a Cyrillic letter would not match its row.
std::string PodFromMap(std::string_view pod, bool fromDos) {
    return fromDos ? OemToAnsiStr(pod) : std::string(pod);
}

} // namespace

std::span<const tdefrec> PoFieldList() {
    return FieldListOnce<kPoColumns>();
}
std::span<const tdefrec> DvFieldList() {
    return FieldListOnce<kDvColumns>();
}
std::span<const tdefrec> CoFieldList() {
    return FieldListOnce<kCoColumns>();
}
std::span<const tdefrec> OFieldList() {
    return FieldListOnce<kOColumns>();
}
std::span<const tdefrec> TuFieldList() {
    return FieldListOnce<kTuColumns>();
}
std::span<const tdefrec> ZeFieldList() {
    return FieldListOnce<kZeColumns>();
}
std::span<const tdefrec> SlFieldList() {
    return FieldListOnce<kSlColumns>();
}

// ---- po ---------------------------------------------------------------------------------------

namespace {

using enum tcolumnconv;

// The keys, the columns that map one to one onto a field of the record, then W1 (read into
// w1b and its copy w1), SECH1..SECH9 and PRED1..PRED10.
constexpr tcolumnmap<tpodrec> kPodMap[] = {
    {"OTDEL", Key, Field<&tpodrec::otdel>, kOtdelKeyWidth},
    {"POD", Key, Field<&tpodrec::pod>, kPodKeyWidth},
    {"VT", Int, Field<&tpodrec::vt>},
    {"AREA", Number, Field<&tpodrec::area>},
    {"XA", Number, Field<&tpodrec::xa>},
    {"VG", Int, Field<&tpodrec::vg>},
    {"VP", Int, Field<&tpodrec::vp>},
    {"LR", Int, Field<&tpodrec::lr>},
    {"ZEML", Int, Field<&tpodrec::zeml>},
    {"MESTORASTE", Int, Field<&tpodrec::mestoraste>},
    {"DV1", Int, Field<&tpodrec::dv1>},
    {"PR1", Int, Field<&tpodrec::pr1>},
    {"H1", Int, Field<&tpodrec::h1>},
    {"WISO", Int, Field<&tpodrec::wiso>},
    {"D1", Int, Field<&tpodrec::d1>},
    {"POCHVA", Int, Field<&tpodrec::pochva>},
    {"VS", Int, Field<&tpodrec::vs>},
    {"LAREA", Number, Field<&tpodrec::larea>},
    {"KLAS", Int, Field<&tpodrec::klas>},
    {"OBLAST", Int, Field<&tpodrec::oblast>},
    {"PODPOAS", Int, Field<&tpodrec::podpoas>},
    {"IZL", Int, Field<&tpodrec::izl>},
    {"RELEF", Int, Field<&tpodrec::relef>},
    {"NAKLON", Int, Field<&tpodrec::naklon>},
    {"STROEJ", Int, Field<&tpodrec::stroej>},
    {"STATUS", Int, Field<&tpodrec::status>},
    {"MEHS", Int, Field<&tpodrec::mehs>},
    {"KAMEN", Int, Field<&tpodrec::kamen>},
    {"PLATNOST", Int, Field<&tpodrec::platnost>},
    {"DEPTH", Int, Field<&tpodrec::depth>},
    {"WLAJNOST", Int, Field<&tpodrec::wlajnost>},
    {"EROZIA", Int, Field<&tpodrec::erozia>},
    {"OSNSKALA", Int, Field<&tpodrec::osnskala>},
    {"BOGAT", Int, Field<&tpodrec::bogat>},
    {"NELESO", Int, Field<&tpodrec::neleso>},
    {"SECH", Int, Field<&tpodrec::sech>},
    {"SECSECT", Int, Field<&tpodrec::secsect>},
    {"STALK", Int, Field<&tpodrec::stalk>},
    {"SHEMA", Text, Field<&tpodrec::shema>},
    {"EROSION1", Int, Field<&tpodrec::erosion1>},
    {"EXPLAN1", Text, Field<&tpodrec::explan1>},
    {"EROSION2", Int, Field<&tpodrec::erosion2>},
    {"EXPLAN2", Text, Field<&tpodrec::explan2>},
    {"NASOKA", Int, Field<&tpodrec::nasoka>},
    {"PCP1", Int, Field<&tpodrec::pcp1>},
    {"PCPAREA1", Number, Field<&tpodrec::pcparea1>},
    {"PCP2", Int, Field<&tpodrec::pcp2>},
    {"PCPAREA2", Number, Field<&tpodrec::pcparea2>},
    {"MERGE", Int, Field<&tpodrec::merge>},
    {"SHEMAL", Text, Field<&tpodrec::shemal>},
    {"PURPOS", Int, Field<&tpodrec::purpos>},
    {"PASHA", Int, Field<&tpodrec::pasha>},
    {"OTDELOUT", Text, Field<&tpodrec::otdelout>},
    {"PODOUT", Text, Field<&tpodrec::podout>},
    {"naturaB", Bool, Field<&tpodrec::naturab>},
    {"naturaH", Bool, Field<&tpodrec::naturah>},
    {"mestoob", Int, Field<&tpodrec::mestoob>},
    {"ZonanH", Int, Field<&tpodrec::zonanh>},
    {"ZonanB", Int, Field<&tpodrec::zonanb>},
    {"W1", Int, Field<&tpodrec::w1b>},
    {"SECH1", Int, Element<&tpodrec::sechs, 0>},
    {"SECH2", Int, Element<&tpodrec::sechs, 1>},
    {"SECH3", Int, Element<&tpodrec::sechs, 2>},
    {"SECH4", Int, Element<&tpodrec::sechs, 3>},
    {"SECH5", Int, Element<&tpodrec::sechs, 4>},
    {"SECH6", Int, Element<&tpodrec::sechs, 5>},
    {"SECH7", Int, Element<&tpodrec::sechs, 6>},
    {"SECH8", Int, Element<&tpodrec::sechs, 7>},
    {"SECH9", Int, Element<&tpodrec::sechs, 8>},
    {"PRED1", Int, Element<&tpodrec::preds, 0>},
    {"PRED2", Int, Element<&tpodrec::preds, 1>},
    {"PRED3", Int, Element<&tpodrec::preds, 2>},
    {"PRED4", Int, Element<&tpodrec::preds, 3>},
    {"PRED5", Int, Element<&tpodrec::preds, 4>},
    {"PRED6", Int, Element<&tpodrec::preds, 5>},
    {"PRED7", Int, Element<&tpodrec::preds, 6>},
    {"PRED8", Int, Element<&tpodrec::preds, 7>},
    {"PRED9", Int, Element<&tpodrec::preds, 8>},
    {"PRED10", Int, Element<&tpodrec::preds, 9>},
};
static_assert(ColumnMapFits(kPodMap, kPoColumns));

// The few columns a map label needs. FindLabelRow and GetOtdelLabelRows read through this map and
// so skip the many other columns of kPodMap for each label.
constexpr tcolumnmap<tpodlabelrow> kPodLabelMap[] = {
    {"VT", Int, Field<&tpodlabelrow::vt>},          {"VS", Int, Field<&tpodlabelrow::vs>},
    {"VG", Int, Field<&tpodlabelrow::vg>},          {"VP", Int, Field<&tpodlabelrow::vp>},
    {"LAREA", Number, Field<&tpodlabelrow::larea>},
};
static_assert(ColumnMapFits(kPodLabelMap, kPoColumns));

} // namespace

void tpodbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "po", path, kKeyTags);
}

void tpodbfile::BindFields() {
    // The key columns and both maps are bound together, so a label read that comes after a full
    // read, or before it, finds its column numbers ready.
    BindKeyFields();
    columns_.Bind(Table(), kPodMap);
    labelColumns_.Bind(Table(), kPodLabelMap);
}

void tpodbfile::CheckStructure() {
    // Only the number of columns is compared: a file with 92 columns instead of 93 is
    // restructured, while one with the right count but other names or widths passes this test.
    if (Table().Active() && Table().FieldCount() != kColumnCount) (void)Restructure();
}

void tpodbfile::ReadRow(tpodrec& rec) {
    BindFieldsOnce();
    tfieldreader r(Table());
    columns_.Read(r, rec);
    // kPodMap has no entries for these three copies, so they are filled by hand after the mapped
    // read. Without this, a row that was found would still show the -1 that Clear gives sech1 and
    // sech2.
    rec.w1 = rec.w1b;
    rec.sech1 = rec.sechs[0];
    rec.sech2 = rec.sechs[1];
}

// The caller must have begun an edit or an append with BeginRow; this only fills the columns and
// posts. The keys are written from rec along with everything else.
Status tpodbfile::WriteRow(const tpodrec& rec) {
    BindFieldsOnce();
    trowwriter w(Table());
    columns_.Write(w, rec);
    return w.Post();
}

bool tpodbfile::FindPod(std::string_view otdel, std::string_view pod, bool fromDos, tpodrec& rec) {
    // Cleared before the table is touched, so that on a miss or a failed open the caller still
    // gets a blank record carrying the normalised keys. The search below uses those same keys.
    rec.Clear(otdel, PodFromMap(pod, fromDos));
    if (!CheckOpen() || !FindKeyRow(rec.otdel, rec.pod)) return false;
    ReadRow(rec);
    return true;
}

bool tpodbfile::FindLabelRow(std::string_view otdel, std::string_view pod, bool fromDos, tpodlabelrow& row) {
    row = {};
    if (!CheckOpen() || !FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)))) return false;
    trowreader r(Table());
    labelColumns_.Read(r, row);
    return true;
}

void tpodbfile::GetOtdelLabelRows(std::string_view otdel, std::vector<tpodlabelkeyrow>& rows) {
    rows.clear();
    // One search serves the whole compartment, where FindLabelRow would search once for each
    // label. The row is added and filled in place, its key passed through LabelPodKey so that it
    // compares as the index does.
    EachOtdelRow(OtdelKey(otdel), [&](trowreader& r) {
        tpodlabelkeyrow& row = rows.emplace_back();
        row.pod = LabelPodKey(r.Row().Text(fPod_));
        labelColumns_.Read(r, row.row);
    });
}

void tpodbfile::PutPod(std::string_view otdel, std::string_view pod, bool fromDos, const tpodrec& rec) {
    // A table that cannot be opened ends the call without a report from here; only a store that
    // fails afterwards reaches DbReport.
    if (!CheckOpen()) return;
    if (const Status st = StorePod(otdel, pod, fromDos, rec); !st.ok())
        DbReport(W1251("pod "), st.message() + " " + rec.otdel + " " + rec.pod);
}

Status tpodbfile::StorePod(std::string_view otdel, std::string_view pod, bool fromDos, const tpodrec& rec) {
    if (!CheckOpen()) return LastError();
    // The arguments choose the row, but WriteRow stores the keys held in rec. Called for pod 1
    // with rec.pod set to 2, it turns row 1 into row 2; when no row 1 exists, it appends one with
    // rec's keys. To leave a row's keys alone, rec must carry the same ones.
    const bool found = FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)));
    Status st = BeginRow(Table(), !found);
    if (st.ok()) st = WriteRow(rec);
    return st;
}

std::string tpodbfile::Refused(const tpodrec& rec) {
    // An empty answer means no objection, and it also comes back when the table cannot be opened,
    // so it does not prove that a store will succeed.
    if (!CheckOpen()) return {};
    BindFieldsOnce();
    return columns_.Refused(Table(), rec);
}

bool tpodbfile::GetIntField(std::string_view otdel, std::string_view pod, bool fromDos, std::string_view column,
                            int32_t& value) {
    // Set first, so each false return leaves 0 in value rather than what the caller had there.
    value = 0;
    if (!CheckOpen() || !FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)))) return false;
    value = FieldInt(Table(), BindField(Table(), column));
    return true;
}

Status tpodbfile::SetIntField(std::string_view otdel, std::string_view pod, bool fromDos, std::string_view column,
                              int32_t value) {
    if (!CheckOpen()) return LastError();
    // A missing row is not an error and is not created: the status is ok and nothing is written.
    // An unknown column, tested next, ends the same way. A caller that must know whether the value
    // went in has to look the row up itself.
    if (!FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)))) return {};
    const int field = BindField(Table(), column);
    if (field < 0) return {};
    Status st = BeginRow(Table(), false);
    if (!st.ok()) return st;
    return trowwriter(Table()).Int(field, value).Post();
}

Status tpodbfile::SetArea(std::string_view otdel, std::string_view pod, double area) {
    // Read as the file is now: a row another program removed is told from one never made.
    if (!CheckOpenFresh()) return LastError();
    const std::string otdelKey = OtdelKey(otdel);
    // This method has no fromDos flag: pod is taken as DOS text and converted each time. A text
    // already in Windows-1251 would give another key.
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    const bool found = FindKeyRow(otdelKey, podKey);
    // A row can be missing because it was never made or because another program deleted it. Only
    // the first case may go on to the append below; otherwise saving an area would bring the
    // deleted sub-compartment back with nothing but its keys and area.
    if (!found && RemovedByOther(otdelKey, podKey)) return AreaRowGone(otdel, pod);
    Status st = BeginRow(Table(), !found);
    if (!st.ok()) return st;
    trowwriter w(Table());
    // An appended row is blank and needs its keys, or no later search would find it. A row that
    // was found already has them.
    if (!found) w.Str(fOtdel_, otdelKey).Str(fPod_, podKey);
    // Both columns come from the one argument, so they cannot drift apart: 25000 square metres go
    // into AREA as 25000 and into XA as 2.5 hectares.
    w.Float(BindField(Table(), "AREA"), area).Float(BindField(Table(), "XA"), area / 10000);
    return w.Post();
}

Status tpodbfile::AreaRowGone(std::string_view otdel, std::string_view pod) {
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    // The keys are Windows-1251 while the message around them is UTF-8, so they are converted
    // before being joined. Their padding is trimmed first, so the name reads as 12/3 without
    // blanks in it.
    return DbfError(kDbfErrNoRecord, "Подотдел " + Win1251ToUtf8(TrimSpaces(otdelKey) + "/" + TrimSpaces(podKey)) +
                                         " е изтрит от друга програма; площта му не е записана.");
}

bool tpodbfile::PodRemovedByOther(std::string_view otdel, std::string_view pod, bool fromDos) {
    return RemovedByOther(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)));
}

double tpodbfile::GetArea(std::string_view otdel, std::string_view pod) {
    // 0 stands for a missing row and for a failed open as well as for a stored area of 0; the
    // caller cannot tell them apart from the result.
    if (!CheckOpen() || !FindKeyRow(OtdelKey(otdel), PodKey(OemToAnsiStr(pod)))) return 0;
    return FieldFloat(Table(), BindField(Table(), "AREA"));
}

// ---- dv -----------------------------------------------------------------------------------------

namespace {

// The keys, NUMBER and DV, which are always read, then the rest.
constexpr tcolumnmap<tdvrec> kDvMap[] = {
    {"OTDEL", Key, Field<&tdvrec::otdel>, kOtdelKeyWidth},
    {"POD", Key, Field<&tdvrec::pod>, kPodKeyWidth},
    {"NUMBER", Int, Field<&tdvrec::number>},
    {"DV", Int, Field<&tdvrec::dv>},
    {"ET", Int, Field<&tdvrec::et>},
    {"U", Int, Field<&tdvrec::u>},
    {"PR", Int, Field<&tdvrec::pr>},
    {"W", Int, Field<&tdvrec::w>},
    {"P", Int, Field<&tdvrec::p>},
    {"H", Number, Field<&tdvrec::h>},
    {"B", Int, Field<&tdvrec::b>},
    {"D", Int, Field<&tdvrec::d>},
    {"HOARD", Number, Field<&tdvrec::hoard>},
    {"HOARDH", Number, Field<&tdvrec::hoardh>},
    {"HOARDM", Int, Field<&tdvrec::hoardm>},
    {"HOARDK", Number, Field<&tdvrec::hoardk>},
    {"USAGE", Number, Field<&tdvrec::usage>},
    {"USAGEK", Number, Field<&tdvrec::usagek>},
    {"DAMRANGE", Text, Field<&tdvrec::damrange>},
    {"DAMAGE", Int, Field<&tdvrec::damage>},
};
static_assert(ColumnMapFits(kDvMap, kDvColumns));
// The position in kDvMap where the conditional part begins: entries 0 to 3 are read for each row,
// the rest only when dv is above 0. If DV moved behind this boundary, ReadRow would test a value
// it had not read yet.
constexpr size_t kDvAlwaysRead = 4;

// NUMBER and DV, which are always read, then what is read only when DV > 0.
constexpr tcolumnmap<tdvlabelrow> kDvLabelMap[] = {
    {"NUMBER", Int, Field<&tdvlabelrow::number>},
    {"DV", Int, Field<&tdvlabelrow::dv>},
    {"ET", Int, Field<&tdvlabelrow::et>},
    {"U", Int, Field<&tdvlabelrow::u>},
};
static_assert(ColumnMapFits(kDvLabelMap, kDvColumns));
// Two and not four, because a label row carries no key fields: NUMBER and DV are the first entries
// of its map.
constexpr size_t kDvLabelAlwaysRead = 2;

// Future composition: the keys, NUMBER and DV, which are always read, then the rest.
constexpr tcolumnmap<tcorec> kCoMap[] = {
    {"OTDEL", Key, Field<&tcorec::otdel>, kOtdelKeyWidth},
    {"POD", Key, Field<&tcorec::pod>, kPodKeyWidth},
    {"NUMBER", Int, Field<&tcorec::number>},
    {"DV", Int, Field<&tcorec::dv>},
    {"U", Int, Field<&tcorec::u>},
    {"B", Int, Field<&tcorec::b>},
    {"AR", Number, Field<&tcorec::ar>},
    {"SHEMAL", Text, Field<&tcorec::shemal>},
};
static_assert(ColumnMapFits(kCoMap, kCoColumns));
// Counts the leading entries of kCoMap in the same way, so it must change together with the head
// of that map.
constexpr size_t kCoAlwaysRead = 4;

// Compartments.
constexpr tcolumnmap<torec> kOMap[] = {
    {"OTDEL", Key, Field<&torec::otdel>, kOtdelKeyWidth},
    {"TU", Int, Field<&torec::tu>},
    {"PO", Int, Field<&torec::po>},
    {"VO", Int, Field<&torec::vo>},
    {"SL", Int, Field<&torec::sl>},
    {"VT", Int, Field<&torec::vt>},
    {"XA", Number, Field<&torec::xa>},
};
static_assert(ColumnMapFits(kOMap, kOColumns));

} // namespace

void tdvdbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "dv", path, kKeyTags);
}

void tdvdbfile::BindFields() {
    BindKeyFields();
    columns_.Bind(Table(), kDvMap);
    labelColumns_.Bind(Table(), kDvLabelMap);
}

void tdvdbfile::CheckStructure() {
    const DbfTable& t = Table();
    if (!t.Active()) return;
    const int d = t.FieldIndex("D");
    // D must be able to hold 100, which takes three digits before the decimal point. A missing or
    // non-numeric D leaves this false, and the table is then restructured.
    bool holds100 = false;
    if (d >= 0 && t.Field(d).kind == DbfKind::Numeric) {
        const DbfField& f = t.Field(d);
        // With decimals, the point takes one place of the width as well. Width 3 without decimals
        // gives 3 and passes; width 5 with two decimals gives 5 - 2 - 1 = 2 and does not.
        const int whole = f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
        holds100 = whole >= 3;
    }
    if (!holds100) (void)Restructure();
}

void tdvdbfile::ReadRow(tdvrec& rec) {
    BindFieldsOnce();
    tfieldreader r(Table());
    columns_.Read(r, rec, 0, kDvAlwaysRead);
    // For a row without a species the remaining fields keep what rec held before, so callers pass
    // a fresh record or one reset by Init. Reusing a filled record would carry the previous row's
    // values over.
    if (rec.dv > 0) columns_.Read(r, rec, kDvAlwaysRead);
}

Status tdvdbfile::WriteRow(const tdvrec& rec) {
    BindFieldsOnce();
    trowwriter w(Table());
    columns_.Write(w, rec);
    return w.Post();
}

std::unique_ptr<tdvlist> tdvdbfile::GetList(std::string_view otdel, std::string_view pod) {
    // The result is never null: a failed open and a sub-compartment without species both give an
    // empty list.
    auto list = std::make_unique<tdvlist>();
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    if (!CheckOpen() || !FindKeyRow(otdelKey, podKey)) return list;
    // Reading a row does not move the cursor, so Next steps through the rows of the key until the
    // first row of another key or the end of the table. A search on this table inside the loop
    // would lose the place.
    for (DbfTable& t = Table(); !t.Eof() && RowHasKey(otdelKey, podKey); t.Next()) {
        auto rec = std::make_unique<tdvrec>();
        ReadRow(*rec);
        // The list takes ownership here and frees its records in its destructor, so the unique_ptr
        // must let go or the record would be freed twice.
        list->Insert(rec.release());
    }
    return list;
}

std::string LabelPodKey(std::string_view text) {
    // The index reads a NUL inside a key as a blank: so does the compare of the kept keys.
    std::string key(text);
    // Two keys that the index treats as equal would differ here if one held a NUL where the other
    // has a blank, and the labels of that sub-compartment would then not be matched.
    std::replace(key.begin(), key.end(), '\0', ' ');
    return key;
}

void InsertByNumber(std::vector<tdvlabelrow>& rows, const tdvlabelrow& row) {
    // lower_bound stops at the first row whose number is not smaller, so a new row goes before
    // those with the same number, as in tdvlist. Rows arriving as 2, 1, 2 end up as 1, 2, 2, with
    // the last one to arrive ahead of the first. The rows must already be sorted by number.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row.number,
                                     [](const tdvlabelrow& a, int32_t number) { return a.number < number; });
    rows.insert(at, row);
}

tdvlabelrow tdvdbfile::ReadLabelRow(trowreader& r) const {
    tdvlabelrow row;
    labelColumns_.Read(r, row, 0, kDvLabelAlwaysRead);
    // With dv at 0 or below, et and u keep the initial values of the new row.
    if (row.dv > 0) labelColumns_.Read(r, row, kDvLabelAlwaysRead);
    return row;
}

void tdvdbfile::GetLabelRows(std::string_view otdel, std::string_view pod, std::vector<tdvlabelrow>& rows) {
    rows.clear();
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    if (!CheckOpen() || !FindKeyRow(otdelKey, podKey)) return;
    for (DbfTable& t = Table(); !t.Eof() && RowHasKey(otdelKey, podKey); t.Next()) {
        trowreader r(t);
        // Placed by number while reading, because the index orders by compartment and
        // sub-compartment only and says nothing about NUMBER within one key.
        InsertByNumber(rows, ReadLabelRow(r));
    }
}

void tdvdbfile::GetOtdelLabelRows(std::string_view otdel, std::vector<tdvlabelkeyrow>& rows) {
    rows.clear();
    EachOtdelRow(OtdelKey(otdel), [&](trowreader& r) {
        // The rows of all sub-compartments go into one flat list in key order, each with its own
        // key. Unlike GetLabelRows, rows of one key are not put in order of number here, so a
        // caller that needs this must do it.
        rows.push_back({LabelPodKey(r.Row().Text(fPod_)), ReadLabelRow(r)});
    });
}

bool tdvdbfile::FindRow(std::string_view otdel, std::string_view pod, tdvrec& rec, int32_t number) {
    // pod is used as it stands, without the DOS conversion that GetList and GetLabelRows apply, so
    // it must be Windows-1251 text here. The number is set as well, so after a miss rec is ready
    // to be filled in for a new row.
    rec.Init(otdel, number, pod);
    if (!CheckOpen() || !FindNumberedRow(rec.otdel, rec.pod, number)) return false;
    ReadRow(rec);
    return true;
}

void tdvdbfile::PutRow(std::string_view otdel, std::string_view pod, const tdvrec& rec, int32_t number) {
    if (!CheckOpen()) return;
    if (const Status st = StoreRow(otdel, pod, rec, number); !st.ok())
        DbReport(W1251("dv "), st.message() + rec.otdel + "/" + rec.pod + IntToStrZ(rec.number, 3));
}

Status tdvdbfile::StoreRow(std::string_view otdel, std::string_view pod, const tdvrec& rec, int32_t number) {
    if (!CheckOpen()) return LastError();
    // number finds the row, while rec supplies the keys and the number that are written. Called
    // with number 2 and a rec numbered 3, it renumbers row 2 to 3; without a row 2 it appends a
    // row 3. As in FindRow, pod is Windows-1251 text.
    Status st = BeginRow(Table(), !FindNumberedRow(OtdelKey(otdel), PodKey(pod), number));
    if (st.ok()) st = WriteRow(rec);
    return st;
}

std::string tdvdbfile::Refused(const tdvrec& rec) {
    if (!CheckOpen()) return {};
    BindFieldsOnce();
    return columns_.Refused(Table(), rec);
}

// ---- co -----------------------------------------------------------------------------------------

void tcodbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "co", path, kKeyTags);
}

void tcodbfile::BindFields() {
    BindKeyFields();
    columns_.Bind(Table(), kCoMap);
}

void tcodbfile::ReadRow(tcorec& rec) {
    BindFieldsOnce();
    tfieldreader r(Table());
    columns_.Read(r, rec, 0, kCoAlwaysRead);
    // The same rule as for dv: when no species is set, u, b, ar and shemal are not read and keep
    // what rec held. FindRow clears the record first for this reason.
    if (rec.dv > 0) columns_.Read(r, rec, kCoAlwaysRead);
}

Status tcodbfile::WriteRow(const tcorec& rec) {
    BindFieldsOnce();
    trowwriter w(Table());
    columns_.Write(w, rec);
    return w.Post();
}

bool tcodbfile::FindRow(std::string_view otdel, std::string_view pod, tcorec& rec, int32_t number) {
    rec.Clear(otdel, number, pod);
    // Clear has normalised the keys in rec, and the search uses those, not the raw arguments.
    if (!CheckOpen() || !FindNumberedRow(rec.otdel, rec.pod, number)) return false;
    ReadRow(rec);
    return true;
}

void tcodbfile::PutRow(std::string_view otdel, std::string_view pod, const tcorec& rec, int32_t number) {
    if (!CheckOpen()) return;
    if (const Status st = StoreRow(otdel, pod, rec, number); !st.ok()) DbReport(W1251("composite "), st.message());
}

Status tcodbfile::StoreRow(std::string_view otdel, std::string_view pod, const tcorec& rec, int32_t number) {
    if (!CheckOpen()) return LastError();
    // Works like the store in dv: the old number locates the row and rec.number is what ends up in
    // it, so a row can be renumbered by passing both.
    Status st = BeginRow(Table(), !FindNumberedRow(OtdelKey(otdel), PodKey(pod), number));
    if (st.ok()) st = WriteRow(rec);
    return st;
}

std::string tcodbfile::Refused(const tcorec& rec) {
    if (!CheckOpen()) return {};
    BindFieldsOnce();
    return columns_.Refused(Table(), rec);
}

// ---- O ------------------------------------------------------------------------------------------

void todbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "O", path, {"OTDEL"});
}

void todbfile::BindFields() {
    // The compartment table has no POD column, so BindKeyFields is not used and fPod_ stays -1.
    // The row tests that read POD are therefore not for this table.
    fOtdel_ = BindField(Table(), "OTDEL");
    columns_.Bind(Table(), kOMap);
}

bool todbfile::FindOtdelRow(const std::string& key) {
    DbfTable& t = Table();
    if (t.IndexName().empty()) (void)t.SetIndex("OTDEL");
    Result<bool> found = t.FindKey({key});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    // Bound on a miss as well as on a hit, because AddOtdel writes the key through fOtdel_ right
    // after a search that found nothing.
    BindFieldsOnce();
    return found.value();
}

bool todbfile::OtdelRemovedByOther(std::string_view otdel) {
    return RemovedByOther(OtdelKey(otdel));
}

void todbfile::FindOtdel(std::string_view otdel, torec& rec) {
    // When the table cannot be opened, rec is not even cleared and stays as the caller passed it.
    if (!CheckOpen()) return;
    rec.Clear(otdel);
    if (!FindOtdelRow(rec.otdel)) {
        // Clear sets vt to 2, so the 0 put here marks a compartment without a row. xa still holds
        // the caller's value, since Clear keeps it.
        rec.vt = 0;
        return;
    }
    tfieldreader r(Table());
    columns_.Read(r, rec);
}

Status todbfile::AddOtdel(std::string_view otdel) {
    if (!CheckOpen()) return LastError();
    const std::string key = OtdelKey(otdel);
    // A compartment that already has a row counts as success and its row is left untouched, so the
    // call can be repeated without making duplicates.
    if (FindOtdelRow(key)) return {};
    Status st = Table().Append();
    if (!st.ok()) return st;
    return trowwriter(Table()).Str(fOtdel_, key).Post();
}

void todbfile::PutOtdel(std::string_view otdel, const torec& rec) {
    if (!CheckOpen()) return;
    if (const Status st = StoreOtdel(otdel, rec); !st.ok())
        DbReport(W1251("otdel "), st.message() + " " + rec.otdel + " " + std::to_string(rec.tu) + " " +
                                      std::to_string(rec.po) + " " + std::to_string(rec.vo) + " " +
                                      std::to_string(rec.sl) + " " + std::to_string(rec.vt));
}

Status todbfile::StoreOtdel(std::string_view otdel, const torec& rec) {
    if (!CheckOpen()) return LastError();
    // As in po, the argument locates the row and rec.otdel is the key that gets written; they must
    // agree unless the compartment is meant to be renamed.
    Status st = BeginRow(Table(), !FindOtdelRow(OtdelKey(otdel)));
    if (!st.ok()) return st;
    trowwriter w(Table());
    columns_.Write(w, rec);
    return w.Post();
}

std::string todbfile::Refused(const torec& rec) {
    if (!CheckOpen()) return {};
    BindFieldsOnce();
    return columns_.Refused(Table(), rec);
}

// ---- tu -----------------------------------------------------------------------------------------

void ttudbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "tu", path, {"tu"});
}

void ttudbfile::BindFields() {
    fTu_ = BindField(Table(), "TU");
    fName_ = BindField(Table(), "NAME");
}

bool ttudbfile::FindUnit(int32_t tu) {
    DbfTable& t = Table();
    if (t.IndexName().empty()) (void)t.SetIndex("tu");
    // TU is a numeric column, so the key is passed as a number and not as text.
    Result<bool> found = t.FindKey({static_cast<double>(tu)});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFieldsOnce();
    return found.value();
}

std::string ttudbfile::GetName(int32_t tu) {
    // Empty for a missing unit and also for one whose name is blank; HasUnit tells the two apart.
    if (!CheckOpen() || !FindUnit(tu)) return {};
    return FieldStr(Table(), fName_);
}

bool ttudbfile::HasUnit(int32_t tu) {
    return CheckOpen() && FindUnit(tu);
}

void ttudbfile::PutName(int32_t tu, std::string_view name) {
    if (!CheckOpen()) return;
    const bool found = FindUnit(tu);
    Status st = BeginRow(Table(), !found);
    if (st.ok()) {
        trowwriter w(Table());
        // Only a new row needs its number; a row that was found keeps it and has just its name
        // replaced.
        if (!found) w.Int(fTu_, tu);
        st = w.Str(fName_, name).Post();
    }
    if (!st.ok()) DbReport(W1251("tu "), st.message());
}

// ---- ze -----------------------------------------------------------------------------------------

void tzedbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "ze", path, {"zeml", "eknm"});
}

void tzedbfile::BindFields() {
    fZeml_ = BindField(Table(), "ZEML");
    fEknm_ = BindField(Table(), "EKNM");
    fName_ = BindField(Table(), "NAME");
}

bool tzedbfile::FindZeml(int32_t zeml) {
    DbfTable& t = Table();
    // This table has two tags, and ZemlOfEknm switches to the other one. Asking only whether some
    // index is set, as the searches in O and tu do, could leave a number being looked up among the
    // eknm keys.
    if (!DbfSameName(t.IndexName(), "zeml")) (void)t.SetIndex("zeml");
    Result<bool> found = t.FindKey({static_cast<double>(zeml)});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFieldsOnce();
    return found.value();
}

bool tzedbfile::GetZeml(int32_t zeml, std::string& eknm, std::string& name) {
    eknm.clear();
    name.clear();
    // Both texts are already empty at this point, so a false return never leaves the strings of an
    // earlier call behind.
    if (!CheckOpen() || !FindZeml(zeml)) return false;
    eknm = FieldStr(Table(), fEknm_);
    name = FieldStr(Table(), fName_);
    return true;
}

Status tzedbfile::PutZeml(int32_t zeml, std::string_view eknm, std::string_view name) {
    if (!CheckOpen()) return LastError();
    Status st = BeginRow(Table(), !FindZeml(zeml));
    if (!st.ok()) return st;
    return trowwriter(Table()).Int(fZeml_, zeml).Str(fEknm_, eknm).Str(fName_, name).Post();
}

std::string tzedbfile::Refused(int32_t zeml) {
    if (!CheckOpen()) return {};
    BindFieldsOnce();
    DbfTable& t = Table();
    // The value is tried on an appended row, which is cancelled below and never posted. The append
    // moves the cursor, so a position found before this call is gone afterwards. An empty answer
    // also covers a table without ZEML and an append that fails.
    if (fZeml_ < 0 || !t.Append().ok()) return {};
    std::string why;
    // ZEML is made three digits wide, so 999 can be stored while 1000 cannot; the text then tells
    // which column refused it.
    if (trowwriter(t).Int(fZeml_, zeml).Failed()) why = RefusedColumnText(t.Field(fZeml_), &zeml);
    t.Cancel();
    return why;
}

// Returns the number of the row with this eknm, adding such a row when there is none. 0 means
// failure, with the error kept in the object. For an existing row the name passed in is ignored
// and the stored one stays.
int32_t tzedbfile::ZemlOfEknm(std::string_view eknm, std::string_view name) {
    if (!CheckOpen()) return 0;
    DbfTable& t = Table();
    Status st = t.SetIndex("eknm");
    Result<bool> found = false;
    if (st.ok()) {
        // Needed before either branch: the found row is read through fZeml_, and the new one is
        // numbered and written through all three columns.
        BindFieldsOnce();
        found = t.FindKey({std::string(eknm)});
        st = found.status();
    }
    int32_t result = 0;
    if (st.ok() && found.value()) {
        result = FieldInt(t, fZeml_);
    } else if (st.ok()) {
        // The largest number in use + 1: the count of rows would give a number twice once a
        // row has been deleted.
        int32_t largest = 0;
        // The walk covers the whole table, in eknm order, so the largest number can turn up
        // anywhere. Numbers 1, 2 and 5 give 6, and an empty table gives 1, which keeps 0 free to
        // mean failure.
        for (t.First(); !t.Eof(); t.Next())
            largest = std::max(largest, FieldInt(t, fZeml_));
        st = t.Append();
        if (st.ok()) st = trowwriter(t).Int(fZeml_, largest + 1).Str(fEknm_, eknm).Str(fName_, name).Post();
        // Handed out only once the row is posted; if the append or the write fails, the caller
        // gets 0 and no number that is missing from the table.
        if (st.ok()) result = largest + 1;
    }
    if (!st.ok()) SetError(st);
    (void)t.SetIndex("zeml");
    return result;
}

// ---- sl -----------------------------------------------------------------------------------------

void tsldbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "sl", path, {"sl"});
}

void tsldbfile::BindFields() {
    // Rows of sl have neither OTDEL nor POD, so the key columns of the base stay unbound and its
    // searches by compartment do not apply to this table.
    fSl_ = BindField(Table(), "SL");
}

} // namespace qm
