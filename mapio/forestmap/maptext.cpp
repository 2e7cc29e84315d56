/*
 * Walks the bytes of a map file with one position that only moves forward, handing out tokens,
 * numbers, lines and single characters. PassLineEnd advances line_ together with pos_, so errors
 * carry the line the position is on. Number reads go through Token, then ParseMapInt or
 * ParseMapReal, and cross line ends; ReadLine, ReadAtMost and ReadChar start exactly at pos_, so a
 * caller must call SkipLine first when such a field begins on the next line. Returned views point
 * into the caller's bytes, which must outlive them.
 */
#include "mapio/forestmap/maptext.h"

#include "core/codepage.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace qm {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The common form of a map file's numbers, [-]digits[.digits] with at most 15 digits, read
// in one pass: the digits make an integer below 2^53 and the point a power of ten below
// 2^53, both exact, so their quotient is the correctly rounded value from_chars gives.
// False for any other form, which the full parse then judges.
bool ParsePlainDecimal(std::string_view token, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (negative) ++i;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros count too. The limit also keeps decimals at 15 or less, the last index
            // of kPowers.
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + uint64_t(c - '0');
            // Adds 1 once the point is passed: "12.50" gives mantissa 1250 and decimals 2, so 1250
            // / 100 = 12.5.
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Refuses "-" and "."; "5." and ".5" pass.
    if (digits == 0) return false;
    const double magnitude = double(mantissa) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool ParseMapInt(std::string_view token, int32_t& value) {
    // from_chars accepts no leading plus, so one is dropped here.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Stopping early is a failure: "12.5" ends at the point and is no integer.
    return ec == std::errc() && end == token.data() + token.size();
}

bool ParseMapReal(std::string_view token, double& value) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    if (ParsePlainDecimal(token, value)) return true;
    // Only digits, sign, point and exponent: from_chars would also take "inf" and "nan".
    for (char c : token)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    const auto [end, ec] =
        std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    // A value too large for a double, such as "1e999", comes back as an error in ec.
    return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

std::string ShowToken(std::string_view token) {
    std::string shown(token.substr(0, 24));
    // The cast matters where char is signed: letters from 0x80 up would be negative and turn into
    // '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return shown;
}

bool tmaptext::OnlyBlanksLeft() const {
    for (size_t i = pos_; i < data_.size(); ++i)
        if (!IsSeparator(data_[i])) return false;
    return true;
}

bool tmaptext::LineEndsHere() const {
    for (size_t i = pos_; i < data_.size(); ++i) {
        if (data_[i] == '\r' || data_[i] == '\n') return true;
        if (!IsBlank(data_[i])) return false;
    }
    return true;
}

void tmaptext::PassLineEnd() {
    // The end of the data is no line end, so line_ stays. Otherwise pos_ must be at a CR or LF,
    // because line_ grows whatever byte is there.
    if (pos_ >= data_.size()) return;
    if (data_[pos_] == '\r') {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    } else if (data_[pos_] == '\n') {
        ++pos_;
    }
    ++line_;
}

std::string_view tmaptext::Token() {
    while (pos_ < data_.size() && IsSeparator(data_[pos_])) {
        if (data_[pos_] == '\r' || data_[pos_] == '\n')
            PassLineEnd();
        else
            ++pos_;
    }
    // The separator after the token is left unread, so a failure on this token still reports its
    // own line and SkipLine ends that same line.
    const size_t start = pos_;
    while (pos_ < data_.size() && !IsSeparator(data_[pos_]))
        ++pos_;
    return data_.substr(start, pos_ - start);
}

int32_t tmaptext::Int(const char* what) {
    const std::string_view token = Token();
    // Token comes back empty only at the end of the data.
    if (token.empty()) FailEnd(what);
    int32_t value = 0;
    if (!ParseMapInt(token, value))
        Fail(W1251(std::string("очаква се цяло число (") + what + "), а не \"") + ShowToken(token) + "\"");
    return value;
}

double tmaptext::Real(const char* what) {
    const std::string_view token = Token();
    if (token.empty()) FailEnd(what);
    double value = 0;
    if (!ParseMapReal(token, value))
        Fail(W1251(std::string("очаква се число (") + what + "), а не \"") + ShowToken(token) + "\"");
    return value;
}

float tmaptext::Single(const char* what) {
    const double value = Real(what);
    // Tested before the cast, since converting a double beyond the range of float is undefined.
    if (std::fabs(value) > double(FLT_MAX) / 2) Fail(W1251(std::string("числото (") + what + ") е извън допустимото"));
    return float(value);
}

void tmaptext::SkipLine() {
    while (!AtLineEnd())
        ++pos_;
    PassLineEnd();
}

std::string_view tmaptext::ReadLine(const char* what) {
    if (AtEnd()) FailEnd(what);
    const size_t start = pos_;
    while (!AtLineEnd())
        ++pos_;
    const std::string_view line = data_.substr(start, pos_ - start);
    // Line() now gives the next line; a caller that checks the fields later must save the number
    // before reading.
    PassLineEnd();
    return line;
}

std::string_view tmaptext::ReadAtMost(size_t n, const char* what) {
    if (AtEnd()) FailEnd(what);
    const size_t start = pos_;
    while (!AtLineEnd() && pos_ - start < n)
        ++pos_;
    return data_.substr(start, pos_ - start);
}

char tmaptext::ReadChar(const char* what) {
    if (AtEnd()) FailEnd(what);
    // The position stays here, so a loop over ReadChar must call SkipLine to get past the line
    // end.
    if (AtLineEnd()) return '\n';
    return data_[pos_++];
}

// Takes a message already in Windows-1251, while FailEnd converts its UTF-8 field name itself.
void tmaptext::Fail(const std::string& message) const {
    throw tmaptexterror(line_, message);
}

void tmaptext::FailEnd(const char* what) const {
    throw tmaptexterror(line_, W1251(std::string("неочакван край на файла (") + what + ")"));
}

} // namespace qm
