// World files beside raster images (".tfw", ".jpw", ".bmw", ".pgw") and the map-sheet names that place
// a raster by its file name. Rectangles here are absolute metres (not document offsets), with
// Top the southern and Bottom the northern edge.
#pragma once

#include "core/geometry.h"
#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The image's rectangle from a world file's text: line 1 the pixel width A, line 4 the pixel
// height E, lines 5 and 6 C and F, taken as the outer corner of the top-left pixel (not its
// centre); rotation terms ignored. Refused, with a message, when a line is missing or not a
// number or A or E is 0.
Result<tdoublerect> ParseWorldFile(std::string_view text, int32_t width, int32_t height);
// From the file: none when the file does not exist; a refusal names the file.
std::optional<Result<tdoublerect>> ReadWorldFile(const std::string& path, int32_t width, int32_t height);
// The six lines of the world file of an image of that size covering rect.
std::string WorldFileText(const tdoublerect& rect, int32_t width, int32_t height);

// The 4 km sheet of a file name such as "A1-1.tif" or "f9-225.jpg" (letter A..F, digit 1..9,
// hyphen, sheet number): absolute UTM zone 35 metres. None for any other name.
std::optional<tdoublerect> SheetNameBounds(std::string_view fileName);

} // namespace qm
