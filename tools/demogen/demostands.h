// The stands of the demo forest: for each sub-compartment what a forest engineer would
// have described in the field, in the codes of the program folder's nomenclature tables
// (data/tables: NDV species, NVG forest kinds, NVP sub-compartment kinds, NKLAS, NMESTO,
// NPODPOAS, NIZL, NRELEF, NPOCHVA, NDEPTH, NMEHSAST, NKAMEN, NEROZIA, NBOG, NOSS, NPRED,
// NSECH, NPROIZ).
//
// The landscape rises from oak and hornbeam in the south through beech to spruce, fir and
// pine in the north; the altitude decides the mixture, chance the rest.
#pragma once

#include "tools/demogen/demolayout.h"

#include <utility>
#include <vector>

namespace qm::demo {

// One row of the tree-species table: the species of a stand's storey.
struct tdspecies {
    int dv = 0;         // NDV
    int u = 0;          // share, tenths
    int pr = 1;         // origin, NPROIZ
    int w = 0;          // age, years
    int p = 0;          // fullness, tenths
    int b = 0;          // bonitet 1..5
    int h = 0;          // height, metres
    int d = 0;          // mean diameter, centimetres
    double stockHa = 0; // growing stock, cubic metres per hectare
};

// Sub-compartment kinds of NVP.
inline constexpr int kSeedStand = 1, kCoppiceStand = 2, kPlantation = 3, kClearing = 7, kGlade = 9;

struct tdstand {
    bool forest = true;
    int vp = kSeedStand; // NVP
    int vg = 0;          // NVG
    int klas = 0;        // NKLAS
    int mesto = 0, podpoas = 0, izl = 9, relef = 4, naklon = 0, wiso = 0;
    int pochva = 0, depth = 3, mehs = 3, kamen = 2, erozia = 1, bogat = 2, osnskala = 2;
    int stroej = 1; // NSTROEJ
    int pred = 1;   // NPRED: 1 timber, 2 water protection
    int sech = 0;   // NSECH of the planned felling; 0 none
    int sechPercent = 0;
    std::vector<tdspecies> species;          // main storey, largest share first
    std::vector<std::pair<int, int>> future; // species, share in tenths
    int futureBonitet = 0;
};

// The altitude of a point, metres: from about 650 in the south to 1500 in the north, with
// ridges and hollows.
double Altitude(tdpoint p);

// A stand for the altitude; nearStream marks water-protection stands along the stream.
tdstand MakeStand(double altitude, bool nearStream, tdrandom& rng);
// A glade or meadow of the forest territory, without trees.
tdstand MakeGlade(double altitude, tdrandom& rng);
// A clearing left by a regeneration felling, to be planted: the forest kind and class of
// the stands around it, no trees. Draws from rng as MakeGlade does.
tdstand MakeClearing(double altitude, tdrandom& rng);

} // namespace qm::demo
