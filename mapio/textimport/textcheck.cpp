/*
 * Sorts the lines of a text import into those that fit its format and those that do not, and words
 * the outcome for the user. CheckLines runs the caller's test over the lines and fills a
 * tlinecheck; GoOnWith turns that into a refusal, a go-ahead or a question, and BadLinesText lists
 * the same bad lines. The field tests at the end serve such line tests: they judge a whole field
 * and answer yes or no, so the caller converts the value itself.
 */
#include "mapio/textimport/textcheck.h"

#include "core/codepage.h"
#include "core/textutil.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qm {

namespace {

// As many lines as the question and the refusal name; the rest are counted.
constexpr size_t kNamedLines = 10;

bool Blank(std::string_view line) {
    return Trim(line, kBlanksAndTabs).empty();
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The number of a field without its blanks and tabs and a leading "+"; none when the text
// is not a decimal number with a point (an exponent allowed) from end to end.
std::optional<double> ReadNumber(std::string_view field) {
    std::string_view t = Trim(field, kBlanksAndTabs);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        // from_chars would read the "-5" left of "+-5", so a second sign is turned down here.
        if (!t.empty() && t.front() == '-') return std::nullopt;
    }
    size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && Digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && Digit(t[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t first = i;
        while (i < t.size() && Digit(t[i]))
            ++i;
        if (i == first) return std::nullopt;
    }
    // This scan is what holds the field to its full length, since end is not compared below; it
    // also keeps out "inf" and "nan", which from_chars accepts.
    if (i != t.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // A value too small for a double is 0; one too large names no number.
    if (ec == std::errc::result_out_of_range) {
        // Both cases give the same error and leave value untouched, so the exponent's sign
        // decides: "1e-400" gives 0, "1e400" none.
        const size_t e = t.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-') return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

tlinecheck CheckLines(const std::vector<std::string>& lines, std::string_view file, std::string_view kind,
                      const std::function<std::string(const std::string&)>& fits, size_t end) {
    tlinecheck check;
    check.file = std::string(file);
    check.kind = std::string(kind);
    // Blank lines and lines past end stay false here and enter neither fitting nor bad.
    check.takes.assign(lines.size(), false);
    for (size_t i = 0; i < lines.size() && i <= end; ++i) {
        if (Blank(lines[i])) continue;
        std::string why = fits(lines[i]);
        if (why.empty())
            check.takes[i] = true, ++check.fitting;
        else
            check.bad.push_back({i + 1, std::move(why)});
    }
    return check;
}

namespace {} // namespace

std::string NamedLines(const std::vector<tbadline>& lines) {
    std::string text;
    for (size_t k = 0; k < lines.size() && k < kNamedLines; ++k)
        text += "\n" + W1251("ред ") + std::to_string(lines[k].line) + ": " + lines[k].why;
    // With 13 bad lines, 10 are named and the closing line counts 3.
    if (lines.size() > kNamedLines)
        text += "\n" + W1251("и още ") + std::to_string(lines.size() - kNamedLines) + W1251(" реда.");
    return text;
}

std::string BadLinesText(const tlinecheck& check) {
    const std::string file = check.file.empty() ? W1251("файла") : check.file;
    return W1251("Редове на ") + file + W1251(", които не отговарят на формата на ") + check.kind + ":" +
           NamedLines(check.bad);
}

Result<bool> GoOnWith(const tlinecheck& check, const tbadlinesask& ask) {
    // Tested before bad.empty(), so a file that is empty or all blanks is refused too, with no
    // lines listed.
    if (check.fitting == 0) {
        const std::string file = check.file.empty() ? W1251("Файлът") : W1251("Файлът ") + check.file;
        std::string text =
            file + W1251(" не съдържа нито един ред във формата на ") + check.kind + W1251(". Нищо не е прочетено.");
        text += NamedLines(check.bad);
        return Status(1, text);
    }
    if (check.bad.empty()) return true;
    // Without a callback the answer is no: a successful result holding false, not an error.
    return ask ? ask(check) : false;
}

bool WholeField(std::string_view field) {
    std::string_view t = Trim(field, kBlanksAndTabs);
    if (t.empty()) return true;
    if (t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return false;
    }
    // A decimal whose fraction is all zeros ("3.0", "3.") is that integer, as the reader
    // takes it (up to the point); "3.5" is none.
    if (const size_t point = t.find('.'); point != std::string_view::npos) {
        if (t.find_first_not_of('0', point + 1) != std::string_view::npos) return false;
        // "3." becomes "3"; ".0" leaves nothing, which from_chars then rejects.
        t = t.substr(0, point);
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Parsing in 64 bits lets 2147483648 be read and then fail the range; the end test stops
    // "12a".
    return ec == std::errc() && end == t.data() + t.size() && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

bool NumberField(std::string_view field) {
    return Blank(field) || ReadNumber(field).has_value();
}

bool NonNegativeField(std::string_view field) {
    if (Blank(field)) return true;
    const std::optional<double> value = ReadNumber(field);
    // "-0" passes, because negative zero compares equal to 0.
    return value && *value >= 0;
}

} // namespace qm
