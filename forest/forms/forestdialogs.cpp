/*
 * Gives the forest forms one replaceable entry point to their dialogs. ForestDialogs returns the
 * installed object, or a shared default that passes each request to the matching function or runs
 * the form modally. ScopedForestDialogs installs a replacement for its own lifetime.
 */
#include "forest/forms/forestdialogs.h"

#include "forest/forms/numberdialogs.h"
#include "forest/forms/otdeli.h"
#include "forest/forms/podotdeli.h"
#include "forest/forms/rowdialogs.h"
#include "forest/forms/searchedit.h"

namespace qm {

namespace {

tforestdialogs* installed = nullptr;

} // namespace

bool tforestdialogs::InputInsMethod(QWidget* parent, int& position) {
    // The qm:: prefix is needed: the bare name would find this member and call itself without end.
    return qm::InputInsMethod(parent, position);
}

bool tforestdialogs::EditRecDV(QWidget* parent, trecdv& rec) {
    return qm::EditRecDV(parent, rec);
}

bool tforestdialogs::EditRecCO(QWidget* parent, trecco& rec) {
    return qm::EditRecCO(parent, rec);
}

bool tforestdialogs::InputOtdelPod(QWidget* parent, std::string& otdel, std::string& pod, bool otdelOnly) {
    return qm::InputOtdelPod(parent, otdel, pod, otdelOnly, nullptr);
}

bool tforestdialogs::InputOtdel(QWidget* parent, std::string& otdel) {
    return qm::InputOtdel(parent, otdel);
}

bool tforestdialogs::PickNomCode(QWidget* parent, tafile* document, std::string& code, int list, std::string& name) {
    return qm::PickNomCode(parent, document, code, list, name);
}

void tforestdialogs::OpenOtdelForm(QWidget* parent, tafile& document, const std::string& otdel) {
    TfOtdeli form(parent, otdel, document);
    form.exec();
}

void tforestdialogs::OpenPodForm(QWidget* parent, tafile& document, const std::string& otdel, const std::string& pod) {
    // The form takes the sub-compartment first, unlike this method; both are strings, so a swap
    // would still compile.
    TfPodotdeli form(parent, pod, otdel, document);
    form.exec();
}

tforestdialogs& ForestDialogs() {
    static tforestdialogs real;
    return installed ? *installed : real;
}

// Keeps only a pointer, so the replacement must outlive the scope; nested scopes must end in
// reverse order.
ScopedForestDialogs::ScopedForestDialogs(tforestdialogs& dialogs) : previous_(installed) {
    installed = &dialogs;
}

ScopedForestDialogs::~ScopedForestDialogs() {
    installed = previous_;
}

} // namespace qm
