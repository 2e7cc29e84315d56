// What the record forms share: the four navigation buttons ("Първи", "Предишен", "Следващ",
// "Последен"), their record lists and the question before a changed record is left.
#pragma once

#include "core/recordvalues.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QWidget;

namespace qm {

class tafile;
class tdataset;

// The text of the current row's field; empty without the field or a row.
std::string FieldText(tdataset& data, const char* name);

// The organisation kind shown on the forms: looked up by the document's forest unit in the
// nomenclature as its file is now; empty without a unit or the nomenclature.
std::string DocumentOrgKind(const tafile& document);

// A push button with a UTF-8 caption and an object name (tests find the form's buttons by name).
QPushButton* NamedButton(const char* caption, const char* name);

// Makes the buttons |< < > >| (bFirst, bPrior, bNext, bLast) with their tooltips; a click calls
// `navigate` with 0 first, 1 prior, 2 next, 3 last, for as long as `owner` lives.
void MakeRecordButtons(QWidget* owner, QPushButton*& first, QPushButton*& prior, QPushButton*& next, QPushButton*& last,
                       const std::function<void(int)>& navigate);

// The buttons are usable only while the data set is open and holds rows.
void EnableRecordButtons(tdataset& data, QPushButton* first, QPushButton* prior, QPushButton* next, QPushButton* last);

// The text values of `field` over all rows of `data`, in row order (none without the field):
// the keys a form's record list offers.
std::vector<std::string> FieldTexts(tdataset& data, const char* field);

// Adds the Windows-1251 `items` to `combo` in sorted order.
void AddSorted(QComboBox* combo, std::vector<std::string> items);

// Before the form leaves a changed record: asks `question` (Windows-1251) whether to keep the
// changes. Yes keeps them, No puts the saved values back, Cancel stays (false).
bool ConfirmRecordChanges(tdataset& data, const RecordValues& saved, const std::function<std::string()>& question);

// Puts the saved values back into the current record; a failure is shown.
void RestoreRecord(tdataset& data, const RecordValues& saved);

// Moves the data set (0 first, 1 prior, 2 next, anything else last) and enables the buttons
// for where it stands: the first and the last row disable the moves past them.
void NavigateRecords(tdataset& data, int which, QPushButton* first, QPushButton* prior, QPushButton* next,
                     QPushButton* last);

} // namespace qm
