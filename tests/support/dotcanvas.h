// A canvas that notes the centre of every circle drawn on it (world units), for the vertex
// dots of a map: every circle of a batch comes through Circle, as on a canvas without
// ellipses.
#pragma once

#include "core/realcanvas.h"

#include <set>
#include <utility>

namespace qm::test {

class tdotcanvas : public trealcanvas {
public:
    // device: where the rest of a drawing goes (not owned); world: the view, shown on a
    // device rectangle of 1000 by 1000.
    tdotcanvas(tcanvasdevice* device, const tsinglerect& world) : trealcanvas(device, {0, 0, 1000, 1000}, world) {
        Ellipses = false;
    }
    void Circle(double cx, double cy, double) override { Centres.insert({float(cx), float(cy)}); }
    std::set<std::pair<float, float>> Centres;
};

} // namespace qm::test
