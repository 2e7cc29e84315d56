// The glyph source language of data/fonts (described in data/fonts/README.md).
#include "fontgen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace fontgen {

namespace {

// Turns a glyph source text into a GlyphSource, one command per line. ReadGlyphSource splits each
// line at blanks and carries the file kind and the current glyph from line to line, so a header
// must come first and a glyph line before its strokes. Parser converts the words to numbers, codes
// and points and stops the reading with a Failure that names path and line. Symbol shapes become
// pen steps at once through Path, FilledPolygon and RegularPolygon; Hershey paths stay plain
// points in their own grid.
struct Parser {
    std::string path;
    int lineNo = 0;

    [[noreturn]] void Fail(const std::string& what) const {
        throw Failure(path + ":" + std::to_string(lineNo) + ": " + what);
    }

    int Int(const std::string& token, int base = 10) const {
        try {
            size_t used = 0;
            const int v = std::stoi(token, &used, base);
            // std::stoi stops at the first odd character, so "12x" yields 12 with used == 2;
            // comparing the lengths rejects it. This Failure is a runtime_error and passes the
            // catch below, which takes only what stoi throws for no number or an overflow.
            if (used != token.size()) Fail("not a whole number: " + token);
            return v;
        } catch (const std::logic_error&) {
            Fail("not a whole number: " + token);
        }
    }

    // Accepts 'A', 0x41 or 65 for the same code. A blank has to be given as a number, because the
    // line is split at blanks before the quotes are seen.
    int Code(const std::string& token) const {
        int code;
        if (token.size() == 3 && token.front() == '\'' && token.back() == '\'')
            code = static_cast<unsigned char>(token[1]);
        else if (token.rfind("0x", 0) == 0 || token.rfind("0X", 0) == 0)
            code = Int(token.substr(2), 16);
        else
            code = Int(token);
        if (code < 1 || code > 255) Fail("character code outside 1..255: " + token);
        return code;
    }

    Stroke Points(const std::vector<std::string>& t, size_t from, size_t atLeast) const {
        // Callers pass from = 1 and t holds at least the command word, so the unsigned subtraction
        // cannot wrap.
        if ((t.size() - from) % 2 != 0) Fail("coordinates come in pairs");
        Stroke points;
        for (size_t i = from; i + 1 < t.size(); i += 2)
            points.emplace_back(Int(t[i]), Int(t[i + 1]));
        if (points.size() < atLeast) Fail("at least " + std::to_string(atLeast) + " points wanted");
        return points;
    }
};

// The first point moves the pen and the others draw; closing adds a stroke back to the start, so
// points must not be empty when closed is set.
void Path(FontGlyph& g, const Stroke& points, bool closed) {
    for (size_t i = 0; i < points.size(); ++i)
        g.steps.push_back({i == 0 ? Step::Move : Step::Draw, points[i].first, points[i].second});
    if (closed) g.steps.push_back({Step::Draw, points[0].first, points[0].second});
}

// The outline, then horizontal strokes one font unit apart across the inside.
void FilledPolygon(FontGlyph& g, const Stroke& points) {
    g.steps.push_back({Step::FillStart});
    Path(g, points, true);
    int ymin = points[0].second, ymax = ymin;
    for (const auto& p : points) {
        ymin = std::min(ymin, p.second);
        ymax = std::max(ymax, p.second);
    }
    // The lowest and highest rows are left to the outline.
    for (int y = ymin + 1; y < ymax; ++y) {
        std::vector<double> xs;
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [x0, y0] = points[i];
            const auto [x1, y1] = points[(i + 1) % points.size()];
            // Each edge counts its lower end but not its upper one, so a corner between two rising
            // edges is met once and the crossings stay even. Flat edges never match, which also
            // keeps the division from a zero divisor.
            if ((y0 <= y && y < y1) || (y1 <= y && y < y0)) xs.push_back(x0 + double(y - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit, so a concave shape gets several strokes in a
        // row. Rounding inwards keeps them within the outline: crossings at 2.5 and 7.5 give a
        // stroke from 3 to 7, and a span of a single point is dropped.
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int a = int(std::ceil(xs[i])), b = int(std::floor(xs[i + 1]));
            if (a < b) Path(g, {{a, y}, {b, y}}, false);
        }
    }
    g.steps.push_back({Step::FillEnd});
}

// Corners run counter-clockwise from the angle rotation, rounded to whole units: radius 10, n 4
// and rotation 90 give (0, 10), (-10, 0), (0, -10), (10, 0) about the centre. A positive
// innerRadius doubles the corners and puts every second one on the inner circle, making a star.
Stroke RegularPolygon(int cx, int cy, int r, int n, double rotation, int innerRadius = 0) {
    Stroke points;
    const int corners = innerRadius > 0 ? 2 * n : n;
    for (int i = 0; i < corners; ++i) {
        const double t = (rotation + 360.0 * i / corners) * std::numbers::pi / 180;
        const int radius = (innerRadius > 0 && i % 2 == 1) ? innerRadius : r;
        points.emplace_back(cx + int(std::lround(radius * std::cos(t))), cy + int(std::lround(radius * std::sin(t))));
    }
    return points;
}

} // namespace

GlyphSource ReadGlyphSource(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Failure("cannot open " + path);
    Parser p{path};
    GlyphSource src;
    enum { None, Symbols, Hershey } kind = None;
    // Both pointers refer into the maps of src; std::map leaves its elements in place when others
    // are added, so they stay valid.
    FontGlyph* symbol = nullptr;
    HersheyGlyph* drawn = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        ++p.lineNo;
        // A comment starts with '#' at the start of a line or after a blank ('#' as a quoted
        // character code is no comment).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string w; words >> w;)
            t.push_back(w);
        if (t.empty()) continue;
        const std::string& cmd = t[0];
        // Joins the words from index from with single blanks, so runs of blanks in a description
        // shrink to one.
        auto rest = [&](size_t from) {
            std::string s;
            for (size_t i = from; i < t.size(); ++i)
                s += (s.empty() ? "" : " ") + t[i];
            return s;
        };

        if (cmd == "font") {
            if (t.size() < 2 || t[1].size() != 4) p.Fail("font wants a four-character name");
            kind = Symbols;
            src.name = t[1];
            src.description = rest(2);
        } else if (cmd == "hershey") {
            kind = Hershey;
            src.description = rest(1);
        } else if (kind == None) {
            p.Fail("the file starts with \"font\" or \"hershey\"");
        } else if (cmd == "glyph" && kind == Symbols) {
            if (t.size() < 3) p.Fail("glyph <code> <width>");
            const int code = p.Code(t[1]);
            // Looked up before operator[], which would itself create the entry.
            if (src.symbols.count(code)) p.Fail("glyph " + t[1] + " given twice");
            symbol = &src.symbols[code];
            symbol->width = p.Int(t[2]);
        } else if (cmd == "glyph") {
            if (t.size() < 4) p.Fail("glyph <code> <left> <right>");
            const int code = p.Code(t[1]);
            if (src.hershey.count(code) || src.same.count(code)) p.Fail("glyph " + t[1] + " given twice");
            drawn = &src.hershey[code];
            drawn->left = p.Int(t[2]);
            drawn->right = p.Int(t[3]);
        } else if (cmd == "same" && kind == Hershey) {
            if (t.size() < 3 || t[2].size() != 1) p.Fail("same <code> <one Latin character>");
            const int code = p.Code(t[1]);
            if (src.hershey.count(code) || src.same.count(code)) p.Fail("glyph " + t[1] + " given twice");
            src.same[code] = static_cast<unsigned char>(t[2][0]);
            // A path line after "same" must fail instead of adding to the glyph drawn before it.
            drawn = nullptr;
        } else if (kind == Hershey) {
            if (cmd != "path") p.Fail("a drawn text glyph has only path lines");
            if (!drawn) p.Fail("path outside a glyph");
            drawn->strokes.push_back(p.Points(t, 1, 2));
        } else {
            if (!symbol) p.Fail(cmd + " outside a glyph");
            FontGlyph& g = *symbol;
            if (cmd == "path") {
                Path(g, p.Points(t, 1, 2), false);
            } else if (cmd == "closed") {
                Path(g, p.Points(t, 1, 3), true);
            } else if (cmd == "poly") {
                FilledPolygon(g, p.Points(t, 1, 3));
            } else if (cmd == "rect" || cmd == "box") {
                if (t.size() != 5) p.Fail(cmd + " <x1> <y1> <x2> <y2>");
                const int x1 = p.Int(t[1]), y1 = p.Int(t[2]), x2 = p.Int(t[3]), y2 = p.Int(t[4]);
                // Opposite corners may come in either order, since FilledPolygon finds the lowest
                // and highest y itself.
                const Stroke corners = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
                if (cmd == "rect")
                    Path(g, corners, true);
                else
                    FilledPolygon(g, corners);
            } else if (cmd == "circle" || cmd == "disc") {
                if (t.size() != 4) p.Fail(cmd + " <cx> <cy> <r>");
                const int cx = p.Int(t[1]), cy = p.Int(t[2]), r = p.Int(t[3]);
                if (r < 1 || r > 127) p.Fail("radius outside 1..127");
                if (cmd == "disc") g.steps.push_back({Step::FillStart});
                // A disc is a nest of circles, radius 3 giving 3, 2 and 1; a plain circle runs the
                // loop once.
                for (int radius = r; radius >= (cmd == "disc" ? 1 : r); --radius) {
                    // WriteChr stores only the radius of a circle, so the centre reaches the font
                    // through this Move. The arc below needs its Move for the same reason.
                    g.steps.push_back({Step::Move, cx, cy});
                    g.steps.push_back({Step::Circle, cx, cy, radius});
                }
                if (cmd == "disc") g.steps.push_back({Step::FillEnd});
            } else if (cmd == "arc") {
                if (t.size() != 6) p.Fail("arc <cx> <cy> <r> <from> <to>");
                Step s{Step::Arc, p.Int(t[1]), p.Int(t[2]), p.Int(t[3])};
                if (s.radius < 1 || s.radius > 127) p.Fail("radius outside 1..127");
                s.from = p.Int(t[4]);
                s.to = p.Int(t[5]);
                g.steps.push_back({Step::Move, s.x, s.y});
                g.steps.push_back(s);
            } else if (cmd == "ngon" || cmd == "fillngon" || cmd == "star" || cmd == "fillstar") {
                const bool star = cmd.find("star") != std::string::npos;
                // Words expected without the rotation, command included, so the corner count is
                // the last of them and a rotation would stand at t[args].
                const size_t args = star ? 6 : 5;
                if (t.size() != args && t.size() != args + 1)
                    p.Fail(cmd + (star ? " <cx> <cy> <r> <inner r> <n> [rotation]" : " <cx> <cy> <r> <n> [rotation]"));
                const int n = p.Int(t[args - 1]);
                if (n < 3 || n > 32) p.Fail("corner count outside 3..32");
                // 90 degrees puts the first corner straight above the centre.
                const double rotation = t.size() > args ? p.Int(t[args]) : 90;
                const Stroke points =
                    RegularPolygon(p.Int(t[1]), p.Int(t[2]), p.Int(t[3]), n, rotation, star ? p.Int(t[4]) : 0);
                if (cmd.rfind("fill", 0) == 0)
                    FilledPolygon(g, points);
                else
                    Path(g, points, true);
            } else {
                p.Fail("unknown command " + cmd);
            }
        }
    }
    // Reached when the file holds nothing but blank lines and comments; no single line is to
    // blame, so none is named.
    if (kind == None) throw Failure(path + ": empty glyph source");
    return src;
}

} // namespace fontgen
