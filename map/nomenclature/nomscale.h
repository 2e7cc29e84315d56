// The type sizes of another map scale for a while: a frame is measured and drawn at its
// own scale, a sketch at the scale that fits its page, whatever scale the window shows.
// Main thread only, like the nomenclature.
#pragma once

namespace qm {

class tnomscale {
public:
    // Sets the sizes (and the current scale) for the denominator; one that is not positive
    // or equals the current scale changes nothing.
    explicit tnomscale(double scale);
    // The scale before and its sizes, also when the drawing between threw.
    ~tnomscale();
    tnomscale(const tnomscale&) = delete;
    tnomscale& operator=(const tnomscale&) = delete;

private:
    float old_;
    bool set_;
};

} // namespace qm
