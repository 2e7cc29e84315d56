/*
 * Puts the nomenclature's sizes at another scale for the life of an object, then back.
 */
#include "map/nomenclature/nomscale.h"

#include "core/engine.h"
#include "map/nomenclature/nomenclature.h"

namespace qm {

// old_ is declared before set_, so it already holds the current scale when set_ compares with it.
tnomscale::tnomscale(double scale) : old_(Engine().CurrentScale), set_(scale > 0 && float(scale) != old_) {
    if (set_) SetNomenclatureScale(float(scale));
}

tnomscale::~tnomscale() {
    if (set_) SetNomenclatureScale(old_);
}

} // namespace qm
