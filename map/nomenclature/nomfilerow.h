// Reading the lines and the free-form fields of a nomenclature file (map/nomenclature/nomfile.h).
#pragma once

#include "map/nomenclature/nomfile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The lines of a text in memory. A line ends at LF; a CR before it is dropped.
class tnomlines {
public:
    explicit tnomlines(std::string_view bytes) : bytes_(bytes) {}
    // The next line; false at the end of the text.
    bool Next(std::string_view& line);
    // The number (from 1) of the line Next gave last.
    int Number() const { return number_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    int number_ = 0;
};

// The fields of one line, read from left to right. Numbers are separated by blanks or tabs.
// A field that is missing, is not a number or lies outside its range makes the row failed:
// the getter gives 0 and later getters give 0 too, and Problem says what was wrong with
// which field (named by its column title, UTF-8 literal).
class tnomrow {
public:
    explicit tnomrow(std::string_view line) : line_(line) {}

    int64_t Int(const char* field, int64_t low, int64_t high);
    double Real(const char* field);
    // The shapes the file's fields take: a 32-bit colour (signed or unsigned), any 32-bit
    // integer, a real stored as a single.
    uint32_t Colour(const char* field) { return static_cast<uint32_t>(Int(field, INT32_MIN, UINT32_MAX)); }
    int32_t Int32(const char* field) { return static_cast<int32_t>(Int(field, INT32_MIN, INT32_MAX)); }
    float Single(const char* field) { return static_cast<float>(Real(field)); }
    // The next byte as it is (the blank between a font number and a symbol, the symbol).
    uint8_t Byte(const char* field);
    // The next field fills a column of width characters that starts after the one blank at
    // the reading position. When the field as it stands cannot be read and runs on past the
    // column, it ends at the column's end: older writers let a full column run into the
    // next field.
    void Column(size_t width) { columnEnd_ = pos_ + 1 + width; }
    // The first field as an integer when it is one; nothing is consumed otherwise.
    bool PeekInt(int64_t& value) const;
    // What follows the fields read so far.
    std::string_view Rest() const { return line_.substr(pos_); }
    bool Failed() const { return !problem_.empty(); }
    // Windows-1251, as "поле "цвят": "x1" не е число".
    const std::string& Problem() const { return problem_; }

private:
    std::string_view Token(const char* field);
    // Shortens the token to the column of the field just read; false when it does not pass it.
    bool CutAtColumn(std::string_view& token);
    void Fail(const char* field, std::string_view token, const char* what);

    std::string_view line_;
    size_t pos_ = 0;
    size_t columnEnd_ = std::string_view::npos; // set by Column for the next field
    size_t column_ = std::string_view::npos;    // the column of the field being read
    std::string problem_;
};

// The message of a damaged file: names the file, the line and the problem.
Status NomDamaged(const std::string& fileName, int line, const std::string& problem);
// The file name of a message (UTF-8 path to Windows-1251).
std::string NomFileText(const std::string& fileName);

} // namespace qm
