// Persons, ownership and the small code tables of a land territory: persons and companies
// ("so"), ownership and other rights ("ot"), restrictions on parcels ("og"), issuers of
// documents ("IZ"), districts of the settlement ("nk") and localities ("me").
//
// Texts are Windows-1251; dates are "dd.mm.yyyy" texts. Main thread only.
#pragma once

#include "db/cadastre/cadbase.h"
#include "db/tables/columnmap.h"

#include "core/collection.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The caption a grid shows for a column of a cadastre table, and whether it shows it.
struct tcadcaption {
    const char* column;
    const char* caption; // UTF-8 in the source; W1251 gives the shown bytes
    bool visible = true;
};

// One person or company.
struct tperson {
    std::string egn; // identification number, up to 13 characters
    std::string ime;
    std::string eknm;
    std::string nomul;
    std::string nom;
    std::string blok;
    std::string vhod;
    std::string nomap;
    std::string etaj; // at most 2
    bool nasle = false;
    int32_t vid = 0;
    std::string whnomer;
    std::string pcod;
    std::string whnomer4; // read, not written
    std::string date4;    // read, not written
    std::string date11;   // read, not written
    std::string egn1;     // at most 10
    std::string udnasl;
    std::string kodstr; // at most 2
    std::string adress;
};

// An empty person of that number: the address and name emptied, `nasle` false, `vid` 1;
// the other fields keep their values.
void InitPersonRec(std::string_view egn, tperson& rec);

// One ownership or other right of a person on an object.
class tsobs : public tbaseobject {
public:
    tsobs() = default;
    tsobs(const tsobs&) = default;
    tsobs& operator=(const tsobs&) = default;

    // An empty right on an object: the apartment, the data type, the number, today's
    // `regdate`, `vpr` 1 and `ptype` "-1"; everything else 0 or empty.
    void Init(std::string_view nomapText, char datatypeChar, int64_t number);

    int64_t nomke = 0;
    std::string egn;
    int32_t viddok = 0;
    std::string nomdok;
    std::string datdok;
    int32_t idp1 = 0;
    double idp2 = 0;
    int32_t api1 = 0;
    double api2 = 0;
    std::string nomap;
    std::string tom;
    int32_t reg = 0;
    int32_t delo = 0;
    std::string tomzav;
    int32_t regzav = 0;
    int32_t delozav = 0;
    std::string spare1;
    double docarea = 0;
    int32_t vids = 0;
    int32_t vpr = 0; // the kind of right
    std::string srok;
    char datatype = ' ';
    std::string regdate;
    std::string enddate;
    int32_t iz = 0;
    std::string spare2;
    std::string ptype; // the numeric column as text
    int32_t parcel = 0;
    int32_t nomzav = 0; // 0 or less: an empty column
    std::string datzav;
    bool dopdoc = false;
};

// Rights ordered by `egn` (byte order), duplicates allowed; owns its items.
class tsobscollection : public tsortedcollection {
public:
    tsobscollection() : tsortedcollection(2, 2) { duplicates = true; }
    ~tsobscollection() override { FreeAll(); }
    int Compare(const void* key1, const void* key2) override;
    const void* KeyOf(tbaseobject* item) override;
    tsobs* Item(int32_t index) const { return static_cast<tsobs*>(At(index)); }
};

// Persons and companies ("so").
class tsodbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    // The current row to the record, and back (only when the table can be modified;
    // "WHNOMER4", "DATE4" and "DATE11" are not written).
    void ReadPerson(tperson& rec);
    void WritePerson(const tperson& rec);
    // The person whose "EGN" is that number; otherwise an empty person of that number.
    bool FindPerson(std::string_view egn, tperson& rec);
    // Writes the person, appending the row when the number is new.
    Status PutPerson(std::string_view egn, const tperson& rec);

    static std::span<const tcadcaption> Captions();

private:
    tboundcolumns<tperson> columns_;
};

// Ownership and other rights ("ot").
class totdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    // A table that cannot be modified is not tested; a writable one is rebuilt when a
    // column is missing or too narrow for the values the rights hold.
    void CheckStructure() override;

    void ReadSobs(tsobs& rec);
    void WriteSobs(const tsobs& rec);
    // The rights of an object: those whose kind of right `vpr` is in `kinds` (values
    // outside 0..255 never are) and whose data type is one of the characters of `datatypes`; for an object that is not
    // a parcel, only those of the apartment. A new collection owned by the caller, empty when there are none.
    std::unique_ptr<tsobscollection> GetParcelRights(std::string_view number, const std::bitset<256>& kinds,
                                                     int32_t apartment, std::string_view datatypes);
    // Writes the right to the row of the same object, person, apartment, kind of right and
    // data type (and document number unless ignoreDocNumber), appending one otherwise.
    Status PutSobs(const tsobs& rec, bool ignoreDocNumber);
    // PutSobs for a reading that keeps every right it gives: a row of `kept` (one the same
    // reading wrote) is never overwritten. What the row held before it was overwritten
    // goes to replaced (empty when a row was appended); recno: the row written.
    Status PutSobsKeeping(const tsobs& rec, bool ignoreDocNumber, const std::set<uint32_t>& kept, uint32_t& recno,
                          std::optional<tsobs>& replaced);

    static std::span<const tcadcaption> Captions();

private:
    bool SameRight(const tsobs& rec, bool ignoreDocNumber) const;
    tboundcolumns<tsobs> columns_;
};

// Restrictions on parcels ("og"); forms and the exchange import work on its open table.
class togdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    bool CreateFile() override;
    // Rebuilt when it has too few columns or "VIDOGR" cannot hold four digits.
    void CheckStructure() override;
};

// A code table of two columns, an integer code and a name: issuers ("IZ") and localities
// ("me").
class tcodenamedbfile : public tcaddbfile {
public:
    // Writes the name of the code, appending the row when the code is new (only when the
    // table can be modified).
    void PutName(int32_t code, std::string_view name);
    // The trimmed name of the code; false and empty when the code is absent.
    bool GetName(int32_t code, std::string& name);
    // The code of a name through the name tag; the code tag is active again afterwards.
    bool FindByName(std::string_view name, int32_t& code);

    void BindFields() override;

protected:
    // The name as this table trims it.
    virtual std::string TrimName(std::string_view raw) const;
    int fCode_ = -1;
    int fName_ = -1;
};

// Issuers of documents ("IZ").
class tizdbfile : public tcodenamedbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    bool CreateFile() override;
    void CheckStructure() override;
};

// Localities inside the territory ("me"); names are trimmed of control characters too.
class tmedbfile : public tcodenamedbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    bool CreateFile() override;
    void CheckStructure() override;

protected:
    std::string TrimName(std::string_view raw) const override;
};

// Districts of the settlement ("nk").
class tnkdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    bool CreateFile() override;
};

} // namespace qm
