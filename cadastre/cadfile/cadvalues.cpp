/*
 * Turns words of an exchange file into numbers and plain text, refusing what does not fit. A
 * number must fill its whole word once outer blanks and one leading plus sign are gone. One quote
 * helper tells whether a row can be cut into columns, the other turns a cut value into text.
 * Failure is reported by false, and a number parser may already have changed its output by then,
 * so the output counts only after true.
 */
#include "cadastre/cadfile/cadvalues.h"

#include <charconv>
#include <cmath>

namespace qm {

namespace {

std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

template <class T> bool ParseWhole(std::string_view text, T& value) {
    text = Trim(text);
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12a" parses as 12 but stops before the end, while a number too large
    // for T reaches the end with an error code.
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool ParseCadDouble(std::string_view text, double& value) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Keeps out words such as "inf" and "nan", which std::from_chars would accept, and a decimal
    // comma.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseCadInt(std::string_view text, int32_t& value) {
    return ParseWhole(text, value);
}

bool ParseCadInt64(std::string_view text, int64_t& value) {
    return ParseWhole(text, value);
}

bool CadQuoteLeftOpen(std::string_view text) {
    bool inside = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The escaped character is stepped over, so an escaped quote does not toggle the state.
        // Outside quotes a backslash is an ordinary character.
        if (inside && text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"') inside = !inside;
    }
    return inside;
}

std::string UnquoteCadValue(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        // The second character of a pair is kept and both are consumed, so a""b gives a"b. In
        // C:\dir the backslash is followed by d and stays.
        if ((c == '\\' && (next == '"' || next == '\\')) || (c == '"' && next == '"')) {
            out += next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool ParseCadIdChecked(std::string_view text, int64_t& number, int32_t& objectNo) {
    int64_t parts[4] = {0, 0, 0, 0};
    int count = 0;
    text = Trim(text);
    if (text.empty()) return false;
    while (true) {
        const size_t dot = text.find('.');
        const std::string_view field = Trim(text.substr(0, dot));
        // Tested before the field is stored, so a fifth field is refused and never written past
        // the array.
        if (count >= 4) return false;
        if (!field.empty() && !ParseWhole(field, parts[count])) return false;
        if (parts[count] < 0) return false;
        ++count;
        if (dot == std::string_view::npos) break;
        text = text.substr(dot + 1);
    }
    // R × 1 000 000 + P × 100 + B without overflow.
    constexpr int64_t kMax = INT64_MAX;
    if (parts[0] > kMax / 1000000) return false;
    int64_t n = parts[0] * 1000000;
    if (parts[1] > (kMax - n) / 100) return false;
    n += parts[1] * 100;
    if (parts[2] > kMax - n) return false;
    n += parts[2];
    if (parts[3] > 32767) return false;
    // The outputs are written after the last check; on failure they keep their old values.
    number = n;
    objectNo = static_cast<int32_t>(parts[3]);
    return true;
}

} // namespace qm
