#include "georef/raster/worldfile.h"

#include "core/codepage.h"
#include "core/filehelpers.h"
#include "georef/raster/imagecodecs.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace qm {

namespace {

// The number at the start of a line (blanks before it allowed); none when there is none.
std::optional<double> LeadingNumber(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (i < line.size() && line[i] == '+') ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), value);
    // from_chars also accepts "inf" and "nan", hence the finite check. Text after the number is
    // ignored.
    if (ec != std::errc() || end == line.data() + i || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

Result<tdoublerect> ParseWorldFile(std::string_view text, int32_t width, int32_t height) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < 6) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    const Status bad(1, W1251("Световният файл не съдържа шест числа"));
    if (lines.size() < 6) return bad;
    const auto a = LeadingNumber(lines[0]), e = LeadingNumber(lines[3]);
    const auto c = LeadingNumber(lines[4]), f = LeadingNumber(lines[5]);
    if (!a || !e || !c || !f) return bad;
    if (*a == 0 || *e == 0) return Status(1, W1251("Световният файл дава нулев размер на пиксела"));
    const double right = *c + width * *a, far = *f + *e * height;
    // An extent equal to its start means a width or height of 0, or a pixel size lost in rounding
    // beside a huge coordinate.
    if (!std::isfinite(right) || !std::isfinite(far) || right == *c || far == *f)
        return Status(1, W1251("Световният файл дава размер извън допустимото"));
    tdoublerect r;
    r.Left = *c;
    r.Right = right;
    if (*e > 0) {
        r.Top = *f;
        r.Bottom = far;
    } else {
        r.Bottom = *f;
        r.Top = far;
    }
    return r;
}

// No value means there is no such regular file; a file that is there but unreadable or malformed
// gives a value holding an error.
std::optional<Result<tdoublerect>> ReadWorldFile(const std::string& path, int32_t width, int32_t height) {
    const auto found = FindFileNoCase(path);
    if (!found || !std::filesystem::is_regular_file(*found)) return std::nullopt;
    auto text = ReadWholeFile(*found);
    if (!text.ok()) return Result<tdoublerect>(text.status());
    // A world file is six short lines; anything much longer is not one.
    if (text.value().size() > 4096) text.value().resize(4096);
    auto rect = ParseWorldFile(text.value(), width, height);
    if (!rect.ok()) return Result<tdoublerect>(Status(1, MessageName(*found) + ": " + rect.status().message()));
    return rect;
}

// With Top below Bottom the fourth line is negative, and ParseWorldFile gets the rectangle back up
// to the rounding. Left 100000, Right 104000, Top 4616000, Bottom 4620000 at 8000 x 8000 pixels
// gives 0.5, -0.5, 100000 and 4620000.
std::string WorldFileText(const tdoublerect& rect, int32_t width, int32_t height) {
    char text[256];
    std::snprintf(text, sizeof text, "%.8f\r\n0.0\r\n0.0\r\n%.8f\r\n%.2f\r\n%.2f\r\n",
                  (rect.Right - rect.Left) / (width > 0 ? width : 1),
                  (rect.Top - rect.Bottom) / (height > 0 ? height : 1), rect.Left, rect.Bottom);
    return text;
}

std::optional<tdoublerect> SheetNameBounds(std::string_view fileName) {
    if (fileName.size() < 3) return std::nullopt;
    const char letter = char(std::toupper(static_cast<unsigned char>(fileName[0])));
    const char digit = fileName[1];
    if (letter < 'A' || letter > 'F' || digit < '1' || digit > '9' || fileName[2] != '-') return std::nullopt;
    // A name of exactly three characters is fine here: substr at the end gives an empty view.
    std::string_view rest = fileName.substr(3, 3);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    int32_t n = 0;
    for (char ch : rest) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
    }
    // Sheets run 15 to a row, numbered from 1, so a multiple of 15 is the last of its row: 30
    // gives a = 15, b = 1. "B3-017" gives a = 2, b = 1, hence Left 224000 and Top 4672000.
    int32_t a = n % 15, b = n / 15;
    if (a == 0) a = 15, b -= 1;
    tdoublerect r;
    r.Left = 96000.0 + 60000.0 * (digit - '1') + 4000.0 * a;
    r.Top = 4616000.0 + 60000.0 * (letter - 'A') - 4000.0 * b;
    r.Right = r.Left + 4000;
    r.Bottom = r.Top + 4000;
    return r;
}

} // namespace qm
