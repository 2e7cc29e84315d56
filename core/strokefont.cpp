/*
 * Reads stroke fonts from ".chr" bytes into one table, decodes their glyphs and measures them.
 * LoadStrokeFonts calls LoadStrokedFont for each file, which finds and reads it and has
 * ReadStrokedFont check the bytes and fill the table entry. Bounds are found by pulling commands
 * from a tstrokereader until it reports the end, while widths come straight from the Widths table.
 * Measuring a font that is not loaded gives width 0 or a point rectangle. The table has no lock,
 * so loading has to be over before other threads measure.
 */
#include "core/strokefont.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/programfolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qm {

namespace {

constexpr size_t kHeaderSize = 144;
constexpr size_t kTextHeaderSize = 128;

// Reads low byte first. The span does not check its index, so the caller must know that at + 1 is
// inside.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

Status Bad(std::string detail) {
    return Status(FontFileDamaged, std::move(detail));
}

// The path of a file in its folder whose name matches case-insensitively (ASCII), or the
// path itself when none does.
std::filesystem::path FindCaseInsensitive(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return path;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder is
    // named outright.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string wanted = AnsiLowerCase(path.filename().string());
    // An error ends the search like a folder without a match. The unchanged path then goes back,
    // and opening it gives the caller its failure.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (AnsiLowerCase(it->path().filename().string()) == wanted) return it->path();
    return path;
}

} // namespace

tstrokefonttable& StrokeFonts() {
    static tstrokefonttable table;
    return table;
}

const tstrokefont* FontEntry(int entry) {
    if (entry < 1 || entry > 12) return nullptr;
    return &StrokeFonts()[size_t(entry)];
}

const tstrokefont* TextFont(int font) {
    return font >= 1 && font <= 4 ? FontEntry(font) : nullptr;
}

const tstrokefont* SymbolFont(int symbolFont) {
    // Symbol font 1 is entry 5 and symbol font 8 is entry 12. The range is checked here because
    // FontEntry would take 0 as text font 4.
    return symbolFont >= 1 && symbolFont <= 8 ? FontEntry(4 + symbolFont) : nullptr;
}

Status ReadStrokedFont(std::span<const uint8_t> bytes, tstrokefont& font) {
    if (bytes.size() < kHeaderSize)
        return Bad(std::to_string(bytes.size()) + " bytes, shorter than the 144-byte header");
    // Without a Ctrl-Z the search returns its end, so ctrlZ becomes 128 and the next check refuses
    // the file.
    const uint8_t* textEnd = std::find(bytes.data(), bytes.data() + kTextHeaderSize, uint8_t(26));
    const size_t ctrlZ = size_t(textEnd - bytes.data());
    // After the text: header size (2 bytes), font name (4), font data size (2).
    if (ctrlZ + 8 >= kTextHeaderSize) return Bad("no end of the header text before byte 119");
    const int32_t dataSize = U16(bytes, ctrlZ + 7);
    if (bytes[128] != '+') return Bad("no stroke-font signature at byte 128");
    // Read as signed, so a stored 0x8000 or more turns negative and is refused below instead of
    // passing as a huge count.
    const int32_t count = int16_t(U16(bytes, 129));
    const int32_t first = bytes[132];
    const int32_t scale = int8_t(bytes[136]);
    if (count < 0) return Bad("character count " + std::to_string(count));
    // Keeps first + i inside the 256-slot tables filled below: first 32 with count 224 just fits.
    if (first + count > 256)
        return Bad("characters " + std::to_string(first) + " + " + std::to_string(count) + " pass code 255");
    // The data size covers 16 bytes of font header and 3 per character (offset 2, width 1); the
    // rest is strokes. A size of 1000 with 100 characters leaves 1000 - 300 - 16 = 684 bytes, and
    // the file must hold 144 + 300 + 684 = 1128.
    const int32_t strokeSize = dataSize - 3 * count - 16;
    if (strokeSize < 0)
        return Bad("font data size " + std::to_string(dataSize) + " is too small for " + std::to_string(count) +
                   " characters");
    const size_t needed = kHeaderSize + 3 * size_t(count) + size_t(strokeSize);
    if (bytes.size() < needed)
        return Bad("file holds " + std::to_string(bytes.size()) + " bytes, the header promises " +
                   std::to_string(needed));
    // Loaded() takes a scale above 0 as its sign, and the measuring code divides by it.
    if (scale <= 0) return Bad("origin to top of capital is " + std::to_string(scale));

    // Filled apart and moved into font only at the end, so a failure halfway through the
    // characters leaves the caller's font as it was.
    tstrokefont f;
    std::copy_n(bytes.begin(), kHeaderSize, f.Header.begin());
    const size_t words = size_t(strokeSize) / 2;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t offset = U16(bytes, kHeaderSize + 2 * size_t(i));
        // File offsets count bytes, Offsets counts words: 10 becomes 5. With no stroke words at
        // all, every offset is refused.
        if (size_t(offset / 2) >= words)
            return Bad("character " + std::to_string(first + i) + ": offset " + std::to_string(offset) +
                       " outside the " + std::to_string(strokeSize) + " bytes of strokes");
        f.Offsets[size_t(first + i)] = uint16_t(offset / 2);
        // The widths start after the whole offset table, not beside each offset.
        f.Widths[size_t(first + i)] = bytes[kHeaderSize + 2 * size_t(count) + size_t(i)];
        f.Defined.set(size_t(first + i));
    }
    const size_t strokes = kHeaderSize + 3 * size_t(count);
    f.Strokes.resize(words);
    for (size_t i = 0; i < words; ++i)
        f.Strokes[i] = U16(bytes, strokes + 2 * i);
    f.StrokeSize = uint16_t(strokeSize);
    f.Scale = float(scale);
    // Counting up before the value is taken makes the first number 1, which keeps 0 for a font
    // never read. Fonts read again get a new number, so boxes kept by SymbolBounds stop matching.
    static std::atomic<uint64_t> generations{0};
    f.Generation = ++generations;
    font = std::move(f);
    return {};
}

Status LoadStrokedFont(int entry, const std::string& name, std::string* detail) {
    assert(entry >= 1 && entry <= 12 && "font entry outside 1..12");
    // Splits a failure in two: the Bulgarian Windows-1251 message goes into the Status, the exact
    // English reason into detail if the caller gave one.
    auto fail = [&](int code, std::string_view why, std::string what) {
        if (detail) *detail = std::move(what);
        return Status(code, W1251("Файла ") + MessageName(name) + ".chr" + W1251(why));
    };
    // The assert vanishes in builds with NDEBUG, so the range is tested again before it indexes
    // the table.
    if (entry < 1 || entry > 12)
        return fail(FontFileDamaged, " е повреден.", "font entry " + std::to_string(entry) + " outside 1..12");
    const std::filesystem::path path = FindCaseInsensitive(name + ".chr");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(FontFileMissing, " не е намерен.", "cannot open " + path.string());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(FontFileDamaged, " е повреден.", "cannot read " + path.string());
    const Status read = ReadStrokedFont(bytes, StrokeFonts()[size_t(entry)]);
    if (!read.ok()) return fail(FontFileDamaged, " е повреден.", path.string() + ": " + read.message());
    return {};
}

Status LoadStrokeFonts(std::string* detail) {
    EngineContext& engine = Engine();
    // The font names are appended without a separator, so ProgramFolder has to end in one.
    if (engine.ProgramFolder.empty()) engine.ProgramFolder = FolderString(ResolveProgramFolder(SystemEnv()));
    for (int n = 1; n <= 4; ++n)
        if (Status r = LoadStrokedFont(n, engine.ProgramFolder + "fon" + std::to_string(n), detail); !r.ok()) return r;
    for (int n = 1; n <= 8; ++n) {
        if (Status r = LoadStrokedFont(4 + n, engine.ProgramFolder + "sym" + std::to_string(n), detail); !r.ok())
            return r;
        // Must follow the load, which sets Scale from the file. The generation stays the same
        // here, which is why SymbolBounds compares the scale too.
        StrokeFonts()[size_t(4 + n)].Scale = 10.0f;
    }
    return {};
}

// --- Decoding ---

tstrokereader::tstrokereader(const tstrokefont& font, uint8_t ch) : font_(font) {
    // Both positions stay 0 for an undefined code, so the first Next already returns false.
    if (!font.Defined.test(ch)) return;
    pos_ = font.Offsets[ch];
    // Glyph lengths are not stored. The limit is the end of all strokes, and normally the 0 word
    // stops the reader earlier.
    end_ = font.Strokes.size();
}

bool tstrokereader::Next(tstrokecmd& cmd) {
    while (pos_ < end_) {
        const uint16_t word = font_.Strokes[pos_++];
        if (word == 0) {
            // Moves to the end so that further calls also return false instead of running on into
            // the next glyph.
            pos_ = end_;
            return false;
        }
        const uint16_t before = previous_;
        previous_ = word;
        // 0x8A85 has bits 7 and 15 set: a line to x = 5 (0x85 & 0x7F), y = 10 (0x8A & 0x7F). A low
        // byte of 0xFD would give x = 125 - 128 = -3.
        if (word & 0x80) {
            cmd = {};
            cmd.kind = (word & 0x8000) ? tstrokecmd::Draw : tstrokecmd::Move;
            cmd.x = Signed7(word);
            cmd.y = Signed7(word >> 8);
            return true;
        }
        cmd = {};
        // The centre is the word before: 0x8A85 followed by 0x0003 is a circle of radius 3 around
        // (5, 10).
        cmd.x = Signed7(before);
        cmd.y = Signed7(before >> 8);
        cmd.radius = word & 0x7F;
        switch (word >> 8) {
        case 0:
            cmd.kind = tstrokecmd::Circle;
            return true;
        case 1:
        case 4: {
            if (pos_ >= end_) return false;
            // Taken here as data, so an angle word of 0 does not end the glyph.
            const uint16_t angles = font_.Strokes[pos_++];
            previous_ = angles;
            cmd.kind = tstrokecmd::Arc;
            cmd.a1 = uint8_t(angles & 0xFF);
            cmd.a2 = uint8_t(angles >> 8);
            return true;
        }
        case 2:
            cmd.kind = tstrokecmd::FillStart;
            return true;
        case 3:
            cmd.kind = tstrokecmd::FillEnd;
            return true;
        default:
            // The loop goes on to the next word. cmd has been written by now, so its contents
            // count only when Next returns true.
            break; // a command of no meaning: skipped
        }
    }
    return false;
}

// --- Measuring ---

double StrokeCharWidth(int font, uint8_t ch) {
    const tstrokefont* f = FontEntry(font);
    return f && f->Loaded() ? CharWidth(*f, ch) : 0;
}

double StrokeTextWidth(int font, std::string_view text) {
    const tstrokefont* f = FontEntry(font);
    if (!f || !f->Loaded()) return 0;
    double sum = 0;
    // The cast matters where char is signed: codes from 0x80 would otherwise index below the
    // array. Undefined characters add 255 font units each.
    for (char c : text)
        sum += f->Widths[uint8_t(c)];
    return sum / f->Scale;
}

namespace {

tsinglerect BoundsOf(const tstrokefont* f, uint8_t ch, double x, double y, double xScale, double yScale) {
    tsinglerect r{float(x), float(y), float(x), float(y)};
    if (!f || !f->Loaded()) return r;
    // With xScale 2 and Scale 10, sx is 0.2 and a point at x = 5 lands 1 unit right of the origin.
    const double sx = xScale / f->Scale, sy = yScale / f->Scale;
    tstrokereader reader(*f, ch);
    tstrokecmd cmd;
    while (reader.Next(cmd)) {
        const double px = x + sx * cmd.x, py = y + sy * cmd.y;
        switch (cmd.kind) {
        case tstrokecmd::Move:
        case tstrokecmd::Draw:
            r.IncludePoint(float(px), float(py));
            break;
        case tstrokecmd::Circle:
        case tstrokecmd::Arc: {
            // The radius follows the horizontal scale alone, and a negative (mirrored) scale must
            // not make it negative. An arc counts as its full circle, so the box can be larger
            // than what is drawn.
            const double radius = std::abs(cmd.radius * sx);
            r.IncludePoint(float(px - radius), float(py - radius));
            r.IncludePoint(float(px + radius), float(py + radius));
            break;
        }
        default:
            break;
        }
    }
    return r;
}

} // namespace

tsinglerect GlyphBounds(uint8_t ch, int entry, double x, double y, double xScale, double yScale) {
    return BoundsOf(FontEntry(entry), ch, x, y, xScale, yScale);
}

tsinglerect SymbolBounds(uint8_t ch, int symbolFont, double x, double y, double xScale, double yScale) {
    // A map's signs are made at the origin as they are read, those of a type one after
    // another: the box asked for last is mostly the one asked for. Kept with the font's
    // generation and scale, and the numbers bit for bit.
    struct tlast {
        uint64_t generation = 0;
        float scale = 0;
        const tstrokefont* font = nullptr;
        uint8_t ch = 0;
        std::array<uint64_t, 4> at{};
        tsinglerect box;
    };
    // One remembered box per thread, so no lock is needed.
    thread_local tlast last;
    const tstrokefont* f = SymbolFont(symbolFont);
    // Comparing bits lets a NaN match itself and keeps 0.0 apart from -0.0.
    const std::array<uint64_t, 4> at{std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y),
                                     std::bit_cast<uint64_t>(xScale), std::bit_cast<uint64_t>(yScale)};
    if (f && f->Generation != 0 && last.generation == f->Generation && last.scale == f->Scale && last.font == f &&
        last.ch == ch && last.at == at)
        return last.box;
    const tsinglerect box = BoundsOf(f, ch, x, y, xScale, yScale);
    if (f) last = {f->Generation, f->Scale, f, ch, at, box};
    return box;
}

tsinglerect StrokeTextBounds(std::string_view text, int font, double x, double y, double xScale, double yScale,
                             double w) {
    tsinglerect r{float(x), float(y), float(x), float(y)};
    for (char c : text) {
        r.Union(GlyphBounds(uint8_t(c), font, x, y, xScale, yScale));
        // Every character advances the same distance, whatever its own width: w = 1 and xScale = 3
        // give steps of 6.
        x += (w + 1) * xScale;
    }
    return r;
}

} // namespace qm
