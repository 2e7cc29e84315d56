// Sending pages to a printing device: the device prints the pages it is given; when it
// cannot make copies itself, the pages are sent once per copy.
#pragma once

#include "platform/report/pagestream.h"

#include "core/result.h"

#include <vector>

namespace qm {

class tprintdevice {
public:
    virtual ~tprintdevice() = default;
    // Whether the device makes more than one copy of a job itself.
    virtual bool MakesCopies() const = 0;
    // Prints the pages (from 1, in order) as one job of copies copies.
    virtual Status PrintJob(const tpagestream& stream, const std::vector<int>& pages, int copies, bool collate) = 0;
};

// The largest number of copies a print asks for.
constexpr int kMaxCopies = 999;

// Prints the pages in copies: one job when the device makes the copies itself or fewer
// than two are asked for, else one job of one copy per copy. Copies outside 1..kMaxCopies
// are refused with a message and nothing is printed.
Status SendToDevice(tprintdevice& device, const tpagestream& stream, const std::vector<int>& pages, int copies,
                    bool collate);

} // namespace qm
