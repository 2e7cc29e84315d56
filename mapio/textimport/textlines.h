// What the text imports share of reading their files: the lines of a file without the
// UTF-8 byte-order mark an editor may put before the first one (it would become part of the
// first line's first field: a compartment "п»ї5" in the tables, a first area line that names
// no stand) and without the DOS end-of-file byte an older program puts after the last one
// (a last line no editor shows, that fits no format), the refusal of a file converted to
// UTF-8 where the format's letters are single bytes, and the comma-separated fields of a
// line cut off the front one after the other.
#pragma once

#include "core/result.h"
#include "core/textbytes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The lines of the bytes (WithoutByteOrderMark, WithoutEndOfFileMark), without their ends:
// a line ends at LF, a CR before it is dropped; a last line without its end counts, an end
// at the very end starts no empty line.
std::vector<std::string> TextLines(std::string_view bytes);

// Fails when the bytes are UTF-8 text with Cyrillic letters: read byte by byte in the
// format's code page (MIK) every letter would be two others, and the keys and texts written
// with them would match nothing. file: its name for the message (Windows-1251), or empty.
Status RefuseUtf8(std::string_view bytes, std::string_view file);

// The text without blanks and tabs around it.
std::string TrimBlanks(std::string_view s);

// Fields cut off the front of a line, one after the other. The first number field that is
// no number as a whole (read as far as it goes it would be a value the line never held),
// and the first negative area, are remembered with the field's number.
class tfields {
public:
    explicit tfields(std::string line) : rest_(std::move(line)) {}
    std::string Text();
    std::string Text(size_t width) { return Text().substr(0, width); }
    int32_t Int();
    double Real();
    double Area();
    void Skip() { (void)Text(); }
    // Why the fields cut so far do not fit; empty when they do.
    const std::string& Why() const { return why_; }

private:
    void Bad(const std::string& what);

    std::string rest_;
    int field_ = 0;
    std::string why_;
};

} // namespace qm
