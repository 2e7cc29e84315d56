// The dialogs the inventory forms open from one another, behind one interface: the program
// shows the real dialogs, tests install scripted answers (ScopedForestDialogs). Every call
// is modal and returns whether the user confirmed. Texts are Windows-1251. Main thread only.
#pragma once

#include "forest/forms/dmdataqt.h"

#include <string>

class QWidget;

namespace qm {

class tafile;

class tforestdialogs {
public:
    virtual ~tforestdialogs() = default;
    // `InputInsMethod`: the insert position 0..3.
    virtual bool InputInsMethod(QWidget* parent, int& position);
    // `EditRecDV` / `EditRecCO`: true when confirmed and a field changed.
    virtual bool EditRecDV(QWidget* parent, trecdv& rec);
    virtual bool EditRecCO(QWidget* parent, trecco& rec);
    // `InputOtdelPod` without a contour, and `InputOtdel`; the numbers come back as keys.
    virtual bool InputOtdelPod(QWidget* parent, std::string& otdel, std::string& pod, bool otdelOnly);
    virtual bool InputOtdel(QWidget* parent, std::string& otdel);
    // `PickNomCode` (forest/forms/searchedit.h).
    virtual bool PickNomCode(QWidget* parent, tafile* document, std::string& code, int list, std::string& name);
    // The other record form, opened modally for a compartment (and sub-compartment).
    virtual void OpenOtdelForm(QWidget* parent, tafile& document, const std::string& otdel);
    virtual void OpenPodForm(QWidget* parent, tafile& document, const std::string& otdel, const std::string& pod);
};

// The dialogs in use: the installed ones, or the real ones.
tforestdialogs& ForestDialogs();

// Installs dialogs for the life of the object.
class ScopedForestDialogs {
public:
    explicit ScopedForestDialogs(tforestdialogs& dialogs);
    ~ScopedForestDialogs();
    ScopedForestDialogs(const ScopedForestDialogs&) = delete;
    ScopedForestDialogs& operator=(const ScopedForestDialogs&) = delete;

private:
    tforestdialogs* previous_;
};

} // namespace qm
