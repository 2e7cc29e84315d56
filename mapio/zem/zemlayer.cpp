// The layer blocks of the ZEM reader: point signs, oriented signs, texts, lines and
// sub-compartment contours with their sides.
//
// A position that is not a number, or lies farther than MaxCoordinate from the map's
// reference point, cannot be held by the document: it is reported (error 119) and its
// element or vertex is left out.
#include "core/angles.h"
#include "core/codepage.h"
#include "core/numtext.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/podlinks.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/zem/zemformat.h"
#include "mapio/zem/zemreader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::zem {

namespace {

// Positions farther from the reference point are refused (metres).
constexpr double MaxCoordinate = 1e9;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An angle in grads brought into 0..400 (what the document holds in radians).
float AngleOf(std::string_view word) {
    const double grads = ValRealTrim(word);
    if (!std::isfinite(grads)) return 0;
    return GeoGradToMathRad(float(std::fmod(grads, 400.0)));
}

// The vertex at an end of a line; (0, 0) for a line without vertices.
tsinglepoint EndOf(const tline& line, bool last) {
    if (line.PointCount() == 0) return {0, 0};
    return last ? line.LastPoint() : line.FirstPoint();
}

double Distance(tsinglepoint a, tsinglepoint b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Signs of one type closer than half a metre in x and y are one sign: a hash of half-metre
// cells finds the neighbours of a new sign without walking its chain.
uint64_t CellKey(int type, int64_t cx, int64_t cy) {
    return (uint64_t(uint16_t(type)) << 48) ^ (uint64_t(cx & 0xFFFFFF) << 24) ^ uint64_t(cy & 0xFFFFFF);
}

// The half-metre cell of a coordinate (positions the reader takes lie within MaxCoordinate;
// a sign already in the document may lie anywhere).
int64_t Cell(float v) {
    const double cell = std::floor(double(v) / 0.5);
    return std::isfinite(cell) ? int64_t(std::clamp(cell, -1e15, 1e15)) : 0;
}

} // namespace

bool tzemreader::ReadPosition(std::string_view northing, std::string_view easting, float& x, float& y) {
    double n = 0, e = 0;
    if (!ReadZemNumber(northing, n) || !ReadZemNumber(easting, e)) {
        AddError(119, 0);
        return false;
    }
    const double dx = e + offsetX_, dy = n + offsetY_;
    if (!(std::fabs(dx) <= MaxCoordinate && std::fabs(dy) <= MaxCoordinate)) {
        AddError(119, 0);
        return false;
    }
    x = float(dx);
    y = float(dy);
    return true;
}

void tzemreader::ReadLayer(std::string_view rest) {
    const std::string_view name = CutWord(rest);
    if (name == "LESO") {
        current_ = &forest_;
    } else if (name == "CADASTER" || name == W1251("КАДАСТЪР") || name == Utf8ToMik("КАДАСТЪР")) {
        current_ = &cadastre_;
    } else {
        AddError(10, 0);
        SkipTo("END_LAYER");
        return;
    }
    // A side names a line of its own layer block.
    layerLines_.clear();
    std::string_view line;
    while (NextLine(line)) {
        std::string_view record = Trim(line);
        const std::string_view word = CutWord(record);
        if (word == "END_LAYER") break;
        if (word.empty()) continue;
        if (word == "P")
            ReadPoint(record);
        else if (word == "S")
            ReadSign(record);
        else if (word == "T")
            ReadText(record);
        else if (word == "L")
            ReadLine(record);
        else if (word == "C")
            ReadContour(record);
        else
            AddError(109, 0);
    }
    layerLines_.clear();
}

bool tzemreader::PlaceSign(tuz* sign, int type) {
    const int64_t cx = Cell(sign->X), cy = Cell(sign->Y);
    if (!signCellsFilled_) {
        signCellsFilled_ = true;
        for (int t = 0; t < UzTypeCount; ++t)
            for (tuz* s = doc_.UzChains[size_t(t)]; s; s = s->Next)
                signCells_[CellKey(t, Cell(s->X), Cell(s->Y))].push_back(s);
    }
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
        for (int64_t j = cy - 1; j <= cy + 1; ++j) {
            const auto cell = signCells_.find(CellKey(type, i, j));
            if (cell == signCells_.end()) continue;
            for (const tuz* other : cell->second)
                if (other->Type == type && std::fabs(other->X - sign->X) < 0.5f && std::fabs(other->Y - sign->Y) < 0.5f)
                    return false;
        }
    sign->Type = uint16_t(type);
    sign->Next = doc_.UzChains[size_t(type)];
    doc_.UzChains[size_t(type)] = sign;
    doc_.Saved = 0;
    signCells_[CellKey(type, cx, cy)].push_back(sign);
    return true;
}

void tzemreader::ReadPoint(std::string_view rest) {
    const int64_t code = StrToInt64Trim(CutWord(rest));
    CutWord(rest); // the number
    const std::string_view northing = CutWord(rest);
    const std::string_view easting = CutWord(rest);
    int type = DefaultSignType;
    if (code >= 0 && code < int64_t(PointSignTypes.size()))
        type = PointSignTypes[size_t(code)];
    else
        AddError(104, code);
    float x = 0, y = 0;
    if (!ReadPosition(northing, easting, x, y)) return;
    tuz* sign = nullptr;
    NewUz(sign, uint16_t(type));
    sign->SetPos(x, y);
    sign->CalcBounds();
    if (!PlaceSign(sign, type)) delete sign;
}

void tzemreader::ReadSign(std::string_view rest) {
    int64_t code = StrToInt64Trim(CutWord(rest));
    if (code == 195) code = 542;
    if (code == 51) code = 52;
    CutWord(rest); // the number
    const std::string_view northing = CutWord(rest);
    const std::string_view easting = CutWord(rest);
    const std::string_view angle = CutWord(rest);
    const int clamped = int(std::clamp<int64_t>(code, -1, 100000));
    if (!codes_.IsSignCode(clamped)) AddError(103, code);
    float x = 0, y = 0;
    if (!ReadPosition(northing, easting, x, y)) return;
    const int type = codes_.SignTypeOfCode(clamped);
    tuz* sign = nullptr;
    NewUz(sign, uint16_t(type));
    sign->SetPos(x, y);
    sign->Angle = AngleOf(angle);
    sign->CalcBounds();
    if (!PlaceSign(sign, type)) delete sign;
}

void tzemreader::ReadText(std::string_view rest) {
    const int64_t code = StrToInt64Trim(CutWord(rest));
    CutWord(rest); // the number
    const std::string_view northing = CutWord(rest);
    const std::string_view easting = CutWord(rest);
    const std::string_view angle = CutWord(rest);
    const int32_t textLine = LineNumber();
    float x = 0, y = 0;
    const bool placed = ReadPosition(northing, easting, x, y);
    // The text is the next line: quoted, or a linked text "kind number word text".
    std::string string;
    std::string_view textLineText;
    if (NextLine(textLineText)) {
        std::string_view t = Trim(textLineText);
        if (!t.empty() && t.front() == '"') {
            string = UnquoteStr(t);
        } else {
            const std::string_view kind = CutWord(t);
            if (kind != "P" && kind != "L" && kind != "C" && kind != "S") AddError(102, 0);
            CutWord(t); // the number of the object
            CutWord(t); // a further word
            string = UnquoteStr(t);
        }
    }
    // Compartment labels are made anew from the compartments.
    if (code == CodeCompartmentLabel) return;
    const int clamped = int(std::clamp<int64_t>(code, -1, 100000));
    if (!codes_.IsTextCode(clamped)) AddError(101, code, textLine);
    if (!placed) return;
    const int type = codes_.TextTypeOfCode(clamped);
    ttext* text = nullptr;
    NewText(text, uint8_t(type));
    text->Style = 0; // the file holds the lower-left corner
    text->Text = std::move(string);
    text->SetPos(x, y);
    if (!angle.empty()) text->Angle = AngleOf(angle);
    doc_.InsertText(text, uint8_t(type));
    text->CalcBounds();
}

void tzemreader::ReadLine(std::string_view rest) {
    const int64_t code = StrToInt64Trim(CutWord(rest));
    const int64_t number = StrToInt64Trim(CutWord(rest));
    CutWord(rest); // the flag
    const std::string_view value = CutWord(rest);
    int type = DefaultLineType;
    uint8_t doubleRoad = 0;
    if (code == CodeDoubleRoad30 || code == CodeDoubleRoad33) {
        type = code == CodeDoubleRoad30 ? 73 : 74;
        doubleRoad = 1;
    } else {
        const int clamped = int(std::clamp<int64_t>(code, -1, 100000));
        if (!codes_.IsLineCode(clamped)) AddError(105, code);
        type = codes_.LineTypeOfCode(clamped);
    }
    tline* line = nullptr;
    NewLine(line, doc_.Points.get());
    line->Number =
        int32_t(std::clamp<int64_t>(number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    line->Value = value.empty() ? 0.0f : float(std::clamp(ValRealTrim(value), -1e30, 1e30));
    line->Visible = code == CodeHiddenLine ? 0 : 1;
    line->DoubleRoad = doubleRoad;
    line->First = 0;
    line->Last = -1;
    // The point lines: groups "number northing easting [value];" in any count per line.
    tpointregistry& points = *doc_.Points;
    std::string_view pointLine;
    while (NextLine(pointLine)) {
        std::string_view groups = TrimLeft(pointLine);
        if (groups.empty() || !IsDigit(groups.front())) {
            Unread();
            break;
        }
        while (!groups.empty()) {
            const size_t end = groups.find(';');
            std::string_view group = Trim(groups.substr(0, end));
            groups = end == std::string_view::npos ? std::string_view() : groups.substr(end + 1);
            if (group.empty()) continue;
            CutWord(group); // the point's number
            const std::string_view northing = CutWord(group);
            const std::string_view easting = CutWord(group);
            float x = 0, y = 0;
            if (!ReadPosition(northing, easting, x, y)) continue;
            const int32_t n = points.AddPoint(x, y);
            if (line->Last < line->First) line->First = n;
            line->Last = n;
        }
    }
    layerLines_.emplace(line->Number, line); // the first line of a number stays
    // A line without vertices keeps none (CalcBounds would give it one).
    if (line->PointCount() > 0)
        line->CalcBounds();
    else
        line->Bounds = tsinglerect::EmptyRect();
    doc_.InsertLine(line, uint8_t(type));
}

void tzemreader::ReadContour(std::string_view rest) {
    CutWord(rest); // the code, always 2
    const int64_t number = StrToInt64Trim(CutWord(rest));
    const std::string_view northing = CutWord(rest);
    const std::string_view easting = CutWord(rest);
    tcontour* contour = nullptr;
    NewPodContour(contour);
    created_.push_back(contour);
    contour->Name = "1"; // the placeholder until a table row names it
    contour->CadId = number;
    const auto [node, fresh] = current_->try_emplace(number);
    if (fresh) {
        node->second.First = contour;
    } else {
        node->second.More.push_back(contour);
        AddError(107, number);
    }
    float x = 0, y = 0;
    if (ReadPosition(northing, easting, x, y)) {
        contour->LabelX = x;
        contour->LabelY = y;
    }
    ReadSides(*contour);
}

void tzemreader::ReadSides(tcontour& contour) {
    tlineref* tail = nullptr;
    tlineref* first = nullptr;
    int32_t sides = 0;
    int32_t lastLine = LineNumber();
    std::string_view sideLine;
    while (NextLine(sideLine)) {
        std::string_view words = TrimLeft(sideLine);
        if (words.empty() || !(words.front() == '-' || IsDigit(words.front()))) {
            Unread();
            break;
        }
        lastLine = LineNumber();
        while (!words.empty()) {
            const std::string_view word = CutWord(words);
            if (word.empty()) continue;
            int64_t n = StrToInt64Trim(word);
            if (n < 0) n = n == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -n;
            const auto found =
                n <= std::numeric_limits<int32_t>::max() ? layerLines_.find(int32_t(n)) : layerLines_.end();
            if (found == layerLines_.end()) {
                AddError(106, n);
                continue;
            }
            tline* line = found->second;
            tlineref* ref = nullptr;
            NewContourLineRef(ref);
            ref->Line = line;
            (tail ? tail->Next : contour.Lines) = ref;
            line->LinkContour(&contour);
            ++sides;
            // The direction of each side follows from the geometry.
            if (sides == 1) {
                first = ref;
                ref->Forward = 1;
            } else if (sides == 2) {
                double distance = 0;
                int pairing = 1;
                if (first->Line->PointCount() > 0 && line->PointCount() > 0)
                    first->Line->ClosestEnds(*line, distance, pairing);
                first->Forward = pairing == 1 || pairing == 2 ? 0 : 1;
                ref->Forward = pairing == 1 || pairing == 3 ? 1 : 0;
            } else {
                const tsinglepoint end = EndOf(*tail->Line, tail->Forward != 0);
                ref->Forward = Distance(end, EndOf(*line, false)) < Distance(end, EndOf(*line, true)) ? 1 : 0;
            }
            tail = ref;
        }
    }
    if (sides == 0) AddError(108, contour.CadId, lastLine);
}

} // namespace qm::zem
