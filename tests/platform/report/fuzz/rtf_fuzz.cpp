/*
 * Reads any bytes as an RTF template and aborts when a refusal has no message or the formats of an
 * accepted text do not match its characters.
 */
#include "tests/platform/report/fuzz/rtf_fuzz.h"

#include "platform/report/rtfreader.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qm::test {

int FuzzRtfReader(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Result<trichtext> read = ReadRtf(bytes);
    if (!read.ok()) {
        if (read.status().message().empty()) {
            std::fprintf(stderr, "a refused template without a message\n");
            std::abort();
        }
        return 0;
    }
    const trichtext& t = read.value();
    if (t.fmt.size() != size_t(t.text.size())) {
        std::fprintf(stderr, "characters and formats differ in number\n");
        std::abort();
    }
    // Each entry is an index into formats, so one equal to the size is already out of range.
    for (uint16_t f : t.fmt)
        if (f >= t.formats.size()) {
            std::fprintf(stderr, "a format index beyond the formats\n");
            std::abort();
        }
    return 0;
}

} // namespace qm::test
