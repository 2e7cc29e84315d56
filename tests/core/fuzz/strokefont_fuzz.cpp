/*
 * Feeds arbitrary bytes to ReadStrokedFont and follows one of two paths: a refusal is checked for
 * its message and an unchanged font, while an accepted font has all 256 codes walked by a
 * tstrokereader. Refused and accepted input both return 0; a broken rule aborts the process.
 */
#include "tests/core/fuzz/strokefont_fuzz.h"

#include "core/strokefont.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace qm::test {

namespace {

// The code is the character being walked, or -1 when the failure concerns the whole font.
[[noreturn]] void Broken(const char* what, int code) {
    std::fprintf(stderr, "stroked font: %s (code %d)\n", what, code);
    std::abort();
}

bool Untouched(const tstrokefont& font) {
    const tstrokefont fresh;
    return font.Header == fresh.Header && font.Offsets == fresh.Offsets && font.Widths == fresh.Widths &&
           font.Defined == fresh.Defined && font.Strokes.empty() && font.StrokeSize == 0 && !font.Loaded();
}

} // namespace

int FuzzStrokeFontReader(const uint8_t* data, size_t size) {
    tstrokefont font;
    const Status read = ReadStrokedFont(std::span<const uint8_t>(data, size), font);
    if (!read.ok()) {
        // The loader words the user's message with the file's name; the reader says why.
        if (read.message().empty()) Broken("a font refused without a reason", -1);
        if (!Untouched(font)) Broken("a refused font changed", -1);
        return 0;
    }
    if (!font.Loaded()) Broken("a font taken without a scale", -1);
    for (int code = 0; code < 256; ++code) {
        tstrokereader reader(font, static_cast<uint8_t>(code));
        tstrokecmd cmd;
        size_t steps = 0;
        while (reader.Next(cmd)) {
            // Bounds the walk, so a reader that loops aborts instead of hanging: with Strokes of
            // size 10, the eleventh command fails.
            if (++steps > font.Strokes.size()) Broken("a glyph does not end", code);
            if (cmd.x < -64 || cmd.x > 63 || cmd.y < -64 || cmd.y > 63) Broken("a point beyond 7 bits", code);
            if (cmd.radius < 0 || cmd.radius > 127) Broken("a radius beyond 7 bits", code);
        }
        if (!font.Defined[code] && steps != 0) Broken("a code the font does not define is drawn", code);
    }
    return 0;
}

} // namespace qm::test
