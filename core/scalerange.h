// Map scales and the scale ranges in which map elements are shown. A scale index is
// 0..20: the position of a scale denominator in MapScales, 20 standing for any scale
// smaller than 1:2,000,000.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

// Denominators of indexes 0..19, then 10,000,000 at index 20, which the visibility dialog
// offers as its last entry.
inline constexpr std::array<float, 21> MapScales = {1,      100,    250,    500,     1000,    2000,    3000,
                                                    4000,   5000,   10000,  25000,   50000,   75000,   100000,
                                                    150000, 250000, 500000, 1000000, 1500000, 2000000, 10000000};

// An element is shown at the scale indexes Low..High inclusive. Stored as two bytes, low
// first.
struct tscalerange {
    uint8_t Low = 0;
    uint8_t High = 20;
    bool operator==(const tscalerange&) const = default;
};

// The first index 0..19 whose denominator is not below the given one; 20 beyond them all.
uint8_t ScaleIndex(float denominator);
inline bool InScaleRange(tscalerange range, int index) {
    return range.Low <= index && index <= range.High;
}
// Low := ScaleIndex(smallest), High := ScaleIndex(largest).
void SetScaleRange(tscalerange& range, float smallest, float largest);

// The ten visibility kinds of DefaultScaleRanges, in their order.
enum tvisibilitykind : uint8_t {
    vkPodAreas = 0,        // sub-compartment areas
    vkPodNumbers = 1,      // sub-compartment numbers
    vkOtdelAreas = 2,      // compartment areas
    vkOtdelNumbers = 3,    // compartment numbers
    vkNonBoundaries = 4,   // lines that are no boundary
    vkPodBoundaries = 5,   // sub-compartment boundaries
    vkOtdelBoundaries = 6, // compartment boundaries
    vkFundBoundaries = 7,  // forest-fund boundaries
    vkRiversRoads = 8,     // rivers and roads
    vkSigns = 9,           // conventional signs
};

// Largest denominator at which each kind is shown by default.
inline constexpr std::array<float, 10> DefaultScaleLimits = {10000, 25000, 25000,  500000, 10000,
                                                             25000, 50000, 100000, 50000,  25000};

// Sets Engine().DefaultScaleRanges to 0 .. ScaleIndex(DefaultScaleLimits[kind]). Runs at
// program start and when the visibility dialog restores the standard ranges.
void InitDefaultScaleRanges();

} // namespace qm
