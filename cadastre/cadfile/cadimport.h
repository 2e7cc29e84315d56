// The entries of the cadastral exchange import: a ".CAD" file opened by its extension
// becomes a saved ".a" beside it (tafilec::ImportCad), and the map window's command reads a
// ".CAD" file into a new cadastral map of a forest map (ImportCadCadastre).
//
// Messages are Windows-1251; paths UTF-8. Main thread only.
#pragma once

#include "core/result.h"
#include "map/cadastre/afilec.h"

#include <string>
#include <vector>

namespace qm {

class tcadtablesbefore;
class tfeedback;

// What a reading into a new cadastral map found that its caller goes on with.
struct tcadreading {
    // The file's rows were added to a territory's data rather than replacing it.
    bool Merged = false;
    // The coordinate system the file's COORDTYPE names, as it names it (Windows-1251), when
    // the program knows no system by that name; empty otherwise.
    std::string UnknownSystem;
};

// Installs the ".CAD" entries of tafilec (CadFileLinks().ImportCad) and registers the
// settings object "CAD". Called once at start-up.
void InstallCadImport();

// The land territories (EKATTE codes, five digits) an exchange file names, as a reading of it
// would take them: ".CAD", or the cadastre of a ZEM file with zem. None when the file cannot be
// read. Nothing is shown, nothing read into a map.
std::vector<std::string> ExchangeFileTerritories(const std::string& fileName, bool zem);

// tafilec::ImportCad: reads the file into the document; unless silent, the document is named
// after the file with ".a" and saved there once the reading succeeded. A missing or damaged
// file fails with its message and leaves the document and its tables untouched; a reading
// or a save that fails leaves the territory's tables as they were before.
Result<tcadfilereport> ImportCadFile(tafilec& doc, const std::string& fileName, tfeedback* progress, bool silent,
                                     int option);

// The map window's reading of a ".CAD" file into a new cadastral map: the map is named
// folder of target + bare name of the file + ".a"; a file lying elsewhere is copied into that
// folder first (through a temporary file, never onto itself) and the copy is read. The map
// keeps the file's reference point (or, when that lies more than 8 km from the data, the
// whole kilometre nearest its first position), so that its singles keep the file's
// coordinates to the millimetre; attached to a forest map it is read onto that map's
// reference point to be drawn (tafilecs). Areas of its contours are computed from the
// coordinates as read. The protocol is written but not opened. True when the file was read to its end; a reading that
// fails or is stopped leaves the territory's tables as they were. With `before`, the tables as they were stay there for
// the caller, who keeps or restores them once its map is saved or not. With `reading`, what the reading found (whether
// the file's rows were added to a territory's data, a coordinate system the program does not know).
bool ImportCadCadastre(tafilec& doc, const std::string& fileName, const std::string& targetPath, tfeedback* progress,
                       tcadtablesbefore* before = nullptr, tcadreading* reading = nullptr);

} // namespace qm
