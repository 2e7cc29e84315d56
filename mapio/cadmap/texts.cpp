// The text section: groups of one text type (int16 type, int32 count, the records), ended
// by the int16 -1. A text of type 0 carries its own font.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/textutil.h"
#include "map/cadastre/afilec.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

#include <memory>

namespace qm::cadmap {

namespace {

constexpr uint8_t NoLayer = 127;
// Position, style, angle and size; then the scale range and level mask, the layer, the
// own font of type 0, and the text's length byte.
constexpr size_t TextBase = 17, OwnFontSize = 19;

std::string TextWhat(int type) {
    return W1251("Текст от вид ") + std::to_string(type);
}

// The own font of a type-0 text: the slant and the second angle (radians), the width and
// the drawing width, the font number and two flags. Its height is not stored.
void WriteOwnFont(tout& o, const ttextstyle& s) {
    o.Single(s.Slant);
    o.Single(s.StyleAngle);
    o.Single(s.CharWidth);
    o.Single(s.ScaledCharWidth);
    o.Byte(s.FontNo);
    o.Byte(s.StylePen);
    o.Byte(s.StyleFlag);
}

void ReadOwnFont(tin& in, ttextstyle& s) {
    s.Slant = in.Single();
    s.StyleAngle = in.Single();
    s.CharWidth = in.Single();
    in.Single(); // the drawing width follows from the width and the scale
    s.ScaledCharWidth = s.CharWidth * Engine().CurrentScale / 1000;
    s.FontNo = in.Byte();
    s.StylePen = in.Byte();
    s.StyleFlag = in.Byte();
}

} // namespace

void WriteTexts(twriter& w) {
    tafilec& doc = w.Doc;
    tout& o = w.Out;
    w.Sections[0] = o.Offset();
    for (int type = 0; type < TextTypeCount; ++type) {
        int32_t count = 0;
        for (const ttext* text = doc.TextChains[type]; text; text = text->Next)
            ++count;
        if (count == 0) continue;
        o.Int16(static_cast<int16_t>(type));
        o.Int32(count);
        for (const ttext* text = doc.TextChains[type]; text; text = text->Next) {
            o.Byte(text->ScaleRange.Low);
            o.Byte(text->ScaleRange.High);
            o.Single(text->X);
            o.Single(text->Y);
            o.Byte(text->Style);
            o.Single(text->Angle);
            o.Single(text->Spacing);
            o.Int16(static_cast<int16_t>(text->Levels));
            o.Byte(text->Layer);
            if (type == 0) WriteOwnFont(o, text->StyleRec ? *text->StyleRec : ttextstyle{});
            o.Str(text->Text, w.Warn, [type] { return TextWhat(type); });
        }
    }
    o.Int16(-1);
}

void ReadTexts(treader& r) {
    tafilec& doc = r.Doc;
    tin& in = r.In;
    const tlayout& layout = r.Layout;
    r.Sections[0] = static_cast<int64_t>(in.Pos());
    while (true) {
        int type = in.Int16();
        if (type == -1) break;
        const bool ownFont = type == 0;
        if (type >= 84 && type <= 88) type += 100;
        // The chain it is filed in: another type than 0..250 goes with type 1.
        const int chain = type < 0 || type >= TextTypeCount ? 1 : type;
        const size_t least =
            TextBase + (layout.ElementScale ? 4 : 0) + (layout.ElementLayer ? 1 : 0) + (ownFont ? OwnFontSize : 0) + 1;
        const int32_t count = in.Count("брой текстове", least);
        int32_t filed = 0;
        for (int32_t i = 0; i < count; ++i) {
            r.Progress();
            auto text = std::make_unique<ttext>(static_cast<uint8_t>(chain));
            if (layout.ElementScale) {
                text->ScaleRange.Low = in.Byte();
                text->ScaleRange.High = in.Byte();
            } else {
                text->ScaleRange = Nom().TextTypes[chain].ScaleRange;
            }
            text->X = in.Coord(r.Dx);
            text->Y = in.Coord(r.Dy);
            text->Style = in.Byte();
            text->Angle = in.Single();
            text->Spacing = in.Single();
            // Older files have no level mask: a text takes that of text type 1.
            text->Levels = layout.ElementScale ? static_cast<uint16_t>(in.Int16()) : Nom().TextTypes[1].Levels;
            text->Layer = layout.ElementLayer ? in.Byte() : NoLayer;
            if (ownFont) {
                // Read into the text's own record, or past it when the type has none.
                ttextstyle scratch;
                ReadOwnFont(in, text->OwnStyle ? *text->OwnStyle : scratch);
            }
            text->Text = in.Str();
            if (TrimSpaces(text->Text).empty()) continue;
            text->CalcBounds();
            doc.InsertText(text.release(), chain);
            ++filed;
        }
        ReverseHead(doc.TextChains[chain], filed);
    }
}

} // namespace qm::cadmap
