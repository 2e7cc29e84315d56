// The pre-scan of a ZEM import: what the import needs to know before it makes a folder or
// touches a table. It reads the header (the date of the project, the version, whether the
// header ends) and the enterprise code of the first PODOTDELI row that has one, and skips
// every other block without looking into it.
#pragma once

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
};

tzemprescan ZemPrescan(std::string_view bytes);

// The project year of a date text: the text after its second ".", first four characters.
std::string ZemProjectYear(std::string_view date);

} // namespace qm::zem
