#include "cadastre/forms/cadforms.h"

namespace qm {

void ShowPersonForm(QWidget*, T_dmCadData&, tafilec&, const std::string&, const std::string&, int, const std::string&) {}
void ShowParcelSearch(QWidget*, T_dmCadData&, tafile&) {}

} // namespace qm
