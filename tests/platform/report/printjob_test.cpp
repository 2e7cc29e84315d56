// Copies: a device that makes copies itself gets one job; one that cannot gets the pages
// once per copy; absurd counts print nothing.
#include "platform/report/printjob.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Stands in for a printer: it keeps the page list and copy count of each job and reports success,
// so the test can see how a request was split.
class tcountingdevice : public tprintdevice {
public:
    explicit tcountingdevice(bool copies) : copies_(copies) {}
    bool MakesCopies() const override { return copies_; }
    Status PrintJob(const tpagestream&, const std::vector<int>& pages, int copies, bool) override {
        jobs.push_back({pages, copies});
        return Status();
    }
    std::vector<std::pair<std::vector<int>, int>> jobs;

private:
    bool copies_;
};

TEST(PrintJob, CopiesGoToTheDeviceOrAreSentOncePerCopy) {
    tpagestream s;
    // Empty pages are enough, since the device never looks at their items.
    s.pages.resize(3);
    struct tcase {
        bool deviceCopies;
        int copies;
        size_t jobs;
        int copiesPerJob;
    };
    // Three copies become three jobs of one copy when the device cannot copy, and one job of three
    // when it can. A single copy is one job either way.
    const tcase cases[] = {{false, 3, 3, 1}, {true, 3, 1, 3}, {false, 1, 1, 1}, {true, 1, 1, 1}};
    for (const tcase& c : cases) {
        tcountingdevice device(c.deviceCopies);
        ASSERT_TRUE(SendToDevice(device, s, {1, 3}, c.copies, true).ok());
        ASSERT_EQ(device.jobs.size(), c.jobs);
        for (const auto& job : device.jobs) {
            EXPECT_EQ(job.first, (std::vector<int>{1, 3}));
            EXPECT_EQ(job.second, c.copiesPerJob);
        }
    }
    // Zero, a negative count and one past the limit are refused before the device gets a job.
    for (int bad : {0, -1, kMaxCopies + 1, 1000000}) {
        tcountingdevice device(false);
        EXPECT_FALSE(SendToDevice(device, s, {}, bad, false).ok()) << bad;
        EXPECT_TRUE(device.jobs.empty());
    }
    tcountingdevice device(false);
    // Page numbers start at 1: of three pages, 3 was accepted above and 4 is refused.
    EXPECT_FALSE(SendToDevice(device, s, {4}, 1, false).ok());
    EXPECT_TRUE(device.jobs.empty());
}

} // namespace
} // namespace qm
