// The pre-scan of a ZEM import: what the import needs to know before it makes a folder or
// touches a table. It reads the header (the date of the project, the version, whether the
// header ends, a reference point a map cannot keep) and the enterprise code of the first
// PODOTDELI row that has one, and skips every other block without looking into it, noting
// only whether it ends; and whether the file is empty or holds bytes no text file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::zem {

struct tzemprescan {
    std::string Date; // the header's PLANDATE, else its DATE (rest of the line, DOS)
    std::string Code; // the first DL of two characters in PODOTDELI (DOS, unquoted, trimmed)
    bool HasHeader = false;
    bool HeaderEnded = false; // every header block reached its END_HEADER
    bool VersionRefused = false;
    std::string Version; // the refused VERSION value
    // The first REFERENCE line whose point a map cannot keep (0: none) and its rest (DOS).
    int32_t ReferenceLine = 0;
    std::string Reference;
    // What tells a damaged, cut or empty file from one that only lacks its code.
    bool Empty = true;  // nothing but blanks and line ends
    int32_t Blocks = 0; // blocks begun: HEADER, LAYER, CONTROL, TABLE
    bool HasPodotdeli = false;
    int32_t BinaryLine = 0; // the first line with a byte no text holds (NUL, control bytes); 0 none
    // A block the file ends inside, before its END line: the block's first line (DOS) and
    // its number; 0 none.
    std::string OpenBlock;
    int32_t OpenBlockLine = 0;
};

tzemprescan ZemPrescan(std::string_view bytes);

// Why a file gives no enterprise code, naming it (shownName, Windows-1251): empty, not a ZEM
// file, cut off inside a block, damaged, without a PODOTDELI table; else the plain
// "Липсва код на ДГС". Windows-1251.
std::string ZemMissingCodeText(const tzemprescan& scan, std::string_view shownName);

// The message of a REFERENCE line that is refused (Windows-1251); the rest as read (DOS).
std::string ZemReferenceRefused(int32_t line, std::string_view rest);

// The project year of a date text: the text after its second ".", first four characters.
std::string ZemProjectYear(std::string_view date);

} // namespace qm::zem
