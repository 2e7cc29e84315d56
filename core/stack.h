// `tstack`: a last-in first-out stack of object pointers on a collection. It never
// disposes what it holds. Main thread only.
#pragma once

#include "core/collection.h"

namespace qm {

class tstack : public tcollection {
public:
    tstack() : tcollection(10, 2) {}
    ~tstack() override { DeleteAll(); }
    void FreeItem(tbaseobject*) override {}

    void Push(tbaseobject* item) { Insert(item); }
    // The last item pushed, removed; nullptr when empty.
    tbaseobject* Pop() {
        if (Count() == 0) return nullptr;
        tbaseobject* item = At(Count() - 1);
        AtDelete(Count() - 1);
        return item;
    }
    bool IsEmpty() const { return Count() == 0; }
};

} // namespace qm
