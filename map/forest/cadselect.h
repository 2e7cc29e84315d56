// Carrying the rows of a query or data set over to the map: the contours that the rows
// name get their selected flag set or cleared, so that the search forms show their
// results on the map. The data set keeps its current row and its controls: the walk goes
// back to the row it started from, also when a row fails to read.
#pragma once

#include <cstdint>

namespace qm {

class tafile;
class tafilec;
class tdataset;

// Rows name a compartment (column 0) and a sub-compartment (column 1), Windows-1251; every
// contour of the sub-compartment that follows the first one in its compartment's chain is
// marked. mode 1 selects, any other value deselects. The number of rows whose
// sub-compartment the document has.
int32_t MarkPodsFromQuery(tafile& document, tdataset& query, int32_t mode);
// Rows name a compartment (column 0, Windows-1251); the document's compartment of that
// number is marked as MarkPodsFromQuery marks. The number of rows whose compartment the
// document has.
int32_t MarkOtdelsFromQuery(tafile& document, tdataset& query, int32_t mode);
// Rows name a cadastral object in column 0 ("R.P.B.O" or one number); its contour in group
// 1 of the current territory is marked: mode 1 selects, 0 deselects, a negative mode leaves
// the flag; a scale index above 0 becomes the upper end of the contour's scale range. The
// document's last-found contour is kept.
void MarkCadObjectsFromDataSet(tafilec& document, tdataset& data, int32_t mode, int32_t scaleIndex);

} // namespace qm
