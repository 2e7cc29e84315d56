// The byte writer and the checked byte reader of the cadastral map file, its versions and
// the warnings of one read or write.
#include "mapio/cadmap/cadmapio.h"

#include "core/codepage.h"
#include "core/feedback.h"
#include "core/pointregistry.h"
#include "map/elements/line.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace qm::cadmap {

// --- Versions ---

tlayout LayoutOf(std::string_view version) {
    // The comparisons below are plain text comparisons, byte by byte. They follow the version
    // order only while the minor number has two digits: "V6.09" sorts before "V6.11", but "V6.9"
    // would sort after "V6.23".
    const std::string v(version);
    tlayout l;
    l.Version = v;
    l.HeaderBlock = v >= "V6.14";
    // Gives 0 up to V6.11, 1 for V6.14, 2 for V6.17 to V6.20 and 3 from V6.21 on.
    l.LineRecord = v <= "V6.11" ? 0 : v < "V6.17" ? 1 : v < "V6.21" ? 2 : 3;
    l.VertexSize = v >= "V6.22" ? 16 : 12;
    l.PairCount = v >= "V6.16";
    l.ContourScale = v >= "V6.17";
    l.LabelPoints = v >= "V6.19";
    l.ContourLayer = v >= "V6.21";
    l.ShortRefs = v <= "V6.11";
    l.ElementScale = v >= "V6.17";
    l.ElementLayer = v >= "V6.21";
    l.PointRecord = v < "V6.17" ? 0 : v < "V6.20" ? 1 : v < "V6.23" ? 2 : 3;
    l.PointLayer = v >= "V6.21";
    l.PointScaleChecked = v >= "V6.20";
    l.Current = v >= "V6.23";
    return l;
}

// Takes up to five characters from the first V of the first line. Without a V the answer sorts
// below every threshold in LayoutOf, so the file gets the oldest layout.
std::string VersionOf(std::string_view bytes) {
    const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
    const size_t v = line.find('V');
    if (v == std::string_view::npos) return "V1.00";
    return std::string(line.substr(v, 5));
}

// --- Warnings ---

void twarnings::Add(std::string text) {
    if (list_.size() < MaxKept)
        list_.push_back(std::move(text));
    else
        ++dropped_;
}

// Turns the count of dropped warnings into one closing line, which may stand past MaxKept. The
// count is then cleared, so a second call adds nothing.
void twarnings::Finish() {
    if (dropped_ > 0) list_.push_back(W1251("... и още ") + std::to_string(dropped_) + W1251(" съобщения"));
    dropped_ = 0;
}

// --- Writing ---

void tout::Int16(int16_t v) {
    // Low byte first, whatever the machine's own order: 258 goes out as 02 01, and -2 as FE FF.
    const auto u = static_cast<uint16_t>(v);
    Byte(static_cast<uint8_t>(u & 0xFF));
    Byte(static_cast<uint8_t>(u >> 8));
}

void tout::Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

void tout::Single(float v) {
    Int32(std::bit_cast<int32_t>(v));
}

void tout::Double(double v) {
    const auto u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        Byte(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

void tout::WarnCut(twarnings& warnings, const std::string& what, size_t size) {
    warnings.Add(what + W1251(": текстът от ") + std::to_string(size) + W1251(" байта е съкратен до 255"));
}

// Always writes 11 bytes: the length, the text and zero filling. A text of three characters is
// followed by seven zeros; tin::Str10 counts on this fixed size.
void tout::Str10(std::string_view text) {
    text = text.substr(0, 10);
    Byte(static_cast<uint8_t>(text.size()));
    Raw(text);
    Bytes.append(10 - text.size(), '\0');
}

// Overwrites four bytes already written, so at + 3 must lie inside Bytes; nothing is appended.
void tout::Patch32(size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        Bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// --- Reading ---

void tin::Fail(size_t at, std::string detail) {
    // Throws, so the checks that call it need no return of their own.
    throw tformaterror{at, std::move(detail)};
}

void tin::Need(size_t n) const {
    if (Left() < n)
        Fail(W1251("файлът свършва: трябват ") + std::to_string(n) + W1251(" байта, остават ") +
             std::to_string(Left()));
}

uint8_t tin::Byte() {
    Need(1);
    return static_cast<uint8_t>(data_[pos_++]);
}

int16_t tin::Int16() {
    Need(2);
    // Each char passes through uint8_t first: where char is signed, a byte from 0x80 up would
    // otherwise spread its sign over the high byte.
    const auto u =
        static_cast<uint16_t>(static_cast<uint8_t>(data_[pos_]) | static_cast<uint8_t>(data_[pos_ + 1]) << 8);
    pos_ += 2;
    return static_cast<int16_t>(u);
}

int32_t tin::Int32() {
    Need(4);
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
}

float tin::Single() {
    return std::bit_cast<float>(Int32());
}

double tin::Double() {
    Need(8);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= static_cast<uint64_t>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return std::bit_cast<double>(u);
}

double tin::Finite(double value, size_t at) {
    if (!std::isfinite(value)) Fail(at, W1251("координатата не е крайно число"));
    return value;
}

float tin::CheckCoord(double value, size_t at) {
    // The range is tested before the cast, because converting a double beyond float's range is
    // undefined: 1e39 is finite but fails here.
    if (!(std::fabs(Finite(value, at)) <= std::numeric_limits<float>::max()))
        Fail(at, W1251("координатата не е крайно число"));
    return static_cast<float>(value);
}

std::string tin::Str() {
    // Kept so that a failure points at the length byte, not at the text after it.
    const size_t at = pos_;
    const uint8_t n = Byte();
    if (Left() < n) Fail(at, W1251("низ от ") + std::to_string(n) + W1251(" байта, остават ") + std::to_string(Left()));
    std::string text(data_.substr(pos_, n));
    pos_ += n;
    return text;
}

std::string tin::Str10() {
    const size_t at = pos_;
    Need(11);
    const uint8_t n = Byte();
    if (n > 10) Fail(at, W1251("номер на точка от ") + std::to_string(n) + W1251(" знака (най-много 10)"));
    std::string text(data_.substr(pos_, n));
    // Moves past the whole field, not just the n characters used, to land on the next record item.
    pos_ += 10;
    return text;
}

void tin::Skip(size_t n) {
    Need(n);
    pos_ += n;
}

int32_t tin::Count(std::string_view what, size_t each) {
    const size_t at = pos_;
    const int32_t n = Int32();
    // Dividing avoids the overflow that n * each could have. With 100 bytes left and 12 for each
    // item, 8 is accepted and 9 refused, before a caller loops or reserves by the count.
    if (n < 0 || (each > 0 && static_cast<size_t>(n) > Left() / each))
        Fail(at,
             W1251(what) + " " + std::to_string(n) + W1251(", остават ") + std::to_string(Left()) + W1251(" байта"));
    return n;
}

void treader::Progress() {
    if (Gauge && static_cast<int64_t>(In.Pos()) >= Gauge->NextUpdate()) Gauge->SetPos(static_cast<int32_t>(In.Pos()));
}

// --- Shared by sections ---

tsinglerect VertexBounds(const tline& line) {
    // A line without points has no vertex to start from, so its stored bounds are returned.
    if (line.PointCount() == 0) return line.Bounds;
    tsinglepoint p = line.Vertex(line.First);
    // Starts from the first vertex rather than zeros, which would pull the origin into the box.
    tsinglerect box{p.x, p.y, p.x, p.y};
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        p = line.Vertex(i);
        box.Left = std::min(box.Left, p.x);
        box.Right = std::max(box.Right, p.x);
        box.Top = std::min(box.Top, p.y);
        box.Bottom = std::max(box.Bottom, p.y);
    }
    return box;
}

} // namespace qm::cadmap
