/*
 * Makes the printed sketch of a compartment or one of its parts: a map picture with texts from an
 * RTF template. `RunSketch` asks for the output and calls `MakeSketchPages`, which reads the
 * template, collects the values for its placeholders, and repeats text layout and picture fitting
 * so that the scale named in the texts is the picture's; then it draws the pages.
 * `WriteSketchFile` turns the resulting page stream into a file format chosen by the extension.
 * The bitmap comes from a function that `SetSketchPicture` has to store beforehand.
 */
#include "reports/sketch.h"

#include "mapio/kml/kmlwriter.h"
#include "reports/sketchtemplate.h"

#include "reports/reportcontext.h"
#include "reports/reportui.h"
#include "reports/reportwork.h"
#include "reports/sketchsettings.h"

#include "db/forest/gs.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomscale.h"
#include "map/tablelinks.h"
#include "platform/report/ndrfile.h"
#include "platform/report/pagerender.h"
#include "platform/report/reportnumber.h"
#include "platform/report/reportwriter.h"
#include "platform/report/richlayout.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/shortdate.h"
#include "core/textutil.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace qm {

namespace {

QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
QString FromAnsiText(std::string_view win1251) {
    return QString::fromStdString(Win1251ToUtf8(win1251));
}

const QString kHead = QStringLiteral("$глава$");
const QString kFoot = QStringLiteral("$пета$");
const QString kPages = QStringLiteral("$брой.страници$");

// The section between the first two markers, the marker and a line break after the
// first one left out.
trichtext Section(const trichtext& source, const QString& marker) {
    const int a = source.Find(marker);
    if (a < 0) return {};
    // For "$глава$", newline, "A", newline, "$глава$", newline, "B" this gives "A" with its
    // newline. Without a second marker the section runs to the end of the document, and without a
    // first one it is empty.
    trichtext part = source.Mid(a + int(marker.size()), source.Size());
    if (part.Size() > 0 && part.text[0] == QLatin1Char('\n')) part.Remove(0, 1);
    const int b = part.Find(marker);
    if (b >= 0) part.Remove(b, part.Size() - b);
    return part;
}

// The body without the section: from the first marker up to the second one (kept), or to
// the end.
void CutSection(trichtext& body, const QString& marker) {
    const int a = body.Find(marker);
    if (a < 0) return;
    // In the same example the body becomes "$глава$", newline, "B". The second marker has to stay,
    // because `FillSketchTemplate` removes it later together with the newline after it.
    const int b = body.Find(marker, a + int(marker.size()));
    body.Remove(a, (b >= 0 ? b : body.Size()) - a);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Templates are small; a file that is not is refused rather than read whole.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > 64 * 1024 * 1024) return std::nullopt;
    in.seekg(0);
    std::string bytes(size_t(size), '\0');
    in.read(bytes.data(), size);
    if (!in) return std::nullopt;
    return bytes;
}

tsketchpicture& PictureMaker() {
    // Empty until `SetSketchPicture` is called. A sketch made before that gets the empty picture
    // frame and no warning.
    static tsketchpicture maker;
    return maker;
}

constexpr double kPictureDpi = 300;
constexpr int kPictureTries = 6; // k = 1.0, 1.2, ... 2.0
constexpr int kMaxPages = 500;
constexpr double kPictureGap = 0.3; // cm between the picture and the texts above and below it

std::string ScaleText(double scale) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", scale);
    return buf;
}

// Hectares with one decimal as every report prints them (FormatTenths), the user's decimal
// separator.
std::string AreaText(double hectares) {
    return FormatTenths(hectares, 0, Engine().DecimalSeparator);
}

// The first round scale at or below the needed one (whole thousands, hundreds below
// 1:1000).
double RoundScaleUp(double needed) {
    const double step = needed >= 1000 ? 1000 : 100;
    // A needed 12,300 becomes 13,000 and 640 becomes 700. The tiny subtraction absorbs rounding
    // noise, so that a quotient a hair above 10 does not jump to 11.
    return std::ceil(needed / step - 1e-9) * step;
}

} // namespace

tsketchtemplate SplitSketchTemplate(const trichtext& source) {
    tsketchtemplate t;
    t.header = Section(source, kHead);
    t.footer = Section(source, kFoot);
    // Header and footer are read from the untouched source; cutting works on the body's own copy.
    // A template without markers is body from start to end.
    t.body = source;
    CutSection(t.body, kHead);
    CutSection(t.body, kFoot);
    return t;
}

void FillSketchTemplate(tsketchtemplate& parts, const tsketchvalues& v) {
    auto put = [](trichtext& t, const char* placeholder, const std::string& win1251) {
        t.ReplaceAll(Q(placeholder), FromAnsiText(win1251));
    };
    // Date and scale are replaced in the header and the footer, not in the body; the
    // organisation's code and names below go into the header and the body, not the footer.
    for (trichtext* t : {&parts.header, &parts.footer}) {
        put(*t, "$дата$", v.date);
        put(*t, "$мащаб$", v.scale);
    }
    for (trichtext* t : {&parts.header, &parts.body}) {
        put(*t, "$лесничейство.код$", v.gsCode);
        put(*t, "$лесничейство.име$", v.gsName);
        put(*t, "$руг.име$", v.rugName);
    }
    trichtext& b = parts.body;
    put(b, "$отдел$ ", v.otdel);
    put(b, "$лесничейство.вид$", v.gsKind);
    // Without an area the placeholder stays in the text, whereas the other fields are replaced
    // even when their value is empty.
    if (v.area) put(b, "$площ$", *v.area);
    put(b, "$гсу$", v.gsu);
    put(b, "$землище.име$", v.zemlName);
    // The second markers of the sections and what word processors leave of their rules.
    for (const QString& marker : {kHead, kFoot}) {
        // The marker with its newline goes first; removing the bare marker before it would leave
        // an empty line where it stood.
        b.ReplaceAll(marker + QLatin1Char('\n'), QString());
        b.ReplaceAll(marker, QString());
    }
    b.ReplaceAll(QStringLiteral("pplyBrkRules"), QString(), true);
}

std::string PageCountText(int pages) {
    return std::to_string(pages) + W1251(pages < 2 ? " страница" : " страници");
}

// Fills in what can be found and returns early at a miss, so a caller may get the date, scale and
// organisation without an area or place name. The lookup also changes the document: it makes the
// compartment the current one and stores areas it had to fetch.
tsketchvalues CollectSketchValues(tafile& document, const std::string& otdel, const std::string& pod) {
    tsketchvalues v;
    v.date = TodayText().substr(0, 10);
    v.scale = ScaleText(Engine().CurrentScale);
    const std::string key = TrimSpaces(otdel);
    v.otdel = OemToAnsiStr(key);
    tgs* gs = document.Gs.get();
    if (gs) {
        gs->FollowIdentity();
        v.gsCode = gs->code;
        // The templates put the kind before the name themselves.
        v.gsName = NameWithoutKind(gs->name);
        v.rugName = TrimSpaces(gs->rdgname);
        v.gsKind = W1251(gs->vid == 1 ? "ДЛС" : "ДГС");
    }
    totdel* o = nullptr;
    if (!document.FindOtdelTrimmed(key, o) || !o) return v;
    document.CurOtdel = o;
    o->FollowTables();
    // A sub-compartment's sketch: its first part carries its inventory area.
    const std::string podKey = TrimSpaces(pod);
    tcontour* part = nullptr;
    if (!podKey.empty()) {
        if (!document.FindPodInOtdel(podKey, *o, part) || !part) return v;
        tpodtable* table = o->PodTable();
        double hectares;
        // An area of 0 counts as not yet read. The table gives hectares and the part keeps square
        // metres: 12.5 ha is stored as 125,000 and divided back for the text. When the table has
        // no answer, the area prints as zero.
        if (part->DbArea == 0 && table && table->ProjectArea(part->OtdelNo, part->Name, hectares))
            part->DbArea = static_cast<float>(hectares * 10000);
        v.area = AreaText(double(part->DbArea) / 10000);
    } else {
        if (o->Area == 0) o->SumArea();
        v.area = AreaText(double(o->Area) / 10000);
    }
    if (!gs) return v;
    if (gs->O && gs->tu) {
        torec rec;
        gs->GetOtdel(o->Number, rec);
        if (rec.tu) v.gsu = TrimSpaces(gs->tu->GetName(rec.tu));
    }
    // Given a part, its own place name is used; otherwise the first part with a name stands for
    // the whole compartment. Parts without a name are passed over, and the loop ends at the first
    // named one even if its lookup fails, which leaves the place name empty.
    if (gs->po && gs->ze)
        for (tcontour* c = part ? part : o->Pods; c; c = c->Next) {
            if (TrimSpaces(c->Name).empty()) continue;
            tpodrec rec;
            std::string eknm, name;
            if (gs->GetPod(o->Number, c->Name, true, rec) && gs->ze->GetZeml(rec.zeml, eknm, name))
                v.zemlName = TrimSpaces(name);
            break;
        }
    return v;
}

tsketchpicturefit FitSketchPicture(const tsketchgeometry& g, double roomTop, double mapScale, double width,
                                   double height, bool extension) {
    tsketchpicturefit fit;
    fit.scale = mapScale;
    const double top = roomTop + kPictureGap, bottom = g.footerTop - kPictureGap;
    const double roomWidth = g.innerRight - g.innerLeft - 1, roomHeight = bottom - top;
    // Written as a negated test so that NaN sizes fail it as well. The result then carries the
    // scale but no rectangle, which `MakeSketchPages` takes as having no picture.
    if (!(width > 0 && height > 0 && mapScale > 0 && roomWidth > 0 && roomHeight > 0)) return fit;
    // A picture 20 cm wide and 10 high at 1:10,000, in a room of 16 by 12, needs a factor of 0.8.
    // That means 1:12,500, rounded to 1:13,000, and the picture shrinks to about 15.4 by 7.7. The
    // factor never exceeds 1, so a small picture keeps its scale.
    const double f = std::min({1.0, roomWidth / width, roomHeight / height});
    if (f < 1) fit.scale = RoundScaleUp(mapScale / f);
    const double w = width * mapScale / fit.scale, h = height * mapScale / fit.scale;
    const double mid = (g.innerLeft + g.innerRight) / 2;
    // With the extension set, the frame spans the inner width less 0.5 cm a side, whatever the
    // picture's own width; its height still follows the scale. Otherwise it is centred. The 1 cm
    // taken off the room's width above is these two halves.
    fit.left = extension ? g.innerLeft + 0.5 : mid - w / 2;
    fit.right = extension ? g.innerRight - 0.5 : mid + w / 2;
    fit.top = top + (roomHeight - h) / 2;
    fit.bottom = fit.top + h;
    return fit;
}

tsketchgeometry SketchGeometry(const tskicasettings& s, double pageWidth, double pageHeight, double footerHeight,
                               double pictureWidth, double pictureHeight) {
    tsketchgeometry g;
    g.innerLeft = s.Lmargin + 0.2;
    g.innerRight = pageWidth - s.Rmargin - 0.2;
    g.innerTop = s.Tmargin + 0.2;
    g.innerBottom = pageHeight - s.Bmargin - 0.2;
    g.footerTop = g.innerBottom - footerHeight;
    g.picTop = g.footerTop - pictureHeight;
    if (s.Extension) {
        g.picLeft = g.innerLeft + 0.5;
        g.picRight = g.innerRight - 0.5;
    } else {
        const double mid = (g.innerLeft + g.innerRight) / 2;
        g.picLeft = std::max(mid - pictureWidth / 2, g.innerLeft + 0.5);
        g.picRight = std::min(mid + pictureWidth / 2, g.innerRight - 0.5);
    }
    return g;
}

Result<tpagestream> MakeSketchPages(tafile& document, const std::string& otdel, const std::string& pod,
                                    const tskicasettings& settings, const tsketchpicture& picture,
                                    std::string* warning) {
    // The template, or the file of its bare name in the program folder.
    const std::string file = settings.TemplateFile();
    std::optional<std::string> bytes = file.empty() ? std::nullopt : ReadFile(file);
    if (!bytes && !file.empty())
        bytes = ReadFile(Engine().ProgramFolder + std::filesystem::path(file).filename().string());
    if (!bytes) return Status(1, W1251("Не може да се отвори файла ") + MessageName(file));
    Result<trichtext> rich = ReadRtf(*bytes);
    if (!rich.ok()) return rich.status();

    tpagestream pages;
    pages.title = W1251("скица ") + settings.TemplateName();
    const treportmetrics metrics;
    const double margins = settings.Lmargin + settings.Rmargin, vmargins = settings.Tmargin + settings.Bmargin;
    if (pages.width - margins < 3 || pages.height - vmargins < 5)
        return Status(1, W1251("Полетата на скицата не оставят място за текста."));

    // The picture at the sketch's scale, or at the first round scale at which the whole of it
    // fits between the body and the footer; the texts then name that scale.
    tsketchvalues values = CollectSketchValues(document, otdel, pod);
    const double scale = settings.PictureScale();
    values.scale = ScaleText(scale);
    double pw = 0, ph = 0;
    document.OtdelSketchSize(otdel, pod, 0.25, pw, ph);
    // The size comes at the map window's scale.
    if (scale > 0) {
        // A width of 8 cm in a window at 1:10,000 becomes 16 cm for a sketch at 1:5,000.
        pw *= Engine().CurrentScale / scale;
        ph *= Engine().CurrentScale / scale;
    }
    tsketchgeometry g;
    std::vector<trichline> header, footer, body;
    double bodyTop = 0;
    const auto layoutTexts = [&] {
        // Each pass starts from the parsed template again, because filling overwrites the
        // placeholders and a new scale could not be put in afterwards.
        tsketchtemplate parts = SplitSketchTemplate(rich.value());
        FillSketchTemplate(parts, values);
        // The first geometry supplies the text width, which does not depend on heights; the second
        // one can place the footer once its lines are laid out and measured.
        g = SketchGeometry(settings, pages.width, pages.height, 0, 0, 0);
        const double width = g.innerRight - g.innerLeft;
        footer = LayoutRich(parts.footer, width, metrics);
        header = LayoutRich(parts.header, width, metrics);
        body = LayoutRich(parts.body, width, metrics);
        g = SketchGeometry(settings, pages.width, pages.height, LinesHeight(footer), pw, ph);
        bodyTop = g.innerTop + LinesHeight(header);
    };
    // Below the body when it leaves the picture at least half of the page; a longer body goes
    // on after the picture's top on the next pages.
    const auto fitPicture = [&] {
        // With the body starting at 3 cm and the footer at 27, half is 15: a body 5 cm high lets
        // the picture's room start at 8, while one of 20 cm holds it at 15.
        const double half = bodyTop + (g.footerTop - bodyTop) / 2;
        return FitSketchPicture(g, std::min(bodyTop + LinesHeight(body), half), scale, pw, ph, settings.Extension);
    };
    layoutTexts();
    if (g.footerTop - g.innerTop < 1) return Status(1, W1251("Полетата на скицата не оставят място за текста."));
    tsketchpicturefit fit = fitPicture();
    // A different scale text may wrap differently and change the body's height, and with it the
    // fit, so layout and fit are repeated. If three passes do not settle it, the step below lays
    // out the texts once more with the scale of the fit in hand, so that the printed scale is the
    // one the picture is drawn at.
    for (int pass = 0; pass < 3 && ScaleText(fit.scale) != values.scale; ++pass) {
        values.scale = ScaleText(fit.scale);
        layoutTexts();
        fit = fitPicture();
    }
    if (ScaleText(fit.scale) != values.scale) {
        values.scale = ScaleText(fit.scale);
        layoutTexts();
    }

    // The picture: none for a compartment that is absent (an empty rectangle); a bitmap
    // that cannot be made is tried a few times at a lower resolution, then left out.
    std::string png;
    const bool hasPicture = fit.right > fit.left && fit.bottom > fit.top;
    if (hasPicture && picture) {
        const tnomscale drawn(fit.scale);
        double k = 1.0;
        for (int i = 0; i < kPictureTries && png.empty(); ++i, k += 0.2) {
            // The tries run at about 300, 250, 214, 188, 167 and 150 dpi. A picture 15.24 cm wide
            // is 1800 pixels at the first and 1500 at the second.
            const double dpi = kPictureDpi / k;
            const int w = int(std::lround((fit.right - fit.left) / 2.54 * dpi));
            const int h = int(std::lround((fit.bottom - fit.top) / 2.54 * dpi));
            if (w > 0 && h > 0) png = picture(document, otdel, pod, w, h, dpi, settings.Fill);
        }
        if (png.empty() && warning) *warning = W1251("Картината на скицата не може да бъде направена.");
    }

    treportwriter writer(pages);
    const tskicasettings& s = settings;
    // Runs at each page start and moves the writer's position, so the body loop has to set `Y`
    // again after `Begin` and `NewPage`. The font is put back at the end, as the page line uses
    // its own.
    writer.OnNewPage = [&](treportwriter& w) {
        w.Box(s.Lmargin, s.Tmargin, pages.width - s.Rmargin, pages.height - s.Bmargin, 0, true);
        w.Y = g.innerTop;
        PrintRichLines(w, header, g.innerLeft);
        w.Y = g.footerTop;
        PrintRichLines(w, footer, g.innerLeft);
        const treportfont kept = w.font;
        w.SetFont("Arial", 8);
        // The page line in the bottom margin, below the frame.
        w.Y = std::min(pages.height - 0.15, pages.height - s.Bmargin + 0.45);
        w.PrintLeft("Quillmarsh", s.Lmargin);
        w.PrintRight(W1251("стр. ") + std::string(kMacroPage) + W1251(" от ") + std::string(kMacroCount),
                     pages.width - s.Rmargin);
        w.font = kept;
    };
    writer.Begin();
    if (hasPicture) {
        if (!png.empty()) writer.Bitmap(fit.left, fit.top, fit.right, fit.bottom, png);
        writer.Box(fit.left, fit.top, fit.right, fit.bottom, 0, true);
    }
    size_t next = 0;
    // With a picture, the body on the first page ends above it; later pages offer the room down to
    // the footer.
    double limit = hasPicture ? fit.top - kPictureGap : g.footerTop;
    writer.Y = bodyTop;
    while (next < body.size() && !writer.Cancelled()) {
        // Counts the lines that fit. On page one there may be none above the picture, which is
        // allowed, as the next page has more room. From page two on, a line that does not fit at
        // the top of the page is printed regardless, since the loop would otherwise open pages
        // without moving on.
        size_t n = 0;
        double h = 0;
        while (next + n < body.size() && writer.Y + h + body[next + n].height <= limit + 1e-9)
            h += body[next + n++].height;
        // A line taller than a whole page goes on a page of its own.
        if (n == 0 && writer.PageNumber() > 1 && writer.Y <= bodyTop + 1e-9) n = 1;
        PrintRichLines(writer, body, g.innerLeft, next, n);
        next += n;
        if (next >= body.size()) break;
        // A stop for very long bodies: text beyond page 500 is left out.
        if (writer.PageNumber() >= kMaxPages) break;
        writer.NewPage();
        limit = g.footerTop;
        writer.Y = bodyTop;
    }
    writer.End();

    // The number of pages is known once the writer has ended, so it is put into the finished text
    // items, headers of earlier pages included. Lines were laid out with the placeholder's own
    // width, and the search goes on behind the inserted text.
    const std::string placeholder = Utf8ToWin1251(kPages.toStdString());
    const std::string count = PageCountText(pages.PageCount());
    for (treportpage& page : pages.pages)
        for (treportitem& item : page.items) {
            if (item.kind != titemkind::Text) continue;
            for (size_t at = item.text.find(placeholder); at != std::string::npos;
                 at = item.text.find(placeholder, at + count.size()))
                item.text.replace(at, placeholder.size(), count);
        }
    return pages;
}

// --- Files -----------------------------------------------------------------------------

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

} // namespace

std::string SketchHtml(const tpagestream& pages) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       XmlEscape(Win1251ToUtf8(pages.title)) + "</title></head>\n<body style=\"background:#ccc\">\n";
    const int count = pages.PageCount();
    for (int i = 0; i < count; ++i) {
        // The view box is measured in centimetres, so item coordinates go in unchanged. Point
        // sizes are converted: 12 pt is 12 * 2.54 / 72, or 0.423.
        html += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(pages.width) + "cm\" height=\"" +
                Num(pages.height) + "cm\" viewBox=\"0 0 " + Num(pages.width) + " " + Num(pages.height) +
                "\" style=\"background:#fff;display:block;margin:1em auto\">\n";
        for (const treportitem& it : pages.pages[size_t(i)].items) {
            switch (it.kind) {
            case titemkind::Text: {
                const char* anchor = it.just == treportjust::Center  ? "middle"
                                     : it.just == treportjust::Right ? "end"
                                                                     : "start";
                html += "<text x=\"" + Num(it.x) + "\" y=\"" + Num(it.y) + "\" font-family=\"" +
                        XmlEscape(ReportFontFamily(it.font.name)) + "\" font-size=\"" + Num(it.font.size * 2.54 / 72) +
                        "\" text-anchor=\"" + anchor + "\"" + (it.font.bold ? " font-weight=\"bold\"" : "") +
                        (it.font.italic ? " font-style=\"italic\"" : "") + " xml:space=\"preserve\">" +
                        XmlEscape(Win1251ToUtf8(ResolvePageMacros(it.text, i + 1, count))) + "</text>\n";
                break;
            }
            case titemkind::Line:
                html += "<line x1=\"" + Num(it.x) + "\" y1=\"" + Num(it.y) + "\" x2=\"" + Num(it.x2) + "\" y2=\"" +
                        Num(it.y2) + "\" stroke=\"#000\" stroke-width=\"" + Num(it.pen * 2.54 / 72) + "\"/>\n";
                break;
            case titemkind::Box: {
                // Shade is a percentage of black: 20 gives 255 - 51 = 204, "#cccccc". A shade of 0
                // leaves the box unfilled, so what lies under a plain frame stays visible.
                const int grey = 255 - it.shade * 255 / 100;
                char fill[16];
                std::snprintf(fill, sizeof fill, "#%02x%02x%02x", grey, grey, grey);
                html += "<rect x=\"" + Num(it.x) + "\" y=\"" + Num(it.y) + "\" width=\"" + Num(it.x2 - it.x) +
                        "\" height=\"" + Num(it.y2 - it.y) + "\" fill=\"" + (it.shade ? fill : "none") + "\"" +
                        (it.border ? " stroke=\"#000\" stroke-width=\"0.02\"" : "") + "/>\n";
                break;
            }
            case titemkind::Bitmap: {
                const QByteArray b64 = QByteArray(it.text.data(), qsizetype(it.text.size())).toBase64();
                html += "<image x=\"" + Num(it.x) + "\" y=\"" + Num(it.y) + "\" width=\"" + Num(it.x2 - it.x) +
                        "\" height=\"" + Num(it.y2 - it.y) +
                        "\" preserveAspectRatio=\"none\" href=\"data:image/png;base64," + b64.toStdString() + "\"/>\n";
                break;
            }
            }
        }
        html += "</svg>\n";
    }
    html += "</body></html>\n";
    return html;
}

std::string SketchText(const tpagestream& pages) {
    // 10 characters and 6 lines per inch.
    const int columns = int(pages.width / 2.54 * 10), rows = int(pages.height / 2.54 * 6);
    std::string out;
    const int count = pages.PageCount();
    for (int i = 0; i < count; ++i) {
        std::map<int, std::string> lines;
        for (const treportitem& it : pages.pages[size_t(i)].items) {
            if (it.kind != titemkind::Text) continue;
            const std::string text = ResolvePageMacros(it.text, i + 1, count);
            // An upright A4 page becomes 82 columns by 70 rows. Text at 2.54 cm lands in row 5
            // counted from 0, and the clamp keeps text near the top and bottom edges inside the
            // grid.
            const int row = std::clamp(int(std::lround(it.y / 2.54 * 6)) - 1, 0, std::max(0, rows - 1));
            int col = int(std::lround(it.x / 2.54 * 10));
            const int len = int(text.size());
            if (it.just == treportjust::Center) col -= len / 2;
            if (it.just == treportjust::Right) col -= len;
            col = std::clamp(col, 0, std::max(0, columns - 1));
            std::string& line = lines[row];
            // Padding first guarantees that the start column exists. Text that overlaps an earlier
            // item on the row overwrites it, and a long text may run past the last column.
            if (int(line.size()) < col) line.resize(size_t(col), ' ');
            line.replace(size_t(col), std::min(text.size(), line.size() - size_t(col)), text);
        }
        int last = -1;
        for (const auto& [row, line] : lines) {
            // Rows that hold no text become empty lines: after row 2, row 5 is preceded by two of
            // them. Starting from -1 does the same for the top of the page.
            for (int r = last + 1; r < row; ++r)
                out += "\r\n";
            std::string trimmed = line;
            while (!trimmed.empty() && trimmed.back() == ' ')
                trimmed.pop_back();
            out += trimmed + "\r\n";
            last = row;
        }
        if (i + 1 < count) out += "\f";
    }
    return out;
}

trtfdocument SketchRtf(const tpagestream& pages) {
    trtfdocument doc;
    doc.landscape = pages.width > pages.height;
    doc.marginLeft = doc.marginRight = doc.marginTop = doc.marginBottom = 57; // 2 cm
    const int count = pages.PageCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0) doc.body.push_back(trtfpagebreak{});
        std::vector<const treportitem*> items;
        for (const treportitem& it : pages.pages[size_t(i)].items)
            if (it.kind == titemkind::Text || it.kind == titemkind::Bitmap) items.push_back(&it);
        // Texts by their baseline, pictures by their top edge; left to right within a line.
        std::stable_sort(items.begin(), items.end(), [](const treportitem* a, const treportitem* b) {
            return a->y != b->y ? a->y < b->y : a->x < b->x;
        });
        for (size_t k = 0; k < items.size();) {
            const treportitem& first = *items[k];
            if (first.kind == titemkind::Bitmap) {
                doc.body.push_back(trtfpicture{first.text, first.x2 - first.x, first.y2 - first.y, trtfalign::Center});
                ++k;
                continue;
            }
            trtfparagraph line;
            line.size = int(std::lround(first.font.size));
            line.bold = first.font.bold;
            size_t end = k;
            // The distance is taken from the first item and not from the neighbour, so small
            // offsets cannot add up: baselines at 10.00, 10.10 and 10.20 give one line of two
            // items and then a new line. The first item always passes, which makes the outer loop
            // advance.
            for (; end < items.size() && items[end]->kind == titemkind::Text && items[end]->y - first.y < 0.15; ++end) {
                if (!line.text.empty()) line.text += "  ";
                line.text += ResolvePageMacros(items[end]->text, i + 1, count);
            }
            // Joined items may differ in alignment, so a line of several keeps the paragraph's
            // default.
            if (end - k == 1) {
                line.align = first.just == treportjust::Center  ? trtfalign::Center
                             : first.just == treportjust::Right ? trtfalign::Right
                                                                : trtfalign::Left;
            }
            doc.body.push_back(std::move(line));
            k = end;
        }
    }
    return doc;
}

Status WriteSketchFile(const tpagestream& pages, const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".pdf") return WritePdfFile(pages, path);
    if (ext == ".htm" || ext == ".html") return WriteReportFile(path, SketchHtml(pages));
    if (ext == ".txt") return WriteReportFile(path, SketchText(pages));
    if (ext == ".rtf") return WriteRtfFile(path, SketchRtf(pages));
    return WriteNdrFile(pages, path);
}

void SetSketchPicture(tsketchpicture picture) {
    PictureMaker() = std::move(picture);
}

void RunSketch(tafile& document, const std::string& otdel, const std::string& pod, treportcontext& context,
               treportui& ui) {
    tskicasettings& settings = SkicaSettings();
    context.CurrentReportNumber = 12;
    treportsetup setup;
    setup.caption = W1251("скица ") + settings.TemplateName();
    if (!ui.OutputSetup(context, setup)) return;
    std::string warning;
    ui.StatusBegin(W1251("Генерация на скица"));
    // A failure ends the run with its message, while a warning still leads to output, with the
    // picture left out. A cancelled dialog or a failure leaves `LastPages` as it was.
    Result<tpagestream> pages = MakeSketchPages(document, otdel, pod, settings, PictureMaker(), &warning);
    ui.StatusEnd();
    if (!pages.ok()) {
        ui.Message(pages.status().message());
        return;
    }
    if (!warning.empty()) ui.Message(warning);
    context.LastPages = pages.value();
    // Only the sketch's own file formats differ from every other report's output.
    const bool ownFile = setup.ReportDest == rdFile && !setup.NativeOutput && !setup.OutputFileName.empty();
    const Status st = ownFile ? WriteSketchFile(context.LastPages, setup.OutputFileName)
                              : OutputPages(ui, context, setup, context.LastPages);
    if (!st.ok()) ui.Message(st.message());
}

} // namespace qm
