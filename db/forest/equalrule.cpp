#include "db/forest/equalrule.h"

#include <algorithm>
#include <numeric>

namespace qm {

int64_t SquareMetresToTenths(int64_t squareMetres) {
    // A tenth of a hectare is 1000 m².
    const bool negative = squareMetres < 0;
    const int64_t a = negative ? -squareMetres : squareMetres;
    int64_t q = a / 1000;
    const int64_t r = a % 1000;
    if (r > 500 || (r == 500 && (q % 2) == 1)) ++q;
    return negative ? -q : q;
}

int64_t PartTenths(int64_t squareMetres) {
    return std::max<int64_t>(SquareMetresToTenths(squareMetres), 1);
}

std::vector<size_t> LargestFirst(const std::vector<int64_t>& keys) {
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
    return order;
}

bool DistributeTenths(std::vector<int64_t>& tenths, int64_t totalTenths, const std::vector<int64_t>& keys) {
    const int64_t d = std::accumulate(tenths.begin(), tenths.end(), int64_t(0)) - totalTenths;
    const int64_t n = d < 0 ? -d : d;
    if (n == 0 || tenths.empty()) return true;
    if (n > int64_t(tenths.size())) return false;
    const std::vector<size_t> order = LargestFirst(keys);
    if (d < 0) {
        for (int64_t i = 0; i < n; ++i)
            ++tenths[order[size_t(i)]];
        return true;
    }
    // Every part was given at least one tenth, and a step must not take it back: what the
    // parts hold above a tenth each is all a surplus can take.
    int64_t spare = 0;
    for (const int64_t t : tenths)
        spare += std::max<int64_t>(t - 1, 0);
    if (n > spare) return false;
    for (int64_t left = n; left > 0;)
        for (size_t i = 0; i < order.size() && left > 0; ++i) {
            int64_t& t = tenths[order[i]];
            if (t <= 1) continue;
            --t;
            --left;
        }
    return true;
}

int64_t WholeTenths(const std::vector<int64_t>& squareMetres) {
    int64_t sum = 0;
    for (const int64_t a : squareMetres)
        sum += a;
    // Each part shows at least a tenth, and the parts show what the whole does.
    return std::max(SquareMetresToTenths(sum), int64_t(squareMetres.size()));
}

std::optional<std::vector<int64_t>> EqualizedParts(const std::vector<int64_t>& squareMetres) {
    std::vector<int64_t> tenths;
    for (const int64_t a : squareMetres) {
        if (a < 0) return std::nullopt;
        tenths.push_back(PartTenths(a));
    }
    // The steps go to the largest parts by their square metres, which orders them as their
    // tenths do and parts of equal tenths by what they measure, not by where their rows lie:
    // a project and its copy through an exchange file give the same parts the steps.
    if (!DistributeTenths(tenths, WholeTenths(squareMetres), squareMetres)) return std::nullopt;
    return tenths;
}

} // namespace qm
