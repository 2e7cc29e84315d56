/*
 * Moves a form between the rows of its data set and guards edits made to the row being left. A
 * form makes its buttons once; each click passes a number to the form's own callback, which can
 * ask `ConfirmRecordChanges` before it hands the same number to `NavigateRecords`. The question
 * compares the row with values saved earlier, so those must be taken when the row is entered. The
 * other helpers read field texts and fill lists with them.
 */
#include "forest/forms/recordnav.h"

#include "forest/podtexts.h"

#include "db/codes/dmnom.h"
#include "db/forest/gs.h"
#include "map/forest/afile.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/datasetaccess.h"

#include "core/messagedialogs.h"
#include "core/qt/uitext.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>

namespace qm {

std::string FieldText(tdataset& data, const char* name) {
    tfield* f = data.FindField(name);
    return f && data.HasRecord() ? f->AsString() : std::string();
}

std::string DocumentOrgKind(const tafile& document) {
    if (!_dmNom || !document.Gs) return {};
    // The module holds the enterprises open for the run, and another program may write them:
    // the kind is read from the table as it is now.
    (void)_dmNom->tNGS.Refresh();
    // An empty result means the unit was not found, and `OrgKindText` is told so by its first
    // argument. A value found but not numeric is passed as kind 0.
    const DbfValue vid = _dmNom->tNGS.Lookup("GS", {document.Gs->code}, "VID");
    const double* v = std::get_if<double>(&vid);
    return OrgKindText(!std::holds_alternative<std::monostate>(vid), v ? int32_t(*v) : 0);
}

QPushButton* NamedButton(const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void MakeRecordButtons(QWidget* owner, QPushButton*& first, QPushButton*& prior, QPushButton*& next, QPushButton*& last,
                       const std::function<void(int)>& navigate) {
    first = NamedButton("|<", "bFirst");
    first->setToolTip(QString::fromUtf8("Първи"));
    prior = NamedButton("<", "bPrior");
    prior->setToolTip(QString::fromUtf8("Предишен"));
    next = NamedButton(">", "bNext");
    next->setToolTip(QString::fromUtf8("Следващ"));
    last = NamedButton(">|", "bLast");
    last->setToolTip(QString::fromUtf8("Последен"));
    int which = 0;
    for (QPushButton* b : {first, prior, next, last}) {
        // `which` is copied into each handler as it stands at that pass, so `next`, the third
        // button, keeps 2 after the loop has ended.
        QObject::connect(b, &QPushButton::clicked, owner, [navigate, which] { navigate(which); });
        ++which;
    }
}

void EnableRecordButtons(tdataset& data, QPushButton* first, QPushButton* prior, QPushButton* next, QPushButton* last) {
    const bool any = data.Active() && !data.IsEmpty();
    for (QPushButton* b : {first, prior, next, last})
        b->setEnabled(any);
}

std::vector<std::string> FieldTexts(tdataset& data, const char* field) {
    std::vector<std::string> texts;
    if (tfield* f = data.FindField(field))
        for (int i = 0, n = data.RecordCount(); i < n; ++i) {
            const DbfValue v = data.ValueAt(i, *f);
            // Rows whose value is not text are skipped, so the result can be shorter than the row
            // count and an index in it is not a row number.
            if (const auto* s = std::get_if<std::string>(&v)) texts.push_back(*s);
        }
    return texts;
}

void AddSorted(QComboBox* combo, std::vector<std::string> items) {
    // Sorting compares the Windows-1251 bytes before conversion: "10" comes before "9", but " 9"
    // with a leading space comes before "10".
    std::sort(items.begin(), items.end());
    for (const std::string& s : items)
        combo->addItem(FromAnsi(s));
}

bool ConfirmRecordChanges(tdataset& data, const RecordValues& saved, const std::function<std::string()>& question) {
    // An unchanged record returns at once, and `question` is not called, so its text is built only
    // when it is shown.
    if (!RecordValuesChanged(saved, tdatasetaccess(data))) return true;
    const int32_t answer = MessageBoxBg(question(), mtConfirmation, mbYesNoCancel, 0);
    if (answer == mrCancel) return false;
    if (answer == mrNo) RestoreRecord(data, saved);
    return true;
}

void RestoreRecord(tdataset& data, const RecordValues& saved) {
    tdatasetaccess access(data);
    auto r = RestoreRecordValues(saved, access);
    if (!r.ok()) MessageBoxBg(r.status().message(), mtError, mbOK, 0);
}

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
        // `RecNo` counts from 0. With three rows, a move to the last gives 2 + 1 < 3, which is
        // false, so the forward buttons go off on arrival, before `Eof` is reached.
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
