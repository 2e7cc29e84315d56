// Text primitives of the ZEM file: its lines, the words and comma fields of a line, and the
// number formats of the writer.
//
// Lines end at LF, a CR before it is dropped; no other byte ends a line (the file is in
// the MIK code page, where 0x85 is a capital letter, not a line end). Every routine works
// on views and advances through its text once, so a line of megabytes costs its length,
// never its length squared.
#pragma once

#include "core/textbytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::zem {

// The lines of a file held in memory, numbered from 1. A UTF-8 byte-order mark an editor put
// before the first line is no part of it (the header's first word would be no keyword), nor
// is the end-of-file byte a DOS program put after the last (a line no editor shows).
class tzemlines {
public:
    explicit tzemlines(std::string_view bytes) : bytes_(WithoutEndOfFileMark(WithoutByteOrderMark(bytes))) {}

    // The next line (without its end) and its number; false at the end of the bytes.
    bool Next(std::string_view& line);
    // The number of the line Next gave last (0 before the first).
    int32_t Number() const { return number_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // The bytes read so far, for progress.
    size_t Position() const { return pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    int32_t number_ = 0;
};

// The number of lines of the bytes (a last line without LF counts).
int32_t CountLines(std::string_view bytes);

std::string_view TrimLeft(std::string_view text);  // leading blanks removed
std::string_view TrimRight(std::string_view text); // trailing blanks removed
std::string_view Trim(std::string_view text);

// The text up to the next blank; it is removed from text together with that blank and
// the blanks after it. Without a blank the whole text is the word and text becomes empty.
std::string_view CutWord(std::string_view& text);
// The text up to the next comma; it is removed from text together with the comma.
std::string_view CutComma(std::string_view& text);

// --- Numbers of the reader -------------------------------------------------------------

// A number of the file: the word must start like one (sign, digits or a point) and read as
// a finite number.
bool ReadZemNumber(std::string_view word, double& value);
// The two words of a REFERENCE line (northing, easting): numbers that a map file can keep
// as its reference point (mapio/forestmap/mapformat.h ValidReference); false otherwise.
bool ReadZemReference(std::string_view rest, double& northing, double& easting);

// --- Number formats of the writer ---------------------------------------------------

// I(w): right-aligned in at least w characters.
std::string IntW(int64_t value, int width);
// F(w,d): exactly d decimals ("." separator), right-aligned in at least w characters.
std::string FixW(double value, int width, int decimals);
// Q(w): the text quoted (QuoteStr), blank-padded on the left to w characters.
std::string QuotedW(std::string_view text, int width);

} // namespace qm::zem
