// The statements of the inventory searches and group edits: the tree-species search, the
// compartment search, the group edits of compartments and sub-compartments and the
// deletes of search results. Values a user typed are checked and quoted here, so a clean
// input gives the usual statement texts and no input can change a statement's meaning.
//
// Texts are Windows-1251.
#pragma once

#include "core/result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One ticked or cleared range of a search form.
struct tsearchrange {
    bool On = false;
    std::string Lower; // as typed
    std::string Upper; // as typed
};

// The tree-species search: the species, the ranges of share, site class, age, diameter,
// height, cutting percentage, stock and stock per hectare (in that order), and the two
// kinds of cutting.
struct tspeciescriteria {
    std::string Species;
    std::array<tsearchrange, 8> Ranges;
    std::string Sech1;
    std::string Sech2;
};
// The captions of the ranges, for messages: "Участие", "Бонитет", ...
const std::array<std::string, 8>& SpeciesRangeCaptions();

// The join of "<code>dv.dbf" (storey 2 rows) with "<code>po.dbf" of real sub-compartments
// that the criteria make. Fails naming the box whose text is not a number.
Result<std::string> SpeciesSearchSql(const tspeciescriteria& criteria, std::string_view organisationCode,
                                     char decimalSeparator);

// The compartment search: ranges of VT, PO, TU, SL and XA in that order; lines joined by
// "\n". Fails naming the criterion whose bound is not a number.
Result<std::string> OtdelSearchSql(const std::array<tsearchrange, 5>& criteria, std::string_view organisationCode,
                                   char decimalSeparator);

// The compartment range of a group edit: "За всички" (no range) or "от отдел .. до отдел".
struct tgrouprange {
    bool On = false;
    std::string LowerKey; // compartment keys; equal for a range of one compartment
    std::string UpperKey;
    bool Contains(std::string_view otdelKey) const;
};
// Reads the two boxes of a chosen range (the smaller number first whatever the order);
// fails naming the box that holds no whole number.
Result<tgrouprange> GroupRange(bool chosen, std::string_view fromText, std::string_view toText);

// The values of the sub-compartment group edit; empty texts and absent flags change nothing.
struct tgroupeditpod {
    std::string VT, VS, ZEML, VG;
    std::optional<bool> NaturaH;
    std::optional<bool> NaturaB;
};
// The values of the compartment group edit.
struct tgroupeditotdel {
    std::string TU, VT, PO, SL;
};
// The assignments "VT=2,VS=1,..." in the table's order; empty when no value is given.
// Fails naming the box whose text is no whole number.
Result<std::string> GroupEditAssignments(const tgroupeditpod& values);
Result<std::string> GroupEditAssignments(const tgroupeditotdel& values);
// The UPDATE of all rows, or of the range: "UPDATE 'XYpo.dbf' set VT=2\n WHERE OTDEL='   12'".
std::string GroupEditSql(std::string_view table, const std::string& assignments, const tgrouprange& range);

// The deletes of a sub-compartment from "<code>po.dbf", "<code>co.dbf", "<code>dv.dbf".
std::vector<std::string> DeletePodStatements(std::string_view organisationCode, std::string_view otdel,
                                             std::string_view pod);
// The deletes of a compartment from "<code>o.dbf", the data module's sub-compartment table,
// "<code>co.dbf" and "<code>dv.dbf".
std::vector<std::string> DeleteOtdelStatements(std::string_view organisationCode, std::string_view podTable,
                                               std::string_view otdel);

} // namespace qm
