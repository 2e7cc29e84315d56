// The stored polynomial conversion records and the text file they are read from
// ("coordtrans.txt" in the program folder).
//
// Layout of the file (ASCII; numbers use '.' as the decimal separator and may have an exponent):
//
//   # a comment runs from '#' to the end of the line; blank lines are ignored
//   record <source> <target>        starts a record; system numbers as stored in documents
//   terms <3|6|10|15>               number of polynomial terms (default 15)
//   source_origin <northing> <easting>    subtracted from the input (default 0 0)
//   target_origin <northing> <easting>    added to the output (default 0 0)
//   window_min <srcN> <srcE> <tgtN> <tgtE>  smallest valid coordinates (default 0 0 0 0)
//   window_max <srcN> <srcE> <tgtN> <tgtE>  largest valid coordinates (default 10000000 x4)
//   forward_northing <c0> ... <c(terms-1)>  exactly `terms` coefficients each, required
//   forward_easting  <d0> ...
//   inverse_northing <c0> ...
//   inverse_easting  <d0> ...
//   end                             closes the record
//
// The terms are 1, u, v, u2, v2, uv, u3, v3, u2v, uv2, u4, v4, u3v, uv3, u2v2 with u = (northing
// - source origin northing) / 100 000 and v likewise of the easting; a result is the target
// origin plus 100 000 times the sum. Only the forward direction of a pair is stored (source below
// target); the reverse record is made from it. A record with any fault is left out whole and
// reported with the file name and line; the other records are used.
#pragma once

#include "geo/coordtrans.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct StoredCoordRecord {
    int source = CoordSysUndefined;
    int target = CoordSysUndefined;
    int terms = tcoordtrans::MaxTerms;
    long double x0 = 0, y0 = 0;
    long double X0 = 0, Y0 = 0;
    std::array<long double, 4> windowMin{0, 0, 0, 0};
    std::array<long double, 4> windowMax{1e7L, 1e7L, 1e7L, 1e7L};
    tcoordtrans::Coefficients forwardNorthing{};
    tcoordtrans::Coefficients forwardEasting{};
    tcoordtrans::Coefficients inverseNorthing{};
    tcoordtrans::Coefficients inverseEasting{};
};

// The pairs that have a stored record: every 1970 zone to each later 1970 zone and to the 1950,
// 1930 and UTM zones, 1950 zone 8 to UTM 34, UTM 34 to Sofia, and the shift 1950 zone 8 to Sofia.
bool IsStoredCoordPair(int source, int target);

struct CoordTransData {
    std::vector<StoredCoordRecord> records;
    std::vector<std::string> problems; // Windows-1251, one line each, naming file and line
};

// Reads the records from the text of a file; fileName only names it in messages.
CoordTransData ParseCoordTransData(std::string_view text, const std::string& fileName);
// Reads the file; a missing, unreadable or oversized file is one problem and no records.
CoordTransData ReadCoordTransData(const std::filesystem::path& file);

} // namespace qm
