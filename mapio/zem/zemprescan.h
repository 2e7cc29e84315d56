// The pre-scan of a ZEM import: what the import needs to know before it makes a folder or
// touches a table. It reads the header (the date of the project, the version, whether the
// header ends, a reference point a map cannot keep) and the enterprise code of the first
// PODOTDELI row that has one, and skips every other block without looking into it, noting
// only its table name and whether it ends; and whether the file is empty or holds bytes no
// text file holds, and the last line that holds text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::zem {

struct tzemprescan {
    std::string Date; // the header's PLANDATE, else its DATE (rest of the line, DOS)
    std::string Code; // the first DL of two characters in PODOTDELI (DOS, unquoted, trimmed)
    bool HasHeader = false;
    bool HeaderEnded = false; // every header block reached its END_HEADER
    bool VersionRefused = false;
    std::string Version;      // the refused VERSION value
    std::string KnownVersion; // the last VERSION value read, "2.10" or "2.11"; empty: none
    // The first REFERENCE line whose point a map cannot keep (0: none) and its rest (DOS).
    int32_t ReferenceLine = 0;
    std::string Reference;
    // What tells a damaged, cut or empty file from one that only lacks its code.
    bool Empty = true;  // nothing but blanks and line ends
    int32_t Blocks = 0; // blocks begun: HEADER, LAYER, CONTROL, TABLE
    bool HasPodotdeli = false;
    bool HasForestLayer = false; // a LAYER LESO block
    int32_t BinaryLine = 0;      // the first line with a byte no text holds (NUL, control bytes); 0 none
    // A block the file ends inside, before its END line: the block's first line (DOS) and
    // its number; 0 none.
    std::string OpenBlock;
    int32_t OpenBlockLine = 0;
    int32_t LastLine = 0;            // the last line that holds text (not only blanks); 0 none
    std::vector<std::string> Tables; // the names of the TABLE blocks, in file order (DOS)
};

tzemprescan ZemPrescan(std::string_view bytes);

// Why a file gives no enterprise code, naming it (shownName, Windows-1251): empty, not a ZEM
// file, cut off inside a block, damaged, without a PODOTDELI table; else the plain
// "Липсва код на ДГС". Windows-1251.
std::string ZemMissingCodeText(const tzemprescan& scan, std::string_view shownName);

// The file ends inside a block (OpenBlockLine != 0), naming the file (shownName,
// Windows-1251), the line where it stops, the block and the line that began it.
// Windows-1251.
std::string ZemCutText(const tzemprescan& scan, std::string_view shownName);

// The tables a forest map of version 2.10 or 2.11 carries besides PODOTDELI that this file
// lacks, in the order they are written; none for a file without a version or without a
// LESO layer (tables alone, or the cadastre of a territory).
std::vector<std::string> ZemMissingTables(const tzemprescan& scan);

// The question before a file without those tables is read: it may have been cut off after
// its last block, which a file of fewer tables cannot be told from. shownName is short (the
// choice dialog is as wide as its question). Windows-1251.
std::string ZemMissingTablesQuestion(const tzemprescan& scan, std::string_view shownName,
                                     const std::vector<std::string>& missing);

// The message of a REFERENCE line that is refused (Windows-1251); the rest as read (DOS).
std::string ZemReferenceRefused(int32_t line, std::string_view rest);

// Whether the bytes are UTF-8 text with Cyrillic letters (two-byte sequences led by 0xD0 or
// 0xD1) rather than the MIK code page of the format: every multi-byte sequence is well
// formed and at least one is a Cyrillic letter. MIK text with letters is never valid UTF-8
// (its letters 0x80..0xBF cannot follow an ASCII byte), so such a file was converted.
bool ZemLooksUtf8(std::string_view bytes);

// The project year of a date text: the text after its second ".", first four characters.
std::string ZemProjectYear(std::string_view date);

} // namespace qm::zem
