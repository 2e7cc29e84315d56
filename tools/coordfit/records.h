// The stored conversion records fitted from the control points: which points each record is
// fitted on (its window), the fit in both directions, the residuals through the program's own
// conversion, and the text of "coordtrans.txt".
//
// A record's windows are where it holds: the bounding rectangles of its region's points in the
// source and in the target system. Every point whose source lies in the source window or whose
// target lies in the target window is fitted, so that both directions hold in their windows.
// The 1930 system jumps by some 776 m near 25.49 E, so windows towards a 1930 zone keep to one
// side of that line.
#pragma once

#include "geo/coordtransdata.h"
#include "tools/coordfit/controlpoints.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::coordfit {

struct Window {
    double minN = 0, minE = 0, maxN = 0, maxE = 0;
    bool Contains(const GridXY& p) const {
        return p.northing >= minN && p.northing <= maxN && p.easting >= minE && p.easting <= maxE;
    }
    bool operator==(const Window&) const = default;
};

// Residuals of a conversion against the known coordinates: 2D distances in metres.
struct Residuals {
    int count = 0;
    double rms = 0;
    double max = 0;
    std::string worst; // id of the point with the largest residual
};

// Which points of a set a check looks at.
enum class Points { Fitted, HeldOut, All };

// What a stored record is fitted on.
struct RecordPlan {
    int source = 0, target = 0;
    std::string area; // says, for the file's comments, which area the window covers (ASCII)
    // The points whose bounding rectangles are the windows.
    std::function<bool(const ControlPoint&)> region;
    // Whether the windows keep to one side of the 1930 jump: the side that holds most of the
    // region's points.
    bool side1930 = false;
    // Origins and windows given beforehand instead of from the region (the record of 1970 K3 ->
    // 1970 K5 is published with them).
    std::optional<GridXY> sourceOrigin, targetOrigin;
    std::optional<Window> sourceWindow, targetWindow;
};

struct FittedRecord {
    StoredCoordRecord record;
    std::string area;
    int fitted = 0, heldOut = 0; // points of the set in the windows
    // Through the program's own conversion, inside the record's windows.
    Residuals fitForward, heldForward, fitInverse, heldInverse;
    std::optional<Residuals> otherForward, otherInverse; // a second, independent set, all points
};

// The records fitted, in the order of the file: every stored pair but 1950 zone 8 -> Sofia.
std::vector<RecordPlan> Plans();

// 1950 zone 8 -> Sofia, the shift with its published window.
StoredCoordRecord SofiaShiftRecord();

// Fits every plan on the points that are not held out. Throws std::runtime_error when a
// window cannot be made (no point in a region, the 1930 jump inside it).
std::vector<FittedRecord> FitRecords(const ControlSet& set);

// Residuals of a record of a built table (source and target numbers from the record) over the
// chosen points whose source coordinates lie in its source window.
Residuals CheckRecord(const tcoordtrans& record, const ControlSet& set, Points which);
// The same for any conversion between two systems, over the points whose source coordinates lie
// in the window given.
Residuals CheckConversion(const tcoordtrans& conversion, int source, int target, const ControlSet& set, Points which,
                          const Window& window);
// The source window of a record.
Window SourceWindow(const tcoordtrans& record);

// Fills the residuals of every record through the table the records make (the program's own
// conversion), on the fitting set and, when given, on a second set.
void MeasureRecords(std::vector<FittedRecord>& records, const ControlSet& set, const ControlSet* other);

// The text of "coordtrans.txt": header comments, the Sofia shift, then the fitted records with
// their areas and residuals as comments.
std::string CoordTransText(const std::vector<FittedRecord>& records, const std::string& otherSetName);

} // namespace qm::coordfit
