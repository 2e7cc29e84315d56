// Puts the engine context back to its initial state when a test starts and when it ends.
// Declare it as a fixture's first member, so that members made after it (dialogs scopes,
// settings) are not wiped by the reset.
#pragma once

#include "core/engine.h"

namespace qm::test {

struct EngineReset {
    EngineReset() { ResetEngine(); }
    ~EngineReset() { ResetEngine(); }
    EngineReset(const EngineReset&) = delete;
    EngineReset& operator=(const EngineReset&) = delete;
};

} // namespace qm::test
