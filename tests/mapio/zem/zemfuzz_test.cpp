// The fuzz target of the ZEM reader replayed over the fixtures and their mutations: no input
// may crash or hang the reader, leave a document that does not hold together, or give a
// document that cannot be written and read again.
#include "tests/mapio/zem/fuzz/zem_fuzz.h"
#include "tests/mapio/zem/zemfixture.h"

#include <random>

namespace qm {
namespace {

class ZemFuzz : public test::ZemTest {};

TEST_F(ZemFuzz, FuzzTargetReplaysFixturesAndMutations) {
    const std::vector<std::string> seeds = {Golden("sample200.zem"), Golden("sample210.zem"), Golden("sample211.zem"),
                                            Golden("cadastre.zem")};
    for (const std::string& seed : seeds)
        test::FuzzZemReader(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    // Mutations: bytes changed, inserted and removed, lines cut off or doubled, and words
    // that matter to the reader put anywhere.
    const char* tokens[] = {"END_TABLE",
                            "END_LAYER",
                            "END_HEADER",
                            "END_CONTROL",
                            "HEADER",
                            "LAYER LESO",
                            "TABLE PODOTDELI",
                            "D ",
                            "F X C 99999 -3",
                            "C   2 ",
                            "L 139 ",
                            ";",
                            ",",
                            "\r\n",
                            "\n",
                            "-",
                            "999000000",
                            "2.11",
                            "\"",
                            "1e300",
                            "99999999999999999999",
                            "CONTUR_SURROUND 1 1",
                            "\x85"};
    std::mt19937 random(20240305);
    for (int run = 0; run < 1500; ++run) {
        std::string bytes = seeds[size_t(run) % seeds.size()];
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 5) {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            case 1:
                bytes.insert(at, tokens[random() % std::size(tokens)]);
                break;
            case 2:
                bytes.erase(at, 1 + random() % 64);
                break;
            case 3:
                bytes.resize(at);
                break;
            default: {
                const size_t end = bytes.find('\n', at);
                if (end != std::string::npos) bytes.insert(at, bytes.substr(at, end - at + 1));
            }
            }
        }
        test::FuzzZemReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

} // namespace
} // namespace qm
