#include "core/codepage.h"

#include <array>
#include <fstream>
#include <vector>

namespace qm {

bool UseWindowsOem = true;

namespace {

// Windows-1251 0x80..0xFF as Unicode; 0xC0..0xFF are U+0410..U+044F.
constexpr char16_t kHigh1251[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

unsigned char MikToAnsiByte(unsigned char b) {
    if (b >= 0x80 && b <= 0xBF) return static_cast<unsigned char>(b + 0x40);
    if (b == 0xD5) return 0xB9;
    return b;
}

unsigned char AnsiToMikByte(unsigned char b) {
    if (b >= 0xC0) return static_cast<unsigned char>(b - 0x40);
    if (b == 0xB9) return 0xD5;
    return b;
}

template <unsigned char (*F)(unsigned char)> std::string MapBytes(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(F(static_cast<unsigned char>(c)));
    return out;
}

// Pairs of (upper, lower) bytes of Windows-1251 outside the two contiguous alphabets.
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> kCasePairs = {{{0x80, 0x90},
                                                                                 {0x81, 0x83},
                                                                                 {0x8A, 0x9A},
                                                                                 {0x8C, 0x9C},
                                                                                 {0x8D, 0x9D},
                                                                                 {0x8E, 0x9E},
                                                                                 {0x8F, 0x9F},
                                                                                 {0xA1, 0xA2},
                                                                                 {0xA3, 0xBC},
                                                                                 {0xA5, 0xB4},
                                                                                 {0xA8, 0xB8},
                                                                                 {0xAA, 0xBA},
                                                                                 {0xAF, 0xBF},
                                                                                 {0xB2, 0xB3},
                                                                                 {0xBD, 0xBE}}};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reverse of kHigh1251 for one code point; 0 when Windows-1251 has no byte for it.
unsigned char UnicodeTo1251(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(cp - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (kHigh1251[i] == cp && cp != 0xFFFD) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

} // namespace

void InitCodePages() {
    UseWindowsOem = true;
    UseWindowsOem = OemToAnsiStr("\xB1") == "\xF1";
}

std::string OemToAnsiStr(std::string_view text) {
    return MapBytes<MikToAnsiByte>(text);
}
std::string AnsiToOemStr(std::string_view text) {
    return MapBytes<AnsiToMikByte>(text);
}
void AnsiToOemInPlace(std::string& text) {
    for (char& c : text)
        c = static_cast<char>(AnsiToMikByte(static_cast<unsigned char>(c)));
}
std::string OemToCharStr(std::string_view text) {
    return MapBytes<MikToAnsiByte>(text);
}
std::string CharToOemStr(std::string_view text) {
    return MapBytes<AnsiToMikByte>(text);
}

std::string Dos866ToMik(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xE0 && b <= 0xEF) c = static_cast<char>(b - 0x30);
    }
    return out;
}

namespace {

// Scans bytes of one line of a text whose code page is being guessed: 1 on a byte that
// only Windows-1251 uses, else 0; notes the DOS ranges (0x80..0xBF, 0xE0..0xEF) seen.
int ScanBytes(std::string_view bytes, bool& seenLow, bool& seenHigh) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) continue;
        if (b <= 0xBF)
            seenLow = true;
        else if (b >= 0xE0 && b <= 0xEF)
            seenHigh = true;
        else if (b != 0xD5 && b != 0xFC)
            return 1;
    }
    return 0;
}

// Line by line: 1 as soon as a Windows-1251 byte turns up, 2 at the end of the first line
// by which bytes of both DOS ranges have been seen. Blocks may cut lines anywhere.
class CodePageGuess {
public:
    // The answer once the block decides it, else 0.
    int Feed(std::string_view block) {
        while (!block.empty()) {
            const size_t end = block.find('\n');
            if (ScanBytes(block.substr(0, end), seenLow_, seenHigh_)) return 1;
            if (end == std::string_view::npos) break;
            if (seenLow_ && seenHigh_) return 2;
            block.remove_prefix(end + 1);
        }
        return 0;
    }
    // The answer at the end of the text (its last line may lack a line end).
    int Finish() const { return seenLow_ && seenHigh_ ? 2 : 0; }

private:
    bool seenLow_ = false;
    bool seenHigh_ = false;
};

} // namespace

int DetectTextCodePageOf(std::string_view bytes) {
    CodePageGuess guess;
    if (const int answer = guess.Feed(bytes)) return answer;
    return guess.Finish();
}

int DetectTextCodePage(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return 0;
    // In blocks, so that a file without line ends is never held whole.
    CodePageGuess guess;
    std::vector<char> block(64 * 1024);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        if (const int answer = guess.Feed({block.data(), static_cast<size_t>(in.gcount())})) return answer;
    return guess.Finish();
}

char32_t Win1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kHigh1251[byte - 0x80];
}

namespace {

// The byte Windows-1251 leaves without a character: in a message it leads the UTF-8 bytes
// of a character the code page lacks (MessageName).
constexpr unsigned char kKeptEscape = 0x98;

// The UTF-8 character at utf8[i]: its code point and its length in bytes. A malformed one
// has length 0 and bad says how many bytes it spoils: 1 for a bad lead or continuation
// byte, the whole rest for one cut short, its length for an overlong form.
struct tutf8char {
    char32_t cp = 0;
    size_t len = 0;
    size_t bad = 0;
};

tutf8char DecodeUtf8(std::string_view utf8, size_t i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    tutf8char c;
    size_t len = 1;
    if (b < 0x80) {
        c.cp = b;
    } else if ((b & 0xE0) == 0xC0) {
        c.cp = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        c.cp = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        c.cp = b & 0x07;
        len = 4;
    } else {
        c.bad = 1;
        return c;
    }
    if (i + len > utf8.size()) {
        c.bad = utf8.size() - i;
        return c;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(utf8[i + k]);
        if ((cb & 0xC0) != 0x80) {
            c.bad = 1;
            return c;
        }
        c.cp = (c.cp << 6) | (cb & 0x3F);
    }
    // An overlong form (such as C0 80 for NUL) is no character.
    constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c.cp < kMinimum[len]) {
        c.bad = len;
        return c;
    }
    c.len = len;
    return c;
}

// keepOthers: a character Windows-1251 lacks is kept behind kKeptEscape instead of "?".
std::string FromUtf8(std::string_view utf8, bool keepOthers) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const tutf8char c = DecodeUtf8(utf8, i);
        if (c.len == 0) {
            out += '?';
            i += c.bad;
            continue;
        }
        const unsigned char mapped = UnicodeTo1251(c.cp);
        if (mapped != 0 || c.cp == 0) {
            out += static_cast<char>(mapped);
        } else if (keepOthers) {
            out += static_cast<char>(kKeptEscape);
            out.append(utf8.substr(i, c.len));
        } else {
            out += '?';
        }
        i += c.len;
    }
    return out;
}

} // namespace

std::string Win1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == kKeptEscape && i + 1 < text.size()) {
            const tutf8char kept = DecodeUtf8(text, i + 1);
            if (kept.len > 1) {
                out.append(text.substr(i + 1, kept.len));
                i += kept.len;
                continue;
            }
        }
        AppendUtf8(out, Win1251ToUnicode(b));
    }
    return out;
}

std::string Utf8ToWin1251(std::string_view utf8) {
    return FromUtf8(utf8, false);
}

std::string MessageName(std::string_view utf8) {
    return FromUtf8(utf8, true);
}

std::string MikToUtf8(std::string_view text) {
    return Win1251ToUtf8(OemToAnsiStr(text));
}
std::string Utf8ToMik(std::string_view utf8) {
    return AnsiToOemStr(Utf8ToWin1251(utf8));
}

unsigned char Win1251Upper(unsigned char b) {
    if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
    if (b >= 0xE0) return static_cast<unsigned char>(b - 32);
    for (const auto& [upper, lower] : kCasePairs)
        if (b == lower) return upper;
    return b;
}

unsigned char Win1251Lower(unsigned char b) {
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 32);
    if (b >= 0xC0 && b <= 0xDF) return static_cast<unsigned char>(b + 32);
    for (const auto& [upper, lower] : kCasePairs)
        if (b == upper) return lower;
    return b;
}

std::string AnsiUpperCase(std::string_view text) {
    return MapBytes<Win1251Upper>(text);
}
std::string AnsiLowerCase(std::string_view text) {
    return MapBytes<Win1251Lower>(text);
}

tutf8scan ScanUtf8(std::string_view bytes) {
    tutf8scan scan;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0x80)
            length = 0;
        if (length == 0 || length > bytes.size() - i) {
            scan.valid = false;
            return scan;
        }
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                scan.valid = false;
                return scan;
            }
        if (length > 1) scan.multiByte = true;
        if (length == 2 && (lead == 0xD0 || lead == 0xD1)) scan.cyrillic = true;
        i += length;
    }
    return scan;
}

} // namespace qm
