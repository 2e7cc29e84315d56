/*
 * Turns the raw bytes of an exchange file into line views and decides whether the file may be read
 * at all. Code-page detection and line splitting each work on the same bytes after dropping a
 * byte-order mark. The frame check then walks the finished lines, using the code page just to name
 * a block in a message. Nothing here keeps state between calls. Keywords are cut with the same
 * word cutter the table readers use, so the check and the reading agree on a line's first word.
 */
#include "cadastre/cadfile/cadsource.h"

#include "core/codepage.h"
#include "core/textbytes.h"

#include <array>

namespace qm {

namespace {

// Whether the bytes hold a valid multi-byte UTF-8 sequence and no invalid one.
bool LooksUtf8(std::string_view bytes) {
    // Plain ASCII is valid UTF-8 too, so validity alone proves nothing; without a multi-byte
    // sequence the choice is left to the letter statistics or the mark.
    const tutf8scan scan = ScanUtf8(bytes);
    return scan.valid && scan.multiByte;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string UpperAscii(std::string_view word) {
    std::string out(word);
    // Only a to z change, so bytes of Cyrillic letters pass untouched in each code page and
    // keywords can be compared before any conversion.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LineNo(size_t i) {
    return std::to_string(i + 1);
}

// A block as its opening line names it: the keyword and the name after it (Windows-1251).
std::string BlockName(std::string_view line, int codePage) {
    std::string rest(TrimCadLeft(line));
    const std::string keyword = UpperAscii(CutCadWord(rest));
    const std::string name = CutCadWord(rest).substr(0, 40);
    return name.empty() ? keyword : keyword + " " + OemToAnsiStr(CadLineToMik(name, codePage));
}

} // namespace

int DetectCadCodePage(std::string_view bytes) {
    // An editor may put the mark before a file it did not convert: only a body that is
    // UTF-8 is read as UTF-8, other bodies by their own letters.
    const std::string_view body = WithoutByteOrderMark(bytes);
    // A body shorter than the input means a mark was removed. With a mark even a pure ASCII body
    // counts as UTF-8; without one it goes on to the detector.
    if (LooksUtf8(body) || (body.size() < bytes.size() && ScanUtf8(body).valid)) return CadCodeUtf8;
    return DetectTextCodePageOf(body);
}

std::string CadLineToMik(std::string_view line, int codePage) {
    switch (codePage) {
    case CadCode1251:
        return AnsiToOemStr(line);
    case CadCode866:
        return Dos866ToMik(line);
    case CadCodeUtf8:
        return AnsiToOemStr(Utf8ToWin1251(line));
    default:
        return std::string(line);
    }
}

tcadlines::tcadlines(std::string_view bytes) {
    bytes = WithoutEndOfFileMark(WithoutByteOrderMark(bytes));
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines_.push_back(bytes.substr(start, i - start));
        // CR LF is one line end. Without the skip "A\r\nB" would give a blank line between A and
        // B, and the line numbers in messages would drift from those of an editor.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines_.push_back(bytes.substr(start));
}

std::string_view TrimCadLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string CutCadWord(std::string& text) {
    const std::string_view t = TrimCadLeft(text);
    size_t end = 0;
    while (end < t.size() && !IsBlank(t[end]))
        ++end;
    std::string word(t.substr(0, end));
    // t is a view into text, so both the word and the rest are copied before text is overwritten.
    // From "  layer  X 1" the word is "layer" and "X 1" remains.
    text = std::string(TrimCadLeft(t.substr(end)));
    return word;
}

Status CheckCadFrame(const tcadlines& lines, int codePage) {
    static const std::array<std::pair<std::string_view, std::string_view>, 4> kBlocks = {{
        {"HEADER", "END_HEADER"},
        {"LAYER", "END_LAYER"},
        {"CONTROL", "END_CONTROL"},
        {"TABLE", "END_TABLE"},
    }};
    const auto damaged = [](const std::string& what) {
        return Status(1, W1251("Файлът е повреден: ") + what + W1251(". Нищо не е прочетено."));
    };
    bool header = false;
    int open = -1; // the block being read
    size_t openedAt = 0;
    for (size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.At(i);
        if (line.size() > MaxCadLineLength) return damaged(W1251("ред ") + LineNo(i) + W1251(" е твърде дълъг"));
        if (line.find('\0') != std::string_view::npos)
            return damaged(W1251("ред ") + LineNo(i) + W1251(" съдържа нулев байт"));
        std::string rest(TrimCadLeft(line));
        const std::string word = UpperAscii(CutCadWord(rest));
        if (word.empty()) continue;
        if (open >= 0) {
            // Inside a block just its own end word closes it; data lines and foreign end words are
            // passed over.
            if (word == kBlocks[size_t(open)].second) {
                open = -1;
                continue;
            }
            for (size_t b = 0; b < kBlocks.size(); ++b)
                if (word == kBlocks[b].first)
                    return damaged(W1251("блок ") + std::string(kBlocks[size_t(open)].first) + W1251(" от ред ") +
                                   LineNo(openedAt) + W1251(" не е затворен преди ред ") + LineNo(i));
            continue;
        }
        for (size_t b = 0; b < kBlocks.size(); ++b)
            if (word == kBlocks[b].first) {
                open = static_cast<int>(b);
                openedAt = i;
                // Set at the opening line; that the block was also closed follows from the test of
                // open after the loop.
                if (b == 0) header = true;
            }
    }
    if (open >= 0) {
        // A file cut off: where it stops, and the block it stops in.
        size_t last = lines.Count();
        // Trailing blank lines do not count as content. With the block opened at index 4 and 7
        // lines, the last two blank, last goes from 7 to 5, the opening line's own number, and
        // cannot go lower.
        while (last > openedAt + 1 && TrimCadLeft(lines.At(last - 1)).empty())
            --last;
        return Status(1, W1251("Файлът е прекъснат на ред ") + std::to_string(last) + W1251(": блокът ") +
                             BlockName(lines.At(openedAt), codePage) + W1251(" от ред ") + LineNo(openedAt) +
                             W1251(" няма край. Нищо не е прочетено."));
    }
    if (!header) return damaged(W1251("липсва блок HEADER"));
    return {};
}

} // namespace qm
