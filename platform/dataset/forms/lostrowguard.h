// The close of a record form whose row another program deleted (platform/dataset/dataset.h,
// RowLost): the form says once, in its own words, that the row went and nothing was
// written, waits until that message has been read, and closes with Rejected; it never
// shows or writes the row that took the place. Main thread only.
#pragma once

#include "platform/dataset/dataset.h"

#include <functional>
#include <string>

class QDialog;

namespace qm {

class tlostrowguard : public tdatasetobserver {
public:
    // text: the refusal (UTF-8) naming the row the form shows; changed: in the same words, the
    // refusal of a post over another program's change of that row (none: the data set's
    // own). Both the form and the rows outlive the guard.
    tlostrowguard(QDialog& form, tdataset& rows, std::function<std::string()> text,
                  std::function<std::string()> changed = nullptr);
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
