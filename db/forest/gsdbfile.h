// `tgsdbfile`: the base of every table of a forest enterprise's project. The table file
// lies in the folder of the project's map file and is named by the enterprise's two-letter
// code followed by the table code: for enterprise AB the sub-compartment table of the map
// /p/les.A is /p/ABpo.DBF (an existing file is found without regard to case).
//
// Each descendant gives its field list (CreateFile makes the file from it) and its tags.
// Keys are the compartment and sub-compartment keys of db/keys.h. Main thread only.
#pragma once

#include "db/tables/dbfields.h"
#include "db/tables/dbfile.h"
#include "db/tables/fieldlist.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tgsdbfile : public tdbfile {
public:
    // prefix: the enterprise code (at most 2 characters); tableCode: "po", "dv", ... (at most
    // 3 are kept); path: the map file. Builds the file name and opens the table.
    void Init(std::string_view prefix, std::string_view tableCode, const std::string& path,
              const std::vector<std::string>& tags);

    const std::string& Prefix() const { return prefix_; }
    const std::string& TableCode() const { return tableCode_; }

    bool CreateFile() override;

    // The file name (without extension) of a table of the project of a map file.
    static std::string TableFileName(std::string_view prefix, std::string_view tableCode, const std::string& path);

    // Whether another program removed the row of the keys (of the compartment alone when
    // podKey is empty) while this process held the table, the file looked at first: a row
    // that went, not one that was never there (DbfFile::RemovedByOther). Keys as the table
    // holds them (OtdelKey, PodKey).
    bool RemovedByOther(const std::string& otdelKey, const std::string& podKey = {});

protected:
    // The columns that CreateFile makes, in order.
    virtual std::span<const tdefrec> FieldList() const = 0;

    // Positions on the first row whose OTDEL and POD equal the keys, through the first tag
    // ("otdel+pod"), with the columns bound (once per layout of the table: every label of a
    // map looks its row up here). False when there is none; the cursor then stays where it
    // was.
    bool FindKeyRow(const std::string& otdelKey, const std::string& podKey);
    // The same for the first row of the compartment, whatever its sub-compartment.
    bool FindOtdelRows(const std::string& otdelKey);
    // Hands a reader of each row of the compartment to visit, in key order from its first
    // row: one key search for all of them. Nothing when it has none.
    template <class Visit> void EachOtdelRow(const std::string& otdelKey, Visit&& visit) {
        if (!CheckOpen() || !FindOtdelRows(otdelKey)) return;
        for (DbfTable& t = Table(); !t.Eof(); t.Next()) {
            trowreader r(t);
            if (!RowHasOtdel(r.Row(), otdelKey)) return;
            visit(r);
        }
    }
    // Whether the current row has these keys (trailing blanks ignored).
    bool RowHasKey(const std::string& otdelKey, const std::string& podKey) const;
    // Whether the row holds the compartment's key (its bytes taken once: a walk's step).
    bool RowHasOtdel(const trowbytes& row, std::string_view otdelKey) const;
    // Positions on the row of the keys whose column NUMBER holds the number, walking the
    // key's rows from the first. False when there is none.
    bool FindNumberedRow(const std::string& otdelKey, const std::string& podKey, int32_t number);

    // Column numbers of OTDEL and POD, bound by BindKeyFields.
    void BindKeyFields();
    int fOtdel_ = -1;
    int fPod_ = -1;

private:
    // Positions on the first row of the key through the first tag, the columns bound.
    bool FindFirstRow(const std::vector<DbfValue>& key);

    std::string prefix_;
    std::string tableCode_;
};

} // namespace qm
