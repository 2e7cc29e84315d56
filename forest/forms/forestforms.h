// The entries the map window and the main window call to open the inventory forms for a map
// document: each points the inventory data module (`_DMData`) at the document's project
// (the map file's folder and the organisation code) and opens the form modally. Numbers are
// Windows-1251 table keys or free texts (normalised here). Main thread only.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace qm {

class T_DMData;
class tafile;

// The inventory data module of the program (`_DMData`, no project yet) and the searches'
// hooks to the record forms (forest/forms/formhooks.h) for the life of the object; made after
// the nomenclature module (db/projects/dbstartup.h) and gone before it.
class ForestDataSession {
public:
    ForestDataSession();
    ~ForestDataSession();
    ForestDataSession(const ForestDataSession&) = delete;
    ForestDataSession& operator=(const ForestDataSession&) = delete;

private:
    std::unique_ptr<T_DMData> module_;
};

// Points the inventory data module at the document's project (the map file's folder and its
// organisation code); nothing for a document without a code. The searches, group edits and
// the error list call it before they open, so their lists read this project's tables.
void PointInventoryAt(const tafile& document);

// The sub-compartment form for (otdel, pod); a document without an organisation code
// gives "Липса код на лесничейство".
void OpenPodForm(QWidget* parent, tafile& document, const std::string& otdel, const std::string& pod);
// The compartment form for otdel (blank: the first compartment).
void OpenOtdelForm(QWidget* parent, tafile& document, const std::string& otdel);
// The nomenclature browser of the document's forest units (1) or land territories (11).
void OpenNomList(QWidget* parent, tafile& document, int list);

} // namespace qm
