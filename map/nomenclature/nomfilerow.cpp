/*
 * Cuts a nomenclature text into lines and a line into fields, and remembers the first thing wrong
 * with a row. Token moves the reading position past one field; Int and Real convert it and, if
 * that fails, try once more with what CutAtColumn leaves. Once Fail has set problem_, the getters
 * return 0 without moving, so a caller can read a whole row and test Failed once. Lines, tokens
 * and Rest are views into the caller's bytes, which must outlive them.
 */
#include "map/nomenclature/nomfilerow.h"

#include "core/codepage.h"

#include <charconv>
#include <cmath>

namespace qm {

bool tnomlines::Next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) end = bytes_.size();
    line = bytes_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a final LF this lands one past the size, which the >= test above covers; a final LF
    // adds no empty line.
    pos_ = end + 1;
    ++number_;
    return true;
}

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

bool ParseInt(std::string_view token, int64_t& value) {
    // from_chars takes a minus but no plus. "+-5" keeps its plus and so fails instead of reading
    // as -5.
    if (token.size() > 1 && token.front() == '+' && token[1] != '-') token.remove_prefix(1);
    const char* last = token.data() + token.size();
    const auto [end, ec] = std::from_chars(token.data(), last, value);
    return !token.empty() && ec == std::errc() && end == last;
}

// Null when the token is an integer in [low, high], else what is wrong with it.
const char* ReadInt(std::string_view token, int64_t low, int64_t high, int64_t& value) {
    if (!ParseInt(token, value)) return "не е цяло число";
    if (value < low || value > high) return "е извън допустимите стойности";
    return nullptr;
}

// Null when the token is a real number of sensible size, else what is wrong with it.
const char* ReadReal(std::string_view token, double& value) {
    const std::string_view digits = token.size() > 1 && token[0] == '+' && token[1] != '-' ? token.substr(1) : token;
    const char* last = digits.data() + digits.size();
    const auto [end, ec] = std::from_chars(digits.data(), last, value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    if (digits.empty() || ec != std::errc() || end != last || !std::isfinite(value)) return "не е число";
    // The limit lies within the range of float, so Single can narrow the result.
    if (std::fabs(value) > 1e30) return "е извън допустимите стойности";
    return nullptr;
}

} // namespace

std::string_view tnomrow::Token(const char* field) {
    // A column holds for one field only, so it is taken over and cleared even when the row has
    // failed.
    column_ = columnEnd_;
    columnEnd_ = std::string_view::npos;
    if (Failed()) return {};
    while (pos_ < line_.size() && IsSeparator(line_[pos_]))
        ++pos_;
    const size_t start = pos_;
    while (pos_ < line_.size() && !IsSeparator(line_[pos_]))
        ++pos_;
    const std::string_view token = line_.substr(start, pos_ - start);
    if (token.empty()) Fail(field, token, "липсва");
    return token;
}

// With pos_ 10, Column(5) sets the end to 16; "12.5045.0" starting at 11 becomes "12.50", and the
// next field starts at "45.0". The token must be a view into line_.
bool tnomrow::CutAtColumn(std::string_view& token) {
    const size_t start = static_cast<size_t>(token.data() - line_.data());
    if (column_ <= start || column_ >= start + token.size()) return false;
    token = token.substr(0, column_ - start);
    pos_ = column_;
    return true;
}

void tnomrow::Fail(const char* field, std::string_view token, const char* what) {
    if (Failed()) return;
    problem_ = W1251("поле \"") + W1251(field) + "\"";
    if (!token.empty()) problem_ += ": \"" + std::string(token) + "\"";
    problem_ += " " + W1251(what);
}

int64_t tnomrow::Int(const char* field, int64_t low, int64_t high) {
    std::string_view token = Token(field);
    if (Failed()) return 0;
    int64_t value = 0;
    const char* problem = ReadInt(token, low, high, value);
    // The cut comes only after the whole token fails, so a readable value wider than its column
    // stays whole.
    if (problem && CutAtColumn(token)) problem = ReadInt(token, low, high, value);
    if (problem) {
        Fail(field, token, problem);
        return 0;
    }
    return value;
}

double tnomrow::Real(const char* field) {
    std::string_view token = Token(field);
    if (Failed()) return 0;
    double value = 0;
    const char* problem = ReadReal(token, value);
    if (problem && CutAtColumn(token)) problem = ReadReal(token, value);
    if (problem) {
        Fail(field, token, problem);
        return 0;
    }
    return value;
}

uint8_t tnomrow::Byte(const char* field) {
    if (Failed()) return 0;
    // Separators are not skipped here, so a blank counts as a byte.
    if (pos_ >= line_.size()) {
        Fail(field, {}, "липсва");
        return 0;
    }
    return static_cast<uint8_t>(line_[pos_++]);
}

bool tnomrow::PeekInt(int64_t& value) const {
    size_t pos = pos_;
    while (pos < line_.size() && IsSeparator(line_[pos]))
        ++pos;
    size_t end = pos;
    while (end < line_.size() && !IsSeparator(line_[end]))
        ++end;
    return ParseInt(line_.substr(pos, end - pos), value);
}

std::string NomFileText(const std::string& fileName) {
    return MessageName(fileName);
}

Status NomDamaged(const std::string& fileName, int line, const std::string& problem) {
    return Status(1, W1251("Файлът на номенклатурата \"") + NomFileText(fileName) + W1251("\" е повреден: ред ") +
                         std::to_string(line) + ", " + problem + ".");
}

} // namespace qm
