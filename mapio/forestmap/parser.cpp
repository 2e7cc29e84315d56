// Parsing the forest map file, versions V1.00 to V5.60: header and titles, parameter
// block, extent and corners, lines, compartments, texts, signs and fraction labels. The
// block sections are in parseblocks.cpp.
//
// Every section a version has must end with its terminator: a file that ends inside one
// is refused as cut off, like a token that is no number or a type outside its table.
#include "mapio/forestmap/parser.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/eventpump.h"
#include "core/feedback.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/sheetname.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/forestmap/mapformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::forestmap {

namespace {

// The first blank-separated token of text, and text moved past it.
std::string_view NextWord(std::string_view& text) {
    // Blanks go first, so the search finds the end of the word and not a blank before it. With no
    // blank left, end is npos: substr gives all that remains and text becomes empty, so one more
    // call returns an empty word.
    text = Trim(text, kBlanksAndTabs);
    const size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    return word;
}

// "file" followed by the attached map's position (digits).
bool IsCadFileKey(std::string_view key) {
    // At least one digit must follow: "file" alone is refused by its length, "file12" passes,
    // "file1a" does not.
    if (key.size() <= 4 || key.substr(0, 4) != "file") return false;
    for (const char c : key.substr(4))
        if (c < '0' || c > '9') return false;
    return true;
}

// Letters and digits of any code page: nothing that separates folders or files.
bool IsEnterpriseCode(std::string_view code) {
    // Bytes from 0x80 up pass unlooked at, as their letters depend on the code page; of the ASCII
    // range only letters and digits do, which keeps out dots, slashes, colons and blanks. An empty
    // code also returns true, so the caller tests for that itself.
    for (const char c : code) {
        const auto b = static_cast<unsigned char>(c);
        const bool latinOrDigit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (b < 0x80 && !latinOrDigit) return false;
    }
    return true;
}

// A path that stays inside the data folder: relative, without a drive, a ".." folder or
// control characters.
bool IsDataRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
    // Each piece between separators is compared as a whole: "a/../b" is refused at its second
    // piece, while "a..b" passes. Without a further separator, end becomes the size, and the step
    // past it ends the loop.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// For "a\r\nb" the ends are looked for in bytes 0..2: the CR has an LF after it and is not
// counted, the LF is, and the one added for the last line gives 2. "a\n" gives 0 + 1 = 1.
int64_t CountLines(std::string_view bytes) {
    // The last byte ends a line whatever it is: as a line end, or as the end of the text.
    return bytes.empty() ? 0 : int64_t(CountLineEnds(bytes, 0, bytes.size() - 1) + 1);
}

uint64_t CountLineEnds(std::string_view bytes, size_t from, size_t to) {
    // A map runs to millions of lines: 16 bytes are tested a step, each lane of a byte
    // counter adding one per end, and the lanes are summed before any of them can pass 255.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Holding to at the last index keeps the look at byte i + 1 inside the text, even when a
    // caller passes a larger to. For empty bytes it becomes 0 and neither loop runs.
    to = std::min(to, bytes.empty() ? 0 : bytes.size() - 1);
    using tlanes = unsigned char __attribute__((vector_size(16)));
    const auto load = [](const unsigned char* at) {
        tlanes v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    uint64_t n = 0;
    // i is shared by both loops: the vector loop leaves fewer than 16 bytes before to, and the
    // byte loop goes on from there.
    size_t i = from;
    // A step reads 17 bytes: its own 16 and the one after the last.
    while (i + 16 <= to) {
        tlanes counts{};
        for (int steps = 0; steps < 255 && i + 16 <= to; ++steps, i += 16) {
            const tlanes here = load(b + i);
            const tlanes next = load(b + i + 1);
            // A vector comparison gives all bits set, that is -1, in a lane where it holds, so
            // subtracting the result adds one. The next vector is the same bytes shifted by one,
            // which lets each lane see whether an LF follows its CR.
            counts -= tlanes((here == '\n') | ((here == '\r') & (next != '\n')));
        }
        for (int lane = 0; lane < 16; ++lane)
            n += counts[lane];
    }
    // The same rule byte by byte, with & and | on 0 or 1 in place of branches. A CR before an LF
    // adds nothing here, since the LF is counted on its own turn or by a later range.
    for (; i < to; ++i)
        n += unsigned(b[i] == '\n') | (unsigned(b[i] == '\r') & unsigned(b[i + 1] != '\n'));
    return n;
}

// Integer division: 20000 lines give a step of 2000, 30000 give 1500, 150000 give 1500.
int64_t GaugeStep(int64_t lines) {
    const int64_t step = lines <= 20000    ? lines / 10
                         : lines <= 50000  ? lines / 20
                         : lines <= 100000 ? lines / 50
                                           : lines / 100;
    // Seven lines would give 0, and the gauge would then be set again at each call of Progress.
    return std::max<int64_t>(step, 1);
}

// Open addressing with linear probing. index must be 1 or more, because 0 marks an empty slot. A
// number already present leaves the table as it is, so a later line with the same number cannot be
// found through it.
void tlinenumbers::Add(int32_t number, int32_t index) {
    // The table stays at most half full: with 1024 slots the 513th number makes it grow. So a
    // probe is sure to meet an empty slot and the loop below ends. The first call finds no slots
    // at all and grows before Slot is used.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Slot(number);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].index == 0) {
            slots_[i] = {number, index};
            ++used_;
            return;
        }
        if (slots_[i].number == number) return; // the first line of the number stays
    }
}

// Probes the same way as Add. Nothing is taken out of the table, so the first empty slot proves
// that the number is absent.
int32_t tlinenumbers::Find(int32_t number) const {
    // Without slots the mask would wrap around and Slot would shift 32 bits by 32, which is
    // undefined.
    if (slots_.empty()) return 0;
    for (size_t i = Slot(number);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].index == 0) return 0;
        if (slots_[i].number == number) return slots_[i].index;
    }
}

void tlinenumbers::Grow() {
    std::vector<tslot> old;
    old.swap(slots_);
    // Slot keeps the top 32 - shift_ bits of the hash, so the size must be 1 << (32 - shift_):
    // shift 22 gives 1024 slots, 21 gives 2048. The size stays a power of two, which the
    // wrap-around by mask needs.
    shift_ = old.empty() ? 22 : shift_ - 1; // 1024 slots first, then doubling
    slots_.assign(size_t(1) << (32 - shift_), tslot{});
    // Add counts the entries again as they go back in. They fill at most a quarter of the doubled
    // table, so Add does not call Grow from here.
    used_ = 0;
    for (const tslot& slot : old)
        if (slot.index != 0) Add(slot.number, slot.index);
}

tparsedmap::tparsedmap()
    : Vertices(std::make_unique<trecordstore>(PointPageSize, int32_t(sizeof(tpointrec)), "points")),
      Defs(std::make_unique<tblockdefs>()), Blocks(std::make_unique<tblockmembers>()) {}

// Frees what the lists still hold. The readers put an element into its list right after making it,
// so a parse that throws halfway leaves it to be freed here.
tparsedmap::~tparsedmap() {
    for (tparsedline& line : Lines)
        DisposeLine(line.Line);
    for (tparsedotdel& otdel : Otdels)
        for (tparsedpod& pod : otdel.Pods)
            delete pod.Pod;
    for (ttext*& text : Texts)
        DisposeText(text);
    for (tuz* sign : Uzs)
        delete sign;
    for (tdrob*& drob : Drobs)
        DisposeDrob(drob);
    Blocks.reset(); // block lines before the registry of the definitions
    Defs.reset();
}

// Lines are counted only for the gauge, and a count given in the options saves a second pass over
// the bytes. The gauge runs in percent, hence the range of 100.
tparser::tparser(std::string_view bytes, tparsedmap& map, const tparseoptions& options)
    : text_(bytes), map_(map), options_(options) {
    if (options_.Gauge) {
        totalLines_ = options_.Lines >= 0 ? options_.Lines : CountLines(bytes);
        gaugeStep_ = GaugeStep(totalLines_);
        nextGauge_ = gaugeStep_;
        options_.Gauge->Reset(100);
    }
}

// Two independent reports, each with its own next mark, so that calling this for each element
// costs little more than two comparisons.
void tparser::Progress() {
    // Called before an element is read: every byte before it is done with.
    constexpr size_t ConsumedStep = size_t(4) << 20;
    // nextConsumed_ starts at 0, so the first call reports at once; later ones wait until at least
    // 4 MiB more have been read.
    if (options_.Consumed && text_.Pos() >= nextConsumed_) {
        options_.Consumed(text_.Pos());
        nextConsumed_ = text_.Pos() + ConsumedStep;
    }
    if (!options_.Gauge || text_.Line() < nextGauge_) return;
    nextGauge_ = text_.Line() + gaugeStep_;
    options_.Gauge->SetPos(int32_t(std::min<int64_t>(100, text_.Line() * 100 / std::max<int64_t>(totalLines_, 1))));
}

void tparser::PumpNow() {
    // Tens of thousands of sub-compartments are read a second: the window's events are
    // taken every 20 ms, often enough to answer at once and seldom enough to cost nothing
    // beside the reading.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < std::chrono::milliseconds(20)) return;
    lastPump_ = now;
    PumpMessages();
}

// The sections are read in file order, and later ones lean on earlier ones. The version decides
// which sections and fields exist; the parameters may give the reference point; the extent fixes
// the shift that X and Y add to later positions; the lines fill lineNumbers_, through which the
// sub-compartments find their sides.
void tparser::Parse() {
    ReadVersionAndTitles();
    if (AtLeast("V5.58")) ReadParameters();
    ReadExtentAndReference();
    ReadLines();
    ReadOtdels();
    if (AtLeast("V5.00")) ReadTexts();
    if (AtLeast("V5.50")) ReadUzs();
    if (AtLeast("V5.53")) ReadDrobs();
    if (AtLeast("V5.57")) ReadBlocks();
    if (options_.Gauge) options_.Gauge->SetPos(100);
}

// The version is the first V followed by a digit in the first 80 bytes, cut to five characters.
// Versions are compared as strings, which orders them rightly because they share the form V5.51. A
// first line without one makes the file V1.00 and is itself the title.
void tparser::ReadVersionAndTitles() {
    const std::string_view first = text_.ReadLine("заглавие");
    const std::string_view head = first.substr(0, 80);
    size_t v = std::string_view::npos;
    for (size_t i = 0; i + 1 < head.size(); ++i)
        if (head[i] == 'V' && head[i + 1] >= '0' && head[i + 1] <= '9') {
            v = i;
            break;
        }
    if (v == std::string_view::npos) {
        map_.Version = "V1.00";
        map_.Titles[0] = Left(head, 80);
    } else {
        map_.Version = Left(head.substr(v), 5);
        // Refused before anything more is read, with an error type of its own, so that a newer
        // file can be told from a damaged one.
        if (map_.Version > ForestMapVersion) throw tmapversionerror(map_.Version);
        if (map_.Version < "V5.51")
            map_.Titles[0] = Left(head.substr(0, v > 0 ? v - 1 : 0), 80);
        else
            map_.Titles[0] = Left(text_.ReadLine("заглавие"), 80);
    }
    // The file holds these titles in the order 2, 3, 1. Titles[1] is the one
    // ReadExtentAndReference takes the sheet name from when the parameters gave no reference
    // point.
    for (int i : {2, 3, 1})
        map_.Titles[i] = Left(text_.ReadLine("заглавие"), 80);
}

// Reads KEY=value lines up to ENDPARA. Lines without "=" and unknown keys are passed over, so they
// do no harm; a known key with a bad number ends the parse, while a bad code, path or coordinate
// system only brings a warning.
void tparser::ReadParameters() {
    for (;;) {
        // Taken before the line is read, since reading moves the position on: the messages must
        // name the line that holds the value.
        const int64_t at = text_.Line();
        const std::string_view line = Trim(text_.ReadLine("PARAMETERS"), kBlanksAndTabs);
        if (line == "ENDPARA") return;
        const size_t eq = line.find('=');
        const std::string_view key = line.substr(0, eq);
        if (eq == std::string_view::npos) continue;
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        auto real = [&](std::string_view token, const char* what) {
            double result = 0;
            if (!ParseMapReal(Trim(token, kBlanksAndTabs), result))
                tmaptext::FailAt(at, W1251(std::string("неправилна стойност на ") + what + ": \"") + ShowToken(token) +
                                         "\"");
            return result;
        };
        // A coordinate of the parameter block: every coordinate of the file is moved by the
        // reference point and kept as a single, so both stay far inside a single's range.
        auto coordinate = [&](std::string_view token, const char* what) {
            const double result = real(token, what);
            if (BeyondMap(result))
                tmaptext::FailAt(at, W1251(std::string("неправилна стойност на ") + what + ": \"") + ShowToken(token) +
                                         "\"");
            return result;
        };
        if (key == KeyScale) {
            // The first two characters are dropped, so "1:5000" gives 5000.
            const double scale = real(value.size() > 2 ? value.substr(2) : std::string_view(), "мащаба");
            if (scale <= 0 || scale > 1e9) tmaptext::FailAt(at, W1251("неправилен мащаб"));
            map_.Scale = float(scale);
        } else if (key == KeySheet) {
            std::string_view rest = value;
            const std::string_view zone = NextWord(rest);
            // A zone that matches no name leaves both sheet kinds as they were; the reference
            // point after it is still taken.
            for (size_t i = 0; i < SheetZoneNames.size(); ++i)
                if (zone == Trim(SheetZoneNames[i], kBlanksAndTabs))
                    map_.SheetKind = map_.ProgramSheetKind = uint8_t(i);
            map_.FileRefX = coordinate(NextWord(rest), "отправната точка");
            map_.FileRefY = coordinate(NextWord(rest), "отправната точка");
            // Keeps ReadExtentAndReference from working the reference point out of the sheet name.
            map_.HasReference = true;
        } else if (key == KeyEnterprise) {
            std::string_view rest = value;
            const std::string_view code = NextWord(rest);
            // The code names the project's table files: one that could name another
            // folder is not taken.
            if (!code.empty() && !IsEnterpriseCode(code))
                Warn(W1251("Неправилен код на стопанството \"") + ShowToken(code) + W1251("\" е пропуснат"));
            else if (!code.empty())
                map_.EnterpriseCode = std::string(code);
        } else if (IsCadFileKey(key)) {
            ReadCadFile(value);
        } else if (key == KeyZemFile) {
            map_.Zem[0] = std::string(value);
        } else if (key == KeyZemFirm) {
            map_.Zem[1] = std::string(value);
        } else if (key == KeyZemDate) {
            map_.Zem[2] = std::string(value);
        } else if (key == KeyZemProgram) {
            map_.Zem[3] = std::string(value);
        } else if (key == KeyBitmap) {
            map_.Bitmaps.emplace_back(value);
        } else if (key == KeyLastBox) {
            std::array<float, 4> v{};
            std::string_view rest = value;
            // Four numbers split at commas. Once the commas run out, rest is empty and the next
            // number is parsed from an empty token. The box is kept as written: X and Y are not
            // applied, as the shift is not yet known here.
            for (float& f : v) {
                const size_t comma = rest.find(',');
                f = float(coordinate(rest.substr(0, comma), "LASTBOX"));
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
            map_.LastBox = tsinglerect{v[0], v[1], v[2], v[3]};
        } else if (key == KeyCoordSystem) {
            int32_t number = 0;
            // Only the text before the first comma counts, so "7,abc" gives 7. A token that is no
            // number fails the parse, but a number outside -1..10, such as 12, is replaced by -1
            // with a warning.
            const std::string_view token = Trim(value.substr(0, value.find(',')), kBlanksAndTabs);
            if (!ParseMapInt(token, number))
                tmaptext::FailAt(at, W1251("неправилна координатна система: \"") + ShowToken(token) + "\"");
            if (number < -1 || number > 10) {
                Warn(W1251("Непозната координатна система ") + std::to_string(number) + W1251(" е заменена с -1"));
                number = -1;
            }
            map_.CoordSystem = number;
        }
    }
}

void tparser::ReadCadFile(std::string_view value) {
    // The path, a blank and 1 (shown) or 0; a value without the flag is a path alone.
    value = Trim(value, kBlanksAndTabs);
    bool visible = true;
    // Splitting at the last blank lets the path itself hold blanks: "maps/a b.dxf 0" is the path
    // "maps/a b.dxf", hidden, and in "maps/a b.dxf" the last word is no flag, so the whole value
    // is the path and the map is shown.
    const size_t blank = value.find_last_of(" \t");
    if (blank != std::string_view::npos) {
        const std::string_view flag = value.substr(blank + 1);
        if (flag == "0" || flag == "1") {
            visible = flag == "1";
            value = Trim(value.substr(0, blank), kBlanksAndTabs);
        }
    }
    if (value.empty()) return;
    // The attached map's settings are written beside it: a path out of the data folder is
    // not taken.
    if (!IsDataRelativePath(value)) {
        Warn(W1251("Неправилен път на кадастрална карта \"") + ShowToken(value) + W1251("\" е пропуснат"));
        return;
    }
    map_.CadFiles.emplace_back(std::string(value), visible);
}

// Works on the numbers as stored until the shift is known: first the extent, then the reference
// point, then the shift, then the corners, and only at the end are extent and corners moved.
void tparser::ReadExtentAndReference() {
    const float xmin = text_.Single("обхват"), ymin = text_.Single("обхват");
    const float xmax = text_.Single("обхват"), ymax = text_.Single("обхват");
    map_.Extent = {xmin, ymin, xmax, ymax};
    if (!map_.HasReference) {
        // The sheet corner from the sheet name in title 2; a stored xmin, ymin lies there.
        double x = 0, y = 0;
        uint8_t zone = 0;
        SheetNameToOrigin(map_.Titles[1], x, y, zone);
        map_.SheetKind = zone;
        // Chosen so that stored xmin plus the reference gives the sheet corner: with a corner at
        // 5000 and xmin 200 the reference is 4800.
        map_.FileRefX = x - xmin;
        map_.FileRefY = y - ymin;
        // The reference point is written with the document and must read back.
        if (BeyondMap(map_.FileRefX) || BeyondMap(map_.FileRefY))
            text_.Fail(W1251("отправната точка от обхвата е извън допустимото"));
    }
    text_.SkipLine();
    if (options_.ReferenceGiven) {
        map_.DocRefX = options_.RefX;
        map_.DocRefY = options_.RefY;
        // The shift turns a coordinate relative to the file's reference into one relative to the
        // given reference. With 5000 in the file and 4000 given it is 1000, so a stored 20 becomes
        // 1020, and both mean 5020.
        map_.ShiftX = map_.FileRefX - options_.RefX;
        map_.ShiftY = map_.FileRefY - options_.RefY;
    } else {
        map_.DocRefX = map_.FileRefX;
        map_.DocRefY = map_.FileRefY;
    }
    if (AtLeast("V3.01")) {
        for (tsinglepoint& corner : map_.Corners) {
            corner.x = text_.Single("ъгъл");
            corner.y = text_.Single("ъгъл");
        }
        text_.SkipLine();
    } else {
        // Versions before V3.01 store no corners: they are the extent's, starting at xmin, ymin
        // and going by xmin, ymax.
        map_.Corners = {{{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}}};
    }
    // Built from the local values, which are still unshifted; the corners above are unshifted too,
    // so each coordinate is moved exactly once.
    map_.Extent = {X(xmin), Y(ymin), X(xmax), Y(ymax)};
    for (tsinglepoint& corner : map_.Corners)
        corner = {X(corner.x), Y(corner.y)};
}

// Each line has a header row, whose fields grow with the version, an optional link or levels at
// its end, and then rows of vertices. The vertices of all lines go into the one store
// map_.Vertices, where a line owns the run given by its start and Count.
void tparser::ReadLines() {
    const bool v210 = AtLeast("V2.10"), v300 = AtLeast("V3.00"), v560 = AtLeast("V5.60");
    for (;;) {
        Progress();
        const double value = text_.Real("стойност на линия");
        const int32_t number = text_.Int("номер на линия");
        const int32_t type = text_.Int("тип на линия");
        const int32_t doubleRoad = text_.Int("двоен път");
        // A negative value ends the section. It is tested only after all four numbers are read, so
        // the closing row must have them too, but before their ranges are checked.
        if (value < 0) {
            text_.SkipLine();
            return;
        }
        if (type < 0 || type > MaxLineType)
            text_.Fail(W1251("тип на линия ") + std::to_string(type) + W1251(" извън 0..255"));
        // INT32_MIN has no positive counterpart, so std::abs below would be undefined for it.
        if (number == INT32_MIN) text_.Fail(W1251("неправилен номер на линия"));
        tline* line = nullptr;
        NewLine(line, nullptr);
        // Count() at this moment is the index of the line's first vertex; the number of vertices
        // is filled in after they are read.
        tparsedline parsed{line, map_.Vertices->Count(), 0};
        map_.Lines.push_back(parsed); // owned by the map from here on
        line->Value = float(value);
        line->Number = std::abs(number);
        line->Type = uint8_t(type);
        line->DoubleRoad = doubleRoad == 1 ? 1 : 0;
        if (v300) {
            const int32_t side = text_.Int("дебелина");
            if (side < -128 || side > 127) text_.Fail(W1251("дебелина извън -128..127"));
            line->Side = int8_t(side);
            line->PatternStart = text_.Single("начало на шарката");
            line->Visible = text_.Int("скрита") == 1 ? 0 : 1;
        } else if (!v210) {
            line->Side = 1;
            line->DoubleRoad = 0;
        }
        if (v560) {
            const int32_t levels = text_.Int("нива");
            const int32_t low = text_.Int("мащаб от"), high = text_.Int("мащаб до");
            if (levels < 0 || levels > 65535 || low < 0 || low > 255 || high < 0 || high > 255)
                text_.Fail(W1251("нива или мащаби на линия извън допустимото"));
            line->Levels = uint16_t(levels);
            line->ScaleRange = {uint8_t(low), uint8_t(high)};
        }
        if (text_.LineEndsHere()) {
            text_.SkipLine();
        } else {
            const int64_t at = text_.Line();
            std::string_view rest = text_.ReadLine("връзка на линия");
            // What is left of the row is either a link, known by its slash, or a single number of
            // levels.
            if (rest.find('/') != std::string_view::npos) {
                if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
                std::vector<std::string_view> parts;
                // Empty parts are kept, so positions stay fixed: "12/a/100/200/1" gives five
                // parts. A slash was found above, so there are at least two and parts[0] and
                // parts[1] exist.
                for (size_t start = 0;;) {
                    const size_t slash = rest.find('/', start);
                    parts.push_back(rest.substr(start, slash - start));
                    if (slash == std::string_view::npos) break;
                    start = slash + 1;
                }
                NewLineLink(line->PodLink);
                tlinelink* link = line->PodLink.get();
                link->OtdelNo = Left(parts[0], 10);
                link->PodName = Left(parts[1], 10);
                auto field = [&](size_t i, const char* what) {
                    double v = 0;
                    if (i >= parts.size()) return 0.0;
                    if (!ParseMapReal(Trim(parts[i], kBlanksAndTabs), v))
                        tmaptext::FailAt(at, W1251(std::string("неправилна връзка на линия (") + what + "): \"") +
                                                 ShowToken(parts[i]) + "\"");
                    return v;
                };
                const double x = field(2, "x"), y = field(3, "y");
                // The flag is the fifth part. A link of four parts has none, and there x = -1
                // stands for it; with fewer, Show stays as NewLineLink left it.
                if (parts.size() >= 5) {
                    link->Show = field(4, "флаг") == 1 ? 1 : 0;
                } else if (parts.size() == 4) {
                    link->Show = x == -1 ? 1 : 0;
                }
                if (parts.size() < 4) {
                    link->X = 0;
                    link->Y = 0;
                } else if (x == -1) {
                    if (BeyondMap(y)) tmaptext::FailAt(at, W1251("връзка на линия извън допустимото"));
                    link->X = -1; // no position: not shifted
                    link->Y = float(y);
                } else {
                    if (BeyondMap(x, map_.ShiftX) || BeyondMap(y, map_.ShiftY))
                        tmaptext::FailAt(at, W1251("връзка на линия извън допустимото"));
                    link->X = X(x);
                    link->Y = Y(y);
                }
            } else {
                int32_t levels = 0;
                const std::string_view token = Trim(rest, kBlanksAndTabs);
                if (!ParseMapInt(token, levels) || levels < 0 || levels > 65535)
                    tmaptext::FailAt(at, W1251("неправилни нива на линия: \"") + ShowToken(token) + "\"");
                // 0 is kept as 32767, other numbers as they are. This replaces the levels that a
                // V5.60 row gave in its own field.
                line->Levels = uint16_t(levels == 0 ? 32767 : levels);
            }
        }
        // Vertices up to (-1, -1); a pair equal to the one before is not kept.
        int32_t count = 0;
        float lastX = 0, lastY = 0;
        // pair counts the pairs read, count those kept. The rows hold five pairs, so the move to
        // the next row must go by pair: counting only kept ones would lose the place after a
        // repeated point.
        for (int32_t pair = 1;; ++pair) {
            const double x = text_.Real("точка на линия"), y = text_.Real("точка на линия");
            // Compared as read, before the shift, so a real point that lands on (-1, -1) after
            // shifting does not end the line.
            if (x == -1 && y == -1) {
                text_.SkipLine();
                break;
            }
            if (BeyondMap(x, map_.ShiftX) || BeyondMap(y, map_.ShiftY))
                text_.Fail(W1251("точка на линия извън допустимото"));
            const float sx = X(x), sy = Y(y);
            // The singles are compared, so two points that differ in the file but round to the
            // same single become one. Only neighbours are compared: a closed line keeps its last
            // point equal to its first. The test of count keeps a first point at (0, 0).
            if (count == 0 || sx != lastX || sy != lastY) {
                const tpointrec vertex{sx, sy, -1, 0};
                map_.Vertices->AppendRecord(vertex);
                ++count;
                lastX = sx;
                lastY = sy;
            }
            if (pair % 5 == 0) text_.SkipLine();
        }
        // parsed was copied into the list, so the count has to be set in the list's own entry.
        tparsedline& stored = map_.Lines.back();
        stored.Count = count;
        // Such a line has added nothing to the vertex store, so taking its entry off the end
        // leaves the other lines' runs and indices valid. The warning comes first, as it needs the
        // number of the line about to be freed.
        if (count == 0) {
            Warn(W1251("Линия ") + std::to_string(line->Number) + W1251(" без точки е пропусната"));
            DisposeLine(stored.Line);
            map_.Lines.pop_back();
            continue;
        }
        // The size after the push is the index + 1 that tlinenumbers expects, with 0 left free for
        // "not found".
        lineNumbers_.Add(line->Number, int32_t(map_.Lines.size()));
    }
}

// Two nested lists: "$$" ends the sub-compartments of one compartment, "$$$" the whole section.
// The reference otdel stays valid while its pods are read, because Otdels grows only on the next
// turn of the outer loop.
void tparser::ReadOtdels() {
    for (;;) {
        Progress();
        const std::string number(text_.ReadAtMost(10, "номер на отдел"));
        if (number == "$$$") {
            text_.SkipLine();
            return;
        }
        tparsedotdel& otdel = map_.Otdels.emplace_back();
        otdel.Number = number;
        otdel.X = X(text_.Single("точка на отдел"));
        otdel.Y = Y(text_.Single("точка на отдел"));
        text_.SkipLine();
        for (;;) {
            const std::string name(text_.ReadAtMost(10, "номер на подотдел"));
            if (name == "$$") {
                text_.SkipLine();
                break;
            }
            PumpNow();
            Progress();
            ReadPod(otdel, name);
        }
    }
}

// Reads one sub-compartment whose name the caller has already taken: label point and flags, an
// optional enclosing sub-compartment on the rest of the row, then the list of its sides.
void tparser::ReadPod(tparsedotdel& otdel, std::string_view name) {
    tcontour* pod = nullptr;
    NewPodContour(pod);
    tparsedpod& parsed = otdel.Pods.emplace_back();
    parsed.Pod = pod; // owned by the map from here on
    pod->Name = std::string(name);
    pod->OtdelNo = otdel.Number;
    pod->LabelX = X(text_.Single("точка на подотдел"));
    pod->LabelY = Y(text_.Single("точка на подотдел"));
    pod->Linear = text_.Int("линеен обект") == 1 ? 1 : 0;
    if (AtLeast("V5.54")) pod->ShowArea = text_.Int("площ в надписа") == 1 ? 1 : 0;
    if (text_.LineEndsHere()) {
        text_.SkipLine();
    } else {
        std::string_view rest = text_.ReadLine("обхващащ подотдел");
        if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        // A slash is preferred and a blank is the fallback, so "12/b" and "12 b" both give 12 and
        // b. Without either, the whole rest is the compartment and the name stays empty.
        size_t split = rest.find('/');
        if (split == std::string_view::npos) split = rest.find(' ');
        NewPodLink(pod->CutLink);
        pod->CutLink->OtdelNo = Left(rest.substr(0, split), 10);
        pod->CutLink->PodName = split == std::string_view::npos ? std::string() : Left(rest.substr(split + 1), 10);
    }
    // The sides come ten to a row and end with 0. read counts missing ones too, as the row change
    // depends on what the file holds and not on what is kept.
    for (int32_t read = 1;; ++read) {
        const int32_t ref = text_.Int("страна на подотдел");
        if (ref == 0) {
            text_.SkipLine();
            break;
        }
        const int32_t found = ref == INT32_MIN ? 0 : lineNumbers_.Find(std::abs(ref));
        // A side whose line is not in the file, or was dropped for having no points, is left out
        // with a warning, and the sub-compartment is kept.
        if (found == 0) {
            Warn(W1251("Липсва страна ") + std::to_string(ref) + W1251(" в ") + OemToAnsiStr(name));
        } else {
            parsed.Refs.push_back(ref > 0 ? found : -found);
        }
        if (read % 10 == 0) text_.SkipLine();
    }
}

// Texts come in groups: a row with the type, then the texts of that type up to (-1, -1). A
// negative type ends the section, so only the upper bound is checked before that test; past it the
// type fits the byte it is cast to.
void tparser::ReadTexts() {
    const bool v555 = AtLeast("V5.55"), v556 = AtLeast("V5.56");
    for (;;) {
        const int32_t type = text_.Int("тип на текст");
        if (type > MaxTextType) text_.Fail(W1251("тип на текст ") + std::to_string(type) + W1251(" извън 0..250"));
        text_.SkipLine();
        if (type < 0) return;
        PumpMessages();
        for (;;) {
            Progress();
            const double x = text_.Real("точка на текст"), y = text_.Real("точка на текст");
            if (x == -1 && y == -1) {
                text_.SkipLine();
                break;
            }
            if (BeyondMap(x, map_.ShiftX) || BeyondMap(y, map_.ShiftY))
                text_.Fail(W1251("точка на текст извън допустимото"));
            ttext* text = nullptr;
            NewText(text, uint8_t(type));
            map_.Texts.push_back(text);
            text->X = X(x);
            text->Y = Y(y);
            const double angle = text_.Real("ъгъл на текст");
            text->Spacing = text_.Single("разредка");
            if (v556) {
                const int32_t placement = text_.Int("разположение");
                // A placement outside 0..8 becomes 0 and does not fail the parse, unlike an
                // unknown type.
                text->Style = placement >= 0 && placement <= 8 ? uint8_t(placement) : 0;
            } else {
                text->Style = 0;
            }
            // The style fields stand on the same row as the point, so they must be read before
            // SkipLine moves on to the row that holds the text itself.
            if (type == 0) ReadOwnStyle(*text, v555);
            text_.SkipLine();
            text->Text = std::string(text_.ReadLine("текст"));
            text->Angle = float(angle * kRadPerDegree);
        }
    }
}

// Called only for type 0, and OwnStyle must already exist, as it is dereferenced at once. Both
// angles are stored in degrees and kept in radians: 90 becomes about 1.5708.
void tparser::ReadOwnStyle(ttext& text, bool penAndFont) {
    ttextstyle& style = *text.OwnStyle;
    const int32_t colour = text_.Int("цвят");
    style.Height = text_.Single("височина");
    style.CharWidth = text_.Single("ширина");
    style.Slant = float(text_.Real("наклон") * kRadPerDegree);
    style.StyleAngle = float(text_.Real("завъртане") * kRadPerDegree);
    if (penAndFont) {
        const int32_t pen = text_.Int("писец"), font = text_.Int("шрифт");
        if (pen < 0 || pen > 255 || font < 0 || font > 255) text_.Fail(W1251("писец или шрифт извън 0..255"));
        style.StylePen = uint8_t(pen);
        style.FontNo = uint8_t(font);
    } else {
        // Versions before V5.55 store neither pen nor font; both are then 1.
        style.StylePen = 1;
        style.FontNo = 1;
    }
    // The scaled sizes follow the engine's current scale at the time of reading, not the scale in
    // the file: a height of 3 at 5000 gives 15.
    const float scale = Engine().CurrentScale / 1000;
    style.ScaledHeight = style.Height * scale;
    style.ScaledCharWidth = style.CharWidth * scale;
    style.StyleColor = ColorFromIndex(uint32_t(colour));
}

// Grouped by type like the texts, with a negative type as the end. Unlike a text's angle, a sign's
// angle is kept as read, without turning degrees into radians.
void tparser::ReadUzs() {
    const bool v552 = AtLeast("V5.52");
    for (;;) {
        const int32_t type = text_.Int("тип на знак");
        if (type > MaxUzType) text_.Fail(W1251("тип на знак ") + std::to_string(type) + W1251(" извън 0..1510"));
        text_.SkipLine();
        if (type < 0) return;
        PumpMessages();
        for (;;) {
            Progress();
            const double x = text_.Real("точка на знак"), y = text_.Real("точка на знак");
            if (x == -1 && y == -1) {
                text_.SkipLine();
                break;
            }
            if (BeyondMap(x, map_.ShiftX) || BeyondMap(y, map_.ShiftY))
                text_.Fail(W1251("точка на знак извън допустимото"));
            float angle = 0, scale = 1;
            if (v552) angle = text_.Single("ъгъл на знак");
            // The scale is optional: a row that ends here keeps 1. Otherwise two numbers follow;
            // the first is read only to get past it and the second is the one kept.
            if (!text_.LineEndsHere()) {
                text_.Single("мащаб на знак");
                scale = text_.Single("мащаб на знак");
            }
            text_.SkipLine();
            tuz* sign = nullptr;
            NewUz(sign, uint16_t(type));
            map_.Uzs.push_back(sign);
            sign->X = X(x);
            sign->Y = Y(y);
            sign->Angle = angle;
            sign->Scale = scale;
        }
    }
}

// Grouped by type like the signs. Each label takes three rows: the point, the numerator and the
// denominator.
void tparser::ReadDrobs() {
    for (;;) {
        const int32_t type = text_.Int("тип на дроб");
        if (type > MaxDrobType) text_.Fail(W1251("тип на дроб ") + std::to_string(type) + W1251(" извън 0..10"));
        text_.SkipLine();
        if (type < 0) return;
        PumpMessages();
        for (;;) {
            Progress();
            const double x = text_.Real("точка на дроб"), y = text_.Real("точка на дроб");
            if (BeyondMap(x, map_.ShiftX) || BeyondMap(y, map_.ShiftY))
                text_.Fail(W1251("точка на дроб извън допустимото"));
            text_.SkipLine();
            // The closing pair has a row of its own like any point, so the row is skipped before
            // this test. Leaving here, before NewDrob, means that no label is made and no
            // numerator is looked for.
            if (x == -1 && y == -1) break;
            tdrob* drob = nullptr;
            NewDrob(drob);
            map_.Drobs.push_back(drob);
            drob->Type = uint8_t(type);
            drob->X = X(x);
            drob->Y = Y(y);
            drob->Numerator = std::string(text_.ReadLine("числител"));
            drob->Denominator = std::string(text_.ReadLine("знаменател"));
        }
    }
}

} // namespace qm::forestmap
