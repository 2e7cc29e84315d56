/*
 * Fills the global `_DMData` for a test if it is empty and `_dmNom` exists; the destructor clears
 * it only while it still points at the module made here.
 */
#include "tests/app/inventoryscope.h"

#include "db/codes/dmnom.h"
#include "db/forest/dmdata.h"

namespace qm::test {

struct InventoryScope::tmodule {
    std::unique_ptr<T_DMData> data;
};

InventoryScope::InventoryScope(const std::string& folder, const std::string& code)
    : module_(std::make_unique<tmodule>()) {
    if (_DMData || !_dmNom) return;
    module_->data = std::make_unique<T_DMData>(*_dmNom, folder, code);
    _DMData = module_->data.get();
}

InventoryScope::~InventoryScope() {
    if (module_->data && _DMData == module_->data.get()) _DMData = nullptr;
}

} // namespace qm::test
