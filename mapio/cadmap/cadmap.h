// The binary cadastral map file (".A", its backup ".BAK" and the recovery file ".REC"), in
// which a cadastral map document (`tafilec`) is kept. The writer always writes version
// V6.23; the reader takes the layouts V6.11 to V6.23, opens files of versions below V5.51
// (and files without a version) as empty maps, and refuses the versions between and the
// newer ones.
//
// The reader fills the document straight from the bytes. Every count, length and offset
// is checked against its range and the bytes left before it is used; a damaged file stops
// the reading with "Грешен формат на файла." naming the file and the byte at which it
// stopped. The document keeps what was read before that point and becomes read-only, so
// that saving can never replace the whole file by the part that was read.
//
// Saving writes the bytes to a temporary file beside the target, then keeps the previous
// file as ".BAK" and renames the new one into place; on failure the old file, its ".BAK"
// and the document's saved flag stay as they were.
//
// Texts of the file are MIK bytes taken over as they are; messages and warnings are
// Windows-1251; file names are paths in UTF-8. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafilec;
class tfeedback;

// The version this program writes.
inline constexpr std::string_view CadMapVersion = "V6.23";

struct tcadmapresult {
    bool Ok = false;
    std::string Message;               // why it failed; empty on success
    std::vector<std::string> Warnings; // what was left out or mended, one text each
    // The version was refused or the file could not be had: nothing of it was read.
    bool Refused = false;
    // The message belongs in the confirmation box with an OK button rather than the
    // shared message dialog.
    bool ConfirmBox = false;
    // The byte at which a damaged file stopped being read; -1 when nothing stopped it.
    int64_t StoppedAt = -1;
};

struct tcadreadoptions {
    std::string FileName;       // named in messages
    bool TakeFileName = false;  // the document takes the name once the version is accepted
    tfeedback* Gauge = nullptr; // progress over the bytes; may be null
    bool KeepOrigin = false;    // the document keeps its reference point, also (0, 0)
};

// Whether the name is that of a cadastral map file by its extension: ".A", ".BAK" or ".REC"
// in any case.
bool IsCadMapFileName(const std::string& fileName);

// --- Bytes ---------------------------------------------------------------------------

// The file of the document, dated Engine().Today(). Numbers the lines 1, 2, ... in writing
// order (tline::Number) and brings every line's bounds up to date. What the format cannot
// hold (a text over 255 bytes, more inner-contour pairs or line references than their
// counts take) is cut and named in warnings.
[[nodiscard]] std::string WriteCadMap(tafilec& doc, std::vector<std::string>* warnings = nullptr);

// Reads the bytes into the document: the version gate, the body, the coordinate system
// and the flags of a document that has been read (ready, loaded, saved, read-only after a
// damaged file) and the lists of inner contours.
[[nodiscard]] tcadmapresult ReadCadMap(tafilec& doc, std::string_view bytes, const tcadreadoptions& options);

// --- Files ---------------------------------------------------------------------------

// Reads a file into the document (no dialogs): ReadCadMap with the file name taken, then
// the frame's box, the file date, the current territory's tables and first contour, the
// plan kinds from the map's ".ini" and the read-only flag of a file in use or
// write-protected.
[[nodiscard]] tcadmapresult LoadCadMap(tafilec& doc, const std::string& fileName, tfeedback* gauge);

// Reads the file into an empty document that does not take its name and so has no folder:
// nothing is made or read beside the file (no table of a land territory, no settings), and
// the document keeps the file's own reference point. Ok when the whole file was read,
// otherwise why not. The file is left as it is.
[[nodiscard]] tcadmapresult ReadCadMapAlone(tafilec& doc, const std::string& fileName);

// Adds the elements and territories of a map file (its bytes) to a document that holds a
// map already, moved onto the document's reference point: a territory read again and merged
// keeps the map it had in the one map that goes on. What the document holds is the newer:
// of the file it takes only what the document does not hold itself (map/cadastre/cadmerge.h),
// so that a map merged with its own file holds each element once. The document keeps its
// name, coordinate system, current territory and version; nothing beside either file is
// read or made. Fails, with the document holding what was read, when the file is refused, is
// read only in part or is in another coordinate system than the document's.
[[nodiscard]] tcadmapresult AddCadMapBytes(tafilec& doc, std::string_view bytes, const std::string& fileName);
// AddCadMapBytes of the file (found without regard to case).
[[nodiscard]] tcadmapresult AddCadMap(tafilec& doc, const std::string& fileName);

// ReadCadMapAlone into a document of its own: whether the whole file can be read.
[[nodiscard]] tcadmapresult CheckCadMap(const std::string& fileName);

// Saves the document under the name (no dialogs); see above. On success the file date is
// taken, the areas of the territories are computed and stored, and the document is saved.
[[nodiscard]] tcadmapresult SaveCadMap(tafilec& doc, const std::string& fileName, bool backup = true);

// Makes tafilec::LoadFromFile and tafilec::SaveToFile read and write this format, and
// tcadfilelinks::ReadAlone read it (silently: their callers show what they answer). Called
// once at start-up.
void InstallCadMapFile();

} // namespace qm
