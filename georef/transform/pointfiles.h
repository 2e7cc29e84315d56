// GPS and instrument point files: the readers that fill a point list's grid and the writers
// that write its new columns (georef/transform/pointgrid.h). Files are Windows-1251 text;
// lines end with CR LF on writing, CR LF or LF on reading. Numbers have '.' as separator.
//
// Readers read back what the writers write. Tab- and comma-separated files keep empty
// fields in their place; blank-separated parts may be repeated blanks. The lines before a
// file's first point are its header; a later line that holds no point is not read and is
// named in the reader's report. A reader that fails, or finds no point, leaves the list as
// it was. A writer builds the whole file and saves it in one go; rows it cannot convert are
// left out and named in the report's messages.
#pragma once

#include "core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tpointlist;

// The reader of each entry of the open dialog's filter list (1-based index, as the dialog
// numbers them): 1, 2, 3 and 7 the point table, 4 the GPS text export, 5 Waypoint+, 6 Leica,
// 8 BOIF.
enum tpointreader : int { prTable = 0, prGarmin = 1, prWaypointPlus = 2, prLeica = 3, prBoif = 4 };
tpointreader ReaderOfFilter(int filterIndex);
// "N X Y (*.txt)|*.txt|KPT (*.kpt)|*.kpt|...": the filter lists of the two file dialogs.
std::string PointOpenFilter();
std::string PointSaveFilter();

// Reads the bytes as the reader's format into the list; fileName is recorded as the list's
// point file and shown in its label. The value names the lines that were not read (empty
// when every line was). Failure: the message and nothing changed.
Result<std::string> ReadPointText(tpointlist& list, tpointreader reader, std::string_view bytes,
                                  const std::string& fileName);
// The same from the file.
Result<std::string> ReadPointFile(tpointlist& list, tpointreader reader, const std::string& fileName);

// The writers.
enum tpointwriter : int { pwTable = 0, pwWaypointPlus = 1, pwLeica = 2, pwBoif = 3, pwWpt = 4 };

struct tpointwrite {
    std::string bytes;                 // the file's contents
    std::vector<std::string> messages; // one per row left out: the reason and the row number in 5
};

// The file of the writer. savefile takes the extension (".TXT", ".GEO" or ".KPT", any
// case). Empty point numbers become the row number in the grid as well. Refusals
// ("Липсват точки", "Грешна координатна система") fail.
Result<tpointwrite> WritePointText(tpointlist& list, tpointwriter writer, std::string_view extension = ".TXT");

// The save dialog's choice: the name gets the extension of the filter (1-based), then the
// writer is chosen (".WPT" any case: the PCX5 writer; 5 Waypoint+, 6 Leica, 7 BOIF; else the
// table with the upper-case extension), the file written and recorded as the point file.
// The messages of rows left out are returned.
Result<std::vector<std::string>> SavePointFile(tpointlist& list, std::string fileName, int filterIndex);

} // namespace qm
