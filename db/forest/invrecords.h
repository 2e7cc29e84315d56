// Row records of the forest inventory tables: a sub-compartment (po), a tree-species row
// (dv) and the list of one sub-compartment's tree species, a future-composition row (co)
// and a compartment (O). Texts are Windows-1251; otdel and pod hold the keys of
// db/keys.h. Areas are square metres (area) and hectares (xa).
#pragma once

#include "core/baseobject.h"
#include "core/collection.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// One sub-compartment row of po. The columns NTL, TU, U1, P1, B1, DV2, U2, PR2, W2, P2,
// H2, B2, SECHGOD and SECH10 have no place here: reading leaves them alone and writing
// does not change them. W1 and SECH1/SECH2 are read into two copies each; a write takes
// W1 from w1b and SECH1..SECH9 from sechs.
struct tpodrec {
    int32_t vt = 0;
    std::string otdel;
    std::string pod;
    double area = 0;
    double xa = 0;
    int32_t vg = 0;
    int32_t vp = 0;
    int32_t lr = 0;
    int32_t zeml = 0;
    int32_t mestoraste = 0;
    int32_t dv1 = 0;
    int32_t w1 = 0;     // read copy of W1
    int32_t sech1 = -1; // read copy of SECH1
    int32_t sech2 = -1; // read copy of SECH2
    int32_t pr1 = 0;
    int32_t w1b = 0; // W1 as written
    int32_t h1 = 0;
    int32_t wiso = 0;
    int32_t d1 = 0;
    int32_t pochva = 0;
    int32_t vs = 0;
    double larea = 0;
    int32_t klas = 0;
    int32_t oblast = 0;
    int32_t podpoas = 0;
    int32_t izl = 0;
    int32_t relef = 0;
    int32_t naklon = 0;
    int32_t stroej = 0;
    int32_t status = 0;
    int32_t mehs = 0;
    int32_t kamen = 0;
    int32_t platnost = 0;
    int32_t depth = 0;
    int32_t wlajnost = 0;
    int32_t erozia = 0;
    int32_t osnskala = 0;
    int32_t bogat = 0;
    int32_t neleso = 0;
    int32_t sech = 0;
    int32_t secsect = 0;
    int32_t reserved = 0;
    std::array<int32_t, 9> sechs{};  // SECH1..SECH9 as written
    std::array<int32_t, 10> preds{}; // PRED1..PRED10
    int32_t stalk = 0;
    std::string shema; // at most 8 characters
    int32_t erosion1 = 0;
    std::string explan1; // at most 8 characters
    int32_t erosion2 = 0;
    std::string explan2;
    int32_t nasoka = 0;
    int32_t pcp1 = 0;
    double pcparea1 = 0;
    int32_t pcp2 = 0;
    double pcparea2 = 0;
    int32_t merge = 0;
    std::string shemal; // at most 8 characters
    int32_t purpos = 0;
    int32_t pasha = 0;
    std::string otdelout;
    std::string podout;
    bool naturab = false;
    bool naturah = false;
    int32_t mestoob = 0;
    int32_t zonanh = 0;
    int32_t zonanb = 0;

    // Clears the record for a key: otdel and pod normalised, sech1 and sech2 -1, every
    // other number and flag 0, every text empty.
    void Clear(std::string_view otdelText, std::string_view podText);
};

// One tree-species row of dv.
class tdvrec : public tbaseobject {
public:
    tdvrec() = default;
    tdvrec(const tdvrec&) = default;
    tdvrec& operator=(const tdvrec&) = default;

    std::string otdel;
    std::string pod;
    int32_t number = 0;
    int32_t dv = 0;
    int32_t et = 0;
    int32_t u = 0;
    int32_t pr = 0;
    int32_t w = 0;
    int32_t p = 0;
    double h = 0;
    int32_t b = 0;
    int32_t d = 0;
    double hoard = 0;
    double hoardh = 0;
    int32_t hoardm = 0;
    double hoardk = 0;
    double usage = 0;
    double usagek = 0;
    std::string damrange; // at most 5 characters
    int32_t damage = 0;

    // The keys normalised, the number set, every other field 0 or empty.
    void Init(std::string_view otdelText, int32_t numberValue, std::string_view podText);
};

// The tree species of one sub-compartment, ordered by number. No row is refused as a
// duplicate: a row goes before the rows that already have its number. Owns its records.
class tdvlist : public tsortedcollection {
public:
    tdvlist() : tsortedcollection(10, 2) {}
    ~tdvlist() override { FreeAll(); }

    tdvrec* Row(int32_t index) const { return static_cast<tdvrec*>(At(index)); }
    // 0 only for the same record; 1 when the first number is greater or equal, else -1.
    int Compare(const void* key1, const void* key2) override;
};

// One future-composition row of co.
struct tcorec {
    std::string otdel;
    std::string pod;
    int32_t number = 0;
    int32_t dv = 0;
    int32_t u = 0;
    int32_t b = 0;
    double ar = 0;
    std::string shemal; // at most 8 characters

    void Clear(std::string_view otdelText, int32_t numberValue, std::string_view podText);
};

// One compartment row of O.
struct torec {
    std::string otdel;
    int32_t tu = 0;
    int32_t po = 0;
    int32_t sl = 0;
    int32_t vo = 0;
    int32_t vt = 0;
    double xa = 0;

    // otdel normalised, tu, po, sl and vo 0, vt 2; xa keeps its value.
    void Clear(std::string_view otdelText);
};

} // namespace qm
