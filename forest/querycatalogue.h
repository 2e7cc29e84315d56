// The attributes of the sub-compartment table that the query builder puts conditions on,
// and the connectors between its condition rows. Texts are Windows-1251.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// How a typed bound enters the statement.
enum class tsqlkind : uint8_t {
    Text = 0,    // quoted; OTDEL and POD as table keys
    Integer = 1, // a whole number
    Real = 2,    // a number, the decimal comma read as a point
};

// Where the name shown over a typed bound comes from.
enum class thintsource : uint8_t {
    None,
    Nomenclature, // a table of the program folder by its key column, its NAME shown
    ForestUnits,  // the project's forest units (TU, NAME)
    Territories,  // the project's land territories (ZEML, NAME)
};

struct tdefssql {
    int Number = 0;   // 1..69
    std::string Name; // column of the sub-compartment table
    tsqlkind Kind = tsqlkind::Integer;
    std::string Caption; // Windows-1251
    int PickList = 0;    // list of the nomenclature browser; 0 none
    thintsource Hint = thintsource::None;
    std::string HintTable; // nomenclature table file for thintsource::Nomenclature
};

inline constexpr int kPodFieldCount = 69;

// The catalogue in its order: entry i has Number i + 1.
const std::vector<tdefssql>& PodFields();
// The entry of a catalogue number; null outside 1..69.
const tdefssql* PodField(int number);
// The catalogue number of a column name, compared exactly (case-sensitive); 0 for none.
int PodFieldNumber(std::string_view name);

// The four connectors as shown ("И", "ИЛИ", "И НЕ", "ИЛИ НЕ") and as written in SQL.
const std::array<std::string, 4>& ConnectorTexts();
// The SQL connector of a shown text, blanks around ignored; "AND" for any other text.
std::string ConnectorSql(std::string_view shown);

} // namespace qm
