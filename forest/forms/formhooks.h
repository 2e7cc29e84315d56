// The inventory forms the searches open: the sub-compartment and compartment forms and the
// nomenclature browser, and the map's removal of a sub-compartment's contours. The program
// sets them at start-up; a search whose hook is empty leaves that command without effect.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace qm {

class tafile;

struct tinventoryhooks {
    // Keys as the tables hold them (Windows-1251).
    std::function<void(QWidget*, tafile&, const std::string& otdel, const std::string& pod)> OpenPodForm;
    std::function<void(QWidget*, tafile&, const std::string& otdel)> OpenOtdelForm;
    // The nomenclature browser on a list, starting at the code; true with the chosen code.
    std::function<bool(QWidget*, int list, std::string& code)> PickNomCode;
    // Numbers as the map holds them (MIK).
    std::function<void(tafile&, const std::string& otdel, const std::string& pod)> DeletePodFromMap;
};

tinventoryhooks& InventoryHooks();

} // namespace qm
