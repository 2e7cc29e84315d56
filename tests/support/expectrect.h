// Rectangle equality for tests: each side of the rectangle within tolerance of the value
// expected; a tolerance of 0 asks for the very value.
#pragma once

#include "core/geometry.h"

#include <gtest/gtest.h>

namespace qm::test {

inline void ExpectRect(const tsinglerect& r, float left, float top, float right, float bottom,
                       float tolerance = 1e-3f) {
    EXPECT_NEAR(r.Left, left, tolerance);
    EXPECT_NEAR(r.Top, top, tolerance);
    EXPECT_NEAR(r.Right, right, tolerance);
    EXPECT_NEAR(r.Bottom, bottom, tolerance);
}

} // namespace qm::test
