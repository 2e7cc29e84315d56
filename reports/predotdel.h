// The pre-compartment sheet (report 10): the real sub-compartments of the compartment the
// compartment form showed last (`CurrentOtdelNumber`) with their kind, area and growing
// stock (the sum of their tree species' stock), and the compartment's totals.
//
// Texts are Windows-1251. Main thread only.
#pragma once

namespace qm {

class TfRVRPTS;
struct treportcontext;
struct treportdef;

void MakePOListReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
