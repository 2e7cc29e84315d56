/*
 * Keeps the shared edit state and the one installed dialog set, each in a function's static made
 * at first use. MapDialogs() gives the installed set, or the cancelling one while there is none.
 * GetAnswer() goes through it, and so do the CAD prompts, so a set installed later serves both.
 */
#include "app/mapdialogs.h"

#include "cadastre/cadfile/cadreader.h"

namespace qm {

namespace {

// Each answer is the cancelled one and leaves the reference arguments untouched.
class tcancellingdialogs : public tmapdialogs {
public:
    int GetAnswer(std::string_view, const std::vector<std::string>&, int) override { return -1; }
    bool AskNumber(std::string_view, float&, int) override { return false; }
    bool EditText(ttext&, double, double, bool) override { return false; }
    bool EditLine(tline&, bool, bool) override { return false; }
    bool EditDrob(tdrob&, double, double, bool) override { return false; }
    bool EditUz(tuz&, double, double) override { return false; }
    bool EditPoint(tafile&, int32_t) override { return false; }
    bool ChooseSelection(int&, bool&) override { return false; }
    bool EditComb(tcombparams&) override { return false; }
    bool EditTypes(TMDIChild&, tafile&, ttypekind) override { return false; }
    bool ChooseOtdel(TMDIChild&, bool) override { return false; }
    bool ChoosePod(TMDIChild&, bool, std::string&) override { return false; }
    bool InputOtdelPod(std::string&, std::string&, bool, const tcontour*) override { return false; }
    std::vector<std::string> ChoosePhotos() override { return {}; }
};

tcancellingdialogs& Cancelling() {
    static tcancellingdialogs dialogs;
    return dialogs;
}

// Returns the pointer by reference so that SetMapDialogs() can replace it. The set is not owned
// and must outlive its installation.
tmapdialogs*& Installed() {
    static tmapdialogs* dialogs = nullptr;
    return dialogs;
}

class tanswerprompts : public tcadprompts {
public:
    int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) override {
        // The qualifier is needed: a plain GetAnswer would find this member and call itself
        // without end.
        return qm::GetAnswer(question, answers, preselected);
    }
};

} // namespace

teditstate& EditState() {
    static teditstate state;
    return state;
}

void ResetEditState() {
    // Assigned in place, so references from EditState() stay valid.
    EditState() = teditstate{};
}

tmapdialogs& MapDialogs() {
    return Installed() ? *Installed() : Cancelling();
}

void SetMapDialogs(tmapdialogs* dialogs) {
    Installed() = dialogs;
}

int GetAnswer(std::string_view question, const std::vector<std::string>& answers, int preselected) {
    return MapDialogs().GetAnswer(question, answers, preselected);
}

void InstallCadPrompts() {
    // Static, because CadPrompts() keeps the pointer after this call returns.
    static tanswerprompts prompts;
    CadPrompts() = &prompts;
}

} // namespace qm
