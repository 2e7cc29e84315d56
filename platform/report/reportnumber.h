// Numbers of the printed reports and their exports: areas and percentages with one decimal,
// rounded as the value reads in its table (the shortest decimal text of the double), an exact
// half going away from zero (5.05 -> 5.1, 0.15 -> 0.2, -5.05 -> -5.1), and column sums kept in
// whole hundredths so that a total never drifts with the order of its rows. The fixed-width
// texts of "%10.1f" take the user's decimal separator. Every figure a report, a list, a
// statistical form or a document export prints is rounded here, so one figure reads the
// same on paper, in the preview and in the word processor.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The value in whole units of its last kept decimal (decimals 1: tenths), rounded from its
// shortest decimal text, an exact half away from zero; 0 for a value that is not finite.
int64_t RoundDecimal(double value, int decimals);
// The same in tenths and in hundredths.
int64_t RoundTenths(double value);
int64_t ToHundredths(double value);
// num / den to the nearest whole number, an exact half away from zero (den != 0): the tenths
// of a sum of hundredths, a share in tenths of a per cent.
int64_t DivideRounded(int64_t num, int64_t den);
// The tenths of a count of hundredths (a column sum).
int64_t HundredthsToTenths(int64_t hundredths);

// Tenths as text with one decimal and the separator, right-aligned in width ("%10.1f").
std::string TenthsText(int64_t tenths, int width, char separator);
// "%<width>.1f" of a value, rounded by RoundTenths.
std::string FormatTenths(double value, int width, char separator);

// A column sum in whole hundredths.
class thundredthsum {
public:
    void Add(double value) { hundredths_ += ToHundredths(value); }
    void AddHundredths(int64_t h) { hundredths_ += h; }
    int64_t Hundredths() const { return hundredths_; }
    int64_t Tenths() const { return HundredthsToTenths(hundredths_); }
    // The sum as plain decimal text ("12.35", "0", "-3.1").
    std::string Text() const;

private:
    int64_t hundredths_ = 0;
};

} // namespace qm
