// The ownership mismatch list (report 18): the parcel shares of the sub-compartments whose
// ownership kind in the inventory differs from that of the cadastral parcel, leaving out
// differences within the state pair (1, 2) and the municipal pair (3, 4) and shares of 5 m²
// or less.
//
// Texts are Windows-1251. Main thread only.
#pragma once

namespace qm {

class TfRVRPTS;
struct treportcontext;
struct treportdef;

void MakeDiffVsReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
