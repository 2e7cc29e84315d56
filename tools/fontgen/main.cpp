// qm_fontgen --hershey <folder of .jhf files> --data <data/fonts> --out <folder>
//
// Writes the four text fonts and the eight symbol fonts of the program folder:
//   fon1  sans:        Latin "futural" (Hershey simplex), Cyrillic drawn in data/fonts/cyrillic-simplex.txt
//   fon2  roman:       Latin "timesr" (Hershey complex), Cyrillic from "cyrillic" (Hershey complex)
//   fon3  italic:      Latin "timesi", the complex Cyrillic slanted to match
//   fon4  sans bold:   Latin "futuram" (Hershey duplex), the drawn Cyrillic doubled
//   sym1..sym8         the symbol sources data/fonts/sym1.txt .. sym8.txt
// Cyrillic letters go to their codes in the MIK code page (А..Я 0x80..0x9F, а..я
// 0xA0..0xBF, № 0xD5).
#include "fontgen.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace fontgen;

namespace {

constexpr int kNumero = 0xD5; // "№" in MIK

// The complex Cyrillic of "cyrillic.jhf" sits on ASCII positions; these are the positions of
// MIK 0x80..0xBF (А..Я, а..я). Its Й lacks the breve, so Й comes from "cyrilc_1.jhf";
// its small э is the capital, so э is made from the roman c.
constexpr std::array<char, 64> kComplexCyrillic = {
    'A', 'B', 'V', 'G', 'D', '[', 'H', 'Z', 'I', 0,   'K', 'L', 'M', 'N', 'O', 'P',  //
    'R', 'S', 'T', 'Y', 'F', 'X', '`', 'J', 'Q', 'W', ']', '$', '_', 'C', 'U', '^',  //
    'a', 'b', 'v', 'g', 'd', '{', 'h', 'z', 'i', 'e', 'k', 'l', 'm', 'n', 'o', 'p',  //
    'r', 's', 't', 'y', 'f', 'x', '%', 'j', 'q', 'w', '|', '&', '~', 0,   'u', '}'}; //
constexpr int kUpperShortI = 0x89;
constexpr int kSmallE = 0xBD;
constexpr char kUpperShortIInCyrilc1 = 'J';

// Text glyphs of one face by code, in Hershey coordinates.
using Face = std::map<int, HersheyGlyph>;

Face LatinFace(const std::vector<HersheyGlyph>& jhf) {
    Face face;
    for (size_t i = 0; i < jhf.size() && 32 + i <= 126; ++i)
        face[int(32 + i)] = jhf[i];
    return face;
}

const HersheyGlyph& At(const std::vector<HersheyGlyph>& jhf, char ascii, const std::string& what) {
    const size_t i = size_t(static_cast<unsigned char>(ascii) - 32);
    if (i >= jhf.size()) throw Failure(what + " has no glyph at '" + std::string(1, ascii) + "'");
    return jhf[i];
}

// The small э: the complex face has none (its place holds the capital), so it is the
// roman small c turned round, with a bar.
HersheyGlyph SmallE(const HersheyGlyph& c) {
    HersheyGlyph out;
    out.left = -c.right;
    out.right = -c.left;
    for (Stroke s : c.strokes) {
        for (auto& point : s)
            point.first = -point.first;
        out.strokes.push_back(std::move(s));
    }
    out.strokes.push_back({{-3, 2}, {6, 2}});
    return out;
}

// romanSmallC: the small c of the roman face that goes with the complex Cyrillic.
void AddComplexCyrillic(Face& face, const std::vector<HersheyGlyph>& cyrillic, const std::vector<HersheyGlyph>& cyrilc1,
                        const HersheyGlyph& romanSmallC) {
    for (int i = 0; i < 64; ++i)
        if (kComplexCyrillic[size_t(i)]) face[0x80 + i] = At(cyrillic, kComplexCyrillic[size_t(i)], "cyrillic.jhf");
    face[kUpperShortI] = At(cyrilc1, kUpperShortIInCyrilc1, "cyrilc_1.jhf");
    face[kSmallE] = SmallE(romanSmallC);
}

// Every stroke again one unit to the right (upright strokes) or one unit lower (flat
// ones), as the Hershey duplex faces are drawn.
HersheyGlyph Doubled(const HersheyGlyph& g) {
    HersheyGlyph out = g;
    out.right += 1;
    for (const Stroke& s : g.strokes) {
        int xmin = s[0].first, xmax = xmin, ymin = s[0].second, ymax = ymin;
        for (const auto& [x, y] : s) {
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
        const bool upright = ymax - ymin >= xmax - xmin;
        Stroke copy = s;
        for (auto& [x, y] : copy)
            (upright ? x : y) += 1;
        out.strokes.push_back(std::move(copy));
    }
    return out;
}

void AddDrawnCyrillic(Face& face, const GlyphSource& src, bool doubled) {
    const Face latin = face;
    for (const auto& [code, latinCode] : src.same) {
        const auto it = latin.find(latinCode);
        if (it == latin.end())
            throw Failure("no Latin glyph " + std::to_string(latinCode) + " for " + std::to_string(code));
        face[code] = it->second;
    }
    for (const auto& [code, glyph] : src.hershey)
        face[code] = doubled ? Doubled(glyph) : glyph;
}

// Leans the glyph like the Hershey italic faces: x grows by `slant` per unit of height
// above the baseline (y 9).
HersheyGlyph Slanted(const HersheyGlyph& g, double slant) {
    HersheyGlyph out = g;
    for (Stroke& s : out.strokes)
        for (auto& [x, y] : s)
            x = int(std::lround(x + slant * (9 - y)));
    return out;
}

// "№": the face's N followed by a raised small o over a bar.
HersheyGlyph Numero(const Face& face) {
    const HersheyGlyph& n = face.at('N');
    const HersheyGlyph& o = face.at('o');
    HersheyGlyph out = n;
    const double x0 = n.right - 1, half = 0.5;
    auto ox = [&](int x) { return int(std::lround(x0 + (x - o.left) * half)); };
    auto oy = [&](int y) { return int(std::lround(-12 + (y + 5) * half)); };
    for (const Stroke& s : o.strokes) {
        Stroke copy;
        for (const auto& [x, y] : s)
            copy.emplace_back(ox(x), oy(y));
        out.strokes.push_back(std::move(copy));
    }
    out.strokes.push_back({{ox(o.left + 2), -2}, {ox(o.right - 2), -2}});
    out.right = ox(o.right) + 1;
    return out;
}

FontFile TextFont(const std::string& name, const std::string& description, const Face& face) {
    FontFile font;
    font.name = name;
    font.description = description;
    for (const auto& [code, glyph] : face)
        font.glyphs[code] = FromHershey(glyph);
    return font;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) throw Failure("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, path);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path hershey, data, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--hershey")
            hershey = argv[i + 1];
        else if (key == "--data")
            data = argv[i + 1];
        else if (key == "--out")
            out = argv[i + 1];
    }
    if (hershey.empty() || data.empty() || out.empty()) {
        std::cerr << "usage: qm_fontgen --hershey <folder> --data <folder> --out <folder>\n";
        return 2;
    }
    try {
        auto jhf = [&](const char* file) { return ReadJhf((hershey / file).string()); };
        const std::vector<HersheyGlyph> cyrillic = jhf("cyrillic.jhf");
        const std::vector<HersheyGlyph> cyrilc1 = jhf("cyrilc_1.jhf");
        const GlyphSource drawn = ReadGlyphSource((data / "cyrillic-simplex.txt").string());

        Face sans = LatinFace(jhf("futural.jhf"));
        AddDrawnCyrillic(sans, drawn, false);
        Face roman = LatinFace(jhf("timesr.jhf"));
        const HersheyGlyph romanSmallC = roman.at('c');
        AddComplexCyrillic(roman, cyrillic, cyrilc1, romanSmallC);
        Face italic = LatinFace(jhf("timesi.jhf"));
        {
            Face upright;
            AddComplexCyrillic(upright, cyrillic, cyrilc1, romanSmallC);
            for (const auto& [code, glyph] : upright)
                italic[code] = Slanted(glyph, 2.0 / 7);
        }
        Face bold = LatinFace(jhf("futuram.jhf"));
        AddDrawnCyrillic(bold, drawn, true);

        const std::array<std::pair<const char*, Face*>, 4> faces = {
            {{"SANS", &sans}, {"ROMN", &roman}, {"ITAL", &italic}, {"BOLD", &bold}}};
        const std::array<const char*, 4> descriptions = {
            "Quillmarsh fon1: sans, from the Hershey simplex strokes",
            "Quillmarsh fon2: roman, from the Hershey complex strokes",
            "Quillmarsh fon3: italic, from the Hershey complex italic strokes",
            "Quillmarsh fon4: sans bold, from the Hershey duplex strokes"};
        for (size_t i = 0; i < faces.size(); ++i) {
            Face& face = *faces[i].second;
            face[kNumero] = Numero(face);
            Write(out / ("fon" + std::to_string(i + 1) + ".chr"),
                  WriteChr(TextFont(faces[i].first, descriptions[i], face)));
        }

        for (int n = 1; n <= 8; ++n) {
            const std::string file = "sym" + std::to_string(n) + ".txt";
            const GlyphSource src = ReadGlyphSource((data / file).string());
            if (src.symbols.empty()) throw Failure(file + ": not a symbol source");
            FontFile font;
            font.name = src.name;
            font.description = "Quillmarsh sym" + std::to_string(n) + ": " + src.description;
            font.capHeight = 10;
            font.baseline = 0;
            font.descender = -10;
            font.glyphs = src.symbols;
            Write(out / ("sym" + std::to_string(n) + ".chr"), WriteChr(font));
        }
    } catch (const std::exception& e) {
        std::cerr << "qm_fontgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
