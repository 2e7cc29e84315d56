// The bytes of a cadastral exchange file as lines, with the checks made before anything is
// read from them: the code page of the file and the frame of its blocks.
//
// Lines end at CR LF, LF or CR; a trailing Ctrl-Z ends the file. The frame check refuses a
// file without a HEADER block, a block that is never closed, a NUL byte and an overlong
// line, so that a damaged file is refused before any table of a land territory is touched.
//
// Messages are Windows-1251. Pure functions over memory.
#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The code page of a file's texts: the values of the reader's code-page flag.
enum tcadcodepage : int { CadCodeMik = 0, CadCode1251 = 1, CadCode866 = 2, CadCodeUtf8 = 3 };

// A valid multi-byte UTF-8 sequence (and no invalid one) makes the file UTF-8, as does a
// UTF-8 byte-order mark before a body that is valid UTF-8; otherwise the guess of
// DetectTextCodePageOf over the bytes after any mark.
int DetectCadCodePage(std::string_view bytes);

// A line of the file converted to the DOS (MIK) code page of the map texts.
std::string CadLineToMik(std::string_view line, int codePage);

// The longest line a reader takes (bytes).
inline constexpr size_t MaxCadLineLength = 65536;

// The lines of the file: views into the bytes, which must outlive them.
class tcadlines {
public:
    // Splits the bytes (without the UTF-8 byte-order mark and anything after a Ctrl-Z that
    // ends the file).
    explicit tcadlines(std::string_view bytes);
    size_t Count() const { return lines_.size(); }
    std::string_view At(size_t i) const { return lines_[i]; }

private:
    std::vector<std::string_view> lines_;
};

// The frame check of a whole file: a HEADER block closed by END_HEADER before the end of the
// file, every LAYER, CONTROL and TABLE block closed by its own end line before another block
// opens, no NUL byte, no line longer than MaxCadLineLength. The failure names the block and
// the line (1-based) in Bulgarian; a file that ends inside a block, also the line where it
// stops and the block's name (read in the file's code page).
Status CheckCadFrame(const tcadlines& lines, int codePage);

// The first blank-separated word of the text (after leading blanks and tabs), cut off; the
// rest keeps its leading blanks removed.
std::string CutCadWord(std::string& text);
// Leading blanks and tabs removed.
std::string_view TrimCadLeft(std::string_view text);

} // namespace qm
