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

// Every byte of the file; none when it does not exist.
Result<std::string> ReadBytes(const std::string& fileName, bool& exists) {
    const std::optional<std::string> found = FindFileNoCase(fileName);
    exists = found.has_value();
    if (!exists) return std::string();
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

// A number field that names no number: "nan" or "inf" as other programs write them, or a
// value past the range of a double. Read as far as it goes it would be 0, a value the
// line never held: such a line is left out and named instead. (Other text that is no
// number, "x", is read as far as it goes, as ever.)
bool NoNumber(std::string_view field) {
    std::string_view t = Trim(field, kBlanksAndTabs);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (end != t.data() + t.size()) return false;
    if (ec == std::errc::result_out_of_range)
        return t.find("e-") == std::string_view::npos && t.find("E-") == std::string_view::npos;
    return ec == std::errc() && !std::isfinite(value);
}

// The line numbers of lines left out, as a message names them: "2, 5, 7 и още 3".
std::string LineList(const std::vector<size_t>& lines) {
    std::string numbers;
    for (size_t k = 0; k < lines.size() && k < 10; ++k)
        numbers += (k ? ", " : "") + std::to_string(lines[k]);
    if (lines.size() > 10) numbers += W1251(" и още ") + std::to_string(lines.size() - 10);
    return numbers;
}

// What the result says of lines left out for numbers that name no number.
std::string NoNumberText(const std::vector<size_t>& lines) {
    if (lines.size() == 1)
        return W1251("Ред ") + LineList(lines) + W1251(" съдържа число, което не е число (nan, inf), и е пропуснат.");
    return W1251("Редове ") + LineList(lines) +
           W1251(" съдържат числа, които не са числа (nan, inf), и са пропуснати.");
}

Status NoNumberLines(const std::vector<size_t>& lines) {
    return lines.empty() ? Status() : Status(1, NoNumberText(lines));
}

// Fields cut off the front of a line, one after the other; a number field that names no
// number is remembered (NoNumber).
class tfields {
public:
    explicit tfields(std::string line) : rest_(std::move(line)) {}
    std::string Text() { return CutCommaField(rest_); }
    std::string Text(size_t width) { return Text().substr(0, width); }
    int32_t Int() { return ValIntTrim4(Number()); }
    double Real() { return ValRealTrim2(Number()); }
    void Skip() { (void)Text(); }
    bool HeldNoNumber() const { return noNumber_; }

private:
    std::string Number() {
        std::string field = Text();
        if (NoNumber(field)) noNumber_ = true;
        return field;
    }

    std::string rest_;
    bool noNumber_ = false;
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

} // namespace

Status ImportPodText(tafile& doc, std::string_view bytes, tfeedback* gauge) {
    if (NoEnterprise(doc)) return {};
    tgs& gs = *doc.Gs;
    if (Status st = TablesWritable({gs.po.get(), gs.dv.get(), gs.co.get(), gs.O.get()}); !st.ok()) return st;
    const std::vector<std::string> lines = SplitLines(bytes);
    StartGauge(gauge, lines.size());
    std::vector<size_t> noNumbers;
    for (size_t lineNo = 1; lineNo <= lines.size(); ++lineNo) {
        const std::string& line = lines[lineNo - 1];
        if (gauge) gauge->StepBy(1);
        tfields f(line);
        const std::string otdel = f.Text(10);
        const std::string podMik = f.Text(10);
        const std::string pod = OemToAnsiStr(podMik);
        if (!TableKey(OtdelKey(otdel), kOtdelKeyWidth) || !TableKey(PodKey(pod), kPodKeyWidth)) continue;
        tpodrec r;
        r.Clear(otdel, pod);
        gs.po->FindPod(otdel, podMik, true, r);
        r.larea = f.Real();
        const int32_t tu = f.Int();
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

        // The rows of the line are written once every number of it has been read.
        std::vector<std::pair<int32_t, tdvrec>> dvs;
        std::vector<std::pair<int32_t, tcorec>> cos;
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
            if (d.dv > 0) dvs.emplace_back(k, d);
        }
        r.nasoka = f.Int();
        r.pcp1 = f.Int();
        r.pcparea1 = f.Real();
        r.pcp2 = f.Int();
        r.pcparea2 = f.Real();
        r.merge = f.Int();
        r.shemal = f.Text(8);
        r.purpos = f.Int();
        for (int32_t k = 1; k <= 5; ++k) {
            tcorec c;
            c.Clear(otdel, k, pod);
            c.dv = f.Int();
            c.u = f.Int();
            c.b = f.Int();
            c.ar = f.Real();
            c.shemal = f.Text(8);
            if (c.dv > 0) cos.emplace_back(k, c);
        }
        f.Skip(); // 354
        r.pasha = f.Int();
        if (f.HeldNoNumber()) {
            noNumbers.push_back(lineNo);
            continue;
        }
        for (auto& [k, d] : dvs)
            gs.dv->PutRow(otdel, pod, d, k);
        for (auto& [k, c] : cos)
            gs.co->PutRow(otdel, pod, c, k);
        gs.po->PutPod(otdel, pod, false, r);

        // The compartment row once, with this line's forest unit; its other values stay.
        torec o;
        o.Clear(otdel);
        gs.GetOtdel(otdel, o);
        o.tu = tu;
        gs.PutOtdel(otdel, o);
    }
    return NoNumberLines(noNumbers);
}

Status ImportZemlText(tafile& doc, std::string_view bytes, tfeedback* gauge) {
    if (NoEnterprise(doc) || !doc.Gs->ze) return {};
    const std::vector<std::string> lines = SplitLines(bytes);
    StartGauge(gauge, lines.size());
    for (const std::string& line : lines) {
        if (gauge) gauge->StepBy(1);
        tfields f(line);
        const int32_t number = f.Int();
        f.Skip();
        const std::string eknm = f.Text();
        if (number <= 0) continue;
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

// One line of a point file: number, northing, easting; noNumber when a coordinate names no
// number ("nan", "inf").
struct tpointline {
    int32_t n = 0;
    bool noNumber = false;
    double northing = 0, easting = 0;
};

tpointline ReadPointLine(const std::string& line) {
    std::istringstream in(line);
    std::string a, b, c;
    in >> a >> b >> c;
    tpointline p;
    p.n = ValIntTrim4(a);
    p.noNumber = NoNumber(b) || NoNumber(c);
    if (!p.noNumber) {
        p.northing = ValRealTrim2(b);
        p.easting = ValRealTrim2(c);
    }
    return p;
}

} // namespace

Status ImportPointsText(tafile& doc, std::string_view bytes, tfeedback* gauge, std::string* taken,
                        const tpairask& ask) {
    const std::vector<std::string> lines = SplitLines(bytes);
    if (taken) taken->clear();
    // The first point that is no offset decides for the file: absolute in the map's system,
    // or in another one it is converted from (the user says which where the map cannot tell).
    // A file of a system that cannot be converted into the map's (or that lands far from the
    // map) is refused before a point is taken.
    const tmaparea area = MapAreaOf(doc);
    tpairreading decided;
    size_t decidedLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const tpointline p = ReadPointLine(lines[i]);
        if (!p.noNumber) {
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
        if (p.n == 99999) break;
    }
    StartGauge(gauge, lines.size());
    double east = 0, north = 0;
    bool fixed = false, referenceSet = false;
    int from = doc.CoordSystem; // the system of the absolute points
    int32_t asOffsets = 0, absolute = 0;
    // Lines whose point the map file could not hold: a point far out would make a map that
    // saves but never opens again (or, as its reference point, one that cannot be saved).
    std::vector<size_t> refused;
    // Lines whose coordinate names no number ("nan", "inf").
    std::vector<size_t> noNumbers;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (gauge) gauge->StepBy(1);
        const tpointline p = ReadPointLine(lines[i]);
        if (p.noNumber) {
            noNumbers.push_back(i + 1);
            if (p.n == 99999) break;
            continue;
        }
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
        if (p.n == 99999) break;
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
    if (!noNumbers.empty()) message += (message.empty() ? "" : " ") + NoNumberText(noNumbers);
    return message.empty() ? Status() : Status(1, message);
}

Status ReadAreaText(tafile& doc, std::string_view bytes) {
    if (doc.Gs)
        if (Status st = TablesWritable({doc.Gs->po.get(), doc.Gs->O.get()}); !st.ok()) return st;
    const std::vector<std::string> lines = SplitLines(bytes);
    std::vector<size_t> noNumbers;
    // The compartments' own areas, given once the file's rows are all written: a table
    // write drops what a compartment kept of the tables before it.
    std::vector<std::pair<totdel*, float>> otdelAreas;
    for (size_t lineNo = 1; lineNo <= lines.size(); ++lineNo) {
        std::string rest = lines[lineNo - 1];
        const std::string otdelNo = CutCommaField(rest);
        const std::string podName = CutCommaField(rest);
        if (NoNumber(rest)) {
            noNumbers.push_back(lineNo);
            continue;
        }
        const double area = ValRealTrim2(TrimBlanks(rest));
        totdel* otdel = nullptr;
        if (TrimBlanks(otdelNo).empty() || !doc.FindOtdelTrimmed(otdelNo, otdel)) continue;
        if (!TrimBlanks(podName).empty()) {
            tcontour* contour = nullptr;
            if (!doc.FindPodInOtdel(podName, *otdel, contour)) continue;
            contour->Area = static_cast<float>(area * Engine().AreaDivisor);
            if (!doc.Gs || !doc.Gs->po) continue;
            tpodrec r;
            doc.Gs->GetPod(otdelNo, podName, true, r);
            r.larea = area;
            doc.Gs->po->PutPod(otdelNo, podName, true, r);
        } else {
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
    return NoNumberLines(noNumbers);
}

namespace {

// Reads the file and hands its bytes on; a missing file does nothing.
template <class Import> Status FromFile(const std::string& fileName, Import&& import) {
    bool exists = false;
    Result<std::string> bytes = ReadBytes(fileName, exists);
    if (!bytes.ok()) return bytes.status();
    if (!exists) return {};
    return import(std::string_view(bytes.value()));
}

} // namespace

Status ImportPodTxt(tafile& doc, const std::string& fileName, tfeedback* gauge) {
    return FromFile(fileName, [&](std::string_view bytes) { return ImportPodText(doc, bytes, gauge); });
}

Status ImportZemlTxt(tafile& doc, const std::string& fileName, tfeedback* gauge) {
    return FromFile(fileName, [&](std::string_view bytes) { return ImportZemlText(doc, bytes, gauge); });
}

Status ImportPointsTxt(tafile& doc, const std::string& fileName, tfeedback* gauge, std::string* taken,
                       const tpairask& ask) {
    return FromFile(fileName, [&](std::string_view bytes) { return ImportPointsText(doc, bytes, gauge, taken, ask); });
}

Status ReadAreaFile(tafile& doc, const std::string& mapFileName) {
    const size_t slash = mapFileName.find_last_of('/');
    const size_t dot = mapFileName.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? mapFileName.substr(0, dot)
                                 : mapFileName;
    const Status read = FromFile(stem + ".Ar", [&](std::string_view bytes) { return ReadAreaText(doc, bytes); });
    Nom().PlotLeso = false;
    return read;
}

} // namespace qm
