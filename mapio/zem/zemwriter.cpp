// The ZEM writer: header, layer and control blocks; the tables are in zemwritetables.cpp.
//
// Mended on the way (each named in a warning): a text with line breaks is written on one
// line; a comma inside a table text becomes ';' (it would split the value); a stand without
// a territory (no row, or territory 0) is written with EKATTE 00000. A stand whose row
// another program deleted is left out, said with what the area pass could not write
// (tzemoutput::Tables). A stand whose row names a territory the project lacks refuses the
// export (tzemoutput::Refused).
#include "mapio/zem/zemwriter.h"

#include "core/angles.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/feedback.h"
#include "core/messagedialogs.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/replacefile.h"
#include "core/shortdate.h"
#include "core/strokefont.h"
#include "core/textutil.h"
#include "db/forest/gs.h"
#include "geo/coordsys.h"
#include "map/elements/contour.h"
#include "map/elements/contourops.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemtext.h"
#include "mapio/zem/zemwriterimpl.h"
#include "platform/dbase/dbreport.h"

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>

namespace qm {

namespace zem {

namespace {

constexpr double PointSize = 0; // unused fourth value of the P records is written as "0.00 1"

// "dd.mm.yyyy" of a date.
std::string DateText(std::chrono::year_month_day date) {
    return IntToStrZ(int32_t(unsigned(date.day())), 2) + "." + IntToStrZ(int32_t(unsigned(date.month())), 2) + "." +
           IntToStrZ(int32_t(date.year()), 4);
}

// Pads the keyword so that header values start in column 12; VERSION gets four blanks.
std::string Key11(std::string_view key) {
    return PadRightSpaces(key, 11);
}

// A text of a map document on one line: line breaks become blanks.
std::string OneLine(std::string_view text, bool& changed) {
    // The flag is only ever set here, not cleared, so one variable can gather the result over many
    // texts. A CR LF pair becomes two blanks.
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') {
            c = ' ';
            changed = true;
        }
    return line;
}

// The anchor factors of the placement codes 0..8: along the text, across it.
constexpr std::array<double, 9> AnchorX = {0, -0.5, -1, 0, -0.5, -1, 0, -0.5, -1};
// The factors lead from the placement point to the lower-left corner, in text widths and heights.
// Code 4 has -0.5 and -1: the corner lies half a width back and a full height down, so the point
// is the middle of the top edge.
constexpr std::array<double, 9> AnchorY = {0, 0, 0, -1, -1, -1, -0.5, -0.5, -0.5};

} // namespace

tcadfile::tcadfile(tafile& doc, int version, tfeedback* progress)
    : doc_(doc), gs_(doc.Gs.get()), version_(version), progress_(progress) {
    // A document without enterprise data gets an empty record owned by the writer, so the rest of
    // the class can use gs_ without a null check.
    if (!gs_) {
        empty_ = std::make_unique<tgs>();
        gs_ = empty_.get();
    }
    // The file names the enterprise as the nomenclature holds it now.
    gs_->FollowIdentity();
}

tcadfile::~tcadfile() = default;

// Double roads of types 30 and 33 have codes of their own; any other line takes the code of its
// type in the nomenclature.
int tcadfile::LineCode(const tline& line) {
    if (line.DoubleRoad && line.Type == 30) return CodeDoubleRoad30;
    if (line.DoubleRoad && line.Type == 33) return CodeDoubleRoad33;
    return Nom().LineTypes[line.Type].ZemCode;
}

void tcadfile::ClearLineFlag(tline& line) {
    line.Spare = 0;
}

void tcadfile::Warn(std::string text) {
    warnings_.push_back(std::move(text));
}

void tcadfile::Progress(std::string_view caption, int32_t range) {
    if (!progress_) return;
    progress_->SetCaption(caption);
    progress_->Reset(range);
}

// Returns false when the caller must leave its loop. The stop is remembered in stopped_, so later
// parts see it too; without a progress object there is no stop from here.
bool tcadfile::Step() {
    if (!progress_) return true;
    progress_->StepBy(1);
    stopped_ = stopped_ || progress_->Stopped();
    return !stopped_;
}

tzemoutput tcadfile::Write() {
    // Refused before the document is touched: it keeps its numbers, flags and areas.
    if (version_ >= Version210) {
        tzemoutput refused;
        refused.Refused = StandsWithoutTerritory();
        if (!refused.Refused.empty()) return refused;
    }
    // Set before the parts are written, since Texts and Drobs work out positions from the scaled
    // sizes of the text styles.
    SetNomenclatureScale(10000);
    // A missing reference point is only warned about; the export goes on.
    if (doc_.Origin.X < 100000 || doc_.Origin.Y < 1000000) Warn(W1251("Липсва референтна точка"));
    for (tafile::tlinechain& chain : doc_.LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            ClearLineFlag(*line);
    // Header writes the WINDOW line from these bounds, so they are brought up to date first.
    doc_.RecalcBounds();

    Header();
    Eol();
    Line("LAYER " + layer_);
    // Each part ends at the stop request, and the parts after it are not written.
    for (void (tcadfile::*part)() :
         {&tcadfile::Lines, &tcadfile::Otdels, &tcadfile::Texts, &tcadfile::Drobs, &tcadfile::Signs}) {
        // Lines has to run before Otdels: contours are written as lists of the numbers it gives to
        // the lines, and only lines it has recorded in written_ are accepted as sides.
        if (!stopped_) (this->*part)();
    }
    Line("END_LAYER");
    Eol();
    // Control needs the final counts of the parts above and the contour numbers assigned in
    // Otdels.
    if (!stopped_) Control();
    if (!stopped_) Tables();

    tzemoutput output;
    // Taken before the stop is looked at, so a stopped export also returns what the tables have to
    // report.
    output.Tables = TablesText();
    if (stopped_) {
        output.Stopped = true;
        return output;
    }
    // The results are moved out, so a writer serves for one Write only.
    output.Zem = std::move(out_);
    output.Protocol = std::move(protocol_);
    output.Warnings = std::move(warnings_);
    return output;
}

void tcadfile::Header() {
    const std::string today = DateText(Engine().Today());
    Line("HEADER");
    // The version is held in hundredths: 210 is written as 2.10.
    Line(Key11("VERSION") + FixW(version_ / 100.0, 1, 2));
    Line(Key11("EKNM") + gs_->eknm.substr(0, 5));
    Line(Key11("NAME") + AnsiToOemStr(gs_->sname));
    Line(Key11("PROGRAM") + "Quillmarsh V1.00");
    Line(Key11("DATE") + today);
    Line(Key11("SCALE") + "1:" + IntW(int64_t(std::lround(Engine().CurrentScale)), 1));
    Line(Key11("FIRM") + AnsiToOemStr(Engine().FirmaName));
    // Northing comes before easting, so Y is written first; ReadZemReference expects the same
    // order.
    Line(Key11("REFERENCE") + FixW(doc_.Origin.Y, 10, 3) + " " + FixW(doc_.Origin.X, 10, 3));
    const tsinglerect& b = doc_.Bounds;
    // The window is widened by one unit on each side before it is rounded to whole units. Rounding
    // moves a value by at most half a unit, so it cannot cut into the bounds: a Top of 1234.4
    // becomes 1233.4 and is written as 1233.
    Line(Key11("WINDOW") + FixW(double(b.Top) - 1, 1, 0) + " " + FixW(double(b.Left) - 1, 1, 0) + " " +
         FixW(double(b.Bottom) + 1, 1, 0) + " " + FixW(double(b.Right) + 1, 1, 0));
    Line(Key11("PLANDATA") + today);
    Line("PLANNUMBER");
    Line("PLANSIGN   ");
    if (version_ >= Version211) {
        // An invalid coordinate system is reset in the document itself, not just in the file.
        if (!ValidCoordSys(doc_.CoordSystem)) doc_.CoordSystem = CoordSysUndefined;
        // These values stand for an undefined system: the line then begins with 1970 and ends with
        // a comma and no zone.
        std::string family = "1970", zone;
        if (doc_.CoordSystem != CoordSysUndefined) {
            const Tprojection& sys = CoordSystem(doc_.CoordSystem);
            // The family is the long name up to its first blank, or the whole name if it has none.
            family = sys.longName.substr(0, sys.longName.find(' '));
            zone = sys.zoneLabel;
        }
        Line(Key11("COORDTYPE") + family + AnsiToOemStr(W1251(",Балтийска")) + "," + zone);
    } else {
        Line(Key11("COORDTYPE") + AnsiToOemStr(W1251("1970,Балтийска")));
    }
    Line("END_HEADER");
}

void tcadfile::Lines() {
    Progress(layer_ + " " + W1251("Линии"), doc_.LineCount());
    const tpointregistry& points = *doc_.Points;
    for (int type = 0; type < LineTypeCount; ++type) {
        bool first = true;
        for (tline* line = doc_.LineChains[size_t(type)].Head; line; line = line->Next) {
            if (!Step()) return;
            // Tested at the first line of a type, so the warning comes once per type and only for
            // types that occur in the document.
            if (first && Nom().LineTypes[size_t(type)].ZemCode == 0)
                Warn(W1251("Грешен тип на линия ") + Nom().LineTypes[size_t(type)].Name);
            first = false;
            // The number ties the file together: Otdels lists a contour's sides by it. The counter
            // runs on across types and is continued by the fraction bars in Drobs.
            line->Number = ++lineCount_;
            written_.insert(line);
            Put("L " + IntW(LineCode(*line), 3) + " " + IntW(line->Number, 6) + " " + (line->UsedByArea() ? "2" : "0"));
            if (type >= 25 && type <= 28) Put(" " + FixW(line->Value, 8, 3));
            Eol();
            int32_t n = 0;
            // First and Last are both included. A point's number in the file is its registry index
            // plus PointNumberBase, and y is written before x.
            for (int32_t p = line->First; p <= line->Last; ++p) {
                const tsinglepoint v = points.GetPoint(p);
                Put(IntW(int64_t(PointNumberBase) + p, 1) + " " + FixW(v.y, 9, 4) + " " + FixW(v.x, 9, 4) + "; ");
                ++n;
                // Three points on the first line, four on each further one.
                if (n % 4 == 3) Eol();
            }
            // After 3, 7 or 11 points the loop has just ended the line, so no second break is
            // written. After 5 points the line is still open, and a line without points gets an
            // empty one.
            if (n == 0 || n % 4 != 3) Eol();
        }
    }
}

void tcadfile::Otdels() {
    Progress(layer_ + " " + "K" + W1251("онтури"), doc_.PodCount());
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        totdel* otdel = doc_.Otdels->At(i);
        // Compartment labels are numbered from 10000 by their position and do not raise
        // textCount_, so NUMBER_TEXTS leaves them out.
        Line("T " + IntW(CodeCompartmentLabel, 3) + " " + IntW(10000 + i, 6) + " " + FixW(otdel->Y, 8, 3) + " " +
             FixW(otdel->X, 8, 3) + " " + FixW(100, 8, 3));
        Line(QuoteStr(std::to_string(otdel->NumberValue())));
        for (tcontour* contour = otdel->Pods; contour; contour = contour->Next) {
            if (!Step()) return;
            // A linear sub-compartment gets no C record and no number; Control still counts it in
            // the protocol.
            if (contour->Linear) {
                Warn(W1251("Линеен подотдел ") + OemToAnsiStr(otdel->Number) + "/" + OemToAnsiStr(contour->Name) +
                     " !!!");
                continue;
            }
            // Checked before the counter is raised, so the numbers of the contours that are
            // written have no gaps.
            if (RowGone(*otdel, *contour)) continue;
            ++contourCount_;
            // Control uses this number for the area and nesting lines, so both must come from the
            // same run.
            contour->CadId = contourCount_;
            rows_.push_back({otdel, contour});
            float x = contour->LabelX, y = contour->LabelY;
            FindLabelPoint(*contour, x, y);
            Line("C " + IntW(ContourCode(*contour), 3) + " " + IntW(contour->CadId, 6) + " " + FixW(y, 1, 3) + " " +
                 FixW(x, 1, 3));
            int32_t n = 0;
            for (const tlineref* ref = contour->Lines; ref; ref = ref->Next) {
                // A side without a line, or whose line was not written, has no valid number in
                // this file. It is left out with a warning and the contour is written with its
                // other sides.
                if (!ref->Line || !written_.count(ref->Line)) {
                    Warn(W1251("Липсва страна в ") + OemToAnsiStr(contour->Name));
                    continue;
                }
                Put(IntW(ref->Line->Number, 1) + " ");
                if (++n % 10 == 0) Eol();
            }
            // Ten numbers go on a line. With 20 sides the loop has already ended the last line;
            // with 23 the three left over need this break; with none nothing is written.
            if (n % 10 != 0) Eol();
        }
    }
}

void tcadfile::Texts() {
    // The texts are counted first because the progress range must be known before the loop starts.
    int32_t total = 0;
    for (ttext* head : doc_.TextChains)
        for (ttext* text = head; text; text = text->Next)
            ++total;
    Progress(layer_ + " " + W1251("Текстове"), total);
    bool joined = false;
    for (int type = 0; type < TextTypeCount; ++type) {
        bool first = true;
        for (ttext* text = doc_.TextChains[size_t(type)]; text; text = text->Next) {
            if (!Step()) return;
            if (first && Nom().TextTypes[size_t(type)].ZemCode == 0)
                Warn(W1251("Грешен тип на текст ") + Nom().TextTypes[size_t(type)].Name);
            first = false;
            ++textCount_;
            // The file holds the lower-left corner; the document the placement point.
            const ttextstyle& style = text->StyleRec ? *text->StyleRec : TextStyleOf(text->Type);
            const double s = style.ScaledCharWidth, h = style.ScaledHeight, t = text->Angle;
            // The stroke width is stretched by the text's spacing and then scaled by the character
            // width.
            const double w = StrokeTextWidth(TextFontOf(style), text->Text) * (1 + text->Spacing) * s;
            // A placement code above 8 would index past the anchor tables, so it counts as 0,
            // where the point is already the corner.
            const size_t anchor = text->Style < 9 ? text->Style : 0;
            // d is the shift along the text and f the shift across it, before rotation. For code 8
            // they are -(w + 0.2 s) and -h / 2.
            const double d = (0.2 * s + w) * AnchorX[anchor], f = AnchorY[anchor] * h;
            // Turns the shift by the text's angle. At angle 0 it is simply (d, f); at a quarter
            // turn it becomes (-f, d), so the corner stays at the same place relative to the
            // letters.
            const double x = text->X + std::cos(t) * d - std::sin(t) * f;
            const double y = text->Y + std::sin(t) * d + std::cos(t) * f;
            Line("T " + IntW(Nom().TextTypes[size_t(type)].ZemCode, 3) + " " + IntW(textCount_, 6) + " " +
                 FixW(y, 8, 3) + " " + FixW(x, 8, 3) + " " + FixW(MathRadToGeoGrad(text->Angle), 8, 3));
            Line(QuoteStr(OneLine(text->Text, joined)));
        }
    }
    if (joined) JoinedWarning();
}

void tcadfile::JoinedWarning() {
    // Texts and Drobs can both find joined lines, but the message is given once per export.
    if (joinedWarned_) return;
    joinedWarned_ = true;
    Warn(W1251("Текстове на няколко реда са записани на един ред"));
}

// The file has no record for a fraction here: each one is written as one or two T records and an L
// record for the bar. They continue the numbering of the ordinary texts and lines and are counted
// with them.
void tcadfile::Drobs() {
    const auto width = [](uint8_t textType, const std::string& text) {
        const ttextstyle& style = TextStyleOf(textType);
        return 0.9 * StrokeTextWidth(TextFontOf(style), text) * style.ScaledCharWidth;
    };
    bool joined = false;
    for (int type = 0; type < DrobTypeCount; ++type) {
        const tdrobtype& drobType = Nom().DrobTypes[size_t(type)];
        for (tdrob* drob = doc_.DrobChains[size_t(type)]; drob; drob = drob->Next) {
            const uint8_t nt = drobType.NumTextType, dt = drobType.DenTextType;
            const bool hasDen = !drob->Denominator.empty();
            const double wn = width(nt, drob->Numerator);
            const double wd = hasDen ? width(dt, drob->Denominator) : 0;
            // The bar is as wide as the wider text, and both texts are centred on X. With widths 6
            // and 10 and X = 100 the numerator starts at 97, the denominator at 95, and the bar
            // runs from 95 to 105.
            const double w = std::max(wn, wd);
            const double hn = TextStyleOf(nt).ScaledHeight, hd = TextStyleOf(dt).ScaledHeight;
            const auto text = [&](uint8_t textType, double x, double y, const std::string& string) {
                ++textCount_;
                // A text type outside the nomenclature takes the code of type 0 rather than
                // reading past the table.
                Line("T " + IntW(Nom().TextTypes[textType < TextTypeCount ? textType : 0].ZemCode, 3) + " " +
                     IntW(textCount_, 6) + " " + FixW(y, 8, 3) + " " + FixW(x, 8, 3) + " " + FixW(100, 8, 3));
                Line(QuoteStr(OneLine(string, joined)));
            };
            // The gap to the bar is a quarter of the text height on both sides. With height 4 the
            // numerator's lower edge is at Y + 1; the denominator's corner is at Y - 5, which puts
            // its upper edge at Y - 1.
            text(nt, drob->X - wn / 2, drob->Y + hn / 4, drob->Numerator);
            if (hasDen) text(dt, drob->X - wd / 2, drob->Y - 5 * hd / 4, drob->Denominator);
            Line("L " + IntW(CodeFractionBar, 3) + " " + IntW(++lineCount_, 6) + " 0");
            // The bar is horizontal, so both ends share this text. They are not points of the
            // registry and both carry the bare PointNumberBase as their number.
            const std::string y = FixW(drob->Y, 9, 4);
            Line(IntW(PointNumberBase, 1) + " " + y + " " + FixW(drob->X - w / 2, 9, 4) + "; " +
                 IntW(PointNumberBase, 1) + " " + y + " " + FixW(drob->X + w / 2, 9, 4) + "; ");
        }
    }
    if (joined) JoinedWarning();
}

void tcadfile::Signs() {
    int32_t total = 0;
    for (tuz* head : doc_.UzChains)
        for (tuz* sign = head; sign; sign = sign->Next)
            ++total;
    Progress(layer_ + " " + W1251("Условни знаци"), total);
    for (int type = 0; type < UzTypeCount; ++type) {
        bool first = true;
        const int code = Nom().UzTypes[size_t(type)].ZemCode;
        for (tuz* sign = doc_.UzChains[size_t(type)]; sign; sign = sign->Next) {
            if (!Step()) return;
            if (first && code == 0) Warn(W1251("Грешен тип на условен знак ") + Nom().UzTypes[size_t(type)].Name);
            first = false;
            ++signCount_;
            // P and S records begin alike and share one number sequence, which ends up in
            // NUMBER_SYMBOLS.
            const std::string at =
                IntW(code, 3) + " " + IntW(signCount_, 6) + " " + FixW(sign->Y, 8, 3) + " " + FixW(sign->X, 8, 3);
            // Signs up to LastPointSignType are written without a direction; only the later types
            // carry their angle.
            if (type <= LastPointSignType)
                Line("P " + at + " " + FixW(PointSize, 1, 2) + " 1 ");
            else
                Line("S " + at + " " + FixW(MathRadToGeoGrad(sign->Angle), 8, 3) + " 1");
        }
    }
}

void tcadfile::Control() {
    Line("CONTROL " + layer_);
    Line("NUMBER_POINTS  " + IntW(pointCount_, 6));
    Line("NUMBER_LINES   " + IntW(lineCount_, 6));
    Line("NUMBER_SYMBOLS " + IntW(signCount_, 6));
    Line("NUMBER_TEXTS   " + IntW(textCount_, 6));
    Line("NUMBER_CONTURS " + IntW(contourCount_, 6));

    {
        // What the areas' writes refuse is said in the pass's one message about the tables.
        DbReportGroup areas;
        // The areas are recalculated before the loop below, which writes them to the CONTUR_AREA
        // lines and sums them for the protocol.
        doc_.CalcAreas(true);
        areaReports_ = areas.Take();
    }
    Progress(layer_ + " " + "K" + W1251("онтури"), doc_.PodCount());
    tzemprotocol protocol;
    // Pairs (outer, inner) in the order of the CONTUR_NESTED lines: by outer number, a new
    // pair before the pairs of an equal outer number.
    std::multimap<int64_t, int64_t> nested;
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        const totdel* otdel = doc_.Otdels->At(i);
        int32_t count = 0;
        double area = 0;
        std::vector<std::string> names;
        for (const tcontour* contour = otdel->Pods; contour; contour = contour->Next) {
            // Leaving here skips END_CONTROL and the protocol, which does no harm because Write
            // drops the whole text of a stopped export.
            if (!Step()) return;
            // A stand left out of the file is no part of what is handed over.
            if (gone_.count(contour)) continue;
            ++count;
            area += contour->Area;
            names.push_back(contour->Name);
            // Linear ones have already entered the protocol's count, area and names, but without a
            // contour number they get no lines in this block.
            if (contour->Linear) continue;
            Line("CONTUR_AREA " + IntW(contour->CadId, 10) + " " + FixW(contour->Area, 10, 2));
            tcontour* outer = nullptr;
            // The enclosing contour is named only if it is in the file itself: it must be found,
            // not be linear and not have been left out, or its CadId would refer to no C record.
            if (contour->CutLink && doc_.FindPod(contour->CutLink->OtdelNo, contour->CutLink->PodName, outer) &&
                outer && !outer->Linear && !gone_.count(outer)) {
                Line("CONTUR_SURROUND " + IntW(contour->CadId, 6) + " " + IntW(outer->CadId, 6));
                // The lower_bound hint puts a new pair before those with an equal key. Adding
                // (5,8) and then (5,9) gives the order 9, 8; a plain emplace would give 8, 9.
                nested.emplace_hint(nested.lower_bound(outer->CadId), outer->CadId, contour->CadId);
            }
        }
        protocol.AddOtdel(otdel->NumberValue(), count, area, names);
    }
    int64_t previous = 0;
    bool any = false;
    for (const auto& [outer, inner] : nested) {
        // One CONTUR_NESTED line is written per outer contour. The pairs (5,9), (5,8), (7,2) give
        // a line for 5 with 9 and 8, then a line for 7 with 2; any keeps a break from being
        // written before the first.
        if (!any || outer != previous) {
            if (any) Eol();
            Put("CONTUR_NESTED   " + IntW(outer, 6));
        }
        Put(" " + IntW(inner, 5));
        previous = outer;
        any = true;
    }
    if (any) Eol();
    Line("END_CONTROL");
    protocol_ = protocol.Finish(TodayText());
}

} // namespace zem

int ZemVersionOfKind(int kind) {
    switch (kind) {
    case 2:
        return zem::Version200;
    case 3:
        return zem::Version210;
    case 4:
        return zem::Version211;
    default:
        // Any other value passes through unchanged, so a caller may also give the version number
        // itself.
        return kind;
    }
}

tzemoutput WriteZem(tafile& doc, int version, tfeedback* progress) {
    zem::tcadfile writer(doc, version, progress);
    return writer.Write();
}

std::string ZemProtocolName(const std::string& zemFileName) {
    std::filesystem::path name(zemFileName);
    // Only the last extension is replaced: "plan.a.zem" gives "plan.a.prt", and a name without one
    // gets .prt added.
    name.replace_extension(".prt");
    return name.string();
}

Result<tzemexport> ExportZem(tafile& doc, const std::string& fileName, int kind, tfeedback* progress) {
    const tclearstop clear(progress);
    if (progress) progress->SetCaption(W1251("Четене на ") + MessageName(doc.FileName));
    tzemoutput output = WriteZem(doc, ZemVersionOfKind(kind), progress);
    // A refused export ends here with status 1, before either file is written.
    if (!output.Refused.empty()) {
        if (progress) progress->SetShown(false);
        BeepDefault();
        ShowMsgOk(output.Refused);
        return Status(1, output.Refused);
    }
    if (output.Stopped) {
        // progress is used without a null check because Step reports a stop only when there is a
        // progress object.
        const Status stopped = progress->StoppedStatus(W1251("Запис на ") + MessageName(fileName));
        const Status failed(stopped.code(), stopped.message() + W1251("; файлът не е записан"));
        progress->SetShown(false);
        // The areas written before the stop stay in the tables, and so does what they refused.
        if (!output.Tables.empty()) MessageBoxBg(output.Tables, mtWarning, mbOK, 0);
        ShowMsgOk(failed.message());
        return failed;
    }
    // A message is not hidden behind the progress window, which stays on top.
    if (progress && (!output.Warnings.empty() || !output.Tables.empty())) progress->SetShown(false);
    if (!output.Tables.empty()) MessageBoxBg(output.Tables, mtWarning, mbOK, 0);
    // The warnings are shown before the files are written, so the user sees them even if the
    // writing then fails.
    for (const std::string& warning : output.Warnings) {
        BeepDefault();
        ShowMsgOk(warning);
    }
    // The map file and its protocol are handed over in a single call, and one status covers both.
    const std::vector<tfilebytes> files = {{fileName, output.Zem}, {ZemProtocolName(fileName), output.Protocol}};
    if (const Status written = WriteFilesReplacing(files); !written.ok()) {
        // The code of the write error is kept and only its text is extended with the file name.
        const Status failed(written.code(),
                            W1251("Грешка при запис на файла ") + MessageName(fileName) + ": " + written.message());
        ShowMsgOk(failed.message());
        return failed;
    }
    return tzemexport{std::move(output.Warnings)};
}

} // namespace qm
