// qm_nomgen <source> <output>: turns the readable source of the nomenclature (UTF-8) into
// the V3.00 nomenclature file (Windows-1251, CR LF, fixed widths).
//
// The source has the rows of the file's sections in free-form columns, in the order line,
// text, sign, fraction and fill types; a line whose first field is -1 ends a section (the
// rest of that line is a title). A line whose first non-blank character is '#' is a
// comment, and a field "#RRGGBB" is a colour given as red, green and blue. Entries left out
// keep their defaults. The rows are read by the program's own reader, so the source follows
// the file's column order exactly.
#include "core/codepage.h"
#include "core/numtext.h"
#include "core/replacefile.h"
#include "map/nomenclature/nomfile.h"
#include "map/nomenclature/nomfilerow.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qm;

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "#RRGGBB" fields become the colour value 0x00BBGGRR in decimal.
std::string ReplaceColours(const std::string& line) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        const bool fieldStart = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        const bool fieldEnd =
            i + 7 == line.size() || (i + 7 < line.size() && (line[i + 7] == ' ' || line[i + 7] == '\t'));
        bool colour = fieldStart && fieldEnd && line[i] == '#';
        for (size_t k = 1; colour && k < 7; ++k)
            colour = IsHex(line[i + k]);
        if (!colour) {
            out += line[i++];
            continue;
        }
        const unsigned long rgb = std::stoul(line.substr(i + 1, 6), nullptr, 16);
        const unsigned long bgr = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        out += std::to_string(bgr);
        i += 7;
    }
    return out;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "qm_nomgen: %s\n", message.c_str());
    return 1;
}

struct tsourceline {
    int number; // line number in the source
    std::string text;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: qm_nomgen <source> <output>");
    const std::string sourceName = argv[1];
    std::ifstream in(sourceName, std::ios::binary);
    if (!in) return Fail("cannot read " + sourceName);
    const std::string source{std::istreambuf_iterator<char>(in), {}};

    // The rows of the five sections, comments dropped, colours replaced, in Windows-1251.
    std::vector<std::vector<tsourceline>> sections(1);
    std::vector<std::set<int64_t>> seen(1);
    tnomlines lines(source);
    std::string_view raw;
    while (lines.Next(raw)) {
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string_view::npos || raw[first] == '#') continue;
        const std::string line = Utf8ToWin1251(ReplaceColours(std::string(raw)));
        int64_t number = 0;
        if (!tnomrow(line).PeekInt(number))
            return Fail(sourceName + ":" + std::to_string(lines.Number()) + ": a row begins with its number");
        if (number == -1) {
            sections.emplace_back();
            seen.emplace_back();
            continue;
        }
        if (!seen.back().insert(number).second)
            return Fail(sourceName + ":" + std::to_string(lines.Number()) + ": number " + std::to_string(number) +
                        " given twice in its section");
        sections.back().push_back({lines.Number(), line});
    }
    if (sections.size() != 5 && !(sections.size() == 6 && sections[5].empty()))
        return Fail(sourceName + ": expected five sections (line, text, sign, fraction and fill types)");

    tnomtables tables;
    BuildNomDefaults(tables);
    // Every row through the file reader, one at a time so that a fault is reported with its
    // source line. The reader passes over rows it does not take (numbers out of range, fill
    // rows it cannot read); here they are faults.
    constexpr int counts[5] = {LineTypeCount, TextTypeCount, UzTypeCount, DrobTypeCount, FillTypeCount};
    for (size_t s = 0; s < 5; ++s) {
        for (const tsourceline& row : sections[s]) {
            const std::string where = sourceName + ":" + std::to_string(row.number) + ": ";
            int64_t n = 0;
            (void)tnomrow(row.text).PeekInt(n);
            if (n < 0 || n >= counts[s]) return Fail(where + "type number out of range");
            std::string text = "VUDAVAV V3.00\r\n\r\n\r\n\r\n\r\n";
            for (size_t k = 0; k < s; ++k)
                text += "-1\r\n";
            text += row.text + "\r\n";
            if (s == 4) tables.FillTypes[n].Name.clear();
            const Status parsed = ParseNomenclatureV3(text, tables, sourceName);
            if (!parsed.ok()) return Fail(where + Win1251ToUtf8(parsed.message()));
            if (s == 4 && tables.FillTypes[n].Name.empty()) return Fail(where + "the fill row cannot be read");
        }
    }

    if (const Status written = WriteFileReplacing(argv[2], FormatNomenclature(tables, 10000)); !written.ok())
        return Fail(std::string("cannot write ") + argv[2] + ": " + Win1251ToUtf8(written.message()));
    return 0;
}
