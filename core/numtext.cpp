/*
 * Converts numbers to decimal text and back through std::to_chars and std::from_chars for reals,
 * so the C locale has no influence. Writing has two rounding paths: FixedText rounds the exact
 * binary value, while CutDigitsHalfAway works on the digits of the shortest text that reads back
 * as the same value. Reading rests on two scanners that report a value, the position where they
 * stopped and whether they succeeded; lenient callers take the value as it is, strict ones also
 * demand that the scan reached the end of the text. Nothing is kept between calls, but StrictReal
 * and FloatToStrOrEmpty depend on the engine's current decimal separator, where the other real
 * conversions use a full stop.
 */
#include "core/numtext.h"

#include "core/engine.h"
#include "core/textutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace qm {

namespace {

// Decimals beyond this are written as zeros by no caller; the cap keeps buffers bounded.
constexpr int kMaxDecimals = 100;

std::string FixedText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // 309 integer digits at most for a finite double, a sign, a point, the decimals.
    char buffer[320 + kMaxDecimals];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // A negative value that rounds to zero loses its sign: -0.004 with 2 decimals comes out as
    // "-0.00" and becomes "0.00". "-inf" keeps its minus, since its letters are outside the
    // searched set.
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string ZeroFillLeadingBlanks(std::string text) {
    for (char& c : text) {
        // Stopping at the first character that is not a blank leaves the sign behind the zeros.
        if (c != ' ') break;
        c = '0';
    }
    return text;
}

// Cuts a string of decimal digits to its first keep digits, the last kept one going up by
// one when the part cut off begins with 5 or more: the digits of a decimal value rounded
// half away from zero. A carry through every digit puts a "1" in front ("995" kept to two
// gives "100"); the result then has keep + 1 digits, and true is returned.
bool CutDigitsHalfAway(std::string& digits, size_t keep) {
    if (digits.size() <= keep) return false;
    // The deciding digit has to be read before resize removes it. The size test above guarantees
    // that it exists.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up) return false;
    // The carry runs leftwards over the nines. "1996" kept to three is cut to "199", the two nines
    // become zeros, i stops at 1 and the leading digit goes up, giving "200".
    size_t i = keep;
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i > 0) {
        ++digits[i - 1];
        return false;
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// --- Lenient and strict scanning ---

struct IntScan {
    int64_t value = 0;
    size_t end = 0;        // position where reading stopped
    bool digits = false;   // at least one digit read
    bool overflow = false; // stopped at a digit that would overflow
};

// Returns -1 for a character that is no digit in either base. Letters yield 10 to 15 even while a
// decimal number is being read, so ScanInt must also compare the result with its base.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an integer that fits in bits (32 or 64): decimal up to the signed range,
// hexadecimal up to the unsigned range (taken as two's complement, "$FFFFFFFF" is -1).
IntScan ScanInt(std::string_view s, int bits) {
    IntScan r;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    // The prefix comes after the sign, so "-$10" is -16. A prefix with nothing usable behind it
    // leaves digits false and the value 0.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && s[i + 1] == 'x') {
        hex = true;
        i += 2;
    }
    const uint64_t unsignedMax = bits == 64 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFull;
    const uint64_t signedMax = bits == 64 ? uint64_t(std::numeric_limits<int64_t>::max()) : 0x7FFFFFFFull;
    // A negative decimal may be one larger in magnitude, which lets "-2147483648" through in 32
    // bits while "2147483648" overflows.
    const uint64_t limit = hex ? unsignedMax : signedMax + (negative ? 1 : 0);
    const unsigned base = hex ? 16 : 10;
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const int d = HexValue(s[i]);
        if (d < 0 || d >= static_cast<int>(base)) break;
        // Tests magnitude * base + d > limit without computing it, as the product itself could
        // wrap in 64 bits. With limit 2147483647, magnitude 214748364 and d = 8, the right side is
        // 214748363, so the digit is refused and magnitude keeps the digits before it.
        if (magnitude > (limit - static_cast<unsigned>(d)) / base) {
            r.overflow = true;
            break;
        }
        magnitude = magnitude * base + static_cast<unsigned>(d);
        r.digits = true;
    }
    r.end = i;
    // Two's complement wrap of the unsigned magnitude, then the sign.
    uint64_t bitsValue = negative ? uint64_t(0) - magnitude : magnitude;
    if (bits == 32)
        r.value = static_cast<int32_t>(static_cast<uint32_t>(bitsValue));
    else
        r.value = static_cast<int64_t>(bitsValue);
    return r;
}

// When ok is false, value is still 0; end then tells only how far the scan came.
struct RealScan {
    double value = 0;
    size_t end = 0;
    bool ok = false; // a number was read and is in range
};

// Reads the longest real at the start of s with the given decimal point: optional
// blanks (when skipBlanks), sign, digits with at most one point, an optional exponent.
RealScan ScanReal(std::string_view s, char point, bool skipBlanks) {
    RealScan r;
    size_t i = 0;
    if (skipBlanks)
        while (i < s.size() && s[i] == ' ')
            ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The sign stays out of this string because from_chars accepts no leading plus; it is applied
    // to the result instead.
    std::string plain; // the number with "." as its point, for from_chars
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        plain += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == point) {
        size_t j = i + 1;
        std::string fraction;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            fraction += s[j++];
        // A point counts only with a digit on at least one side: "5." and ".5" are read whole,
        // while a lone point is left unread and the scan fails.
        if (digits || !fraction.empty()) {
            plain += '.';
            plain += fraction;
            digits = true;
            i = j;
        }
    }
    if (!digits) {
        r.end = i;
        return r;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        const size_t firstDigit = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            exponent += s[j++];
        // An exponent mark without digits is not part of the number. "2em" reads as 2 with end at
        // the "e", which a strict caller then rejects as leftover text.
        if (j > firstDigit) {
            plain += exponent;
            i = j;
        }
    }
    r.end = i;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as 0; too large is no usable value.
        r.ok = plain.find("e-") != std::string::npos;
        return r;
    }
    r.ok = ec == std::errc() && ptr == plain.data() + plain.size();
    if (r.ok) r.value = negative ? -value : value;
    return r;
}

double LenientReal(std::string_view text) {
    const RealScan r = ScanReal(text, '.', true);
    return r.ok ? r.value : 0;
}

// Converting a double beyond the float range is undefined in C++, so such values, infinities
// included, are replaced by the fallback first. NaN fails the comparison and passes through as
// NaN.
float ToSingleOr(double value, float fallback) {
    if (std::fabs(value) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(value);
}

std::optional<double> StrictReal(std::string_view text) {
    const std::string t = TrimControls(text);
    const RealScan r = ScanReal(t, Engine().DecimalSeparator, false);
    // Comparing with the trimmed copy's size matters, since end is a position in t and not in
    // text.
    if (!r.ok || r.end != t.size()) return std::nullopt;
    return r.value;
}

} // namespace

std::string IntToStrW(int32_t value, int width) {
    return PadLeftSpaces(std::to_string(value), width);
}

std::string IntToStrZ(int32_t value, int width) {
    return ZeroFillLeadingBlanks(IntToStrW(value, width));
}

std::string Int64ToStrW(int64_t value, int width) {
    return PadLeftSpaces(std::to_string(value), width);
}

// The float widens to double exactly, so many decimals show its binary value: 0.1f with 10
// decimals gives "0.1000000015".
std::string SingleToStrW(float value, int width, int decimals) {
    return PadLeftSpaces(FixedText(value, decimals), width);
}

std::string DoubleToStrW(double value, int width, int decimals) {
    return PadLeftSpaces(FixedText(value, decimals), width);
}

std::string DoubleToStrHalfAway(double value, int width, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    char buffer[400];
    // Without a precision argument to_chars writes the shortest digits that read back as value, so
    // 5.05 arrives as "5.05" and its half is visible as a digit.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (!std::isfinite(value) || ec != std::errc()) return DoubleToStrW(value, width, decimals);
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const size_t dot = text.find('.');
    // With no point in the text, dot is npos and the whole text is the integer part.
    const size_t whole = std::min(dot, text.size());
    std::string digits(text.substr(0, whole));
    if (dot != std::string_view::npos) digits += text.substr(dot + 1);
    // Digits are handled without their point. For 5.05 and one decimal they are "505" with whole =
    // 1 and keep = 2, so the last 5 rounds "50" up to "51".
    const size_t keep = whole + size_t(decimals);
    if (digits.size() < keep) digits.append(keep - digits.size(), '0');
    CutDigitsHalfAway(digits, keep);
    // The point is placed by counting from the right, so an extra digit from a carry needs no
    // special handling: 9.96 to one decimal goes from "996" to "100" and then to "10.0".
    if (decimals > 0) digits.insert(digits.size() - size_t(decimals), 1, '.');
    if (negative && digits.find_first_not_of("0.") != std::string::npos) digits.insert(0, 1, '-');
    return PadLeftSpaces(digits, width);
}

double RoundHalfAway(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // Width 0 asks for no padding, which matters because from_chars does not skip leading blanks
    // and would leave rounded at 0.
    const std::string text = DoubleToStrHalfAway(value, 0, decimals);
    double rounded = 0;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string SingleToStrZ(float value, int width, int decimals) {
    return ZeroFillLeadingBlanks(SingleToStrW(value, width, decimals));
}

std::string RealToStr1(double value) {
    return DoubleToStrW(value, 1, 1);
}

std::string RealToStrStep(double value, double step, int width, int decimals) {
    // The finite test keeps value as it is when the quotient overflows or is NaN. For 0.37 and
    // step 0.05 the quotient 7.4 rounds to 7, giving 0.35, which is then written with 2 decimals.
    if (step != 0 && std::isfinite(value / step)) value = std::nearbyint(value / step) * step;
    // These limits override the decimals passed in. A step of 0 or below also lands in the first
    // branch and gets 3.
    if (step < 0.009)
        decimals = 3;
    else if (step < 0.09)
        decimals = 2;
    else if (step < 0.9)
        decimals = 1;
    return DoubleToStrW(value, width, decimals);
}

std::string IntToStrOrEmpty(int32_t value) {
    return value == 0 ? std::string() : std::to_string(value);
}

std::string FloatToStrOrEmpty(double value) {
    if (value == 0) return {};
    // Must come before the scientific conversion: the text for an infinity or NaN has no exponent
    // part, and the parsing below relies on finding one.
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    // The shortest digits that read back as the value ("d.ddde+XX"), then at most 15 of
    // them, rounded as every figure is.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<size_t>(end - buffer));
    const bool negative = sci.front() == '-';
    const size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9') digits += c;
    int exponent = 0;
    // from_chars reads a minus but not a plus, so a "+" is stepped over and a "-" is left in.
    std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    // A carry through all digits leaves 16 of them, the last a zero. Dropping it and raising the
    // exponent keeps the value: 9.999999999999999 becomes a 1 with exponent 1 and is written "10".
    if (CutDigitsHalfAway(digits, 15)) {
        digits.pop_back();
        ++exponent;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    const char point = Engine().DecimalSeparator;
    std::string out = negative ? "-" : "";
    const double magnitude = std::fabs(value);
    // The exponent is tested after rounding, so 999999999999999.9, which carries to exponent 15,
    // is written "1E15".
    if (magnitude >= 1e-5 && exponent < 15) {
        if (exponent < 0) {
            out += '0';
            out += point;
            // An exponent of -4 needs three zeros after the separator: digits "12" give 0.00012.
            out.append(static_cast<size_t>(-exponent - 1), '0');
            // Here the digits end at or before the units place, so zeros fill up to it: "15" with
            // exponent 3 becomes "1500".
            out += digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            out += digits;
            out.append(static_cast<size_t>(exponent + 1) - digits.size(), '0');
        } else {
            // The first exponent + 1 digits form the integer part: "125" with exponent 1 splits
            // into "12" and "5".
            out.append(digits, 0, static_cast<size_t>(exponent + 1));
            out += point;
            out.append(digits, static_cast<size_t>(exponent + 1));
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += point;
        out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}

// Text after the number is ignored, so "12abc" gives 12, and a digit that would overflow ends the
// number: "2147483648" gives 214748364.
int32_t ValIntTrim(std::string_view text) {
    return static_cast<int32_t>(ScanInt(TrimSpaces(text), 32).value);
}

int64_t StrToInt64Trim(std::string_view text) {
    return ScanInt(TrimSpaces(text), 64).value;
}

float ValSingleTrim(std::string_view text) {
    return ToSingleOr(LenientReal(TrimSpaces(text)), 0);
}

double ValRealTrim(std::string_view text) {
    return LenientReal(TrimSpaces(text));
}

float ValRealSafe(std::string_view text) {
    return ToSingleOr(LenientReal(text), 0);
}

int32_t StrToIntSafe(std::string_view text, int32_t defaultValue) {
    const IntScan r = ScanInt(text, 32);
    // The digits test catches empty text and a bare prefix such as "$", where the scan also ends
    // at the end of the text. Trailing blanks lead to the default.
    if (!r.digits || r.overflow || r.end != text.size()) return defaultValue;
    return static_cast<int32_t>(r.value);
}

double StrToRealDefTrim(std::string_view text, double defaultValue) {
    return StrictReal(text).value_or(defaultValue);
}

// Falls back in two cases: the text is no complete real, or it is one that a double holds but a
// float cannot, such as 1e300.
float StrToSingleDefTrim(std::string_view text, float defaultValue) {
    const std::optional<double> value = StrictReal(text);
    return value ? ToSingleOr(*value, defaultValue) : defaultValue;
}

namespace {

// Takes off one sign at most, so "--5" still begins with a sign afterwards and fails both checks
// below.
std::string_view WithoutSign(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    return text;
}

} // namespace

bool IsWholeNumberText(std::string_view text) {
    text = WithoutSign(text);
    // Rejects a sign standing alone as well as empty text; the loop would accept both.
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Only a full stop is accepted as the point, whatever the user's separator is, and an exponent is
// refused.
bool IsPointNumberText(std::string_view text) {
    bool digits = false;
    bool point = false;
    for (char c : WithoutSign(text)) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Requiring a digit turns down "." and "-.", which pass the loop.
    return digits;
}

} // namespace qm
