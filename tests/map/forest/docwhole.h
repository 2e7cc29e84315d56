// Whether a forest map document holds together after an operation that ended part way:
// every contour's lines are lines of the document, every line's contours are contours of
// the document, and no compartment is left without a contour.
#pragma once

#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::test {

inline void ExpectWhole(const tafile& doc) {
    std::set<const tline*> lines;
    for (const auto& chain : doc.LineChains)
        for (const tline* line = chain.Head; line; line = line->Next)
            lines.insert(line);
    std::set<const tcontour*> contours;
    for (int32_t i = 0; i < doc.Otdels->Count(); ++i) {
        const totdel* otdel = doc.Otdels->At(i);
        EXPECT_NE(otdel->Pods, nullptr) << "compartment " << otdel->Number << " without contours";
        for (const tcontour* c = otdel->Pods; c; c = c->Next)
            contours.insert(c);
    }
    for (const tcontour* c : contours)
        for (const tlineref* ref = c->Lines; ref; ref = ref->Next)
            EXPECT_TRUE(lines.count(ref->Line)) << "contour " << c->OtdelNo << "/" << c->Name << " names a lost line";
    for (const tline* line : lines)
        for (const tlistnode* node = line->Contours; node; node = node->Next)
            EXPECT_TRUE(contours.count(node->Element)) << "a line names a lost contour";
}

} // namespace qm::test
