// The ZEM reader and the import into a project: a ZEM file of version 2.10 or 2.11 becomes a
// new project folder (data folder + enterprise code + "_" + year) with a copy of the file,
// the map saved as a forest map file, the rows of the file in the enterprise's tables and
// every problem of the file as a row of the map's error table (<map name>er.dbf).
//
// The file is checked before anything is touched: a missing file, a wrong version, a
// header without its end, a missing enterprise code or year, a file that ends inside a
// block (cut off) refuse it with a message and no folder, copy or table is made or
// emptied. A file of version 2.10 or 2.11 without one of the tables that version carries
// (it may have been cut off between two blocks) is read only when the user says so.
// Tables that hold data are emptied only when the user says so.
//
// The questions of the import come through tzemprompts, which the shell serves with
// its dialogs and tests script. Messages and questions are Windows-1251; paths are UTF-8.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tafile;
class terrrec;
class tfeedback;

// The questions the import asks the user.
class tzemprompts {
public:
    virtual ~tzemprompts() = default;
    // The choice dialog: the question with its answers and the preselected one; the index
    // chosen, -1 when the dialog is left with Escape.
    virtual int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) = 0;
    // The settings dialog on its page "Файл" for the document (its enterprise code may be
    // changed there); true when it was closed with OK.
    virtual bool EditDocumentSettings(tafile& doc) = 0;
};

// Prompts for tests: answers from lists, every question recorded.
class tscriptedzemprompts : public tzemprompts {
public:
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override;
    bool EditDocumentSettings(tafile& doc) override;

    std::vector<int> Answers;       // GetAnswer, in order; -1 when none is left
    std::vector<std::string> Codes; // EditDocumentSettings: the code typed each time; Cancel when none is left
    std::vector<std::string> Asked; // the questions of GetAnswer
    int SettingsShown = 0;
};

// Where the reader puts its error rows.
class tzemerrors {
public:
    virtual ~tzemerrors() = default;
    virtual void Add(const terrrec& rec) = 0;
};

// What the reader needs besides the document and the bytes.
struct tzemreadcontext {
    std::string ZemPath;            // the file read (UTF-8); the IMOTI tables lie beside it
    tzemerrors* Errors = nullptr;   // required
    tzemprompts* Prompts = nullptr; // none: the question before IMOTI counts as cancelled
    tfeedback* Progress = nullptr;  // may be null
    // Shows the reader's messages (wrong version, refused reference point, zone not found);
    // ShowConfirmOk when empty.
    std::function<void(std::string_view)> Message;
    // Whether a write to the tables has failed (may be empty): the reading then ends as at a
    // stop request, and the work after the end of the file is not done.
    std::function<bool()> WriteFailed;
};

// Reads the blocks of a ZEM file into the document (whose forest-enterprise data set the
// caller has opened, or left without tables): the map, the table rows, and after the end
// of the file the outer contour, the compartment labels, the contours no row named (114),
// the enclosing sub-compartments and the control areas (110). A file that ends inside a
// block is read as far as it goes and gets a row 14 (ImportZem refuses it before). False
// when the header was refused (wrong version, a reference point a map cannot keep) or ended
// with the file, at the progress's stop request or once a table write failed (the file
// then counts as ending there, and the work after its end is not done); what was read
// before stays.
bool ReadZemBlocks(tafile& doc, std::string_view bytes, const tzemreadcontext& context);

// The import of the map window's "Open ZEM" (TMDIChild.FormOpenZem): true when the file
// was read to its end and the map saved; when the checks wrote errors, a message then says
// how many and where the list is. Messages are shown through the dialogs of core.
// progress (may be null) is hidden while the user is asked or told something and shown
// while the file is read and checked; its stop request ends the import with false and a
// message that says where it stopped. An import that does not finish leaves the project
// folder as it was (its tables, error table, map and copy of the file); one the program did
// not live to finish is undone, or finished, at the next open of the project
// (db/projects/projectswap.h). The stop request is cleared when the import leaves, however
// it leaves. mapHeld (may be empty) tells whether another window holds a map file: an
// import whose map would be saved over one is refused before anything is made or emptied.
bool ImportZem(tafile& doc, const std::string& path, tfeedback* progress, tzemprompts& prompts,
               const std::function<bool(const std::string&)>& mapHeld = {});

// The enterprise code of an import's folder: exactly two characters, at least one of them
// not a blank, "*", "-", a digit or a Cyrillic letter (a byte 0xC0..0xFF).
bool HasNonCyrillicChar(std::string_view code);

} // namespace qm
