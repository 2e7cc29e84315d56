// An inventory data module (`_DMData`) over a project for the life of a test, made when the
// program has none; kept apart from the Qt tests, whose headers take the name of one of
// its queries for a macro.
#pragma once

#include <memory>
#include <string>

namespace qm::test {

class InventoryScope {
public:
    InventoryScope(const std::string& folder, const std::string& code);
    ~InventoryScope();
    InventoryScope(const InventoryScope&) = delete;
    InventoryScope& operator=(const InventoryScope&) = delete;

private:
    struct tmodule;
    std::unique_ptr<tmodule> module_;
};

} // namespace qm::test
