// The transfer protocol of a ZEM export: one line per compartment (number, count of
// sub-compartment contours, area in hectares, the names of its sub-compartments wrapped at
// 80 columns), the totals and the hand-over form to be signed by the firm and the agency.
//
// Lines end with CR LF and carry a margin of eight blanks. The whole protocol is
// Windows-1251: the names, which the document holds in MIK, are converted. The protocol
// ends with a form feed and no line end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::zem {

class tzemprotocol {
public:
    // One compartment: its number value, its contour count, its area in square metres and
    // the names of its contours (MIK) in chain order (a run of equal names is listed once).
    void AddOtdel(int32_t number, int32_t count, double area, const std::vector<std::string>& names);
    // The totals and the form, dated today; the whole protocol.
    std::string Finish(std::string_view today);

private:
    std::string out_;
    int32_t otdels_ = 0;
    int32_t count_ = 0;
    double area_ = 0;
};

} // namespace qm::zem
