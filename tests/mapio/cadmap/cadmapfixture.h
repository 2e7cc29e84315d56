// What the tests of the cadastral map file share: the engine and nomenclature values the
// fixtures of tests/fixtures/cadmap were made for (make.py there names them), a fixed date,
// the map of those fixtures built in code, and a text dump of a document that make.py
// writes too, so that a read document is compared field by field with what its file was
// made from.
#pragma once

#include "core/codepage.h"
#include "core/engine.h"
#include "core/messagedialogs.h"
#include "core/pointregistry.h"
#include "db/tables/dbfcache.h"
#include "map/cadastre/afilec.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/caditems.h"
#include "map/cadastre/zeml.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "map/sheet/ramka.h"
#include "mapio/cadmap/cadmap.h"
#include "platform/dbase/dbreport.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace qm::test {

// Joins the fixture directory given by the QM_TEST_FIXTURES macro with "cadmap" and the name. The
// name carries its extension, as in "cad623.A".
inline std::filesystem::path CadFixture(const std::string& name) {
    return std::filesystem::path(QM_TEST_FIXTURES) / "cadmap" / name;
}

// Three decimals are the precision of the comparison: 0.02f gives "0.020", and two values that
// round to the same thousandth look equal in a dump. A number too long for the buffer is cut by
// snprintf at 63 characters, not written past its end.
inline std::string N3(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Nothing is escaped. The quotes make empty strings and leading blanks visible, as in the padded
// contour name "  12034500".
inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Two lower-case digits a byte, so zero bytes and control characters stay readable in a dump.
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        // The cast comes before the shift because char may be signed: '\xFF' would otherwise shift
        // to -1 and index before the digits. Byte 0x14 gives 1 and then 4.
        text += digits[static_cast<uint8_t>(c) >> 4];
        text += digits[static_cast<uint8_t>(c) & 15];
    }
    return text;
}

// The stored fields of a document, one element a line, in the order of its chains.
inline std::string Dump(const tafilec& doc) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    const auto& f = doc.VersionFlags;
    line("version " + doc.Version + " flags " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " +
         std::to_string(f[2]) + " " + std::to_string(f[3]));
    line("header " + std::to_string(doc.HeaderValue));
    line("texts " + Quoted(doc.HeaderTexts[0]) + " " + Quoted(doc.HeaderTexts[1]) + " " + Quoted(doc.HeaderTexts[2]) +
         " " + Quoted(doc.HeaderTexts[3]));
    line("extent " + N3(doc.Bounds.Left) + " " + N3(doc.Bounds.Top) + " " + N3(doc.Bounds.Right) + " " +
         N3(doc.Bounds.Bottom));
    // The four corners share one line as x y pairs, in index order.
    std::string corners = "corners";
    for (int i = 0; i < 4; ++i)
        corners += " " + N3(doc.CornerX[i]) + " " + N3(doc.CornerY[i]);
    line(corners);
    line("origin " + N3(doc.OriginX) + " " + N3(doc.OriginY));
    // The tolerance belongs to the document's point index, but Dopusk comes from the global
    // nomenclature. A dump therefore shows the Dopusk in force when Dump is called, not one stored
    // with the document.
    line("block scale " + N3(doc.Scale) + " factor " + N3(doc.ItemScale) + " tolerance " +
         N3(doc.Points->Index().Tolerance) + " bytes " + std::to_string(doc.HeaderBytes[0]) + " " +
         std::to_string(doc.HeaderBytes[1]) + " dopusk " + N3(Nom().Dopusk));
    line("coordsys " + std::to_string(doc.CoordSystem) + " zone " + std::to_string(doc.Frame->zone));
    line("rasters " + Hex(doc.RasterBytes));
    for (int32_t i = 0; i < doc.Items->Count(); ++i) {
        const tcaditem& item = *doc.Items->Item(i);
        // Kind 1 is the tag for tcadlinkitem, and the static_cast relies on it: another class
        // answering 1 would be read as the wrong type.
        if (item.Kind() == 1)
            line("item 1 " + static_cast<const tcadlinkitem&>(item).FileName);
        else
            line("item " + std::to_string(item.Kind()));
    }
    // The outer loop goes by line type and the inner one along that type's chain, so two documents
    // with the same lines chained in another order give different dumps.
    for (const tline* head : doc.LineChains)
        for (const tline* l = head; l; l = l->Next) {
            line("line " + std::to_string(l->Number) + " type " + std::to_string(l->Type) + " scale " +
                 std::to_string(l->ScaleRange.Low) + " " + std::to_string(l->ScaleRange.High) + " pattern " +
                 N3(l->PatternStart) + " side " + std::to_string(l->Side) + " road " + std::to_string(l->DoubleRoad) +
                 " value " + N3(l->Value) + " visible " + std::to_string(l->Visible) + " levels " +
                 std::to_string(l->Levels) + " layer " + std::to_string(l->Layer));
            std::string points = " ";
            // First and Last are inclusive indexes into the line's own registry. A line without
            // vertices has Last = First - 1, so the loop doesn't run and the points line holds one
            // blank.
            for (int32_t n = l->First; n <= l->Last; ++n) {
                float x = 0, y = 0;
                int32_t data = 0;
                l->Registry->GetPointData(n, x, y, data);
                points += " " + N3(x) + "," + N3(y) + "," + std::to_string(data);
            }
            line(points);
        }
    for (tbaseobject* item : doc.Zemls->Items()) {
        const tzeml& zeml = *static_cast<tzeml*>(item);
        line("zeml " + zeml.Code);
        // Groups are numbered from 1 to 6. A group that doesn't exist leaves no trace in the dump,
        // while one that exists but is empty still writes its "group" line.
        for (int32_t n = 1; n <= 6; ++n) {
            const tcadgroup* group = zeml.Group(n);
            if (!group) continue;
            line("group " + std::to_string(n) + " " + group->GroupName + " words " + std::to_string(group->Word1) +
                 " " + std::to_string(group->Word2));
            for (int32_t i = 0; i < group->Members->Count(); ++i) {
                const tcontour& c = *group->Members->Member(i);
                std::string pairs;
                // InnerRefs may be null, which the loop condition tests before using it. The
                // building of BuildFixtureMap gives "12034501":"12034500", and further pairs would
                // follow after a comma.
                for (int32_t k = 0; c.InnerRefs && k < c.InnerRefs->Count(); ++k)
                    pairs += (pairs.empty() ? "" : ",") + Quoted(c.InnerRefs->Item(k)->First) + ":" +
                             Quoted(c.InnerRefs->Item(k)->Second);
                std::string refs;
                for (const tlineref* ref = c.Lines; ref; ref = ref->Next)
                    refs += (refs.empty() ? "" : " ") + std::string(ref->Forward ? "+" : "-") +
                            std::to_string(ref->Line->Number);
                line("contour " + Quoted(c.Name) + " label " + N3(c.LabelX) + " " + N3(c.LabelY) + " second " +
                     N3(c.Label2X) + " " + N3(c.Label2Y) + " third " + N3(c.Label3X) + " " + N3(c.Label3Y) + " value " +
                     std::to_string(c.CadValue) + " linear " + std::to_string(c.Linear) + " word " +
                     std::to_string(c.CadWord) + " scale " + std::to_string(c.ScaleRange.Low) + " " +
                     std::to_string(c.ScaleRange.High) + " layer " + std::to_string(c.Layer) + " object " +
                     std::to_string(c.ObjectNo) + " pairs " + pairs + " refs " + refs);
            }
        }
    }
    for (int type = 0; type < TextTypeCount; ++type)
        for (const ttext* t = doc.TextChains[type]; t; t = t->Next) {
            std::string text = "text " + std::to_string(type) + " " + Quoted(t->Text) + " scale " +
                               std::to_string(t->ScaleRange.Low) + " " + std::to_string(t->ScaleRange.High) + " at " +
                               N3(t->X) + " " + N3(t->Y) + " style " + std::to_string(t->Style) + " angle " +
                               N3(t->Angle) + " size " + N3(t->Spacing) + " levels " + std::to_string(t->Levels) +
                               " layer " + std::to_string(t->Layer);
            // The style record is dereferenced and written for type 0 alone; texts of the other
            // types are described by their style number.
            if (type == 0) {
                const ttextstyle& s = *t->StyleRec;
                text += " font " + N3(s.Slant) + " " + N3(s.StyleAngle) + " " + N3(s.CharWidth) + " " +
                        N3(s.ScaledCharWidth) + " " + std::to_string(s.FontNo) + " " + std::to_string(s.StylePen) +
                        " " + std::to_string(s.StyleFlag);
            }
            line(text);
        }
    for (int type = 0; type < UzTypeCount; ++type)
        for (const tuz* s = doc.UzChains[type].Head; s; s = s->Next)
            line("sign " + std::to_string(type) + " scale " + std::to_string(s->ScaleRange.Low) + " " +
                 std::to_string(s->ScaleRange.High) + " at " + N3(s->X) + " " + N3(s->Y) + " angle " + N3(s->Angle) +
                 " factor " + N3(s->Scale) + " levels " + std::to_string(s->Levels) + " layer " +
                 std::to_string(s->Layer));
    // PntKinds is reached through a pointer, hence the dereference before the index. The comment
    // of a point goes last on its line and is quoted, so an empty one still shows.
    for (int kind = 0; kind < PntTypeCount; ++kind)
        for (const tpnt* p = (*doc.PntKinds)[kind].Head; p; p = p->Next)
            line("point " + std::to_string(kind) + " " + Quoted(p->Number) + " scale " +
                 std::to_string(p->ScaleRange.Low) + " " + std::to_string(p->ScaleRange.High) + " at " + N3(p->X) +
                 " " + N3(p->Y) + " height " + N3(p->Height) + " attrs " + std::to_string(p->Class) + " " +
                 std::to_string(p->LabelAngle) + " " + std::to_string(p->Spare) + " values " + N3(p->Values[0]) + " " +
                 N3(p->Values[1]) + " " + N3(p->Values[2]) + " flags " + std::to_string(p->Flags[0]) + " " +
                 std::to_string(p->Flags[1]) + " " + std::to_string(p->Flags[2]) + " " + std::to_string(p->Flags[3]) +
                 " levels " + std::to_string(p->Levels) + " layer " + std::to_string(p->Layer) + " comment " +
                 Quoted(p->Comment));
    line("home " + N3(doc.HomeExtent.Left) + " " + N3(doc.HomeExtent.Top) + " " + N3(doc.HomeExtent.Right) + " " +
         N3(doc.HomeExtent.Bottom));
    return out;
}

// The raster collection of the fixtures: one raster with two reference points.
inline std::string FixtureRasters() {
    std::string bytes;
    // The value's bytes are appended in the machine's own order, so the result matches the files'
    // low-byte-first numbers on a little-endian machine.
    auto i32 = [&](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    bytes += '\x01';
    i32(1);
    for (float v : {0.0f, 0.0f, 100.0f, 100.0f})
        f32(v);
    // The length is given because the first byte is zero: built from the pointer alone, the string
    // would end there and neither byte would be added.
    bytes += std::string("\x00\x14", 2);
    // The length of the text that follows: "orto.BMPPRYX" has 12 characters. Changing one without
    // the other shifts whatever is read after it.
    i32(12);
    bytes += "orto.BMPPRYX";
    bytes += '\x01';
    i32(2);
    // Two points of 17 bytes: two integers, two floats at half their value and one byte. The
    // second is 10, 10, 5.0, 5.0. With the 44 bytes before them the collection takes 78 bytes.
    for (int p : {0, 10}) {
        i32(p);
        i32(p);
        f32(static_cast<float>(p) / 2.0f);
        f32(static_cast<float>(p) / 2.0f);
        bytes += '\x01';
    }
    return bytes;
}

// The base of the cadastral map tests. The engine, the nomenclature and the hooks are global, so
// SetUp puts them in a known state and TearDown clears them again, which keeps one test from
// seeing what another changed. A derived fixture with its own SetUp has to call this one first.
class CadMapWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the settings below, which they would otherwise wipe out.
        ResetEngine();
        ResetNomenclature();
        Engine().Dialogs = &dialogs;
        MakeDbfCache();
        // The hook captures this fixture, so it must not outlive it; TearDown replaces it with
        // null.
        SetDbReportHook(
            [this](const std::string& prefix, const std::string& text) { reports.push_back(prefix + text); });
        // A fixed day makes whatever asks the engine for today's date repeatable.
        Engine().Today = [] {
            return std::chrono::year_month_day{std::chrono::year{2008}, std::chrono::month{11}, std::chrono::day{24}};
        };
        // What make.py takes of the nomenclature.
        tnomenclature& nom = Nom();
        // The ranges differ from type to type, with High always Low + 10 (1 to 11 for line type 5,
        // 7 to 17 for point type 6), so a range taken from the wrong type shows up in a dump.
        nom.LineTypes[5].ScaleRange = {1, 11};
        nom.LineTypes[6].ScaleRange = {2, 12};
        nom.LineTypes[7].ScaleRange = {3, 13};
        nom.TextTypes[0].ScaleRange = {4, 14};
        nom.TextTypes[20].ScaleRange = {5, 15};
        nom.TextTypes[1].Levels = 0x0101;
        nom.UzTypes[10].ScaleRange = {6, 16};
        nom.PntTypes[6].ScaleRange = {7, 17};
        nom.PntTypes[6].Levels = 0x0202;
        InstallCadMapFile();
    }
    void TearDown() override {
        // The link tables are emptied by assigning default values, so nothing installed for this
        // test stays reachable in the next.
        CadFileLinks() = {};
        CadSketchLinks() = {};
        FreeDbfCache();
        SetDbReportHook(nullptr);
        ResetNomenclature();
        ResetEngine();
    }

    // An empty document over a square of 1000 by 1000. The caller owns it, and a test that reads
    // several files makes a new one for each instead of reading twice into the same.
    static std::unique_ptr<tafilec> NewDoc() {
        return std::make_unique<tafilec>(nullptr, tsinglerect{0, 0, 1000, 1000});
    }

    // Reads from memory; "cad.A" doesn't have to exist on the disk. The name matters because it
    // appears in the reader's messages, and ExpectRefused in the damaged file tests compares it.
    static tcadmapresult Read(tafilec& doc, std::string_view bytes) {
        tcadreadoptions options;
        options.FileName = "cad.A";
        return ReadCadMap(doc, bytes, options);
    }

    // A line at the tail of the chain of its type, its vertices (x, y, data) appended.
    static tline* AddLine(tafilec& doc, uint8_t type, const std::vector<std::tuple<float, float, int32_t>>& points) {
        // Made for the document's own registry: First and Last below are indexes into it and mean
        // nothing in another document's.
        auto* line = new tline(doc.Points.get(), type);
        line->Type = type;
        line->Levels = 0x0004;
        line->Layer = 127;
        // Taken before the vertices are added, as Last is taken after, so the line's vertices must
        // be added in one run. Starting from a count of 0, five vertices give First 0 and Last 4,
        // and a second line of two gets 5 and 6.
        line->First = doc.Points->Count();
        for (auto [x, y, data] : points)
            doc.Points->AddPointData(x, y, data);
        line->Last = doc.Points->Count() - 1;
        // Walking a pointer to the link, not to the line, treats an empty chain and a filled one
        // alike: *tail ends as the null link to fill. Appending keeps the lines of a type in the
        // order they were made, which is the order Dump writes.
        tline** tail = &doc.LineChains[type];
        while (*tail)
            tail = &(*tail)->Next;
        *tail = line;
        return line;
    }

    // The references are added in the order given, which is the walk along the boundary; false
    // means the line is followed from its last vertex to its first. The call names a group but no
    // zeml, so SelectZeml has to come first.
    static tcontour* AddContour(tafilec& doc, int32_t group, const std::string& name, float x, float y,
                                const std::vector<std::pair<tline*, bool>>& refs) {
        auto* c = new tcadcontour;
        c->Name = name;
        c->LabelX = x;
        c->LabelY = y;
        c->Layer = 127;
        for (auto [line, forward] : refs)
            c->AddLine(line, forward);
        // EXPECT doesn't stop the function: if the insertion fails the test is marked failed, but
        // the contour is still returned and the caller goes on filling it.
        EXPECT_TRUE(doc.InsertContour(group, c));
        return c;
    }

    // The map of the fixtures (make.py's MAP), built in code.
    static void BuildFixtureMap(tafilec& doc) {
        // The third text is empty on purpose of the data: it must come back as "" in its own
        // place, without moving "D" forward.
        doc.HeaderTexts = {"Sheet A", "B", "", "D"};
        doc.Bounds = {0, 100, 1000, 900};
        const float corners[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
        for (int i = 0; i < 4; ++i) {
            doc.CornerX[i] = corners[i][0];
            doc.CornerY[i] = corners[i][1];
        }
        doc.OriginX = 1000;
        doc.OriginY = 2000;
        // This changes the global nomenclature, not the document, and lasts until it is set again
        // or TearDown resets it.
        Nom().Dopusk = 2.5f;
        doc.Points->Index().Tolerance = 0.02f;
        doc.HeaderBytes = {1, 3};
        doc.ItemScale = 1.5f;
        doc.RasterBytes = FixtureRasters();
        doc.CoordSystem = 2;
        // One plain item and one link to another map, so that both branches of Dump's item loop
        // are used.
        doc.Items->Insert(new tcaditem(&doc, 0));
        auto* linked = new tcadlinkitem(&doc, 0);
        linked->FileName = "linked.A";
        doc.Items->Insert(linked);
        doc.HomeExtent = {0, 0, 1000, 1000};

        // A closed rectangle in a single line: the last vertex repeats the first, so contour "
        // 5" needs one reference.
        tline* l1 = AddLine(doc, 5, {{0, 500, 0}, {1000, 500, 0}, {1000, 900, 0}, {0, 900, 0}, {0, 500, 0}});
        l1->Levels = 0x0020;
        // The side shared by two parcels, from (300,100) up to (300,300). Both contours refer to
        // this one line, in opposite directions.
        tline* l2 = AddLine(doc, 6, {{300, 100, 0}, {300, 300, 0}});
        tline* l3 = AddLine(doc, 6, {{300, 300, 0}, {100, 300, 0}, {100, 100, 0}, {300, 100, 0}});
        tline* l4 = AddLine(doc, 6, {{300, 100, 0}, {500, 100, 0}, {500, 300, 0}, {300, 300, 0}});
        tline* l5 = AddLine(doc, 6, {{150, 150, 0}, {200, 150, 0}, {200, 200, 0}, {150, 200, 0}, {150, 150, 0}});
        // An open line whose middle vertex carries data 17. The fields set below differ from those
        // AddLine gives, so a reader or writer that dropped one of them would change the dump.
        tline* l6 = AddLine(doc, 7, {{0, 600, 0}, {500, 600, 17}, {1000, 600, 0}});
        l6->ScaleRange = {3, 13};
        l6->PatternStart = 2.25f;
        l6->Side = -1;
        l6->DoubleRoad = 1;
        l6->Value = 1.5f;
        l6->Visible = 0;
        l6->Levels = 0x0100;
        l6->Layer = 5;

        doc.SelectZeml("44149");
        // Forward along l2 to (300,300), then l3 from there round to (300,100), where l2 began: a
        // closed square of 200 by 200. The names of contours are padded with blanks on the left to
        // ten characters.
        AddContour(doc, 1, "  12034500", 250, 250, {{l2, true}, {l3, true}});
        tcontour* building = AddContour(doc, 1, "  12034501", 175, 175, {{l5, true}});
        building->Label2X = 180;
        building->Label2Y = 160;
        building->Label3X = 160;
        building->Label3Y = 190;
        building->CadValue = 7;
        building->CadWord = 0x1234;
        building->ScaleRange = {2, 18};
        building->Layer = 3;
        // The pair names the building and then the parcel around it. These names are written
        // without the padding that the contours' own names have.
        building->InnerRefs = new tinnercontours;
        building->InnerRefs->Insert(new tinnercontour("12034501", "12034500"));
        // l4 runs from (300,100) round to (300,300), and l2 taken backwards returns to (300,100).
        // With l2 forwards the walk would jump and not close.
        tcontour* parcel2 = AddContour(doc, 1, "  12034600", 400, 200, {{l4, true}, {l2, false}});
        parcel2->Linear = 1;
        parcel2->ObjectNo = 2;
        AddContour(doc, 2, "         5", 500, 700, {{l1, true}})->ScaleRange = {1, 19};
        AddContour(doc, 5, "        77", 500, 600, {{l6, true}});

        // Texts, signs and points are filed at the head of their chains: last first.
        auto text = [&](uint8_t type, const char* string, float x, float y, uint8_t style, float angle, float size) {
            auto* t = new ttext(type);
            t->Text = string;
            // The ranges repeat those SetUp gives text types 0 and 20, the two types this lambda
            // is called with.
            t->ScaleRange = type == 0 ? tscalerange{4, 14} : tscalerange{5, 15};
            t->X = x;
            t->Y = y;
            t->Style = style;
            t->Angle = angle;
            t->Spacing = size;
            t->Levels = type == 0 ? 0x0005 : 0x0030;
            t->Layer = type == 0 ? 127 : 4;
            // Inserted after its position is set, because the document's trees are ordered by
            // position.
            doc.InsertText(t, type);
            return t;
        };
        // "CD" goes in before "AB", so the chain reads "AB", "CD".
        text(20, "CD", 610, 860, 1, 0, 0);
        text(20, "AB", 600, 850, 0, 0.5f, 0.25f);
        ttext* own = text(0, "Own", 600, 800, 7, 0, 0);
        // Narrowed to float, the quarter turn is written by Dump as 1.571.
        own->OwnStyle->Slant = static_cast<float>(std::numbers::pi / 2);
        own->OwnStyle->StyleAngle = 0.25f;
        own->OwnStyle->CharWidth = 1.5f;
        own->OwnStyle->ScaledCharWidth = 15;
        own->OwnStyle->FontNo = 2;
        own->OwnStyle->StylePen = 1;
        own->OwnStyle->StyleFlag = 0;

        // 720 is inserted first, so the sign at 700 ends at the head. That one gets angle 0.5 and
        // factor 2, the other 0 and 1, which tells them apart if they are swapped. Comparing with
        // 700 is exact, as a float holds whole numbers of this size.
        for (float x : {720.0f, 700.0f}) {
            auto* s = new tuz(10);
            s->ScaleRange = {6, 16};
            s->X = x;
            s->Y = 700;
            s->Angle = x == 700 ? 0.5f : 0;
            s->Scale = x == 700 ? 2 : 1;
            s->Levels = 0x000F;
            s->Layer = 3;
            EXPECT_TRUE(doc.InsertUz(s, 10));
        }

        // Point "2" is inserted before "1" so that the chain starts with "1". It leaves the
        // attributes, values, flags and comment as the constructor set them, while "1" fills them
        // with differing numbers.
        auto* p2 = new tpnt(6);
        p2->ScaleRange = {7, 17};
        p2->Number = "2";
        p2->X = 300;
        p2->Y = 300;
        p2->Height = 12.5f;
        p2->Levels = 0x0400;
        p2->Layer = 2;
        EXPECT_TRUE(doc.InsertPoint(p2, 6));
        auto* p1 = new tpnt(6);
        p1->ScaleRange = {7, 17};
        p1->Number = "1";
        p1->X = 100.25;
        p1->Y = 100.5;
        p1->Class = 1;
        p1->LabelAngle = 2;
        p1->Spare = 3;
        p1->Values = {1.5, 2.5, 3.5};
        p1->Flags = {4, 5, 6, 7};
        p1->Levels = 0x0300;
        p1->Layer = 2;
        p1->Comment = "c1";
        EXPECT_TRUE(doc.InsertPoint(p1, 6));
    }

    TempDir dir;
    // What the database report hook received, prefix and text joined, in the order of the reports.
    std::vector<std::string> reports;
    ScriptedDialogs dialogs; // installed by SetUp, after the engine is reset
};

} // namespace qm::test
