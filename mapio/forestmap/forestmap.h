// The forest map file: the line-oriented text file (".A") in which a forest map document
// (`tafile`) is kept. The writer always writes version V5.60; the reader takes every
// version from V1.00 to V5.60 and refuses newer ones.
//
// Reading works in two steps: the whole file is parsed and checked into a scratch form
// first, and only a file that parsed completely is put into the document. A damaged file
// (a number that is none, an impossible type or count, a section cut off by the end of the
// file) is refused with a message naming the file and the line, and the document is left
// as it was, also when merging.
//
// Saving writes the bytes to a temporary file in the target's folder, checks every write
// and the close, keeps the previous file as ".BAK" and renames the new one into place;
// on failure the old file and the document's saved state stay as they were.
//
// Texts of the file are MIK bytes; messages and warnings are Windows-1251. File names
// are paths in UTF-8. Main thread only.
#pragma once

#include "core/replacefile.h"
#include "core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class tfeedback;

// The version this program writes.
inline constexpr std::string_view ForestMapVersion = "V5.60";

// What a read or a save that succeeded reports. A failure is the status of the Result:
// its message names the file (and the line), Windows-1251.
struct tmapfilereport {
    std::vector<std::string> Warnings; // what was left out or changed, one text each
};

// The failure code of a file that does not exist; it has no message. Other failures have
// code 1.
inline constexpr int MapFileMissing = 2;

struct tmapreadoptions {
    std::string FileName; // for messages and, when the file names none, the enterprise code
    bool Merge = false;   // add to the document's content instead of filling an empty one
    bool ReferenceGiven = false;
    double RefX = 0, RefY = 0;  // the reference point to read into, when given
    tfeedback* Gauge = nullptr; // progress 0..100; may be null
    // The bytes' line count when their reader counted them as it read them (the gauge's
    // range); -1: the parse counts them when there is a gauge.
    int64_t Lines = -1;
    // Whether the document's forest-enterprise data set opens the project's tables beside
    // the document's map file (LoadForestMap does); otherwise it only takes the code, so
    // that bytes read from memory make no files.
    bool OpenTables = false;
};

// --- What the file holds ---------------------------------------------------------------
//
// The reader refuses a reference point or a position beyond these (a position is kept as
// singles relative to the reference point), and a save refuses a document whose reference
// point lies beyond: whatever puts positions into a document checks them here first, so
// that a map saved always opens again.
bool MapFileHoldsReference(double x, double y);
bool MapFileHoldsOffset(double x, double y);

// --- Bytes ---------------------------------------------------------------------------

// The file of the document, dated Engine().Today(). Numbers every line written 1, 2, ...
// (tline::Number; lines not written get 0). Elements the format cannot hold unambiguously
// are left out or mended and each is named in warnings (see the .cpp).
[[nodiscard]] std::string WriteForestMap(tafile& doc, std::vector<std::string>* warnings = nullptr);
// The same bytes handed to sink in pieces, in order, as they are made.
void WriteForestMap(tafile& doc, std::vector<std::string>* warnings, const tbytesink& sink);

// Reads the bytes into the document. On failure nothing of the file is put into the
// document, except that a plain read of a newer version still takes the file name.
[[nodiscard]] Result<tmapfilereport> ReadForestMap(tafile& doc, std::string_view bytes, const tmapreadoptions& options);

// --- Files ---------------------------------------------------------------------------

// Saves the document under the name (see above). On success the document is saved and
// named after the file, its areas are recomputed and its settings file beside it is written
// (tafile::SaveSettings; a failure to write it is a warning); the ".BAK" beside it holds
// the previous file when there was one. A reference point the file cannot hold, and a folder
// whose project another program holds (kDbfErrFolderHeld), are refused before anything is
// written.
[[nodiscard]] Result<tmapfilereport> SaveToFile(tafile& doc, const std::string& fileName);
// The refusal SaveToFile gives a map file in a folder whose project another program holds,
// asked before anything else (an overwrite question, a choice of name); ok otherwise.
[[nodiscard]] Status MapFolderFree(const std::string& fileName);

// Reads a file into the document. A missing file gives false without a message; a
// refused file shows its message (ShowMsgOk) and gives false. Unless merging the document
// takes the file name and ends saved. Unless another program holds the folder, the
// temporaries that a save of the file cut short left (of the map, of its ".BAK" and of its
// settings file; core/filehelpers.h) are removed first, without a word: the file is whole.
bool LoadFromFile(tafile& doc, const std::string& fileName, tfeedback* gauge, double refX, double refY, bool merge,
                  bool referenceGiven);
// The same with the result kept for the caller (nothing shown); a missing file fails with
// MapFileMissing.
[[nodiscard]] Result<tmapfilereport> LoadForestMap(tafile& doc, const std::string& fileName,
                                                   const tmapreadoptions& options);

// Merges a file into the document at the given reference point (callers pass the
// document's own): LoadFromFile in merge mode; the document ends unsaved when anything
// was read. A document that has a forest enterprise or a coordinate system keeps
// them whatever the file names.
bool AddFile(tafile& doc, const std::string& fileName, tfeedback* gauge, double refX, double refY);

} // namespace qm
