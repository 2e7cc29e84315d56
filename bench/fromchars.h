// The floor the map-file benchmarks set a read against: every word of the bytes that reads
// as a number, parsed with std::from_chars.
#pragma once

#include <charconv>
#include <cstddef>

namespace qm::bench {

struct tnumbersum {
    double sum = 0;
    size_t count = 0;
};

inline tnumbersum ParseNumbers(const char* p, const char* end) {
    tnumbersum result;
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
            ++p;
        const char* word = p;
        while (p < end && *p != ' ' && *p != '\r' && *p != '\n' && *p != '\t')
            ++p;
        double value = 0;
        if (std::from_chars(word, p, value).ec == std::errc()) {
            result.sum += value;
            ++result.count;
        }
    }
    return result;
}

} // namespace qm::bench
