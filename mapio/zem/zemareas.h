// The published areas of a project read from a ZEM file. The file carries each contour's
// area but no hectares: once the map's areas are stored (AREA, square metres), every
// sub-compartment gets its XA by the rule of the area equalisation and every compartment
// the AREA and XA its sub-compartments add up to, so that the compartment's XA is the sum
// of its parts' XA as after the equalisation of the reports.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

namespace qm {

class tgs;

namespace zem {

// Writes XA of the sub-compartment table and AREA and XA of the compartment table of the
// enterprise's open tables; a row that holds its value already is not written. The
// compartments (keys trimmed, Windows-1251) whose parts could not be equalised keep each
// part's own rounded area and are listed in unequalised; a table that cannot be written is
// the status.
Status EqualizeImportedAreas(tgs& gs, std::vector<std::string>& unequalised);

} // namespace zem
} // namespace qm
