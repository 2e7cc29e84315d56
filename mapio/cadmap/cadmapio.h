// What the reader and the writer of the cadastral map file share: the layout of each
// version, the byte writer, the checked byte reader, and one routine pair per section of
// the file. Private to mapio/cadmap.
//
// File layout (all numbers little-endian): the header line, a 16-byte fixed header, the
// header block (from V6.14), the document fields, the line, territory, text, sign and
// point sections, text A again, the contour index, the line index and a 40-byte trailer.
#pragma once

#include "core/geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

class tafilec;
class tcontour;
class tfeedback;
class tline;
class tzeml;

namespace cadmap {

// --- Versions ---

// What the file of a version holds, decided once from its five characters (compared
// character by character, as the versions are).
struct tlayout {
    std::string Version;
    bool HeaderBlock = true;       // from V6.14
    int LineRecord = 3;            // 0 V6.11, 1 V6.12 to V6.16, 2 V6.17 to V6.20, 3 from V6.21
    size_t VertexSize = 16;        // 12 bytes before V6.22
    bool PairCount = true;         // a count of inner-contour pairs from V6.16; a flag byte before
    bool ContourScale = true;      // the contour's scale range from V6.17
    bool LabelPoints = true;       // second and third label point from V6.19
    bool ContourLayer = true;      // layer and separate-object number from V6.21
    bool ShortRefs = false;        // V6.11: 3-byte line references
    bool ElementScale = true;      // scale range and level mask of texts and signs from V6.17
    bool ElementLayer = true;      // layer of texts and signs from V6.21
    int PointRecord = 3;           // 0 V6.11 to V6.16, 1 V6.17 to V6.19, 2 V6.20 to V6.22, 3 V6.23
    bool PointLayer = true;        // from V6.21
    bool PointScaleChecked = true; // from V6.20 a scale range out of order is replaced
    bool Current = true;           // V6.23: the indexes and the trailer are checked too
};
tlayout LayoutOf(std::string_view version);

// The version of a file: the five characters from the first "V" of its first line;
// "V1.00" when that line has none.
std::string VersionOf(std::string_view bytes);

// --- Warnings ---

// At most MaxKept texts are kept; the rest are counted and summed up in one more.
class twarnings {
public:
    static constexpr size_t MaxKept = 100;
    explicit twarnings(std::vector<std::string>& list) : list_(list) {}
    void Add(std::string text);
    // Appends the count of the texts left out; call once at the end.
    void Finish();

private:
    std::vector<std::string>& list_;
    size_t dropped_ = 0;
};

// --- Writing ---

class tout {
public:
    std::string Bytes;

    void Byte(uint8_t v) { Bytes += static_cast<char>(v); }
    void Int16(int16_t v);
    void Int32(int32_t v);
    void Single(float v);
    void Double(double v);
    void Raw(std::string_view bytes) { Bytes += bytes; }
    // One length byte and the bytes. A text over 255 bytes would not fit its length byte:
    // its first 255 bytes are written and the element what() names is warned.
    template <class What> void Str(std::string_view text, twarnings& warnings, What&& what) {
        if (text.size() > 255) {
            WarnCut(warnings, what(), text.size());
            text = text.substr(0, 255);
        }
        Byte(static_cast<uint8_t>(text.size()));
        Raw(text);
    }
    // A string in 11 bytes: the length byte (at most 10), then ten places.
    void Str10(std::string_view text);
    void Point(tsinglepoint p) {
        Single(p.x);
        Single(p.y);
    }
    // The offset of the next byte; the writer refuses files over 2 GiB before they are saved.
    int32_t Offset() const { return static_cast<int32_t>(Bytes.size()); }
    void Patch32(size_t at, int32_t v);

private:
    static void WarnCut(twarnings& warnings, const std::string& what, size_t size);
};

struct twriter {
    twriter(tafilec& doc, twarnings& warn) : Doc(doc), Warn(warn) {}
    tafilec& Doc;
    twarnings& Warn;
    tout Out;
    // The number written for each line, and the lines in writing order with their offsets.
    std::unordered_map<const tline*, int32_t> Numbers;
    std::vector<std::pair<tline*, int32_t>> LineIndex;
    // Contours of the first group of the current territory with their offsets.
    std::vector<std::pair<tcontour*, int32_t>> ContourIndex;
    // Section offsets for the trailer: text, sign, point, contour index, line index,
    // territory.
    std::array<int32_t, 6> Sections{};
};

void WriteHeader(twriter& w); // header line, fixed header, header block, document fields
void WriteHeaderBlock(twriter& w);
void WriteLines(twriter& w);       // line section
void WriteTerritories(twriter& w); // territory section
void WriteTexts(twriter& w);
void WriteSigns(twriter& w);
void WritePoints(twriter& w);
void WriteTail(twriter& w); // text A again, the two indexes and the trailer

// --- Reading ---

// A damaged file: where reading stopped and why (Windows-1251). Thrown inside the reader
// only; ReadCadMap turns it into its result.
struct tformaterror {
    size_t Offset = 0;
    std::string Detail;
};

// Little-endian values from the bytes, each checked against the bytes left.
class tin {
public:
    tin(std::string_view data, size_t pos) : data_(data), pos_(pos) {}

    size_t Pos() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Left() const { return data_.size() - pos_; }
    std::string_view Data() const { return data_; }
    void Seek(size_t pos) { pos_ = pos; }

    uint8_t Byte();
    int16_t Int16();
    int32_t Int32();
    float Single();
    double Double();
    std::string Str();
    // A string in 11 bytes (see tout::Str10).
    std::string Str10();
    tsinglepoint Point() {
        const float x = Single();
        return {x, Single()};
    }
    // A coordinate (a single; a double for survey points) moved by the read offset, as the
    // document keeps it: refused when it is not a finite number, since positions order the
    // document's trees and its point index.
    float Coord(double offset) {
        const size_t at = pos_;
        return CheckCoord(Single() + offset, at);
    }
    double CoordDouble(double offset) {
        const size_t at = pos_;
        return Finite(Double() + offset, at);
    }
    // The checks of a value read at `at`: a finite number, and one a single holds.
    static double Finite(double value, size_t at);
    static float CheckCoord(double value, size_t at);
    void Skip(size_t n);
    // A count of records of at least `each` bytes: refused when negative or when that many
    // records cannot fit in the bytes left. `what` names it, in UTF-8.
    int32_t Count(std::string_view what, size_t each);

    [[noreturn]] void Fail(std::string detail) const { Fail(pos_, std::move(detail)); }
    [[noreturn]] static void Fail(size_t at, std::string detail);

private:
    void Need(size_t n) const;

    std::string_view data_;
    size_t pos_;
};

struct treader {
    treader(tafilec& doc, twarnings& warn, std::string_view bytes, tlayout layout, tfeedback* gauge)
        : Doc(doc), Warn(warn), In(bytes, 0), Layout(std::move(layout)), Gauge(gauge) {}
    tafilec& Doc;
    twarnings& Warn;
    tin In;
    tlayout Layout;
    tfeedback* Gauge = nullptr;
    // The document's reference point stays even when it is (0, 0): it holds elements already.
    bool KeepOrigin = false;
    // The read offset: the file's reference point less the document's, added to every
    // coordinate read (0 unless the document had a reference point of its own).
    double Dx = 0, Dy = 0;
    // The writer's line numbers, while the territory section is read.
    std::unordered_map<int32_t, tline*> Lines;
    // The territory of each contour record of a first group, by the record's offset: the
    // contour index names the territory that was current when the file was written.
    std::unordered_map<size_t, tzeml*> FirstGroupRecords;
    // Where the sections began: text, sign, point, -, -, territory (as the trailer).
    std::array<int64_t, 6> Sections{-1, -1, -1, -1, -1, -1};
    // Elements dropped because one of their kind already stands at their place.
    int32_t DroppedSigns = 0, DroppedPoints = 0;

    // The gauge follows the position, about a hundred times over the file.
    void Progress();
};

void ReadHeader(treader& r); // fixed header, header block, document fields
void ReadHeaderBlock(treader& r);
void ReadLines(treader& r);
void ReadTerritories(treader& r);
void ReadTexts(treader& r);
void ReadSigns(treader& r);
void ReadPoints(treader& r);
// The trailer's saved rectangle; of a V6.23 file also text A again, the indexes and the
// trailer's offsets, checked against what was read.
void ReadTail(treader& r);

// --- Shared by sections ---

// The bounds of a line's vertices, without re-laying a one-point line as its bounds slot
// would; the line's own bounds for a line without vertices.
tsinglerect VertexBounds(const tline& line);
// Reverses the first n elements of a chain linked through Next, so that elements filed at
// the head one by one stand in the order they were read.
template <class T> void ReverseHead(T*& head, int32_t n) {
    T* const first = head;
    T* done = nullptr;
    T* rest = head;
    for (int32_t i = 0; i < n && rest; ++i) {
        T* next = rest->Next;
        rest->Next = done;
        done = rest;
        rest = next;
    }
    if (!done) return;
    first->Next = rest;
    head = done;
}

} // namespace cadmap
} // namespace qm
