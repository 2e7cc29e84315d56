/*
 * Replaces the page macros of a text in one pass from left to right, copying other bytes
 * unchanged; inserted digits are not scanned again.
 */
#include "platform/report/pagestream.h"

namespace qm {

std::string ResolvePageMacros(std::string_view text, int page, int count) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Near the end substr gives a shorter piece, which simply does not match.
        if (text.substr(i, kMacroPage.size()) == kMacroPage) {
            out += std::to_string(page);
            i += kMacroPage.size();
        } else if (text.substr(i, kMacroCount.size()) == kMacroCount) {
            out += std::to_string(count);
            i += kMacroCount.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace qm
