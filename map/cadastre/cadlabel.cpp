// The labels of the cadastral contour groups: district, parcel, building, separate-object
// and owner labels of groups 1 and 5, regulation labels of group 2 and the numbers of
// attached places of group 3. Labels are temporary texts of the nomenclature's text types
// drawn at the contour's label point; table texts (Windows-1251) are converted to MIK,
// the code page of the stroked fonts, before they are drawn.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadnom.h"
#include "db/cadastre/cadperson.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/cadid.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

#include <bitset>
#include <string>

namespace qm {

namespace {

// Carries what the functions below share while one label is drawn, so each picks only the text,
// its type and its place. The canvas and contour are references and must outlive it.
struct tlabelcontext {
    trealcanvas& canvas;
    tcontour& contour;
    int flag;
    uint32_t colour;
    bool stop = false;

    void Draw(uint8_t type, std::string_view text, float sizeFactor, uint8_t align, float x, float y) {
        // A nonzero flag paints the label in the caller's colour; with 0 the text type's own
        // colour is used.
        const uint32_t c = flag != 0 ? colour : Nom().TextTypes[type].StyleColor;
        DrawTempText(stop, canvas, type, align, x, y, sizeFactor, 0, text, c);
    }
    void Draw(uint8_t type, std::string_view text, float sizeFactor, uint8_t align) {
        Draw(type, text, sizeFactor, align, contour.LabelX, contour.LabelY);
    }
};

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Pads with zeros and never cuts: 7 gives "07", 123 stays "123".
std::string TwoDigits(int64_t v) {
    std::string text = Num(v);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

bool KindLetterShown(const tcontour& contour) {
    // TypeChar must be loaded by now, so callers run LoadCadAttributes first. The cast keeps
    // letters above 127 from becoming negative indexes.
    return Nom().ImotKindSet.test(static_cast<uint8_t>(contour.TypeChar));
}

uint8_t DataTypeTextType(char letter, uint8_t otherwise) {
    return letter == '1' ? 77 : letter == '5' ? 78 : otherwise;
}

// The first matching branch wins and 101 is left when none does. The data letter then overrides
// the result: CadAttr1 1 with CadKind 2 gives 145, but 77 when TypeChar is '1'.
uint8_t ParcelTextType(const tcontour& c) {
    const tnomenclature& nom = Nom();
    uint8_t type = 101;
    if (c.CadAttr1 == 0 && nom.TextTypes[127].Flag != 0)
        type = 127;
    else if (c.CadAttr1 == 1 && c.CadKind == 2)
        type = 145;
    else if (c.CadAttr1 == 1 && c.CadKind == 4)
        type = 50;
    else if (c.CadAttr1 == 1 && c.CadKind == 5)
        type = 126;
    else if (c.CadAttr1 == 7)
        type = 145;
    else if (c.CadAttr1 == 3 && c.CadKind == 2)
        type = 49;
    return DataTypeTextType(c.TypeChar, type);
}

// With r 12 and p 3045, mode 2 gives 12045 (the thousands of p are dropped) and mode 1 gives
// 123045. Mode 3 formats the contour's name, and any other mode shortens the number without its
// last two digits.
std::string ParcelNumberText(tcontour& c) {
    const int64_t n = ContourCadNumber(c);
    const int64_t r = CadIdRajon(n), p = CadIdImot(n);
    switch (Nom().ImotNumberMode) {
    case 2:
        return Num(r * 1000 + p % 1000);
    case 1:
        return Num(r * 10000 + p);
    case 3:
        return FormatCadIdStr(c.Name, 0, true);
    default:
        return ShortCadNumber(Num(n / 100));
    }
}

// Two lines per right of kinds 0 and 1 below the label point: the owner and the document.
void DrawOwners(tlabelcontext& ctx, tcadgroup& group, uint8_t type) {
    tzeml* zeml = group.Territory;
    if (!zeml || !zeml->Tables.ot) return;
    tcontour& c = ctx.contour;
    std::bitset<256> kinds;
    kinds.set(0);
    kinds.set(1);
    std::unique_ptr<tsobscollection> rights =
        zeml->Tables.ot->GetParcelRights(TrimSpaces(c.Name), kinds, 0, std::string(1, c.TypeChar));
    if (!rights) return;
    // This is the shared style of the text type, not a copy: the halved sizes serve the drawing
    // below and have to be put back before returning, or later labels of this type would come out
    // smaller.
    ttextstyle& style = TextStyleOf(type);
    const float oldWidth = style.ScaledCharWidth, oldHeight = style.ScaledHeight;
    style.ScaledCharWidth /= 2;
    style.ScaledHeight /= 2;
    // Taken from the already halved height: a height of 4 becomes 2 and the step 3, so the lines
    // stand 3, 6, 9 and so on below the label point.
    const float step = 1.5f * style.ScaledHeight;
    float y = c.LabelY;
    for (int32_t i = 0; i < rights->Count() && !ctx.stop; ++i) {
        const tsobs& right = *rights->Item(i);
        tperson person;
        std::string owner;
        if (zeml->Tables.so) zeml->Tables.so->FindPerson(right.egn, person);
        if (person.nasle) owner = W1251("насл. на ");
        owner += TrimSpaces(person.ime) + ", " + PersonIdKind(right.egn) + " " + right.egn;
        std::string document = TrimSpaces(GetDokName(right.viddok));
        if (!TrimSpaces(right.nomdok).empty()) document += " " + TrimSpaces(right.nomdok);
        if (!TrimSpaces(right.datdok).empty()) document += "/" + TrimSpaces(right.datdok) + W1251(" г.");
        y -= step;
        // The line is joined in Windows-1251 and converted once as a whole; converting a part
        // earlier would convert it twice.
        ctx.Draw(type, AnsiToOemStr(owner), 0.1f, 1, c.LabelX, y);
        y -= step;
        ctx.Draw(type, AnsiToOemStr(document), 0.1f, 1, c.LabelX, y);
    }
    style.ScaledCharWidth = oldWidth;
    style.ScaledHeight = oldHeight;
}

void DrawBuildingLabel(tlabelcontext& ctx, tcadgroup& group) {
    tcontour& c = ctx.contour;
    const int32_t mode = Nom().SgradaLabelMode;
    // Has to come before the tests below, which read TypeChar and CadAttr3.
    c.LoadCadAttributes();
    if (!KindLetterShown(c)) return;
    const int64_t b = ContourSgrada(c);
    if ((mode == 1 || mode == 3) && c.CadAttr3 == 1) {
        tsgrada rec;
        if (group.Territory && group.Territory->Tables.sg)
            group.Territory->Tables.sg->FindSgrada(TrimSpaces(c.Name), rec);
        const int32_t f = rec.etaj, u = rec.et2;
        std::string text;
        // etaj 3 with et2 1 gives "3/1", and 3 with 0 gives "3". The pairs 1 and 1, 1 and 0, 0 and
        // 0 add no number, which leaves only the abbreviations.
        if (!(f == 1 && u == 1) && (f > 1 || u > 0)) {
            text = Num(f);
            if (u > 0) text += "/" + Num(u);
        }
        const std::string abbr = mode == 1 ? KonstrAbbr(rec.const_) + FuncpAbbr(rec.funcp) : FuncpAbbr(rec.funcp);
        text += AnsiToOemStr(abbr);
        // Both coordinates at 0 stand for a point not computed yet, so it is worked out on first
        // need.
        if (c.Label2X == 0 && c.Label2Y == 0) ComputeSecondLabelPoint(c);
        ctx.Draw(19, text, 0, 1, c.Label2X, c.Label2Y);
        return;
    }
    if (mode == 1 || mode == 3) {
        ctx.Draw(102, TwoDigits(b), 0, 1);
        return;
    }
    // Here the data letter may choose the text type, unlike in modes 1 and 3. Only mode 2 leaves a
    // number below 10 unpadded.
    ctx.Draw(DataTypeTextType(c.TypeChar, 102), mode == 2 ? Num(b) : TwoDigits(b), 0, 1);
}

void DrawGroup1Label(tlabelcontext& ctx, tcadgroup& group) {
    tcontour& c = ctx.contour;
    const tnomenclature& nom = Nom();
    if (IsRajon(c)) {
        // CadLevels has a bit for each of these contour kinds: 8 here, 4 for parcels and 2 for
        // buildings. Separate objects are not tested against it and depend only on their letter.
        if (!(nom.CadLevels & 8)) return;
        const std::string text = Num(ContourRajon(c));
        if (text == "0" && ctx.canvas.Plotter) return;
        ctx.Draw(69, text, 0.1f, 1);
        return;
    }
    if (IsImot(c)) {
        if (!(nom.CadLevels & 4)) return;
        c.LoadCadAttributes();
        if (!KindLetterShown(c)) return;
        std::string text = ParcelNumberText(c);
        if (nom.ShowImotArea) {
            // An area that is not positive yet is computed now. The label takes it divided by
            // 1000, so 2500 enters as 2.5.
            if (!(c.Area > 0)) c.CalcArea();
            text += "/" + DoubleToStrHalfAway(c.Area / 1000.0, 1, 3);
        }
        const uint8_t type = ParcelTextType(c);
        ctx.Draw(type, text, 0, 0);
        if (nom.ShowImotOwners) DrawOwners(ctx, group, type);
        return;
    }
    if (IsSgrada(c)) {
        if ((nom.CadLevels & 2) && nom.SgradaLabelMode != 4) DrawBuildingLabel(ctx, group);
        return;
    }
    if (IsSamObekt(c)) {
        c.LoadCadAttributes();
        if (!KindLetterShown(c)) return;
        ctx.Draw(DataTypeTextType(c.TypeChar, 19), Num(c.ObjectNo), 0, 0);
    }
}

bool PlainPlotKind(int32_t vs) {
    switch (vs) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
    case 11:
    case 89:
    case 97:
    case 99:
        return true;
    default:
        return false;
    }
}

void DrawGroup2Label(tlabelcontext& ctx, tcadgroup& group) {
    tcontour& c = ctx.contour;
    const uint16_t levels = Nom().CadLevels;
    if (IsKvartal(c)) {
        if (levels & 0x40) ctx.Draw(1, Num(ContourCadNumber(c) / 100), 0.1f, 1);
        return;
    }
    if (!IsUpi(c) || !(levels & 0x20)) return;
    timot rec;
    if (group.Territory && group.Territory->Tables.rg) group.Territory->Tables.rg->FindImot(TrimSpaces(c.Name), rec);
    // The plot kind picks the text type, 2 for the plain kinds and 6 for the rest. The number is
    // written as a Roman numeral, 4 as IV.
    ctx.Draw(PlainPlotKind(rec.rg.vs) ? 2 : 6, RomanNumeral(static_cast<int>(ContourSgrada(c))), 0.1f, 0);
}

void DrawGroup5Label(tlabelcontext& ctx) {
    tcontour& c = ctx.contour;
    if (!(Nom().CadLevels & 0x100)) return;
    if (IsRajon5(c))
        ctx.Draw(69, Num(ContourRajon(c)), 0.1f, 1);
    else
        ctx.Draw(49, ShortCadNumber(Num(ContourCadNumber(c) / 100)), 0.1f, 1);
}

} // namespace

void tcadgroup::DrawLabel(trealcanvas& canvas, tcontour& contour, int flag, uint32_t colour) {
    tlabelcontext ctx{canvas, contour, flag, colour};
    // Group 3 is drawn before the scale and layer tests, so its place numbers do not depend on
    // them.
    if (Number == 3) {
        const std::string text = TrimSpaces(contour.Name);
        if (!text.empty()) ctx.Draw(80, text, 0.1f, 0);
        return;
    }
    if (Number != 1 && Number != 2 && Number != 5) return;
    const EngineContext& engine = Engine();
    if (!InScaleRange(engine.DefaultScaleRanges[0], engine.CurrentScaleIndex) || contour.Layer != Nom().CurrentLayer)
        return;
    if (Number == 1)
        DrawGroup1Label(ctx, *this);
    else if (Number == 2)
        DrawGroup2Label(ctx, *this);
    else
        DrawGroup5Label(ctx);
}

} // namespace qm
