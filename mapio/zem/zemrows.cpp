// The row readers of the six tables of a ZEM file. Each reads the values of a D line by the
// fields it expects, checks them (a value out of range is reported and stored as 0) and
// stores them into the enterprise's tables; PODOTDELI and IMOTI also give the contours of
// the map their compartment and sub-compartment names.
//
// A row without DL is checked but not stored. The enterprise's tables are those of the
// document's forest-enterprise data set; a data set without tables stores nothing.
#include "core/codepage.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/checks/zemrequired.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/zem/zemreader.h"
#include "mapio/zem/zemtable.h"
#include "platform/dbase/dbftable.h"
#include "platform/dbase/dbfvalue.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <variant>

namespace qm::zem {

namespace {

// A contour number as the error rows show it: digits with leading zeros, or right-aligned.
std::string ZeroPadded(int64_t value, int width) {
    // Int64ToStrW right-aligns the number and the blanks then become zeros: 42 at width 6 gives
    // 000042.
    std::string text = Int64ToStrW(value, width);
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

bool HasStar(std::string_view text) {
    return text.find('*') != std::string_view::npos;
}

// Column i belongs to the field CARNAGE1 + i and to pod.sechs[i], so the order here must stay that
// of the file's fields. PredColumns below pairs with PURPOSE1 + i and pod.preds[i] in the same
// way.
constexpr std::array<const char*, 9> SechColumns = {"SECH1", "SECH2", "SECH3", "SECH4", "SECH5",
                                                    "SECH6", "SECH7", "SECH8", "SECH9"};

constexpr std::array<const char*, 7> PredColumns = {"PRED1", "PRED2", "PRED3", "PRED4", "PRED5", "PRED6", "PRED7"};

// What the row readers share: access to the enterprise's tables, which may be absent, and reading
// with checks. In the four tables about sub-compartments a row goes through the same stages: keys,
// values with their range checks, the fit to the columns, then the write. otdelKey_ and podKey_
// hold the keys of the current row and also mark its error rows.
class tzemrowtable : public tzemtable {
public:
    using tzemtable::tzemtable;

protected:
    tgs* Gs() { return reader_.Doc().Gs.get(); }
    tpodbfile* Po() { return Gs() ? Gs()->po.get() : nullptr; }
    // The po row of the row's keys: found, or cleared for the keys.
    bool FindPod(tpodrec& pod) {
        // When the row is found, pod holds its stored values, so a later PutPod keeps the columns
        // that the table being read does not carry.
        if (Po()) return Po()->FindPod(otdelKey_, podKey_, false, pod);
        pod.Clear(otdelKey_, podKey_);
        return false;
    }
    // 226: rows of PODOTDELI1, WOODTYPE and COMPOSITE for a sub-compartment PODOTDELI lacks.
    void CheckPodKnown(bool hasDl, bool found) {
        // Rows without DL, rows with a blank key and names with a star are exempt.
        if (hasDl && !found && !otdelText_.empty() && !podText_.empty() && !HasStar(podText_)) AddError(226);
    }
    int32_t Int(int index) { return Field(index).AsInteger(); }
    double Real(int index) { return Field(index).AsFloat(); }
    // CheckIntRange sets the value to 0 when it reports it, so the result lies within lo..hi or is
    // 0.
    int32_t Ranged(int index, int32_t lo, int32_t hi) {
        int32_t value = Int(index);
        CheckIntRange(index, value, lo, hi);
        return value;
    }
    double RealRanged(int index, double lo, double hi) {
        double value = Real(index);
        CheckRealRange(index, value, lo, hi);
        return value;
    }
    // When above 0, lo..hi.
    int32_t RangedAbove0(int index, int32_t lo, int32_t hi) {
        // 0 and below pass unchecked: for HABITAT with 100..198, 50 is reported and 0 is not.
        int32_t value = Int(index);
        if (value > 0) CheckIntRange(index, value, lo, hi);
        return value;
    }

    // A value of the row and the column it is stored in.
    struct tstored {
        int index; // the field in the file
        const char* column;
        // A pointer into the record, so that FitColumns can zero the value in place; its type also
        // chooses between 210 and 213.
        std::variant<int32_t*, double*> value;
    };
    // The checks allow values that some columns cannot hold (PART 100 in U N(2,0), AGE 1000
    // in W N(3,0)); the table would refuse the whole row. Such a value is reported like one
    // out of range (210 for a whole number, 213 for a real, with the field's index) and
    // stored as 0. The open table's own width and decimals decide.
    void FitColumns(tdbfile* table, std::initializer_list<tstored> values) {
        // Without an open table there are no widths to compare with, and the values stay as they
        // are.
        if (!table || !table->CheckOpen()) return;
        const DbfTable& t = table->Table();
        std::string text;
        for (const tstored& s : values) {
            const int at = t.FieldIndex(s.column);
            // A column that the table lacks, or that is not numeric, is left unchecked.
            if (at < 0 || t.Field(at).kind != DbfKind::Numeric) continue;
            const DbfField& f = t.Field(at);
            if (int32_t* const* whole = std::get_if<int32_t*>(&s.value)) {
                if (FormatDbfNumber(**whole, f.width, f.decimals, text).ok()) continue;
                // Reported before it is zeroed, so that the error row shows the value of the file.
                AddError(210, **whole, 0, s.index);
                **whole = 0;
            } else {
                double* real = std::get<double*>(s.value);
                if (FormatDbfNumber(*real, f.width, f.decimals, text).ok()) continue;
                AddError(213, 0, *real, s.index);
                *real = 0;
            }
        }
    }
};

// --- PODOTDELI -------------------------------------------------------------------------

class tzempodotdeli : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

protected:
    // Stores the row's values into po and its VT into O, then gives the contour with the row's
    // IDENT its names. That last part does not depend on DL: a row without it is not stored, yet
    // it still names the map.
    void ReadRow() override {
        using namespace podotdeli;
        // Read ahead of the keys, because RowKeys is told whether VT is 1.
        int32_t vt = Int(VT);
        const bool hasDl = RowKeys(vt == 1);
        // Missing is tested on the value as read, since the range check may turn a bad value into
        // 0.
        CheckMissing(VT, vt);
        CheckIntRange(VT, vt, 0, 9);
        int32_t vg = Int(VIDGORA);
        // Read before VIDGORA is checked, because that check also looks at vp.
        int32_t vp = Int(VIDPOD);
        CheckMissing(VIDGORA, vg, vp);
        CheckIntRange(VIDGORA, vg, 0, 7);
        CheckMissing(VIDPOD, vp);
        CheckIntRange(VIDPOD, vp, 0, 102);
        const int32_t pr = Ranged(PROIZHOD, 0, 5);
        int32_t predna = Int(PREDNA);
        CheckMissing(PREDNA, predna);
        CheckIntRange(PREDNA, predna, 0, 156);
        const double docarea = RealRanged(DOCAREA, 0, 32000);
        if (hasDl && Po()) {
            tpodrec pod;
            FindPod(pod);
            pod.vt = vt;
            pod.vg = vg;
            pod.vp = vp;
            pod.pr1 = pr;
            pod.preds[0] = predna;
            pod.larea = docarea;
            // The first tree species as the file carries it: a file without WOODTYPE rows
            // would lose it otherwise.
            pod.dv1 = Int(DVID);
            // WASR, WISO and DIAM, like DVID above, get no range check here; whether they fit
            // their columns is all that is tested.
            pod.w1b = Int(WASR);
            pod.h1 = Int(WISO);
            pod.d1 = Int(DIAM);
            FitColumns(Po(), {{VT, "VT", &pod.vt},
                              {VIDGORA, "VG", &pod.vg},
                              {VIDPOD, "VP", &pod.vp},
                              {PROIZHOD, "PR1", &pod.pr1},
                              {PREDNA, "PRED1", &pod.preds[0]},
                              {DVID, "DV1", &pod.dv1},
                              {WASR, "W1", &pod.w1b},
                              {WISO, "H1", &pod.h1},
                              {DIAM, "D1", &pod.d1},
                              {DOCAREA, "LAREA", &pod.larea}});
            // Copied after the fit, so that w1 and w1b agree even when the value was zeroed.
            pod.w1 = pod.w1b;
            // The compartment row below gets the value that fitted po, not the one read.
            vt = pod.vt;
            Po()->PutPod(otdelKey_, podKey_, false, pod);
        }
        // The stored compartment row is looked up first so that its other fields survive. The
        // stored sub-compartment rows of one compartment all write vt, so the last one read
        // decides it.
        if (hasDl && Gs() && Gs()->O) {
            torec o;
            o.Clear(otdelKey_);
            Gs()->O->FindOtdel(otdelKey_, o);
            o.vt = vt;
            Gs()->O->PutOtdel(otdelKey_, o);
        }
        // The contour of the row gets the names.
        const int64_t ident = Field(IDENT).AsInt64();
        const auto node = reader_.ForestTree().find(ident);
        if (node == reader_.ForestTree().end() || node->second.First->Owner) {
            // The error row shows the contour's number in place of the sub-compartment name: 211
            // when the forest layer has no such contour, 212 when it already belongs to a
            // compartment.
            podKey_ = ZeroPadded(ident, 6);
            AddError(node == reader_.ForestTree().end() ? 211 : 212);
            return;
        }
        bool made = false;
        // The keys are Windows-1251 and the map keeps its names in MIK, hence the conversion here
        // and for the name below.
        totdel* otdel = reader_.OtdelOf(AnsiToOemStr(TrimSpaces(otdelKey_)), made);
        if (!otdel) return;
        if (reader_.Named(node->second.First)) AddError(115, ident);
        const std::string name = AnsiToOemStr(podText_);
        reader_.LinkContour(node->second.First, otdel, name);
        // Further contours with the same number get the same compartment and name; those that
        // already have an owner are left alone.
        for (tcontour* more : node->second.More)
            if (!more->Owner) reader_.LinkContour(more, otdel, name);
    }
};

// --- PODOTDELI1 ------------------------------------------------------------------------

class tzempodotdeli1 : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

protected:
    // Fills two records from one line: pod for the sub-compartment and o for its compartment. With
    // DL both begin from the stored rows, so what PODOTDELI wrote stays. Without DL they begin
    // empty and serve just the checks. The writes come at the end, after the values are checked
    // and fitted.
    void ReadRow() override {
        using namespace podotdeli1;
        const bool hasDl = RowKeys(false);
        tpodrec pod;
        bool found = false;
        if (hasDl)
            found = FindPod(pod);
        else
            pod.Clear(otdelKey_, podKey_);
        torec o;
        o.Clear(otdelKey_);
        if (hasDl && Gs() && Gs()->O) Gs()->O->FindOtdel(otdelKey_, o);
        CheckPodKnown(hasDl, found);

        const int32_t ekatte = Int(EKATTE);
        // An unusable code gives an empty text, and pod.zeml then keeps what the found row had. In
        // a row with DL, a valid code other than 0 gives the number of its territory; 0 clears it.
        const std::string code = ZemEkatteCode(ekatte);
        const bool validCode = !code.empty();
        const std::string settlement = validCode ? GetZemlName(code) : std::string();
        if (ZemEkatteUnknown(settlement, podText_)) AddError(220);
        // 00000 is how a file says a stand has no territory: it stays without one, and no
        // nameless territory takes a number before the territories of the other stands.
        if (hasDl && validCode && ekatte != 0 && Gs() && Gs()->ze)
            pod.zeml = Gs()->ze->ZemlOfEknm(code, settlement);
        else if (ekatte == 0)
            pod.zeml = 0;

        o.sl = Fit(STLIST, Int(STLIST));
        int32_t section = Int(SECTION);
        CheckMissing(SECTION, section);
        o.tu = Fit(SECTION, section);
        o.po = Ranged(FIRE, 0, 2);
        pod.secsect = Fit(SECSECT, Int(SECSECT));
        int32_t sobst = Int(SOBST);
        CheckMissing(SOBST, sobst);
        // A set and not a range: 11 and 99 are accepted, 12 is not.
        static constexpr std::array<int32_t, 13> ownership = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99};
        CheckInSet(SOBST, sobst, ownership);
        pod.vs = sobst;
        pod.klas = Ranged(SKLAS, 0, 96);
        pod.oblast = Ranged(OBLAST, 0, 16);
        pod.podpoas = Ranged(SUBBAND, 0, 10);
        // The file holds a real, the table a whole number. The range check comes first so that a
        // huge value cannot overflow the cast. In its default mode nearbyint sends halves to the
        // even neighbour: 850.5 becomes 850 and 851.5 becomes 852.
        pod.wiso = int32_t(std::nearbyint(RealRanged(NADMVIS, 0, 3000)));
        pod.izl = Ranged(FRONTAGE, 0, 9);
        pod.relef = Ranged(RELIEF, 0, 10);
        pod.mestoraste = Ranged(MESTO, 0, 155);
        pod.naklon = Ranged(SLOPE, 0, 100);
        pod.stroej = Ranged(STRUCTURE, 0, 2);
        pod.status = Ranged(STATE, 0, 3);
        pod.stalk = Ranged(STALK, 0, 100);
        pod.shema = Text(SCHEME);
        pod.pochva = Ranged(SOIL, 0, 30);
        pod.mehs = Ranged(COMPOSIT, 0, 4);
        pod.kamen = Ranged(STONY, 0, 5);
        pod.platnost = Ranged(DENSITY, 0, 3);
        pod.depth = Ranged(DEPTH, 0, 9);
        pod.wlajnost = Ranged(HUMIDITY, 0, 7);
        pod.erozia = Ranged(EROSION, 0, 6);
        pod.erosion1 = Ranged(EROSION1, 0, 5);
        pod.explan1 = Text(EXPLAN1);
        pod.erosion2 = Ranged(EROSION2, 0, 5);
        pod.explan2 = Text(EXPLAN2);
        pod.osnskala = Ranged(ROCK, 0, 69);
        pod.bogat = Ranged(RICHES, 0, 7);
        pod.neleso = Ranged(NELESO, 0, 100);
        pod.sech = Ranged(CARNAGE, 0, 100);
        // Kept apart from pod, as it is written on its own after PutPod.
        const int32_t caryear = Ranged(CARYEAR, 0, 2100);
        for (int i = 0; i < 9; ++i) {
            int32_t sech = ValIntTrim(Field(CARNAGE1 + i).AsString());
            CheckIntRange(CARNAGE1 + i, sech, 0, 85);
            pod.sechs[size_t(i)] = sech;
        }
        pod.sech1 = pod.sechs[0];
        pod.sech2 = pod.sechs[1];
        pod.nasoka = Fit(NASOKA, Int(NASOKA));
        pod.pcp1 = Fit(PCP1, Int(PCP1));
        pod.pcparea1 = FitReal(PCPAREA1, Real(PCPAREA1));
        pod.pcp2 = Fit(PCP2, Int(PCP2));
        pod.pcparea2 = FitReal(PCPAREA2, Real(PCPAREA2));
        pod.merge = Fit(MERGE, Int(MERGE));
        pod.shemal = Text(SCHEMEL);
        pod.purpos = Fit(PURPOSE, Int(PURPOSE));
        pod.pasha = Fit(GRAZING, Int(GRAZING));
        // Just the first of the seven purposes is checked for being missing.
        CheckMissing(PURPOSE1, Int(PURPOSE1));
        for (int i = 0; i < 7; ++i)
            pod.preds[size_t(i)] = Ranged(PURPOSE1 + i, 0, 156);
        // These fields are read from version 2.11 on. With a 2.10 file pod keeps the values of the
        // stored row.
        if (reader_.Version() >= Version211) {
            pod.naturah = Field(N2KHABIT).AsBoolean();
            pod.naturab = Field(N2KBIRDS).AsBoolean();
            pod.mestoob = RangedAbove0(HABITAT, 100, 198);
            pod.zonanh = RangedAbove0(ZONAN2KH, 100, 3000);
            pod.zonanb = RangedAbove0(ZONAN2KB, 100, 3000);
        }
        if (!hasDl) return;
        int32_t year = caryear;
        FitColumns(Po(), {{SECSECT, "SECSECT", &pod.secsect},
                          {SOBST, "VS", &pod.vs},
                          {SKLAS, "KLAS", &pod.klas},
                          {OBLAST, "OBLAST", &pod.oblast},
                          {SUBBAND, "PODPOAS", &pod.podpoas},
                          {NADMVIS, "WISO", &pod.wiso},
                          {FRONTAGE, "IZL", &pod.izl},
                          {RELIEF, "RELEF", &pod.relef},
                          {MESTO, "MESTORASTE", &pod.mestoraste},
                          {SLOPE, "NAKLON", &pod.naklon},
                          {STRUCTURE, "STROEJ", &pod.stroej},
                          {STATE, "STATUS", &pod.status},
                          {STALK, "STALK", &pod.stalk},
                          {SOIL, "POCHVA", &pod.pochva},
                          {COMPOSIT, "MEHS", &pod.mehs},
                          {STONY, "KAMEN", &pod.kamen},
                          {DENSITY, "PLATNOST", &pod.platnost},
                          {DEPTH, "DEPTH", &pod.depth},
                          {HUMIDITY, "WLAJNOST", &pod.wlajnost},
                          {EROSION, "EROZIA", &pod.erozia},
                          {EROSION1, "EROSION1", &pod.erosion1},
                          {EROSION2, "EROSION2", &pod.erosion2},
                          {ROCK, "OSNSKALA", &pod.osnskala},
                          {RICHES, "BOGAT", &pod.bogat},
                          {NELESO, "NELESO", &pod.neleso},
                          {CARNAGE, "SECH", &pod.sech},
                          {CARYEAR, "SECHGOD", &year},
                          {NASOKA, "NASOKA", &pod.nasoka},
                          {PCP1, "PCP1", &pod.pcp1},
                          {PCPAREA1, "PCPAREA1", &pod.pcparea1},
                          {PCP2, "PCP2", &pod.pcp2},
                          {PCPAREA2, "PCPAREA2", &pod.pcparea2},
                          {MERGE, "MERGE", &pod.merge},
                          {PURPOSE, "PURPOS", &pod.purpos},
                          {GRAZING, "PASHA", &pod.pasha},
                          {HABITAT, "mestoob", &pod.mestoob},
                          {ZONAN2KH, "ZonanH", &pod.zonanh},
                          {ZONAN2KB, "ZonanB", &pod.zonanb}});
        for (int i = 0; i < 9; ++i)
            FitColumns(Po(), {{CARNAGE1 + i, SechColumns[size_t(i)], &pod.sechs[size_t(i)]}});
        // Set again, because the fit may have zeroed the first two values since they were copied
        // above.
        pod.sech1 = pod.sechs[0];
        pod.sech2 = pod.sechs[1];
        for (int i = 0; i < 7; ++i)
            FitColumns(Po(), {{PURPOSE1 + i, PredColumns[size_t(i)], &pod.preds[size_t(i)]}});
        FitColumns(Gs() ? Gs()->O.get() : nullptr,
                   {{STLIST, "SL", &o.sl}, {SECTION, "TU", &o.tu}, {FIRE, "PO", &o.po}});
        if (Po()) {
            // The row is written first, so that SetIntField has a row to put the year into.
            Po()->PutPod(otdelKey_, podKey_, false, pod);
            (void)Po()->SetIntField(otdelKey_, podKey_, false, "SECHGOD", year);
        }
        // The sub-compartments of a compartment share this row, so SL, TU and PO come from the
        // last one read.
        if (Gs() && Gs()->O) Gs()->O->PutOtdel(otdelKey_, o);
    }
};

// --- WOODTYPE --------------------------------------------------------------------------

class tzemwoodtype : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

protected:
    // NUMBER tells which of up to eleven rows of the sub-compartment the line is for. The record
    // starts from the stored row when there is one; its values are checked, fitted and written.
    // pod is looked up just to learn whether the sub-compartment is known.
    void ReadRow() override {
        using namespace woodtype;
        const bool hasDl = RowKeys(false);
        tpodrec pod;
        const bool found = hasDl && FindPod(pod);
        CheckPodKnown(hasDl, found);
        const int32_t number = Int(NUMBER);
        // NUMBER is part of the row's key, so a bad one cannot be stored as 0 like other values:
        // the line is reported and dropped, its remaining values unchecked.
        if (number < 1 || number > 11) {
            AddError(210, number, 0, NUMBER);
            return;
        }
        tdvrec r;
        // Null without a data set or without its dv table; the checks then still run, on an empty
        // record.
        tdvdbfile* dv = Gs() ? Gs()->dv.get() : nullptr;
        if (hasDl && dv)
            dv->FindRow(otdelKey_, podKey_, r, number);
        else
            r.Init(otdelKey_, number, podKey_);
        r.dv = Ranged(TYPE, 0, 287);
        r.et = Ranged(STAGE, 0, 6);
        r.u = Ranged(PART, 0, 100);
        r.pr = Ranged(ORIGIN, 0, 5);
        r.w = Ranged(AGE, 0, 1000);
        r.p = Ranged(FULLNESS, 0, 1000);
        r.h = RealRanged(HEIGHT, 0, 200);
        r.b = Ranged(BONITET, 0, 100);
        r.d = Ranged(DIAMETER, 0, 1000);
        r.hoard = RealRanged(HOARD, 0, 100000);
        r.hoardh = RealRanged(HOARDH, 0, 10000);
        r.hoardm = Ranged(HOARDM, 0, 7);
        r.hoardk = RealRanged(HOARDK, 0, 100000);
        r.usage = RealRanged(USAGE, 0, 100000);
        r.usagek = RealRanged(USAGEK, 0, 10000);
        r.damrange = Text(DAMRANGE);
        r.damage = Fit(DAMAGE, Int(DAMAGE));
        if (!hasDl || !dv) return;
        FitColumns(dv, {{TYPE, "DV", &r.dv},
                        {STAGE, "ET", &r.et},
                        {PART, "U", &r.u},
                        {ORIGIN, "PR", &r.pr},
                        {AGE, "W", &r.w},
                        {FULLNESS, "P", &r.p},
                        {HEIGHT, "H", &r.h},
                        {BONITET, "B", &r.b},
                        {DIAMETER, "D", &r.d},
                        {HOARD, "HOARD", &r.hoard},
                        {HOARDH, "HOARDH", &r.hoardh},
                        {HOARDM, "HOARDM", &r.hoardm},
                        {HOARDK, "HOARDK", &r.hoardk},
                        {USAGE, "USAGE", &r.usage},
                        {USAGEK, "USAGEK", &r.usagek},
                        {DAMAGE, "DAMAGE", &r.damage}});
        dv->PutRow(otdelKey_, podKey_, r, number);
    }
};

// --- COMPOSITE -------------------------------------------------------------------------

class tzemcomposite : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

protected:
    // Goes the way of WOODTYPE, with NUMBER in 1..5, but here the sub-compartment's record matters
    // too: its larea is the upper limit for AREA. PODOTDELI writes larea, so that table has to be
    // read before this one.
    void ReadRow() override {
        using namespace composite;
        const bool hasDl = RowKeys(false);
        tpodrec pod;
        const bool found = hasDl && FindPod(pod);
        CheckPodKnown(hasDl, found);
        const int32_t number = Int(NUMBER);
        if (number < 1 || number > 5) {
            AddError(210, number, 0, NUMBER);
            return;
        }
        tcorec r;
        tcodbfile* co = Gs() ? Gs()->co.get() : nullptr;
        if (hasDl && co)
            co->FindRow(otdelKey_, podKey_, r, number);
        else
            r.Clear(otdelKey_, number, podKey_);
        r.dv = Ranged(TYPE, 0, 287);
        r.u = Ranged(PART, 0, 100);
        r.b = Ranged(BONITET, 0, 100);
        // With larea 12.5, an AREA of 13 is reported and stored as 0. For an unknown
        // sub-compartment or a row without DL the limit is 0, so a positive area is reported.
        r.ar = RealRanged(AREA, 0, found ? pod.larea : 0);
        r.shemal = Text(SCHEMEL);
        if (!hasDl || !co) return;
        FitColumns(co, {{TYPE, "DV", &r.dv}, {PART, "U", &r.u}, {BONITET, "B", &r.b}, {AREA, "AR", &r.ar}});
        co->PutRow(otdelKey_, podKey_, r, number);
    }
};

// --- SECTIONS --------------------------------------------------------------------------

class tzemsections : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

protected:
    // Stores the name of a section under its code in tu. The row belongs to no stand, so the keys
    // are cleared, which keeps those of an earlier row out of its errors. RowKeys is not called,
    // so DL is tested here.
    void ReadRow() override {
        using namespace sections;
        otdelKey_.clear();
        podKey_.clear();
        const std::string dl = TrimSpaces(Field(DL).AsString()).substr(0, 2);
        const int32_t cod = Int(COD);
        const std::string name = Text(NAME);
        if (cod == 0) AddError(224);
        if (cod < 0) AddError(225, cod);
        if (dl.empty()) {
            AddError(214, cod);
            return;
        }
        ttudbfile* tu = Gs() ? Gs()->tu.get() : nullptr;
        if (!tu) return;
        // A code that already has a name is reported, and PutName is still called with the new
        // one.
        if (!tu->GetName(cod).empty()) AddError(216, cod);
        tu->PutName(cod, name);
    }
};

// --- IMOTI -----------------------------------------------------------------------------

// The group of a land-use code (four characters, compared as text) for territory kind 1.
char LandUseGroup(std::string_view ntp) {
    struct trange {
        std::string_view from, to;
    };
    // The gaps matter: 1115 lies between 1113 and 1119 but in none of the ranges, so it falls to
    // group 5.
    static constexpr trange group1[] = {{"1100", "1113"}, {"1119", "1119"}, {"1131", "1131"},
                                        {"1139", "1142"}, {"1144", "1144"}, {"1149", "1152"}};
    static constexpr trange group2[] = {{"1200", "1221"}, {"1223", "1239"}, {"1922", "1922"}};
    static constexpr trange group3[] = {{"1143", "1143"}, {"1145", "1145"}, {"1147", "1147"}, {"1300", "1321"},
                                        {"1329", "1430"}, {"1431", "1431"}, {"8600", "8600"}};
    static constexpr trange group4[] = {{"4000", "4415"}, {"4419", "4419"}, {"4712", "4712"},
                                        {"4910", "4910"}, {"4919", "4919"}, {"8500", "8500"}};
    // Both ends belong to a range. Comparing text gives the order of the numbers as long as the
    // codes have four digits.
    const auto in = [ntp](std::span<const trange> ranges) {
        for (const trange& r : ranges)
            if (ntp >= r.from && ntp <= r.to) return true;
        return false;
    };
    // The groups share no four-digit code, so the order of these tests does not change the result.
    // A code in none of them, an empty one included, gives 5.
    if (in(group1)) return '1';
    if (in(group2)) return '2';
    if (in(group3)) return '3';
    if (in(group4)) return '4';
    return '5';
}

// Names the parcels of the cadastral layer. Their compartments are formed from the territory kind
// and the land-use group, and the parcel numbers serve as sub-compartment names. Prepare comes
// first, since ReadRow writes compartment rows into the tables it opens.
class tzemimoti : public tzemrowtable {
public:
    using tzemrowtable::tzemrowtable;

    // The enterprise code is asked for until it is one (or the question is cancelled); then
    // the enterprise's tables beside the file are opened. False when cancelled.
    bool Prepare() override {
        tafile& doc = reader_.Doc();
        tzemprompts* prompts = reader_.Context().Prompts;
        for (;;) {
            // A reader without prompts counts as cancelled; ReadTable then reports 207 and skips
            // the table.
            if (!prompts || !prompts->EditDocumentSettings(doc)) return false;
            if (doc.Gs && doc.Gs->code.size() == 2 && HasNonCyrillicChar(doc.Gs->code)) break;
            BeepDefault();
        }
        // A copy, so that Open is not handed a member of the object it works on.
        const std::string code = doc.Gs->code;
        doc.Gs->Open(code, reader_.Context().ZemPath);
        return true;
    }

protected:
    // Finds the contour by IDENT, works out its compartment and name, and links it. The parcel
    // itself gets no table row here; a newly made compartment does.
    void ReadRow() override {
        using namespace imoti;
        otdelKey_.clear();
        podKey_.clear();
        const int64_t ident = Field(IDENT).AsInt64();
        const auto node = reader_.CadastreTree().find(ident);
        if (node == reader_.CadastreTree().end()) {
            podKey_ = Int64ToStrW(ident, 8);
            AddError(211);
            return;
        }
        // Such a row names nothing and gives no error here; if no other row names its contour,
        // Finish reports it as 114.
        if (Int(IDENTN) != 0 || Int(IDENTI) == 0) return;
        tcontour* contour = node->second.First;
        if (contour->Owner) {
            podKey_ = Int64ToStrW(ident, 8);
            AddError(212);
            return;
        }
        // IDENTM 12 and IDENTI 45 give parcel 12045. The product is 64-bit, so a large IDENTM does
        // not overflow 32 bits.
        const int64_t parcel = Field(IDENTM).AsInt64() * 1000 + Int(IDENTI);
        const int32_t vidt = Int(VIDT);
        const std::string ntp = TrimSpaces(Field(NTP).AsString());
        // Kind 1 is split by land use and the others are not: kind 1 with NTP 1200 gives 12000,
        // kind 3 gives 30000.
        const std::string number =
            vidt == 1 ? std::string("1") + LandUseGroup(ntp) + "000" : std::to_string(vidt) + "0000";
        bool made = false;
        totdel* otdel = reader_.OtdelOf(number, made);
        if (!otdel) return;
        // The kind is written once, when the compartment is made; one the document already had
        // keeps its stored row. GetOtdel comes before the write so that other stored fields
        // survive.
        if (made && Gs()) {
            torec o;
            o.Clear(number);
            Gs()->GetOtdel(number, o);
            o.vt = vidt;
            Gs()->PutOtdel(number, o);
        }
        const std::string name = std::to_string(parcel);
        tcontour* same = nullptr;
        // The compartment already has a parcel of this name. The contour is then marked as named,
        // which spares it error 114, but it is not linked: it stays with the reader and is freed
        // when the reader ends.
        if (reader_.Doc().FindPodInOtdel(name, *otdel, same)) {
            contour->Name = name.substr(0, 10);
            contour->OtdelNo = otdel->Number;
            reader_.MarkNamed(contour);
            return;
        }
        reader_.LinkContour(contour, otdel, name);
    }
};

} // namespace

// The caller must rule out an unknown kind, as ReadTable does with TableNone; it would fall to the
// default and be read as COMPOSITE.
std::unique_ptr<tzemtable> MakeZemTable(int kind, tzemreader& reader, int32_t tableLine) {
    switch (kind) {
    case TableImoti:
        return std::make_unique<tzemimoti>(reader, kind, tableLine);
    case TableSections:
        return std::make_unique<tzemsections>(reader, kind, tableLine);
    case TablePodotdeli:
        return std::make_unique<tzempodotdeli>(reader, kind, tableLine);
    case TablePodotdeli1:
        return std::make_unique<tzempodotdeli1>(reader, kind, tableLine);
    case TableWoodtype:
        return std::make_unique<tzemwoodtype>(reader, kind, tableLine);
    default:
        return std::make_unique<tzemcomposite>(reader, kind, tableLine);
    }
}

} // namespace qm::zem
