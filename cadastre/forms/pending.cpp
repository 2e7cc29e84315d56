/*
 * Gives ShowParcelSearch an empty body: calling it has no effect.
 */
#include "cadastre/forms/cadforms.h"

namespace qm {

void ShowParcelSearch(QWidget*, T_dmCadData&, tafile&) {}

} // namespace qm
