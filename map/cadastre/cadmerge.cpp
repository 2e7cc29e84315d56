#include "map/cadastre/cadmerge.h"

#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qm {

namespace {

// Two positions of one survey point: the exchange file gives centimetres, and what lies
// nearer than half of one is the same point read twice (through another reference point,
// or from the map saved before).
constexpr float SamePlace = 0.005f;
// The same angle of two texts (radians), as singles keep it.
constexpr float SameAngle = 1e-4f;

bool Near(tsinglepoint a, tsinglepoint b) {
    return std::fabs(a.x - b.x) <= SamePlace && std::fabs(a.y - b.y) <= SamePlace;
}

// A contour's place in its group: number, separate-object number and floor.
using tcontourkey = std::tuple<std::string, int16_t, uint8_t>;
tcontourkey KeyOf(const tcontour& c) {
    return {c.Name, c.ObjectNo, c.Layer};
}

// Lines looked up by their vertex count and their two ends (in centimetres, the lower end
// first), so that a line is found whichever way it runs.
using tlinekey = std::tuple<int32_t, int64_t, int64_t, int64_t, int64_t>;
tlinekey LineKey(const tline& line) {
    const auto cm = [](float v) { return static_cast<int64_t>(std::llround(double(v) * 100)); };
    tsinglepoint a = line.PointCount() > 0 ? line.FirstPoint() : tsinglepoint{0, 0};
    tsinglepoint b = line.PointCount() > 0 ? line.LastPoint() : tsinglepoint{0, 0};
    std::pair<int64_t, int64_t> p{cm(a.x), cm(a.y)}, q{cm(b.x), cm(b.y)};
    if (q < p) std::swap(p, q);
    return {line.PointCount(), p.first, p.second, q.first, q.second};
}

// 1 when the lines have the same vertices in the same order, -1 in reverse order, 0 when
// not the same.
int SameVertices(const tline& a, const tline& b) {
    const int32_t n = a.PointCount();
    if (n == 0 || n != b.PointCount()) return 0;
    bool forward = true, backward = true;
    for (int32_t i = 0; i < n && (forward || backward); ++i) {
        const tsinglepoint p = a.Vertex(a.First + i);
        forward = forward && Near(p, b.Vertex(b.First + i));
        backward = backward && Near(p, b.Vertex(b.Last - i));
    }
    return forward ? 1 : backward ? -1 : 0;
}

class tfreshlines {
public:
    explicit tfreshlines(const tafilec& doc, const tcadheld& fresh) {
        for (const tline* head : doc.LineChains)
            for (const tline* line = head; line; line = line->Next)
                if (fresh.Lines.count(line)) index_[LineKey(*line)].push_back(const_cast<tline*>(line));
    }
    // The line of the map just read that is the same as this one, one of its type first;
    // with sameType only one of its type. The direction: 1 the same, -1 reversed.
    tline* Find(const tline& line, bool sameType, int& direction) const {
        const auto found = index_.find(LineKey(line));
        if (found == index_.end()) return nullptr;
        tline* other = nullptr;
        for (tline* candidate : found->second) {
            const int same = SameVertices(line, *candidate);
            if (same == 0) continue;
            if (candidate->Type == line.Type) {
                direction = same;
                return candidate;
            }
            if (!other && !sameType) {
                other = candidate;
                direction = same;
            }
        }
        return other;
    }

private:
    std::map<tlinekey, std::vector<tline*>> index_;
};

// Frees the elements of a chain linked through Next that `drop` names, keeping the others in
// their order; how many it freed.
template <class T, class Drop> int32_t FreeFromChain(T*& head, Drop&& drop) {
    int32_t freed = 0;
    for (T** link = &head; *link;) {
        T* element = *link;
        if (!drop(*element)) {
            link = &element->Next;
            continue;
        }
        *link = element->Next;
        delete element;
        ++freed;
    }
    return freed;
}

// The contours that use the line, each once.
std::vector<tcontour*> UsersOf(const tline& line) {
    std::vector<tcontour*> users;
    for (const tlistnode* node = line.Contours; node; node = node->Next)
        if (std::find(users.begin(), users.end(), node->Element) == users.end()) users.push_back(node->Element);
    return users;
}

// Every reference of the contours that use `from` goes to `to`, turned when the lines run
// the other way.
void MoveUsers(tline& from, tline& to, int direction) {
    for (tcontour* c : UsersOf(from))
        for (tlineref* ref = c->Lines; ref; ref = ref->Next) {
            if (ref->Line != &from) continue;
            ref->Line = &to;
            if (direction < 0) ref->Forward = ref->Forward ? 0 : 1;
            from.RemoveContour(c);
            to.AddContour(c);
        }
}

// The earlier contours that a contour of the same place in the map just read replaces,
// taken out of their groups; the groups keep the rest in their order.
std::vector<tcontour*> TakeReplacedContours(tafilec& doc, const tcadheld& fresh) {
    std::vector<tcontour*> replaced;
    doc.ForEachGroup([&](tzeml&, tcadgroup& group) {
        tcontourmembers& members = *group.Members;
        std::set<tcontourkey> now;
        for (int32_t i = 0; i < members.Count(); ++i)
            if (fresh.Contours.count(members.Member(i))) now.insert(KeyOf(*members.Member(i)));
        if (now.empty()) return;
        std::vector<tcontour*> kept;
        for (int32_t i = 0; i < members.Count(); ++i) {
            tcontour* c = members.Member(i);
            if (!fresh.Contours.count(c) && now.count(KeyOf(*c)))
                replaced.push_back(c);
            else
                kept.push_back(c);
        }
        if (kept.size() == size_t(members.Count())) return;
        members.DeleteAll();
        for (tcontour* c : kept) {
            c->GroupIndex = -1;
            members.AtInsert(members.Count(), c);
        }
    });
    return replaced;
}

} // namespace

tcadheld HeldElements(const tafilec& doc) {
    tcadheld held;
    doc.ForEachGroup([&](tzeml&, tcadgroup& group) {
        for (int32_t i = 0; i < group.Members->Count(); ++i)
            held.Contours.insert(group.Members->Member(i));
    });
    for (const tline* head : doc.LineChains)
        for (const tline* line = head; line; line = line->Next)
            held.Lines.insert(line);
    for (const ttext* head : doc.TextChains)
        for (const ttext* text = head; text; text = text->Next)
            held.Texts.insert(text);
    return held;
}

tcaddropped DropReplacedEarlier(tafilec& doc, const tcadheld& fresh) {
    tcaddropped dropped;

    // Contours: out of their groups and off their lines; the lines they alone used go below.
    std::set<const tline*> drew;
    for (tcontour* c : TakeReplacedContours(doc, fresh)) {
        for (tlineref* ref = c->Lines; ref; ref = ref->Next) {
            ref->Line->RemoveContour(c);
            drew.insert(ref->Line);
        }
        if (doc.FoundContour == c) doc.FoundContour = nullptr;
        if (doc.PickedContour == c) doc.PickedContour = nullptr;
        delete c;
        ++dropped.Contours;
    }

    // Lines, chain by chain in their order.
    const tfreshlines lines(doc, fresh);
    for (tline*& head : doc.LineChains)
        dropped.Lines += FreeFromChain(head, [&](tline& line) {
            if (fresh.Lines.count(&line)) return false;
            int direction = 1;
            if (!line.Contours) return drew.count(&line) > 0 || lines.Find(line, true, direction);
            tline* same = lines.Find(line, false, direction);
            if (same) MoveUsers(line, *same, direction);
            return same != nullptr;
        });

    // Texts of the same type, content, place and angle.
    std::map<std::pair<uint8_t, std::string>, std::vector<const ttext*>> texts;
    for (const ttext* head : doc.TextChains)
        for (const ttext* text = head; text; text = text->Next)
            if (fresh.Texts.count(text)) texts[{text->Type, text->Text}].push_back(text);
    for (ttext*& head : doc.TextChains)
        dropped.Texts += FreeFromChain(head, [&](const ttext& text) {
            if (fresh.Texts.count(&text)) return false;
            const auto found = texts.find({text.Type, text.Text});
            if (found == texts.end()) return false;
            return std::any_of(found->second.begin(), found->second.end(), [&](const ttext* other) {
                return Near({text.X, text.Y}, {other->X, other->Y}) &&
                       std::fabs(text.Angle - other->Angle) <= SameAngle;
            });
        });

    if (dropped.Contours + dropped.Lines + dropped.Texts > 0) {
        doc.BoundsValid = 0;
        doc.Saved = 0;
    }
    // The inner contours of the contours that stay: a replaced one was a hole of its
    // container as well.
    doc.LinkInnerContours();
    return dropped;
}

} // namespace qm
