// The eighteen cadastre tables of one land territory, made together in their fixed order
// (the order the land territory makes them in) and freed together.
#pragma once

#include "db/cadastre/cadbuild.h"
#include "db/cadastre/cadimot.h"
#include "db/cadastre/cadperson.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct tcadtables {
    std::unique_ptr<tnudbfile> nu; // streets
    std::unique_ptr<tnkdbfile> nk; // districts
    std::unique_ptr<tnpdbfile> np; // plans and orders
    std::unique_ptr<tsgdbfile> sg; // buildings
    std::unique_ptr<tsodbfile> so; // persons
    std::unique_ptr<totdbfile> ot; // ownership and rights
    std::unique_ptr<tkedbfile> ke; // parcels
    std::unique_ptr<tledbfile> le; // forest data of parcels
    std::unique_ptr<tpmdbfile> pm; // attached places
    std::unique_ptr<tmedbfile> me; // localities
    std::unique_ptr<tizdbfile> iz; // issuers
    std::unique_ptr<tgidbfile> gi; // parcel-to-forest links
    std::unique_ptr<trgdbfile> rg; // regulation parcels
    std::unique_ptr<tpkdbfile> pk; // utility networks
    std::unique_ptr<tskdbfile> sk; // old parcels
    std::unique_ptr<timdbfile> im; // additional parcel data
    std::unique_ptr<thidbfile> hi; // parcel history
    std::unique_ptr<togdbfile> og; // restrictions

    // Frees the tables held and makes the eighteen of the territory in the folder (with
    // its trailing separator), each opening or creating its file.
    void Make(const std::string& ekatte, const std::string& folder);
    // Frees them all (the later ones first).
    void Free();
    // The eighteen, in their order; empty before Make.
    std::vector<tcaddbfile*> All() const;
};

// The file names (without folder) of the eighteen tables Make makes for the territory, in
// their order.
std::vector<std::string> TerritoryTableFiles(std::string_view ekatte);

} // namespace qm
