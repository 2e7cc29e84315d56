// What the map window does around its imports: the text imports of points, inventory,
// land territories and areas, adding another map file to the current document, and the
// cadastral maps imported from ZEM and ".CAD" files or attached from ".a" files. Each reader
// runs in a progress window "Четене на " + the file's name, which closes, and the window
// repaints, however the reader ends.
#pragma once

#include <QString>

#include <string>

namespace qm {

class TMapWindow;

enum ttextimport : int32_t {
    tiPoints = 0, // "Точки (*.txt)"
    tiForest = 1, // "Лесоустройство"
    tiZemli = 2,  // "Землища"
    tiAreas = 3,  // the area file
};

// Formreadtxt, Formreadleso, Formreadzemls, Formreadar. The reader's failure is shown. A
// file with lines that do not fit its format asks first, naming them, whether to read the
// others without them ("Не" the default); one with no line that fits is refused.
void ReadTextImport(TMapWindow& window, ttextimport kind, const std::string& file);
// AddMapFile: merges the file into the current document at its reference point, zooms to
// the document; a file of another folder resets the saved views.
void AddMapFile(TMapWindow& window, const std::string& file);
// The cadastral import of the caption ("*.a", "ZEM кадастър", "CAD кадастър") of one file
// into a cadastral map attached to the current document; target: where the imported map is
// saved. A reading that replaces a territory's data takes the territory's earlier maps off
// every window's documents. False when nothing was attached.
bool ImportCadastre(TMapWindow& window, const QString& caption, const std::string& file, const std::string& target);
// Whether the open map of that name is attached to the window's current document and, in
// every window that holds it, is a cadastral map attached to a forest map that shows a
// territory the exchange file names (".CAD", or the cadastre of a ZEM file with zem): the
// map that reading the file again into the current document replaces or merges, rather than
// a map in the way of the import.
bool ReadAgainIntoItsMap(TMapWindow& window, const std::string& map, const std::string& file, bool zem);

} // namespace qm
