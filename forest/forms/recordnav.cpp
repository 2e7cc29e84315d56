#include "forest/forms/recordnav.h"

#include "platform/dataset/dataset.h"

#include <QPushButton>

namespace qm {

void NavigateRecords(tdataset& t, int which, QPushButton* first, QPushButton* prior, QPushButton* next,
                     QPushButton* last) {
    bool back = true;
    bool forward = true;
    switch (which) {
    case 0:
        t.First();
        back = false;
        break;
    case 1:
        t.Prior();
        // The first row is the beginning too, not only a move past it.
        back = !t.Bof() && t.RecNo() > 0;
        break;
    case 2:
        t.Next();
        forward = !t.Eof() && t.RecNo() + 1 < t.RecordCount();
        break;
    default:
        t.Last();
        forward = false;
        break;
    }
    first->setEnabled(back);
    prior->setEnabled(back);
    next->setEnabled(forward);
    last->setEnabled(forward);
}

} // namespace qm
