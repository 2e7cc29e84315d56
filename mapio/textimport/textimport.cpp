#include "mapio/textimport/textimport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "db/forest/keys.h"
#include "geo/coordsys.h"
#include "geo/pairsystem.h"
#include "georef/transform/maptrans.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/textimport/textcheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <vector>

namespace qm {

namespace {

// The lines of the bytes, without their ends: a line ends at LF, a CR before it is dropped;
// a last line without its end counts, an end at the very end starts no empty line.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Every byte of the file; none when it does not exist. found: the file's name as the
// folder spells it (empty: none).
Result<std::string> ReadBytes(const std::string& fileName, std::string& foundName) {
    const std::optional<std::string> found = FindFileNoCase(fileName);
    foundName = found.value_or(std::string());
    if (!found) return std::string();
    const Status unreadable(1, W1251("Файлът ") + MessageName(*found) + W1251(" не може да бъде прочетен."));
    std::ifstream in(*found, std::ios::binary);
    if (!in) return unreadable;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Status(1, W1251("Грешка при четене на ") + MessageName(*found));
    return bytes;
}

std::string TrimBlanks(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return std::string(s.substr(a, b - a));
}

bool NoEnterprise(const tafile& doc) {
    return !doc.Gs || TrimBlanks(doc.Gs->code).empty() || !doc.Gs->po;
}

// Whether every table an import writes can be written, asked before its first row: the
// rows of a line go into several tables, and a table another program holds read-only would
// get none of what the others got.
Status TablesWritable(std::initializer_list<tdbfile*> tables) {
    for (tdbfile* table : tables)
        if (table && table->IsReadOnly())
            return Status(1, W1251("Таблица ") + table->BareName() + ".dbf" +
                                 W1251(" липсва или не може да бъде записвана. Нищо не е внесено."));
    return {};
}

void StartGauge(tfeedback* gauge, size_t lines) {
    if (gauge) gauge->Reset(static_cast<int32_t>(lines));
}

// The line numbers of lines left out, as a message names them: "2, 5, 7 и още 3".
std::string LineList(const std::vector<size_t>& lines) {
    std::string numbers;
    for (size_t k = 0; k < lines.size() && k < 10; ++k)
        numbers += (k ? ", " : "") + std::to_string(lines[k]);
    if (lines.size() > 10) numbers += W1251(" и още ") + std::to_string(lines.size() - 10);
    return numbers;
}

// Fields cut off the front of a line, one after the other. The first number field that is
// no number as a whole (read as far as it goes it would be a value the line never held),
// and the first negative area, are remembered with the field's number.
class tfields {
public:
    explicit tfields(std::string line) : rest_(std::move(line)) {}
    std::string Text() {
        ++field_;
        return CutCommaField(rest_);
    }
    std::string Text(size_t width) { return Text().substr(0, width); }
    int32_t Int() {
        const std::string field = Text();
        if (!WholeField(field)) Bad(W1251(" не е цяло число"));
        return ValIntTrim4(Trim(field, kBlanksAndTabs));
    }
    double Real() {
        const std::string field = Text();
        if (!NumberField(field)) Bad(W1251(" не е число"));
        return ValRealTrim2(Trim(field, kBlanksAndTabs));
    }
    double Area() {
        const std::string field = Text();
        if (!NumberField(field))
            Bad(W1251(" (площ) не е число"));
        else if (!NonNegativeField(field))
            Bad(W1251(" (площ) е отрицателно"));
        return ValRealTrim2(Trim(field, kBlanksAndTabs));
    }
    void Skip() { (void)Text(); }
    // Why the fields cut so far do not fit; empty when they do.
    const std::string& Why() const { return why_; }

private:
    void Bad(const std::string& what) {
        if (why_.empty()) why_ = W1251("поле ") + std::to_string(field_) + what;
    }

    std::string rest_;
    int field_ = 0;
    std::string why_;
};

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

// Why an inventory line does not fit (empty when it does): keys that cannot key a row, a
// number field that is no number, a negative area.
std::string PodLineWhy(const std::string& line) {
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
    return f.Why();
}

// Why a territory line does not fit: a number that is no whole number above 0, a code the
// settlement list does not know (the territory would get it and lose its name).
std::string ZemlLineWhy(const std::string& line) {
    tfields f(line);
    const int32_t number = f.Int();
    f.Skip();
    const std::string eknm = f.Text();
    if (!f.Why().empty() || number <= 0) return W1251("номерът на землището (поле 1) не е цяло число над 0");
    if (Trim(eknm, kBlanksAndTabs).empty()) return W1251("няма код по ЕКАТТЕ (поле 3)");
    if (GetZemlName(eknm).empty()) {
        const bool shown = eknm.size() <= 10 && std::none_of(eknm.begin(), eknm.end(), [](char c) {
                               return static_cast<unsigned char>(c) < 0x20;
                           });
        return W1251("кодът по ЕКАТТЕ (поле 3) ") + (shown ? W1251("„") + eknm + W1251("“ ") : std::string()) +
               W1251("не е в списъка на населените места");
    }
    return {};
}

// The formats as the messages name them.
std::string PodFormat() {
    return W1251("файл с лесоустройствени данни (отдел, подотдел, площ, ... разделени със запетаи)");
}
std::string ZemlFormat() {
    return W1251("файл със землища (номер, поле, код по ЕКАТТЕ)");
}
std::string PointsFormat() {
    return W1251("файл с точки (номер, север, изток, разделени с интервали)");
}
std::string AreasFormat() {
    return W1251("файл с площи (отдел, подотдел, площ в хектари)");
}

} // namespace

Status ImportPodText(tafile& doc, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn,
                     std::string_view file) {
    if (NoEnterprise(doc)) return {};
    tgs& gs = *doc.Gs;
    if (Status st = TablesWritable({gs.po.get(), gs.dv.get(), gs.co.get(), gs.O.get()}); !st.ok()) return st;
    const std::vector<std::string> lines = SplitLines(bytes);
    const tlinecheck check = CheckLines(lines, file, PodFormat(), PodLineWhy);
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    StartGauge(gauge, lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (gauge) gauge->StepBy(1);
        if (!check.Takes(i)) continue;
        tfields f(lines[i]);
        const tpodkeys keys = CutPodKeys(f);
        const std::string& otdel = keys.otdel;
        const std::string& pod = keys.pod;
        tpodrec r;
        r.Clear(otdel, pod);
        gs.po->FindPod(otdel, keys.podMik, true, r);
        tpodrows rows;
        ReadPodFields(f, otdel, pod, r, rows);
        for (auto& [k, d] : rows.dvs)
            gs.dv->PutRow(otdel, pod, d, k);
        for (auto& [k, c] : rows.cos)
            gs.co->PutRow(otdel, pod, c, k);
        gs.po->PutPod(otdel, pod, false, r);

        // The compartment row once, with this line's forest unit; its other values stay.
        torec o;
        o.Clear(otdel);
        gs.GetOtdel(otdel, o);
        o.tu = rows.tu;
        gs.PutOtdel(otdel, o);
    }
    return {};
}

Status ImportZemlText(tafile& doc, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn,
                      std::string_view file) {
    if (NoEnterprise(doc) || !doc.Gs->ze) return {};
    const std::vector<std::string> lines = SplitLines(bytes);
    const tlinecheck check = CheckLines(lines, file, ZemlFormat(), ZemlLineWhy);
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    StartGauge(gauge, lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (gauge) gauge->StepBy(1);
        if (!check.Takes(i)) continue;
        tfields f(lines[i]);
        const int32_t number = f.Int();
        f.Skip();
        const std::string eknm = f.Text();
        Status s = doc.Gs->ze->PutZeml(number, eknm, GetZemlName(eknm));
        if (!s.ok()) return s;
    }
    return {};
}

namespace {

// How the points of an import were taken: counts of points taken as offsets before the first
// absolute one, and of points from which the reference point was subtracted.
// from: the system the absolute points were converted from (the map's own: none).
std::string PointsTakenText(const tafile& doc, int32_t asOffsets, int32_t absolute, bool referenceSet, int from) {
    if (asOffsets == 0 && absolute == 0) return {};
    const std::string ref = W1251("(Изток ") + TrimSpaces(DoubleToStrW(doc.Origin.X, 0, 2)) + W1251(", Север ") +
                            TrimSpaces(DoubleToStrW(doc.Origin.Y, 0, 2)) + ")";
    std::string text;
    if (absolute > 0) {
        const bool mapSystem = ValidCoordSys(doc.CoordSystem) && doc.CoordSystem != CoordSysUndefined;
        std::string in = mapSystem ? W1251(" в ") + CoordSystem(doc.CoordSystem).longName : std::string();
        if (from != doc.CoordSystem && ValidCoordSys(from))
            in = W1251(" в ") + CoordSystem(from).longName + W1251(", преобразувани в ") +
                 CoordSystem(doc.CoordSystem).longName;
        text = absolute == 1 ? W1251("1 точка е приета в абсолютни координати") + in +
                                   W1251(": от нея е извадена опорната точка на картата ")
                             : std::to_string(absolute) + W1251(" точки са приети в абсолютни координати") + in +
                                   W1251(": от тях е извадена опорната точка на картата ");
        text += ref + ".";
        if (referenceSet) text += W1251(" Картата нямаше опорна точка и тя е поставена там.");
    }
    if (asOffsets > 0) {
        if (!text.empty()) text += "\n";
        text += asOffsets == 1 ? W1251("1 точка е приета за отместване от опорната точка на картата.")
                               : std::to_string(asOffsets) +
                                     W1251(" точки са приети за отмествания от опорната точка на картата.");
    }
    return text;
}

// One line of a point file: number, northing, easting; why it does not fit (a field
// missing, or one that is no number as a whole), empty when it does.
struct tpointline {
    int32_t n = 0;
    double northing = 0, easting = 0;
    bool end = false; // the number 99999, which ends the list
    std::string why;
};

tpointline ReadPointLine(const std::string& line) {
    std::istringstream in(line);
    std::string a, b, c;
    in >> a >> b >> c;
    tpointline p;
    p.n = ValIntTrim4(a);
    p.end = WholeField(a) && p.n == 99999;
    if (c.empty())
        p.why = W1251("няма три полета: номер, север и изток");
    else if (!WholeField(a))
        p.why = W1251("номерът не е цяло число");
    else if (!NumberField(b))
        p.why = W1251("северът не е число");
    else if (!NumberField(c))
        p.why = W1251("изтокът не е число");
    if (p.why.empty()) {
        p.northing = ValRealTrim2(b);
        p.easting = ValRealTrim2(c);
    }
    return p;
}

// The index of the line that ends the list (its number is 99999), or the last line's.
size_t PointsEnd(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (ReadPointLine(lines[i]).end) return i;
    return lines.empty() ? 0 : lines.size() - 1;
}

} // namespace

Status ImportPointsText(tafile& doc, std::string_view bytes, tfeedback* gauge, std::string* taken, const tpairask& ask,
                        const tbadlinesask& goOn, std::string_view file) {
    const std::vector<std::string> lines = SplitLines(bytes);
    if (taken) taken->clear();
    // Lines past the end mark are not read, so not checked either.
    const size_t end = PointsEnd(lines);
    const tlinecheck check = CheckLines(
        lines, file, PointsFormat(), [](const std::string& line) { return ReadPointLine(line).why; }, end);
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    // The first point that is no offset decides for the file: absolute in the map's system,
    // or in another one it is converted from (the user says which where the map cannot tell).
    // A file of a system that cannot be converted into the map's (or that lands far from the
    // map) is refused before a point is taken.
    const tmaparea area = MapAreaOf(doc);
    tpairreading decided;
    size_t decidedLine = lines.size();
    for (size_t i = 0; i <= end && i < lines.size(); ++i) {
        if (!check.Takes(i)) continue;
        const tpointline p = ReadPointLine(lines[i]);
        const std::string subject = W1251("Координатите на ред ") + std::to_string(i + 1);
        decided = SettlePair(ReadPair(doc.CoordSystem, p.northing, p.easting, doc.Origin.Y, doc.Origin.X, area),
                             doc.CoordSystem, p.northing, p.easting, subject, ask);
        if (decided.kind == tpairreading::Refused) {
            const std::string why = RefusedPairText(subject, decided, doc.CoordSystem);
            return Status(1, why + (why.empty() ? "" : " ") + W1251("Точките не са прочетени."));
        }
        if (decided.kind != tpairreading::Offsets) {
            decidedLine = i;
            break;
        }
    }
    StartGauge(gauge, lines.size());
    double east = 0, north = 0;
    bool fixed = false, referenceSet = false;
    int from = doc.CoordSystem; // the system of the absolute points
    int32_t asOffsets = 0, absolute = 0;
    // Lines whose point the map file could not hold: a point far out would make a map that
    // saves but never opens again (or, as its reference point, one that cannot be saved).
    std::vector<size_t> refused;
    for (size_t i = 0; i <= end && i < lines.size(); ++i) {
        if (gauge) gauge->StepBy(1);
        if (!check.Takes(i)) continue;
        const tpointline p = ReadPointLine(lines[i]);
        // In a file of absolute points the end mark's "0 0" is no place: taken, it would
        // lie thousands of kilometres off the map and stretch the map's extent to it.
        if (p.n == 99999 && fixed && p.northing == 0 && p.easting == 0) break;
        double northing = p.northing, easting = p.easting;
        bool take = std::isfinite(northing) && std::isfinite(easting);
        if (take && fixed && from != doc.CoordSystem) take = ConvertPair(from, doc.CoordSystem, northing, easting);
        if (take && !fixed) {
            // Past the line that decided, a pair that is no offset is read in the system
            // decided there.
            tpairreading r = i == decidedLine
                                 ? decided
                                 : ReadPair(doc.CoordSystem, northing, easting, doc.Origin.Y, doc.Origin.X, area);
            if (i > decidedLine && r.kind != tpairreading::Offsets)
                r = ReadPairAs(decided.system, doc.CoordSystem, northing, easting);
            if (r.Absolute()) {
                northing = r.northing, easting = r.easting;
                double e = doc.Origin.X, nr = doc.Origin.Y;
                const bool noReference = doc.Origin.X == 0;
                if (noReference) {
                    e = std::trunc(easting / 100000) * 100000;
                    nr = std::trunc(northing / 100000) * 100000;
                }
                take = MapFileHoldsReference(e, nr);
                if (take) {
                    east = e;
                    north = nr;
                    doc.Origin.X = east;
                    doc.Origin.Y = north;
                    fixed = true;
                    referenceSet = noReference;
                    from = r.system;
                }
            }
        }
        const double x = easting - east, y = northing - north;
        if (take && MapFileHoldsOffset(x, y)) {
            doc.FreePoints.push_back(doc.Points->AddPointData(static_cast<float>(x), static_cast<float>(y), p.n));
            ++(fixed ? absolute : asOffsets);
        } else {
            refused.push_back(i + 1);
        }
    }
    doc.RecalcBounds();
    if (taken) *taken = PointsTakenText(doc, asOffsets, absolute, referenceSet, from);
    std::string message;
    if (refused.size() == 1)
        message = W1251("Точката на ред ") + std::to_string(refused[0]) +
                  W1251(" е извън обхвата, който картата може да запише, и не е прочетена.");
    else if (!refused.empty())
        message = W1251("Точките на редове ") + LineList(refused) +
                  W1251(" са извън обхвата, който картата може да запише, и не са прочетени.");
    return message.empty() ? Status() : Status(1, message);
}

namespace {

// An area line: the compartment, the sub-compartment (empty for the compartment's own
// area) and the rest of the line, the area in hectares.
struct tarealine {
    std::string otdel, pod, area;
};

tarealine CutAreaLine(std::string line) {
    tarealine a;
    a.otdel = CutCommaField(line);
    a.pod = CutCommaField(line);
    a.area = TrimBlanks(line);
    return a;
}

// Why an area line does not fit: no compartment, an area missing, no number or below 0.
std::string AreaLineWhy(const std::string& line) {
    const tarealine a = CutAreaLine(line);
    if (TrimBlanks(a.otdel).empty()) return W1251("няма номер на отдел");
    if (a.area.empty()) return W1251("няма площ");
    if (!NumberField(a.area)) return W1251("площта не е число");
    if (!NonNegativeField(a.area)) return W1251("площта е отрицателна");
    return {};
}

} // namespace

Status ReadAreaText(tafile& doc, std::string_view bytes, const tbadlinesask& goOn, std::string_view file) {
    if (doc.Gs)
        if (Status st = TablesWritable({doc.Gs->po.get(), doc.Gs->O.get()}); !st.ok()) return st;
    const std::vector<std::string> lines = SplitLines(bytes);
    const tlinecheck check = CheckLines(lines, file, AreasFormat(), AreaLineWhy);
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    // The compartments' own areas, given once the file's rows are all written: a table
    // write drops what a compartment kept of the tables before it.
    std::vector<std::pair<totdel*, float>> otdelAreas;
    size_t found = 0; // lines whose compartment or sub-compartment the map has
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!check.Takes(i)) continue;
        const tarealine line = CutAreaLine(lines[i]);
        const std::string& otdelNo = line.otdel;
        const std::string& podName = line.pod;
        const double area = ValRealTrim2(line.area);
        totdel* otdel = nullptr;
        if (!doc.FindOtdelTrimmed(otdelNo, otdel)) continue;
        if (!TrimBlanks(podName).empty()) {
            tcontour* contour = nullptr;
            if (!doc.FindPodInOtdel(podName, *otdel, contour)) continue;
            ++found;
            contour->Area = static_cast<float>(area * Engine().AreaDivisor);
            if (!doc.Gs || !doc.Gs->po) continue;
            tpodrec r;
            doc.Gs->GetPod(otdelNo, podName, true, r);
            r.larea = area;
            doc.Gs->po->PutPod(otdelNo, podName, true, r);
        } else {
            ++found;
            otdelAreas.emplace_back(otdel, static_cast<float>(area * Engine().AreaDivisor));
            if (!doc.Gs || !doc.Gs->O) continue;
            torec o;
            o.Clear(otdelNo);
            doc.Gs->O->FindOtdel(otdelNo, o);
            o.xa = area;
            doc.Gs->O->PutOtdel(otdelNo, o);
        }
    }
    for (const auto& [otdel, area] : otdelAreas)
        otdel->SetOwnArea(area);
    // Lines of stands the map does not have change nothing; a file of only such lines is
    // no file of this map, which the user is told.
    if (found == 0)
        return Status(1, (file.empty() ? W1251("Файлът") : W1251("Файлът ") + std::string(file)) +
                             W1251(" не назовава нито един отдел или подотдел на картата. Нищо не е прочетено."));
    return {};
}

namespace {

// Reads the file and hands its bytes and its name, as messages give it, on; a missing file
// does nothing.
template <class Import> Status FromFile(const std::string& fileName, Import&& import) {
    std::string found;
    Result<std::string> bytes = ReadBytes(fileName, found);
    if (!bytes.ok()) return bytes.status();
    if (found.empty()) return {};
    const size_t slash = found.find_last_of('/');
    return import(std::string_view(bytes.value()),
                  MessageName(slash == std::string::npos ? found : found.substr(slash + 1)));
}

} // namespace

Status ImportPodTxt(tafile& doc, const std::string& fileName, tfeedback* gauge, const tbadlinesask& goOn) {
    return FromFile(fileName, [&](std::string_view bytes, const std::string& name) {
        return ImportPodText(doc, bytes, gauge, goOn, name);
    });
}

Status ImportZemlTxt(tafile& doc, const std::string& fileName, tfeedback* gauge, const tbadlinesask& goOn) {
    return FromFile(fileName, [&](std::string_view bytes, const std::string& name) {
        return ImportZemlText(doc, bytes, gauge, goOn, name);
    });
}

Status ImportPointsTxt(tafile& doc, const std::string& fileName, tfeedback* gauge, std::string* taken,
                       const tpairask& ask, const tbadlinesask& goOn) {
    return FromFile(fileName, [&](std::string_view bytes, const std::string& name) {
        return ImportPointsText(doc, bytes, gauge, taken, ask, goOn, name);
    });
}

Status ReadAreaFile(tafile& doc, const std::string& mapFileName, const tbadlinesask& goOn) {
    const size_t slash = mapFileName.find_last_of('/');
    const size_t dot = mapFileName.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? mapFileName.substr(0, dot)
                                 : mapFileName;
    const Status read = FromFile(stem + ".Ar", [&](std::string_view bytes, const std::string& name) {
        return ReadAreaText(doc, bytes, goOn, name);
    });
    Nom().PlotLeso = false;
    return read;
}

} // namespace qm
