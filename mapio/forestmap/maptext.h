// Token reading over the bytes of a forest map file, with the rules of the format:
// - a number is read by skipping blanks, tabs and line ends and taking the characters up
//   to the next blank, tab or line end; it must be a whole number of its kind;
// - "the rest of the line" is skipped only where the format says so;
// - a field read as a line takes the rest of the current line and moves to the next;
// - a field read as at most n characters stays on its line.
// Lines end with CR LF; a lone LF or CR is taken as a line end too.
//
// Field names (what) are UTF-8; messages are Windows-1251.
// Errors (a token that is no number, a number out of range, the end of the file where
// more is needed) throw tmaptexterror with the line number; the reader turns it into its
// message. Nothing here allocates in proportion to a count read from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

class tmaptexterror : public std::runtime_error {
public:
    tmaptexterror(int64_t line, const std::string& what) : std::runtime_error(what), Line(line) {}
    int64_t Line; // 1-based line of the file where the fault was found
};

class tmaptext {
public:
    explicit tmaptext(std::string_view bytes) : data_(bytes) {}

    // No byte left.
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Nothing but blanks, tabs and line ends left.
    bool OnlyBlanksLeft() const;
    // Only blanks or tabs remain before the end of the current line (or of the file).
    bool LineEndsHere() const;
    // 1-based number of the line the reader is on.
    int64_t Line() const { return line_; }
    size_t Pos() const { return pos_; }
    size_t Size() const { return data_.size(); }

    // The next token; empty at the end of the file.
    std::string_view Token();
    // The next token as an integer or a real; what names the field in the message.
    int32_t Int(const char* what);
    double Real(const char* what);
    // A real that must fit a single (coordinates, sizes).
    float Single(const char* what);

    // Moves past the end of the current line (to the end of the file when none).
    void SkipLine();
    // The rest of the current line, then past its end. At the end of the file: an error.
    std::string_view ReadLine(const char* what);
    // Up to n characters of the current line; stays on the line. At the end of the file:
    // an error.
    std::string_view ReadAtMost(size_t n, const char* what);
    // One character of the current line, or '\n' (not consumed) at its end. At the end
    // of the file: an error.
    char ReadChar(const char* what);

    // Throws tmaptexterror on the current line.
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void FailEnd(const char* what) const;
    // Throws tmaptexterror on a line read before (a field of a line read whole).
    [[noreturn]] static void FailAt(int64_t line, const std::string& message) { throw tmaptexterror(line, message); }

private:
    bool AtLineEnd() const { return pos_ >= data_.size() || data_[pos_] == '\r' || data_[pos_] == '\n'; }
    // Moves past one line end at pos_ (CR LF, LF CR is two ends, CR or LF).
    void PassLineEnd();

    std::string_view data_;
    size_t pos_ = 0;
    int64_t line_ = 1;
};

// Whole-token number conversions without the locale: an optional sign, digits, for reals
// a "." fraction and an exponent. False for anything else or a value out of range (reals
// must be finite).
bool ParseMapInt(std::string_view token, int32_t& value);
bool ParseMapReal(std::string_view token, double& value);

// The token as shown in a message: at most 24 bytes, control bytes as '?'.
std::string ShowToken(std::string_view token);

} // namespace qm
