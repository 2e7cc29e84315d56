// The six parcel-like tables of a land territory and their one row record `timot`: the
// parcels of the cadastral map ("KE"), the parcels of the old cadastre ("SK", the same
// structure), the forest data of parcels ("LE"), the parcels of the regulation plan ("RG"),
// the attached places ("PM") and the utility networks ("PK"). Each table fills only its own
// part of the record; the other parts keep the caller's values.
//
// Object numbers `nomke` are 64-bit: district × 1 000 000 + parcel × 100 + building.
// Texts are Windows-1251. Main thread only.
#pragma once

#include "db/cadastre/cadbase.h"
#include "db/tables/columnmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The parcel part ("KE", "SK"). Dates are "dd.mm.yyyy" texts.
struct timotrec {
    int32_t handle = 0; // read only
    int32_t ntp = 0;
    int32_t ntpnew = 0;
    int32_t vt = 0;
    int32_t vtnew = 0;
    int32_t vs = 0; // written right-aligned in the column's width (" 5")
    int32_t spare1 = 0;
    std::string nomul;
    std::string nom;
    int32_t spare2 = 0;
    int32_t typ = 0;
    int32_t plan = 0;
    int32_t kat = 0;
    int32_t kat2 = 0;
    int32_t kat3 = 0;
    int32_t wast = 0;
    int32_t nimot = 0;
    int32_t mes = 0;
    int32_t nwg = 0;
    int32_t revir = 0;
    std::string nomer14;
    std::string date14;
    std::string nomeroc;
    std::string dateoc;
    int32_t ogr1 = 0;
    int32_t ogr2 = 0;
    int32_t ogr3 = 0;
    std::string skicanomer; // at most 6
    std::string skicadata;  // at most 10
    bool reg = false;
    char datatype = ' ';
    std::string regdate;
    std::string enddate;
    std::string partida;
    bool vavod = false;
    double docarea = 0;
    double a2 = 0;
    double a3 = 0;
    std::string kvnomer4; // read only
    std::string kvdata4;  // read only
    double suma4 = 0;     // read only
};

// The regulation part ("RG").
struct tregrec {
    int32_t otr = 0;
    int32_t vidz = 0;
    int32_t harz = 0;
    int32_t plan = 0;
    int32_t vs = 0;
};

// The attached-place part ("PM"); the record's head `nomke` holds the place number.
struct tpmrec {
    int64_t nomke = 0;  // the "NOMKE" column / 100
    int32_t parcel = 0; // the "PARCEL" column / 100
    bool ured = false;
    std::string datdok; // at most 10
    std::string nomdok; // at most 13
};

// The utility-network part ("PK"), kept for the network forms and the exchange import;
// this layer only gives it its defaults.
struct tpkad {
    int32_t layer = 0;
    std::string nomer;
    int32_t god = 0;
    std::string owner;     // two-character code
    std::string operator_; // two-character code
    int32_t mater = 0;
    int32_t forma = 0;
    int32_t typekl = 0;
    int32_t broj = 0;
    int32_t polagane = 0;
    int32_t derivat = 0;
    int32_t harakt = 0;
    int32_t brojkab = 0;
    int32_t brojcevi = 0;
    int32_t voltage = 0;
    double diam = 0;
    double diam2 = 0;
    double depth = 0;
    double dist = 0;
};

// The manhole part ("PK").
struct tshahti {
    int32_t typept = 0;
    double wallwi = 0;
    double length = 0;
    std::string zabel;
};

// The forest part ("LE").
struct tlerec {
    int32_t spare1 = 0;
    std::string podnomer; // at most 4
    int32_t vt = 0;
    int32_t dv = 0;
    int32_t vg = 0;
    int32_t vp = 0;
    int32_t proizhod = 0;
    int32_t pred = 0;
    std::string dl; // at most 2
    int32_t spare2 = 0;
    int32_t wasr = 0;
    int32_t wiso = 0;
    int32_t diam = 0;
    int32_t mes = 0;
    double zapas = 0;
    int32_t vs = 0;
};

struct timot {
    uint8_t state = 0; // 1 after every new-row default; not stored
    int64_t nomke = 0;
    double plost = 0;
    std::string fname;
    std::string note; // not stored by these tables
    timotrec ke;
    tregrec rg;
    tpmrec pm;
    tpkad pk;
    tshahti shaht;
    tlerec le;
};

// The sub-compartment text of an object number: c = number mod 1000; above 100, c mod 100
// in digits; 1..27 a letter of "абвгдежзиклмнопрстуфхцчшщюя"; 28..54 the letter and "1",
// 55..81 and "2", 82..100 and "3"; empty for 0 and for negative numbers.
std::string SubCompartmentText(int64_t number);

// The two texts of an SQL insert of a parcel: the column list "(ekatte,nomke,...)" and the
// value list " values ('ekatte',...)".
struct tinsertsql {
    std::string columns;
    std::string values;
};

class timotdbfile : public tcaddbfile {
public:
    // Opens the table of the territory and fills the template row with the defaults of
    // the empty key.
    void Init(const std::string& ekatte, const std::string& folder);

    // Finds the row of the key into the record: true when found. Otherwise the record is
    // the template row with that number, `docarea` 0, today's `regdate` and a blank
    // `datatype` (the forest part gets its new-row defaults), and the table is unchanged.
    bool FindImot(std::string_view key, timot& rec);
    // Writes the record to the row of the key, appending the row when it is absent. A
    // table that cannot be opened takes nothing; an append the engine refuses (a read-only
    // table) is returned.
    Status PutImot(std::string_view key, const timot& rec);
    // Makes sure the row of the key exists (with the new-row defaults) and stores the area
    // when it differs from the stored one by 0.1 or more.
    void SetPlost(std::string_view key, double area);

    // The current row to the table's fields of the record, and back (only when the table
    // can be modified; a failure is shown and the row keeps its old values).
    virtual void ReadImot(timot& rec) = 0;
    virtual void WriteImot(const timot& rec) = 0;
    // The table's new-row defaults for a key.
    virtual void InitImot(std::string_view key, timot& rec) = 0;
    // The insert texts of the record for this table; only the parcel tables build them,
    // and only when the table opens and can be modified. Nothing is run.
    virtual std::optional<tinsertsql> MakeInsertSql(const timot&) { return std::nullopt; }

    timot& Template() { return template_; }

protected:
    // The tags and the code of the table.
    virtual std::vector<std::string> Tags() const = 0;
    virtual std::string TableCode() const = 0;

    int fKey_ = -1;
    int fPlost_ = -1;

private:
    timot template_;
};

// Parcels of the cadastral map ("KE").
class tkedbfile : public timotdbfile {
public:
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;
    void ReadImot(timot& rec) override;
    void WriteImot(const timot& rec) override;
    void InitImot(std::string_view key, timot& rec) override;
    std::optional<tinsertsql> MakeInsertSql(const timot& rec) override;

protected:
    std::vector<std::string> Tags() const override { return {"NOMKE"}; }
    std::string TableCode() const override { return CadLayerCode(1); }

private:
    tboundcolumns<timot> columns_;
    int fImtype_ = -1;
};

// Parcels of the old cadastre ("SK"): the structure and behaviour of "KE".
class tskdbfile : public tkedbfile {
protected:
    std::string TableCode() const override { return CadLayerCode(5); }
};

// Forest data of parcels ("LE").
class tledbfile : public timotdbfile {
public:
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;
    void ReadImot(timot& rec) override;
    void WriteImot(const timot& rec) override;
    void InitImot(std::string_view key, timot& rec) override;

protected:
    std::vector<std::string> Tags() const override { return {"nomke"}; }
    std::string TableCode() const override { return CadLayerCode(6); }

private:
    tboundcolumns<timot> columns_;
};

// Parcels of the regulation plan ("RG"), keyed by "PARCEL" = number × 100.
class trgdbfile : public timotdbfile {
public:
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;
    int64_t KeyOfText(std::string_view text) override;
    // Reads the row; an ownership kind that the plan does not allow is normalised and, when
    // the table can be modified, written back.
    void ReadImot(timot& rec) override;
    void WriteImot(const timot& rec) override;
    void InitImot(std::string_view key, timot& rec) override;

protected:
    std::vector<std::string> Tags() const override { return {"parcel"}; }
    std::string TableCode() const override { return CadLayerCode(2); }

private:
    tboundcolumns<timot> columns_;
};

// Attached places ("PM"), keyed by "PRNOMER".
class tpmdbfile : public timotdbfile {
public:
    void BindFields() override;
    bool CreateFile() override;
    void ReadImot(timot& rec) override;
    void WriteImot(const timot& rec) override;
    void InitImot(std::string_view key, timot& rec) override;

protected:
    std::vector<std::string> Tags() const override { return {"prnomer", "nomke", "parcel"}; }
    std::string TableCode() const override { return CadLayerCode(3); }

private:
    tboundcolumns<timot> columns_;
};

// Utility networks ("PK"); their rows are edited by the network forms, not through `timot`.
class tpkdbfile : public timotdbfile {
public:
    void BindFields() override;
    bool CreateFile() override;
    void CheckStructure() override;
    void ReadImot(timot&) override {}
    void WriteImot(const timot&) override {}
    void InitImot(std::string_view key, timot& rec) override;

    // The network columns of the open table, bound by BindFields.
    struct columns {
        int id = -1, layer = -1, diam = -1, depth = -1, god = -1, mater = -1, forma = -1, typekl = -1, broj = -1;
        int diam2 = -1, dist = -1, polagane = -1, derivat = -1, harakt = -1, brojkab = -1, brojcevi = -1;
        int voltage = -1;
    };
    const columns& Columns() const { return c_; }

protected:
    std::vector<std::string> Tags() const override { return {"nomke", "ID", "LAYER"}; }
    std::string TableCode() const override { return CadLayerCode(4); }

private:
    columns c_;
};

} // namespace qm
