// The reader of nomenclature files before V3.00 ("V1.00", "V2.xx"): names in MIK, classic
// colour numbers 0..15, and pens that give the thickness and the plotter colour.
#include "map/nomenclature/nomfile.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "map/nomenclature/nomfilerow.h"

#include <cmath>

namespace qm {

namespace {

struct toldformat {
    bool v2 = false;   // the first line contains "V2."
    bool v201 = false; // the first line contains "V2.01"
};

// A pen number of a type; numbers the pen table lacks become pen 0.
int32_t PenNumber(int64_t n) {
    return n >= 0 && n < PenTableCount ? static_cast<int32_t>(n) : 0;
}

// True when the first field of the line is the number -1 (the end of a section).
bool EndsSection(std::string_view line) {
    int64_t number = 0;
    return tnomrow(line).PeekInt(number) && number == -1;
}

void ReadLineType(tnomrow& row, const toldformat& format, tlinetype& t) {
    t.Color = row.Colour("цвят");
    t.Kind = static_cast<uint8_t>(row.Int("тип", 0, 255));
    t.AreaFlag = row.Int32("площ") != 0 ? 1 : 0;
    t.Dash = row.Single("щрих");
    t.Interval = row.Single("интервал");
    if (t.Kind == 5) {
        t.Points = row.Int32("точки");
        t.Cross = row.Int32("Напречни");
        t.Cross = row.Int32("Напречни");
    } else {
        t.Distance = row.Single("разстояние");
        t.Points = row.Int32("точки");
        if (t.Kind == 0 || t.Kind > 11) {
            t.Size4 = row.Single("Напречни");
            t.Cross = static_cast<int32_t>(std::nearbyint(std::fmax(std::fmin(t.Size4, 1e9f), -1e9f)));
        } else {
            t.Cross = row.Int32("Напречни");
        }
    }
    if (format.v2) {
        const int64_t code = row.Int32("Писец");
        t.Pen = PenNumber(code % 1000);
        const int64_t second = code >= 1000 ? code / 1000 : t.Pen;
        t.Pen2 = static_cast<uint8_t>(second <= 255 ? second : 0);
    }
    if (format.v201) t.ZemCode = row.Int32("ZEM");
}

// Text, sign and fraction lines end with a second pen in V2 files, which replaces the
// first, and then, in V2.01 files, the ZEM code (not for fractions).
void ReadTail(tnomrow& row, const toldformat& format, tnomtype& t, bool zem) {
    if (format.v2) t.Pen = PenNumber(row.Int32("Писец"));
    if (zem && format.v201) t.ZemCode = row.Int32("ZEM");
}

void ReadTextType(tnomrow& row, const toldformat& format, int n, ttexttype& t) {
    t.Color = row.Colour("цвят");
    t.Pen = PenNumber(row.Int32("Писец"));
    t.Height = row.Single("Височина");
    t.CharWidth = row.Single("Ширина");
    t.Slant = static_cast<float>(row.Real("Наклон") * kRadPerDegree);
    t.StyleAngle = static_cast<float>(row.Real("Наклон") * kRadPerDegree);
    t.FontNo = static_cast<uint8_t>(row.Int("Шрифт", 0, 255));
    ReadTail(row, format, t, true);
    t.Name = OemToAnsiStr(IntToStrW(n, 2) + Left(row.Rest(), 40));
}

void ReadSignType(tnomrow& row, const toldformat& format, int n, tuztype& t) {
    t.Color = row.Colour("цвят");
    t.Pen = PenNumber(row.Int32("Писец"));
    t.FontNo = row.Int32("Фонт");
    row.Byte("Символ");
    t.Kind = row.Byte("Символ");
    t.Size = row.Single("Машаб");
    ReadTail(row, format, t, true);
    t.Name = OemToAnsiStr(Left(IntToStrW(n, 3) + std::string(row.Rest()), 40));
}

void ReadDrobType(tnomrow& row, const toldformat& format, int n, tdrobtype& t) {
    t.Color = row.Colour("цвят");
    t.Pen = PenNumber(row.Int32("Писец"));
    t.Kind = static_cast<uint8_t>(row.Int("тип", 0, 255));
    t.NumTextType = static_cast<uint8_t>(row.Int("числител", 0, TextTypeCount - 1));
    t.DenTextType = static_cast<uint8_t>(row.Int("знаменател", 0, TextTypeCount - 1));
    t.BarLineType = static_cast<uint8_t>(row.Int("линия", 0, LineTypeCount - 1));
    ReadTail(row, format, t, false);
    t.Name = OemToAnsiStr(IntToStrW(n, 3) + Left(row.Rest(), 40));
}

void ReadPen(tnomrow& row, tpenrec& pen) {
    pen.Width = row.Single("Дебелина");
    pen.Red = static_cast<uint8_t>(row.Int("червено", 0, 255));
    pen.Green = static_cast<uint8_t>(row.Int("зелено", 0, 255));
    pen.Blue = static_cast<uint8_t>(row.Int("синьо", 0, 255));
}

// Thickness, plotter colour and screen colour of an entry from its pen.
void CompleteFromPen(const tnomtables& tables, tnomtype& t) {
    const tpenrec& pen = tables.PenTable[PenNumber(t.Pen)];
    t.Width = pen.Width;
    t.PlotColor = pen.Red | pen.Green << 8 | uint32_t(pen.Blue) << 16;
    t.Color = ColorFromIndex(t.Color);
}

void CompleteFromPens(tnomtables& tables) {
    for (tlinetype& t : tables.LineTypes) {
        CompleteFromPen(tables, t);
        t.Width2 = tables.PenTable[PenNumber(t.Pen2)].Width;
    }
    for (ttexttype& t : tables.TextTypes) {
        CompleteFromPen(tables, t);
        t.StyleColor = t.Color;
    }
    for (tuztype& t : tables.UzTypes)
        CompleteFromPen(tables, t);
    for (tdrobtype& t : tables.DrobTypes)
        CompleteFromPen(tables, t);
    for (tmapclass& t : tables.FillTypes)
        CompleteFromPen(tables, t);
    // The survey-point kinds are not part of these files and keep their own colours.
    for (tnomtype& t : tables.PhotoTypes)
        CompleteFromPen(tables, t);
}

Status Truncated(const std::string& fileName, int line) {
    return NomDamaged(fileName, line, W1251("файлът свършва преди края на раздел"));
}

} // namespace

Status ParseNomenclatureOld(std::string_view bytes, tnomtables& tables, const std::string& fileName) {
    tnomlines lines(bytes);
    std::string_view line;
    if (!lines.Next(line)) return Truncated(fileName, 1);
    toldformat format;
    format.v2 = line.find("V2.") != std::string_view::npos;
    format.v201 = line.find("V2.01") != std::string_view::npos;
    for (int i = 2; i <= 5; ++i)
        if (!lines.Next(line)) return Truncated(fileName, lines.Number() + 1);

    // Line types: a name line, then a line of numbers; the section ends at a line whose
    // first number is -1.
    for (;;) {
        std::string_view nameLine;
        if (!lines.Next(nameLine)) return Truncated(fileName, lines.Number() + 1);
        if (EndsSection(nameLine)) break;
        if (!lines.Next(line)) return Truncated(fileName, lines.Number() + 1);
        tnomrow row(line);
        const int64_t number = row.Int32("Номер");
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
        if (number == -1) break;
        if (number < 0 || number >= LineTypeCount) continue;
        const int n = static_cast<int>(number);
        tlinetype& t = tables.LineTypes[n];
        ReadLineType(row, format, t);
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
        t.Name = OemToAnsiStr(IntToStrW(n, 3) + " " + Left(nameLine, 42));
    }

    // Text, sign and fraction types and pens, one line each.
    constexpr int low[4] = {0, 0, 0, 1};
    constexpr int high[4] = {TextTypeCount - 1, UzTypeCount - 1, DrobTypeCount - 1, PenTableCount - 1};
    for (int section = 0; section < 4;) {
        if (!lines.Next(line)) return Truncated(fileName, lines.Number() + 1);
        tnomrow row(line);
        const int64_t number = row.Int32("Номер");
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
        if (number == -1) {
            ++section;
            continue;
        }
        if (number < low[section] || number > high[section]) continue;
        const int n = static_cast<int>(number);
        switch (section) {
        case 0:
            ReadTextType(row, format, n, tables.TextTypes[n]);
            break;
        case 1:
            ReadSignType(row, format, n, tables.UzTypes[n]);
            break;
        case 2:
            ReadDrobType(row, format, n, tables.DrobTypes[n]);
            break;
        default:
            ReadPen(row, tables.PenTable[n]);
            break;
        }
        if (row.Failed()) return NomDamaged(fileName, lines.Number(), row.Problem());
    }
    CompleteFromPens(tables);
    return {};
}

} // namespace qm
