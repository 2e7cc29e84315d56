// Parsing a forest map file into its scratch form. Throws tmaptexterror on a damaged file
// and tmapversionerror on a newer version; the scratch form then frees what it holds.
#pragma once

#include "mapio/forestmap/forestmap.h"
#include "mapio/forestmap/mapformat.h"
#include "mapio/forestmap/maptext.h"
#include "mapio/forestmap/parsedmap.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qm {

class tfeedback;
class ttext;

namespace forestmap {

class tmapversionerror : public std::runtime_error {
public:
    explicit tmapversionerror(const std::string& version) : std::runtime_error(version), Version(version) {}
    std::string Version;
};

struct tparseoptions {
    bool ReferenceGiven = false;
    double RefX = 0, RefY = 0;
    tfeedback* Gauge = nullptr;
    // The bytes' CountLines when their reader counted them as it read them; -1: the parser
    // counts them when there is a gauge.
    int64_t Lines = -1;
    // Definitions the document already has (a merge): references of the file to their
    // names are counted with them.
    tblockdefs* ExistingDefs = nullptr;
    // Told now and then, with an offset, that the parse will not read the bytes before it
    // again (none: nobody asks).
    std::function<void(size_t)> Consumed;
};

// ReadForestMap, which tells release (when given) as the parse goes on that the bytes before
// an offset are no longer read, and at the end, with the size of the bytes, that none are,
// so that their holder can free them while the scratch form and the document grow.
Result<tmapfilereport> ReadForestMapBytes(tafile& doc, std::string_view bytes,
                                          const std::function<void(size_t)>& release, const tmapreadoptions& options);

// Line numbers of a file (never negative) to their index + 1 in tparsedmap::Lines, the first
// of equal numbers kept: an open-addressing table, without a node per line.
class tlinenumbers {
public:
    void Add(int32_t number, int32_t index);
    // The index + 1 of the number, 0 when the file has no such line.
    int32_t Find(int32_t number) const;

private:
    size_t Slot(int32_t number) const { return size_t((uint32_t(number) * 0x9E3779B1u) >> shift_); }
    void Grow();

    struct tslot {
        int32_t number = 0;
        int32_t index = 0; // 0: empty
    };
    std::vector<tslot> slots_;
    size_t used_ = 0;
    int shift_ = 32;
};

class tparser {
public:
    tparser(std::string_view bytes, tparsedmap& map, const tparseoptions& options);
    void Parse();

    // Pieces, used by the parser itself and by the block reader.
    tmaptext& Text() { return text_; }
    bool AtLeast(std::string_view version) const { return map_.Version >= version; }
    void Warn(std::string text) { map_.Warnings.push_back(std::move(text)); }
    void Progress();
    float X(double x) const { return float(x + map_.ShiftX); }
    float Y(double y) const { return float(y + map_.ShiftY); }

private:
    void ReadVersionAndTitles();
    void ReadParameters();
    void ReadCadFile(std::string_view value);
    void ReadExtentAndReference();
    void ReadLines();
    void ReadOtdels();
    void ReadPod(tparsedotdel& otdel, std::string_view name);
    void PumpNow();
    void ReadTexts();
    void ReadOwnStyle(ttext& text, bool penAndFont);
    void ReadUzs();
    void ReadDrobs();
    void ReadBlocks();
    void ReadMembers(tblockmembers& members, bool shift);
    void ReadMember(char kind, tblockmembers& members, bool shift);
    void CheckBlockDraws();

    tmaptext text_;
    tparsedmap& map_;
    tparseoptions options_;
    tlinenumbers lineNumbers_;
    struct trefline {
        tblockref* Ref;
        int64_t Line;
        bool OnMap; // in the document's list, not in a definition
    };
    std::vector<trefline> refLines_; // block references in file order
    int64_t totalLines_ = 0;
    int64_t gaugeStep_ = 1;
    int64_t nextGauge_ = 0;
    size_t nextConsumed_ = 0; // the offset at which Consumed is told next
    std::chrono::steady_clock::time_point lastPump_{};
};

// Whether a coordinate read as v, or kept as the single v + shift, lies beyond MaxCoordinate:
// a document must never hold a position its saved file cannot carry back.
inline bool BeyondMap(double v, double shift = 0) {
    return !(std::fabs(v) <= MaxCoordinate && std::fabs(double(float(v + shift))) <= MaxCoordinate);
}

// The number of lines of the bytes (a last line without its end counts).
int64_t CountLines(std::string_view bytes);
// The line ends among the bytes from..to-1 (to < bytes.size(), as each end looks at the byte
// after it): every LF, and every CR no LF follows. CountLines is those of 0..size-2, plus one.
uint64_t CountLineEnds(std::string_view bytes, size_t from, size_t to);

// CountLines of a text that arrives in pieces, each counted as it comes (while its bytes are
// in the cache): Seen(the text so far) counts the ends whose next byte has come.
class tlinecounter {
public:
    void Seen(std::string_view soFar) {
        if (soFar.size() <= counted_ + 1) return;
        ends_ += CountLineEnds(soFar, counted_, soFar.size() - 1);
        counted_ = soFar.size() - 1;
    }
    // The whole text, the pieces so far included.
    int64_t Lines(std::string_view whole) {
        Seen(whole);
        return whole.empty() ? 0 : int64_t(ends_ + 1);
    }

private:
    size_t counted_ = 0;
    uint64_t ends_ = 0;
};
// The gauge step for a file of n lines: n div 10 up to 20 000 lines, div 20 up to 50 000,
// div 50 up to 100 000, div 100 above; at least 1.
int64_t GaugeStep(int64_t lines);

} // namespace forestmap
} // namespace qm
