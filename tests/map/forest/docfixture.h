// Forest map documents built in code for the compartment, check and thematic-map tests:
// lines on the document's own point store, sub-compartment contours linked into their
// compartments, and an inventory kept in memory behind the document's table interface.
#pragma once

#include "core/engine.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// One sub-compartment row of the in-memory inventory.
struct tpodrow {
    double LArea = 0; // hectares
    // StorePodArea and UpdatePodArea write it, while LArea is only read through ProjectArea, so a
    // test can tell what the map wrote from what it was given.
    double Area = 0;  // square metres
    std::string OtdelOut, PodOut;
    std::map<std::string, int32_t> Ints; // other numeric columns by name
    double Stock = 0;
};

// The inventory of a project in memory, keyed by the map's (MIK) numbers trimmed.
class tmemoryinventory : public tpodtable {
public:
    using tkey = std::pair<std::string, std::string>;
    // Filled through Row, which trims the key. A padded key put in by hand would never be found,
    // since lookups trim theirs.
    std::map<tkey, tpodrow> Rows;
    // Kept apart from Rows: ReadPodKeys returns this list as it stands, padding included, and
    // making a row does not add to it.
    std::vector<tkey> RowOrder; // the table order of ReadPodKeys (Windows-1251 texts)
    std::map<std::string, std::map<std::string, int32_t>> Otdels;
    std::vector<std::pair<int32_t, std::string>> Zemls;
    bool Enterprise = true;
    // Counts rows that StorePodArea or SetCutOrigin had to make. A row a test makes with Row is
    // not counted, so zero after a run means those two calls added nothing.
    int Appends = 0;

    static tkey Key(std::string_view otdel, std::string_view pod);

    tpodrow& Row(std::string_view otdel, std::string_view pod) { return Rows[Key(otdel, pod)]; }
    const tpodrow* Find(std::string_view otdel, std::string_view pod) const {
        auto it = Rows.find(Key(otdel, pod));
        return it == Rows.end() ? nullptr : &it->second;
    }

    void StorePodArea(std::string_view otdel, std::string_view pod, double area) override {
        // Find must come before Row, because Row makes the missing row and Find would then
        // succeed.
        if (!Find(otdel, pod)) ++Appends;
        Row(otdel, pod).Area = area;
    }
    // On a missing row the result is false and hectares keeps the caller's value; StoredArea and
    // PodStock answer in the same way.
    bool ProjectArea(std::string_view otdel, std::string_view pod, double& hectares) override {
        const tpodrow* row = Find(otdel, pod);
        if (row) hectares = row->LArea;
        return row;
    }
    bool HasEnterprise() override { return Enterprise; }
    bool StoredArea(std::string_view otdel, std::string_view pod, double& area) override {
        const tpodrow* row = Find(otdel, pod);
        if (row) area = row->Area;
        return row;
    }
    // Looks the row up without Row, so an unknown key returns false and adds nothing, unlike
    // StorePodArea.
    bool UpdatePodArea(std::string_view otdel, std::string_view pod, double area) override {
        auto it = Rows.find(Key(otdel, pod));
        if (it == Rows.end()) return false;
        it->second.Area = area;
        return true;
    }
    bool CutOrigin(std::string_view otdel, std::string_view pod, std::string& otdelOut, std::string& podOut) override {
        const tpodrow* row = Find(otdel, pod);
        if (!row) return false;
        otdelOut = row->OtdelOut;
        podOut = row->PodOut;
        return true;
    }
    void SetCutOrigin(std::string_view otdel, std::string_view pod, std::string_view otdelOut,
                      std::string_view podOut) override {
        if (!Find(otdel, pod)) ++Appends;
        tpodrow& row = Row(otdel, pod);
        row.OtdelOut = otdelOut;
        row.PodOut = podOut;
    }
    bool ReadPodKeys(std::vector<std::pair<std::string, std::string>>& rows) override {
        rows = RowOrder;
        return true;
    }
    // A missing row and a missing column both give false with value untouched, so a column a test
    // did not set differs from one set to zero.
    bool PodInt(std::string_view otdel, std::string_view pod, std::string_view column, int32_t& value) override {
        const tpodrow* row = Find(otdel, pod);
        if (!row) return false;
        auto it = row->Ints.find(std::string(column));
        if (it == row->Ints.end()) return false;
        value = it->second;
        return true;
    }
    bool OtdelInt(std::string_view otdel, std::string_view column, int32_t& value) override;
    bool PodStock(std::string_view otdel, std::string_view pod, double& stock) override {
        const tpodrow* row = Find(otdel, pod);
        if (row) stock = row->Stock;
        return row;
    }
    bool ZemlNames(std::vector<std::pair<int32_t, std::string>>& rows) override {
        rows = Zemls;
        return true;
    }
};

class DocFixture : public ::testing::Test {
protected:
    // Resetting at both ends keeps nomenclature settings changed by one test from reaching the
    // next. The document gets the inventory's address, so rows a test adds later are seen too.
    DocFixture() {
        ResetEngine();
        ResetNomenclature();
        doc.PodTable = &inventory;
    }
    ~DocFixture() override {
        ResetEngine();
        ResetNomenclature();
    }

    // A line of the points on the document's point store, linked under the type.
    tline* Line(const std::vector<std::pair<float, float>>& points, uint8_t type = 2);
    // A closed square ring (one line) as a sub-compartment contour of the compartment.
    tcontour* Square(std::string_view otdel, std::string_view pod, float left, float bottom, float size);
    // A contour of the given lines (all forward) in the compartment.
    tcontour* Pod(std::string_view otdel, std::string_view pod, const std::vector<tline*>& lines);
    // The compartment of the number, made when missing.
    totdel* Otdel(std::string_view number);

    tafile doc{nullptr};
    tmemoryinventory inventory;
};

// Only spaces are trimmed. In "    1" the first and last non-blank are both at 4, so 4 - 4 + 1 = 1
// character is kept; a text of spaces alone becomes empty.
inline tmemoryinventory::tkey tmemoryinventory::Key(std::string_view otdel, std::string_view pod) {
    auto trim = [](std::string_view t) {
        const size_t a = t.find_first_not_of(' ');
        if (a == std::string_view::npos) return std::string();
        return std::string(t.substr(a, t.find_last_not_of(' ') - a + 1));
    };
    return {trim(otdel), trim(pod)};
}

inline bool tmemoryinventory::OtdelInt(std::string_view otdel, std::string_view column, int32_t& value) {
    auto it = Otdels.find(Key(otdel, "").first);
    if (it == Otdels.end()) return false;
    auto field = it->second.find(std::string(column));
    if (field == it->second.end()) return false;
    value = field->second;
    return true;
}

inline tline* DocFixture::Line(const std::vector<std::pair<float, float>>& points, uint8_t type) {
    tline* line = nullptr;
    NewLine(line, doc.Points.get());
    // First and Last are an inclusive range in the shared store, so the line's points must be
    // added in one run. With 10 points stored already, a five-point ring gets First 10 and Last
    // 14.
    line->First = doc.Points->Count();
    for (auto [x, y] : points)
        doc.Points->AddPoint(x, y);
    line->Last = doc.Points->Count() - 1;
    line->CalcBounds();
    doc.InsertLine(line, type);
    return line;
}

inline totdel* DocFixture::Otdel(std::string_view number) {
    totdel* otdel = nullptr;
    if (doc.FindOtdel(number, otdel)) return otdel;
    return doc.NewOtdel(number);
}

// Repeating a name merges nothing here: each call makes another contour, which is how tests build
// a sub-compartment of several parts. Nothing checks that the lines meet, so open contours can be
// made too.
inline tcontour* DocFixture::Pod(std::string_view otdel, std::string_view pod, const std::vector<tline*>& lines) {
    tcontour* contour = nullptr;
    NewPodContour(contour);
    contour->Name = std::string(pod);
    for (tline* line : lines)
        contour->AddLine(line, true);
    contour->CalcBounds();
    doc.InsertPodInOtdel(Otdel(otdel), contour);
    return contour;
}

// The first corner is repeated to close the ring: left 0, bottom 0 and size 10 give (0, 0), (10,
// 0), (10, 10), (0, 10), (0, 0).
inline tcontour* DocFixture::Square(std::string_view otdel, std::string_view pod, float left, float bottom,
                                    float size) {
    const float r = left + size, t = bottom + size;
    return Pod(otdel, pod, {Line({{left, bottom}, {r, bottom}, {r, t}, {left, t}, {left, bottom}})});
}

} // namespace qm::test
