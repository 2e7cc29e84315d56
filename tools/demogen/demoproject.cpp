/*
 * Builds the demo project on disk in one pass. A seeded ground plan and a stand drawn for each of
 * its faces are turned into a map document, the document is saved, and the areas measured on it
 * feed the inventory tables and the project register. The list of sub-compartments runs parallel
 * to the faces of the plan, so one index serves both, and it carries names, stands and contours
 * from step to step. The order is fixed: names before contours, lines before contours, areas
 * before the tables. One random stream serves the stands first and the decoration afterwards, so
 * an added or dropped draw changes what follows it.
 */
#include "tools/demogen/demoproject.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "core/programfolder.h"
#include "db/forest/gs.h"
#include "db/forest/invtables.h"
#include "db/projects/projects.h"
#include "db/tables/dbfcache.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "mapio/forestmap/forestmap.h"
#include "platform/dbase/dbreport.h"
#include "tools/demogen/demolayout.h"
#include "tools/demogen/demostands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <system_error>

namespace qm::demo {

namespace {

namespace fs = std::filesystem;

// Where the map lies in UTM zone 35 (coordinate system 9): its reference point, metres.
constexpr double kOriginX = 325000, kOriginY = 4610000;
constexpr int kCoordSystem = 9;

// Sub-compartments of forest are lettered, glades and clearings numbered.
const char* const kLetters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к", "л", "м", "н", "о",
                                "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ю", "я"};

// Decorate hands these out in order, the first to the largest sub-compartment with room for it;
// the array's length also limits how many are placed.
const char* const kPlaceNames[] = {"Бялата скала",  "Кривия дол",   "Равна поляна", "Мечи чал",
                                   "Елова падина",  "Кладенчето",   "Сухия рид",    "Буковия рът",
                                   "Орлово гнездо", "Дълбокия дол", "Каменна вода", "Широка поляна"};

// The land territories of the enterprise (the west and the east of the forest), with
// EKATTE codes of our own: the place is invented.
struct tterritory {
    // 1 is the west and 2 the east. MakeDemoProject writes the same numbers as zeml, and Decorate
    // picks the side of the map by them, so the three places must agree.
    int number;
    const char* eknm;
    const char* name;
};
constexpr tterritory kTerritories[] = {{1, "99901", "Тихолес"}, {2, "99902", "Горно Тихолесие"}};

// Forest units, west to east.
const char* const kUnits[] = {"Тихолес", "Каменица", "Горна поляна"};

std::string Mik(const char* utf8) {
    return Utf8ToMik(utf8);
}

// Scales, rounds to a whole number and scales back. In the default rounding mode nearbyint sends
// exact halves to the even neighbour: 12.25 to one decimal becomes 122.5, then 122, then 12.2.
double Round(double v, int decimals) {
    const double f = std::pow(10.0, decimals);
    return std::nearbyint(v * f) / f;
}

// Keeps trailing zeros, so an altitude of 1240 with one decimal reads "1240.0". Output is cut at
// 31 characters, far more than an altitude needs.
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// One sub-compartment as the map and the tables name it.
struct tpodinfo {
    std::string otdel; // compartment number (ASCII digits, the same in both code pages)
    std::string name;  // MIK
    tdstand stand;
    // Null until tbuilder::Contours fills it. The inventory loop reads the area through it, so the
    // document must stay alive until the tables are written.
    tcontour* contour = nullptr; // in the document
};

// Puts the plan into the document. It holds references only, so the plan and the document must
// outlive it. Lines has to run once, before Contours, which finds the map lines by their index in
// the plan.
class tbuilder {
public:
    tbuilder(const tdlayout& layout, tafile& doc) : layout_(layout), doc_(doc) {}

    void Lines() {
        for (const tdline& l : layout_.lines) {
            tline* line = nullptr;
            NewLine(line, doc_.Points.get());
            // First and Last are an inclusive range in the document's shared point store, so First
            // is taken before the points are added and Last after. With 10 points already stored,
            // a line of three gets 10 and 12.
            line->First = doc_.Points->Count();
            for (const tdpoint& p : l.points)
                doc_.Points->AddPoint(float(p.x), float(p.y));
            line->Last = doc_.Points->Count() - 1;
            line->CalcBounds();
            doc_.InsertLine(line, l.type);
            // Pushed in plan order, so that lines_[i] is the map line of layout.lines[i].
            lines_.push_back(line);
        }
    }

    void Contours(std::vector<tpodinfo>& pods) {
        for (size_t o = 0; o < layout_.otdels.size(); ++o) {
            const tdotdel& plan = layout_.otdels[o];
            // Numbered from 1, the same text as pod.otdel and the keys of the tables; that is what
            // ties map and inventory together.
            totdel* otdel = doc_.NewOtdel(std::to_string(o + 1));
            otdel->X = float(plan.label.x);
            otdel->Y = float(plan.label.y);
            for (int f : plan.faces) {
                const tdface& face = layout_.faces[size_t(f)];
                tcontour* c = nullptr;
                NewPodContour(c);
                // The names must already be in pods, in MIK, when this runs.
                c->Name = pods[size_t(f)].name;
                c->LabelX = float(face.label.x);
                c->LabelY = float(face.label.y);
                // Lines are added in ring order, each with its direction. A boundary between two
                // faces is one tline used by both contours, so the neighbours cannot drift apart.
                for (const auto& [index, forward] : face.ring)
                    c->AddLine(lines_[size_t(index)], forward);
                c->CalcBounds();
                doc_.InsertPodInOtdel(otdel, c);
                pods[size_t(f)].contour = c;
            }
        }
    }

    // Expects text already in MIK and an angle in radians, as Readable returns it. The position is
    // rounded to the centimetres the map file keeps.
    void Text(uint8_t type, tdpoint at, const std::string& mik, double angle = 0) {
        ttext* text = nullptr;
        NewText(text, type);
        text->X = float(Round(at.x, 2));
        text->Y = float(Round(at.y, 2));
        text->Angle = float(angle);
        text->Text = mik;
        // The document keeps the text only when InsertText returns true; a refused one still
        // belongs to this method and is deleted here. Sign and Fraction follow the same rule.
        if (!doc_.InsertText(text, type)) delete text;
    }

    void Sign(uint16_t type, tdpoint at, double angleDegrees = 0) {
        tuz* sign = nullptr;
        NewUzAt(sign, type, float(Round(at.x, 2)), float(Round(at.y, 2)), float(angleDegrees));
        // The map file keeps the angle with four decimals.
        sign->Angle = float(Round(sign->Angle, 4));
        if (!doc_.InsertUz(sign, type)) delete sign;
    }

    void Fraction(int type, tdpoint at, const std::string& numerator, const std::string& denominator) {
        tdrob* fraction = nullptr;
        NewDrob(fraction);
        fraction->X = float(Round(at.x, 2));
        fraction->Y = float(Round(at.y, 2));
        fraction->Numerator = numerator;
        fraction->Denominator = denominator;
        if (!doc_.InsertDrob(fraction, type)) delete fraction;
    }

private:
    const tdlayout& layout_;
    tafile& doc_;
    std::vector<tline*> lines_;
};

// A point of the face away from its label, for a sign: below the label when the face
// holds it there.
bool BesideLabel(const tdlayout& layout, const tdface& face, tdpoint offset, tdpoint& at) {
    // The point is written even when the answer is false, so callers use it only after a true
    // result. The test runs on the real, bent boundary and not on the straight cell.
    at = {face.label.x + offset.x, face.label.y + offset.y};
    return PointInPolygon(FaceRing(layout, face), at);
}

// The end of the way (a run of lines) that its first line does not share with the second.
tdpoint WayStart(const tdlayout& layout, const std::vector<int>& way) {
    // The way must not be empty; Decorate checks this before calling.
    const std::vector<tdpoint>& first = layout.lines[size_t(way.front())].points;
    if (way.size() < 2) return first.front();
    const std::vector<tdpoint>& second = layout.lines[size_t(way[1])].points;
    // Exact comparison of coordinates works only because lines that meet carry the identical
    // corner point.
    auto touches = [&](tdpoint p) {
        return (p.x == second.front().x && p.y == second.front().y) ||
               (p.x == second.back().x && p.y == second.back().y);
    };
    // Lines of a way may be stored in either direction. If the first runs from S to A and the
    // second starts at A, its front is free and S is returned; stored from A to S, its front
    // touches and the back, again S, is returned.
    return touches(first.front()) ? first.back() : first.front();
}

// The middle of the longest line of a way, with the direction of the line there (radians).
std::pair<tdpoint, double> WayMiddle(const tdlayout& layout, const std::vector<int>& way) {
    // Length is judged by the number of points, not by metres, and on a tie the earlier line
    // stays. The way must not be empty.
    int longest = way.front();
    for (int l : way)
        if (layout.lines[size_t(l)].points.size() > layout.lines[size_t(longest)].points.size()) longest = l;
    const std::vector<tdpoint>& p = layout.lines[size_t(longest)].points;
    // Index of the first point of the middle segment: 0 for a line of two points, 1 for three, 2
    // for five. A line needs at least two points, or size() - 2 would wrap round.
    const size_t i = p.size() / 2 - (p.size() > 2 ? 0 : 1);
    const tdpoint a = p[std::min(i, p.size() - 2)], b = p[std::min(i, p.size() - 2) + 1];
    return {{(a.x + b.x) / 2, (a.y + b.y) / 2}, std::atan2(b.y - a.y, b.x - a.x)};
}

// Texts along a line read from the left.
double Readable(double angle) {
    // Half turns bring the angle into the range above -90 and up to +90 degrees, so text never
    // stands on its head: 135 degrees becomes -45, and -90 becomes 90.
    while (angle > std::numbers::pi / 2)
        angle -= std::numbers::pi;
    while (angle <= -std::numbers::pi / 2)
        angle += std::numbers::pi;
    return angle;
}

// Places signs and texts by the plan, so faces and pods must share their index. It goes on drawing
// from the stream that made the stands, and therefore has to come after them.
void Decorate(const tdlayout& layout, const std::vector<tpodinfo>& pods, tbuilder& b, tdrandom& rng) {
    double top = -1e300, bottom = 1e300, left = 1e300, right = -1e300;
    for (const tdpoint& p : layout.outline) {
        top = std::max(top, p.y), bottom = std::min(bottom, p.y);
        left = std::min(left, p.x), right = std::max(right, p.x);
    }

    // Species signs, a meadow sign on the glades, a clearing sign on the clearings.
    for (size_t f = 0; f < pods.size(); ++f) {
        const tdface& face = layout.faces[f];
        tdpoint at;
        // The cell must hold at least 25,000 square metres (2.5 ha), and the sign goes 34 m south
        // of the label; a face too small or too narrow there gets none.
        if (TwiceArea(face.cell) / 2 < 25000 || !BesideLabel(layout, face, {0, -34}, at)) continue;
        const tdstand& s = pods[f].stand;
        // The clearing is tested first because it is not forest either and would otherwise get the
        // meadow sign.
        b.Sign(s.vp == kClearing ? 132 : !s.forest ? 33 : s.vg == 1 ? 21 : s.vg == 3 ? 22 : 20, at);
    }

    // The stream: its spring, its name, the bridges of the roads over it.
    if (!layout.stream.empty()) {
        b.Sign(40, WayStart(layout, layout.stream));
        const auto [middle, angle] = WayMiddle(layout, layout.stream);
        const double a = Readable(angle);
        // Moves the name 30 m at right angles to the stream. As the angle was made readable, its
        // cosine is not negative, so the name lands on the upper side: at angle 0 it is 30 m due
        // north.
        b.Text(6, {middle.x - 30 * std::sin(a), middle.y + 30 * std::cos(a)}, Mik("р. Тихолешница"), a);
    }
    for (const tdpoint& crossing : layout.crossings)
        b.Sign(80, crossing);

    // Where the truck road comes in: the forest house; where it ends: the hunting lodge.
    if (!layout.truckRoad.empty()) {
        const tdpoint gate = WayStart(layout, layout.truckRoad);
        b.Sign(60, {gate.x + 40, gate.y + 40});
        b.Sign(84, {gate.x + 12, gate.y + 12});
        const auto [middle, angle] = WayMiddle(layout, layout.truckRoad);
        // 1.57 is about a quarter turn, so the sign stands 20 m to the left of the line's own
        // direction; the forest road's sign below subtracts it and stands 45 m to the right.
        b.Sign(43, {middle.x + 20 * std::cos(angle + 1.57), middle.y + 20 * std::sin(angle + 1.57)});
    }
    if (!layout.road.empty()) {
        const auto [middle, angle] = WayMiddle(layout, layout.road);
        b.Sign(62, {middle.x + 45 * std::cos(angle - 1.57), middle.y + 45 * std::sin(angle - 1.57)});
    }

    // Peaks: the highest corners of compartments, far apart; a fire look-out on the highest.
    std::vector<tdpoint> corners;
    // Takes the first point of each outer or compartment line. The same corner can come up several
    // times; the distance test below drops the repeats, being 0 m from the peak already chosen.
    for (const tdline& l : layout.lines)
        if (l.kind != tdedge::Pod) corners.push_back(l.points.front());
    std::sort(corners.begin(), corners.end(), [](tdpoint a, tdpoint c) { return Altitude(a) > Altitude(c); });
    std::vector<tdpoint> peaks;
    for (const tdpoint& p : corners) {
        if (peaks.size() == 3) break;
        // True for an empty list, so the highest corner is always taken; later ones must lie more
        // than 900 m from each chosen peak. Fewer than three peaks is a valid result.
        if (std::all_of(peaks.begin(), peaks.end(), [&](tdpoint q) { return std::hypot(p.x - q.x, p.y - q.y) > 900; }))
            peaks.push_back(p);
    }
    // Summits carry trigonometric points: the exchange classification has no sign of a
    // summit, and the demo exports without a warning.
    for (size_t i = 0; i < peaks.size(); ++i) {
        b.Sign(3, peaks[i]);
        b.Text(9, {peaks[i].x + 28, peaks[i].y - 14}, Fixed(Round(Altitude(peaks[i]), 1), 1));
        if (i == 0) b.Sign(124, {peaks[i].x - 30, peaks[i].y + 22});
    }

    // Hunting towers, salt licks, single old trees and a seed stand in a few forest
    // sub-compartments (signs the exchange classification has).
    int towers = 0, licks = 0, trees = 0, seedStands = 0;
    for (size_t f = 0; f < pods.size(); ++f) {
        const tdface& face = layout.faces[f];
        const tdstand& s = pods[f].stand;
        tdpoint at;
        // Faces that are not forest or have no room are skipped before the draw, so they use up no
        // random number.
        if (!s.forest || !BesideLabel(layout, face, {32, 20}, at)) continue;
        // One roll serves the whole chain. When a limit is reached the roll falls through to the
        // next branch: with five towers placed, a roll of 0.01 gives a salt lick while there are
        // fewer than four.
        const double roll = rng.Uniform();
        if (roll < 0.02 && towers < 5) {
            b.Sign(69, at), ++towers;
        } else if (roll < 0.035 && licks < 4) {
            b.Sign(71, at), ++licks;
        } else if (roll < 0.05 && trees < 3 && s.species.front().w > 100) {
            // MakeStand gives a forest stand at least one species, the main one first, so front()
            // is valid here.
            b.Sign(413, at), ++trees;
        } else if (roll < 0.06 && seedStands < 1 && s.species.front().dv == 11 && s.species.front().w > 80) {
            b.Sign(121, at), ++seedStands;
        }
    }

    // Names of places in the largest sub-compartments, each compartment at most once.
    std::vector<size_t> bySize(pods.size());
    for (size_t f = 0; f < bySize.size(); ++f)
        bySize[f] = f;
    std::sort(bySize.begin(), bySize.end(),
              [&](size_t a, size_t c) { return TwiceArea(layout.faces[a].cell) > TwiceArea(layout.faces[c].cell); });
    std::vector<char> named(layout.otdels.size(), 0);
    size_t nameIndex = 0;
    for (size_t f : bySize) {
        if (nameIndex == std::size(kPlaceNames)) break;
        const tdface& face = layout.faces[f];
        tdpoint at;
        // A face without room is passed over without using up a name or marking its compartment,
        // so a smaller face of that compartment may still get one.
        if (named[size_t(face.otdel)] || !BesideLabel(layout, face, {0, -66}, at)) continue;
        named[size_t(face.otdel)] = 1;
        b.Text(8, at, Mik(kPlaceNames[nameIndex++]));
    }

    // The village below the forest, its land territories, the north arrow.
    const double cx = (left + right) / 2;
    b.Text(7, {cx, bottom - 160}, Mik("с. Тихолес"));
    b.Sign(61, {cx - 140, bottom - 170});
    b.Sign(61, {cx + 150, bottom - 180});
    for (const tterritory& t : kTerritories) {
        // Each fraction stands 250 m in from its side of the outline's bounding box.
        const double x = t.number == 1 ? left + 250 : right - 250;
        b.Fraction(2, {x, bottom + 120}, Mik(t.name), Mik((std::string("ЕКАТТЕ ") + t.eknm).c_str()));
    }
    b.Sign(152, {right - 150, top - 150});
}

// The inventory rows of one sub-compartment.
void WriteStand(tgs& gs, const tpodinfo& pod, int zeml, double area) {
    // The table rows are keyed by compartment number and sub-compartment name. Here the name is
    // converted from MIK to the ANSI code page for the rows, while PutPod also receives it as MIK.
    const std::string otdel = pod.otdel;
    const std::string podText = OemToAnsiStr(pod.name);
    const double xa = area / 10000;
    const tdstand& s = pod.stand;
    tpodrec r;
    r.Clear(otdel, podText);
    r.vt = 2;
    r.area = std::nearbyint(area);
    // The area is kept at three precisions: 123,460 square metres are stored as they are, as 12.3
    // ha here and as 12.35 ha in larea.
    r.xa = Round(xa, 1);
    r.larea = Round(xa, 2);
    r.vg = s.vg;
    r.vp = s.vp;
    r.zeml = zeml;
    r.mestoraste = s.mesto;
    r.wiso = s.wiso;
    r.pochva = s.pochva;
    r.vs = 1;
    r.klas = s.klas;
    r.oblast = 2;
    r.podpoas = s.podpoas;
    r.izl = s.izl;
    r.relef = s.relef;
    r.naklon = s.naklon;
    r.stroej = s.forest ? s.stroej : 0;
    r.mehs = s.mehs;
    r.kamen = s.kamen;
    r.depth = s.depth;
    r.wlajnost = 2;
    r.erozia = s.erozia;
    r.osnskala = s.osnskala;
    r.bogat = s.bogat;
    r.sech = s.sechPercent;
    r.sechs[0] = s.sech;
    r.preds[0] = s.pred;
    // Glades and clearings have no species, so front() may be called only inside this check.
    if (s.forest) {
        const tdspecies& main = s.species.front();
        r.dv1 = main.dv;
        r.pr1 = main.pr;
        r.w1 = r.w1b = main.w;
        r.h1 = main.h;
        r.d1 = main.d;
    }
    gs.po->PutPod(otdel, pod.name, true, r);

    // One row per species, numbered from 1 with the main species first; an open place writes none.
    for (size_t i = 0; i < s.species.size(); ++i) {
        const tdspecies& sp = s.species[i];
        tdvrec d;
        d.Init(otdel, int32_t(i + 1), podText);
        d.dv = sp.dv;
        d.et = 2;
        d.u = sp.u;
        d.pr = sp.pr;
        d.w = sp.w;
        d.p = sp.p;
        d.h = sp.h;
        d.b = sp.b;
        d.d = sp.d;
        // Rounded first, because the total is reckoned from the rounded figures: 210 per hectare
        // on 12.3 ha gives 2583, and a felling of 20 percent then gives a usage of 516.6.
        d.hoardh = std::nearbyint(sp.stockHa);
        // Stock of the sub-compartment as the engineer reckons it: per hectare times the area.
        d.hoard = std::nearbyint(d.hoardh * r.xa);
        d.hoardm = 1;
        d.usage = Round(d.hoard * s.sechPercent / 100.0, 1);
        gs.dv->PutRow(otdel, podText, d, d.number);
    }
    for (size_t i = 0; i < s.future.size(); ++i) {
        tcorec c;
        c.Clear(otdel, int32_t(i + 1), podText);
        c.dv = s.future[i].first;
        c.u = s.future[i].second;
        c.b = s.futureBonitet;
        // The share is in tenths and is applied to the unrounded hectares: 7 tenths of 12.346 ha
        // gives 8.6.
        c.ar = Round(xa * c.u / 10, 1);
        gs.co->PutRow(otdel, podText, c, c.number);
    }
}

} // namespace

Result<tdemosummary> MakeDemoProject(const fs::path& programFolder, const tdemoparams& params) {
    const fs::path dataFolder = DefaultDataFolder(programFolder);
    const fs::path demoFolder = dataFolder / "demo";
    const fs::path mapFile = demoFolder / (std::string(DemoEnterpriseCode) + "2025.A");
    // The engine is shared by the whole program, and the folders and date set here stay set after
    // the call.
    EngineContext& engine = Engine();
    engine.ProgramFolder = FolderString(programFolder);
    engine.DataFolder = FolderString(dataFolder);
    const std::chrono::year_month_day date = params.date;
    engine.Today = [date] { return date; };

    std::error_code ec;
    // A folder that does not exist is no error for remove_all, so a first run passes through here
    // as well.
    fs::remove_all(demoFolder, ec);
    if (!ec) fs::create_directories(demoFolder, ec);
    if (ec) return Status(1, W1251("Папката ") + MessageName(demoFolder.string()) + W1251(" не може да се създаде."));

    // Every table failure comes here instead of a message box.
    std::string reported;
    // Keeps the first message only, as later ones are often its consequences. The hook refers to a
    // local variable, so it must be taken down before the function ends.
    const DbReportHook previousHook = SetDbReportHook([&](const std::string& prefix, const std::string& text) {
        if (reported.empty()) reported = prefix + text;
    });
    // Must be read before MakeDbfCache, otherwise a cache that the caller already had would be
    // freed on the way out.
    const bool ownCache = DbfCache == nullptr;
    MakeDbfCache();
    // Runs on each way out, early returns included. Being declared after the message string, it is
    // destroyed before it, so the hook never outlives what it writes to.
    struct tcleanup {
        bool ownCache;
        DbReportHook hook;
        ~tcleanup() {
            if (ownCache) FreeDbfCache();
            SetDbReportHook(hook);
        }
    } cleanup{ownCache, previousHook};

    tdlayout layout;
    try {
        layout = MakeLayout({.seed = params.seed});
    } catch (const std::exception& e) {
        return Status(1, W1251("Планът на демонстрационната карта не се получи: ") + e.what());
    }
    // The plan, the stands and the fellings use the seed, seed + 1 and seed + 2, so drawing more
    // numbers in one does not disturb the others.
    tdrandom rng(params.seed + 1);
    // Which of the open places below the spruce belt are clearings of a felling; a stream of
    // its own, so that the stands stay what they were.
    tdrandom felling(params.seed + 2);

    // Names and stands: glades and clearings are few and numbered after the lettered stands.
    std::vector<tpodinfo> pods(layout.faces.size());
    for (size_t o = 0; o < layout.otdels.size(); ++o) {
        // Both counters start again in each compartment: a stand, a glade and a stand become а, 1
        // and б.
        int letter = 0, number = 0;
        for (int f : layout.otdels[o].faces) {
            const tdface& face = layout.faces[size_t(f)];
            tpodinfo& pod = pods[size_t(f)];
            pod.otdel = std::to_string(o + 1);
            const double altitude = Altitude(face.label);
            // Only cells under 60,000 square metres (6 ha) reach the draw; the larger ones take no
            // number from the stream here.
            const bool glade = TwiceArea(face.cell) / 2 < 60000 && rng.Chance(0.07);
            bool nearStream = false;
            for (int l : layout.stream)
                nearStream = nearStream || layout.lines[size_t(l)].left == f || layout.lines[size_t(l)].right == f;
            const bool clearing = glade && altitude < 1350 && felling.Chance(0.35);
            // MakeClearing draws from rng only through MakeGlade, so either choice uses the same
            // numbers and the stands after it stay the same.
            pod.stand = clearing ? MakeClearing(altitude, rng)
                        : glade  ? MakeGlade(altitude, rng)
                                 : MakeStand(altitude, nearStream, rng);
            // The remainder keeps the index inside the letter table however many stands a
            // compartment has. A glade's number is plain digits and needs no conversion.
            pod.name = glade ? std::to_string(++number) : Mik(kLetters[letter++ % std::size(kLetters)]);
        }
    }

    tafile doc(nullptr);
    doc.Origin = {kOriginX, kOriginY};
    doc.CoordSystem = kCoordSystem;
    doc.Titles = {Mik("ДГС \"Тихолес\""), Mik("Стопанска карта"), Mik("Лесоустройствен проект 2025 г."),
                  Mik("М 1:10 000")};
    doc.Gs->Init(DemoEnterpriseCode);
    tbuilder builder(layout, doc);
    builder.Lines();
    builder.Contours(pods);
    Decorate(layout, pods, builder, rng);
    // Comes after Decorate because the village and its name lie south of the outline and have to
    // be inside the box.
    doc.RecalcBounds();
    const tsinglerect box = doc.Bounds;
    doc.Corners = {{{box.Left, box.Top}, {box.Right, box.Bottom}, {box.Left, box.Bottom}, {box.Right, box.Top}}};
    doc.LastBox = box;
    // Fills the contour areas; it has to come before the inventory loop, which reads Area from
    // each contour.
    doc.CalcAreas(false);

    const Result<tmapfilereport> saved = SaveToFile(doc, mapFile.string());
    if (!saved.ok()) return saved.status();

    // The inventory beside the map.
    tdemosummary summary;
    summary.mapFile = mapFile;
    summary.otdels = int(layout.otdels.size());
    summary.pods = int(pods.size());
    summary.lines = doc.LineCount();
    Status failure;
    {
        tgs gs;
        gs.Open(DemoEnterpriseCode, mapFile.string());
        // The mean x of the outline's corners. It divides the two land territories, and the forest
        // units are measured from it.
        double westOfMiddle = 0;
        for (const tdpoint& p : layout.outline)
            westOfMiddle += p.x / double(layout.outline.size());
        for (size_t o = 0; o < layout.otdels.size(); ++o) {
            const std::string otdel = std::to_string(o + 1);
            double hectares = 0;
            double x = 0;
            for (int f : layout.otdels[o].faces) {
                const tpodinfo& pod = pods[size_t(f)];
                const double area = pod.contour->Area;
                const int zeml = layout.faces[size_t(f)].label.x < westOfMiddle ? 1 : 2;
                WriteStand(gs, pod, zeml, area);
                // Adds the rounded areas, so the compartment equals the sum of its rows: 3.34 and
                // 4.14 ha count as 3.3 and 4.1, giving 7.4 and not 7.5.
                hectares += Round(area / 10000, 1);
                x += layout.faces[size_t(f)].label.x / double(layout.otdels[o].faces.size());
            }
            summary.hectares += hectares;
            torec rec;
            rec.Clear(otdel);
            // The middle unit is a band 1600 m wide, judged by the mean x of the compartment's
            // labels: 900 m west of the middle gives 1, the middle itself 2, and exactly 800 m
            // east already 3.
            rec.tu = x < westOfMiddle - 800 ? 1 : x < westOfMiddle + 800 ? 2 : 3;
            rec.xa = Round(hectares, 1);
            gs.O->PutOtdel(otdel, rec);
        }
        // The names get the numbers 1 to 3, the same that tu holds in the compartment rows.
        for (size_t u = 0; u < std::size(kUnits); ++u)
            gs.tu->PutName(int32_t(u + 1), W1251(kUnits[u]));
        for (const tterritory& t : kTerritories)
            if (const Status st = gs.ze->PutZeml(t.number, t.eknm, W1251(t.name)); !st.ok() && failure.ok())
                failure = st;
    }

    // The project register of the program folder: a working project.
    {
        tprojectsdbfile projects;
        projects.Init(engine.ProgramFolder);
        tproject project;
        const std::string path = W1251("DEMO\\") + DemoEnterpriseCode + "2025.A";
        project.Init(0, DemoEnterpriseCode, 2025, W1251("Демонстрационен проект"), path);
        project.status = 2;
        project.gsime = W1251("ДГС Тихолес");
        project.cs = kCoordSystem;
        projects.PutProject(DemoEnterpriseCode, path, project);
    }
    // Errors are held back until the tables have been closed. A status returned by a call goes
    // first, then the message caught by the hook, which is how the row writes above, whose results
    // are not looked at, make a failure known.
    if (!failure.ok()) return failure;
    if (!reported.empty()) return Status(1, reported);
    return summary;
}

} // namespace qm::demo
