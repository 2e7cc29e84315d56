/*
 * Turns a ttilefile into the header bytes of a tile file and back, and works out from the tile
 * table how long each image is. TileHeaderBytes, TileHeaderSize and ParseTileHeader each spell out
 * the same field order, so a change of layout has to be made in all three. ReadTileHeader feeds
 * the parser a growing prefix of the file until the whole header fits. Image bytes are not
 * interpreted here; only their offsets are checked and carried.
 */
#include "georef/raster/tilefile.h"

#include "core/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace qm {

namespace {

constexpr uint32_t MaxPathBytes = 4096;
constexpr size_t RefPointBytes = 17;
// 16 bytes of bounds, 2 of scale range, 8 of offset and 12 for X0, Y0 and Level.
// sizeof(ttilerecord) would not do, since the struct may hold padding.
constexpr size_t TileBytes = 38;

class tle {
public:
    std::string out;
    void U8(uint8_t v) { out.push_back(char(v)); }
    void I32(int32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Str(const std::string& s) {
        I32(int32_t(s.size()));
        out += s;
    }
    void Rect(const tsinglerect& r) { F32(r.Left), F32(r.Top), F32(r.Right), F32(r.Bottom); }
    void Range(tscalerange r) { U8(r.Low), U8(r.High); }

private:
    // Appends the value as it lies in memory, so the little-endian order of the file comes from
    // the machine this runs on.
    void Raw(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
};

// Reads little-endian values; running past the bytes sets short_ and yields zeros.
class tlein {
public:
    explicit tlein(std::span<const uint8_t> b) : b_(b) {}
    // n is 64 bits wide so that an int32 count times a record size cannot wrap.
    bool Has(uint64_t n) const { return pos_ + n <= b_.size(); }
    bool Short() const { return short_; }
    size_t Pos() const { return pos_; }
    template <class T> T Get() {
        T v{};
        if (!Has(sizeof(T))) {
            short_ = true;
            // Moving to the end makes the reads that follow fail too, instead of picking up bytes
            // from the middle of a field.
            pos_ = b_.size();
            return v;
        }
        std::memcpy(&v, &b_[pos_], sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    std::string Str(size_t n) {
        if (!Has(n)) {
            short_ = true;
            pos_ = b_.size();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(&b_[pos_]), n);
        pos_ += n;
        return s;
    }
    tsinglerect Rect() {
        tsinglerect r;
        // The comma operator runs left to right, which keeps the reads in file order; as arguments
        // of one function call they would have no fixed order.
        r.Left = Get<float>(), r.Top = Get<float>(), r.Right = Get<float>(), r.Bottom = Get<float>();
        return r;
    }
    tscalerange Range() {
        tscalerange r;
        r.Low = Get<uint8_t>(), r.High = Get<uint8_t>();
        return r;
    }

private:
    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    bool short_ = false;
};

// Code 1 is final. Code 2 is kept for a header that needs more bytes, and ReadTileHeader tells the
// two apart by it.
Status Bad(std::string_view what) {
    return Status(1, W1251("Повреден файл с плочки: ") + W1251(what));
}

// A position that is no number would place the raster nowhere.
bool Finite(const tsinglerect& r) {
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

} // namespace

std::string TileHeaderBytes(const ttilefile& f) {
    tle o;
    o.Rect(f.Bounds);
    o.Range(f.Range);
    // Version 0 leaves these 20 bytes out, so the path length lands at offset 18, where the parser
    // looks for a version.
    if (f.Version >= 1) {
        o.I32(f.Version);
        o.F64(f.RefX);
        o.F64(f.RefY);
    }
    o.Str(f.Path);
    o.U8(f.Visible);
    o.I32(int32_t(f.RefPoints.size()));
    for (const trefpointrecord& p : f.RefPoints) {
        o.I32(p.Column), o.I32(p.Row), o.F32(p.X), o.F32(p.Y), o.U8(p.InUse);
    }
    o.I32(f.Width);
    o.I32(f.Height);
    o.U8(f.Kind);
    o.Str(f.TilePath);
    o.I64(f.EndOffset);
    o.I32(int32_t(f.Tiles.size()));
    for (const ttilerecord& t : f.Tiles) {
        o.Rect(t.Bounds);
        o.Range(t.Range);
        o.I64(t.Offset);
        o.I32(t.X0), o.I32(t.Y0), o.I32(t.Level);
    }
    return o.out;
}

// Must agree with TileHeaderBytes to the byte: WriteTileFile places the first image at this size
// before the header is serialized. Version 1 with paths of 10 and 14 bytes, no reference points
// and 2 tiles gives 18 + 20 + 4 + 10 + 1 + 4 + 0 + 9 + 4 + 14 + 8 + 4 + 76 = 172.
uint64_t TileHeaderSize(const ttilefile& f) {
    return 18 + (f.Version >= 1 ? 20 : 0) + 4 + f.Path.size() + 1 + 4 + RefPointBytes * f.RefPoints.size() + 9 + 4 +
           f.TilePath.size() + 8 + 4 + TileBytes * f.Tiles.size();
}

Result<ttilefile> ParseTileHeader(std::span<const uint8_t> bytes, uint64_t fileSize, uint64_t* needBytes) {
    if (needBytes) *needBytes = 0;
    bytes = bytes.first(std::min<uint64_t>(bytes.size(), fileSize));
    tlein in(bytes);
    // How many bytes the header needs when the ones given end early: enough to go on.
    auto more = [&](uint64_t atLeast) -> Status {
        if (atLeast > fileSize) return Bad("файлът е по-къс от заглавната част");
        // This is reached only when atLeast exceeds the bytes given and lies within the file, so
        // the answer grows with each call and never passes fileSize. With 65536 bytes given and a
        // larger file, up to 135168 are asked for at once, which keeps the number of rounds low.
        if (needBytes) *needBytes = std::max<uint64_t>(atLeast, std::min<uint64_t>(fileSize, bytes.size() * 2 + 4096));
        return Status(2, W1251("Заглавната част е по-дълга от прочетеното"));
    };
    ttilefile f;
    // The 18 fixed bytes and the int32 that is either a version or a path length.
    if (!in.Has(22)) return more(22);
    f.Bounds = in.Rect();
    f.Range = in.Range();
    if (!Finite(f.Bounds)) return Bad("координати на растера");
    int32_t first = in.Get<int32_t>();
    // Of the values 0 to 3 only 1 is accepted. The path length then follows the two doubles and is
    // read into first again, so both layouts continue alike below.
    if (first >= 0 && first < 4) {
        f.Version = first;
        if (first != 1) return Bad("непозната версия");
        if (!in.Has(20)) return more(in.Pos() + 20);
        f.RefX = in.Get<double>();
        f.RefY = in.Get<double>();
        if (!std::isfinite(f.RefX) || !std::isfinite(f.RefY)) return Bad("референтна точка");
        first = in.Get<int32_t>();
    } else {
        f.Version = 0;
    }
    if (first < 0 || uint32_t(first) > MaxPathBytes) return Bad("дължина на пътя");
    // The 5 bytes more are the visible byte and the next count. Each such check reaches through
    // the following count, so that count is read from bytes known to be there.
    if (!in.Has(uint64_t(first) + 5)) return more(in.Pos() + first + 5);
    f.Path = in.Str(size_t(first));
    f.Visible = in.Get<uint8_t>();
    const int32_t m = in.Get<int32_t>();
    // Measured against the file before the resize below, so a damaged count cannot ask for memory
    // out of proportion to the file.
    if (m < 0 || in.Pos() + uint64_t(m) * RefPointBytes > fileSize) return Bad("брой опорни точки");
    if (!in.Has(uint64_t(m) * RefPointBytes + 13)) return more(in.Pos() + uint64_t(m) * RefPointBytes + 13);
    f.RefPoints.resize(size_t(m));
    for (trefpointrecord& p : f.RefPoints) {
        p.Column = in.Get<int32_t>(), p.Row = in.Get<int32_t>();
        p.X = in.Get<float>(), p.Y = in.Get<float>();
        p.InUse = in.Get<uint8_t>();
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return Bad("координати на опорна точка");
    }
    f.Width = in.Get<int32_t>();
    f.Height = in.Get<int32_t>();
    f.Kind = in.Get<uint8_t>();
    if (f.Width <= 0 || f.Height <= 0) return Bad("размер на изображението");
    if (f.Kind != 1 && f.Kind != 2) return Bad("вид на плочките");
    const int32_t k = in.Get<int32_t>();
    if (k < 0 || uint32_t(k) > MaxPathBytes) return Bad("дължина на пътя на плочките");
    if (!in.Has(uint64_t(k) + 12)) return more(in.Pos() + k + 12);
    f.TilePath = in.Str(size_t(k));
    f.EndOffset = in.Get<int64_t>();
    const int32_t t = in.Get<int32_t>();
    if (t < 0 || in.Pos() + uint64_t(t) * TileBytes > fileSize) return Bad("брой плочки");
    if (!in.Has(uint64_t(t) * TileBytes)) return more(in.Pos() + uint64_t(t) * TileBytes);
    const uint64_t tableEnd = in.Pos() + uint64_t(t) * TileBytes;
    // An end offset equal to tableEnd passes: that is a file whose tiles have no images.
    if (f.EndOffset < int64_t(tableEnd) || uint64_t(f.EndOffset) > fileSize) return Bad("край на плочките");
    f.Tiles.resize(size_t(t));
    for (ttilerecord& r : f.Tiles) {
        r.Bounds = in.Rect();
        r.Range = in.Range();
        r.Offset = in.Get<int64_t>();
        r.X0 = in.Get<int32_t>(), r.Y0 = in.Get<int32_t>(), r.Level = in.Get<int32_t>();
        // -1 is the one negative offset allowed. The end offset itself is refused, as an image
        // starting there would have no bytes.
        if (r.Offset != -1 && (r.Offset < int64_t(tableEnd) || r.Offset >= f.EndOffset))
            return Bad("отместване на плочка");
        if (r.Level < 0 || r.Level > 30 || r.X0 < 0 || r.Y0 < 0 || !Finite(r.Bounds)) return Bad("плочка");
    }
    if (in.Short()) return Bad("файлът е по-къс от заглавната част");
    return f;
}

// Starts with at most 64 KB and reads again from the beginning with the size the parser asked for.
// Code 2 therefore never reaches the caller. An empty file ends in the first round, because the 22
// bytes asked for exceed its size.
Result<ttilefile> ReadTileHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде отворен"));
    const uint64_t size = uint64_t(in.tellg());
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(size, 64 * 1024)));
    for (;;) {
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        // A read that comes up short, as when the file shrank after its size was taken, sets the
        // stream's fail state and ends here.
        if (!in) return Status(1, W1251("Файлът ") + MessageName(path) + W1251(" не може да бъде прочетен"));
        uint64_t need = 0;
        auto parsed = ParseTileHeader(bytes, size, &need);
        if (parsed.ok() || parsed.status().code() != 2) return parsed;
        bytes.resize(size_t(need));
    }
}

// Lengths are not stored, so they follow from the sorted offsets. Offsets 1000, 1500, 1500 and -1
// with end offset 2100 give 500, 600, 600 and 0. The tiles may stand in any order in the table.
std::vector<uint64_t> TileImageLengths(const ttilefile& f) {
    std::vector<uint64_t> lengths(f.Tiles.size(), 0);
    std::vector<int64_t> offsets;
    for (const ttilerecord& t : f.Tiles)
        if (t.Offset >= 0) offsets.push_back(t.Offset);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (size_t i = 0; i < f.Tiles.size(); ++i) {
        const int64_t at = f.Tiles[i].Offset;
        if (at < 0) continue;
        // upper_bound finds the first offset strictly greater, so tiles sharing an image get its
        // full length and not 0.
        const auto next = std::upper_bound(offsets.begin(), offsets.end(), at);
        lengths[i] = uint64_t((next == offsets.end() ? f.EndOffset : *next) - at);
    }
    return lengths;
}

std::optional<DbfDiskLook> TileFileLook(const std::string& path) {
    DbfDiskLook look;
    if (!DbfLookOf(path, look)) return std::nullopt;
    return look;
}

} // namespace qm
