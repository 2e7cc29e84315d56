/*
 * Counts what a deletion would take by rehearsing it on a throwaway copy of each line. The
 * caller's cut splits the copy, and its goes is asked about the parts until it accepts one; that
 * counts the line once and collects the contours built on it. Results are added to what count
 * already holds.
 */
#include "map/forest/deletecount.h"

#include "core/pointregistry.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/forest/afile.h"
#include "map/nomenclature/nomenclature.h"

#include <unordered_set>

namespace qm {

void CountLinesGoing(const tafile& doc, int firstType, const tcontour* keep,
                     const std::function<void(const tline& original, tline& copy)>& cut,
                     const std::function<bool(const tline& original, const tline& part)>& goes, tdeletecount& count) {
    // The copies' points are appended here, never to the document's store.
    tpointregistry scratch;
    std::unordered_set<const tcontour*> contours;
    for (int type = firstType; type < LineTypeCount; ++type)
        for (const tline* line = doc.LineChains[size_t(type)].Head; line; line = line->Next) {
            tline copy(&scratch, line->Type);
            copy.Assign(*line); // the bounds as they are, which the cuts test first
            // Assign is followed by a new registry, link and range, so that the cuts work on
            // scratch points and chain nothing but the copy's own parts.
            copy.Registry = &scratch;
            copy.Next = nullptr;
            copy.First = scratch.Count();
            // An empty range until points arrive: with 10 points in scratch, three vertices turn
            // 10..9 into 10..12.
            copy.Last = copy.First - 1;
            for (int32_t n = line->First; n <= line->Last; ++n) {
                const tsinglepoint p = line->Vertex(n);
                copy.Last = scratch.AddPoint(p.x, p.y);
            }
            cut(*line, copy);
            bool taken = false;
            for (const tline* part = &copy; part && !taken; part = part->Next)
                taken = goes(*line, *part);
            // The parts the cuts made are the copy's own.
            for (tline* part = copy.Next; part;) {
                tline* next = part->Next;
                delete part;
                part = next;
            }
            // The parts are freed, so the link to them must go before the copy itself is
            // destroyed.
            copy.Next = nullptr;
            if (!taken) continue;
            ++count.Lines;
            for (const tlistnode* node = line->Contours; node; node = node->Next)
                if (node->Element && node->Element != keep && doc.OtdelOfPod(node->Element))
                    contours.insert(node->Element);
        }
    count.Contours += int32_t(contours.size());
}

} // namespace qm
