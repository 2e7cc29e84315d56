// The seven forest inventory tables of a project, one set per forest enterprise, beside the
// project's map file: sub-compartments (po), tree species (dv), future composition (co),
// compartments (O), forest units (tu), land territories (ze) and management sheets (sl).
// Each object finds rows by the compartment and sub-compartment keys (db/forest/keys.h), reads
// them into the records of db/forest/invrecords.h and writes them back, appending missing rows.
//
// Every operation opens its table on demand; when the table cannot be opened, finds answer
// "not found" (with the record cleared for the key) and puts do nothing. A failed row write
// is shown through DbReport with the table's prefix ("pod ", "dv ", ...) and the row is
// cancelled; operations marked "not guarded" return the engine's status instead.
// Refused (po, dv, co, O) says, before a write, why a row would not take a record: a
// number wider than its column, by the table's own columns (tboundcolumns::Refused).
//
// A "from DOS" flag means that the sub-compartment text comes from a map (MIK) and is
// converted to Windows-1251 before it becomes a key.
#pragma once

#include "db/forest/gsdbfile.h"
#include "db/forest/invrecords.h"
#include "db/tables/columnmap.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// What a sub-compartment's label shows of its row: the territory, ownership, forest and
// sub-compartment kinds and the project area (hectares).
struct tpodlabelrow {
    int32_t vt = 0;
    int32_t vs = 0;
    int32_t vg = 0;
    int32_t vp = 0;
    double larea = 0;
};

// What a label shows of a tree-species row: the species and, when there is one (DV > 0),
// its storey and share.
struct tdvlabelrow {
    int32_t number = 0;
    int32_t dv = 0;
    int32_t et = 0;
    int32_t u = 0;
};

// A label row with the sub-compartment key it stands under (Windows-1251, as the row holds
// it, without trailing blanks): the rows of one compartment as tlabelrows reads them.
struct tpodlabelkeyrow {
    std::string pod;
    tpodlabelrow row;
};
struct tdvlabelkeyrow {
    std::string pod;
    tdvlabelrow row;
};

// A sub-compartment key as a label row keeps it: the row's text without trailing blanks, a
// NUL inside it read as a blank.
std::string LabelPodKey(std::string_view text);

// Puts a tree-species row of a label among those before it as tdvdbfile::GetList orders
// them: by number, a row before those that already have its number.
void InsertByNumber(std::vector<tdvlabelrow>& rows, const tdvlabelrow& row);

// The field lists, in column order.
std::span<const tdefrec> PoFieldList(); // 93 columns
std::span<const tdefrec> DvFieldList(); // 20
std::span<const tdefrec> CoFieldList(); // 8
std::span<const tdefrec> OFieldList();  // 10
std::span<const tdefrec> TuFieldList(); // 7
std::span<const tdefrec> ZeFieldList(); // 3
std::span<const tdefrec> SlFieldList(); // 6

class tpodbfile : public tgsdbfile {
public:
    static constexpr int kColumnCount = 93;

    void Init(std::string_view prefix, const std::string& path);

    bool FindPod(std::string_view otdel, std::string_view pod, bool fromDos, tpodrec& rec);
    // Only the columns a label shows (VT, VS, VG, VP, LAREA) of the row: a map reads them for
    // each of its sub-compartments on a drawing. False, with the row cleared, when absent.
    bool FindLabelRow(std::string_view otdel, std::string_view pod, bool fromDos, tpodlabelrow& row);
    // The same columns of every row of the compartment, in key order, each with its
    // sub-compartment key: one key search for all of them. Empty when it has none.
    void GetOtdelLabelRows(std::string_view otdel, std::vector<tpodlabelkeyrow>& rows);
    void PutPod(std::string_view otdel, std::string_view pod, bool fromDos, const tpodrec& rec);
    // PutPod, with the failure returned instead of shown. Not guarded.
    [[nodiscard]] Status StorePod(std::string_view otdel, std::string_view pod, bool fromDos, const tpodrec& rec);
    std::string Refused(const tpodrec& rec);
    // The named column of the row as a whole number; 0 when the row is absent.
    bool GetIntField(std::string_view otdel, std::string_view pod, bool fromDos, std::string_view column,
                     int32_t& value);
    // Writes the named column of the row (a column the record does not carry, such as
    // SECHGOD); nothing when the row or the column is absent. Not guarded.
    [[nodiscard]] Status SetIntField(std::string_view otdel, std::string_view pod, bool fromDos,
                                     std::string_view column, int32_t value);
    // Writes AREA := area (square metres) and XA := area / 10000, appending the row when
    // absent; a row another program removed while the table was held is refused, not made
    // again (PodRemovedByOther). The sub-compartment text always comes from a map. Not
    // guarded.
    [[nodiscard]] Status SetArea(std::string_view otdel, std::string_view pod, double area);
    // SetArea's refusal of a row another program removed, for a caller that tells it apart
    // from the other failures of a pass. The texts come from a map.
    static Status AreaRowGone(std::string_view otdel, std::string_view pod);
    // Whether another program removed the sub-compartment's row while this process held
    // the table (tgsdbfile::RemovedByOther), the texts normalised as FindPod does.
    bool PodRemovedByOther(std::string_view otdel, std::string_view pod, bool fromDos);
    // AREA of the row (square metres); 0 when absent. The text always comes from a map.
    double GetArea(std::string_view otdel, std::string_view pod);

    // The current row into a record, and a record into the current row (in edit state).
    void ReadRow(tpodrec& rec);
    Status WriteRow(const tpodrec& rec);

    void BindFields() override;
    void CheckStructure() override;

protected:
    std::span<const tdefrec> FieldList() const override { return PoFieldList(); }

private:
    tboundcolumns<tpodrec> columns_;
    tboundcolumns<tpodlabelrow> labelColumns_;
};

class tdvdbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    // Every row of the sub-compartment, ordered by number; an empty list when there is
    // none. The text always comes from a map.
    std::unique_ptr<tdvlist> GetList(std::string_view otdel, std::string_view pod);
    // The same rows in the same order with only the columns a label shows (NUMBER, DV, and
    // ET and U when DV > 0). The text always comes from a map.
    void GetLabelRows(std::string_view otdel, std::string_view pod, std::vector<tdvlabelrow>& rows);
    // The same columns of every row of the compartment, in key order (the rows of one
    // sub-compartment in table order), each with its sub-compartment key.
    void GetOtdelLabelRows(std::string_view otdel, std::vector<tdvlabelkeyrow>& rows);
    bool FindRow(std::string_view otdel, std::string_view pod, tdvrec& rec, int32_t number);
    void PutRow(std::string_view otdel, std::string_view pod, const tdvrec& rec, int32_t number);
    // PutRow, with the failure returned instead of shown. Not guarded.
    [[nodiscard]] Status StoreRow(std::string_view otdel, std::string_view pod, const tdvrec& rec, int32_t number);
    std::string Refused(const tdvrec& rec);

    // The current row into a record: keys, NUMBER and DV, the rest only when DV > 0.
    void ReadRow(tdvrec& rec);

    void BindFields() override;
    // Column D must hold 100: a table whose D is missing, not numeric or narrower than
    // three whole digits is rebuilt. Decided from the column's descriptor; no row is
    // written.
    void CheckStructure() override;

protected:
    std::span<const tdefrec> FieldList() const override { return DvFieldList(); }

private:
    Status WriteRow(const tdvrec& rec);
    // The row's label columns: NUMBER and DV, ET and U only when DV > 0.
    tdvlabelrow ReadLabelRow(trowreader& r) const;
    tboundcolumns<tdvrec> columns_;
    tboundcolumns<tdvlabelrow> labelColumns_;
};

class tcodbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    bool FindRow(std::string_view otdel, std::string_view pod, tcorec& rec, int32_t number);
    void PutRow(std::string_view otdel, std::string_view pod, const tcorec& rec, int32_t number);
    // PutRow, with the failure returned instead of shown. Not guarded.
    [[nodiscard]] Status StoreRow(std::string_view otdel, std::string_view pod, const tcorec& rec, int32_t number);
    std::string Refused(const tcorec& rec);
    void ReadRow(tcorec& rec);

    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return CoFieldList(); }

private:
    Status WriteRow(const tcorec& rec);
    tboundcolumns<tcorec> columns_;
};

class todbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    // When the table opens: the record cleared for the compartment and filled from its row;
    // vt 0 when there is no row. When it cannot be opened the record is left alone.
    void FindOtdel(std::string_view otdel, torec& rec);
    // Appends a row for the compartment when there is none. Not guarded.
    [[nodiscard]] Status AddOtdel(std::string_view otdel);
    // Whether another program removed the compartment's row while this process held the
    // table (tgsdbfile::RemovedByOther).
    bool OtdelRemovedByOther(std::string_view otdel);
    void PutOtdel(std::string_view otdel, const torec& rec);
    // PutOtdel, with the failure returned instead of shown. Not guarded.
    [[nodiscard]] Status StoreOtdel(std::string_view otdel, const torec& rec);
    std::string Refused(const torec& rec);

    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return OFieldList(); }

private:
    bool FindOtdelRow(const std::string& key);
    tboundcolumns<torec> columns_;
};

class ttudbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    // The forest unit's name; empty when absent.
    std::string GetName(int32_t tu);
    // Whether the table has the forest unit (a unit may have an empty name).
    bool HasUnit(int32_t tu);
    void PutName(int32_t tu, std::string_view name);

    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return TuFieldList(); }

private:
    bool FindUnit(int32_t tu);
    int fTu_ = -1, fName_ = -1;
};

class tzedbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);

    // The territory's EKATTE code and name; both empty when absent.
    bool GetZeml(int32_t zeml, std::string& eknm, std::string& name);
    // Writes the territory row of that number, appending it when absent. Not guarded.
    [[nodiscard]] Status PutZeml(int32_t zeml, std::string_view eknm, std::string_view name);
    // Why a row would refuse the territory's number (RefusedColumnText: wider than its
    // column); empty when it takes it, or when no row can be begun. Nothing is written.
    std::string Refused(int32_t zeml);
    // The number of the territory with the EKATTE code; a code not yet listed is appended
    // under the largest number + 1, so a number is never given twice, even after a row was
    // deleted. 0 when the table cannot be opened or the row cannot be written (LastError).
    int32_t ZemlOfEknm(std::string_view eknm, std::string_view name = {});

    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return ZeFieldList(); }

private:
    bool FindZeml(int32_t zeml);
    int fZeml_ = -1, fEknm_ = -1, fName_ = -1;
};

class tsldbfile : public tgsdbfile {
public:
    void Init(std::string_view prefix, const std::string& path);
    void BindFields() override;

protected:
    std::span<const tdefrec> FieldList() const override { return SlFieldList(); }

private:
    int fSl_ = -1;
};

} // namespace qm
