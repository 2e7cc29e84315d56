// Buildings ("sg"), additional parcel data ("im"), parcel history ("HI"), parcel-to-forest
// links ("GI"), plans and orders ("np") and streets ("nu") of a land territory.
//
// Texts are Windows-1251; dates are "dd.mm.yyyy" texts. Main thread only.
#pragma once

#include "db/cadastre/cadbase.h"
#include "db/cadastre/cadperson.h"
#include "db/tables/columnmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class tfeedback;

// One building.
struct tsgrada {
    int64_t nomke = 0;
    int32_t const_ = 0; // construction ("CONST")
    int32_t funcp = 0;
    int32_t funcpnew = 0;
    int32_t etaj = 0; // floors ("ETAJ", a character column)
    int32_t et2 = 0;  // floors below ground
    int32_t god = 0;  // year
    std::string oldnom;
    std::string blok;
    int32_t brpom = 0;
    std::string spare;
    int32_t legal = 0;
    std::string legaldata;
    int32_t objectid = 0; // read only
    float rplost = 0;     // read only
};

// Additional data of a parcel.
struct timotdop {
    int64_t nomke = 0;
    std::string oldnomke;
    std::string parcel;
    std::string kw;
    int32_t oldplan = 0;
    int32_t godcad = 0;
    int32_t godreg = 0;
};

// One plan or order.
struct tplan {
    int32_t plan = 0;
    std::string name;
    std::string zapn; // number of the order
    std::string zapd; // date of the order
    std::string na;
    int32_t izd = 0;
};

// One street.
struct tulica {
    std::string nomul; // street code
    std::string ime;
    std::string vid;
    std::string eknm; // at most 5
    std::string grao; // at most 5
};

// A link between two objects of the parcel history.
struct thistrec {
    int64_t imot1 = 0;
    int64_t imot2 = 0;
    int32_t typ = 0;
    int32_t nomap1 = 0;
    int32_t nomap2 = 0;
    std::string regdate; // at most 10
};

// Buildings ("sg").
class tsgdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    // The building of the number; one that is not in the table gets the defaults and, when
    // the table can be modified, a row with them.
    bool FindSgrada(std::string_view number, tsgrada& rec);
    // The same without making a row for a building that is not in the table.
    bool ReadSgrada(std::string_view number, tsgrada& rec);
    // Writes the building, appending its row when new (only when the table can be modified).
    void PutSgrada(std::string_view number, const tsgrada& rec);
    // Legal states above 1 become 0 (every row, with progress when given).
    void FixLegal(tfeedback* progress);

private:
    tboundcolumns<tsgrada> columns_;
};

// Additional parcel data ("im").
class timdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    // The data of the parcel; a parcel without a row gets one with empty data (when the
    // table can be modified).
    void GetDop(std::string_view number, timotdop& rec);
    void PutDop(std::string_view number, const timotdop& rec);

private:
    tboundcolumns<timotdop> columns_;
    int fNomke_ = -1;
};

// Parcel history ("HI").
class thidbfile : public tcaddbfile {
public:
    // Opens the table and sets the kind "IMTYPE" of every row from its numbers.
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    // The kind of every row: 1 district, 2 parcel, 4 separate object (a building number
    // with an apartment), 3 building. Only rows whose kind differs are written.
    void SetImtypes(tfeedback* progress);
    // Adds the link unless the same link is present; the date of an existing one is updated.
    Status AddHistory(const thistrec& link);

private:
    tboundcolumns<thistrec> columns_;
    int fImtype_ = -1;
};

// Parcel-to-forest links ("GI").
class tgidbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    bool CreateFile() override;
    void CheckStructure() override;
};

// Plans and orders ("np").
class tnpdbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    void PutPlan(int32_t code, const tplan& rec);
    bool GetZapn(int32_t code, std::string& zapn);

    static std::span<const tcadcaption> Captions();

private:
    tboundcolumns<tplan> columns_;
};

// Streets ("nu").
class tnudbfile : public tcaddbfile {
public:
    void Init(const std::string& ekatte, const std::string& folder);
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;

    // Fills the street of rec.nomul; an empty EKATTE code becomes the territory's.
    bool GetUlica(tulica& rec);
    // The street of that name (through the name tag).
    bool FindByName(std::string_view name, tulica& rec);
    bool GetUlName(std::string_view code, std::string& name);
    void PutUlica(const tulica& rec);

    static std::span<const tcadcaption> Captions();

private:
    // The street's columns into the record, its code too when asked; an empty EKATTE code
    // becomes the territory's.
    void ReadUlica(tulica& rec, bool withCode);
    tboundcolumns<tulica> columns_;
};

} // namespace qm
