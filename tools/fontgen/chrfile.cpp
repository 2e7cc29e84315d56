// Writing the BGI stroked-font layout: a 128-byte text header ended by Ctrl-Z and followed
// by the header size, the font name and the font data size; the 16-byte font header at
// byte 128 ('+', character count, first code, stroke offset, scan flag, origin to capital,
// baseline and descender); the stroke offsets, the widths and the stroke words.
#include "fontgen.h"

#include <cmath>

namespace fontgen {

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t((v >> 8) & 0xFF);
}

uint16_t PointWord(int x, int y, bool draw, int code) {
    if (x < -64 || x > 63 || y < -64 || y > 63)
        throw Failure("glyph " + std::to_string(code) + ": point (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") outside -64..63");
    return uint16_t((x & 0x7F) | 0x80 | ((y & 0x7F) << 8) | (draw ? 0x8000 : 0));
}

// Arc angles are stored in units of 361/256 degree: 0..255 covers 0 to 359.6 degrees.
uint8_t AngleByte(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360;
    const long b = std::lround(d * 256 / 361);
    return uint8_t(b > 255 ? 255 : b);
}

void Encode(const FontGlyph& g, int code, std::vector<uint16_t>& words) {
    for (const Step& s : g.steps) {
        switch (s.kind) {
        case Step::Move:
        case Step::Draw:
            words.push_back(PointWord(s.x, s.y, s.kind == Step::Draw, code));
            break;
        case Step::Circle:
        case Step::Arc:
            if (s.radius < 1 || s.radius > 127)
                throw Failure("glyph " + std::to_string(code) + ": radius " + std::to_string(s.radius));
            words.push_back(uint16_t(s.radius | (s.kind == Step::Arc ? 0x100 : 0)));
            if (s.kind == Step::Arc) words.push_back(uint16_t(AngleByte(s.to) | (AngleByte(s.from) << 8)));
            break;
        case Step::FillStart:
            words.push_back(0x0200);
            break;
        case Step::FillEnd:
            words.push_back(0x0300);
            break;
        }
    }
    words.push_back(0);
}

} // namespace

std::vector<uint8_t> WriteChr(const FontFile& font) {
    if (font.glyphs.empty()) throw Failure(font.name + ": no glyphs");
    if (font.name.size() != 4) throw Failure("font name must have four characters: " + font.name);
    const int first = font.glyphs.begin()->first;
    const int last = font.glyphs.rbegin()->first;
    const int count = last - first + 1;

    // Codes without a glyph between the first and the last share one empty glyph.
    std::vector<uint16_t> words{0};
    std::vector<int> offsets(size_t(count), 0);
    std::vector<uint8_t> widths(size_t(count), 0);
    for (const auto& [code, glyph] : font.glyphs) {
        if (glyph.width < 0 || glyph.width > 254)
            throw Failure("glyph " + std::to_string(code) + ": width " + std::to_string(glyph.width));
        offsets[size_t(code - first)] = int(words.size() * 2);
        widths[size_t(code - first)] = uint8_t(glyph.width);
        Encode(glyph, code, words);
    }
    const size_t strokeBytes = words.size() * 2;
    const size_t dataSize = 16 + 3 * size_t(count) + strokeBytes;
    if (dataSize > 0xFFFF) throw Failure(font.name + ": " + std::to_string(dataSize) + " bytes of font data");

    std::vector<uint8_t> out(144 + 3 * size_t(count) + strokeBytes, 0);
    std::string text = "PK\x08\x08" + font.description + "\r\n";
    if (text.size() > 110) text.resize(110);
    std::copy(text.begin(), text.end(), out.begin());
    size_t at = text.size();
    out[at++] = 26;
    Put16(out, at, 128);
    at += 2;
    std::copy(font.name.begin(), font.name.end(), out.begin() + long(at));
    at += 4;
    Put16(out, at, int(dataSize));
    at += 2;
    out[at++] = 1; // format version 1.0, readable by readers of 1.0
    out[at++] = 0;
    out[at++] = 1;
    out[at++] = 0;

    out[128] = '+';
    Put16(out, 129, count);
    out[132] = uint8_t(first);
    Put16(out, 133, 16 + 3 * count);
    out[135] = 0;
    out[136] = uint8_t(int8_t(font.capHeight));
    out[137] = uint8_t(int8_t(font.baseline));
    out[138] = uint8_t(int8_t(font.descender));
    for (int i = 0; i < count; ++i) {
        Put16(out, 144 + 2 * size_t(i), offsets[size_t(i)]);
        out[144 + 2 * size_t(count) + size_t(i)] = widths[size_t(i)];
    }
    const size_t strokes = 144 + 3 * size_t(count);
    for (size_t i = 0; i < words.size(); ++i)
        Put16(out, strokes + 2 * i, words[i]);
    return out;
}

} // namespace fontgen
