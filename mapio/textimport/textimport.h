// The four text imports of a forest map: sub-compartment inventory lines into the tables of
// its forest enterprise, land territories into the territory table, numbered survey points
// into its point store, and the areas of the ".Ar" file beside the map. A missing file (or,
// for the table imports, a map without enterprise code) does nothing. A UTF-8 byte-order
// mark before the first line is no part of it, nor a DOS end-of-file byte after the last;
// an inventory or area file converted to UTF-8 (Cyrillic letters) is refused, the letters
// of those formats being single bytes. Every line is checked against its format before
// anything is read (textcheck.h), the inventory and area lines also against the project (a
// forest unit or territory it lacks, a value wider than its table's column), the territory
// lines against the territory table (a number wider than its column): a file with no line
// that fits is refused with a message naming it and its first lines; one with lines that do
// not fit asks goOn once, and reads the others without them only on its "yes" (none: reads
// nothing, and the result is ok). A table the import writes that cannot be written
// (read-only) fails it before its first row, naming the table. The inventory, territory and
// area imports keep their tables until their last row (keptimport.h): a row that still
// cannot be written fails the import, naming its line, and the tables go back as they
// were. A survey point the map file could not hold (a coordinate that lies far out) is not
// read: the others are, and the result names its line. An area file none of whose lines
// names a stand of the map reads nothing and says so; one with some reads them and names
// the others.
#pragma once

#include "core/result.h"
#include "geo/pairsystem.h"
#include "mapio/textimport/textcheck.h"

#include <string>
#include <string_view>

namespace qm {

class tafile;
class tfeedback;

// gauge (or none): the caller's progress bar, set to the number of lines and advanced
// before each line. A file that cannot be read fails with its message.
Status ImportPodTxt(tafile& document, const std::string& fileName, tfeedback* gauge, const tbadlinesask& goOn = {});
Status ImportZemlTxt(tafile& document, const std::string& fileName, tfeedback* gauge, const tbadlinesask& goOn = {});
// Survey points are taken as offsets from the reference point until the first point that is
// absolute (ReadPair: in the map's coordinate system, or in another one the map's content
// tells, which every point from there on is converted from); from there the reference point
// is subtracted from every point (a map without one gets the first absolute point cut to
// whole 100 000 m). Where the map cannot tell the system, ask settles it (SettlePair; none:
// nothing is read). A file whose first absolute point is of a system that cannot be
// converted into the map's, or that would land far from the map, is refused whole with a
// message naming that system. taken (or none) gets what was done, for the user
// (Windows-1251; empty when no point was read).
Status ImportPointsTxt(tafile& document, const std::string& fileName, tfeedback* gauge, std::string* taken = nullptr,
                       const tpairask& ask = {}, const tbadlinesask& goOn = {});
// The ".Ar" file of the map file; switches the setting PlotLeso off afterwards, also when
// reading fails.
Status ReadAreaFile(tafile& document, const std::string& mapFileName, const tbadlinesask& goOn = {});

// The same from the bytes of a file; file: its name for the messages (Windows-1251).
Status ImportPodText(tafile& document, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn = {},
                     std::string_view file = {});
Status ImportZemlText(tafile& document, std::string_view bytes, tfeedback* gauge, const tbadlinesask& goOn = {},
                      std::string_view file = {});
Status ImportPointsText(tafile& document, std::string_view bytes, tfeedback* gauge, std::string* taken = nullptr,
                        const tpairask& ask = {}, const tbadlinesask& goOn = {}, std::string_view file = {});
Status ReadAreaText(tafile& document, std::string_view bytes, const tbadlinesask& goOn = {},
                    std::string_view file = {});

} // namespace qm
