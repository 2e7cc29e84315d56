// Conversion of a forest map document and its attached cadastral maps into another
// national coordinate system, and the projects register entry of a document.
//
// Coordinates: conversions work on absolute points in geodetic order (northing, easting);
// documents keep single-precision offsets from their reference point, which goes with the
// data into the new system (see ConvertedReferencePoint). Main thread only.
#pragma once

#include "core/result.h"
#include "georef/transform/convertparts.h"

#include <string>
#include <utility>
#include <vector>

namespace qm {

class tafile;
class tfeedback;
struct tcoordtrans;

// The reference-point shift of a record: target origin minus source origin, rounded to
// the nearest whole 100 000 (a tie to the even multiple).
double RoundShift100km(double difference);

// The reference point (easting, northing) of a document converted with the record: its old
// one converted, to the whole kilometre, so that the converted offsets stay as small as the
// old ones (singles step by 3 cm 500 km out, where a shift by the record's origins alone,
// none between two UTM zones, would leave them). A point the record cannot convert moves by
// the record's origins rounded to whole 100 km (RoundShift100km).
std::pair<double, double> ConvertedReferencePoint(const tcoordtrans& record, double easting, double northing);

// Converts the document with the record of the pair (s, t) as ConvertParts() says: the
// forest part when the document is in s (its file gets the suffix of t, its system becomes
// t, it is saved under the new name), the attached cadastral maps in s (each saved under
// its new name); then the register learns the document's file, once it is saved (a failed
// save of the forest part registers nothing). The saved view goes with
// the forest part. The old files stay. Photo points are rebuilt from the project's photo
// table. The first failing save ends the conversion with its message; what was done
// before stays.
// progress (may be null) shows the run; its stop request ends it with a failure of code
// StoppedCode until the forest part goes into the document, which is never half
// converted: a stop leaves it, its name and its system as they were (cadastral maps
// converted before the stop stay converted and saved). The stop request is cleared when
// the conversion leaves, however it leaves.
// The rasters under the forest part follow it when their affine placement, refitted to their
// converted reference points, stays within one of their pixels of the conversion over the
// whole image (each is resampled into the new system's raster folder, under a name of the
// converted map's that no other map uses: ConvertedRasterName); the others are taken out of
// the converted map, and notes (Windows-1251, one per raster) say why.
Status ConvertCoordSys(tafile& doc, const tcoordtrans& record, int s, int t, tfeedback* progress = nullptr,
                       std::vector<std::string>* notes = nullptr);

// The files ConvertCoordSys would write for the pair (s, t) as ConvertParts() says now: the
// forest map's new name when its part goes, and the new name of each attached cadastral map
// that goes with it; for the caller to check before the run.
std::vector<std::string> ConvertedFileNames(const tafile& doc, int s, int t);

// Creates or updates the document's row in the projects register (ProjectsTable, CadlocTable)
// and sets its project id; previousName: the file the document had before (empty: none).
// Nothing without an enterprise code or without the register tables.
void UpdateProjectRegister(tafile& doc, const std::string& previousName);

} // namespace qm
