// The parcel shares of a forest map's sub-compartments: every sub-compartment intersected
// with the land parcels of the cadastral maps attached to the document, and the areas they
// share written to the project's parcel-share table. Main thread only.
#pragma once

#include "core/result.h"

namespace qm {

class tafile;
class tfeedback;

// Empties the parcel-share table of the document's project, then for every sub-compartment
// (compartments whose number holds "*" left out) writes one row per parcel it shares 1 m²
// or more with. progress (may be null) shows what is being done on its two lines. A parcel
// whose intersection fails is named in a message and left out; a table that cannot be
// written ends the run with its status.
Status IntersectPodImoti(tafile& doc, tfeedback* progress);

} // namespace qm
