// The close of a record form whose row another program deleted, or changed past telling it
// for certain (platform/dataset/dataset.h, RowLost): the form says once, naming its row,
// what happened and that nothing was written, waits until that message has been read, and
// closes with Rejected; it never shows or writes the row that took the place. Main thread
// only.
#pragma once

#include "platform/dataset/dataset.h"

#include <functional>
#include <string>

class QDialog;

namespace qm {

class tlostrowguard : public tdatasetobserver {
public:
    // shown: the row the form shows as the user knows it (UTF-8, "Подотдел 30/и"), named by
    // the refusals of a row lost and of a post over another program's change of the row.
    // Both the form and the rows outlive the guard.
    tlostrowguard(QDialog& form, tdataset& rows, std::function<std::string()> shown);
    ~tlostrowguard() override;
    tlostrowguard(const tlostrowguard&) = delete;
    tlostrowguard& operator=(const tlostrowguard&) = delete;

    // When the row shown went: says so unless a refused typing or post said it already,
    // and closes the form (true); false while the row is there. The form's commands ask
    // it before they post, move or write.
    bool CloseIfGone();
    // Closing because the row went: the form's close skips its change question.
    bool Closing() const { return closing_; }

    void DataSetEvent(tdataset& dataSet, tdatasetevent event, const tfield* field) override;

private:
    void CloseLater();

    QDialog& form_;
    tdataset* rows_;
    bool closing_ = false;
};

} // namespace qm
