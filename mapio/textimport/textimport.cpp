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
#include "geo/coordsys.h"
#include "geo/pairsystem.h"
#include "georef/transform/maptrans.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/textimport/keptimport.h"
#include "mapio/textimport/textcheck.h"
#include "mapio/textimport/textlines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace qm {

namespace {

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

// Why a territory line does not fit: a number that is no whole number above 0 or that the
// territory table's column cannot hold, a code the settlement list does not know (the
// territory would get it and lose its name).
std::string ZemlLineWhy(tzedbfile& ze, const std::string& line) {
    tfields f(line);
    const int32_t number = f.Int();
    f.Skip();
    const std::string eknm = f.Text();
    if (!f.Why().empty() || number <= 0) return W1251("номерът на землището (поле 1) не е цяло число над 0");
    if (std::string why = ze.Refused(number); !why.empty()) return why;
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
std::string ZemlFormat() {
    return W1251("файл със землища (номер, поле, код по ЕКАТТЕ)");
}
std::string PointsFormat() {
    return W1251("файл с точки (номер, север, изток, разделени с интервали)");
}

} // namespace

Status ImportZemlText(tafile& doc, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn,
                      std::string_view file) {
    if (NoEnterprise(doc) || !doc.Gs->ze) return {};
    tzedbfile& ze = *doc.Gs->ze;
    if (Status st = TablesWritable({&ze}); !st.ok()) return st;
    const std::vector<std::string> lines = TextLines(bytes);
    const tlinecheck check =
        CheckLines(lines, file, ZemlFormat(), [&ze](const std::string& line) { return ZemlLineWhy(ze, line); });
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    tkeptimport kept;
    const std::string command =
        W1251("Внос на землища") + (file.empty() ? std::string() : W1251(" от ") + std::string(file));
    if (Status st = kept.Begin(command, {&ze}); !st.ok()) return st;
    return kept.End(WriteLines(lines, check, gauge, [&ze](const std::string& line) {
        tfields f(line);
        const int32_t number = f.Int();
        f.Skip();
        const std::string eknm = f.Text();
        return ze.PutZeml(number, eknm, GetZemlName(eknm));
    }));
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
    const std::vector<std::string> lines = TextLines(bytes);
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
