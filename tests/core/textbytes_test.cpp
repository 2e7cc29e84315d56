#include "core/textbytes.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The Ctrl-Z a DOS program ends a text file with goes, with the line ends after it; one with
// text after it is part of the text, which a reader then judges.
TEST(TextBytes, OnlyTheCtrlZThatEndsTheFileIsTakenOff) {
    const struct {
        std::string bytes, kept;
    } cases[] = {
        {"1,2\r\n3,4\r\n\x1A", "1,2\r\n3,4\r\n"},
        {"1,2\r\n3,4\x1A", "1,2\r\n3,4"},
        {"1,2\r\n\x1A\r\n", "1,2\r\n"},
        {"1,2\r\n\x1A\x1A\x1A", "1,2\r\n"},
        {"1,\x1A"
         "2\r\n",
         "1,\x1A"
         "2\r\n"},
        {"1,\x1A"
         "2\r\n\x1A",
         "1,\x1A"
         "2\r\n"},
        {"\x1A", ""},
        {"", ""},
        {"1,2\r\n", "1,2\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(WithoutEndOfFileMark(c.bytes)), c.kept);
}

} // namespace
} // namespace qm
