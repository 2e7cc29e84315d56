/*
 * Cuts ZEM text into lines, words and comma fields, reads its numbers and formats values for the
 * writer. The cutting functions return a view of the piece before the separator and shorten the
 * caller's view, so repeated calls walk through a line without copying; the underlying bytes must
 * outlive the pieces. Widths given to the formatters pad a value and do not cut it.
 */
#include "mapio/zem/zemtext.h"

#include "core/numtext.h"
#include "core/textutil.h"
#include "mapio/forestmap/mapformat.h"

#include <algorithm>
#include <cmath>

namespace qm::zem {

bool tzemlines::Next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    const size_t end = bytes_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? bytes_.size() : end;
    line = bytes_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Stepping past the LF means a final LF opens no extra line: "a\nb\n" gives two lines.
    pos_ = end == std::string_view::npos ? bytes_.size() : end + 1;
    ++number_;
    return true;
}

int32_t CountLines(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto n = std::count(bytes.begin(), bytes.end(), '\n');
    // Counts as tzemlines::Next does: "a\nb" has one LF and an unfinished last line, so 2.
    const int64_t lines = n + (bytes.back() == '\n' ? 0 : 1);
    return lines > INT32_MAX ? INT32_MAX : int32_t(lines);
}

bool ReadZemNumber(std::string_view word, double& value) {
    std::string_view digits = word;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Checked before conversion so that words such as "inf" or "nan" are refused. ".5" and "-.5"
    // pass, while "." and "-" do not.
    if (digits.empty() || !(digit(digits.front()) || (digits.front() == '.' && digits.size() > 1))) return false;
    value = ValRealTrim(word);
    return std::isfinite(value);
}

bool ReadZemReference(std::string_view rest, double& northing, double& easting) {
    const std::string_view n = CutWord(rest), e = CutWord(rest);
    // The outputs may already be changed when the result is false, so callers must not use them
    // then.
    return ReadZemNumber(n, northing) && ReadZemNumber(e, easting) && forestmap::ValidReference(northing) &&
           forestmap::ValidReference(easting);
}

std::string_view TrimLeft(std::string_view text) {
    const size_t at = text.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string_view() : text.substr(at);
}

std::string_view TrimRight(std::string_view text) {
    const size_t at = text.find_last_not_of(' ');
    return at == std::string_view::npos ? std::string_view() : text.substr(0, at + 1);
}

std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

// A text that starts with a blank gives an empty word, so callers trim the left side first.
std::string_view CutWord(std::string_view& text) {
    const size_t end = text.find(' ');
    if (end == std::string_view::npos) {
        const std::string_view word = text;
        text = {};
        return word;
    }
    const std::string_view word = text.substr(0, end);
    text = TrimLeft(text.substr(end + 1));
    return word;
}

// Blanks are kept and empty fields count: ",7" gives "" and leaves "7". An exhausted text goes on
// giving empty fields.
std::string_view CutComma(std::string_view& text) {
    const size_t end = text.find(',');
    if (end == std::string_view::npos) {
        const std::string_view field = text;
        text = {};
        return field;
    }
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end + 1);
    return field;
}

std::string IntW(int64_t value, int width) {
    return Int64ToStrW(value, width);
}

std::string FixW(double value, int width, int decimals) {
    // A value is rounded as the tables hold it, in decimals: LAREA 5.35 is written 5.4, where
    // its nearest double (5.3499...) would round to 5.3 and the composition area 5.4 that
    // goes with it would then exceed the sub-compartment's area in the file.
    return DoubleToStrHalfAway(value, width, decimals);
}

std::string QuotedW(std::string_view text, int width) {
    // Quoting comes first, so the quotes count towards the width.
    return PadLeftSpaces(QuoteStr(text), width);
}

} // namespace qm::zem
