// Numbers of the printed reports: areas and percentages with one decimal, a tie going to
// the even tenth of the exact decimal value (0.15 -> 0.2, 0.25 -> 0.2, 0.05 -> 0.0), and
// column sums kept in whole hundredths so that a total never drifts with the order of
// its rows. The fixed-width texts of "%10.1f" take the user's decimal separator.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The value in whole tenths, rounded from its shortest decimal text (the value as stored
// in a table): ties go to the even tenth.
int64_t RoundTenthsEven(double value);
// The same for a count of hundredths (a column sum).
int64_t HundredthsToTenthsEven(int64_t hundredths);
// The value in whole hundredths (ties to even on the exact decimal text).
int64_t ToHundredths(double value);

// Tenths as text with one decimal and the separator, right-aligned in width ("%10.1f").
std::string TenthsText(int64_t tenths, int width, char separator);
// "%<width>.1f" of a value, rounded by RoundTenthsEven.
std::string FormatTenths(double value, int width, char separator);

// A column sum in whole hundredths.
class thundredthsum {
public:
    void Add(double value) { hundredths_ += ToHundredths(value); }
    void AddHundredths(int64_t h) { hundredths_ += h; }
    int64_t Hundredths() const { return hundredths_; }
    int64_t Tenths() const { return HundredthsToTenthsEven(hundredths_); }
    // The sum as plain decimal text ("12.35", "0", "-3.1").
    std::string Text() const;

private:
    int64_t hundredths_ = 0;
};

} // namespace qm
