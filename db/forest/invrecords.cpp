/*
 * Resets row records for a given key and orders species rows by number. Each reset assigns a
 * default record first, so the member initialisers decide what the other fields hold. The key
 * texts must not be views into the record itself, which is emptied before they are read.
 */
#include "db/forest/invrecords.h"

#include "db/forest/keys.h"

namespace qm {

void tpodrec::Clear(std::string_view otdelText, std::string_view podText) {
    *this = tpodrec{};
    otdel = OtdelKey(otdelText);
    pod = PodKey(podText);
}

void tdvrec::Init(std::string_view otdelText, int32_t numberValue, std::string_view podText) {
    *this = tdvrec{};
    otdel = OtdelKey(otdelText);
    pod = PodKey(podText);
    number = numberValue;
}

int tdvlist::Compare(const void* key1, const void* key2) {
    if (key1 == key2) return 0;
    // Keys are the items themselves (KeyOf of the base).
    const auto* a = static_cast<const tdvrec*>(static_cast<const tbaseobject*>(key1));
    const auto* b = static_cast<const tdvrec*>(static_cast<const tbaseobject*>(key2));
    return a->number >= b->number ? 1 : -1;
}

void tcorec::Clear(std::string_view otdelText, int32_t numberValue, std::string_view podText) {
    *this = tcorec{};
    otdel = OtdelKey(otdelText);
    pod = PodKey(podText);
    number = numberValue;
}

void torec::Clear(std::string_view otdelText) {
    // Saved because the assignment below would set it to 0.
    const double keep = xa;
    *this = torec{};
    otdel = OtdelKey(otdelText);
    vt = 2;
    xa = keep;
}

} // namespace qm
