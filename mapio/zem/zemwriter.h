// The ZEM writer: a forest map document and the inventory tables of its forest enterprise
// as a ZEM exchange file of version 2.00, 2.10 or 2.11, and beside it the transfer
// protocol (".prt") that lists every compartment with its sub-compartments and area and
// ends with the hand-over form.
//
// What writing leaves in the document: every written line carries its running number
// (tline::Number), every written contour its contour number (tcontour::CadId), the scratch
// byte of every line is cleared, the extent and the areas are recomputed (changed areas go
// to the project's tables), and the program-wide nomenclature scale is 1:10000. For 2.11 a
// coordinate system outside 0..10 becomes -1.
//
// The two files are written through temporary files beside them, which replace the old
// files only once both are complete; a failure leaves the old files as they were.
//
// The ZEM file is in the DOS code page (MIK); the protocol in Windows-1251 with the
// sub-compartment names as the document holds them (MIK). Messages and warnings are
// Windows-1251. Dates come from Engine().Today(). Main thread only.
#pragma once

#include "core/result.h"

#include <string>
#include <vector>

namespace qm {

class tafile;
class tfeedback;

struct tzemoutput {
    std::string Zem;                   // the ZEM file
    std::string Protocol;              // the transfer protocol
    std::vector<std::string> Warnings; // in the order they arose
    // What the pass could not write into the project's tables (the areas it computes), and
    // the stands it left out of the file because another program deleted their rows, as one
    // message (Windows-1251); empty when there is nothing to say.
    std::string Tables;
    bool Stopped = false; // ended at the stop request: no file, no warning
    // Why nothing was written (Windows-1251), before the document was touched; empty when
    // the files were. A stand whose row names a land territory the project lacks would go
    // out without its territory, and the import would number a territory of its own for it
    // before the project's own ones: the export names such stands and writes nothing.
    std::string Refused;
};

// What a written export warned about, in the order the warnings arose.
struct tzemexport {
    std::vector<std::string> Warnings;
};

// The version of an export kind: 2 -> 200, 3 -> 210, 4 -> 211; any other kind is the
// version itself.
int ZemVersionOfKind(int kind);

// The bytes of both files of a version (200, 210, 211). progress may be null; its stop
// request ends the writing at the next element, with Stopped set and nothing else. What
// was done to the document until then is what a whole run does (numbers, flags, areas).
tzemoutput WriteZem(tafile& doc, int version, tfeedback* progress);

// The export of the main window's "Export" items: WriteZem, its message about the tables
// shown as a warning, each warning shown with a beep (ShowMsgOk), then the ZEM file and the
// protocol (the ZEM file's name with the extension ".prt") written; a refusal or a failed
// write is shown, leaves the old files and is the status. A run stopped through progress
// writes nothing, says so in a message and returns a failure of code StoppedCode; the stop
// request is cleared when the export leaves, however it leaves.
[[nodiscard]] Result<tzemexport> ExportZem(tafile& doc, const std::string& fileName, int kind,
                                           tfeedback* progress = nullptr);

// The protocol's name for a ZEM file: the folder and bare name with the extension ".prt".
std::string ZemProtocolName(const std::string& zemFileName);

} // namespace qm
