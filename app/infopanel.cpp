/*
 * Has the inventory module look up the document's current sub-compartment by compartment number
 * and name, or its compartment by number alone, then returns that kind's fixed row count.
 */
#include "app/mapdialogs.h"

#include "db/forest/dmdata.h"
#include "map/elements/contour.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"

namespace qm {

int FillInfoRows(const tafile& doc, int kind) {
    if (!_DMData) return 0;
    if (kind == 1 && doc.CurPod) {
        _DMData->getinfodatapo(doc.CurPod->OtdelNo, doc.CurPod->Name, true);
        return 21;
    }
    if (kind == 2 && doc.CurOtdel) {
        _DMData->getinfodatao(doc.CurOtdel->Number, true);
        return 7;
    }
    return 0;
}

} // namespace qm
