// Parsing the block sections of the forest map file (V5.57 and later): the block
// definitions and the document's member list.
//
// Names are read as quoted texts: a name in double quotes runs to its closing quote, so a
// name holding blanks reads whole. Lines of blocks are made in the registry of the
// scratch definitions. Coordinates of members of the document's list are shifted like
// every other coordinate of the file; members of definitions are not.
#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/eventpump.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/line.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/mapformat.h"
#include "mapio/forestmap/parser.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace qm::forestmap {

namespace {

// Most copies of a reference along either side of its grid.
constexpr int32_t MaxGridCopies = 10000;
// Most elements that one reference, and all references of the map together, may have
// drawn: the copies of a grid times what the definition draws, nested references counted
// alike. A file asking for more would keep every paint of the map busy for minutes.
constexpr int64_t MaxBlockDraws = 1000000;

// a + b and a * b, both held at MaxBlockDraws + 1 once they pass it.
int64_t CappedSum(int64_t a, int64_t b) {
    return std::min(a + b, MaxBlockDraws + 1);
}
int64_t CappedProduct(int64_t a, int64_t b) {
    return a != 0 && b > (MaxBlockDraws + 1) / a ? MaxBlockDraws + 1 : std::min(a * b, MaxBlockDraws + 1);
}
int64_t GridCopies(const tblockref& ref) {
    return int64_t(std::max(ref.Columns, 0)) * std::max(ref.Rows, 0);
}

// How many elements drawing a definition draws. References of the file are resolved among
// the file's definitions, except that a name the document already defines means the
// document's definition (the file's is then dropped); references inside the document's
// definitions keep their own.
class tblockdraws {
public:
    tblockdraws(const std::unordered_set<const tblockdef*>& fromFile, tblockdefs* existing)
        : fromFile_(fromFile), existing_(existing) {}

    const tblockdef* Target(const tblockref& ref) const {
        tblockdef* known = existing_ ? existing_->Find(ref.Name) : nullptr;
        return known ? known : ref.Def;
    }
    const tblockdef* TargetIn(const tblockdef& def, const tblockref& ref) const {
        return fromFile_.count(&def) ? Target(ref) : ref.Def;
    }

    // Post-order walk along the references, kept on a stack of its own: a file may chain
    // many definitions. A definition met again on the current path (a loop, which drawing
    // cuts) counts nothing there.
    int64_t Of(const tblockdef* def) {
        if (const auto it = done_.find(def); it != done_.end()) return it->second;
        struct tframe {
            const tblockdef* def;
            int32_t next;
            int64_t sum;
        };
        std::vector<tframe> path{{def, 0, 0}};
        std::unordered_set<const tblockdef*> onPath{def};
        while (!path.empty()) {
            tframe& top = path.back();
            if (top.next >= top.def->Members.Count()) {
                const int64_t sum = top.sum;
                done_[top.def] = sum;
                onPath.erase(top.def);
                path.pop_back();
                if (!path.empty()) {
                    tframe& parent = path.back();
                    const tblockref& ref = *parent.def->Members.At(parent.next++)->Ref;
                    parent.sum = CappedSum(parent.sum, CappedProduct(GridCopies(ref), sum));
                }
                continue;
            }
            const tblockmember& m = *top.def->Members.At(top.next);
            if (m.Kind != bkRef) {
                top.sum = CappedSum(top.sum, 1);
                ++top.next;
                continue;
            }
            const tblockdef* target = TargetIn(*top.def, *m.Ref);
            const auto known = target ? done_.find(target) : done_.end();
            if (!target || onPath.count(target) || known != done_.end()) {
                if (known != done_.end())
                    top.sum = CappedSum(top.sum, CappedProduct(GridCopies(*m.Ref), known->second));
                ++top.next;
                continue;
            }
            onPath.insert(target);
            path.push_back({target, 0, 0}); // top is not used after this
        }
        return done_[def];
    }

private:
    const std::unordered_set<const tblockdef*>& fromFile_;
    tblockdefs* existing_;
    std::unordered_map<const tblockdef*, int64_t> done_;
};

std::string_view Word(std::string_view& text) {
    text = Trim(text, kBlanksAndTabs);
    const size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    return word;
}

// The quoted name at the start of text (to its closing quote), text moved past it; a name
// without quotes is the first word.
std::string TakeName(std::string_view& text) {
    text = Trim(text, kBlanksAndTabs);
    std::string_view quoted;
    if (!text.empty() && text.front() == '"') {
        size_t i = 1;
        while (i < text.size() && text[i] != '"')
            i += text[i] == '\\' && i + 1 < text.size() ? 2 : 1;
        quoted = text.substr(0, std::min(i + 1, text.size()));
        text.remove_prefix(quoted.size());
    } else {
        quoted = Word(text);
    }
    return UnquoteStr(quoted).substr(0, BlockNameLength);
}

// The fields of a "D" or "B" line after its name.
class tfields {
public:
    tfields(std::string_view rest, int64_t line) : rest_(rest), line_(line) {}
    // A value kept as a single, moved by shift.
    double Real(const char* what, double shift = 0) {
        const std::string_view word = Word(rest_);
        double value = 0;
        if (!ParseMapReal(word, value) || BeyondMap(value, shift)) Fail(what, word);
        return value;
    }
    int32_t Int(const char* what) {
        const std::string_view word = Word(rest_);
        int32_t value = 0;
        if (!ParseMapInt(word, value)) Fail(what, word);
        return value;
    }

private:
    [[noreturn]] void Fail(const char* what, std::string_view word) {
        throw tmaptexterror(line_,
                            W1251(std::string("неправилна стойност (") + what + "): \"") + ShowToken(word) + "\"");
    }
    std::string_view rest_;
    int64_t line_;
};

int32_t CheckedType(tmaptext& text, int32_t type, int32_t highest, const char* what) {
    if (type < 0 || type > highest)
        text.Fail(W1251(std::string(what) + " ") + std::to_string(type) + W1251(" извън 0..") +
                  std::to_string(highest));
    return type;
}

} // namespace

void tparser::ReadBlocks() {
    PumpMessages();
    text_.SkipLine(); // "0 BeginDefs"
    for (;;) {
        Progress();
        const char c = text_.ReadChar("определения на блокове");
        if (c == '0') {
            text_.SkipLine();
            break;
        }
        if (c == '\n') {
            text_.SkipLine();
            continue;
        }
        const int64_t line = text_.Line();
        std::string_view rest = text_.ReadLine("определение на блок");
        auto def = std::make_unique<tblockdef>(TakeName(rest));
        tfields fields(rest, line);
        def->BX = float(fields.Real("основна точка"));
        def->BY = float(fields.Real("основна точка"));
        def->Width = float(fields.Real("ширина"));
        def->Height = float(fields.Real("височина"));
        const size_t refsBefore = refLines_.size();
        ReadMembers(def->Members, false);
        if (map_.Defs->Insert(def.get()) < 0) {
            Warn(W1251("Повторно определение на блок ") + OemToAnsiStr(def->Name) + W1251(" е пропуснато"));
            // Its references go with it: the draw count must not reach them once freed.
            refLines_.resize(refsBefore);
        } else {
            def.release();
        }
    }
    PumpMessages();
    ReadMembers(*map_.Blocks, true);
    CheckBlockDraws();
}

void tparser::CheckBlockDraws() {
    // Resolved here only to count; the references are resolved again once they are in the
    // document.
    ResolveBlockRefs(*map_.Defs);
    ResolveMemberRefs(*map_.Blocks, *map_.Defs);
    std::unordered_set<const tblockdef*> fromFile;
    for (int32_t i = 0; i < map_.Defs->Count(); ++i)
        fromFile.insert(map_.Defs->At(i));
    tblockdraws draws(fromFile, options_.ExistingDefs);
    int64_t onMap = 0;
    for (const trefline& at : refLines_) {
        const tblockref& ref = *at.Ref;
        const tblockdef* target = draws.Target(ref);
        const int64_t count = target ? CappedProduct(GridCopies(ref), draws.Of(target)) : 0;
        if (count > MaxBlockDraws)
            throw tmaptexterror(at.Line, W1251("препратката към блок ") + OemToAnsiStr(ref.Name) + " (" +
                                             std::to_string(ref.Columns) + " x " + std::to_string(ref.Rows) +
                                             W1251(") изисква повече от ") + std::to_string(MaxBlockDraws) +
                                             W1251(" рисувания"));
        if (at.OnMap) onMap = CappedSum(onMap, count);
        if (onMap > MaxBlockDraws)
            throw tmaptexterror(at.Line, W1251("препратките към блокове изискват общо повече от ") +
                                             std::to_string(MaxBlockDraws) + W1251(" рисувания"));
    }
    for (const trefline& at : refLines_)
        at.Ref->Def = nullptr;
}

void tparser::ReadMembers(tblockmembers& members, bool shift) {
    text_.SkipLine(); // "0 BeginBlocks"
    for (;;) {
        Progress();
        const char kind = text_.ReadChar("елементи на блок");
        if (kind == '0') {
            text_.SkipLine();
            return;
        }
        ReadMember(kind, members, shift);
    }
}

void tparser::ReadMember(char kind, tblockmembers& members, bool shift) {
    const double dx = shift ? map_.ShiftX : 0, dy = shift ? map_.ShiftY : 0;
    switch (kind) {
    case 'L': {
        const int32_t type = CheckedType(text_, text_.Int("тип на линия"), MaxLineType, "тип на линия");
        const float value = text_.Single("стойност на линия");
        const int32_t number = text_.Int("номер на линия");
        const int32_t doubleRoad = text_.Int("двоен път");
        const int32_t side = text_.Int("дебелина");
        const float start = text_.Single("начало на шарката");
        const int32_t hidden = text_.Int("скрита");
        const int32_t count = text_.Int("брой точки");
        if (side < -128 || side > 127) text_.Fail(W1251("дебелина извън -128..127"));
        // Each pair takes at least four bytes ("0 0 ").
        if (count < 0 || size_t(count) > (text_.Size() - text_.Pos()) / 4)
            text_.Fail(W1251("невъзможен брой точки ") + std::to_string(count));
        text_.SkipLine();
        if (count == 0) {
            Warn(W1251("Линия без точки в блок е пропусната"));
            return;
        }
        tpointregistry& registry = *map_.Defs->Points;
        tline* line = nullptr;
        NewLine(line, &registry);
        members.Insert(new tblockmember(line));
        line->Type = uint8_t(type);
        line->Value = value;
        line->Number = number;
        line->DoubleRoad = doubleRoad != 0 ? 1 : 0;
        line->Side = int8_t(side);
        line->PatternStart = start;
        line->Visible = hidden == 1 ? 0 : 1; // the hidden flag is kept
        for (int32_t i = 0; i < count; ++i) {
            const double x = text_.Real("точка на линия"), y = text_.Real("точка на линия");
            if (BeyondMap(x, dx) || BeyondMap(y, dy)) text_.Fail(W1251("точка на линия извън допустимото"));
            const int32_t n = registry.AddPoint(float(x + dx), float(y + dy));
            if (i == 0) line->First = n;
            line->Last = n;
        }
        text_.SkipLine();
        line->CalcBounds();
        return;
    }
    case 'T': {
        const int32_t type = CheckedType(text_, text_.Int("тип на текст"), MaxTextType, "тип на текст");
        const double x = text_.Real("точка на текст"), y = text_.Real("точка на текст");
        if (BeyondMap(x, dx) || BeyondMap(y, dy)) text_.Fail(W1251("точка на текст извън допустимото"));
        ttext* text = nullptr;
        NewText(text, uint8_t(type));
        members.Insert(new tblockmember(text));
        text->X = float(x + dx);
        text->Y = float(y + dy);
        text->Angle = float(text_.Real("ъгъл на текст") * kRadPerDegree);
        text->Spacing = text_.Single("разредка");
        const int32_t placement = text_.Int("разположение");
        text->Style = placement >= 0 && placement <= 8 ? uint8_t(placement) : 0;
        if (type == 0) ReadOwnStyle(*text, true);
        text->Text = UnquoteStr(text_.ReadLine("текст в блок"));
        return;
    }
    case 'Z': {
        const int32_t type = CheckedType(text_, text_.Int("тип на знак"), MaxUzType, "тип на знак");
        const double x = text_.Real("точка на знак"), y = text_.Real("точка на знак");
        if (BeyondMap(x, dx) || BeyondMap(y, dy)) text_.Fail(W1251("точка на знак извън допустимото"));
        const float angle = text_.Single("ъгъл на знак");
        text_.SkipLine();
        tuz* sign = nullptr;
        NewUz(sign, uint16_t(type));
        members.Insert(new tblockmember(sign));
        sign->X = float(x + dx);
        sign->Y = float(y + dy);
        sign->Angle = angle;
        return;
    }
    case 'B': {
        const int64_t line = text_.Line();
        std::string_view rest = text_.ReadLine("препратка към блок");
        auto ref = std::make_unique<tblockref>();
        ref->Name = TakeName(rest);
        tfields fields(rest, line);
        ref->X = float(fields.Real("x", dx) + dx);
        ref->Y = float(fields.Real("y", dy) + dy);
        ref->ScaleX = float(fields.Real("мащаб x"));
        ref->ScaleY = float(fields.Real("мащаб y"));
        ref->Angle = float(fields.Real("ъгъл"));
        ref->Columns = fields.Int("колони");
        ref->Rows = fields.Int("редове");
        ref->ColSpacing = float(fields.Real("стъпка на колоните"));
        ref->RowSpacing = float(fields.Real("стъпка на редовете"));
        if (ref->Columns < 0 || ref->Columns > MaxGridCopies || ref->Rows < 0 || ref->Rows > MaxGridCopies)
            throw tmaptexterror(line, W1251("невъзможна мрежа на блок ") + std::to_string(ref->Columns) + " x " +
                                          std::to_string(ref->Rows));
        refLines_.push_back({ref.get(), line, shift});
        members.Insert(new tblockmember(ref.release()));
        return;
    }
    default:
        text_.SkipLine();
        return;
    }
}

} // namespace qm::forestmap
