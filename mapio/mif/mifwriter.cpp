/*
 * Builds a MapInfo MIF/MID pair in two strings and hands both to one write call at the end. Init
 * has to come first, since Header, MidValues and Run all dereference the stored document. Run
 * tests the coordinate system when geographic output is asked for, puts down the header, then
 * walks the contours: PodRings supplies the geometry and MidValues the attributes of the same
 * contour. A point that cannot be converted ends the run before anything is written.
 */
#include "mapio/mif/mifwriter.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/replacefile.h"
#include "core/textutil.h"
#include "db/codes/lookups.h"
#include "db/forest/gs.h"
#include "db/forest/invrecords.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "mapio/podexport.h"

#include <cmath>
#include <cstdio>

namespace qm {

namespace {

constexpr const char* kCrLf = "\r\n";

// snprintf cuts the text at 127 characters, so an enormous value is shortened instead of
// overrunning the buffer.
std::string Format(const char* pattern, double a) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

// Applied to the area, larea and xa values only; bounds and coordinates of the ".mif" go out just
// as Format gives them.
std::string WithSeparator(std::string text) {
    for (char& ch : text)
        if (ch == '.') ch = Engine().DecimalSeparator;
    return text;
}

// Strips spaces but not tabs; a text of nothing but spaces comes back empty, as a and b meet.
std::string Trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        ++a;
    while (b > a && s[b - 1] == ' ')
        --b;
    return std::string(s.substr(a, b - a));
}

// Yellow faded toward white at 30 %: red 255, green 255, blue 179.
int32_t BrushColour() {
    const double p = 30.0 / 100;
    auto fade = [&](int c) {
        // The long double matters for c = 0. The double nearest 0.3 lies slightly below it, so a
        // wider product stays just under 76.5 and the difference just over 178.5, which rounds to
        // 179. In plain double the product would become exactly 76.5, and rounding half to even
        // would give 178.
        return static_cast<int32_t>(std::nearbyint(255 - (255 - c) * static_cast<long double>(p)));
    };
    return fade(255) * 65536 + fade(255) * 256 + fade(0);
}

} // namespace

const std::vector<tmifcolumn>& MifColumns() {
    // The order must match the list MidValues returns, because Run writes the values by position
    // alone.
    static const std::vector<tmifcolumn> columns = {
        {"NOMER", 13},    {"OTDEL", 5},  {"POD", 8},      {"AREA", 8},    {"LAREA", 8},   {"XA", 10},  {"VS", 30},
        {"VP", 30},       {"VG", 30},    {"VT", 30},      {"ZEML", 50},   {"OBLAST", 50}, {"IZL", 30}, {"RELEF", 30},
        {"STOPKLAS", 30}, {"NAKLON", 2}, {"PODPOAS", 30}, {"STROEJ", 30}, {"STATUS", 30}};
    return columns;
}

std::string MidQuote(std::string_view value) {
    std::string out = "\"";
    for (char ch : value) {
        // The value a"b comes out as "a""b".
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

void tmifwriter::Init(const std::string& base, bool all, bool geographic, tafile* document) {
    base_ = base;
    all_ = all;
    geographic_ = geographic;
    // The document is borrowed, not owned, and must outlive Run.
    document_ = document;
    regions_ = 0;
}

std::string tmifwriter::Header() const {
    const tafile& doc = *document_;
    std::string h = "Version 300";
    h += kCrLf;
    h += "Charset \"WindowsCyrillic\"";
    h += kCrLf;
    // Must stay the same character that Run puts between the values of a row.
    h += "Delimiter \";\"";
    h += kCrLf;
    h += "Index 1";
    h += kCrLf;
    // Without a COORDSYS clause MapInfo reads coordinates as longitude and latitude, so a
    // geographic file omits this whole block.
    if (!geographic_) {
        h += "COORDSYS Nonearth";
        h += kCrLf;
        h += "Units \"m\"";
        h += kCrLf;
        // The extent is stored relative to the origin: Left 10 with Origin.X 500000 gives
        // 500010.00, the same shift tpodcoords applies to the points.
        h += "Bounds (" + Format("%.2f", doc.Bounds.Left + doc.Origin.X) + "," +
             Format("%.2f", doc.Bounds.Top + doc.Origin.Y) + ") (" + Format("%.2f", doc.Bounds.Right + doc.Origin.X) +
             "," + Format("%.2f", doc.Bounds.Bottom + doc.Origin.Y) + ") ";
        h += kCrLf;
    }
    h += "COLUMNS " + std::to_string(MifColumns().size());
    h += kCrLf;
    for (const tmifcolumn& c : MifColumns()) {
        h += " " + std::string(c.Name) + " CHAR(" + std::to_string(c.Width) + ")";
        h += kCrLf;
    }
    h += "DATA";
    h += kCrLf;
    return h;
}

std::vector<std::string> tmifwriter::MidValues(const totdel& otdel, const tcontour& contour) const {
    tafile& doc = *document_;
    tpodrec r;
    // Seeds the record with the contour's own keys, so a map without inventory tables still yields
    // a row that names its sub-compartment.
    r.Clear(otdel.Number, OemToAnsiStr(contour.Name));
    if (doc.Gs && doc.Gs->po) doc.Gs->po->FindPod(otdel.Number, contour.Name, true, r);
    std::string eknm, zname;
    if (doc.Gs && doc.Gs->ze) doc.Gs->ze->GetZeml(r.zeml, eknm, zname);
    // The record's keys are already Windows-1251 (the look-up converted the map's name).
    return {Trimmed(r.otdel) + "/" + Trimmed(r.pod),
            r.otdel,
            r.pod,
            WithSeparator(GeneralText(r.area)),
            WithSeparator(GeneralText(r.larea)),
            WithSeparator(Format("%7.3f", r.xa)),
            NomName("tNVS", r.vs),
            NomName("tNVP", r.vp),
            NomName("tNVG", r.vg),
            NomName("tNVT", r.vt),
            eknm.empty() ? std::string() : GetZemlName(eknm),
            NomName("tNOBLAST", r.oblast),
            NomName("tNIZL", r.izl),
            NomName("tNRELEF", r.relef),
            NomName("tNKLAS", r.klas),
            std::to_string(r.naklon),
            NomName("tNPODPOAS", r.podpoas),
            NomName("tNSTROEJ", r.stroej),
            NomName("tNSAST", r.status)};
}

Status tmifwriter::Run(tfeedback* progress) {
    tafile& doc = *document_;
    if (geographic_) {
        Status check = CheckGeographic(doc);
        if (!check.ok()) return check;
    }
    const tpodcoords coords(doc, geographic_);
    const tpodholes holes(doc);
    std::string mif = Header();
    std::string mid;
    const int32_t total = doc.PodCount();
    if (progress) {
        progress->SetCaption(W1251("Обработка на ") + std::to_string(total) + W1251(" елемента"));
        progress->Reset(total);
    }
    regions_ = 0;
    const std::string brush = "Brush (2," + std::to_string(BrushColour()) + ")";
    for (const tpodref& ref : PodsToExport(doc, all_)) {
        std::vector<tdring> rings;
        bool converted = true;
        // A contour whose outer ring cannot be built, though no conversion failed, is passed over
        // in both files, so regions_ can end below the number of contours visited.
        if (PodRings(*ref.Pod, &holes, coords, rings, converted)) {
            mif += "REGION " + std::to_string(rings.size()) + kCrLf;
            for (const tdring& ring : rings) {
                mif += std::to_string(ring.size() + 1) + kCrLf;
                // Runs one step past the end to close the ring: three points give a count of 4 and
                // the indices 0, 1, 2, 0. PodRings delivers no empty ring, so the modulo never
                // divides by zero.
                for (size_t i = 0; i <= ring.size(); ++i) {
                    const tdpoint& p = ring[i % ring.size()];
                    mif += " " + Format("%11.10f", p.X) + " " + Format("%11.10f", p.Y) + kCrLf;
                }
            }
            mif += "Pen   (1,0,0)";
            mif += kCrLf;
            mif += brush + kCrLf;
            // Added in the same branch as the region, since MapInfo pairs rows with objects by
            // order alone.
            const std::vector<std::string> values = MidValues(*ref.Otdel, *ref.Pod);
            for (size_t i = 0; i < values.size(); ++i)
                mid += (i ? ";" : "") + MidQuote(values[i]);
            mid += kCrLf;
            ++regions_;
        } else if (!converted) {
            // Nothing has been written yet, so files from an earlier export stay as they were.
            return PointNotConverted(ref.Otdel->Number, ref.Pod->Name);
        }
        if (progress) progress->StepBy(1);
    }
    const tfilebytes files[] = {{base_ + ".mif", mif}, {base_ + ".mid", mid}};
    Status written = WriteFilesReplacing(files);
    if (!written.ok()) return Status(written.code(), W1251("MIF/MID не е записан: ") + written.message());
    return {};
}

} // namespace qm
