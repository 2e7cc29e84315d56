// The cadastre data module `T_dmCadData`: the datasets through which the cadastre windows
// (parcel and building cards, searches, reports) show and edit the tables of one land
// territory. It holds the tables and queries with their fields, captions, calculated and
// lookup fields and handlers; re-points all of them to another territory in one call;
// opens, closes and refreshes them; builds the information-panel rows of a parcel; and
// runs the two maintenance operations that change several tables at once.
//
// Several datasets lie on the same file (views of KE, OT, SO, IM, PM, HI): they are
// separate cursors with their own position, index and filter. The queries' statements are
// set by the windows that open them; the module re-points only their folder.
//
// Lookup fields that show names from the program's nomenclatures get their datasets from
// the nomenclature data module through SetNomenclature; until then they read empty.
//
// Headless (no Qt). Texts are Windows-1251; folders are file-system paths (UTF-8) with a
// trailing '/'. Main thread only.
#pragma once

#include "db/tables/infovalues.h"
#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"

#include "platform/dbase/dbferror.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A nomenclature list of the nomenclature data module: its dataset, the field holding the
// code and the field holding the name.
struct tnomlink {
    tdataset* dataSet = nullptr;
    std::string keyField;
    std::string nameField = "NAME";
};

// The nomenclature lists the cadastre datasets show names from.
struct tcadnomenclature {
    tnomlink settlements;         // by EKATTE code; name "IME", kind "SELO"
    tnomlink landUses;            // modes of permanent use, by NTP
    tnomlink landUsesNew;         // by NTPNEW
    tnomlink territoryKinds;      // by VT (the short name for VTNAME)
    tnomlink territoryKindsNew;   // by VTNEW
    tnomlink propertyKinds;       // kinds of property, by VS, VIDS or VID
    tnomlink registrationKinds;   // by REGWID
    tnomlink restrictions;        // by OGR1..3 and VIDOGR
    tnomlink rightKinds;          // by VPR
    tnomlink documentKinds;       // by VIDDOK
    tnomlink acquisitionKinds;    // share types, by PTYPE
    tnomlink personKinds;         // by VID of a person
    tnomlink buildingKinds;       // by TYP
    tnomlink constructions;       // by CONST
    tnomlink functions;           // by FUNCP
    tnomlink functionsNew;        // by FUNCPNEW
    tnomlink forestKinds;         // by VG
    tnomlink treeSpecies;         // by DV
    tnomlink enterprises;         // forest enterprises, by DL
    tnomlink subcompartmentKinds; // by VP
    tnomlink origins;             // by PROIZHOD
    tnomlink purposes;            // by PRED
    tnomlink restitutionWays;     // ways of restitution, by WAST
    tnomlink restitutionLaws;     // restitution laws, by NWG
    tnomlink countries;           // by KODSTR
};

class T_dmNom;
// The lists of the nomenclature data module the cadastre datasets show names from.
tcadnomenclature CadNomenclatureOf(const T_dmNom& nom);

class T_dmCadData {
public:
    T_dmCadData();
    ~T_dmCadData();
    T_dmCadData(const T_dmCadData&) = delete;
    T_dmCadData& operator=(const T_dmCadData&) = delete;

    // Creates the module (the person number fields 13 characters wide) and points it at
    // the territory.
    static std::unique_ptr<T_dmCadData> CreateForTerritory(const std::string& folder, const std::string& ekatte);

    // Re-points every dataset to the territory's files in the folder and opens the tables
    // (nothing when the code is empty or both are as before). Tables that cannot be opened
    // are reported in one message and stay closed.
    void SetDirEknm(const std::string& folder, const std::string& ekatte);
    // Closes every table and query; the code is cleared when all closed.
    void CloseTables();
    // Closes and reopens every table and every query that has a statement, in order; stops
    // silently at the first failure (returned).
    Status Refreshtables();
    // Opens every table that is not open; those that do not open are reported in one message,
    // each table named as the user knows it ("таблицата на сградите").
    void OpenTables();

    // Fills InfoValues with the eight rows of a parcel (captions always, values when the
    // parcel is found); returns 8.
    int getinfodataim(std::string_view key);

    // Removes a person from the territory: its rights, its mention as second person, and
    // its rows of the separate-object shares when that table exists. An identification
    // number outside its alphabet (digits and letters) is refused. Engine errors are
    // returned.
    Status DeletePersonRights(const std::string& folder, const std::string& ekatte, std::string_view egn);
    // Removes a street code from the parcels, persons and old parcels of the territory. A
    // code outside its alphabet (digits and letters) is refused.
    Status ClearStreetCode(const std::string& folder, const std::string& ekatte, std::string_view code);

    // Connects the lookup fields that show nomenclature names.
    void SetNomenclature(const tcadnomenclature& lists);
    // The lists connected (empty links before SetNomenclature).
    const tcadnomenclature& Nomenclature() const { return nomenclature_; }

    const std::string& Ekatte() const { return ekatte_; }
    // Every dataset in component order.
    const std::vector<tdataset*>& Components() const { return components_; }
    // A dataset by its name ("tNomKE"), or nullptr.
    tdataset* DataSet(std::string_view name) const;

    // The district of `trenomrajon`'s filter and the layer of `tPK`'s filter; the windows
    // that use those datasets set them.
    int32_t RajonFilter = 0;
    int32_t LayerFilter = 0;

    // The datasets (component order).
    ttable tNomKE{"tNomKE"};
    ttable tNomME{"tNomME"};
    ttable tNomPlanove{"tNomPlanove"};
    ttable tRegKvartParc{"tRegKvartParc"};
    ttable tNomUl{"tNomUl"};
    ttable tNomIz{"tNomIz"};
    ttable tNomRajoAdr{"tNomRajoAdr"};
    ttable tDanniLes{"tDanniLes"};
    ttable tPridavMest{"tPridavMest"};
    ttable tOtnSobst{"tOtnSobst"};
    ttable tStarK{"tStarK"};
    ttable tDopDanniIm{"tDopDanniIm"};
    ttable tDopDannSgr{"tDopDannSgr"};
    ttable tFizIUridLica{"tFizIUridLica"};
    ttable tOgrLookUp{"tOgrLookUp"};
    ttable tSobstLookUp{"tSobstLookUp"};
    ttable tImotiLookUp{"tImotiLookUp"};
    ttable tIM{"tIM"};
    ttable tImParc{"tImParc"};
    ttable tNomSvLic{"tNomSvLic"};
    ttable tpersons{"tpersons"};
    ttable tPridavaemiM{"tPridavaemiM"};
    ttable tNomKESgradi{"tNomKESgradi"};
    ttable tSgradi{"tSgradi"};
    ttable tOtSgradi{"tOtSgradi"};
    tquery qIMSGR{"qIMSGR"};
    ttable tOtSO{"tOtSO"};
    ttable tLicSgr{"tLicSgr"};
    ttable tLicSO{"tLicSO"};
    ttable tLicIm{"tLicIm"};
    ttable tLicImSK{"tLicImSK"};
    ttable tLEKE{"tLEKE"};
    tquery qIMLES{"qIMLES"};
    tquery qrenom{"qrenom"};
    ttable tRajMas{"tRajMas"};
    ttable trenomrajon{"trenomrajon"};
    ttable thisnew{"thisnew"};
    ttable tHisold{"tHisold"};
    ttable tOTDelbaNew{"tOTDelbaNew"};
    tquery qImPlan{"qImPlan"};
    tquery qSgrAP{"qSgrAP"};
    ttable tRatZem{"tRatZem"};
    ttable tIMOGR{"tIMOGR"};
    tquery qPlanove{"qPlanove"};
    tquery qAllSoAddr{"qAllSoAddr"};
    tquery qAP{"qAP"};
    ttable tOldRajon{"tOldRajon"};
    ttable tPK{"tPK"};

private:
    friend void SetupCadDataFields(T_dmCadData& module);

    struct ttableentry {
        ttable* table;
        const char* code; // the table code after the EKATTE prefix
    };
    void AddTable(ttable& table, const char* code, const char* index);
    void AddQuery(tquery& query);
    // Re-links the three views that follow the current parcel.
    void LinkParcelDetails();

    std::string ekatte_;
    std::vector<tdataset*> components_;
    std::vector<ttableentry> tables_;
    std::vector<tquery*> queries_;
    // Lookup fields bound to nomenclature lists: the field and the list it shows.
    struct tnomfield {
        tfield* field;
        tnomlink tcadnomenclature::*list;
        const char* nameField; // a field other than the list's name field, or nullptr
    };
    std::vector<tnomfield> nomFields_;
    tcadnomenclature nomenclature_;
};

// The captions of the eight information-panel rows of a parcel.
const std::vector<std::string>& InfoCaptionsCad();

// A file name "sql" + a random number below 1 110 000 000 + ".sql".
std::string CadRandomSqlName();
// The text right-aligned in the width with leading blanks.
std::string CadLeftPad(std::string_view text, int width);

} // namespace qm
