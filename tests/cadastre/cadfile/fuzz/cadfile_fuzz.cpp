#include "tests/cadastre/cadfile/fuzz/cadfile_fuzz.h"

#include "cadastre/cadfile/cadreader.h"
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

// The reader keeps the document tables in the map's folder, so the map gets a folder of its own
// for the run instead of the current one.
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
    std::filesystem::path path_ = std::filesystem::temp_directory_path() / ("qm_cadfuzz_" + std::to_string(::getpid()));
};

} // namespace

int FuzzCadFileReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const tfuzzfolder folder;
    tafilec doc(nullptr, tsinglerect{0, 0, 1000, 1000});
    doc.SetFileName(folder.File("fuzz.A"));
    TinCadfile reader(TinCadfile::Variant::ByExt, "fuzz.cad", bytes, true, nullptr, &doc);
    reader.Silent = true;
    const Status frame = reader.OpenText();
    if (!frame.ok()) {
        if (frame.message().empty()) std::abort(); // a refusal always says why
        return 0;
    }
    (void)reader.ReadBlocks();
    if (reader.Protocol().empty()) std::abort(); // the title line is always written
    tcadreadoptions options;
    options.FileName = "fuzz.A";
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
