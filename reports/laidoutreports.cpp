/*
 * Passes a report number on to the maker that fills the definition, handing over the same
 * catalogue and context; it keeps no state and returns nothing, so the result shows only in def.
 */
#include "reports/laidoutreports.h"

#include "reports/equalize.h"
#include "reports/ownmismatch.h"
#include "reports/predotdel.h"
#include "reports/protocol.h"
#include "reports/taxdesc.h"

namespace qm {

void MakeLaidOutReport(uint8_t number, TfRVRPTS& catalogue, treportcontext& context, treportdef& def) {
    switch (number) {
    case 1:
        MakeProtFirmReport(catalogue, context, def);
        return;
    case 10:
        MakePOListReport(catalogue, context, def);
        return;
    case 11:
        MakeTaksOpisReport(catalogue, context, def);
        return;
    case 13:
        MakeStopListReport(catalogue, context, def);
        return;
    case 14:
        MakePlanVedReport(catalogue, context, def);
        return;
    case 18:
        MakeDiffVsReport(catalogue, context, def);
        return;
    // Here def stays exactly as it was passed in.
    default:
        return;
    }
}

} // namespace qm
