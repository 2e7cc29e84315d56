// A command runner that finds no program: the launcher says the associated program is
// missing and starts nothing, so that a test never opens the desktop's word processor,
// spreadsheet or viewer. Install it with SetCommandRunner and put the old one back after.
#pragma once

#include "platform/shell/launcher.h"

#include <string>
#include <vector>

namespace qm::test {

class tnolauncher : public tcommandrunner {
public:
    tcommandresult Run(const std::vector<std::string>&) override { return {}; }
    bool Start(const std::vector<std::string>&) override { return false; }
};

} // namespace qm::test
