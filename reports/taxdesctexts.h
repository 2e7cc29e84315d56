// The sentences of a taxation description: functions, position, soil, future composition
// with bonitet, cuttings, afforestation, soil preparation and the damages of the tree
// species, composed from the code fields of the current sub-compartment, its species and
// future-composition rows and the names of the nomenclature lists. They keep no state: the
// printed description and the Word export call the same functions.
//
// Texts are Windows-1251.
#pragma once

#include "platform/dbase/dbfvalue.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tdataset;

// Names of codes in the nomenclature lists. A name is given when the code is found and
// the name is not blank; otherwise the text is empty. The list is named by its file
// ("NPRED.dbf"; case ignored); damages ("NPOVREDI.dbf") are looked up by their letter.
class tnomnames {
public:
    virtual ~tnomnames() = default;
    virtual std::string Name(std::string_view list, const DbfValue& code) const = 0;
};

// The names read from the lists of a folder (the program folder), each list read once on
// first use; a list that cannot be read gives no names.
class tfoldernomnames : public tnomnames {
public:
    explicit tfoldernomnames(std::string folder);
    ~tfoldernomnames() override;
    std::string Name(std::string_view list, const DbfValue& code) const override;

private:
    std::string folder_;
    mutable std::map<std::string, std::map<std::string, std::string>> lists_;
};

// The key text a code is compared by: a whole number for numbers, the trimmed text else.
std::string NomKeyText(const DbfValue& code);

// The values of the current sub-compartment row, by field name (case ignored); a field
// that is not there reads as none.
class ttaxrecord {
public:
    ttaxrecord() = default;
    void Set(std::string_view field, DbfValue value);
    DbfValue Get(std::string_view field) const;

private:
    std::map<std::string, DbfValue> values_;
};

// One future-composition row.
struct ttaxcomposition {
    std::string dvname;
    int32_t U = 0; // participation
    int32_t B = 0; // bonitet
    double AR = 0; // area in ha
};

// The current row of a data set as a record; the rows of a data set as composition rows
// or as damage codes (`DAMRANGE`). The data sets are left on their first row.
ttaxrecord TaxRecordOf(const tdataset& ds);
std::vector<ttaxcomposition> TaxCompositionOf(tdataset& ds);
std::vector<std::string> DamageCodesOf(tdataset& ds);

std::string calcfunc(const ttaxrecord& po, const tnomnames& names);
std::string calcsech(const ttaxrecord& po, const tnomnames& names);
std::string calcpolojenie(const ttaxrecord& po, const tnomnames& names);
std::string calcpochva(const ttaxrecord& po, const tnomnames& names);
std::string calcBS(const std::vector<ttaxcomposition>& rows);
std::string calczales(const std::vector<ttaxcomposition>& rows);
std::string calcpochvopodg(const ttaxrecord& po, const tnomnames& names);
// The description of one damage code (up to 5 characters).
std::string calcpovrtext(std::string_view code, const tnomnames& names);
// One line per distinct damage code of the species rows, in their order:
// code + " = " + its description. Codes are compared whole.
std::vector<std::string> calcpovredi(const std::vector<std::string>& damageCodes, const tnomnames& names);

// The composer by number: 1 functions, 2 position, 3 soil, 4 future composition,
// 6 cuttings, 7 afforestation, 8 soil preparation; empty for any other number.
std::string TaksOpisText(int number, const ttaxrecord& po, const std::vector<ttaxcomposition>& composition,
                         const tnomnames& names);

} // namespace qm
