// The reports of the catalogue that are laid out in files of their own: the acceptance
// protocol (1), the pre-compartment sheet (10), the taxation description (11), the
// management sheet (13), the planimetry sheet (14) and the ownership mismatch list (18).
#pragma once

#include <cstdint>

namespace qm {

class TfRVRPTS;
struct treportcontext;
struct treportdef;

// Fills the definition of report number; a number that is not one of them leaves it empty.
void MakeLaidOutReport(uint8_t number, TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
