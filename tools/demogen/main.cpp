// qm_demogen <program folder>: writes the demo project into the program folder (the seed
// being built): data/demo with the map and its tables, and the project's row in
// projects.dbf.
#include "core/codepage.h"
#include "tools/demogen/demoproject.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_demogen <program folder>\n");
        return 2;
    }
    qm::InitCodePages();
    const qm::Result<qm::demo::tdemosummary> made = qm::demo::MakeDemoProject(argv[1]);
    if (!made.ok()) {
        std::fprintf(stderr, "qm_demogen: %s\n", qm::Win1251ToUtf8(made.status().message()).c_str());
        return 1;
    }
    const qm::demo::tdemosummary& s = made.value();
    std::printf("qm_demogen: %s: %d compartments, %d sub-compartments, %d lines, %.1f ha\n", s.mapFile.c_str(),
                s.otdels, s.pods, s.lines, s.hectares);
    return 0;
}
