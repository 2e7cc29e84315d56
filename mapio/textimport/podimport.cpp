// The inventory import (ImportPodText): sub-compartment lines into the sub-compartment,
// tree-species, future-composition and compartment tables of the map's enterprise. Every
// line is checked before a row is written, against the format and against the project: a
// forest unit or a territory the project lacks, or a value its table's column cannot hold,
// makes a bad line, so that no line leaves some of its rows written and others refused.
#include "mapio/textimport/textimport.h"

#include "core/codepage.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "db/forest/keys.h"
#include "map/forest/afile.h"
#include "mapio/textimport/keptimport.h"
#include "mapio/textimport/textcheck.h"
#include "mapio/textimport/textlines.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qm {

namespace {

// Whether a normalised key can key a row: a line without its keys would write rows with
// empty keys, and so would a compartment that is no number ("x"); a key longer than its
// field would be cut into another key; control characters are no number's.
bool TableKey(std::string_view key, int width) {
    if (TrimBlanks(key).empty() || key.size() > size_t(width)) return false;
    return std::none_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

int32_t RecodePred2(int32_t v) {
    switch (v) {
    case 0:
    case 90:
        return 2;
    case 91:
        return 4;
    case 92:
        return 5;
    case 82:
    case 86:
        return 99;
    case 83:
        return 10;
    case 84:
        return 7;
    case 89:
        return 11;
    default:
        return v;
    }
}

bool HabitatCode(int32_t v) {
    return (v >= 101 && v <= 117) || (v >= 119 && v <= 121) || v == 124 || v == 125 || (v >= 130 && v <= 169);
}

// The rows an inventory line writes besides its sub-compartment row: the compartment's
// forest unit and the tree-species and future-composition groups that are there.
struct tpodrows {
    int32_t tu = 0;
    std::vector<std::pair<int32_t, tdvrec>> dvs;
    std::vector<std::pair<int32_t, tcorec>> cos;
};

// The fields of an inventory line past its two keys into the sub-compartment record, which
// holds the row read from the table, and into rows.
void ReadPodFields(tfields& f, const std::string& otdel, const std::string& pod, tpodrec& r, tpodrows& rows) {
    r.larea = f.Area();
    rows.tu = f.Int();
    r.zeml = f.Int();
    r.vg = f.Int();
    r.vp = f.Int();
    r.klas = f.Int();
    for (size_t i = 0; i < 7; ++i)
        r.preds[i] = f.Int();
    r.preds[7] = r.preds[8] = r.preds[9] = 0;
    r.oblast = f.Int();
    r.podpoas = f.Int();
    r.wiso = f.Int();
    r.izl = f.Int();
    r.relef = f.Int();
    r.naklon = f.Int();
    r.mestoraste = f.Int();
    r.stroej = f.Int();
    r.status = f.Int();
    f.Skip(); // 25
    r.shema = f.Text(8);
    r.pochva = f.Int();
    r.mehs = f.Int();
    r.kamen = f.Int();
    r.platnost = f.Int();
    r.depth = f.Int();
    r.wlajnost = f.Int();
    r.erozia = f.Int();
    r.explan1 = f.Text(8);
    r.explan2 = f.Text();
    r.osnskala = f.Int();
    r.neleso = f.Int();
    r.bogat = f.Int();
    r.sech = f.Int();
    for (size_t i = 0; i < 9; ++i)
        r.sechs[i] = f.Int();

    r.vs = RecodePred2(r.preds[1]);
    for (size_t i = 1; i <= 4; ++i)
        r.preds[i] = r.preds[i + 1];
    for (size_t i = 0; i < 7; ++i) {
        int32_t& v = r.preds[i];
        if (v == 127 || v == 129) r.naturab = true;
        if (v == 128 || v == 129) r.naturah = true;
        if (v >= 127 && v <= 129) {
            v = 0;
        } else if (HabitatCode(v)) {
            r.mestoob = v;
            v = 0;
        }
    }

    for (int32_t k = 1; k <= 16; ++k) {
        tdvrec d;
        d.Init(otdel, k, pod);
        d.dv = f.Int();
        d.et = f.Int();
        d.u = f.Int();
        d.damrange = f.Text(5);
        d.damage = f.Int();
        d.pr = f.Int();
        d.w = f.Int();
        d.p = f.Int();
        d.h = f.Int();
        d.b = f.Int();
        d.d = f.Int();
        d.hoardm = f.Int();
        d.hoardh = f.Real();
        d.hoard = f.Real();
        d.hoardk = f.Real();
        d.usage = f.Real();
        d.usagek = f.Real();
        if (d.dv > 0) rows.dvs.emplace_back(k, d);
    }
    r.nasoka = f.Int();
    r.pcp1 = f.Int();
    r.pcparea1 = f.Area();
    r.pcp2 = f.Int();
    r.pcparea2 = f.Area();
    r.merge = f.Int();
    r.shemal = f.Text(8);
    r.purpos = f.Int();
    for (int32_t k = 1; k <= 5; ++k) {
        tcorec c;
        c.Clear(otdel, k, pod);
        c.dv = f.Int();
        c.u = f.Int();
        c.b = f.Int();
        c.ar = f.Area();
        c.shemal = f.Text(8);
        if (c.dv > 0) rows.cos.emplace_back(k, c);
    }
    f.Skip(); // 354
    r.pasha = f.Int();
}

// The keys of an inventory line: the compartment as written, the sub-compartment
// converted from MIK as the rows take it, and the one from the file for the look-up.
struct tpodkeys {
    std::string otdel, pod, podMik;
};

tpodkeys CutPodKeys(tfields& f) {
    tpodkeys keys;
    keys.otdel = f.Text(10);
    keys.podMik = f.Text(10);
    keys.pod = OemToAnsiStr(keys.podMik);
    return keys;
}

// Why a row of the line would be refused by its table (a value wider than its column);
// empty when every row takes its values.
std::string RowsRefused(tgs& gs, const tpodkeys& keys, const tpodrec& r, const tpodrows& rows) {
    if (std::string why = gs.po->Refused(r); !why.empty()) return why;
    for (const auto& [k, d] : rows.dvs)
        if (std::string why = gs.dv->Refused(d); !why.empty())
            return why + W1251(" (дървесен вид ") + std::to_string(k) + ")";
    for (const auto& [k, c] : rows.cos)
        if (std::string why = gs.co->Refused(c); !why.empty())
            return why + W1251(" (бъдещ състав ") + std::to_string(k) + ")";
    torec o;
    o.Clear(keys.otdel);
    o.tu = rows.tu;
    if (std::string why = gs.O->Refused(o); !why.empty()) return why + W1251(" (таблица на отделите)");
    return {};
}

// Why an inventory line does not fit (empty when it does): keys that cannot key a row, a
// number field that is no number, a negative area, a forest unit or a territory the project
// lacks (0: none given), a value a table cannot hold.
std::string PodLineWhy(tgs& gs, const std::string& line) {
    tfields f(line);
    const tpodkeys keys = CutPodKeys(f);
    if (!TableKey(OtdelKey(keys.otdel), kOtdelKeyWidth))
        return W1251("номерът на отдела (поле 1) липсва или не е номер");
    if (!TableKey(PodKey(keys.pod), kPodKeyWidth))
        return W1251("номерът на подотдела (поле 2) липсва или е твърде дълъг");
    tpodrec r;
    r.Clear(keys.otdel, keys.pod);
    tpodrows rows;
    ReadPodFields(f, keys.otdel, keys.pod, r, rows);
    if (!f.Why().empty()) return f.Why();
    if (rows.tu != 0 && !(gs.tu && gs.tu->HasUnit(rows.tu)))
        return W1251("горскостопански участък ") + std::to_string(rows.tu) + W1251(" (поле 4) няма в проекта");
    std::string eknm, name;
    if (r.zeml != 0 && !(gs.ze && gs.ze->GetZeml(r.zeml, eknm, name)))
        return W1251("землище ") + std::to_string(r.zeml) + W1251(" (поле 5) няма в проекта");
    return RowsRefused(gs, keys, r, rows);
}

// Writes the rows of a line that fits: its tree-species and future-composition groups, its
// sub-compartment row (read first: the columns the line does not give keep their values)
// and its compartment's forest unit. The first write that fails is returned.
Status WritePodLine(tgs& gs, const std::string& line) {
    tfields f(line);
    const tpodkeys keys = CutPodKeys(f);
    tpodrec r;
    r.Clear(keys.otdel, keys.pod);
    gs.po->FindPod(keys.otdel, keys.podMik, true, r);
    tpodrows rows;
    ReadPodFields(f, keys.otdel, keys.pod, r, rows);
    for (const auto& [k, d] : rows.dvs)
        if (Status st = gs.dv->StoreRow(keys.otdel, keys.pod, d, k); !st.ok()) return st;
    for (const auto& [k, c] : rows.cos)
        if (Status st = gs.co->StoreRow(keys.otdel, keys.pod, c, k); !st.ok()) return st;
    if (Status st = gs.po->StorePod(keys.otdel, keys.pod, false, r); !st.ok()) return st;
    // The compartment row once, with this line's forest unit; its other values stay.
    torec o;
    o.Clear(keys.otdel);
    gs.GetOtdel(keys.otdel, o);
    o.tu = rows.tu;
    return gs.O->StoreOtdel(keys.otdel, o);
}

std::string PodFormat() {
    return W1251("файл с лесоустройствени данни (отдел, подотдел, площ, ... разделени със запетаи)");
}

} // namespace

Status ImportPodText(tafile& doc, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn,
                     std::string_view file) {
    if (NoEnterprise(doc)) return {};
    tgs& gs = *doc.Gs;
    if (!gs.dv || !gs.co || !gs.O) return {};
    if (Status st = TablesWritable({gs.po.get(), gs.dv.get(), gs.co.get(), gs.O.get()}); !st.ok()) return st;
    if (Status st = RefuseUtf8(bytes, file); !st.ok()) return st;
    const std::vector<std::string> lines = TextLines(bytes);
    const tlinecheck check =
        CheckLines(lines, file, PodFormat(), [&gs](const std::string& line) { return PodLineWhy(gs, line); });
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    tkeptimport kept;
    const std::string command =
        W1251("Внос на лесоустройствени данни") + (file.empty() ? std::string() : W1251(" от ") + std::string(file));
    if (Status st = kept.Begin(command, {gs.po.get(), gs.dv.get(), gs.co.get(), gs.O.get()}); !st.ok()) return st;
    return kept.End(WriteLines(lines, check, gauge, [&gs](const std::string& line) { return WritePodLine(gs, line); }));
}

} // namespace qm
