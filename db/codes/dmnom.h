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
    // cannot be opened is reported, named as the user knows it ("Грешка в номенклатурата вид
    // територия NVT.DBF....... " + the reason), and stays closed; the others are still opened.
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

// The one module of the program; none before StartDatabase (db/projects/dbstartup.h) and
// after StopDatabase.
extern std::unique_ptr<T_dmNom> _dmNom;

} // namespace qm
