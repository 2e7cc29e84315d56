// The four navigation buttons of a record form ("Първи", "Предишен", "Следващ", "Последен").
#pragma once

class QPushButton;

namespace qm {

class tdataset;

// Moves the data set (0 first, 1 prior, 2 next, anything else last) and enables the buttons
// for where it stands: the first and the last row disable the moves past them.
void NavigateRecords(tdataset& data, int which, QPushButton* first, QPushButton* prior, QPushButton* next,
                     QPushButton* last);

} // namespace qm
