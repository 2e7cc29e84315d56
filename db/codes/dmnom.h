// `T_dmNom`: the nomenclature data module. One instance, `_dmNom`, made first at program
// start and kept for the run, keeps every code list of the program folder open for the
// lookups, combo boxes and grids of all forms: one table (or query) per list, each on its
// key tag, plus the project register with its territories as a master-detail pair.
//
// Components are reached by name (Component("tNVT")) or, for the ones other code uses, by
// member. A data source name ("dsNVT", "dsqNVT", "dsProjects") gives the dataset it shows.
// Texts are Windows-1251; folders are file-system paths with a trailing '/'. Main thread
// only.
#pragma once

#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class T_dmNom {
    // Made first: the named members below refer into them.
    std::vector<std::unique_ptr<tdataset>> owned_;
    std::vector<tdataset*> order_;

public:
    T_dmNom();
    ~T_dmNom();
    T_dmNom(const T_dmNom&) = delete;
    T_dmNom& operator=(const T_dmNom&) = delete;

    // Opens every component on the program folder, in component order. A component that
    // cannot be opened is reported ("Грешка " + its name + " " + the message) and stays
    // closed; the others are still opened.
    void FormCreate(const std::string& programFolder);
    void CloseAll();

    // Every component, in component order.
    const std::vector<tdataset*>& Components() const { return order_; }
    // By component name (ignoring case); nullptr when there is none.
    tdataset* Component(std::string_view name) const;
    ttable* Table(std::string_view name) const;
    // The dataset of a data source: "ds" + the component name without its first letter
    // ("dsNVT" is tNVT), or "ds" + a query's whole name ("dsqNVT" is qNVT).
    tdataset* DataSource(std::string_view dsName) const;

    // The lists other code reads.
    ttable& tNGS;
    ttable& tNRDG;
    ttable& tNZEML;
    ttable& tNDV;
    ttable& tNETAJDV;
    ttable& tNPROIZ;
    ttable& tNPOVREDI;
    ttable& tNVT;
    ttable& tNVS;
    ttable& tNVG;
    ttable& tNVP;
    ttable& tNKLAS;
    ttable& tNPOP;
    ttable& tProjects;
    ttable& tCadLoc;
    ttable& tNN2kH;
    ttable& tNN2kB;
    tquery& qNVT;

private:
    ttable& Named(std::string_view name) const;
    tquery& NamedQuery(std::string_view name) const;
    void SetUpFields();
};

// The one module of the program; none before StartDatabase and after StopDatabase.
extern T_dmNom* _dmNom;

// The database start-up of the program (db/projects/dbstartup.h) on the program folder, then the
// nomenclature data module, opened there.
void StartDatabase(const std::string& programFolder);
// Frees the module and undoes the start-up.
void StopDatabase();

// StartDatabase for the life of the object, StopDatabase at its end: the program's main
// holds one while its windows live.
class DatabaseSession {
public:
    explicit DatabaseSession(const std::string& programFolder) { StartDatabase(programFolder); }
    ~DatabaseSession() { StopDatabase(); }
    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;
};

} // namespace qm
