/*
 * Feeds arbitrary bytes to the ZEM cadastre reader and, when the block frame is accepted, writes
 * the resulting document and reads that text into a second one. A broken expectation ends in
 * abort, which a fuzzer records as a crash; an ordinary refusal returns 0.
 */
#include "tests/cadastre/cadfile/fuzz/cadzem_fuzz.h"

#include "cadastre/cadfile/cadzem.h"
#include "core/codepage.h"
#include "map/cadastre/afilec.h"
#include "mapio/cadmap/cadmap.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace qm::test {

namespace {

class tfuzzfolder {
public:
    tfuzzfolder() {
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
    }
    ~tfuzzfolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    // The process id keeps the folders of parallel runs apart.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("qm_cadzemfuzz_" + std::to_string(::getpid()));
};

} // namespace

int FuzzZemCadastre(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Made on the first input and shared by the later ones; it is removed at normal exit, while an
    // abort leaves it in place.
    static const tfuzzfolder folder;
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    doc.SetFileName(folder.File("fuzz.a"));
    TinZemCadfile reader(folder.File("fuzz.zem"), bytes, nullptr, &doc);
    reader.Silent = true;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        if (frame.message().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    (void)reader.ReadBlocks();
    reader.CloseText();
    tcadreadoptions options;
    options.FileName = "fuzz.a";
    const std::string written = WriteCadMap(doc);
    tafilec again(nullptr, tsinglerect{0, 0, 1000, 1000});
    const tcadmapresult second = ReadCadMap(again, written, options);
    if (!second.Ok) {
        std::fprintf(stderr, "written file refused: %s\n", Win1251ToUtf8(second.Message).c_str());
        std::abort();
    }
    return 0;
}

} // namespace qm::test
