// The pre-scan of a ZEM import: what the import needs to know before it makes a folder or
// touches a table. It reads the header (the date of the project, the version, whether the
// header ends, a reference point a map cannot keep) and the enterprise code of the first
// PODOTDELI row that has one, and skips every other block without looking into it.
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
};

tzemprescan ZemPrescan(std::string_view bytes);

// The message of a REFERENCE line that is refused (Windows-1251); the rest as read (DOS).
std::string ZemReferenceRefused(int32_t line, std::string_view rest);

// The project year of a date text: the text after its second ".", first four characters.
std::string ZemProjectYear(std::string_view date);

} // namespace qm::zem
