/*
 * Checks copies and page numbers before the device gets anything, then sends either one job or one
 * job per copy.
 */
#include "platform/report/printjob.h"

#include "core/codepage.h"

namespace qm {

Status SendToDevice(tprintdevice& device, const tpagestream& stream, const std::vector<int>& pages, int copies,
                    bool collate) {
    if (copies < 1 || copies > kMaxCopies)
        return Status(1, W1251("Невалиден брой копия: ") + std::to_string(copies) + W1251(" (от 1 до ") +
                             std::to_string(kMaxCopies) + ").");
    if (stream.PageCount() == 0) return Status(1, W1251("Отчетът няма страници."));
    for (int p : pages)
        if (p < 1 || p > stream.PageCount()) return Status(1, W1251("Няма такава страница: ") + std::to_string(p));
    if (device.MakesCopies() || copies < 2) return device.PrintJob(stream, pages, copies, collate);
    // Three copies of pages 1 and 2 go out as three jobs of 1, 2. The first failing job ends the
    // run; copies sent before it are not taken back.
    for (int i = 0; i < copies; ++i) {
        Status st = device.PrintJob(stream, pages, 1, collate);
        if (!st.ok()) return st;
    }
    return Status();
}

} // namespace qm
