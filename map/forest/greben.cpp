#include "map/forest/greben.h"

#include "core/undo.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/forest/docgridsink.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace qm {

namespace {

tsinglepoint TickTip(tsinglepoint base, double ux, double uy, float height, float slopeDegrees) {
    const double a = slopeDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {static_cast<float>(base.x + c * height * ux + s * height * uy),
            static_cast<float>(base.y - s * height * ux + c * height * uy)};
}

double Length(tsinglepoint a, tsinglepoint b) {
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The most ticks a comb may have; distances that would need more (a slip of the decimal
// point) make no comb instead of filling the memory, or never ending when a distance is
// too small to move on from the distance already run.
constexpr size_t kMaxGrebenTicks = 100000;

} // namespace

std::vector<tgrebentick> GrebenTicks(const tline& line, const tgrebenparams& p) {
    std::vector<tgrebentick> ticks;
    if (line.PointCount() < 2) return ticks;
    // A comb of no step would never leave its first point.
    if (!(p.D1 > 0) || !(p.D2 > 0)) return ticks;
    double next = 0; // distance from the start of the current segment to the next tick
    for (int32_t i = line.First; i < line.Last; ++i) {
        const tsinglepoint a = line.Vertex(i), b = line.Vertex(i + 1);
        const double length = Length(a, b);
        if (length == 0) continue;
        const double ux = (double(b.x) - a.x) / length, uy = (double(b.y) - a.y) / length;
        while (next <= length) {
            if (ticks.size() >= kMaxGrebenTicks) return {};
            const bool odd = ticks.size() % 2 == 0;
            const tsinglepoint base{static_cast<float>(a.x + ux * next), static_cast<float>(a.y + uy * next)};
            ticks.push_back({base, TickTip(base, ux, uy, odd ? p.H1 : p.H2, odd ? p.A1 : p.A2)});
            next += odd ? p.D1 : p.D2;
        }
        next -= length;
    }
    return ticks;
}

std::vector<tgrebenpiece> GrebenPieces(const std::vector<tgrebentick>& ticks, int kind) {
    std::vector<tgrebenpiece> pieces;
    auto add = [&](tsinglepoint from, tsinglepoint to) {
        if (Length(from, to) >= 0.001) pieces.push_back({from, to});
    };
    for (size_t i = 0; i < ticks.size(); ++i) {
        const bool odd = i % 2 == 0; // tick number i + 1
        if (odd) {
            if (kind == 2 && i > 0) add(ticks[i - 1].Base, ticks[i].Base);
            add(ticks[i].Base, ticks[i].Tip);
        } else {
            if (kind == 1 || kind == 2) add(ticks[i - 1].Tip, ticks[i].Tip);
            add(ticks[i].Tip, ticks[i].Base);
        }
    }
    return pieces;
}

tundogroup* tafile::MakeGreben(const tline& line, const tgrebenparams& p) {
    if (!p.Create) return nullptr;
    const std::vector<tgrebenpiece> pieces = GrebenPieces(GrebenTicks(line, p), p.Kind);
    auto group = std::make_unique<tundogroup>(200);
    if (p.Kind == 2) {
        // One line through the end of every piece after the first piece's start.
        std::vector<tsinglepoint> points;
        for (const tgrebenpiece& piece : pieces) {
            if (points.empty()) points.push_back(piece.From);
            points.push_back(piece.To);
        }
        AddDocLine(*this, p.LineType, points, group.get());
    } else {
        for (const tgrebenpiece& piece : pieces)
            AddDocLine(*this, p.LineType, {piece.From, piece.To}, group.get());
    }
    if (group->Members().Count() == 0) return nullptr;
    tundogroup* filed = group.release();
    Undo->Add(filed);
    return filed;
}

} // namespace qm
