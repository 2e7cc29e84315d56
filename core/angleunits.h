// The angle units of the program and the factors between them: radians in the engine,
// degrees in the map files and the nomenclature, grads (400 a full turn) in the surveyors'
// texts. One place for pi, so that every file converts with the same rounded factor.
//
// A factor is rounded once; `x * kRadPerDegree` may differ in the last bit from
// `x * kPi / 180`, so code that writes the one form keeps it.
#pragma once

#include <numbers>

namespace qm {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kRadPerDegree = kPi / 180;
inline constexpr double kDegreesPerRad = 180 / kPi;
inline constexpr double kRadPerGrad = kPi / 200;
inline constexpr double kGradsPerRad = 200 / kPi;

// The geodetic conversions work in long double.
inline constexpr long double kPiL = std::numbers::pi_v<long double>;
inline constexpr long double kRadPerDegreeL = kPiL / 180;

} // namespace qm
