// The statistical forms ОГФ 1, 2, 3 and 6: their constant row tables (labels, species
// types and codes, extra conditions, summary and separator rows, age classes) and the
// filled tables of the last run of each form, which live for the program's life so that
// the Word exporters read what was printed.
//
// Labels are UTF-8 in the constant tables and Windows-1251 in the filled ones.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// --- Constant tables ------------------------------------------------------------------

enum class togfrowkind : uint8_t {
    Query,   // summed from the working table
    Label,   // "в.т.ч": the label and zeros
    Empty,   // a separator: every value -1, printed blank and unframed
    Summary, // the signed sum of earlier rows
};

// One row of ОГФ 2 and ОГФ 3. A species type or code of -1 is not given; an empty
// condition is none.
struct togfrowdef {
    const char* label;
    togfrowkind kind;
    int dvtyp;
    int dv;
    const char* cond2; // the extra condition of ОГФ 2
    const char* cond3; // of ОГФ 3 (without the storey term where ОГФ 2 has one)
    // Summary rows: rows (1-based) added, and rows subtracted.
    std::vector<int> plus, minus;
    bool shaded; // a group total, shaded 15 %
};

constexpr int kOgf23Rows = 53;
// The 53 rows in table order.
const std::vector<togfrowdef>& Ogf23RowDefs();

// An age class of a form: years from low to high (high 0: no upper bound).
struct tageclass {
    int low, high;
};
// ОГФ 6: forest kinds 1 to 7, each with its classes (kinds 1 to 3: eight of 20 years,
// kinds 4 to 7: thirteen of 5 years).
constexpr int kOgf6Kinds = 7;
constexpr int kOgf6RowsPerKind = 12;
const std::vector<tageclass>& Ogf6Classes(int kind);

// --- Filled tables --------------------------------------------------------------------

// A value of -1 is an empty cell (a separator row); 0 prints as "-".
struct togf2rrec {
    std::string label;
    std::array<double, 9> values{}; // ha, one decimal: total, classes I to VIII
};
struct togf3rrec {
    std::string label;
    std::array<int64_t, 10> values{}; // m3: total, classes I to VIII, over-storey
};
struct togf6rrec {
    std::string label;
    std::array<double, 14> values{}; // ha: the classes from the first slot, the total in the 14th
};

// The block totals of ОГФ 1 in hundredths of a hectare, per printed column VG1, VG2, VG3,
// VG4, VG6 and the row total, and the grand total of all rows.
struct togf1totals {
    std::array<std::array<int64_t, 6>, 4> blocks{}; // S1 to S4
    int64_t grand = 0;
};

struct togfrows {
    std::array<togf2rrec, kOgf23Rows> ogf2;
    std::array<togf3rrec, kOgf23Rows> ogf3;
    std::array<togf6rrec, kOgf6Kinds * kOgf6RowsPerKind> ogf6;
    togf1totals ogf1;
};

// The tables of the program's runs.
togfrows& OgfRows();

// An area cell of ОГФ 2 as the page and the Word table both show it: one decimal rounded
// by the report rule (RoundTenths), "-" for what rounds to 0, empty for a
// separator (negative); right-aligned in width (0: no blanks in front).
std::string Ogf2AreaText(double hectares, int width, char separator);

} // namespace qm
