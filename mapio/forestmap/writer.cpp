// Writing the forest map file, version V5.60.
//
// The format cannot carry some values unambiguously; the writer mends them and names each
// in the warnings instead of writing a file that cannot be read back:
// - a line without vertices is left out (its header would be followed by the terminator);
//   contour references to lines that were not written are left out;
// - a compartment number "$$$" or a sub-compartment name "$$" (the section terminators)
//   gets a leading blank, which leaves its key (right-aligned in 10) unchanged;
// - line breaks inside titles, names and texts become blanks, and "/" inside the names of
//   a link becomes "-";
// - a block name loses its blanks (they become "_");
// - a position that would be written as (-1.00, -1.00), the end mark of its list, is
//   written with x = -1.01;
// - a value farther out than the reader takes (MaxCoordinate) is written at that limit, and
//   an infinite one or one that is no number as 0.
#include "mapio/forestmap/forestmap.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/block.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/docservices.h"
#include "mapio/forestmap/mapformat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

using namespace forestmap;

class twriter {
public:
    // With a sink the text goes to it in pieces of about Piece bytes as it is made.
    twriter(tafile& doc, std::vector<std::string>* warnings, const tbytesink* sink = nullptr)
        : doc_(doc), warnings_(warnings), sink_(sink) {}

    std::string Write();

private:
    // --- Output primitives ---
    void Put(std::string_view text) { out_.append(text); }
    void Put(char c) { out_.push_back(c); }
    void Eol() { out_.append("\r\n"); }
    void Line(std::string_view text) {
        Put(text);
        Eol();
    }
    void Int(int64_t value, int width = 0);
    // Fixed point with exactly decimals digits (none and no point for 0), right-aligned.
    void Fixed(double value, int decimals, int width = 0);
    // Fixed(value, 2) of a coordinate, the same bytes written faster.
    void Hundredths(float value);
    // x y written F(2) each with a blank after each; mends (-1, -1).
    void Pair(float x, float y);
    // Pair without the mend.
    void PairMended(float x, float y);
    // Moves x off a position both of whose values would be written as -1.00, with a warning.
    void MendMinusOne(float& x, float y);

    // Hands a full piece to the sink; only between records, which Drobs' pop_back relies on.
    void Pass() {
        if (sink_ && out_.size() >= Piece) {
            (*sink_)(out_);
            out_.clear();
        }
    }
    // A piece stays in the caches, and its pages are touched once however large the map.
    static constexpr size_t Piece = size_t(1) << 18;

    void Warn(const std::string& text) {
        if (warnings_) warnings_->push_back(text);
    }
    // Line breaks become blanks (a warning naming what when any).
    std::string OneLine(std::string_view text, std::string_view what);
    // A name of at most n characters on a line of its own.
    std::string Name10(std::string_view text, std::string_view what);
    // A block name without blanks or line breaks, at most 8 characters.
    std::string SafeBlockName(std::string_view name);

    void Header();
    void Parameters();
    void Lines();
    void LineRecord(tline& line, int32_t number);
    void Otdels();
    void Texts();
    void TextFields(const ttext& text);
    void Uzs();
    void Drobs();
    void BlockDefs();
    void Members(const tblockmembers& members);
    void Member(const tblockmember& member);

    tafile& doc_;
    std::vector<std::string>* warnings_;
    const tbytesink* sink_;
    std::string out_;
    int32_t written_ = 0; // lines written
    int32_t farOut_ = 0;  // values written at the limit
};

void twriter::Int(int64_t value, int width) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(end - buffer);
    if (length < width) out_.append(static_cast<size_t>(width - length), ' ');
    out_.append(buffer, end);
}

void twriter::Fixed(double value, int decimals, int width) {
    if (!std::isfinite(value)) value = 0;
    if (std::fabs(value) > MaxCoordinate) {
        value = std::copysign(MaxCoordinate, value);
        ++farOut_;
    }
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    char* begin = buffer;
    if (*begin == '-') {
        // A value that shows only zeros carries no sign.
        bool zero = true;
        for (const char* p = begin + 1; p < end; ++p)
            if (*p >= '1' && *p <= '9') zero = false;
        if (zero) ++begin;
    }
    const auto length = static_cast<int>(end - begin);
    if (length < width) out_.append(static_cast<size_t>(width - length), ' ');
    out_.append(begin, end);
}

// The two-digit texts of 0..99, and the powers of ten a count of digits is checked against.
constexpr char Digits[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";
constexpr auto Powers = [] {
    std::array<uint64_t, 16> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

static_assert(std::endian::native == std::endian::little, "a word's digits are stored lowest byte first");

// The four-digit texts of 0..9999, the first digit in the lowest byte: 40 KB that turn a
// number below 10^8 into its eight digits with one division.
constexpr auto FourDigits = [] {
    std::array<uint32_t, 10000> texts{};
    for (uint32_t v = 0; v < 10000; ++v)
        texts[v] = ('0' + v / 1000) | ('0' + v / 100 % 10) << 8 | ('0' + v / 10 % 10) << 16 | ('0' + v % 10) << 24;
    return texts;
}();

// The eight digits of v < 10^8 as the bytes of a word, the first digit in its lowest byte.
uint64_t EightDigits(uint32_t v) {
    return uint64_t(FourDigits[v / 10000]) | uint64_t(FourDigits[v % 10000]) << 32;
}

// Writes the last eight digits of a number of hundredths, w from EightDigits, as
// "dddddd.dd" with its first `skip` digits (leading zeros) left out; returns the end. Writes
// up to 10 bytes from `at` whatever it returns.
char* PutEightDigits(char* at, uint64_t w, int skip) {
    const uint64_t whole = (w & 0xFFFF'FFFF'FFFFull) >> (8 * skip);
    std::memcpy(at, &whole, 8);
    const auto tail = static_cast<uint32_t>(w >> 48 << 8 | '.'); // the point and the two decimals
    std::memcpy(at + 6 - skip, &tail, 4);
    return at + 9 - skip;
}

// Fixed(value, 2)'s bytes for a coordinate written at `at`, which must have 24 bytes of room;
// returns their end, or nullptr for a value only the general path writes. A float times 100 is
// exact in a double (24 bits of mantissa times 7), and so is its distance from the nearest
// whole number: the whole number of hundredths rounds exactly as std::to_chars rounds. A tie
// (exactly half a hundredth), a value too large for the integer and one that is no number
// take the general path.
char* HundredthsText(char* at, float value) {
    const double scaled = double(value) * 100.0;
    if (!(std::fabs(scaled) < 1e15)) return nullptr;
    // The nearest whole number, by adding and taking away 1.5 * 2^52 (|scaled| < 2^51), which
    // leaves no fraction; not a library call.
    const double rounded = (scaled + 0x1.8p52) - 0x1.8p52;
    if (std::fabs(rounded - scaled) == 0.5) return nullptr;
    const auto hundredths = static_cast<int64_t>(rounded);
    // The sign (none when every digit is 0, as Fixed writes it), the whole part, the point,
    // two decimals.
    if (hundredths < 0) *at++ = '-';
    uint64_t magnitude = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    if (magnitude < 100'000'000) {
        // Below a million: the leading zeros of the eight digits are counted from the word
        // (a digit minus '0' is a zero byte), and the whole part keeps at least one.
        const uint64_t w = EightDigits(static_cast<uint32_t>(magnitude));
        const int zeros = std::countr_zero((w - 0x3030'3030'3030'3030ull) | (uint64_t(1) << 63)) >> 3;
        return PutEightDigits(at, w, std::min(zeros, 5));
    }
    // A million or more: the whole digits above the last six, then those eight in full. Their
    // count from their bit width (log10 2 ~ 1233 / 4096), not a chain of divisions; below
    // 10^7, so t <= 7.
    uint64_t top = magnitude / 100'000'000;
    const int t = static_cast<int>((std::bit_width(top) * 1233) >> 12);
    const int topDigits = t + 1 - (top < Powers[size_t(t)] ? 1 : 0);
    char* p = at + topDigits;
    while (top >= 100) {
        p -= 2;
        std::memcpy(p, Digits + 2 * (top % 100), 2);
        top /= 100;
    }
    if (top >= 10) {
        p -= 2;
        std::memcpy(p, Digits + 2 * top, 2);
    } else {
        *--p = char('0' + top);
    }
    return PutEightDigits(at + topDigits, EightDigits(static_cast<uint32_t>(magnitude % 100'000'000)), 0);
}

void twriter::Hundredths(float value) {
    char buffer[24];
    if (const char* end = HundredthsText(buffer, value))
        out_.append(buffer, size_t(end - buffer));
    else
        Fixed(value, 2);
}

// x and y at `at`, each followed by a blank; returns the end, or nullptr when either takes the
// general path. Needs 48 bytes of room.
char* PairText(char* at, float x, float y) {
    char* end = HundredthsText(at, x);
    if (!end) return nullptr;
    *end++ = ' ';
    end = HundredthsText(end, y);
    if (!end) return nullptr;
    *end++ = ' ';
    return end;
}

void twriter::MendMinusOne(float& x, float y) {
    // Both written as -1.00 would read as the end of the list.
    if (std::fabs(double(x) + 1) < 0.005 && std::fabs(double(y) + 1) < 0.005) {
        Warn(W1251("Точка (-1, -1) е записана като (-1.01, -1)"));
        x = -1.01f;
    }
}

void twriter::Pair(float x, float y) {
    MendMinusOne(x, y);
    PairMended(x, y);
}

void twriter::PairMended(float x, float y) {
    // Both numbers and blanks made at once and appended as one.
    char buffer[64];
    if (const char* end = PairText(buffer, x, y)) {
        out_.append(buffer, size_t(end - buffer));
        return;
    }
    Hundredths(x);
    Put(' ');
    Hundredths(y);
    Put(' ');
}

std::string twriter::OneLine(std::string_view text, std::string_view what) {
    std::string result;
    result.reserve(text.size());
    bool changed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            result.push_back(c);
            continue;
        }
        // CR LF and LF CR are one break.
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
        result.push_back(' ');
        changed = true;
    }
    if (changed)
        Warn(W1251("Нов ред в ") + std::string(what) + W1251(" е заменен с интервал: ") + OemToAnsiStr(result));
    return result;
}

std::string twriter::Name10(std::string_view text, std::string_view what) {
    return OneLine(text.substr(0, 10), what);
}

std::string twriter::SafeBlockName(std::string_view name) {
    std::string result(name.substr(0, BlockNameLength));
    bool changed = false;
    for (char& c : result)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            c = '_';
            changed = true;
        }
    if (changed) Warn(W1251("Име на блок с интервал е записано като ") + OemToAnsiStr(result));
    return result;
}

void twriter::Header() {
    const std::chrono::year_month_day today = Engine().Today ? Engine().Today() : std::chrono::year_month_day{};
    Put("VOKAGRAPH ");
    Put(ForestMapVersion);
    Put(' ');
    auto two = [&](unsigned v) {
        Put(char('0' + v / 10 % 10));
        Put(char('0' + v % 10));
    };
    two(unsigned(today.day()));
    Put('.');
    two(unsigned(today.month()));
    Put('.');
    const int year = int(today.year());
    if (year >= 0 && year < 1000) Put(std::string(year < 10 ? 3 : year < 100 ? 2 : 1, '0'));
    Int(year);
    Line(" \xE3."); // " г." in Windows-1251
    // Titles 1, 3, 4, 2.
    for (int i : {0, 2, 3, 1})
        Line(OneLine(std::string_view(doc_.Titles[i]).substr(0, 80), W1251("заглавие")));
}

void twriter::Parameters() {
    Line("PARAMETERS");
    Put(KeyScale);
    Put("=1:");
    Fixed(Engine().CurrentScale, 0);
    Eol();
    Put(KeySheet);
    Put('=');
    Put(SheetZoneNames[doc_.SheetKind < SheetZoneNames.size() ? doc_.SheetKind : 0]);
    Put(' ');
    Fixed(doc_.Origin.X, 2, 10);
    Put(' ');
    Fixed(doc_.Origin.Y, 2, 10);
    Eol();
    Put(KeyEnterprise);
    Put('=');
    Line(OneLine(EnterpriseCodeOf(doc_), W1251("код на стопанството")));
    const std::pair<std::string_view, const std::string*> zem[] = {{KeyZemFile, &doc_.ZemFile},
                                                                   {KeyZemFirm, &doc_.ZemFirm},
                                                                   {KeyZemDate, &doc_.ZemDate},
                                                                   {KeyZemProgram, &doc_.ZemProgram}};
    for (const auto& [key, value] : zem) {
        Put(key);
        Put('=');
        Line(OneLine(*value, "ZEM"));
    }
    Put(KeyCoordSystem);
    Put('=');
    Int(doc_.CoordSystem);
    Eol();
    for (const std::string& line : BitmapLinesOf(doc_)) {
        Put(KeyBitmap);
        Put('=');
        Line(OneLine(line, "BITMAP"));
    }
    Put(KeyLastBox);
    Put('=');
    const tsinglerect& box = doc_.LastBox;
    Fixed(box.Left, 2, 10);
    Put(',');
    Fixed(box.Top, 2, 10);
    Put(',');
    Fixed(box.Right, 2, 10);
    Put(',');
    Fixed(box.Bottom, 2, 10);
    Eol();
    int index = 0;
    for (const std::string& line : CadFileLinesOf(doc_)) {
        Put("file");
        Int(index++);
        Put('=');
        Line(OneLine(line, "file"));
    }
    Line("ENDPARA");
}

void twriter::LineRecord(tline& line, int32_t number) {
    Fixed(std::fabs(line.Value), 1, 5);
    Put(' ');
    Int(number);
    Put(' ');
    Int(line.Type, 3);
    Put(' ');
    Int(line.DoubleRoad ? 1 : 0);
    Put(' ');
    Int(line.Side);
    Put(' ');
    Fixed(line.PatternStart, 2);
    Put(line.Visible ? " 0" : " 1");
    Put(' ');
    Int(line.Levels);
    Put(' ');
    Int(line.ScaleRange.Low);
    Put(' ');
    Int(line.ScaleRange.High);
    if (const tlinelink* link = line.PodLink.get()) {
        auto part = [&](const std::string& text) {
            std::string value = Name10(text, W1251("връзка на линия"));
            for (char& c : value)
                if (c == '/') c = '-';
            return value;
        };
        Put(' ');
        Put(part(link->OtdelNo));
        Put('/');
        Put(part(link->PodName));
        Put('/');
        Fixed(link->X, 2, 2);
        Put('/');
        Fixed(link->Y, 2, 2);
        Put('/');
        Int(link->Show ? 1 : 0);
    }
    Eol();
    // The vertices are made in a block and appended a block at a time: a pair appended on its
    // own would be read back from the pieces just stored, which the processor cannot forward.
    char block[4096];
    char* at = block;
    const auto flush = [&] {
        out_.append(block, size_t(at - block));
        at = block;
    };
    int32_t count = 0;
    line.Registry->ForEachPosition(line.First, line.Last, [&](tsinglepoint p) {
        if (block + sizeof block - at < 64) flush();
        float x = p.x;
        MendMinusOne(x, p.y);
        if (char* end = PairText(at, x, p.y)) {
            at = end;
        } else {
            flush();
            PairMended(x, p.y);
        }
        if (++count % 5 == 0) {
            *at++ = '\r';
            *at++ = '\n';
        }
    });
    flush();
    Line("-1 -1");
}

void twriter::Lines() {
    // Every line a contour names starts unwritten, so that a reference to a line outside
    // the chains cannot reach another line by an old number.
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i)
        for (tcontour* pod = doc_.Otdels->At(i)->Pods; pod; pod = pod->Next)
            for (tlineref* ref = pod->Lines; ref; ref = ref->Next)
                if (ref->Line) ref->Line->Number = 0;
    for (int type = 0; type <= MaxLineType; ++type)
        for (tline* line = doc_.LineChains[type].Head; line; line = line->Next) {
            if (line->PointCount() == 0) {
                line->Number = 0;
                Warn(W1251("Линия без точки (тип ") + std::to_string(type) + W1251(") не е записана"));
                continue;
            }
            line->Number = ++written_;
            LineRecord(*line, line->Number);
            Pass();
        }
    Line(LinesEnd);
}

void twriter::Otdels() {
    for (int32_t i = 0; i < doc_.Otdels->Count(); ++i) {
        const totdel& otdel = *doc_.Otdels->At(i);
        std::string number = Name10(otdel.Number, W1251("номер на отдел"));
        if (number == "$$$") {
            Warn(W1251("Отдел с номер $$$ е записан като \" $$$\""));
            number.insert(0, 1, ' ');
        }
        Line(number);
        Fixed(otdel.X, 0);
        Put(' ');
        Fixed(otdel.Y, 0);
        Eol();
        for (const tcontour* pod = otdel.Pods; pod; pod = pod->Next) {
            std::string name = Name10(pod->Name, W1251("номер на подотдел"));
            if (name == "$$") {
                Warn(W1251("Подотдел с номер $$ е записан като \" $$\""));
                name.insert(0, 1, ' ');
            }
            Line(name);
            Fixed(pod->LabelX, 0);
            Put(' ');
            Fixed(pod->LabelY, 0);
            Put(' ');
            Int(pod->Linear ? 1 : 0);
            Put(' ');
            Int(pod->ShowArea ? 1 : 0);
            if (pod->CutLink) {
                std::string otdelNo = Name10(pod->CutLink->OtdelNo, W1251("връзка на подотдел"));
                for (char& c : otdelNo)
                    if (c == '/') c = '-';
                Put(' ');
                Put(otdelNo);
                Put('/');
                Put(Name10(pod->CutLink->PodName, W1251("връзка на подотдел")));
            }
            Eol();
            int32_t refs = 0;
            for (const tlineref* ref = pod->Lines; ref; ref = ref->Next) {
                const int32_t lineNo = ref->Line ? ref->Line->Number : 0;
                if (lineNo <= 0 || lineNo > written_) {
                    Warn(W1251("Липсва страна в ") + OemToAnsiStr(pod->Name));
                    continue;
                }
                if (refs > 0) Put(refs % 10 == 0 ? "\r\n" : " ");
                Int(ref->Forward ? lineNo : -lineNo);
                ++refs;
            }
            if (refs > 0) Put(refs % 10 == 0 ? "\r\n" : " ");
            Line("0");
        }
        Line("$$");
        Pass();
    }
    Line("$$$");
}

void twriter::TextFields(const ttext& text) {
    Fixed(double(text.Angle) * kDegreesPerRad, 2);
    Put(' ');
    Fixed(text.Spacing, 3);
    Put(' ');
    Int(text.Style);
    if (text.Type != 0) return;
    const ttextstyle& style = text.OwnStyle ? *text.OwnStyle : *text.StyleRec;
    Put(' ');
    Int(static_cast<int32_t>(style.StyleColor)); // read back as the same 32 bits
    Put(' ');
    Fixed(style.Height, 2);
    Put(' ');
    Fixed(style.CharWidth, 2);
    Put(' ');
    Fixed(double(style.Slant) * kDegreesPerRad, 2);
    Put(' ');
    Fixed(double(style.StyleAngle) * kDegreesPerRad, 2);
    Put(' ');
    Int(style.StylePen); // the text's own pen
    Put(' ');
    Int(style.FontNo);
}

std::string TypeHeaderName(const tnomtype& type) {
    return AnsiToOemStr(type.Name);
}

void twriter::Texts() {
    for (int type = 0; type <= MaxTextType; ++type) {
        if (!doc_.TextChains[type]) continue;
        Int(type, 3);
        Put(' ');
        Line(OneLine(TypeHeaderName(Nom().TextTypes[type]), W1251("име на тип")));
        for (const ttext* text = doc_.TextChains[type]; text; text = text->Next) {
            Pair(text->X, text->Y);
            TextFields(*text);
            Eol();
            Line(OneLine(text->Text, W1251("текст")));
            Pass();
        }
        Line(TextTypeEnd);
    }
    Line("-1");
}

void twriter::Uzs() {
    for (int type = 0; type <= MaxUzType; ++type) {
        if (!doc_.UzChains[type]) continue;
        Int(type, 3);
        Put(' ');
        Line(OneLine(TypeHeaderName(Nom().UzTypes[type]), W1251("име на тип")));
        for (const tuz* sign = doc_.UzChains[type]; sign; sign = sign->Next) {
            Pair(sign->X, sign->Y);
            Fixed(sign->Angle, 4);
            if (sign->Scale != 1.0f) {
                Put(' ');
                Fixed(sign->Scale, 3);
                Put(' ');
                Fixed(sign->Scale, 3);
            }
            Eol();
        }
        Line(PairEnd);
    }
    Line("-1");
}

void twriter::Drobs() {
    for (int type = 0; type <= MaxDrobType; ++type) {
        if (!doc_.DrobChains[type]) continue;
        Int(type, 3);
        Put(' ');
        Line(OneLine(TypeHeaderName(Nom().DrobTypes[type]), W1251("име на тип")));
        for (const tdrob* drob = doc_.DrobChains[type]; drob; drob = drob->Next) {
            Pair(drob->X, drob->Y);
            out_.pop_back(); // no blank after y
            Eol();
            Line(OneLine(drob->Numerator, W1251("дроб")));
            Line(OneLine(drob->Denominator, W1251("дроб")));
        }
        Line(PairEnd);
    }
    Line("-1");
}

void twriter::Member(const tblockmember& member) {
    switch (member.Kind) {
    case bkLine: {
        const tline& line = *member.Line;
        if (line.PointCount() == 0) {
            Warn(W1251("Линия без точки в блок не е записана"));
            return;
        }
        Put("L ");
        Int(line.Type, 3);
        Put(' ');
        Fixed(std::fabs(line.Value), 1, 5);
        Put(' ');
        Int(line.Number);
        Put(' ');
        Int(line.DoubleRoad ? 1 : 0);
        Put(' ');
        Int(line.Side);
        Put(' ');
        Fixed(line.PatternStart, 2);
        Put(line.Visible ? " 0" : " 1");
        Put(' ');
        Int(line.PointCount());
        Eol();
        int32_t count = 0;
        for (int32_t n = line.First; n <= line.Last; ++n) {
            const tsinglepoint p = line.Vertex(n);
            Put("  ");
            Hundredths(p.x);
            Put(' ');
            Hundredths(p.y);
            if (++count % 5 == 0) Eol();
        }
        Eol();
        return;
    }
    case bkText: {
        const ttext& text = *member.Text;
        Put("T ");
        Int(text.Type, 3);
        Put(' ');
        Fixed(text.X, 2);
        Put(' ');
        Fixed(text.Y, 2);
        Put(' ');
        TextFields(text);
        Put(' ');
        Line(QuoteStr(OneLine(text.Text, W1251("текст в блок"))));
        return;
    }
    case bkUz: {
        const tuz& sign = *member.Uz;
        Put("Z ");
        Int(sign.Type, 3);
        Put(' ');
        Fixed(sign.X, 2);
        Put(' ');
        Fixed(sign.Y, 2);
        Put(' ');
        Fixed(sign.Angle, 4);
        Eol();
        return;
    }
    case bkRef: {
        const tblockref& ref = *member.Ref;
        Put("B ");
        Put(QuoteStr(SafeBlockName(ref.Name)));
        for (float v : {ref.X, ref.Y, ref.ScaleX, ref.ScaleY, ref.Angle}) {
            Put(' ');
            Fixed(v, 2);
        }
        Put(' ');
        Int(ref.Columns);
        Put(' ');
        Int(ref.Rows);
        Put(' ');
        Fixed(ref.ColSpacing, 3);
        Put(' ');
        Fixed(ref.RowSpacing, 3);
        Eol();
        return;
    }
    default:
        return;
    }
}

void twriter::Members(const tblockmembers& members) {
    Line("0 BeginBlocks");
    for (int32_t i = 0; i < members.Count(); ++i)
        Member(*members.At(i));
    Line("0 EndBlocks");
}

void twriter::BlockDefs() {
    Line("0 BeginDefs");
    const tblockdefs& defs = *doc_.BlockDefs;
    for (int32_t i = 0; i < defs.Count(); ++i) {
        const tblockdef& def = *defs.At(i);
        Put("D ");
        Put(QuoteStr(SafeBlockName(def.Name)));
        for (float v : {def.BX, def.BY, def.Width, def.Height}) {
            Put(' ');
            Fixed(v, 2);
        }
        Eol();
        Members(def.Members);
    }
    Line("0 EndDefs");
}

std::string twriter::Write() {
    // The vertices are nearly all of a large map's text, some 20 bytes each: room for them at
    // once spares the copies of a growing buffer, each into memory touched for the first time.
    // A sink takes the text in pieces; a line longer than a piece may grow it.
    const size_t whole = size_t(1 << 16) + size_t(doc_.Points->Count()) * 24;
    out_.reserve(sink_ ? std::min(whole, 2 * Piece) : whole);
    Header();
    Parameters();
    Fixed(doc_.Bounds.Left, 0);
    Put(' ');
    Fixed(doc_.Bounds.Top, 0);
    Put(' ');
    Fixed(doc_.Bounds.Right, 0);
    Put(' ');
    Fixed(doc_.Bounds.Bottom, 0);
    Eol();
    for (const tafile::tpoint2& corner : doc_.Corners) {
        Fixed(corner.x, 2);
        Put(' ');
        Fixed(corner.y, 2);
        Put(' ');
    }
    Eol();
    Lines();
    Otdels();
    Texts();
    Uzs();
    Drobs();
    BlockDefs();
    Members(*doc_.BlockRefs);
    Line(OneLine(std::string_view(doc_.Titles[0]).substr(0, 80), W1251("заглавие")));
    if (farOut_ > 0) Warn(std::to_string(farOut_) + W1251(" стойности извън допустимото са записани на границата му"));
    if (sink_ && !out_.empty()) {
        (*sink_)(out_);
        out_.clear();
    }
    return std::move(out_);
}

} // namespace

std::string WriteForestMap(tafile& doc, std::vector<std::string>* warnings) {
    twriter writer(doc, warnings);
    return writer.Write();
}

void WriteForestMap(tafile& doc, std::vector<std::string>* warnings, const tbytesink& sink) {
    twriter writer(doc, warnings, &sink);
    (void)writer.Write();
}

} // namespace qm
