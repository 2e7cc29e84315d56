// `T_DMData`: the inventory data module of the project open in the active map window. It
// keeps the seven inventory tables of the project (with the sub-compartments twice: once on
// their own, once as the detail of the compartments) and the queries of the tree species
// and the future composition, re-points them when another project becomes active, fills
// the information panel's rows (db/tables/infovalues.h) for a compartment or a sub-compartment,
// reads single rows into plain records, and corrects missing ages and densities of the
// tree-species rows.
//
// Table names are the enterprise code followed by the table's own name ("ABPO.DBF");
// lookups read the code lists of the nomenclature module given at construction.
// Texts are Windows-1251; folders are file-system paths with a trailing '/'. Main thread
// only.
#pragma once

#include "platform/dataset/datasetquery.h"
#include "platform/dataset/datasettable.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class T_dmNom;
class tfeedback;

// One tree-species row (the float columns HOARD, HOARDH, HOARDK and USAGEK rounded).
struct trecdv {
    std::string OTDEL, POD, DAMRANGE;
    int32_t NUMBER = 0, DV = 0, ET = 0, U = 0, PR = 0, W = 0, P = 0, H = 0, B = 0, D = 0, HOARD = 0, HOARDH = 0,
            HOARDM = 0, HOARDK = 0, USAGEK = 0, DAMAGE = 0;
    double USAGE = 0;
};

// One future-composition row.
struct trecco {
    std::string OTDEL, POD, SHEMAL;
    int32_t NUMBER = 0, DV = 0, U = 0, B = 0;
    double AR = 0;
};

// One forest-unit row (AREA rounded).
struct trectu {
    std::string NAME;
    int32_t TU = 0, NGO = 0, NPO = 0, AREA = 0, NTL = 0;
    double XA = 0;
};

// One land-territory row.
struct trecze {
    std::string ZEML, NAME, EKNM;
};

// The captions of the information rows.
const std::vector<std::string>& InfoCaptionsPod();   // 21 rows
const std::vector<std::string>& InfoCaptionsOtdel(); // 7 rows

class T_DMData {
public:
    // CreateForProject: the module over the nomenclature module, pointed at the folder and
    // code (with an empty code the tables stay closed until a project is given).
    T_DMData(T_dmNom& nom, const std::string& folder, std::string_view code);
    ~T_DMData();
    T_DMData(const T_DMData&) = delete;
    T_DMData& operator=(const T_DMData&) = delete;

    // Points the module at a project: with another folder or code every table is closed,
    // re-pointed and made writable, and every query re-pointed; then every table is opened
    // (a failure is reported, once while the module stays pointed at the same project, and
    // the others still open). A blank code does nothing.
    void SetDirEknm(const std::string& folder, std::string_view code);
    // Closes every table and query.
    void CloseAllTables();
    // Reads the open tables given again where their files changed on disk since they were
    // read (another program's write, or a new file renamed into place); a table being edited
    // is left as it is. A form calls it as it opens, before it shows their rows.
    void ReadChangedTables(std::initializer_list<ttable*> tables);

    // The information rows of a sub-compartment (21) and of a compartment (7); the number
    // of rows. fromMap: the texts come from a map (MIK) and are converted first.
    int getinfodatapo(std::string_view otdel, std::string_view pod, bool fromMap = false);
    int getinfodatao(std::string_view otdel, bool fromMap = false);

    // Corrects the tree species of the project of a map file: the age and density of each
    // sub-compartment's first main-storey row with an age or a density are copied into its
    // other storeys' rows where they are 0 or empty. The number of rows changed; the
    // progress (or none) shows the sub-compartments.
    Result<int64_t> FillTreeSpeciesAgeDensity(const std::string& mapFile, tfeedback* progress);

    const std::string& Prefix() const { return prefix_; }
    // The compartment the record filter of tpo passes (compared exactly).
    std::string FilterOtdel;

    // The tables stay open between the forms that show them; their rows are the one image of
    // each file that the map's table objects read too. Another program's new file is read
    // at the next look at the disk (a drawing), open of the file or refresh of a table: a
    // form reads the tables it shows again as it opens (ReadChangedTables).
    ttable tOtdeli{"tOtdeli"};
    ttable tpo{"tpo"};
    ttable tDV{"tDV"};
    ttable tCO{"tCO"};
    ttable tTU{"tTU"};
    ttable tSL{"tSL"};
    ttable tOTPOD{"tOTPOD"};
    tquery qDV{"qDV"};
    tquery qCO{"qCO"};
    ttable tZE{"tZE"};
    tquery qInfo{"qInfo"};
    tquery qDV1{"qDV1"};

    // Every table and query, in component order.
    const std::vector<tdataset*>& Components() const { return components_; }
    // The dataset of a data source: "ds" + the component name without its first letter.
    tdataset* DataSource(std::string_view dsName) const;

private:
    void SetUpFields();

    T_dmNom& nom_;
    std::string prefix_;
    bool told_ = false; // the tables of this pointing that do not open were reported
    std::vector<tdataset*> components_;
};

// Row readers: the record from the current row of an open data set that has rows; nothing
// otherwise. The clearers empty the texts and zero the numbers.
void ReadRecDV(trecdv& rec, tdataset& ds);
void ReadRecCO(trecco& rec, tdataset& ds);
void ReadRecTU(trectu& rec, tdataset& ds);
void ReadRecZE(trecze& rec, tdataset& ds);
void ClearRecDV(trecdv& rec);
void ClearRecCO(trecco& rec);
void ClearRecTU(trectu& rec);
void ClearRecZE(trecze& rec);

// The module of the main window; none until the main window makes it.
extern T_DMData* _DMData;

} // namespace qm
