// The LAYER and CONTROL blocks: survey points, lines with their vertices, texts (drawn
// ones and the references that place contour labels), signs, contours built from the
// lines, and the relations of contours lying in others.
#include "cadastre/cadfile/cadreader.h"
#include "cadastre/cadfile/cadvalues.h"

#include "core/angles.h"
#include "core/codepage.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/strokefont.h"
#include "core/textutil.h"
#include "db/cadastre/cadident.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// Only the letters a to z change. Other bytes pass through, so Cyrillic in a name is left as it
// was; RecogniseLayer folds that itself with AnsiUpperCase.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// The values of a record, read one by one; a bad one throws tbadcadvalue.
class tvalues {
public:
    // The text is held by value and eaten from the front: a word once taken is gone, so the order
    // of the calls below is the order of the fields in the record.
    explicit tvalues(std::string rest) : rest_(std::move(rest)) {}
    // Trailing blanks do not count as a value. Readers ask this before an optional field and take
    // a default when it is false.
    bool More() const { return !TrimCadLeft(rest_).empty(); }
    std::string Word() { return CutCadWord(rest_); }
    int32_t Int() {
        const std::string w = Word();
        int32_t v = 0;
        if (!ParseCadInt(w, v)) throw tbadcadvalue{w};
        return v;
    }
    int64_t Int64() {
        const std::string w = Word();
        int64_t v = 0;
        if (!ParseCadInt64(w, v)) throw tbadcadvalue{w};
        return v;
    }
    double Double() {
        const std::string w = Word();
        double v = 0;
        if (!ParseCadDouble(w, v)) throw tbadcadvalue{w};
        return v;
    }
    float Single() {
        const std::string w = Word();
        double v = 0;
        // The range is tested on the double, since converting a double beyond the range of a float
        // is undefined.
        if (!ParseCadDouble(w, v) || std::fabs(v) > FLT_MAX) throw tbadcadvalue{w};
        return static_cast<float>(v);
    }
    // The next two values, X (northing) then Y (easting), in the document's frame; each must
    // be a single there.
    TinCadfile::tposition Position(TinCadfile& reader) {
        // Both words are parsed before the reader is asked, because the first position may move
        // the document's origin; a damaged easting must not get that far.
        const std::string wn = Word();
        double n = 0;
        if (!ParseCadDouble(wn, n)) throw tbadcadvalue{wn};
        const std::string we = Word();
        double e = 0;
        if (!ParseCadDouble(we, e)) throw tbadcadvalue{we};
        const TinCadfile::tposition at = reader.Position(n, e);
        // The test is made after the offsets are taken off, so callers may narrow both values to
        // float. The northing becomes y and the easting x, and the word reported is the one that
        // caused the overflow.
        if (std::fabs(at.y) > FLT_MAX) throw tbadcadvalue{wn};
        if (std::fabs(at.x) > FLT_MAX) throw tbadcadvalue{we};
        return at;
    }
    // What has not been taken yet; ReadLayer goes on with it when a command is followed by more on
    // the same line.
    const std::string& Rest() const { return rest_; }

private:
    std::string rest_;
};

// Tells a vertex line, which opens with a number, from the next command, which opens with a word.
// A blank line gives false, so loops that allow blank lines test for them separately.
bool StartsWithDigit(std::string_view t) {
    t = TrimCadLeft(t);
    return !t.empty() && t.front() >= '0' && t.front() <= '9';
}

// The same test for the side lines of a contour, where a line number may carry a minus sign.
bool StartsWithDigitOrMinus(std::string_view t) {
    t = TrimCadLeft(t);
    return !t.empty() && ((t.front() >= '0' && t.front() <= '9') || t.front() == '-');
}

// The counts and areas a writer puts in a control block for its own check: known, and
// nothing to read.
bool IsControlFigure(const std::string& word) {
    static const char* const figures[] = {"CONTUR_AREA",    "NUMBER_POINTS", "NUMBER_LINES",
                                          "NUMBER_SYMBOLS", "NUMBER_TEXTS",  "NUMBER_CONTURS"};
    return std::find(std::begin(figures), std::end(figures), word) != std::end(figures);
}

float GradToRad(float g) {
    return GeoGradToMathRad(g);
}

// How far from its reference point a document's first position may lie, metres.
constexpr double kNearOrigin = 8000;

// Whether the document has no element yet.
bool HoldsNothing(const tafilec& doc) {
    // Elements are stored relative to the reference point, so Position may move that point only
    // while this holds; otherwise what is already there would shift.
    if (doc.CountLines() != 0 || doc.CountTexts() != 0 || doc.CountContours() != 0) return false;
    for (const tafilec::tuzchain& chain : doc.UzChains)
        if (chain.Head) return false;
    for (const tafilec::tpntkind& kind : *doc.PntKinds)
        if (kind.Head) return false;
    return true;
}

} // namespace

// line_ and have_ are the single line of look-ahead shared by ReadLayer and the record readers. A
// reader that returns normally leaves line_ on the first line it did not use, and have_ turns
// false at the end of the input.
void TinCadfile::Advance() {
    have_ = NextLine(line_);
}

// Sets the state the record readers depend on: LayerKind, LevelMask and the contour index. For an
// unknown name it returns false with these three unchanged, though LayerName and Floor are already
// set.
bool TinCadfile::RecogniseLayer(const std::string& name) {
    LayerName = name.substr(0, 30);
    Floor = 127;
    // The Cyrillic name below is a Windows-1251 literal, so a UTF-8 name has to be converted
    // before it can match.
    std::string ansi = CodePage == CadCodeUtf8 ? Utf8ToWin1251(name) : name;
    ansi = AnsiUpperCase(ansi);
    const bool cad = ansi == "CADASTER" || ansi == W1251("КАДАСТЪР");
    if (cad || (ansi == "SHEMI" && Version >= 300)) {
        // Kinds 1 and 5 are both the cadastre; the code that decodes numbers and relations tests
        // for the two together.
        LayerKind = ForestMode ? 5 : 1;
        CurrentIndex = &CadIndex;
        LevelMask = ForestMode ? 256 : 14;
        return true;
    }
    if (ansi == "REGPLAN") {
        LayerKind = 2;
        CurrentIndex = &RegIndex;
        LevelMask = 112;
        return true;
    }
    if (ansi == "POCHKATEG") {
        // CurrentIndex keeps its former value here. That does no harm, because ReadContour returns
        // for kind 0 before it uses the index, and ReadRelation goes on for kinds 1 and 5 alone.
        LayerKind = 0;
        LevelMask = 1;
        return true;
    }
    return false;
}

// Reads one layer up to END_LAYER or the end of the input. Each pass handles the record in line_,
// and the reader called moves on by itself; a new branch must advance or shorten line_, or the
// loop will not end.
void TinCadfile::ReadLayer(std::string rest) {
    const std::string name = Upper(CutCadWord(rest));
    // This layer is passed over without a message, unlike an unknown one.
    if (name == "LESO") {
        SkipUntil("END_LAYER");
        return;
    }
    if (!RecogniseLayer(name)) {
        WriteProtocol(W1251("Непознат слой ") + OemToAnsiStr(name) + W1251(" на ред ") + std::to_string(LineNo));
        SkipUntil("END_LAYER");
        return;
    }
    shemi_ = name == "SHEMI";
    // Line numbers count within a layer, so a contour must not find a side left over from the
    // layer before.
    lineIndex_.clear();
    Advance();
    while (have_) {
        std::string rec = line_;
        const std::string word = Upper(CutCadWord(rec));
        // Kept so that the handler below can tell whether the reader failed on its first line or
        // had already moved on.
        const size_t at = LineNo;
        try {
            if (word == "P")
                ReadPoint(rec);
            else if (word == "L")
                ReadLineRecord(rec);
            else if (word == "T")
                ReadText(rec);
            else if (word == "S")
                ReadSign(rec);
            else if (word == "C")
                ReadContour(rec);
            else if (word == "ET" && shemi_) {
                tvalues v(rec);
                v.Word();
                // Basements are negative floors; the byte holds them as signed, 127 standing
                // for no floor.
                const int32_t floor = v.Int();
                // 127 is refused because it is the mark for no floor. Floor -2 passes and is
                // stored as the byte 254.
                if (floor < -128 || floor > 126) throw tbadcadvalue{std::to_string(floor)};
                Floor = static_cast<uint8_t>(static_cast<int8_t>(floor));
                // The rest of the line becomes the next record without advancing, so a command may
                // follow on the same line. If nothing is left, the empty-word branch reads the
                // next line.
                line_ = v.Rest();
            } else if (word == "END_ET" && shemi_) {
                // A contour after this point cannot take its sides from the floor block just
                // closed.
                lineIndex_.clear();
                line_ = rec;
            } else if (word.empty()) {
                Advance();
            } else if (word == "END_LAYER") {
                Floor = 127;
                return;
            } else {
                WriteProtocol(W1251("Непозната команда ") + word + W1251(" на ред ") + std::to_string(LineNo));
                Advance();
            }
        } catch (const tbadcadvalue& bad) {
            WriteProtocol(W1251("Грешна стойност \"") + OemToAnsiStr(ToMik(bad.word)) + W1251("\" на ред ") +
                          std::to_string(at) + W1251(": записът е пропуснат"));
            // The rest of the record (vertex or side lines, the text line) goes with it.
            if (LineNo == at) Advance();
            // ReadText can throw only before it moves to its text line, so after the step above
            // line_ is that text, which would otherwise be taken for a command.
            if (word == "T" && have_) Advance();
            if (word == "L")
                while (have_ && StartsWithDigit(line_))
                    Advance();
            if (word == "C")
                while (have_ && StartsWithDigitOrMinus(line_))
                    Advance();
        }
    }
    // Reached when the input ends without END_LAYER; the floor is cleared here as well.
    Floor = 127;
}

// The fields after the position are optional and count as 0 when missing. The point is handed to
// the document once the whole record has been parsed, so a bad value adds nothing.
void TinCadfile::ReadPoint(std::string rest) {
    tvalues v(std::move(rest));
    const int32_t kind = PointKind(v.Int());
    const int64_t number = v.Int64();
    const tposition at = v.Position(*this);
    const float h = v.More() ? v.Single() : 0.0f;
    // Reads an optional field that must fit a byte; a value outside 0 to 255 rejects the whole
    // record rather than being cut down.
    auto byte = [&] {
        const int32_t b = v.More() ? v.Int() : 0;
        if (b < 0 || b > 255) throw tbadcadvalue{std::to_string(b)};
        return static_cast<uint8_t>(b);
    };
    auto real = [&] { return v.More() ? static_cast<double>(v.Single()) : 0.0; };
    auto p = std::make_unique<tpnt>(static_cast<uint8_t>(kind));
    p->Class = byte();
    // Up to version 300 the label angle follows the class directly. Later versions put two reals
    // between them, then a third real and four flags after the angle.
    if (Version <= 300) {
        p->LabelAngle = byte();
    } else {
        // The file gives Values[1] before Values[0], so these two lines must keep their order.
        p->Values[1] = real();
        p->Values[0] = real();
        p->LabelAngle = byte();
        p->Values[2] = real();
        for (int i = 0; i < 3; ++i)
            p->Flags[size_t(i)] = byte();
        p->Flags[3] = v.More() && v.Word() == "1" ? 1 : 0;
    }
    // The last six digits are kept, without leading zeros: 12345678 becomes "345678" and 1000007
    // becomes "7".
    p->Number = std::to_string(number % 1000000).substr(0, 10);
    p->X = at.x;
    p->Y = at.y;
    p->Height = h;
    p->Levels = LevelMask;
    p->Layer = Floor;
    p->ScaleRange = Nom().PntTypes[size_t(kind)].ScaleRange;
    p->CalcBounds();
    // The document owns the point only if it accepted it; otherwise the unique_ptr frees it.
    // ReadSign does the same with its sign.
    if (Doc().InsertPoint(p.get(), kind)) p.release();
    Advance();
}

void TinCadfile::ReadSign(std::string rest) {
    tvalues v(std::move(rest));
    const int32_t code = v.Int();
    v.Word();
    const tposition at = v.Position(*this);
    const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    const float angle = v.More() ? v.Single() : 0.0f;
    float scale = v.More() ? v.Single() : 1.0f;
    // Written as a negation so that NaN is caught too, along with zero and negative scales.
    if (!(scale > 0)) scale = 1;
    auto s = std::make_unique<tuz>(static_cast<uint16_t>(SignType(code)));
    s->X = x;
    s->Y = y;
    s->Angle = GradToRad(angle);
    s->Scale = scale;
    s->Levels = LevelMask;
    s->Layer = Floor;
    s->CalcBounds();
    if (Doc().InsertUz(s.get(), s->Type)) s.release();
    Advance();
}

// Reads the head of the line, then its vertices from the lines that follow. A bad value in the
// head rejects the record; a bad vertex ends the line at the vertices read before it.
void TinCadfile::ReadLineRecord(std::string rest) {
    tvalues v(std::move(rest));
    const int32_t code = v.Int();
    const int32_t number = v.Int();
    if (v.More()) v.Word();
    uint8_t flag = 1;
    if (Version >= 400) {
        if (v.More()) v.Word();
        // The file's "0" gives Visible 1 and any other word gives 0. Before version 400 there is
        // no such field and the line is visible.
        if (v.More()) flag = v.Word() == "0" ? 1 : 0;
    }
    const float value = v.More() ? v.Single() : 0.0f;
    const int32_t type = LineType(code);
    // A line does not hold its vertices; it names a run First to Last in the document's shared
    // point registry. Its points must therefore be added one after another, with no other points
    // in between.
    auto line = std::make_unique<tline>(Doc().Points.get(), static_cast<uint8_t>(type));
    line->Number = number;
    line->Layer = Floor;
    line->Visible = flag;
    line->Value = value;
    bool first = true;
    bool failed = false;
    Advance();
    // Blank lines may stand among the vertices; the record ends at a line that opens with
    // something other than a digit.
    while (have_ && (TrimCadLeft(line_).empty() || StartsWithDigit(line_))) {
        // After a bad vertex the remaining lines are still consumed, so that ReadLayer does not
        // take them for commands.
        if (!failed && !TrimCadLeft(line_).empty()) {
            std::string groups = line_;
            while (!failed && !TrimCadLeft(groups).empty()) {
                // Vertices are separated by semicolons, each a number, a northing and an easting:
                // "1 100.5 200.5; 2 101 201" gives two. The vertex number is dropped, and an empty
                // group, as after a closing semicolon, is skipped.
                const size_t semi = groups.find(';');
                std::string group = groups.substr(0, semi);
                groups = semi == std::string::npos ? std::string() : groups.substr(semi + 1);
                if (TrimCadLeft(group).empty()) continue;
                try {
                    tvalues g(group);
                    g.Word();
                    const tposition at = g.Position(*this);
                    const int32_t n = Doc().Points->AddPoint(static_cast<float>(at.x), static_cast<float>(at.y));
                    // The registry gets singles; the doubles are kept beside it under the same
                    // point number for AreaAsRead.
                    KeepAsRead(n, at);
                    if (first) line->First = n;
                    line->Last = n;
                    first = false;
                } catch (const tbadcadvalue& bad) {
                    ShowOnce("vertex", std::to_string(number) + W1251(" Грешна стойност \"") +
                                           OemToAnsiStr(ToMik(bad.word)) + W1251("\" на ред ") +
                                           std::to_string(LineNo));
                    failed = true;
                }
            }
        }
        Advance();
    }
    if (first) {
        // With First 1 and Last 0 the run is empty, which marks a line without vertices.
        line->First = 1;
        line->Last = 0;
    }
    line->CalcBounds();
    tline* raw = line.release();
    Doc().InsertLine(raw, static_cast<uint8_t>(type));
    raw->Levels = LevelMask;
    // The floor is part of the key, so floors may reuse line numbers. A repeated number on one
    // floor replaces the entry, and later contours take the newer line; the pointer is borrowed
    // from the document.
    lineIndex_[{number, Floor}] = raw;
}

// A text takes two lines, the record and then its content. Quoted content becomes a drawn text;
// otherwise the words name an object, its key and an attribute, and for contours give a label kept
// in LabelList.
void TinCadfile::ReadText(std::string rest) {
    tvalues v(std::move(rest));
    const int32_t code = v.Int();
    v.Word();
    const tposition at = v.Position(*this);
    const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    if (Version >= 400)
        for (int i = 0; i < 3 && v.More(); ++i)
            v.Word();
    const float angle = v.More() ? GradToRad(v.Single()) : GradToRad(100.0f);
    int just = 0;
    if (Version >= 400 && v.More()) {
        // The first letter picks a row and the second the column: "DR" gives 2, "CR" gives 8, and
        // a single "C" gives 1. An unknown first letter leaves 0.
        const std::string j = v.Word();
        const char a = j.empty() ? 0 : j[0], b = j.size() > 1 ? char(std::toupper((unsigned char)j[1])) : 0;
        auto col = [&](int l, int c, int r, int none) { return b == 'L' ? l : b == 'C' ? c : b == 'R' ? r : none; };
        if (a == 'L' || a == 'l')
            just = 0;
        else if (a == 'R' || a == 'r')
            just = 2;
        else if (a == 'C' || a == 'c')
            just = col(6, 7, 8, 1);
        else if (a == 'D' || a == 'd')
            just = col(0, 1, 2, 0);
        else if (a == 't')
            just = col(3, 4, 5, 4);
    }
    const size_t recordLine = LineNo;
    Advance();
    if (!have_) return;
    const std::string text = std::string(TrimCadLeft(ToMik(line_)));
    const size_t textLine = LineNo;
    // Done before the content is examined, so that every return below leaves line_ on the next
    // record. The line numbers for messages are saved beforehand for this reason.
    Advance();
    const int32_t type = TextType(code);
    auto make = [&](std::string content) {
        auto t = std::make_unique<ttext>(static_cast<uint8_t>(type));
        t->X = x;
        t->Y = y;
        t->Angle = angle;
        t->Style = static_cast<uint8_t>(just);
        t->Text = std::move(content);
        t->Levels = LevelMask;
        t->Layer = Floor;
        t->CalcBounds();
        Doc().InsertText(t.release(), type);
    };
    if (!text.empty() && text.front() == '"') {
        std::string_view body = text;
        while (!body.empty() && (body.back() == ' ' || body.back() == '\t'))
            body.remove_suffix(1);
        // The length test catches a lone quote, which would otherwise pass as its own closing
        // quote.
        if (body.size() < 2 || body.back() != '"' || CadQuoteLeftOpen(body)) {
            WriteProtocol(W1251("Незатворени кавички на ред ") + std::to_string(textLine) +
                          W1251(": текстът е пропуснат"));
            return;
        }
        make(UnquoteCadValue(body));
        return;
    }
    std::string words = text;
    const std::string object = CutCadWord(words).substr(0, 20);
    const std::string key = CutCadWord(words);
    const std::string attr = CutCadWord(words).substr(0, 20);
    const std::string objectU = Upper(object), attrU = Upper(attr);
    // Turns a dotted identifier into the plain number used as the label's key and drops the object
    // part. A bad identifier is reported and its label left out.
    auto dotted = [&](const std::string& k, std::string& out) {
        int64_t n = 0;
        int32_t o = 0;
        if (!ParseCadIdChecked(k, n, o)) {
            WriteProtocol(W1251("Грешен идентификатор \"") + OemToAnsiStr(k) + W1251("\" на ред ") +
                          std::to_string(textLine));
            return false;
        }
        out = std::to_string(n);
        return true;
    };
    const auto wrong = [&] {
        ShowOnce("text",
                 W1251("Грешно зададен теkст ") + OemToAnsiStr(attr) + W1251(" на ред ") + std::to_string(textLine));
    };
    if (objectU == "C") {
        tcadlabel label;
        label.layerKind = LayerKind;
        label.x = x;
        label.y = y;
        label.angle = angle;
        const tnomenclature& nom = Nom();
        if (attrU == "SI") {
            if (!dotted(key, label.key)) return;
            const ttexttype& t19 = nom.TextTypes[19];
            // The height scales with the label scale: a type height of 2 gives 2 at scale 1000 and
            // 1 at scale 500.
            const float height = t19.Height * (LabelScale() / 1000);
            const float half = float(StrokeTextWidth(t19.FontNo, AnsiToOemStr(W1251("2МЖ")))) * height / 2;
            // The label is kept by its middle, so a left-justified anchor moves right by half the
            // width of a sample text and a right-justified one moves left. Other justifications
            // stay where they are.
            if (just == 0) label.x += half;
            if (just == 2) label.x -= half;
            label.kind = tcadlabel::SI;
            LabelList.push_back(label);
        } else if (attrU == "AN") {
            if (!dotted(key, label.key)) return;
            const ttexttype& t50 = nom.TextTypes[50];
            const float w = float(StrokeTextWidth(t50.FontNo, "12")) * t50.Height * LabelScale() / 1000;
            const float sign = just == 0 ? 1.0f : just == 2 ? -1.0f : 0.0f;
            // Here the half width is laid off along the text's direction, so both coordinates may
            // change; at angle 0 only x does.
            label.x += sign * std::cos(angle) * w / 2;
            label.y += sign * std::sin(angle) * w / 2;
            label.kind = tcadlabel::AN;
            LabelList.push_back(label);
        } else if (attrU == "NU") {
            // Decoded as the contours of the layer are, so that the keys meet.
            try {
                int32_t objectNo = 0;
                label.key = std::to_string(ContourNumber(key, objectNo, LayerKind == 1 || LayerKind == 5));
            } catch (const tbadcadvalue&) {
                // A key that cannot be decoded is kept as written, so the label is not lost and
                // the rest of the layer reads on.
                label.key = TrimSpaces(key);
            }
            label.kind = tcadlabel::NU;
            LabelList.push_back(label);
        } else if (attrU != "AR") {
            // AR is a known attribute that needs no label, so it passes without a message.
            wrong();
        }
    } else if (objectU == "A") {
        if (attrU == "AD")
            make(std::string("\x01\x01") + key);
        else if (attrU == "ST")
            make(std::string("\x01\x02") + key);
        else
            wrong();
    } else if (objectU != "P" && objectU != "L" && objectU != "S") {
        WriteProtocol(W1251("Непознат текст ") + OemToAnsiStr(object) + W1251(" на ред ") + std::to_string(recordLine));
    }
}

int64_t TinCadfile::ContourNumber(const std::string& word, int32_t& objectNo, bool cadLayer) {
    const int64_t n = DecodeNumber(word, objectNo, cadLayer);
    // A contour keeps its number in ten characters.
    if (n < 0 || n > MaxCadNumber) throw tbadcadvalue{word};
    return n;
}

// objectNo stays 0 except for a dotted cadastral identifier, the one form here that carries an
// object part.
int64_t TinCadfile::DecodeNumber(const std::string& word, int32_t& objectNo, bool cadLayer) {
    objectNo = 0;
    int64_t n = 0;
    if (cadLayer && DottedIds && Version >= 300) {
        if (!ParseCadIdChecked(word, n, objectNo)) throw tbadcadvalue{word};
        return n;
    }
    if (LayerKind == 2 && DottedIds && Version >= 300) {
        // The part after the dot fills the last two digits: "123.45" gives 12345, and "123"
        // without a dot gives 12300.
        const size_t dot = word.find('.');
        int64_t a = 0, b = 0;
        if (!ParseCadInt64(word.substr(0, dot), a) ||
            (dot != std::string::npos && !ParseCadInt64(word.substr(dot + 1), b)) || a < 0 || b < 0 ||
            a > INT64_MAX / 100 - 100)
            throw tbadcadvalue{word};
        return a * 100 + b;
    }
    if (!ParseCadInt64(word, n)) throw tbadcadvalue{word};
    // In the undotted form the last two digits are dropped: 1234567 gives 12345.
    if (LayerKind == 2 && (Version < 300 || !DottedIds)) n /= 100;
    return n;
}

// Parses the head, gathers the sides, inserts the contour and then joins the sides in walking
// order. Up to the insertion it changes no document element, so a bad value met earlier leaves no
// half-made contour.
void TinCadfile::ReadContour(std::string rest) {
    tvalues v(std::move(rest));
    v.Word();
    const std::string ident = v.Word();
    const bool cadLayer = LayerKind == 1 || LayerKind == 5;
    int32_t objectNo = 0;
    const int64_t number = ContourNumber(ident, objectNo, cadLayer);
    const tposition at = v.Position(*this);
    const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    const std::string flag = v.Word();
    const size_t recordLine = LineNo;
    const std::string name = Int64ToStrW(number, 10);
    const std::string shown = FormatCadIdStr(name, objectNo, false);
    // The sides first: a contour joins its group only once its record was read whole.
    std::vector<tline*> sides;
    bool anyList = false;
    Advance();
    while (have_ && (TrimCadLeft(line_).empty() || StartsWithDigitOrMinus(line_))) {
        if (!TrimCadLeft(line_).empty()) {
            anyList = true;
            tvalues numbers(line_);
            while (numbers.More()) {
                std::string w = numbers.Word();
                // The sign is thrown away because the direction of a side is worked out from its
                // ends further down.
                if (!w.empty() && (w.front() == '-' || w.front() == '+')) w.erase(0, 1);
                int32_t n = 0;
                if (!ParseCadInt(w, n)) throw tbadcadvalue{w};
                // A side is found only if its line was read before the contour, in the same layer
                // and on the same floor.
                const auto it = lineIndex_.find({n, Floor});
                if (it == lineIndex_.end()) {
                    // A missing side is left out; the contour then does not close and says so.
                    WriteProtocol(W1251(" Грешна страна ") + std::to_string(n) + W1251(" в ") + shown +
                                  W1251(" на ред ") + std::to_string(LineNo));
                    continue;
                }
                // A side repeated at once is taken once, so 5 5 7 gives 5 7; a line that comes
                // back after another one is kept.
                if (!sides.empty() && sides.back() == it->second) continue;
                sides.push_back(it->second);
            }
        }
        Advance();
    }
    if (!anyList)
        WriteProtocol(W1251("Контур ") + shown + W1251(" е без линии.") + W1251(" на ред ") +
                      std::to_string(recordLine));
    // Soil categories have no contour group.
    if (LayerKind == 0) return;
    const auto range = CurrentIndex->equal_range(number);
    // The message does not stop the contour: duplicates are kept under the same number. With an
    // object number a shared number is expected and passes silently.
    if (range.first != range.second && objectNo == 0)
        WriteProtocol(W1251("Слой ") + OemToAnsiStr(LayerName) + W1251(" Дублиран контур ") + Int64ToStrW(number, 6));
    auto contour = std::make_unique<tcadcontour>();
    contour->Name = name;
    contour->CadId = number;
    contour->ObjectNo = static_cast<int16_t>(objectNo);
    contour->Layer = Floor;
    contour->LabelX = x;
    contour->LabelY = y;
    // The tag is the character "1"; the attribute word keeps it in the map file.
    if (flag == "0") {
        contour->CadCode = "1";
        contour->CadWord = '1';
    }
    tcontour* c = contour.get();
    // A refused contour is freed on return and has not entered the index, which therefore holds
    // only contours the document owns.
    if (!Doc().InsertContour(LayerKind, c)) return;
    contour.release();
    c->Levels = LevelMask;
    CurrentIndex->emplace(number, c);
    // Directions: the first two sides by their closest ends, then each side from the exit
    // of the one before.
    auto dist2 = [](tsinglepoint a, tsinglepoint b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
        return dx * dx + dy * dy;
    };
    tsinglepoint exit{0, 0};
    for (size_t i = 0; i < sides.size(); ++i) {
        tline* l = sides[i];
        bool forward = true;
        if (i == 0 && sides.size() >= 2) {
            double d = 0;
            int pairing = 0;
            l->ClosestEnds(*sides[1], d, pairing);
            // Pairings 1 and 2 turn the first side round, so that it is left by the end nearest
            // the second side. A contour with one side is walked forward.
            forward = !(pairing == 1 || pairing == 2);
        } else if (i > 0) {
            // With the exit at (10, 0), a side from (20, 0) to (10, 0) is nearer by its last point
            // and is walked backward, making (20, 0) the next exit. A tie goes forward.
            forward = dist2(l->FirstPoint(), exit) <= dist2(l->LastPoint(), exit);
        }
        c->AddLine(l, forward);
        exit = forward ? l->LastPoint() : l->FirstPoint();
    }
    // A contour that does not close is reported but stays in the document with the sides it has.
    if (!sides.empty() && !c->CalcArea())
        WriteProtocol(W1251(" Незатворен контур ") + shown + W1251(" на ред ") + std::to_string(recordLine));
    // The area the tables get: from the coordinates as read, not from their singles.
    double area = 0;
    // RefArea is left alone when the contour has no area or when a vertex has no position kept as
    // read.
    if (c->Area > 0 && AreaAsRead(*c, area)) c->RefArea = area;
    c->CalcBounds();
}

TinCadfile::tposition TinCadfile::Position(double north, double east) {
    if (!originChecked_) {
        // Set at the first call whatever the outcome, so the frame is settled once and the
        // positions that follow share it.
        originChecked_ = true;
        // Singles step by a millimetre 8 km from the reference point and by half a metre in
        // a national system's absolute coordinates. A document that holds nothing yet and
        // whose reference point (the file's, or none) lies farther from the first position
        // takes the whole kilometre nearest that position instead; the world stays put.
        tafilec& doc = Doc();
        // With an easting 312456 m from the offset, e is 312000: the offset takes that over and
        // the position becomes 456.
        const double e = std::nearbyint((east - OffsetX) / 1000) * 1000,
                     n = std::nearbyint((north - OffsetY) / 1000) * 1000;
        const bool far = std::fabs(e) > kNearOrigin || std::fabs(n) > kNearOrigin;
        // A first position 1e9 m or more away is not taken as a guide, and the frame stays as it
        // was.
        if (far && std::fabs(e) < 1e9 && std::fabs(n) < 1e9 && HoldsNothing(doc)) {
            // The reader's offset and the document's origin move by the same amount; the bounds
            // are in local coordinates and so move the opposite way.
            OffsetX += e;
            OffsetY += n;
            doc.OriginX += e;
            doc.OriginY += n;
            const float dx = static_cast<float>(e), dy = static_cast<float>(n);
            doc.Bounds = {doc.Bounds.Left - dx, doc.Bounds.Top - dy, doc.Bounds.Right - dx, doc.Bounds.Bottom - dy};
        }
    }
    return {east - OffsetX, north - OffsetY};
}

// asRead_ is indexed by point number less the first number kept. If 501 comes first and then 503,
// the slot for 502 is filled with NaN, which AreaAsRead takes as missing.
void TinCadfile::KeepAsRead(int32_t n, const tposition& at) {
    if (asReadFirst_ < 0) asReadFirst_ = n;
    if (n < asReadFirst_) return;
    const size_t i = static_cast<size_t>(n - asReadFirst_);
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (asRead_.size() <= i) asRead_.resize(i + 1, tposition{none, none});
    asRead_[i] = at;
}

// Walks the sides in their stored order and direction, so it must run after they were added to the
// contour. It returns false, with area untouched, when a vertex has no kept position.
bool TinCadfile::AreaAsRead(const tcontour& contour, double& area) const {
    double sum = 0, startX = 0, startY = 0, x0 = 0, y0 = 0;
    bool any = false;
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
        const tline& line = *ref->Line;
        const int32_t count = line.PointCount();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t n = ref->Forward ? line.First + k : line.Last - k;
            if (asReadFirst_ < 0 || n < asReadFirst_ || static_cast<size_t>(n - asReadFirst_) >= asRead_.size())
                return false;
            const tposition& p = asRead_[static_cast<size_t>(n - asReadFirst_)];
            if (std::isnan(p.x)) return false;
            if (any)
                sum += (x0 + p.x) * (p.y - y0);
            else {
                startX = p.x;
                startY = p.y;
            }
            any = true;
            x0 = p.x;
            y0 = p.y;
        }
    }
    if (!any) return false;
    // Closes the ring from the last vertex to the first; the term is zero when they coincide. The
    // absolute value then makes the result independent of the walking direction.
    sum += (x0 + startX) * (startY - y0);
    area = std::fabs(sum) / 2;
    return true;
}

// Reads with a line of its own rather than line_, up to END_CONTROL or the end of the input. The
// relations use LayerKind and CurrentIndex as RecogniseLayer set them, so the layer's contours
// must have been read first.
void TinCadfile::ReadControl(std::string name) {
    const std::string blockName = Upper(std::string(TrimCadLeft(name)));
    std::string line;
    while (NextLine(line)) {
        std::string rest = line;
        const std::string word = Upper(CutCadWord(rest));
        if (word == "END_CONTROL") return;
        // The block is still read to its end, so that its lines are not met by the caller.
        if (blockName == "LESO") continue;
        if (word == "CONTUR_NESTED") {
            // The outer contour, then the ones inside it, each a hole of it.
            const std::string outer = CutCadWord(rest);
            for (std::string inner = CutCadWord(rest); !inner.empty(); inner = CutCadWord(rest))
                ReadRelation(inner, outer, false);
            continue;
        }
        if (word != "CONTUR_SURROUND" && word != "CONTUR_CONFLICT") {
            if (!word.empty() && !IsControlFigure(word))
                WriteProtocol(W1251("Непозната команда ") + word + W1251(" на ред ") + std::to_string(LineNo));
            continue;
        }
        // Cut in a statement of its own, because the order in which two arguments are evaluated is
        // not fixed and the words could change places.
        std::string outer = CutCadWord(rest);
        ReadRelation(outer, CutCadWord(rest), true);
    }
}

// One relation in the order of CONTUR_SURROUND: `outer`, the first word, names the contour
// that lies in `inner`, the second, and gets the pair. `surround` says the two words came in
// that order in the file, which the particular producer writes the other way for buildings.
void TinCadfile::ReadRelation(std::string outer, std::string inner, bool surround) {
    const bool cadKind = LayerKind == 1 || LayerKind == 5;
    if (cadKind && DottedIds && Version >= 300) {
        int64_t a = 0, b = 0;
        int32_t oa = 0, ob = 0;
        if (!ParseCadIdChecked(outer, a, oa) || !ParseCadIdChecked(inner, b, ob)) {
            WriteProtocol(W1251("Грешен идентификатор на ред ") + std::to_string(LineNo));
            return;
        }
        // The object parts are dropped and both words rewritten as plain numbers, the form the
        // lookup below expects.
        outer = Int64ToStrW(a, 10);
        inner = Int64ToStrW(b, 10);
    }
    // The swap is made when the second number does not end in 00: 12345 changes places, 12300 does
    // not. Nested lists are exempt, as their order is already set by the caller.
    if (surround && SpecialProducer && cadKind && CadNumberOf(inner) % 100 != 0) std::swap(outer, inner);
    if (!cadKind) return;
    const int64_t outerNo = CadNumberOf(outer), innerNo = CadNumberOf(inner);
    // Several contours may share a number; the pair goes to the one find returns.
    const auto found = CurrentIndex->find(outerNo);
    if (found == CurrentIndex->end()) {
        WriteProtocol(TrimSpaces(outer) + W1251(" се изважда от негенериран ") + TrimSpaces(inner) + W1251(" на ред ") +
                      std::to_string(LineNo));
        return;
    }
    tcontour* holder = found->second;
    if (!holder->InnerRefs) holder->InnerRefs = new tinnercontours;
    // The pair holds two names, not pointers, and the second contour is not looked up, so it need
    // not have been read.
    auto pair = std::make_unique<tinnercontour>(holder->Name, Int64ToStrW(innerNo, 10).substr(0, 10));
    // A negative result means the pair was not taken, and it is freed here.
    if (holder->InnerRefs->Insert(pair.get()) >= 0) pair.release();
}

} // namespace qm
