// The V3.00 writer.
#include "map/nomenclature/nomfile.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/numtext.h"

#include <cmath>

namespace qm {

namespace {

// One line of the file. Numbers are right-aligned in their widths; a number that fills its
// width gets a blank in front all the same, so that no two numbers ever run together.
class trow {
public:
    // The width is a minimum for the column, not a limit, so a value with more digits widens the
    // row rather than losing digits.
    trow& Int(int64_t value, int width) { return Number(Int64ToStrW(value, width)); }
    // The unsigned colour passes through int32_t, so one with its top bit set is written as a
    // negative number: 0xFFFFFFFF becomes -1.
    trow& Colour(uint32_t value, int width) { return Int(static_cast<int32_t>(value), width); }
    trow& Real(double value, int width, int decimals) { return Number(DoubleToStrW(value, width, decimals)); }
    trow& Blank() {
        text_ += ' ';
        return *this;
    }
    trow& Byte(uint8_t c) {
        text_ += static_cast<char>(c);
        return *this;
    }
    // The name from the given position on (the blank and the text, or the text alone).
    trow& NameFrom(const std::string& name, size_t position) {
        // The size is tested first because substr throws for a position beyond the end. A name of
        // three characters asked for from 3 adds nothing.
        if (name.size() > position) text_ += name.substr(position);
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    trow& Number(const std::string& digits) {
        // A blank goes in just where two numbers would touch: "  1" followed by 12345 in width 5
        // gives "  1 12345", while after Blank() or before a padded number nothing is added. The
        // digits must not be empty, since front() needs a character.
        if (!text_.empty() && text_.back() != ' ' && digits.front() != ' ') text_ += ' ';
        text_ += digits;
        return *this;
    }
    std::string text_;
};

// Packs two pens into one column when they differ: Pen 2 with Pen2 5 gives 5002, while 2 and 2
// give plain 2.
int32_t PenCode(const tlinetype& t) {
    return t.Pen2 != t.Pen ? t.Pen + 1000 * t.Pen2 : t.Pen;
}

// The calls run in the order of the columns, so moving one moves its column in the file. The name
// is taken from index 3 on, which leaves its first three characters out of the row.
std::string LineTypeRow(int n, const tlinetype& t) {
    trow row;
    row.Int(n, 3).Blank().Colour(t.Color, 8).Blank().Colour(t.PlotColor, 8).Int(PenCode(t), 5).Int(t.Kind, 3);
    row.Int(t.AreaFlag, 2).Real(t.Dash, 6, 2).Real(t.Interval, 6, 2).Real(t.Distance, 6, 2);
    row.Int(t.Points, 3).Int(t.Cross, 3).Real(t.Width2, 6, 2).Real(t.Width, 6, 2).Blank();
    return row.Int(t.ZemCode, 3).Blank().NameFrom(t.Name, 3).Text();
}

std::string TextTypeRow(int n, const ttexttype& t) {
    trow row;
    row.Int(n, 3).Blank().Colour(t.StyleColor, 8).Blank().Colour(t.PlotColor, 8).Blank().Int(t.Pen, 5).Blank();
    row.Real(t.Height, 6, 2).Blank().Real(t.CharWidth, 6, 2).Blank();
    // Both angles are held in radians and written in degrees with two decimals, so a slant of
    // 0.2618 comes out as 15.00.
    row.Real(t.Slant * kDegreesPerRad, 6, 2).Blank().Real(t.StyleAngle * kDegreesPerRad, 6, 2);
    row.Int(t.FontNo, 3).Blank().Real(t.Width, 6, 2).Blank();
    return row.Int(t.ZemCode, 3).Blank().NameFrom(t.Name, 3).Text();
}

std::string SignTypeRow(int n, const tuztype& t) {
    trow row;
    row.Int(n, 3).Blank().Colour(t.Color, 8).Blank().Colour(t.PlotColor, 8).Int(t.Pen, 5).Int(t.FontNo, 3);
    // Kind goes in as the character itself, not as a number: 65 appears as A. Byte() puts no
    // separator in front, hence the Blank() before it.
    row.Blank().Byte(t.Kind).Real(t.Size, 6, 2).Real(t.Width, 6, 2).Blank();
    return row.Int(t.ZemCode, 3).Blank().NameFrom(t.Name, 4).Text();
}

std::string DrobTypeRow(int n, const tdrobtype& t) {
    trow row;
    row.Int(n, 3).Blank().Colour(t.Color, 8).Blank().Colour(t.PlotColor, 8).Int(t.Pen, 5).Int(t.Kind, 3).Blank();
    row.Int(t.NumTextType, 5).Int(t.DenTextType, 5).Int(t.BarLineType, 5).Real(t.Width, 6, 2).Blank();
    return row.Int(t.ZemCode, 3).Blank().NameFrom(t.Name, 4).Text();
}

std::string FillTypeRow(int n, const tmapclass& t) {
    trow row;
    row.Int(n, 3).Blank().Colour(t.Color, 8).Blank().Colour(t.PlotColor, 8).Int(t.Pen, 5).Int(t.FillKind, 3).Blank();
    row.Real(t.Spacing, 5, 2).Real(t.HatchAngle, 5, 2).Real(t.Width, 6, 2).Blank();
    return row.Int(t.ZemCode, 3).Blank().NameFrom(t.Name, 3).Text();
}

std::string PenRow(int n, const tpenrec& pen) {
    trow row;
    return row.Int(n, 3).Blank().Real(pen.Width, 6, 2).Int(pen.Red, 4).Int(pen.Green, 4).Int(pen.Blue, 4).Text();
}

constexpr const char* Eol = "\r\n";

// The rows of the entries that differ from their defaults, each ended by CR LF.
template <typename T, typename F>
void WriteSection(std::string& out, const std::vector<T>& entries, const std::vector<T>& defaults, F rowOf) {
    for (size_t n = 0; n < entries.size(); ++n) {
        // Entry and default are compared as formatted rows, so a difference too small for the
        // printed decimals does not count: widths 0.101 and 0.1 both print as 0.10. The number in
        // the row is the index in the vector, which stays right when rows before it are left out.
        // The defaults must be at least as long as the entries.
        std::string row = rowOf(static_cast<int>(n), entries[n]);
        if (row != rowOf(static_cast<int>(n), defaults[n])) out += row + Eol;
    }
}

void Title(std::string& out, const char* utf8) {
    out += W1251(utf8);
    out += Eol;
}

} // namespace

// Builds the whole text in memory: heading, three empty lines, then title and rows for lines,
// texts, signs, fractions, fills and pens, and last the thematic part. The defaults are built
// afresh for the comparison and dropped at the end.
std::string FormatNomenclature(const tnomtables& tables, float scale, const tthematicnomwriter& thematic) {
    tnomtables defaults;
    BuildNomDefaults(defaults);
    std::string out;
    out += W1251("VUDAVAV V3.00 Номенклатура на линии, текст и условни знаци за мащаб 1:");
    out += std::to_string(static_cast<int64_t>(std::nearbyint(scale)));
    out += Eol;
    // The first operand has to be a std::string, because two character pointers cannot be added.
    out += std::string(Eol) + Eol + Eol;
    Title(out, "Номер цвят цвятПлотер Писец тип площ щрих интервал разстояние точки Напречни Дебелина име");
    WriteSection(out, tables.LineTypes, defaults.LineTypes, LineTypeRow);
    // The "-1" at the head of this title closes the section before it, as it does in the titles
    // that follow; the first title has no section to close.
    Title(out, "-1 Номер цвят цвятПлотер Писец Височина Ширина Наклон Шрифт Дебелина име");
    WriteSection(out, tables.TextTypes, defaults.TextTypes, TextTypeRow);
    Title(out, "-1 Номер цвят цвятПлотер Писец Фонт Символ Машаб Дебелина име");
    WriteSection(out, tables.UzTypes, defaults.UzTypes, SignTypeRow);
    Title(out, "-1 Номер цвят цвятПлотер Писец тип числител знаменател линия дебелина ZEM име");
    WriteSection(out, tables.DrobTypes, defaults.DrobTypes, DrobTypeRow);
    Title(out, "-1 Номер цвят цвятПлотер Писец тип числите знаменател линия дебелина ZEM име");
    WriteSection(out, tables.FillTypes, defaults.FillTypes, FillTypeRow);
    Title(out, "-1 Номер цвят цвятПлотер Писец Знак Числите Знаменател Дебелина име");
    for (int n = 0; n < PenTableCount; ++n) {
        const tpenrec& pen = tables.PenTable[n];
        // Pens are measured against a fixed black pen of 0.1 instead of the defaults table. A
        // black pen of 0.105 is left out, one of 0.12 is written.
        if (std::fabs(pen.Width - 0.1f) > 0.01f || pen.Red != 0 || pen.Green != 0 || pen.Blue != 0)
            out += PenRow(n, pen) + Eol;
    }
    Title(out, "-1 Номер цвят цвятПлотер Писец тип % наклон име");
    // The callback appends its own rows to the text, and the closing "-1" follows whether or not
    // there is a callback.
    if (thematic) thematic(out);
    out += "-1";
    out += Eol;
    return out;
}

} // namespace qm
