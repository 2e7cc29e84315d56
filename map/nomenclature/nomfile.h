// The nomenclature file ("Quillmarsh.nom"): the text file that holds the line, text, sign,
// fraction-label and fill types and the pens of the nomenclature (map/nomenclature/nomenclature.h) and,
// at its end, the classes of the forest thematic maps.
//
// Version "V3.00" is written; it is Windows-1251 text with CR LF line ends, numbers in fixed
// widths and a full stop as decimal point. Older files ("V1.00", "V2.xx", names in MIK) are
// still read. Reading is free-form: numbers are separated by blanks, and what follows the
// last number of a line is the name.
//
// The reader takes the line, text, sign, fraction and fill types, and hands the thematic-map
// blocks to the thematic maps (Nom().ThematicNomReader); the pens, which only files before
// V3.00 need, are written for other programs only.
//
// A file is read over the defaults of BuildNomDefaults: only the entries that differ from
// their default are written, and an entry missing from the file keeps its default. A file
// is read whole into a copy of the tables and taken over only when it was read without
// fault, so a damaged file changes nothing.
//
// Main thread only.
#pragma once

#include "core/result.h"
#include "map/nomenclature/nomenclature.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr const char* DefaultNomFileName = "Quillmarsh.nom";
// Files larger than this are refused (a full nomenclature is a few hundred kilobytes).
inline constexpr size_t MaxNomFileSize = 16u << 20;

// The version of a first line: the five characters from its first "V", or "V1.00" when it
// has none.
std::string NomFileVersion(std::string_view firstLine);

// Reads the bytes of a nomenclature file of any version into tables, which hold the
// defaults the file is read over. fileName (UTF-8) only names the file in messages. On a
// fault the tables are left partly filled and the status's message (Windows-1251, for the
// user) names the line and the field.
[[nodiscard]] Status ParseNomenclature(std::string_view bytes, tnomtables& tables, const std::string& fileName);
// The readers of the two formats, used by ParseNomenclature.
[[nodiscard]] Status ParseNomenclatureV3(std::string_view bytes, tnomtables& tables, const std::string& fileName);
[[nodiscard]] Status ParseNomenclatureOld(std::string_view bytes, tnomtables& tables, const std::string& fileName);

// The blocks of the forest thematic maps of a V3.00 file (none for an older one): the lines
// after the title of the thematic section up to the final "-1". Each block is its first
// line, its class lines and the line " 0". Class lines are read in the layout the maps write
// (number, colour, plotter colour, pen, fill kind, spacing, angle, thickness, name, a tab,
// then fill flag, fill style, percent and shown); one that cannot be read is passed over.
std::vector<tnomthematicblock> ParseNomThematicBlocks(std::string_view bytes);

// Writes the blocks of the forest thematic maps into the file text (without the final "-1").
using tthematicnomwriter = std::function<void(std::string& text)>;

// The text of a V3.00 file of the tables at the given scale; the thematic-map blocks come
// from thematic when it is set.
std::string FormatNomenclature(const tnomtables& tables, float scale, const tthematicnomwriter& thematic = {});

// The exchange codes of the national classification that the tables lack, taken from the
// nomenclature installed with the program (a program folder keeps its own file, written
// before the shipped one learnt its codes): a type without a code takes the shipped type's
// code when both bear the same name, and a type still unnamed ("nnn няма име") takes the
// shipped type whole. A code the tables give another type of the kind already is not taken
// again, and no other entry changes. Line, text and sign types; the number of types changed.
int TakeShippedExchangeCodes(tnomtables& tables, const tnomtables& shipped);

struct [[nodiscard]] tnomreadresult {
    bool NamedFileRead = false; // the named file itself was read into the tables
    bool Read = false;          // a file (the named one or the default one) was read
    std::string Message;        // why nothing was read; empty otherwise
};

// Fills the tables from the named file (UTF-8 path; a name not found as it stands is looked
// for in the program folder). When it cannot be opened the program folder's
// "Quillmarsh.nom" is read instead (NamedFileRead false). The first call of the run builds
// the defaults even when nothing can be read. The codes the file lacks are taken from
// Nom().ShippedNom (TakeShippedExchangeCodes). After a reading the scaled sizes follow
// Engine().CurrentScale, and the file's thematic-map blocks go to Nom().ThematicNomReader.
tnomreadresult ReadNomenclature(const std::string& fileName);
// Writes the tables as a V3.00 file at Engine().CurrentScale, through a temporary file
// renamed into place; the thematic-map blocks come from Nom().ThematicNomWriter. A failure's
// message names the file and the reason.
[[nodiscard]] Status WriteNomenclature(const std::string& fileName);
// ReadNomenclature of the program folder's "Quillmarsh.nom".
tnomreadresult ReloadNomenclature();
// ReloadNomenclature, then the scale 1:10000 (start-up).
tnomreadresult LoadDefaultNomenclature();

} // namespace qm
