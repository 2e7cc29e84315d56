/*
 * Fits an affine or Helmert transformation to control points by least squares and carries it into
 * a map document. Centred sums of the used points feed Fit, which sets the coefficients and then
 * the residuals. ApplyCoefficients takes the coefficients as they stand, writes the report, moves
 * the document and carries the old control positions along, so points and map stay in step.
 * Translate, Rotate and Scale set the coefficients directly and use the same path. The remaining
 * code reads control-point files, words the outcome for the user and measures where the map lies.
 */
#include "georef/transform/maptrans.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/replacefile.h"
#include "core/shortdate.h"
#include "core/textutil.h"
#include "core/undo.h"
#include "geo/coordsys.h"
#include "geo/coordtrans.h"
#include "geo/pairsystem.h"
#include "map/elements/block.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace qm {

namespace {

// Small letters stand for old coordinates, capitals for new ones. The products are taken about the
// means, which removes the shift from the equations; Fit works it out afterwards.
struct tsums {
    int n = 0;
    double mx = 0, my = 0, mX = 0, mY = 0;
    double xx = 0, yy = 0, xy = 0;         // Σdx², Σdy², Σdx·dy
    double xX = 0, yX = 0, xY = 0, yY = 0; // Σdx·dX, Σdy·dX, Σdx·dY, Σdy·dY
};

// Two passes, because the second needs the finished means. Old points (0,0) and (10,0) give the
// mean (5,0) and xx = 25 + 25 = 50.
tsums Sums(const std::vector<ttranspoint>& points) {
    tsums s;
    for (const ttranspoint& p : points)
        if (p.used) {
            ++s.n;
            s.mx += p.oldx;
            s.my += p.oldy;
            s.mX += p.newx;
            s.mY += p.newy;
        }
    // Without a used point the means would be divided by zero; the zero sums go back as they are.
    if (s.n == 0) return s;
    s.mx /= s.n;
    s.my /= s.n;
    s.mX /= s.n;
    s.mY /= s.n;
    for (const ttranspoint& p : points) {
        if (!p.used) continue;
        const double dx = p.oldx - s.mx, dy = p.oldy - s.my, dX = p.newx - s.mX, dY = p.newy - s.mY;
        s.xx += dx * dx;
        s.yy += dy * dy;
        s.xy += dx * dy;
        s.xX += dx * dX;
        s.yX += dy * dX;
        s.xY += dx * dY;
        s.yY += dy * dY;
    }
    return s;
}

// Old positions closer than a millimetre count as one point; three points count as on one
// line when the spread across their best line is below a millimetre.
constexpr double kDistinct = 1e-6;

bool Determined(uint8_t kind, const tsums& s) {
    // Two points a distance d apart give a sum of d²/2: 1 mm gives 5e-7 and is refused, 2 mm gives
    // 2e-6 and passes.
    if (kind == tmaptrans::Helmert) return s.n >= 2 && s.xx + s.yy > kDistinct;
    if (s.n < 3) return false;
    // Points (0,0), (10,0), (20,0) give xx = 200, yy = 0, xy = 0, so d = 0 and the set is refused.
    // The first test below also keeps coinciding points from dividing by zero.
    const double d = s.yy * s.xx - s.xy * s.xy;
    // d / (Sxx + Syy) is the sum of squares across the points' main axis.
    return s.xx + s.yy > kDistinct && d / (s.xx + s.yy) > kDistinct;
}

const char* const kCrLf = "\r\n";

} // namespace

int tmaptrans::UsedCount() const {
    int n = 0;
    for (const ttranspoint& p : points)
        n += p.used ? 1 : 0;
    return n;
}

// Changes neither coefficients nor residuals. With no used point it answers false, whereas Fit
// answers true and gives the identity.
bool tmaptrans::FitDetermined() const {
    return Determined(kind, Sums(points));
}

bool tmaptrans::Fit() {
    const tsums s = Sums(points);
    bool sound = true;
    // A kind outside the enum leaves the coefficients alone; the residuals are still brought into
    // line with them.
    if (kind > Helmert) {
        Residuals();
        return false;
    }
    // A tiny denominator would turn rounding noise into a wild transformation of the whole
    // map: such a set gets the identity and is reported as undetermined.
    if (s.n == 0 || !Determined(kind, s)) {
        // An empty set is not an error here, a degenerate one is. Callers that need a real
        // transformation must therefore test UsedCount as well.
        sound = s.n == 0;
        a1 = 1, b1 = 0, c1 = 0, a2 = 1, b2 = 0, c2 = 0;
    } else if (kind == Helmert) {
        // One pair of coefficients serves both rows, so the shape is kept. Old (0,0), (10,0) and
        // new (0,0), (0,10) give t = 50, xY = 50, a1 = 0, b1 = -1, b2 = 1: a quarter turn
        // counter-clockwise.
        const double t = s.xx + s.yy;
        a1 = (s.xX + s.yY) / t;
        b1 = (s.yX - s.xY) / t;
        a2 = a1;
        b2 = -b1;
    } else {
        // Cramer's rule on two 2×2 systems with the same matrix, one for each new coordinate.
        // Determined has already ruled out a d near zero. In the second row a2 belongs to y and b2
        // to x, hence the changed order of the sums.
        const double d = s.yy * s.xx - s.xy * s.xy;
        a1 = (s.xX * s.yy - s.yX * s.xy) / d;
        b1 = (s.yX * s.xx - s.xX * s.xy) / d;
        a2 = (s.yY * s.xx - s.xY * s.xy) / d;
        b2 = (s.xY * s.yy - s.yY * s.xy) / d;
    }
    // The shift makes the mean of the old points land on the mean of the new ones. It comes last
    // because it needs the finished coefficients; the identity cases keep their zero shift.
    if (s.n > 0 && sound) {
        c1 = s.mX - a1 * s.mx - b1 * s.my;
        c2 = s.mY - a2 * s.my - b2 * s.mx;
    }
    Residuals();
    return sound;
}

// Unused points get residuals too, so a point left out of the fit still shows how far off it lies.
// A new position of 100.00 against a transformed 99.97 gives 0.03.
void tmaptrans::Residuals() {
    for (ttranspoint& p : points) {
        double x = p.oldx, y = p.oldy;
        ApplyDouble(x, y);
        p.resx = p.newx - x;
        p.resy = p.newy - y;
    }
}

void tmaptrans::ApplyDouble(double& x, double& y) const {
    // Both inputs are copied first: the second line needs the old x after the first has
    // overwritten it.
    const double ox = x, oy = y;
    x = a1 * ox + b1 * oy + c1;
    y = a2 * oy + b2 * ox + c2;
}

// The arithmetic runs in doubles and is rounded to single once, at the end.
void tmaptrans::ApplySingle(float& x, float& y) const {
    double dx = x, dy = y;
    ApplyDouble(dx, dy);
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
}

std::string ReportFileName(const std::string& mapFileName) {
    const tfilenameparts parts = SplitFileName(mapFileName);
    return parts.folder + parts.name + ".af";
}

std::string tmaptrans::ReportText(double refEasting, double refNorthing) const {
    // The leading line end sets the report apart from an earlier one in the same file.
    std::string out = kCrLf;
    out += W1251("Грешки на афинната трансформация ") + TodayText() + kCrLf;
    out += W1251("Номер    Нови координати           Стари координати            Разлика") + kCrLf;
    for (const ttranspoint& p : points) {
        if (!p.used) continue;
        out += PadLeftSpaces(p.name, 6);
        // Northing is printed before easting, and the reference point is added back: an offset of
        // 120.5 from a reference northing of 4700000 appears as 4700120.50.
        out += DoubleToStrW(p.newy + refNorthing, 13, 2) + DoubleToStrW(p.newx + refEasting, 13, 2);
        out += DoubleToStrW(p.oldy + refNorthing, 13, 2) + DoubleToStrW(p.oldx + refEasting, 13, 2);
        out += DoubleToStrW(p.resy, 10, 4) + " " + DoubleToStrW(p.resx, 10, 4) + kCrLf;
    }
    out += "a1= " + DoubleToStrW(a1, 10, 2) + "   b1= " + DoubleToStrW(b1, 10, 6) +
           "   c1= " + DoubleToStrW(c1, 10, 6) + kCrLf;
    out += "a2= " + DoubleToStrW(a2, 10, 2) + "   b2= " + DoubleToStrW(b2, 10, 6) +
           "   c2= " + DoubleToStrW(c2, 10, 6) + kCrLf;
    return out;
}

// The old bytes are read whole and written back with the new report behind them, so earlier
// reports are kept. A missing file simply starts out empty.
Status tmaptrans::WriteReport(const std::string& fileName, double refEasting, double refNorthing) const {
    std::string bytes;
    if (std::ifstream in{fileName, std::ios::binary}) {
        std::ostringstream old;
        old << in.rdbuf();
        bytes = old.str();
    }
    bytes += ReportText(refEasting, refNorthing);
    Status written = WriteFileReplacing(fileName, bytes);
    if (written.ok()) return written;
    return {1, W1251("Докладът на трансформацията не може да бъде записан: ") + written.message()};
}

// The visitor gets references and may change the values in place. RecalcAfterMove must follow such
// changes, since the bounds are not touched here.
void ForEachDocumentCoord(tafile& doc, const std::function<void(float&, float&)>& visit) {
    // Going through the registry and not through the lines moves a vertex shared by several lines
    // once; otherwise it would be shifted again for each line.
    doc.Points->ForEachUnique([&](tpointrec& point, bool&) {
        visit(point.x, point.y);
        return true;
    });
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        totdel* otdel = doc.Otdels->At(i);
        visit(otdel->X, otdel->Y);
        for (tcontour* c = otdel->Pods; c; c = c->Next) {
            visit(c->LabelX, c->LabelY);
            // A second or third label at (0,0) counts as not placed. Moving it by, say, (100, 50)
            // would make it look placed there from then on.
            if (c->Label2X != 0 || c->Label2Y != 0) visit(c->Label2X, c->Label2Y);
            if (c->Label3X != 0 || c->Label3Y != 0) visit(c->Label3X, c->Label3Y);
            visit(c->InnerX, c->InnerY);
        }
    }
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next)
            visit(t->X, t->Y);
    for (tuz* head : doc.UzChains)
        for (tuz* s = head; s; s = s->Next)
            visit(s->X, s->Y);
    // Fraction labels and blocks sit on the map like texts and signs: left behind they
    // would label the wrong places after the move.
    for (tdrob* head : doc.DrobChains)
        for (tdrob* d = head; d; d = d->Next)
            visit(d->X, d->Y);
    // The label of a linear object where one was placed (X -1: none, X 0: the line's middle).
    for (auto& chain : doc.LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            if (line->PodLink && line->PodLink->X != -1.0f && line->PodLink->X != 0.0f)
                visit(line->PodLink->X, line->PodLink->Y);
    if (doc.BlockRefs && doc.BlockRefs->Count() > 0) {
        // The vertices of the placed block lines live in the definitions' store beside the
        // definitions' own (in block units, which stay): only the placed ones move.
        std::unordered_set<int32_t> own;
        tpointregistry* store = doc.BlockDefs ? doc.BlockDefs->Points.get() : nullptr;
        for (int32_t i = 0; i < doc.BlockRefs->Count(); ++i) {
            tblockmember& m = *doc.BlockRefs->At(i);
            // First and Last are both included. OwnPoint leads from a linked vertex to the record
            // that holds the position, so vertices sharing a point enter the set once.
            if (m.Kind == bkLine && m.Line && store)
                for (int32_t n = m.Line->First; n <= m.Line->Last; ++n)
                    if (n >= 0 && n < store->Count()) own.insert(store->OwnPoint(n));
            if (m.Kind == bkText && m.Text) visit(m.Text->X, m.Text->Y);
            if (m.Kind == bkUz && m.Uz) visit(m.Uz->X, m.Uz->Y);
            if (m.Kind == bkRef && m.Ref) visit(m.Ref->X, m.Ref->Y);
        }
        if (store && !own.empty()) {
            // ForEachUnique passes no point number, so the numbers are listed beforehand in its
            // order. If record 1 links to record 0, the list is 0, 2 and the second call means
            // record 2. A different order there would move the wrong points.
            std::vector<int32_t> ownNumbers; // ForEachUnique's order: own points by number
            for (int32_t n = 0; n < store->Count(); ++n)
                if (store->Rec(n).link < 0) ownNumbers.push_back(n);
            size_t k = 0;
            store->ForEachUnique([&](tpointrec& point, bool&) {
                // The counter advances for the points that stay as well; skipping it for them
                // would shift every later match.
                const bool move = own.count(ownNumbers[k++]) > 0;
                if (move) visit(point.x, point.y);
                return move;
            });
        }
    }
    for (auto& corner : doc.Corners)
        visit(corner.x, corner.y);
}

// The bounds of the elements are renewed before the document's extent, so whatever the extent
// takes from them is already new.
void RecalcAfterMove(tafile& doc) {
    for (auto& chain : doc.LineChains)
        for (tline* line = chain.Head; line; line = line->Next)
            line->CalcBounds();
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
        for (tcontour* c = doc.Otdels->At(i)->Pods; c; c = c->Next)
            c->CalcBounds();
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next)
            t->CalcBounds();
    for (tuz* head : doc.UzChains)
        for (tuz* s = head; s; s = s->Next)
            s->CalcBounds();
    for (tdrob* head : doc.DrobChains)
        for (tdrob* d = head; d; d = d->Next)
            d->CalcBounds();
    // The placed block lines, whose vertices the definitions' store holds.
    if (doc.BlockRefs && doc.BlockDefs && doc.BlockDefs->Points)
        for (int32_t i = 0; i < doc.BlockRefs->Count(); ++i) {
            tblockmember& m = *doc.BlockRefs->At(i);
            if (m.Kind == bkLine && m.Line) m.Line->CalcBounds();
        }
    doc.RecalcBounds();
    if (doc.Undo) doc.Undo->Clear();
}

// Each coordinate is computed in doubles and rounded once to single. At an offset of 100 000 m a
// single has steps of about 8 mm, so a series of moves adds a little rounding each time.
void MoveDocument(tafile& doc, const std::function<void(double&, double&)>& f) {
    ForEachDocumentCoord(doc, [&](float& x, float& y) {
        double dx = x, dy = y;
        f(dx, dy);
        x = static_cast<float>(dx);
        y = static_cast<float>(dy);
    });
    RecalcAfterMove(doc);
}

Status tmaptrans::ApplyCoefficients(tafile& doc) {
    // Written before anything moves: the report needs the positions from before the move, and a
    // report that cannot be saved stops the operation with map and points unchanged.
    Status reported = WriteReport(ReportFileName(doc.FileName), doc.Origin.X, doc.Origin.Y);
    if (!reported.ok()) return reported;
    MoveDocument(doc, [this](double& x, double& y) { ApplyDouble(x, y); });
    doc.Saved = 0;
    // The old positions follow the map. Left behind, a second application would transform the map
    // again by the same amount; after it an old 100 moved to 105 with a new 105 has residual 0.
    for (ttranspoint& p : points) {
        ApplyDouble(p.oldx, p.oldy);
        p.resx = p.newx - p.oldx;
        p.resy = p.newy - p.oldy;
    }
    // Refits from the moved positions, so the coefficients no longer hold the transformation just
    // applied. The answer is ignored because the direct transformations work without enough
    // control points.
    Fit();
    return {};
}

Status tmaptrans::ApplyToMap(tafile& doc) {
    // Fit accepts an empty set with the identity, so the count is tested as well; otherwise the
    // map would be "transformed" by nothing and a report written.
    if (!Fit() || UsedCount() == 0)
        return {1, kind == Helmert
                       ? W1251("Хелмертовата трансформация изисква поне 2 различни точки.")
                       : W1251("Афинната трансформация изисква поне 3 точки, които не лежат на една права.")};
    return ApplyCoefficients(doc);
}

Status tmaptrans::Translate(tafile& doc) {
    // A shift of 5 and -2 takes (10, 10) to (15, 8).
    a1 = 1, b1 = 0, c1 = shiftx, a2 = 1, b2 = 0, c2 = shifty;
    Status s = ApplyCoefficients(doc);
    doc.RecalcBounds();
    return s;
}

Status tmaptrans::Rotate(tafile& doc) {
    const double alpha = angle * std::numbers::pi / 180;
    const double c = std::cos(alpha), s = std::sin(alpha);
    // A turn about the centre written as a turn about the origin plus a shift. For 90° about (10,
    // 0): c1 = 10, c2 = -10, and (20, 0) goes to (10, 10).
    a1 = c, b1 = -s, c1 = (1 - c) * centrex + s * centrey;
    b2 = s, a2 = c, c2 = (1 - c) * centrey - s * centrex;
    Status done = ApplyCoefficients(doc);
    if (!done.ok()) return done;
    // Taken from alpha and not from the coefficients, which the refit has replaced by now. The
    // angles of texts and signs are in radians.
    const float turn = static_cast<float>(alpha);
    for (ttext* head : doc.TextChains)
        for (ttext* t = head; t; t = t->Next) {
            // The move computed the bounds with the old angle, so they are computed again after
            // the turn.
            t->Angle += turn;
            t->CalcBounds();
        }
    for (tuz* head : doc.UzChains)
        for (tuz* u = head; u; u = u->Next) {
            u->Angle += turn;
            u->CalcBounds();
        }
    // The placed block lines, whose vertices the definitions' store holds.
    if (doc.BlockRefs && doc.BlockDefs && doc.BlockDefs->Points)
        for (int32_t i = 0; i < doc.BlockRefs->Count(); ++i) {
            tblockmember& m = *doc.BlockRefs->At(i);
            // The vertices of a placed block line were turned by the move itself; texts and signs
            // carry an angle of their own, which is added here.
            if (m.Kind == bkText && m.Text) m.Text->Angle += turn;
            if (m.Kind == bkUz && m.Uz) m.Uz->Angle += turn;
        }
    doc.RecalcBounds();
    return {};
}

Status tmaptrans::Scale(tafile& doc) {
    // The shift keeps the centre in place: scale 2 about x = 10 gives c1 = -10, so 10 stays 10 and
    // 15 becomes 20.
    a1 = scalex, b1 = 0, c1 = (1 - scalex) * centrex;
    b2 = 0, a2 = scaley, c2 = (1 - scaley) * centrey;
    Status done = ApplyCoefficients(doc);
    if (!done.ok()) return done;
    for (ttext* t = doc.TextChains[0]; t; t = t->Next) {
        // A text without a style of its own has no record here that could be resized for it alone.
        if (!t->OwnStyle) continue;
        ttextstyle& style = *t->OwnStyle;
        // Widths follow the x factor and heights the y factor. The plain and the scaled value get
        // the same factor, so their ratio stays as it was.
        style.CharWidth = static_cast<float>(style.CharWidth * scalex);
        style.ScaledCharWidth = static_cast<float>(style.ScaledCharWidth * scalex);
        style.Height = static_cast<float>(style.Height * scaley);
        style.ScaledHeight = static_cast<float>(style.ScaledHeight * scaley);
        t->CalcBounds();
    }
    doc.RecalcBounds();
    return {};
}

// The lines are all read before anything is decided, and the present control points stay until the
// reading is settled.
tmaptrans::tfileorigin tmaptrans::LoadPointsText(std::string_view text, double refEasting, double refNorthing,
                                                 int system, const tmaparea& area, tpairreading* reading,
                                                 const tpairask& ask) {
    struct tfileline {
        std::string name;
        double oldN, oldE, newN, newE;
    };
    std::vector<tfileline> lines;
    size_t pos = 0;
    // The first line is passed over whatever it holds, so a file has to begin with its count line.
    bool header = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        if (header) { // the point count: never compared with the lines that follow
            header = false;
            continue;
        }
        for (char& c : line)
            if (c == '\t' || c == '\r') c = ' ';
        line = TrimSpaces(line);
        if (line.empty()) continue;
        const std::string number = CutFieldSkipRepeats(line, ' ');
        double values[4];
        for (double& v : values)
            v = ValRealTrim(CutFieldSkipRepeats(line, ' '));
        // old northing, old easting, new northing, new easting
        lines.push_back({std::to_string(ValIntTrim(number)), values[0], values[1], values[2], values[3]});
    }
    // The first point tells offsets from absolute values and which systems may hold them; the
    // whole set of old positions, which surrounds the map, tells which of those lands on it.
    // A file of a system that cannot be converted changes nothing.
    tpairreading decided;
    if (!lines.empty()) {
        std::vector<GridPoint> olds;
        for (const tfileline& l : lines)
            olds.push_back({l.oldN, l.oldE});
        // Only the old positions are judged; the new ones are then treated by the same decision.
        decided = SettlePair(ReadPairs(system, olds, refNorthing, refEasting, area), system, lines[0].oldN,
                             lines[0].oldE, W1251("Координатите във файла"), ask);
    }
    // Handed out before the refusal returns, because FileOriginText needs it to explain the
    // refusal.
    if (reading) *reading = decided;
    // Leaving before the list is cleared keeps the earlier control points and their fit.
    if (decided.kind == tpairreading::Refused) return tfileorigin::Refused;
    points.clear();
    for (tfileline& l : lines) {
        if (decided.kind == tpairreading::Converted) {
            // Both positions must convert; a point with one failure is left out, since half a pair
            // would falsify the fit.
            if (!ConvertPair(decided.system, system, l.oldN, l.oldE) ||
                !ConvertPair(decided.system, system, l.newN, l.newE))
                continue;
        }
        // The reference point is in the map's own system, so it can be subtracted only after the
        // conversion: 4700120.5 less 4700000 gives 120.5.
        if (decided.Absolute()) {
            l.oldE -= refEasting, l.newE -= refEasting;
            l.oldN -= refNorthing, l.newN -= refNorthing;
        }
        // The file gives northing first, the point takes easting first.
        points.emplace_back(l.name, l.oldE, l.oldN, l.newE, l.newN);
    }
    // The answer is ignored: a set too small to determine anything is still loaded, with the
    // identity.
    Fit();
    if (points.empty()) return tfileorigin::NoPoints;
    switch (decided.kind) {
    case tpairreading::Own:
        return tfileorigin::Absolute;
    case tpairreading::Converted:
        return tfileorigin::Converted;
    default:
        return tfileorigin::Offsets;
    }
}

tmaptrans::tfileorigin tmaptrans::LoadPoints(const std::string& fileName, double refEasting, double refNorthing,
                                             int system, const tmaparea& area, tpairreading* reading,
                                             const tpairask& ask) {
    // A missing or unreadable file leaves the earlier control points alone, while NoPoints from
    // LoadPointsText comes with an emptied list.
    const std::optional<std::string> found = FindFileNoCase(fileName);
    if (!found) return tfileorigin::NoPoints;
    std::ifstream in(*found, std::ios::binary);
    if (!in) return tfileorigin::NoPoints;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return LoadPointsText(bytes.str(), refEasting, refNorthing, system, area, reading, ask);
}

std::string tmaptrans::FileOriginText(tfileorigin origin, int system, double refEasting, double refNorthing,
                                      const tpairreading& reading) {
    const std::string ref = W1251(": от тях е извадена опорната точка на картата (Изток ") +
                            TrimSpaces(DoubleToStrW(refEasting, 0, 2)) + W1251(", Север ") +
                            TrimSpaces(DoubleToStrW(refNorthing, 0, 2)) + ").";
    switch (origin) {
    case tfileorigin::Absolute: {
        // An unknown or undefined system is left out of the sentence, which still reads without
        // it.
        const std::string in = ValidCoordSys(system) && system != CoordSysUndefined
                                   ? W1251(" в ") + CoordSystem(system).longName
                                   : std::string();
        return W1251("Координатите във файла са приети за абсолютни") + in + ref;
    }
    case tfileorigin::Converted:
        return W1251("Координатите във файла са приети за абсолютни в ") + CoordSystem(reading.system).longName +
               W1251(" и са преобразувани в ") + CoordSystem(system).longName + ref;
    case tfileorigin::Refused: {
        const std::string why = RefusedPairText(W1251("Координатите във файла"), reading, system);
        // The reason can be empty; the blank is then dropped too.
        return why + (why.empty() ? "" : " ") + W1251("Контролните точки не са прочетени.");
    }
    case tfileorigin::Offsets:
        return W1251("Координатите във файла са приети за отмествания от опорната точка на картата.");
    case tfileorigin::NoPoints:
        break;
    }
    return {};
}

namespace {

// Calls visit(x, y) (offsets) for every stored position of the map: the points of its
// registry, the label points of compartments and contours, texts and signs; stops at the
// first false.
template <class Visit> bool EveryMapPosition(const tafile& doc, Visit&& visit) {
    // A narrower walk than ForEachDocumentCoord: second and third contour labels, fraction labels,
    // line labels, blocks and sheet corners are not looked at.
    for (int32_t n = 0; n < doc.Points->Count(); ++n) {
        const tpointrec& r = doc.Points->Rec(n);
        // A linked record is passed over, as its position belongs to another record that is
        // visited itself.
        if (r.link < 0 && !visit(r.x, r.y)) return false;
    }
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        const totdel* otdel = doc.Otdels->At(i);
        if (!visit(otdel->X, otdel->Y)) return false;
        for (const tcontour* c = otdel->Pods; c; c = c->Next)
            if (!visit(c->LabelX, c->LabelY)) return false;
    }
    for (const ttext* head : doc.TextChains)
        for (const ttext* t = head; t; t = t->Next)
            if (!visit(t->X, t->Y)) return false;
    for (const tuz* head : doc.UzChains)
        for (const tuz* s = head; s; s = s->Next)
            if (!visit(s->X, s->Y)) return false;
    return true;
}

} // namespace

bool MapInTransformWindow(const tafile& doc, const tcoordtrans& record) {
    const double nMin = static_cast<double>(record.windowMin[tcoordtrans::WinSourceNorthing]);
    const double nMax = static_cast<double>(record.windowMax[tcoordtrans::WinSourceNorthing]);
    const double eMin = static_cast<double>(record.windowMin[tcoordtrans::WinSourceEasting]);
    const double eMax = static_cast<double>(record.windowMax[tcoordtrans::WinSourceEasting]);
    // The limits belong to the window. A map without positions gives true, and a coordinate that
    // is not a number fails the comparisons and gives false.
    return EveryMapPosition(doc, [&](float x, float y) {
        const double e = x + doc.Origin.X, n = y + doc.Origin.Y;
        return n >= nMin && n <= nMax && e >= eMin && e <= eMax;
    });
}

tmaparea MapAreaOf(const tafile& doc) {
    tmaparea area;
    (void)EveryMapPosition(doc, [&](float x, float y) {
        const double e = x + doc.Origin.X, n = y + doc.Origin.Y;
        // One broken coordinate is passed over, so that it cannot spoil the whole area.
        if (!std::isfinite(e) || !std::isfinite(n)) return true;
        if (!area.known) {
            // The first usable position opens the area as a single point, from which the later
            // ones widen it; starting from zeros would pull the area to the origin.
            area = {true, n, n, e, e};
            return true;
        }
        area.minNorthing = std::min(area.minNorthing, n), area.maxNorthing = std::max(area.maxNorthing, n);
        area.minEasting = std::min(area.minEasting, e), area.maxEasting = std::max(area.maxEasting, e);
        return true;
    });
    return area;
}

} // namespace qm
