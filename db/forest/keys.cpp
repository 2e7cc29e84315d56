/*
 * Builds the character keys by trimming and adjusting the text and then filling it with blanks on
 * the left; the map variants change the code page first, and MapTextOfKey goes the other way.
 */
#include "db/forest/keys.h"

#include "core/codepage.h"
#include "core/textutil.h"

namespace qm {

static std::string PadLeft(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string OtdelKey(std::string_view text) {
    std::string key = TrimSpaces3(text);
    // A text without a digit loses all its characters here and becomes five blanks.
    while (!key.empty() && !IsDigit(key.back()))
        key.pop_back();
    return PadLeft(std::move(key), kOtdelKeyWidth);
}

std::string PodKey(std::string_view text) {
    std::string key = TrimSpaces3(text);
    // "3" becomes five blanks, "3" and two blanks; "a" becomes seven blanks and "a".
    if (!key.empty() && IsDigit(key.front())) key += "  ";
    return PadLeft(std::move(key), kPodKeyWidth);
}

std::string OtdelKeyOfMap(std::string_view mikText) {
    return OtdelKey(OemToAnsiStr(mikText));
}

std::string PodKeyOfMap(std::string_view mikText) {
    return PodKey(OemToAnsiStr(mikText));
}

std::string MapTextOfKey(std::string_view key) {
    return AnsiToOemStr(TrimSpaces3(key));
}

bool IsPseudoKey(std::string_view key) {
    return key.find('*') != std::string_view::npos;
}

bool IsPseudoRecord(std::string_view otdel, std::string_view pod) {
    return IsPseudoKey(otdel) || IsPseudoKey(pod);
}

} // namespace qm
