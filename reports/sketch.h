// The compartment sketch (report 12): an A4 document made from an RTF template whose
// header (between two "$глава$"), footer (between two "$пета$") and body carry
// placeholders of the project, with a picture of the map around the compartment between
// the body and the footer on page 1 (at the sketch's scale, the map's unless the settings
// give one, or at a smaller round one that the texts then name when it would not fit), a
// frame on the margins and a page line. The pages go to the output the user chose: preview,
// printer, or a file as PDF, HTML, plain text or snapshot; files are written to a temporary
// file renamed into place.
//
// Texts are Windows-1251 unless told. Main thread only.
#pragma once

#include "platform/richtext/rtfwriter.h"

#include "platform/report/pagestream.h"

#include "core/result.h"

#include <functional>
#include <optional>
#include <string>

namespace qm {

class tafile;
class treportui;
class tskicasettings;
struct treportcontext;

// The values of the placeholders. Area is set only when the compartment exists.
struct tsketchvalues {
    std::string date;                // "dd.mm.yyyy"
    std::string scale;               // the map scale's denominator without decimals
    std::string gsCode;              // "$лесничейство.код$"
    std::string gsName;              // "$лесничейство.име$", trimmed
    std::string rugName;             // "$руг.име$", trimmed
    std::string otdel;               // "$отдел$ ", trimmed
    std::string gsKind;              // "ДГС" or "ДЛС"
    std::optional<std::string> area; // hectares, one decimal
    std::string gsu;                 // "$гсу$"
    std::string zemlName;            // "$землище.име$"
};

// The values of a compartment of the document ("$площ$" left when it is absent). With a
// sub-compartment name the sketch is of that sub-compartment: "$площ$" is its area and
// "$землище.име$" its land territory ("$площ$" left when it is absent).
tsketchvalues CollectSketchValues(tafile& document, const std::string& otdel, const std::string& pod = {});

// Where the parts go on the page (centimetres from the top left corner).
struct tsketchgeometry {
    double innerLeft = 0, innerTop = 0, innerRight = 0, innerBottom = 0;
    double footerTop = 0;
    double picLeft = 0, picTop = 0, picRight = 0;
};
// pictureWidth/Height: the compartment's picture at the map scale (cm).
tsketchgeometry SketchGeometry(const tskicasettings& settings, double pageWidth, double pageHeight, double footerHeight,
                               double pictureWidth, double pictureHeight);

// Where the picture goes on page 1 and at which scale: in the room between roomTop (where
// the body ends) and the footer, a gap from each, centred there (across the whole width
// with "разширение"); at the map scale when the whole picture fits (width x height cm at
// that scale), else at the first round scale (whole thousands, hundreds below 1:1000) at
// which it does. Empty (left = right) when there is no picture or no room.
struct tsketchpicturefit {
    double scale = 0; // denominator
    double left = 0, top = 0, right = 0, bottom = 0;
};
tsketchpicturefit FitSketchPicture(const tsketchgeometry& geometry, double roomTop, double mapScale, double width,
                                   double height, bool extension);

// Makes the picture of the compartment, or of its sub-compartment when pod is not empty
// (PNG bytes), of width x height pixels at dpi pixels per inch; empty when no picture of
// that size can be made.
using tsketchpicture = std::function<std::string(tafile& document, const std::string& otdel, const std::string& pod,
                                                 int width, int height, double dpi, bool fill)>;

// The sketch's pages: of the compartment, or of its sub-compartment when pod is not empty.
// warning receives a message for a picture that could not be made.
Result<tpagestream> MakeSketchPages(tafile& document, const std::string& otdel, const std::string& pod,
                                    const tskicasettings& settings, const tsketchpicture& picture,
                                    std::string* warning = nullptr);

// The sketch as a file by the extension of its name: ".pdf", ".htm"/".html", ".txt", ".rtf",
// anything else a snapshot (".ndr"). Written to a temporary file renamed into place.
Status WriteSketchFile(const tpagestream& pages, const std::string& path);
std::string SketchHtml(const tpagestream& pages);
std::string SketchText(const tpagestream& pages);
// The sketch for the word processor: each page's texts as paragraphs, line by line from the
// top, each picture where it stands, a page break between pages.
trtfdocument SketchRtf(const tpagestream& pages);

// Report 12: the output dialog, the pages, then the chosen output; failures as messages.
// An empty pod sketches the whole compartment. The picture maker is installed by the
// windows (SetSketchPicture).
void RunSketch(tafile& document, const std::string& otdel, const std::string& pod, treportcontext& context,
               treportui& ui);
void SetSketchPicture(tsketchpicture picture);

} // namespace qm
