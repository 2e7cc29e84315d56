/*
 * Turns the ZEM codes stored in the nomenclature's types into arrays indexed by code, so a code is
 * looked up without a search. The constructor fills the arrays and the queries only read them.
 * Each array holds -1 where no type has the code. The Is... queries report that gap, while the
 * ...TypeOfCode queries hide it behind a default type.
 */
#include "mapio/zem/zemcodes.h"

#include "map/nomenclature/nomenclature.h"
#include "mapio/zem/zemformat.h"

namespace qm::zem {

namespace {

template <size_t N, class Types> void Fill(std::array<int16_t, N>& map, const Types& types, size_t first, size_t last) {
    map.fill(-1);
    // The test compares before it decrements, so the body sees last down to first, and first = 0
    // ends the loop without a wrapped index.
    for (size_t type = last + 1; type-- > first;) { // downwards: the first type of a code wins
        const int32_t code = types[type].ZemCode;
        if (code >= 1 && size_t(code) < N) map[size_t(code)] = int16_t(type);
    }
}

template <size_t N> int16_t At(const std::array<int16_t, N>& map, int code) {
    return code >= 1 && size_t(code) < N ? map[size_t(code)] : int16_t(-1);
}

} // namespace

tzemcodemaps::tzemcodemaps(const tnomtables& nom) {
    Fill(lines_, nom.LineTypes, 0, LineTypeCount - 1);
    // Must follow Fill, which resets the whole array and may have stored another type under this
    // code.
    lines_[CodeLineType70] = DefaultLineType;
    Fill(texts_, nom.TextTypes, 1, TextTypeCount - 1);
    Fill(signs_, nom.UzTypes, LastPointSignType + 1, UzTypeCount - 1);
}

bool tzemcodemaps::IsLineCode(int code) const {
    return At(lines_, code) >= 0;
}

bool tzemcodemaps::IsTextCode(int code) const {
    return At(texts_, code) >= 0;
}

bool tzemcodemaps::IsSignCode(int code) const {
    return At(signs_, code) >= 0;
}

int tzemcodemaps::LineTypeOfCode(int code) const {
    const int type = At(lines_, code);
    // A code without a type and a code of the default type give the same result; only IsLineCode
    // tells them apart.
    return type >= 0 ? type : DefaultLineType;
}

int tzemcodemaps::TextTypeOfCode(int code) const {
    const int type = At(texts_, code);
    return type >= 0 ? type : DefaultTextType;
}

int tzemcodemaps::SignTypeOfCode(int code) const {
    const int type = At(signs_, code);
    return type >= 0 ? type : DefaultSignType;
}

} // namespace qm::zem
