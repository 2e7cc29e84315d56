#include "tools/demogen/demostands.h"

#include <algorithm>
#include <cmath>

namespace qm::demo {

namespace {

// Species codes of NDV.
constexpr int kScotsPine = 1, kSpruce = 2, kBlackPine = 3, kFir = 4, kBeech = 11, kHungarianOak = 13, kSessileOak = 14,
              kTurkeyOak = 16, kHornbeam = 17, kBirch = 24;

// Height reached by the age on a site of the bonitet: a growth curve that levels off.
int Height(int age, int bonitet) {
    const double top = 34 - 4.0 * (bonitet - 1);
    return std::max(2, int(std::lround(top * (1 - std::exp(-age / 42.0)))));
}

int Diameter(int height, int age) {
    return std::max(4, int(std::lround(height * 1.05 + age / 9.0)));
}

double Stock(int height, int fullness, int age) {
    return std::round(11.5 * height * fullness / 10.0 * (1 + age / 160.0));
}

tdspecies Species(int dv, int share, int age, int bonitet, int fullness, int origin) {
    tdspecies s;
    s.dv = dv;
    s.u = share;
    s.w = age;
    s.b = std::clamp(bonitet, 1, 5);
    s.p = fullness;
    s.pr = origin;
    s.h = Height(age, s.b);
    s.d = Diameter(s.h, age);
    s.stockHa = Stock(s.h, fullness, age) * share / 10.0;
    return s;
}

bool Coniferous(int dv) {
    return dv == kScotsPine || dv == kSpruce || dv == kBlackPine || dv == kFir;
}

// The forest kind of a high stand (NVG 1 coniferous, 2 broadleaved): a mixed stand goes by
// its leading group, the larger share; on a tie by the group of its main species.
int HighStandKind(const std::vector<tdspecies>& species) {
    int coniferous = 0, broadleaved = 0;
    for (const tdspecies& s : species)
        (Coniferous(s.dv) ? coniferous : broadleaved) += s.u;
    if (coniferous != broadleaved) return coniferous > broadleaved ? 1 : 2;
    return !species.empty() && Coniferous(species.front().dv) ? 1 : 2;
}

// Shares in tenths for a main species and its companions, adding up to 10.
std::vector<int> Shares(int count, tdrandom& rng) {
    if (count == 1) return {10};
    if (count == 2) {
        const int main = rng.Int(6, 8);
        return {main, 10 - main};
    }
    const int main = rng.Int(5, 7);
    const int second = rng.Int(2, 10 - main - 1);
    return {main, second, 10 - main - second};
}

} // namespace

double Altitude(tdpoint p) {
    return 1075 + 0.22 * p.y + 140 * std::sin(p.x / 650 + 0.7) * std::cos(p.y / 820 - 0.3) +
           60 * std::sin(p.x / 230 + p.y / 310);
}

tdstand MakeStand(double altitude, bool nearStream, tdrandom& rng) {
    tdstand s;
    s.wiso = int(std::lround(altitude));
    s.izl = rng.Int(1, 8);
    s.naklon = rng.Int(8, 32);
    s.relef = altitude > 1350 ? rng.Int(5, 6) : rng.Int(3, 5);
    s.depth = rng.Int(2, 4);
    s.mehs = rng.Int(2, 4);
    s.kamen = rng.Int(1, 3);
    s.erozia = s.naklon > 25 ? 2 : 1;
    s.osnskala = rng.Chance(0.6) ? 2 : 1; // gneiss or granite
    s.pred = nearStream ? 2 : 1;

    int age = rng.Int(15, 135);
    int bonitet = rng.Int(1, 4);
    const int fullness = rng.Int(5, 9);
    std::vector<int> kinds;
    int origin = 1;
    if (altitude >= 1350) { // spruce and fir, Scots pine on the dry slopes
        kinds = rng.Chance(0.7) ? std::vector<int>{kSpruce, kFir, kScotsPine} : std::vector<int>{kScotsPine, kSpruce};
        s.vg = 1;
        s.klas = 1;
        s.podpoas = 6;
        s.pochva = 5;
        s.mesto = rng.Int(4, 6);
        bonitet = std::min(5, bonitet + 1);
    } else if (altitude >= 1100) { // beech with fir and spruce, pine plantations
        if (rng.Chance(0.25)) {
            kinds = {kScotsPine, kSpruce};
            origin = 3;
            age = rng.Int(12, 55);
            s.vp = kPlantation;
            s.vg = 1;
            s.klas = 1;
        } else {
            kinds = {kBeech, kFir, kSpruce}; // mixed: the kind follows the shares below
            s.klas = 4;
        }
        s.podpoas = 5;
        s.pochva = 4;
        s.mesto = rng.Int(5, 6);
    } else if (altitude >= 850) { // beech, with hornbeam and sessile oak below
        if (rng.Chance(0.15)) {
            kinds = {kBlackPine, kScotsPine};
            origin = 3;
            age = rng.Int(10, 50);
            s.vp = kPlantation;
            s.vg = 1;
            s.klas = 1;
        } else {
            kinds = rng.Chance(0.5) ? std::vector<int>{kBeech, kHornbeam}
                                    : std::vector<int>{kBeech, kSessileOak, kHornbeam};
            s.vg = 2;
            s.klas = 2;
        }
        s.podpoas = 4;
        s.pochva = 4;
        s.mesto = rng.Int(5, 6);
    } else { // oak woods, many of coppice origin
        kinds = rng.Chance(0.5) ? std::vector<int>{kSessileOak, kTurkeyOak, kHornbeam}
                                : std::vector<int>{kTurkeyOak, kHungarianOak, kBirch};
        origin = rng.Chance(0.6) ? 2 : 1;
        if (origin == 2) {
            age = rng.Int(15, 60);
            s.vp = kCoppiceStand;
        }
        s.vg = origin == 2 ? 4 : 2;
        s.klas = origin == 2 ? 5 : 3;
        s.podpoas = 3;
        s.pochva = 3;
        s.mesto = rng.Int(2, 5);
    }
    const int count = std::min<int>(int(kinds.size()), rng.Int(1, 3));
    const std::vector<int> shares = Shares(count, rng);
    for (int i = 0; i < count; ++i) {
        // Companions are a little younger and lower.
        const int w = std::max(5, age - i * rng.Int(0, 15));
        s.species.push_back(Species(kinds[size_t(i)], shares[size_t(i)], w, bonitet + (i > 0 ? 1 : 0), fullness,
                                    origin == 3 && i > 0 ? 1 : origin));
    }
    if (s.vg == 0) s.vg = HighStandKind(s.species);
    s.bogat = s.mesto % 3 == 0 ? 3 : s.mesto % 3 == 2 ? 2 : 1;
    s.stroej = count > 2 && rng.Chance(0.4) ? 2 : 1;

    // What is planned: thinning in young and middle stands, sanitary or regeneration
    // felling in old ones; nothing in the water-protection strip.
    if (!nearStream) {
        if (age < 20) {
            s.sech = 1;
            s.sechPercent = 10;
        } else if (age < 40) {
            s.sech = 2;
            s.sechPercent = 15;
        } else if (age < 80) {
            s.sech = 3;
            s.sechPercent = 20;
        } else if (rng.Chance(0.5)) {
            s.sech = 5;
            s.sechPercent = 10;
        }
    }

    // The composition the stand is to grow into.
    const int main = s.species.front().dv;
    if (main == kSpruce || main == kFir)
        s.future = {{kSpruce, 6}, {kFir, 3}, {kBeech, 1}};
    else if (main == kScotsPine || main == kBlackPine)
        s.future = {{main, 7}, {kBeech, 3}};
    else if (main == kBeech)
        s.future = altitude >= 1100 ? std::vector<std::pair<int, int>>{{kBeech, 7}, {kFir, 3}}
                                    : std::vector<std::pair<int, int>>{{kBeech, 10}};
    else
        s.future = {{kSessileOak, 7}, {kTurkeyOak, 2}, {kHornbeam, 1}};
    s.futureBonitet = std::max(1, bonitet - (origin == 2 ? 0 : 1));
    return s;
}

tdstand MakeGlade(double altitude, tdrandom& rng) {
    tdstand s;
    s.forest = false;
    s.vp = kGlade;
    s.wiso = int(std::lround(altitude));
    s.izl = 9;
    s.naklon = rng.Int(2, 10);
    s.relef = rng.Chance(0.5) ? 6 : 7;
    s.podpoas = altitude >= 1350 ? 6 : altitude >= 1100 ? 5 : altitude >= 850 ? 4 : 3;
    s.pochva = altitude >= 1350 ? 10 : 4;
    s.pred = 1;
    return s;
}

tdstand MakeClearing(double altitude, tdrandom& rng) {
    tdstand s = MakeGlade(altitude, rng);
    s.vp = kClearing;
    // The forest it was cut from: beech with fir higher up, beech and oak lower down, all led
    // by the broadleaves.
    s.vg = 2;
    if (altitude >= 1100) {
        s.klas = 4;
        s.pochva = 4;
    } else {
        s.klas = altitude >= 850 ? 2 : 3;
        s.pochva = altitude >= 850 ? 4 : 3;
    }
    // What it is to be planted with.
    if (altitude >= 1100)
        s.future = {{kBeech, 7}, {kFir, 3}};
    else if (altitude >= 850)
        s.future = {{kBeech, 10}};
    else
        s.future = {{kSessileOak, 7}, {kTurkeyOak, 3}};
    s.futureBonitet = 2;
    return s;
}

} // namespace qm::demo
