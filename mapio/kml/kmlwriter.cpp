/*
 * Builds KML text in memory and writes it in one go, then hands the file to the desktop's viewer.
 * The Write functions test that the coordinate system converts, open the document with Head,
 * append one polygon and one label placemark per area, close it with Tail and pass the whole text
 * to Save. Because saving comes last, a point that fails to convert ends the export before a file
 * is touched. The Show functions choose a target path, call the matching Write function, report
 * its failure in a message and open the result.
 */
#include "mapio/kml/kmlwriter.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "core/messagedialogs.h"
#include "core/replacefile.h"
#include "geo/coordtrans.h"
#include "geo/dms.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/stringgrid.h"
#include "mapio/podexport.h"
#include "platform/shell/launcher.h"
#include "platform/shell/runtemp.h"

#include <cmath>
#include <cstdio>

namespace qm {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string Line(std::string_view text) {
    return std::string(text) + kCrLf;
}

std::string Coord(const tdpoint& p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, " %11.10f,%11.10f,1", p.X, p.Y);
    return Line(buffer);
}

// Opens the Document element that Tail must close, and defines the style that placemarks refer to
// by its id; the id here and in the styleUrl lines must stay the same. The name is escaped here,
// so callers pass it raw. A null scale leaves out the IconStyle block.
std::string Head(std::string_view nameUtf8, const char* scale) {
    std::string s;
    s += Line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    s += Line("<kml xmlns=\"http://earth.google.com/kml/2.1\">");
    s += Line("<Document>");
    s += Line("  <name>" + XmlEscape(nameUtf8) + "</name>");
    s += Line("  <open>1</open>");
    s += Line("  <Style id=\"examplePolyStyle\">");
    s += Line("    <PolyStyle>");
    s += Line("      <color>ff0000cc</color>");
    s += Line("      <fill>0</fill>");
    s += Line("      <colorMode>random</colorMode>");
    s += Line("    </PolyStyle>");
    if (scale) {
        s += Line("    <IconStyle>");
        s += Line(std::string("       <scale>") + scale + "</scale>");
        s += Line("    </IconStyle>");
    }
    s += Line("  </Style>");
    return s;
}

std::string Tail() {
    return Line("</Document>") + Line("</kml>");
}

std::string PolygonPlacemark(std::string_view nameUtf8, const tdring& ring) {
    std::string s;
    s += Line("  <Placemark>");
    s += Line("    <name>" + XmlEscape(nameUtf8) + "</name>");
    s += Line("    <styleUrl>#examplePolyStyle</styleUrl>");
    s += Line("    <Polygon>");
    s += Line("      <extrude>0</extrude>");
    s += Line("      <tessellate>0</tessellate>");
    s += Line("      <altitudeMode>relativeToGround</altitudeMode>");
    s += Line("      <outerBoundaryIs>");
    s += Line("        <LinearRing>");
    s += Line("          <coordinates>");
    // KML wants a closed ring, so the loop runs one step past the end and the modulo returns to
    // the first point: three points give indices 0, 1, 2, 0. The ring must not be empty, as the
    // modulo would then divide by zero.
    for (size_t i = 0; i <= ring.size(); ++i)
        s += Coord(ring[i % ring.size()]);
    s += Line("          </coordinates>");
    s += Line("        </LinearRing>");
    s += Line("      </outerBoundaryIs>");
    s += Line("    </Polygon>");
    s += Line("  </Placemark>");
    return s;
}

// The styled flag links the label to the shared style, whose icon scale then applies; parcels pass
// false because their Head has no icon scale.
std::string LabelPlacemark(std::string_view nameUtf8, const tdpoint& p, bool styled) {
    std::string s;
    s += Line("  <Placemark>");
    if (styled) s += Line("    <styleUrl>#examplePolyStyle</styleUrl>");
    s += Line("    <name>" + XmlEscape(nameUtf8) + "</name>");
    s += Line("        <Point>");
    s += Line("           <coordinates>");
    s += Coord(p);
    s += Line("           </coordinates>");
    s += Line("        </Point>");
    s += Line("  </Placemark>");
    return s;
}

// Compartment number "/" sub-compartment name (MIK, at most 10 characters each) as UTF-8.
std::string PodNameUtf8(std::string_view otdelNo, std::string_view name) {
    // The cut to 10 is made on the MIK text before conversion, so it cannot split a multi-byte
    // UTF-8 character. Number "12" and name "a" give "12/a".
    return MikToUtf8(std::string(otdelNo.substr(0, 10)) + "/" + std::string(name.substr(0, 10)));
}

// The placemarks of one contour; a contour without a polygon is left out. False when a
// point did not convert.
bool ContourPlacemarks(std::string& out, std::string_view otdelNo, tcontour& contour, const tpodcoords& coords) {
    std::vector<tdring> rings;
    bool converted = true;
    // A false result has two meanings, told apart by converted: still true means there is no
    // polygon and the contour counts as done, false means a point failed. Nothing is appended to
    // out until the label has converted too, so a failure leaves it unchanged.
    if (!PodRings(contour, nullptr, coords, rings, converted)) return converted;
    tdpoint label;
    if (!coords.Convert(contour.LabelX, contour.LabelY, label)) return false;
    const std::string name = PodNameUtf8(otdelNo, contour.Name);
    out += PolygonPlacemark(" Podotdel " + name, rings.front());
    out += LabelPlacemark(name, label, true);
    return true;
}

// Tries the system out on one sample point. A negative coordSys is refused without a conversion,
// which WriteKmlOfImoti uses to obtain this same message.
Status CheckSystem(double refX, double refY, int32_t coordSys, float x, float y) {
    const tpodcoords coords(refX, refY, coordSys, true);
    tdpoint p;
    if (coordSys >= 0 && coords.Convert(x, y, p)) return {};
    return Status(1, W1251("Координатната система на картата няма преобразуване в географски координати (WGS84). "
                           "KML файлът не е създаден."));
}

Status Save(const std::string& fileName, const std::string& text) {
    Status s = WriteFileReplacing(fileName, text);
    if (!s.ok()) return Status(s.code(), W1251("KML файлът не е записан: ") + s.message());
    return {};
}

// Passes success through silently and returns whether the status was ok, so callers can show an
// error and return false in one statement.
bool ShowFailure(const Status& s) {
    if (!s.ok()) ShowMsgOk(s.message());
    return s.ok();
}

// Returns true whatever the viewer does, because the Show functions report whether the file was
// written.
bool Open(const std::string& fileName) {
    OpenAssociated(fileName, KmlViewerMissingMessage());
    return true;
}

std::string BareName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string KmlViewerMissingMessage() {
    return W1251("Нямате програма за KML файлове.");
}

// Replaces the five markup characters and turns line breaks and other control characters except
// tab into spaces. The unsigned cast matters: with a signed char, UTF-8 bytes from 0x80 up would
// compare as negative and be blanked as well.
std::string XmlEscape(std::string_view utf8) {
    std::string out;
    for (char ch : utf8) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than tab are not allowed in XML 1.0.
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
                out += ' ';
            else
                out += ch;
        }
    }
    return out;
}

Status WriteKml(const std::string& fileName, tafile& document, bool all) {
    Status check = CheckGeographic(document);
    if (!check.ok()) return check;
    const tpodcoords coords(document, true);
    std::string text = Head(BareName(document.FileName), "0.1");
    for (const tpodref& ref : PodsToExport(document, all))
        if (!ContourPlacemarks(text, ref.Otdel->Number, *ref.Pod, coords))
            return PointNotConverted(ref.Otdel->Number, ref.Pod->Name);
    text += Tail();
    return Save(fileName, text);
}

Status WriteKmlOfOtdel(const std::string& fileName, totdel& otdel, double refX, double refY, int32_t coordSys) {
    // The sample point is the first sub-compartment's label, or the compartment's own point when
    // it has none. ShowKmlOfOtdel picks it the same way, so keep the two in step.
    const float x = otdel.Pods ? otdel.Pods->LabelX : otdel.X;
    const float y = otdel.Pods ? otdel.Pods->LabelY : otdel.Y;
    Status check = CheckSystem(refX, refY, coordSys, x, y);
    if (!check.ok()) return check;
    const tpodcoords coords(refX, refY, coordSys, true);
    std::string text = Head(MikToUtf8(otdel.Number), "1.0");
    for (tcontour* c = otdel.Pods; c; c = c->Next)
        if (!ContourPlacemarks(text, otdel.Number, *c, coords)) return PointNotConverted(otdel.Number, c->Name);
    text += Tail();
    return Save(fileName, text);
}

Status WriteKmlOfPodotdel(const std::string& fileName, tcontour& contour, double refX, double refY, int32_t coordSys) {
    Status check = CheckSystem(refX, refY, coordSys, contour.LabelX, contour.LabelY);
    if (!check.ok()) return check;
    const tpodcoords coords(refX, refY, coordSys, true);
    // A contour attached to a compartment takes the number from its owner; a detached one falls
    // back on the number it carries itself.
    const std::string otdelNo = contour.Owner ? contour.Owner->Number : contour.OtdelNo;
    std::string text = Head(MikToUtf8(contour.Name), "1.0");
    if (!ContourPlacemarks(text, otdelNo, contour, coords)) return PointNotConverted(otdelNo, contour.Name);
    text += Tail();
    return Save(fileName, text);
}

bool ShowKmlOfMap(tafile& document, const std::string& fileName, bool all) {
    // WriteKml repeats this check, but doing it here refuses the map before a temporary file is
    // requested.
    Status check = CheckGeographic(document);
    if (!ShowFailure(check)) return false;
    const std::string target = fileName.empty() ? NewRunTempFile(".kml") : fileName;
    if (target.empty()) return ShowFailure(Status(1, W1251("Не може да се създаде временен файл.")));
    if (!ShowFailure(WriteKml(target, document, all))) return false;
    return Open(target);
}

bool ShowKmlOfOtdel(totdel& otdel, double refX, double refY, int32_t coordSys) {
    const float x = otdel.Pods ? otdel.Pods->LabelX : otdel.X;
    const float y = otdel.Pods ? otdel.Pods->LabelY : otdel.Y;
    if (!ShowFailure(CheckSystem(refX, refY, coordSys, x, y))) return false;
    const std::string target = NewRunTempFile(".kml");
    if (target.empty()) return ShowFailure(Status(1, W1251("Не може да се създаде временен файл.")));
    if (!ShowFailure(WriteKmlOfOtdel(target, otdel, refX, refY, coordSys))) return false;
    return Open(target);
}

bool ShowKmlOfPodotdel(tcontour& contour, double refX, double refY, int32_t coordSys) {
    if (!ShowFailure(CheckSystem(refX, refY, coordSys, contour.LabelX, contour.LabelY))) return false;
    const std::string target = NewRunTempFile(".kml");
    if (target.empty()) return ShowFailure(Status(1, W1251("Не може да се създаде временен файл.")));
    if (!ShowFailure(WriteKmlOfPodotdel(target, contour, refX, refY, coordSys))) return false;
    return Open(target);
}

Status WriteKmlOfImoti(const std::string& fileName, const std::string& documentName, std::string_view label,
                       const tstringgrid& grid, int32_t rowCount, bool geographic, double labelY, double labelX,
                       int32_t coordSys) {
    // The reference point is 0, 0 because parcel coordinates are absolute.
    const tpodcoords coords(0, 0, coordSys, true);
    tdring ring;
    for (int32_t row = 1; row <= rowCount; ++row) {
        tdpoint p;
        if (geographic) {
            // Longitude comes from column 3 and latitude from column 2. These are already degrees
            // once parsed, so they skip the system conversion that the other branch needs.
            p = {DmsToDeg(grid.Cell(3, row)), DmsToDeg(grid.Cell(2, row))};
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                return Status(1, W1251("Неверни координати на ред ") + std::to_string(row));
        } else if (!coords.Convert(std::strtod(grid.Cell(3, row).c_str(), nullptr),
                                   std::strtod(grid.Cell(2, row).c_str(), nullptr), p)) {
            // The system number -1 always fails the check, so this only fetches the standard
            // refusal message.
            return CheckSystem(0, 0, -1, 0, 0);
        }
        ring.push_back(p);
    }
    // PolygonPlacemark cannot take an empty ring, so a rowCount of 0 has to stop here.
    if (ring.empty()) return Status(1, W1251("Имотът няма точки."));
    tdpoint labelPoint;
    // The label is converted from the map's system even when the grid holds geographic texts, so
    // coordSys must be convertible in both cases.
    if (!coords.Convert(labelX, labelY, labelPoint)) return CheckSystem(0, 0, -1, 0, 0);
    const std::string docName = Win1251ToUtf8(documentName);
    // Only the last dot starts the extension, so dots inside an identifier survive: "12.34.5.kml"
    // names the polygon " Imot 12.34.5".
    const size_t dot = docName.find_last_of('.');
    std::string text = Head(docName, nullptr);
    text += PolygonPlacemark(" Imot " + (dot == std::string::npos ? docName : docName.substr(0, dot)), ring);
    text += LabelPlacemark(Win1251ToUtf8(label), labelPoint, false);
    text += Tail();
    return Save(fileName, text);
}

bool ShowKmlOfImoti(const std::string& fileName, std::string_view label, const tstringgrid& grid, int32_t rowCount,
                    bool geographic, double labelY, double labelX, int32_t coordSys) {
    const std::string target = RunTempFile(BareName(fileName));
    if (target.empty()) return ShowFailure(Status(1, W1251("Не може да се създаде временен файл.")));
    // The name goes in as Windows-1251 because WriteKmlOfImoti converts it back to UTF-8.
    if (!ShowFailure(WriteKmlOfImoti(target, Utf8ToWin1251(BareName(fileName)), label, grid, rowCount, geographic,
                                     labelY, labelX, coordSys)))
        return false;
    return Open(target);
}

void DeleteTempKmlFiles() {
    DeleteRunTempFiles(".kml");
}

// Makes the same call as DeleteTempKmlFiles, so either one covers forest and parcel files alike.
void DeleteTempCadKmlFiles() {
    DeleteRunTempFiles(".kml");
}

} // namespace qm
