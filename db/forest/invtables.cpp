#include "db/forest/invtables.h"

#include "db/forest/keys.h"
#include "db/tables/dbfields.h"
#include "platform/dbase/dbreport.h"

#include "core/codepage.h"
#include "core/numtext.h"

#include <algorithm>
#include <array>
#include <variant>

namespace qm {

// ---- field lists ---------------------------------------------------------------------------

namespace {

const tcolumn kPoColumns[] = {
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
static_assert(std::size(kPoColumns) == tpodbfile::kColumnCount);

const tcolumn kDvColumns[] = {
    {"OTDEL", 'C', 5},     {"POD", 'C', 8},      {"NUMBER", 'N', 2, 0}, {"DV", 'N', 3, 0},     {"ET", 'N', 2, 0},
    {"U", 'N', 2, 0},      {"PR", 'N', 2, 0},    {"W", 'N', 3, 0},      {"P", 'N', 3, 0},      {"H", 'N', 3, 0},
    {"B", 'N', 2, 0},      {"D", 'N', 3, 0},     {"HOARD", 'N', 9, 0},  {"HOARDH", 'N', 9, 0}, {"HOARDM", 'N', 2, 0},
    {"HOARDK", 'N', 9, 0}, {"USAGE", 'N', 9, 1}, {"USAGEK", 'N', 9, 0}, {"DAMRANGE", 'C', 5},  {"DAMAGE", 'N', 2, 0},
};

const tcolumn kCoColumns[] = {
    {"OTDEL", 'C', 5}, {"POD", 'C', 8},  {"NUMBER", 'N', 2, 0}, {"DV", 'N', 3, 0},
    {"U", 'N', 2, 0},  {"B", 'N', 2, 0}, {"AR", 'N', 6, 1},     {"SHEMAL", 'C', 8},
};

const tcolumn kOColumns[] = {
    {"OTDEL", 'C', 5},  {"AREA", 'N', 10, 0}, {"XA", 'N', 9, 1}, {"NGPO", 'N', 4, 0}, {"SL", 'N', 3, 0},
    {"NTL", 'N', 3, 0}, {"TU", 'N', 3, 0},    {"VT", 'N', 2, 0}, {"VO", 'N', 2, 0},   {"PO", 'N', 2, 0},
};

const tcolumn kTuColumns[] = {
    {"TU", 'N', 3, 0},  {"NAME", 'C', 30},   {"NGO", 'N', 3, 0}, {"NPO", 'N', 5, 0},
    {"NTL", 'N', 4, 0}, {"AREA", 'N', 8, 0}, {"XA", 'N', 6, 1},
};

const tcolumn kZeColumns[] = {{"ZEML", 'N', 3, 0}, {"EKNM", 'C', 5}, {"NAME", 'C', 30}};

const tcolumn kSlColumns[] = {
    {"SL", 'N', 3, 0},  {"NGO", 'N', 4, 0},  {"NGPO", 'N', 5, 0},
    {"NTL", 'N', 3, 0}, {"AREA", 'N', 9, 0}, {"XA", 'N', 6, 1},
};

const std::vector<std::string> kKeyTags = {"otdel+pod", "otdel", "pod"};

std::string PodFromMap(std::string_view pod, bool fromDos) {
    return fromDos ? OemToAnsiStr(pod) : std::string(pod);
}

// A column into the record's field it maps to (a member of one of the record's types).
template <class Rec, class Member> void ReadInto(const DbfTable& t, int f, Rec& rec, const Member& member) {
    std::visit(
        [&](auto m) {
            using T = std::remove_cvref_t<decltype(rec.*m)>;
            if constexpr (std::is_same_v<T, int32_t>)
                rec.*m = FieldInt(t, f);
            else if constexpr (std::is_same_v<T, double>)
                rec.*m = FieldFloat(t, f);
            else if constexpr (std::is_same_v<T, std::string>)
                rec.*m = FieldStr(t, f);
            else
                rec.*m = FieldBool(t, f);
        },
        member);
}

// The record's field into its column (a truth as 1 or 0).
template <class Rec, class Member> void WriteFrom(trowwriter& w, int f, const Rec& rec, const Member& member) {
    std::visit(
        [&](auto m) {
            using T = std::remove_cvref_t<decltype(rec.*m)>;
            if constexpr (std::is_same_v<T, std::string>)
                w.Str(f, rec.*m);
            else if constexpr (std::is_same_v<T, bool>)
                w.Int(f, rec.*m ? 1 : 0);
            else
                w.Float(f, static_cast<double>(rec.*m));
        },
        member);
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

using PodMember = std::variant<int32_t tpodrec::*, double tpodrec::*, std::string tpodrec::*, bool tpodrec::*>;

struct PodColumn {
    const char* name;
    PodMember member;
};

// The columns that map one to one onto a field of the record (W1, SECH1..SECH9 and
// PRED1..PRED10 follow them in the bound list).
const PodColumn kPodMap[] = {
    {"VT", &tpodrec::vt},
    {"AREA", &tpodrec::area},
    {"XA", &tpodrec::xa},
    {"VG", &tpodrec::vg},
    {"VP", &tpodrec::vp},
    {"LR", &tpodrec::lr},
    {"ZEML", &tpodrec::zeml},
    {"MESTORASTE", &tpodrec::mestoraste},
    {"DV1", &tpodrec::dv1},
    {"PR1", &tpodrec::pr1},
    {"H1", &tpodrec::h1},
    {"WISO", &tpodrec::wiso},
    {"D1", &tpodrec::d1},
    {"POCHVA", &tpodrec::pochva},
    {"VS", &tpodrec::vs},
    {"LAREA", &tpodrec::larea},
    {"KLAS", &tpodrec::klas},
    {"OBLAST", &tpodrec::oblast},
    {"PODPOAS", &tpodrec::podpoas},
    {"IZL", &tpodrec::izl},
    {"RELEF", &tpodrec::relef},
    {"NAKLON", &tpodrec::naklon},
    {"STROEJ", &tpodrec::stroej},
    {"STATUS", &tpodrec::status},
    {"MEHS", &tpodrec::mehs},
    {"KAMEN", &tpodrec::kamen},
    {"PLATNOST", &tpodrec::platnost},
    {"DEPTH", &tpodrec::depth},
    {"WLAJNOST", &tpodrec::wlajnost},
    {"EROZIA", &tpodrec::erozia},
    {"OSNSKALA", &tpodrec::osnskala},
    {"BOGAT", &tpodrec::bogat},
    {"NELESO", &tpodrec::neleso},
    {"SECH", &tpodrec::sech},
    {"SECSECT", &tpodrec::secsect},
    {"STALK", &tpodrec::stalk},
    {"SHEMA", &tpodrec::shema},
    {"EROSION1", &tpodrec::erosion1},
    {"EXPLAN1", &tpodrec::explan1},
    {"EROSION2", &tpodrec::erosion2},
    {"EXPLAN2", &tpodrec::explan2},
    {"NASOKA", &tpodrec::nasoka},
    {"PCP1", &tpodrec::pcp1},
    {"PCPAREA1", &tpodrec::pcparea1},
    {"PCP2", &tpodrec::pcp2},
    {"PCPAREA2", &tpodrec::pcparea2},
    {"MERGE", &tpodrec::merge},
    {"SHEMAL", &tpodrec::shemal},
    {"PURPOS", &tpodrec::purpos},
    {"PASHA", &tpodrec::pasha},
    {"OTDELOUT", &tpodrec::otdelout},
    {"PODOUT", &tpodrec::podout},
    {"naturaB", &tpodrec::naturab},
    {"naturaH", &tpodrec::naturah},
    {"mestoob", &tpodrec::mestoob},
    {"ZonanH", &tpodrec::zonanh},
    {"ZonanB", &tpodrec::zonanb},
};
constexpr size_t kPodMapSize = std::size(kPodMap);
constexpr size_t kW1 = kPodMapSize;        // bound index of W1
constexpr size_t kSech1 = kPodMapSize + 1; // SECH1..SECH9
constexpr size_t kPred1 = kSech1 + 9;      // PRED1..PRED10
constexpr size_t kPodBound = kPred1 + 10;

} // namespace

void tpodbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "po", path, kKeyTags);
}

void tpodbfile::BindFields() {
    BindKeyFields();
    const DbfTable& t = Table();
    fields_.assign(kPodBound, -1);
    for (size_t i = 0; i < kPodMapSize; ++i)
        fields_[i] = BindField(t, kPodMap[i].name);
    fields_[kW1] = BindField(t, "W1");
    for (size_t i = 0; i < 9; ++i)
        fields_[kSech1 + i] = BindField(t, "SECH" + std::to_string(i + 1));
    for (size_t i = 0; i < 10; ++i)
        fields_[kPred1 + i] = BindField(t, "PRED" + std::to_string(i + 1));
}

void tpodbfile::CheckStructure() {
    if (Table().Active() && Table().FieldCount() != kColumnCount) (void)Restructure();
}

void tpodbfile::ReadRow(tpodrec& rec) {
    if (fields_.size() != kPodBound) BindFields();
    const DbfTable& t = Table();
    rec.otdel = FieldKey(t, fOtdel_, kOtdelKeyWidth);
    rec.pod = FieldKey(t, fPod_, kPodKeyWidth);
    for (size_t i = 0; i < kPodMapSize; ++i) {
        ReadInto(t, fields_[i], rec, kPodMap[i].member);
    }
    rec.w1 = rec.w1b = FieldInt(t, fields_[kW1]);
    for (size_t i = 0; i < 9; ++i)
        rec.sechs[i] = FieldInt(t, fields_[kSech1 + i]);
    rec.sech1 = rec.sechs[0];
    rec.sech2 = rec.sechs[1];
    for (size_t i = 0; i < 10; ++i)
        rec.preds[i] = FieldInt(t, fields_[kPred1 + i]);
}

Status tpodbfile::WriteRow(const tpodrec& rec) {
    if (fields_.size() != kPodBound) BindFields();
    trowwriter w(Table());
    w.Str(fOtdel_, rec.otdel).Str(fPod_, rec.pod);
    for (size_t i = 0; i < kPodMapSize; ++i) {
        WriteFrom(w, fields_[i], rec, kPodMap[i].member);
    }
    w.Int(fields_[kW1], rec.w1b);
    for (size_t i = 0; i < 9; ++i)
        w.Int(fields_[kSech1 + i], rec.sechs[i]);
    for (size_t i = 0; i < 10; ++i)
        w.Int(fields_[kPred1 + i], rec.preds[i]);
    return w.Post();
}

bool tpodbfile::FindPod(std::string_view otdel, std::string_view pod, bool fromDos, tpodrec& rec) {
    rec.Clear(otdel, PodFromMap(pod, fromDos));
    if (!CheckOpen() || !FindKeyRow(rec.otdel, rec.pod)) return false;
    ReadRow(rec);
    return true;
}

void tpodbfile::PutPod(std::string_view otdel, std::string_view pod, bool fromDos, const tpodrec& rec) {
    if (!CheckOpen()) return;
    const bool found = FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)));
    Status st = BeginRow(Table(), !found);
    if (st.ok()) st = WriteRow(rec);
    if (!st.ok()) DbReport(W1251("pod "), st.message() + " " + rec.otdel + " " + rec.pod);
}

bool tpodbfile::GetIntField(std::string_view otdel, std::string_view pod, bool fromDos, std::string_view column,
                            int32_t& value) {
    value = 0;
    if (!CheckOpen() || !FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)))) return false;
    value = FieldInt(Table(), BindField(Table(), column));
    return true;
}

Status tpodbfile::SetIntField(std::string_view otdel, std::string_view pod, bool fromDos, std::string_view column,
                              int32_t value) {
    if (!CheckOpen()) return LastError();
    if (!FindKeyRow(OtdelKey(otdel), PodKey(PodFromMap(pod, fromDos)))) return {};
    const int field = BindField(Table(), column);
    if (field < 0) return {};
    Status st = BeginRow(Table(), false);
    if (!st.ok()) return st;
    return trowwriter(Table()).Int(field, value).Post();
}

Status tpodbfile::SetArea(std::string_view otdel, std::string_view pod, double area) {
    if (!CheckOpen()) return LastError();
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    const bool found = FindKeyRow(otdelKey, podKey);
    Status st = BeginRow(Table(), !found);
    if (!st.ok()) return st;
    trowwriter w(Table());
    if (!found) w.Str(fOtdel_, otdelKey).Str(fPod_, podKey);
    w.Float(BindField(Table(), "AREA"), area).Float(BindField(Table(), "XA"), area / 10000);
    return w.Post();
}

double tpodbfile::GetArea(std::string_view otdel, std::string_view pod) {
    if (!CheckOpen() || !FindKeyRow(OtdelKey(otdel), PodKey(OemToAnsiStr(pod)))) return 0;
    return FieldFloat(Table(), BindField(Table(), "AREA"));
}

// ---- dv -----------------------------------------------------------------------------------------

namespace {

using DvMember = std::variant<int32_t tdvrec::*, double tdvrec::*, std::string tdvrec::*>;

struct DvColumn {
    const char* name;
    DvMember member;
};

// After the keys: NUMBER and DV, which are always read, then the rest.
const DvColumn kDvMap[] = {
    {"NUMBER", &tdvrec::number},
    {"DV", &tdvrec::dv},
    {"ET", &tdvrec::et},
    {"U", &tdvrec::u},
    {"PR", &tdvrec::pr},
    {"W", &tdvrec::w},
    {"P", &tdvrec::p},
    {"H", &tdvrec::h},
    {"B", &tdvrec::b},
    {"D", &tdvrec::d},
    {"HOARD", &tdvrec::hoard},
    {"HOARDH", &tdvrec::hoardh},
    {"HOARDM", &tdvrec::hoardm},
    {"HOARDK", &tdvrec::hoardk},
    {"USAGE", &tdvrec::usage},
    {"USAGEK", &tdvrec::usagek},
    {"DAMRANGE", &tdvrec::damrange},
    {"DAMAGE", &tdvrec::damage},
};
constexpr size_t kDvAlwaysRead = 2;

} // namespace

void tdvdbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "dv", path, kKeyTags);
}

void tdvdbfile::BindFields() {
    BindKeyFields();
    fields_.clear();
    for (const DvColumn& c : kDvMap)
        fields_.push_back(BindField(Table(), c.name));
}

void tdvdbfile::CheckStructure() {
    const DbfTable& t = Table();
    if (!t.Active()) return;
    const int d = t.FieldIndex("D");
    bool holds100 = false;
    if (d >= 0 && t.Field(d).kind == DbfKind::Numeric) {
        const DbfField& f = t.Field(d);
        const int whole = f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
        holds100 = whole >= 3;
    }
    if (!holds100) (void)Restructure();
}

void tdvdbfile::ReadRow(tdvrec& rec) {
    if (fields_.size() != std::size(kDvMap)) BindFields();
    const DbfTable& t = Table();
    rec.otdel = FieldKey(t, fOtdel_, kOtdelKeyWidth);
    rec.pod = FieldKey(t, fPod_, kPodKeyWidth);
    for (size_t i = 0; i < std::size(kDvMap); ++i) {
        if (i == kDvAlwaysRead && rec.dv <= 0) break;
        ReadInto(t, fields_[i], rec, kDvMap[i].member);
    }
}

Status tdvdbfile::WriteRow(const tdvrec& rec) {
    if (fields_.size() != std::size(kDvMap)) BindFields();
    trowwriter w(Table());
    w.Str(fOtdel_, rec.otdel).Str(fPod_, rec.pod);
    for (size_t i = 0; i < std::size(kDvMap); ++i) {
        WriteFrom(w, fields_[i], rec, kDvMap[i].member);
    }
    return w.Post();
}

std::unique_ptr<tdvlist> tdvdbfile::GetList(std::string_view otdel, std::string_view pod) {
    auto list = std::make_unique<tdvlist>();
    const std::string otdelKey = OtdelKey(otdel);
    const std::string podKey = PodKey(OemToAnsiStr(pod));
    if (!CheckOpen() || !FindKeyRow(otdelKey, podKey)) return list;
    for (DbfTable& t = Table(); !t.Eof() && RowHasKey(otdelKey, podKey); t.Next()) {
        auto rec = std::make_unique<tdvrec>();
        ReadRow(*rec);
        list->Insert(rec.release());
    }
    return list;
}

bool tdvdbfile::FindRow(std::string_view otdel, std::string_view pod, tdvrec& rec, int32_t number) {
    rec.Init(otdel, number, pod);
    if (!CheckOpen() || !FindNumberedRow(rec.otdel, rec.pod, number)) return false;
    ReadRow(rec);
    return true;
}

void tdvdbfile::PutRow(std::string_view otdel, std::string_view pod, const tdvrec& rec, int32_t number) {
    if (!CheckOpen()) return;
    Status st = BeginRow(Table(), !FindNumberedRow(OtdelKey(otdel), PodKey(pod), number));
    if (st.ok()) st = WriteRow(rec);
    if (!st.ok()) DbReport(W1251("dv "), st.message() + rec.otdel + "/" + rec.pod + IntToStrZ(rec.number, 3));
}

// ---- co -----------------------------------------------------------------------------------------

void tcodbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "co", path, kKeyTags);
}

void tcodbfile::BindFields() {
    BindKeyFields();
    const DbfTable& t = Table();
    fNumber_ = BindField(t, "NUMBER");
    fDv_ = BindField(t, "DV");
    fU_ = BindField(t, "U");
    fB_ = BindField(t, "B");
    fAr_ = BindField(t, "AR");
    fShemal_ = BindField(t, "SHEMAL");
}

void tcodbfile::ReadRow(tcorec& rec) {
    const DbfTable& t = Table();
    rec.otdel = FieldKey(t, fOtdel_, kOtdelKeyWidth);
    rec.pod = FieldKey(t, fPod_, kPodKeyWidth);
    rec.number = FieldInt(t, fNumber_);
    rec.dv = FieldInt(t, fDv_);
    if (rec.dv <= 0) return;
    rec.u = FieldInt(t, fU_);
    rec.b = FieldInt(t, fB_);
    rec.ar = FieldFloat(t, fAr_);
    rec.shemal = FieldStr(t, fShemal_);
}

Status tcodbfile::WriteRow(const tcorec& rec) {
    trowwriter w(Table());
    w.Str(fOtdel_, rec.otdel).Str(fPod_, rec.pod).Int(fNumber_, rec.number).Int(fDv_, rec.dv);
    w.Int(fU_, rec.u).Int(fB_, rec.b).Float(fAr_, rec.ar).Str(fShemal_, rec.shemal);
    return w.Post();
}

bool tcodbfile::FindRow(std::string_view otdel, std::string_view pod, tcorec& rec, int32_t number) {
    rec.Clear(otdel, number, pod);
    if (!CheckOpen() || !FindNumberedRow(rec.otdel, rec.pod, number)) return false;
    ReadRow(rec);
    return true;
}

void tcodbfile::PutRow(std::string_view otdel, std::string_view pod, const tcorec& rec, int32_t number) {
    if (!CheckOpen()) return;
    Status st = BeginRow(Table(), !FindNumberedRow(OtdelKey(otdel), PodKey(pod), number));
    if (st.ok()) st = WriteRow(rec);
    if (!st.ok()) DbReport(W1251("composite "), st.message());
}

// ---- O ------------------------------------------------------------------------------------------

void todbfile::Init(std::string_view prefix, const std::string& path) {
    tgsdbfile::Init(prefix, "O", path, {"OTDEL"});
}

void todbfile::BindFields() {
    const DbfTable& t = Table();
    fOtdel_ = BindField(t, "OTDEL");
    fTu_ = BindField(t, "TU");
    fPo_ = BindField(t, "PO");
    fSl_ = BindField(t, "SL");
    fVo_ = BindField(t, "VO");
    fVt_ = BindField(t, "VT");
    fXa_ = BindField(t, "XA");
}

bool todbfile::FindOtdelRow(const std::string& key) {
    DbfTable& t = Table();
    if (t.IndexName().empty()) (void)t.SetIndex("OTDEL");
    Result<bool> found = t.FindKey({key});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFields();
    return found.value();
}

void todbfile::FindOtdel(std::string_view otdel, torec& rec) {
    if (!CheckOpen()) return;
    rec.Clear(otdel);
    if (!FindOtdelRow(rec.otdel)) {
        rec.vt = 0;
        return;
    }
    const DbfTable& t = Table();
    rec.otdel = FieldKey(t, fOtdel_, kOtdelKeyWidth);
    rec.tu = FieldInt(t, fTu_);
    rec.po = FieldInt(t, fPo_);
    rec.sl = FieldInt(t, fSl_);
    rec.vo = FieldInt(t, fVo_);
    rec.vt = FieldInt(t, fVt_);
    rec.xa = FieldFloat(t, fXa_);
}

Status todbfile::AddOtdel(std::string_view otdel) {
    if (!CheckOpen()) return LastError();
    const std::string key = OtdelKey(otdel);
    if (FindOtdelRow(key)) return {};
    Status st = Table().Append();
    if (!st.ok()) return st;
    return trowwriter(Table()).Str(fOtdel_, key).Post();
}

void todbfile::PutOtdel(std::string_view otdel, const torec& rec) {
    if (!CheckOpen()) return;
    Status st = BeginRow(Table(), !FindOtdelRow(OtdelKey(otdel)));
    if (st.ok()) {
        trowwriter w(Table());
        w.Str(fOtdel_, rec.otdel).Int(fTu_, rec.tu).Int(fPo_, rec.po).Int(fVo_, rec.vo).Int(fSl_, rec.sl);
        st = w.Int(fVt_, rec.vt).Float(fXa_, rec.xa).Post();
    }
    if (!st.ok())
        DbReport(W1251("otdel "), st.message() + " " + rec.otdel + " " + std::to_string(rec.tu) + " " +
                                      std::to_string(rec.po) + " " + std::to_string(rec.vo) + " " +
                                      std::to_string(rec.sl) + " " + std::to_string(rec.vt));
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
    Result<bool> found = t.FindKey({static_cast<double>(tu)});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFields();
    return found.value();
}

std::string ttudbfile::GetName(int32_t tu) {
    if (!CheckOpen() || !FindUnit(tu)) return {};
    return FieldStr(Table(), fName_);
}

void ttudbfile::PutName(int32_t tu, std::string_view name) {
    if (!CheckOpen()) return;
    const bool found = FindUnit(tu);
    Status st = BeginRow(Table(), !found);
    if (st.ok()) {
        trowwriter w(Table());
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
    if (!DbfSameName(t.IndexName(), "zeml")) (void)t.SetIndex("zeml");
    Result<bool> found = t.FindKey({static_cast<double>(zeml)});
    if (!found.ok()) {
        SetError(found.status());
        return false;
    }
    BindFields();
    return found.value();
}

bool tzedbfile::GetZeml(int32_t zeml, std::string& eknm, std::string& name) {
    eknm.clear();
    name.clear();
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

int32_t tzedbfile::ZemlOfEknm(std::string_view eknm, std::string_view name) {
    if (!CheckOpen()) return 0;
    DbfTable& t = Table();
    Status st = t.SetIndex("eknm");
    Result<bool> found = false;
    if (st.ok()) {
        BindFields();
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
        for (t.First(); !t.Eof(); t.Next())
            largest = std::max(largest, FieldInt(t, fZeml_));
        st = t.Append();
        if (st.ok()) st = trowwriter(t).Int(fZeml_, largest + 1).Str(fEknm_, eknm).Str(fName_, name).Post();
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
    fSl_ = BindField(Table(), "SL");
}

} // namespace qm
