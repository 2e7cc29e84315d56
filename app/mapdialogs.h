// What the map window's editing operations ask the user beyond a point: the small input
// dialogs, the element dialogs, the pickers, the type dialogs and the photo files. The
// program installs the Qt dialogs of app/forms at start-up; tests install scripted answers.
// Until something is installed every dialog counts as cancelled.
//
// The state the dialogs share with the operations (the current element types, the double-
// line distance, the comb parameters) lives in EditState().
//
// Texts are Windows-1251; numbers and names of documents MIK. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TMDIChild;
class tafile;
class tcontour;
class tdrob;
class tline;
class ttext;
class tuz;

// The comb parameters: distances and heights in millimetres on the map, slopes in degrees.
struct tcombparams {
    uint8_t Kind = 0;
    float D1 = 1.0f, D2 = 1.0f;
    float H1 = 2.0f, H2 = 1.0f;
    float A1 = 90.0f, A2 = 90.0f;
};

// The types given to new elements and what the editing remembers for the program's run
// (CurLineType lives in Nom()).
struct teditstate {
    int32_t CurUzType = 2;
    int32_t CurTextType = 2;
    int32_t CurDrobType = 1;
    float DoubleDistance = 5.0f;
    tcombparams Comb;
};
teditstate& EditState();
void ResetEditState();

// The kinds of the delete and change-type dialogs.
enum ttypekind : uint8_t { tkLines, tkTexts, tkSigns };

class tmapdialogs {
public:
    virtual ~tmapdialogs() = default;
    // The choice dialog: the question, the answers, the preselected one; the index chosen,
    // -1 when closed.
    virtual int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) = 0;
    // The number dialog with its caption; false when cancelled.
    virtual bool AskNumber(std::string_view caption, float& value, int decimals) = 0;
    // The element dialogs on a copy of the element; refX, refY the document's reference
    // point. edit: the edit mode of the text and fraction dialogs.
    virtual bool EditText(ttext& text, double refX, double refY, bool edit) = 0;
    virtual bool EditLine(tline& line, bool readOnly, bool fromCad) = 0;
    virtual bool EditDrob(tdrob& fraction, double refX, double refY, bool edit) = 0;
    virtual bool EditUz(tuz& sign, double refX, double refY) = 0;
    // The vertex dialog for the point of the document (it moves the point itself).
    virtual bool EditPoint(tafile& doc, int32_t point) = 0;
    // The selection-method dialog: method 0..3 and "Добавяне".
    virtual bool ChooseSelection(int& method, bool& add) = 0;
    // The comb dialog over the parameters (stored only on OK).
    virtual bool EditComb(tcombparams& params) = 0;
    // The delete and change-type dialog of the kind for the document; true when it deleted
    // or changed something.
    virtual bool EditTypes(TMDIChild& window, tafile& doc, ttypekind kind) = 0;
    // The pickers: compartment or sub-compartment of the window's documents. Choose mode
    // leaves the choice current in the window's current document; new mode returns the
    // typed sub-compartment number (MIK) in number.
    virtual bool ChooseOtdel(TMDIChild& window, bool newMode) = 0;
    virtual bool ChoosePod(TMDIChild& window, bool newMode, std::string& number) = 0;
    // The compartment / sub-compartment number dialog (Windows-1251 texts in and out). With
    // a contour (the outer numbers of a cut-out) the dialog names it and gives the numbers
    // back as typed; without one, as table keys.
    virtual bool InputOtdelPod(std::string& otdelNo, std::string& podName, bool otdelOnly, const tcontour* contour) = 0;
    // The image files to place as photos (UTF-8 paths); empty when cancelled.
    virtual std::vector<std::string> ChoosePhotos() = 0;
};

// The installed dialogs: never null (a set that cancels everything until one is set).
tmapdialogs& MapDialogs();
// Installs the dialogs (not owned); null puts back the cancelling set.
void SetMapDialogs(tmapdialogs* dialogs);

// The shared choice dialog, for callers outside the map window (imports).
int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected);

// The info panel's rows (InfoValues()) of the document's current sub-compartment (kind 1,
// 21 rows) or compartment (kind 2, 7 rows) from the inventory data module; the number of
// rows to show, 0 without the module or the record.
int FillInfoRows(const tafile& doc, int kind);

// Serves the cadastral import's questions (CadPrompts()) with GetAnswer; installed at
// start-up next to the dialogs.
void InstallCadPrompts();

} // namespace qm
