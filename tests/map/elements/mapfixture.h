// Small map fixtures: a point registry with lines made from coordinate lists, contours made
// from line references, and the engine and nomenclature put back around every test.
#pragma once

#include "core/engine.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/nomenclature/nomenclature.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qm::test {

using tpts = std::vector<std::pair<float, float>>;

class MapFixture : public ::testing::Test {
protected:
    MapFixture() {
        ResetEngine();
        ResetNomenclature();
    }
    ~MapFixture() override {
        for (tcontour* c : contours_)
            delete c;
        for (tline* l : lines_)
            DisposeLine(l);
        ResetEngine();
        ResetNomenclature();
    }

    // A line of the given points on the registry; the fixture frees it.
    tline* Line(const tpts& points, uint8_t type = 0) {
        tline* line = Own(new tline(&registry, type));
        line->First = registry.Count();
        for (auto [x, y] : points)
            registry.AddPoint(x, y);
        line->Last = registry.Count() - 1;
        line->CalcBounds();
        return line;
    }
    tline* Own(tline* line) {
        lines_.push_back(line);
        return line;
    }
    // A contour of (line, forward) references; the fixture frees it.
    tcontour* Contour(const std::vector<std::pair<tline*, bool>>& refs) {
        auto* c = new tcontour;
        contours_.push_back(c);
        for (auto [line, forward] : refs)
            c->AddLine(line, forward);
        c->CalcBounds();
        return c;
    }
    // Takes a contour out of the fixture's care (its new owner frees it).
    void Release(tcontour* c) { std::erase(contours_, c); }

    static tpts Points(const tline& line) {
        tpts out;
        for (int32_t i = line.First; i <= line.Last; ++i) {
            const tsinglepoint p = line.Vertex(i);
            out.emplace_back(p.x, p.y);
        }
        return out;
    }
    // The directions of the contour's references, in order, and the lines they name.
    static std::vector<std::pair<const tline*, int>> Refs(const tcontour& c) {
        std::vector<std::pair<const tline*, int>> out;
        for (const tlineref* r = c.Lines; r; r = r->Next)
            out.emplace_back(r->Line, r->Forward);
        return out;
    }
    static int Nodes(const tline& line, const tcontour* c) {
        int n = 0;
        for (const tlistnode* node = line.Contours; node; node = node->Next)
            n += node->Element == c;
        return n;
    }

    tpointregistry registry;

private:
    std::vector<tline*> lines_;
    std::vector<tcontour*> contours_;
};

} // namespace qm::test
