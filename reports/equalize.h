// Area equalisation: the published areas (`XA`, hectares with one decimal) of the
// sub-compartments of a compartment, and of the compartments of a management sheet, are
// made to add up to the rounded area of the whole. Each part gets its area rounded to a
// tenth (at least 0.1 ha for a sub-compartment); the rounding surplus or deficit is then
// taken off, or added to, the largest parts in steps of 0.1 ha.
//
// Rounding is to the nearest tenth of a hectare, a tie going to the even tenth, worked out
// on whole square metres so that no floating-point error moves a tie.
//
// The management sheet (report 13) and the planimetry sheet (report 14) of the catalogue
// are laid out here too. Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"
#include "db/forest/equalrule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class TfRVRPTS;
class tfeedback;
struct treportcontext;
struct treportdef;

struct tequalized {
    double ha = 0;      // the compartment's area in hectares (0 without rows)
    int64_t tenths = 0; // the same in tenths of a hectare: what its parts add up to
    int64_t squareMetres = 0;
    bool fault = false; // more steps than rows: nothing of the compartment was changed
};

// The area a compartment's row holds: `AREA` in whole square metres, `XA` in tenths.
struct tstoredarea {
    int64_t squareMetres = 0;
    int64_t tenths = 0;
};

// Equalises the sub-compartments of the compartment (its key as stored) in the
// sub-compartment table (folder with '/' at the end, file name). Pseudo sub-compartments
// take part. The parts are made to add up to their rounded sum, or to the stored area's
// tenths when given, its square metres are still the parts' sum and its tenths lie within
// one step of that rounded sum: so a step that a sheet's pass gave the compartment stays,
// and its parts show it. When more steps are needed than the compartment has rows, or
// than its rows can give while each keeps its 0.1 ha, or a row's area is negative, the rows keep their areas, the fault
// is named in a plain message (unless quiet) and the result has `fault` set.
Result<tequalized> EqualizeCompartment(const std::string& folder, const std::string& poTable, std::string_view otdel,
                                       const std::optional<tstoredarea>& stored = std::nullopt, bool quiet = false);

// The area the compartment's row of the compartment table holds; none without a row.
Result<std::optional<tstoredarea>> StoredCompartmentArea(const std::string& folder, const std::string& oTable,
                                                         std::string_view otdel);

// Writes the equalised area of a compartment into its row of the compartment table: `XA` the
// tenths its parts add up to, `AREA` its square metres; nothing for a faulty result or a
// compartment without a row, and nothing when the row holds those values already.
Status StoreCompartmentArea(const std::string& folder, const std::string& oTable, std::string_view otdel,
                            const tequalized& area);

// Equalises the compartments of the sheet (0: all compartments) of the compartment table,
// each compartment's sub-compartments first. A compartment that takes a step of the sheet
// has its sub-compartments equalised to its new area, so that they still add up to it; one
// whose parts cannot take the step passes it to the next compartment in order. A
// compartment whose own pass failed keeps its `XA` and `AREA` and takes no part in the
// sheet's steps. The progress (or none) shows the compartments. Either table that cannot be
// written fails the pass before a row is written. Both tables are kept from before the first
// write until the last (db/projects/tablesbefore.h): a pass that fails leaves them as they
// were, and so does the next open after a pass the program did not live to finish.
Status EqualizeSheet(const std::string& folder, const std::string& oTable, const std::string& poTable, int32_t sheet,
                     tfeedback* progress);

// What the planimetry sheet does before it lists a compartment: its sub-compartments are
// equalised (keeping a step that its row holds from a sheet's pass, see above) and its row
// of the compartment table takes the area they add up to.
Status EqualizeAndStoreCompartment(const std::string& folder, const std::string& oTable, const std::string& poTable,
                                   std::string_view otdel);

// The number of rows of the sub-compartment table with that compartment key.
Result<int64_t> CountSubCompartments(std::string_view otdel, const std::string& folder, const std::string& poTable);

// The progress window the management sheet shows while it equalises (its caption is set
// by the pass); without one the pass runs with a plain feedback object. The program's
// windows install it.
using tequalizeprogressmaker = std::function<std::unique_ptr<tfeedback>()>;
void SetEqualizeProgressMaker(tequalizeprogressmaker maker);

// The management sheet (13) and the planimetry sheet (14) as reports of the catalogue.
void MakeStopListReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);
void MakePlanVedReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
