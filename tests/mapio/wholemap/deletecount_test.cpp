// The counts that the question before a deletion of a whole area names (in or outside a
// rectangle, in or outside a sub-compartment contour), held against what the deletion then
// takes from the demo map: contours, signs, texts and fraction labels by their number before
// and after, lines by their length (every line tagged first; the parts a cut makes keep the
// tag), so that a line counts as gone when a part of it is missing. Counting changes nothing.
#include "core/codepage.h"
#include "core/engine.h"
#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/forest/afile.h"
#include "map/forest/deletecount.h"
#include "map/nomenclature/nomenclature.h"
#include "mapio/forestmap/forestmap.h"
#include "mapio/wholemap/docops.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qm {
namespace {

// The elements of a document, and the length of every tagged line with its parts.
struct tcontents {
    int32_t Contours = 0, Signs = 0, Texts = 0, Drobs = 0, Points = 0;
    std::map<int32_t, double> Lengths; // tag -> metres
};

class DeleteCount : public ::testing::Test {
protected:
    void SetUp() override {
        ResetNomenclature();
        demo = test::ReadBytes(std::string(QM_SHARE_DIR) + "/data/demo/MT2025.A");
        ASSERT_FALSE(demo.empty());
    }
    void TearDown() override { ResetNomenclature(); }

    // The demo map read anew, every line tagged in its Value (which a cut copies to the
    // parts) with its place in the chains, from 1.
    std::unique_ptr<tafile> Demo() {
        auto doc = std::make_unique<tafile>(nullptr);
        tmapreadoptions options;
        options.FileName = (dir.path / "MT2025.A").string();
        EXPECT_TRUE(ReadForestMap(*doc, demo, options).ok());
        int32_t tag = 0;
        for (auto& chain : doc->LineChains)
            for (tline* line = chain.Head; line; line = line->Next)
                line->Value = float(++tag);
        return doc;
    }
    static tcontents Contents(const tafile& doc) {
        tcontents c;
        for (int32_t i = 0; i < doc.Otdels->Count(); ++i)
            for (const tcontour* pod = doc.Otdels->At(i)->Pods; pod; pod = pod->Next)
                ++c.Contours;
        for (const tuz* head : doc.UzChains)
            for (const tuz* s = head; s; s = s->Next)
                ++c.Signs;
        for (const ttext* head : doc.TextChains)
            for (const ttext* t = head; t; t = t->Next)
                ++c.Texts;
        for (const tdrob* head : doc.DrobChains)
            for (const tdrob* d = head; d; d = d->Next)
                ++c.Drobs;
        for (const auto& chain : doc.LineChains)
            for (const tline* line = chain.Head; line; line = line->Next)
                c.Lengths[int32_t(line->Value)] += line->Length();
        c.Points = doc.Points->Count();
        return c;
    }
    // What went between the two: a line whose parts left fall short of it by more than a
    // centimetre lost a part.
    static tdeletecount Gone(const tcontents& before, const tcontents& after) {
        tdeletecount gone;
        gone.Contours = before.Contours - after.Contours;
        gone.Signs = before.Signs - after.Signs;
        gone.Texts = before.Texts - after.Texts;
        gone.Drobs = before.Drobs - after.Drobs;
        for (const auto& [tag, length] : before.Lengths) {
            const auto left = after.Lengths.find(tag);
            gone.Lines += left == after.Lengths.end() || left->second < length - 0.01;
        }
        return gone;
    }
    // The compartment's sub-compartment contour of that name (UTF-8).
    static tcontour* Pod(tafile& doc, std::string_view otdel, std::string_view pod) {
        tcontour* contour = nullptr;
        return doc.FindPod(Utf8ToMik(otdel), Utf8ToMik(pod), contour) ? contour : nullptr;
    }
    // Counts, checks that counting changed nothing, deletes, and compares.
    void Check(const std::string& name, const std::function<tdeletecount(tafile&)>& count,
               const std::function<void(tafile&)>& remove, tdeletecount* counted = nullptr) {
        SCOPED_TRACE(name);
        std::unique_ptr<tafile> doc = Demo();
        const tcontents before = Contents(*doc);
        const tdeletecount told = count(*doc);
        const tcontents again = Contents(*doc);
        EXPECT_EQ(again.Lengths, before.Lengths) << "counting cut a line";
        EXPECT_EQ(again.Points, before.Points) << "counting added points to the map";
        remove(*doc);
        const tdeletecount gone = Gone(before, Contents(*doc));
        EXPECT_EQ(told.Contours, gone.Contours);
        EXPECT_EQ(told.Lines, gone.Lines);
        EXPECT_EQ(told.Signs, gone.Signs);
        EXPECT_EQ(told.Texts, gone.Texts);
        EXPECT_EQ(told.Drobs, gone.Drobs);
        if (counted) *counted = told;
    }

    test::TempDir dir;
    std::string demo;
};

TEST_F(DeleteCount, TheRectangleCountsAreWhatTheClipTakes) {
    std::unique_ptr<tafile> doc = Demo();
    tcontour* pod = Pod(*doc, "4", "д");
    ASSERT_NE(pod, nullptr);
    // Round 4/д alone, as a user drags it, a few metres off its border.
    tsinglerect round = pod->Bounds;
    round.Grow(5, 5);
    const tsinglerect all = doc->Bounds;
    const float w = all.Right - all.Left, h = all.Bottom - all.Top;
    const std::pair<const char*, tsinglerect> rects[] = {
        {"round 4/д", round},
        {"a third in the middle", {all.Left + w / 3, all.Top + h / 3, all.Left + 2 * w / 3, all.Top + 2 * h / 3}},
        {"a strip across the map", {all.Left - 10, all.Top + h * 0.41f, all.Right + 10, all.Top + h * 0.47f}},
        {"beyond the map", {all.Right + 100, all.Bottom + 100, all.Right + 200, all.Bottom + 200}},
    };
    for (const auto& [name, rect] : rects)
        for (const bool inside : {true, false}) {
            tdeletecount told;
            Check(
                std::string(name) + (inside ? ", inside" : ", outside"),
                [&](tafile& d) { return d.CountClipToRect(rect, inside); },
                [&](tafile& d) { d.ClipToRect(rect, inside, nullptr); }, &told);
            if (std::string(name) == "round 4/д" && inside) {
                // The lines of 4/д lie inside: its neighbours built on them go with it.
                EXPECT_GT(told.Contours, 1);
                EXPECT_GT(told.Lines, 0);
            }
            if (std::string(name) == "beyond the map" && inside) {
                EXPECT_TRUE(told.Empty());
            }
        }
}

TEST_F(DeleteCount, TheContourCountsAreWhatTheDeletionByContourTakes) {
    for (const auto& [otdel, pod] : {std::pair{"4", "д"}, std::pair{"3", "г"}, std::pair{"1", "а"}})
        for (const bool inside : {true, false})
            Check(
                std::string(otdel) + "/" + pod + (inside ? ", inside" : ", outside"),
                [&](tafile& d) {
                    tcontour* contour = Pod(d, otdel, pod);
                    EXPECT_NE(contour, nullptr);
                    return contour ? CountDeleteByContour(d, *contour, inside) : tdeletecount{};
                },
                [&](tafile& d) {
                    tcontour* contour = Pod(d, otdel, pod);
                    if (contour) {
                        EXPECT_TRUE(DeleteByContour(d, *contour, inside, nullptr).ok());
                    }
                });
}

} // namespace
} // namespace qm
