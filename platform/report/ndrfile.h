// The report snapshot file ".ndr": the pages of a report as they were made, so that the
// preview can show and print them again later. Our own format, little-endian throughout:
//
//   magic      6 bytes  "QMNDR" 0x1A
//   version    u16      1
//   width      f64      page width in centimetres   (0 < w <= 1000)
//   height     f64      page height in centimetres  (0 < h <= 1000)
//   title      str      the report's name
//   pages      u32      number of pages
//   per page:  items u32, then per item:
//     kind u8 (1 text, 2 line, 3 box, 4 bitmap), x y x2 y2 f64 (cm, |v| <= 1000),
//     just u8 (0 left, 1 centre, 2 right), shade u8 (0..100), border u8 (0, 1), pen f64,
//     font name str, font size f64 (0 < s <= 500), style u8 (bit 0 bold, bit 1 italic),
//     text str (Windows-1251 text with the page macros \x01P, \x01C; PNG bytes of a bitmap)
//   str = u32 length, then the bytes (at most 16 MiB)
//
// Nothing may follow the last page. A reader takes the bytes as they are and checks every
// count and length against what is left before it makes anything; a damaged file is
// refused whole with a message naming the file and the page.
#pragma once

#include "platform/report/pagestream.h"

#include "core/result.h"

#include <string>
#include <string_view>

namespace qm {

// The bytes of a snapshot of the pages.
std::string NdrBytes(const tpagestream& pages);
// The pages of snapshot bytes; fileName names the file in the message.
Result<tpagestream> ReadNdrBytes(std::string_view bytes, std::string_view fileName);

// Writes the snapshot through a temporary file renamed into place; on failure nothing is
// left and the old file stays.
Status WriteNdrFile(const tpagestream& pages, const std::string& path);
Result<tpagestream> ReadNdrFile(const std::string& path);

// Writes bytes to the path through a temporary file in the same folder (shared by the
// report outputs): a missing or read-only folder is a message, nothing written.
Status WriteReportFile(const std::string& path, std::string_view bytes);

} // namespace qm
