// What a deletion of a whole area of a forest map (in or outside a rectangle or a
// sub-compartment contour) would take, counted before anything goes, so that the question
// before it names what the user loses. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace qm {

class tafile;
class tcontour;
class tline;

struct tdeletecount {
    int32_t Contours = 0; // sub-compartment contours
    int32_t Lines = 0;    // lines that go whole or in part
    int32_t Signs = 0;
    int32_t Texts = 0;
    int32_t Drobs = 0; // fraction labels
    bool Empty() const { return Contours == 0 && Lines == 0 && Signs == 0 && Texts == 0 && Drobs == 0; }
};

// Counts into count the lines of the document, of the types from firstType on, that a
// deletion takes whole or in part, and the sub-compartment contours built on them that go
// with them (each once, never keep, and only contours of a compartment). Each line is
// tried as a copy that lives in a point store of its own: cut(original, copy) cuts the copy
// as the deletion cuts the line (a part after a cut follows it in the chain), and
// goes(original, part) says whether the deletion takes that part. The document is not
// changed.
void CountLinesGoing(const tafile& doc, int firstType, const tcontour* keep,
                     const std::function<void(const tline& original, tline& copy)>& cut,
                     const std::function<bool(const tline& original, const tline& part)>& goes, tdeletecount& count);

} // namespace qm
