// The areas of the ".Ar" file (ReadAreaText): each line gives the area of a compartment or
// of a sub-compartment of the map, which its contour takes and its table row (LAREA of the
// sub-compartment, XA of the compartment) as well. The rows are written first, kept until
// the last (keptimport.h); the map takes the areas only once the rows stand, so that map
// and tables never part. Lines whose stand the map does not have are named to the user.
#include "mapio/textimport/textimport.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/textimport/keptimport.h"
#include "mapio/textimport/textcheck.h"
#include "mapio/textimport/textlines.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace qm {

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

// Why an area line does not fit: no compartment, an area missing, no number or below 0,
// one the map's contour or the row of the stand could not hold.
std::string AreaLineWhy(tafile& doc, const std::string& line) {
    const tarealine a = CutAreaLine(line);
    if (TrimBlanks(a.otdel).empty()) return W1251("няма номер на отдел");
    if (a.area.empty()) return W1251("няма площ");
    if (!NumberField(a.area)) return W1251("площта не е число");
    if (!NonNegativeField(a.area)) return W1251("площта е отрицателна");
    const double area = ValRealTrim2(a.area);
    if (!std::isfinite(static_cast<float>(area * Engine().AreaDivisor))) return W1251("площта е твърде голяма");
    if (!doc.Gs) return {};
    if (!TrimBlanks(a.pod).empty()) {
        if (!doc.Gs->po) return {};
        tpodrec r;
        r.Clear(a.otdel, OemToAnsiStr(a.pod));
        r.larea = area;
        return doc.Gs->po->Refused(r);
    }
    if (!doc.Gs->O) return {};
    torec o;
    o.Clear(a.otdel);
    o.xa = area;
    return doc.Gs->O->Refused(o);
}

// A line of the file that names a stand of the map, and the stand.
struct tareaof {
    size_t line = 0; // index
    tarealine text;
    double area = 0;
    totdel* otdel = nullptr;
    tcontour* contour = nullptr; // none: the compartment's own area
};

// The stand of a line the map does not have, as the user is told: the compartment or the
// sub-compartment as the line gives it (in quotes, so that a blank shows).
std::string NoStandText(const tarealine& a, bool otdelFound) {
    if (!otdelFound) return W1251("отдел „") + OemToAnsiStr(a.otdel) + W1251("“");
    std::string text = W1251("подотдел „") + OemToAnsiStr(a.otdel) + "/" + OemToAnsiStr(a.pod) + W1251("“");
    // Letters of the format are MIK; Windows-1251 letters (0xC0 and up) are no MIK text.
    if (std::any_of(a.pod.begin(), a.pod.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }))
        text += W1251(" (буквите му са в Windows-1251, а форматът е MIK)");
    return text;
}

// Writes the rows of the stands: LAREA of a sub-compartment, XA of a compartment. The
// first write that fails is returned, with its line.
Status WriteAreaRows(tafile& doc, const std::vector<tareaof>& stands) {
    for (const tareaof& s : stands) {
        Status st;
        if (s.contour && doc.Gs->po) {
            tpodrec r;
            doc.Gs->GetPod(s.text.otdel, s.text.pod, true, r);
            r.larea = s.area;
            st = doc.Gs->po->StorePod(s.text.otdel, s.text.pod, true, r);
        } else if (!s.contour && doc.Gs->O) {
            torec o;
            o.Clear(s.text.otdel);
            doc.Gs->O->FindOtdel(s.text.otdel, o);
            o.xa = s.area;
            st = doc.Gs->O->StoreOtdel(s.text.otdel, o);
        }
        if (!st.ok()) return Status(st.code(), W1251("Ред ") + std::to_string(s.line + 1) + ": " + st.message());
    }
    return {};
}

std::string AreasFormat() {
    return W1251("файл с площи (отдел, подотдел, площ в хектари)");
}

} // namespace

Status ReadAreaText(tafile& doc, std::string_view bytes, const tbadlinesask& goOn, std::string_view file) {
    tdbfile* const po = doc.Gs ? doc.Gs->po.get() : nullptr;
    tdbfile* const o = doc.Gs ? doc.Gs->O.get() : nullptr;
    if (Status st = TablesWritable({po, o}); !st.ok()) return st;
    if (Status st = RefuseUtf8(bytes, file); !st.ok()) return st;
    const std::vector<std::string> lines = TextLines(bytes);
    const tlinecheck check =
        CheckLines(lines, file, AreasFormat(), [&doc](const std::string& line) { return AreaLineWhy(doc, line); });
    const Result<bool> go = GoOnWith(check, goOn);
    if (!go.ok()) return go.status();
    if (!go.value()) return {};
    // The stands the lines name, found before anything is written; the lines of stands the
    // map does not have change nothing and are named.
    std::vector<tareaof> stands;
    std::vector<tbadline> missing;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!check.Takes(i)) continue;
        tareaof s;
        s.line = i;
        s.text = CutAreaLine(lines[i]);
        s.area = ValRealTrim2(s.text.area);
        const bool otdelFound = doc.FindOtdelTrimmed(s.text.otdel, s.otdel);
        if (otdelFound && (TrimBlanks(s.text.pod).empty() || doc.FindPodInOtdel(s.text.pod, *s.otdel, s.contour)))
            stands.push_back(s);
        else
            missing.push_back({i + 1, NoStandText(s.text, otdelFound)});
    }
    const std::string name = file.empty() ? W1251("Файлът") : W1251("Файлът ") + std::string(file);
    if (stands.empty())
        return Status(1, name + W1251(" не назовава нито един отдел или подотдел на картата. Нищо не е прочетено.") +
                             NamedLines(missing));
    if (doc.Gs) {
        tkeptimport kept;
        const std::string command =
            W1251("Внос на площи") + (file.empty() ? std::string() : W1251(" от ") + std::string(file));
        if (Status st = kept.Begin(command, {po, o}); !st.ok()) return st;
        Status written;
        try {
            written = WriteAreaRows(doc, stands);
        } catch (const std::exception& e) {
            written = Status(1, e.what());
        }
        if (Status st = kept.End(written); !st.ok()) return st;
    }
    // The map takes the areas the rows now hold. The compartments' own areas go last: a
    // table write drops what a compartment kept of the tables before it.
    const float divisor = Engine().AreaDivisor;
    for (const tareaof& s : stands)
        if (s.contour) s.contour->Area = static_cast<float>(s.area * divisor);
    for (const tareaof& s : stands)
        if (!s.contour) s.otdel->SetOwnArea(static_cast<float>(s.area * divisor));
    if (missing.empty()) return {};
    const size_t read = stands.size();
    const std::string from = W1251("От ") + (file.empty() ? W1251("файла") : std::string(file));
    return Status(
        1,
        from +
            (read == 1 ? W1251(" е прочетен 1 ред") : W1251(" са прочетени ") + std::to_string(read) + W1251(" реда")) +
            W1251("; редовете, чийто отдел или подотдел го няма на картата, не са прочетени:") + NamedLines(missing));
}

} // namespace qm
