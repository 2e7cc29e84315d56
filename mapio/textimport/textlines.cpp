/*
 * Splits an import file's bytes into lines and cuts a line into comma fields, turning them into
 * numbers on request. A field that fails its check does not stop the reading: the message is kept
 * and a value is still returned, so the values count only while Why() is empty.
 */
#include "mapio/textimport/textlines.h"

#include "core/codepage.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "mapio/textimport/textcheck.h"

namespace qm {

std::vector<std::string> TextLines(std::string_view bytes) {
    bytes = WithoutEndOfFileMark(WithoutByteOrderMark(bytes));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // For "A\r\nB" the second pass ends at 4, the size, and start becomes 5, which ends the
        // loop.
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

Status RefuseUtf8(std::string_view bytes, std::string_view file) {
    return RefuseUtf8Text(bytes, file, "MIK");
}

std::string TrimBlanks(std::string_view s) {
    return std::string(Trim(s, kBlanksAndTabs));
}

std::string tfields::Text() {
    // Counted before the cut, skipped fields too, so Bad names the field just read, from 1.
    ++field_;
    return CutCommaField(rest_);
}

int32_t tfields::Int() {
    const std::string field = Text();
    if (!WholeField(field)) Bad(W1251(" не е цяло число"));
    return ValIntTrim4(Trim(field, kBlanksAndTabs));
}

double tfields::Real() {
    const std::string field = Text();
    if (!NumberField(field)) Bad(W1251(" не е число"));
    return ValRealTrim2(Trim(field, kBlanksAndTabs));
}

double tfields::Area() {
    const std::string field = Text();
    if (!NumberField(field))
        Bad(W1251(" (площ) не е число"));
    else if (!NonNegativeField(field))
        Bad(W1251(" (площ) е отрицателно"));
    return ValRealTrim2(Trim(field, kBlanksAndTabs));
}

void tfields::Bad(const std::string& what) {
    // With fields 2 and 5 wrong, the message stays with 2.
    if (why_.empty()) why_ = W1251("поле ") + std::to_string(field_) + what;
}

} // namespace qm
