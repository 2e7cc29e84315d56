// Code pages of the engine's byte strings: Windows-1251 (tables, windows), the
// Bulgarian DOS page MIK (map documents, older files) and the Russian DOS page CP866
// (some exchange files), and the conversion of Windows-1251 to and from UTF-8 used
// at the user-interface boundary and for literals in our own source files.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Whether the OEM conversions use the platform's OEM page instead of the built-in MIK
// table. Linux has no OEM page; the platform conversion is the MIK table itself, so the
// start-up test below keeps it true. Decided once by InitCodePages().
extern bool UseWindowsOem;

// The start-up decision: converts the MIK letter 0xB1 and keeps the platform conversion
// when it yields the Windows-1251 letter "с" (0xF1).
void InitCodePages();

// MIK <-> Windows-1251 (0x80..0xBF <-> 0xC0..0xFF, 0xD5 <-> 0xB9 "№"); other bytes unchanged.
std::string OemToAnsiStr(std::string_view text);
std::string AnsiToOemStr(std::string_view text);
// AnsiToOemStr of the text, converted where it is.
void AnsiToOemInPlace(std::string& text);
// The platform conversions, whatever UseWindowsOem says (the MIK table here).
std::string OemToCharStr(std::string_view text);
std::string CharToOemStr(std::string_view text);

// CP866 -> MIK: bytes 0xE0..0xEF are lowered by 0x30; every other byte stays.
std::string Dos866ToMik(std::string_view text);

// Guess of a text file's code page: 1 Windows-1251, 2 CP866, 0 ASCII or MIK. The file
// is read line by line and reading stops after the line on which the answer became 1 (a
// byte in 0xC0..0xD4, 0xD6..0xDF, 0xF0..0xFB, 0xFD..0xFF) or 2 (bytes of both 0x80..0xBF
// and 0xE0..0xEF seen so far). A file that cannot be read gives 0.
int DetectTextCodePage(const std::string& fileName);
// The same guess over bytes in memory (lines end at '\n').
int DetectTextCodePageOf(std::string_view bytes);

// Windows-1251 bytes <-> UTF-8. A byte without a character (0x98) becomes U+FFFD, unless
// it leads a character of MessageName; a character Windows-1251 lacks becomes '?'.
std::string Win1251ToUtf8(std::string_view text);
std::string Utf8ToWin1251(std::string_view utf8);
// A name (a file's, UTF-8) inside a Windows-1251 message, so that the message shows it as
// the file dialog does: a character Windows-1251 lacks is kept as the byte 0x98, which has
// no character, followed by its UTF-8 bytes, and Win1251ToUtf8 gives it back. Only for
// texts that are shown; stored texts take Utf8ToWin1251.
std::string MessageName(std::string_view utf8);
// MIK bytes -> UTF-8 and back, through Windows-1251.
std::string MikToUtf8(std::string_view text);
std::string Utf8ToMik(std::string_view utf8);

// What a file's bytes are as UTF-8: whether every byte stands in a well-formed sequence,
// whether there is a sequence of more than one byte, and whether one is a Cyrillic letter
// (lead byte 0xD0 or 0xD1). Text in a single-byte code page with letters is never valid.
struct tutf8scan {
    bool valid = true;
    bool multiByte = false;
    bool cyrillic = false;
};
tutf8scan ScanUtf8(std::string_view bytes);

// A UTF-8 literal of our sources as Windows-1251 bytes: W1251("Да").
inline std::string W1251(std::string_view utf8) {
    return Utf8ToWin1251(utf8);
}

// The Unicode code point of one Windows-1251 byte (0xFFFD for the unused 0x98).
char32_t Win1251ToUnicode(unsigned char byte);

// Upper and lower case in Windows-1251: Latin and Cyrillic letters (including Ё/ё,
// Ў/ў, Ј/ј, Є/є, Ї/ї, Ґ/ґ and the Serbian and Macedonian letters); other bytes stay.
unsigned char Win1251Upper(unsigned char byte);
unsigned char Win1251Lower(unsigned char byte);
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

} // namespace qm
