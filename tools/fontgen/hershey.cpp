// Reading the Hershey fonts in James Hurt's ".jhf" text layout: per glyph a five-column
// number, a three-column count of coordinate pairs, then the pairs as two characters each
// (the value is the character code minus 'R'). The first pair holds the left and right
// bounds; " R" lifts the pen. Long glyphs continue on the next lines.
#include "fontgen.h"

#include <fstream>
#include <sstream>

namespace fontgen {

namespace {

int Field(const std::string& text, size_t at, size_t width, const std::string& path) {
    int value = 0;
    bool digits = false;
    for (size_t i = at; i < at + width; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') throw Failure(path + ": bad number field near byte " + std::to_string(at));
        value = value * 10 + (c - '0');
        digits = true;
    }
    if (!digits) throw Failure(path + ": empty number field near byte " + std::to_string(at));
    return value;
}

} // namespace

std::vector<HersheyGlyph> ReadJhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot open " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::vector<HersheyGlyph> glyphs;
    size_t p = 0;
    auto skipBreaks = [&] {
        while (p < text.size() && (text[p] == '\n' || text[p] == '\r'))
            ++p;
    };
    for (skipBreaks(); p < text.size(); skipBreaks()) {
        if (text.size() - p < 8) throw Failure(path + ": truncated glyph record at byte " + std::to_string(p));
        Field(text, p, 5, path); // the glyph number is not used
        const int pairs = Field(text, p + 5, 3, path);
        p += 8;
        if (pairs < 1) throw Failure(path + ": glyph without bounds at byte " + std::to_string(p));
        std::vector<std::pair<char, char>> values;
        while (int(values.size()) < pairs) {
            skipBreaks();
            if (text.size() - p < 2) throw Failure(path + ": glyph data ends early at byte " + std::to_string(p));
            values.emplace_back(text[p], text[p + 1]);
            p += 2;
        }
        HersheyGlyph g;
        g.left = values[0].first - 'R';
        g.right = values[0].second - 'R';
        Stroke stroke;
        for (size_t i = 1; i < values.size(); ++i) {
            if (values[i].first == ' ' && values[i].second == 'R') {
                if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
                stroke.clear();
                continue;
            }
            stroke.emplace_back(values[i].first - 'R', values[i].second - 'R');
        }
        if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

FontGlyph FromHershey(const HersheyGlyph& g) {
    constexpr int kBaseline = 9;
    FontGlyph out;
    out.width = g.right - g.left;
    for (const Stroke& stroke : g.strokes) {
        for (size_t i = 0; i < stroke.size(); ++i) {
            Step s{i == 0 ? Step::Move : Step::Draw};
            s.x = stroke[i].first - g.left;
            s.y = kBaseline - stroke[i].second;
            out.steps.push_back(s);
        }
    }
    return out;
}

} // namespace fontgen
