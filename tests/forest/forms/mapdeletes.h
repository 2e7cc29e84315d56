// The map window's own deleting of a sub-compartment's contours, as the program hooks it
// into the inventory forms, for as long as the object lives.
#pragma once

#include "forest/forms/formhooks.h"

#include "mapio/wholemap/docops.h"

#include <string>

namespace qm::test {

struct tmapdeletes {
    tmapdeletes() {
        InventoryHooks().DeletePodFromMap = [](tafile& map, const std::string& otdel, const std::string& pod) {
            DeletePodAreas(map, otdel, pod);
        };
    }
    ~tmapdeletes() { InventoryHooks().DeletePodFromMap = nullptr; }
    tmapdeletes(const tmapdeletes&) = delete;
    tmapdeletes& operator=(const tmapdeletes&) = delete;
};

} // namespace qm::test
