// The statistical forms ОГФ 2 (wooded area by species and age class), ОГФ 3 (growing stock
// by species and age class) and ОГФ 6 (wooded area by fullness and age class, one page
// per forest kind): reports 15, 16 and 17.
//
// The data step is headless: the working table "dvpoall.dbf" in the map folder (one row
// per species row of a real sub-compartment, joined with its sub-compartment and the
// species list "ndv.dbf" of the program folder), one aggregate statement per cell, and the
// summary rows. A cell whose statement fails stops the fill with a message naming the row,
// the class and the failure; nothing is printed then. `Tfrvogf` runs one form: output
// dialog, data behind the busy window, pages, output.
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "reports/ogfrows.h"
#include "reports/reportcontext.h"
#include "reports/reportui.h"

#include "platform/report/reportwriter.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

class tafile;

// The statement that creates the working table in the folder (its thirteen columns).
std::string DvPoAllCreateSql(const std::string& mapFolder);
// Builds "dvpoall.dbf" in the map folder from the project's "po" and "dv" tables and
// "ndv.dbf"; the query files it uses are removed whatever happens.
Status PrepareDvPoAll(const std::string& mapFolder, const std::string& programFolder, const std::string& code);

// The statement of one cell of ОГФ 2 or ОГФ 3 (form 2 or 3): column 0 is the total, 1 to 8
// the age classes, 9 the over-storey (ОГФ 3). Empty for rows that run no statement.
std::string Ogf23CellSql(int form, const togfrowdef& row, int column);
// The statement of one cell of ОГФ 6: column 0 the total of the fullness, 1 on its classes.
std::string Ogf6CellSql(int kind, int fullness, int column);

// The values of the 53 rows of ОГФ 2 (form 2: hundredths of a hectare in the first nine
// slots) or ОГФ 3 (form 3: cubic metres) before any rounding; separator rows hold -1.
using togf23values = std::array<int64_t, 10>;
Status FillOgf23Values(const std::string& mapFolder, int form, std::vector<togf23values>& values);

// Fill the tables from "dvpoall.dbf" of the map folder. ОГФ 2 and 6 round to one decimal
// once every row is complete, as the reports round, so summary rows add unrounded values
// and a group adds up to its total.
Status FillOgf2(const std::string& mapFolder, std::array<togf2rrec, kOgf23Rows>& rows);
Status FillOgf3(const std::string& mapFolder, std::array<togf3rrec, kOgf23Rows>& rows);
Status FillOgf6(const std::string& mapFolder, std::array<togf6rrec, kOgf6Kinds * kOgf6RowsPerKind>& rows);

// The busy window shown while a form fills its table (the windows install it).
struct togfbusy {
    std::function<void(const std::string& caption)> show;
    std::function<void()> tick; // after each statement: lets the window draw
    std::function<void()> hide;
};
togfbusy& OgfBusy();

// What the page heads print.
struct togfhead {
    std::string orgKind, enterprise, directorate;
    std::vector<std::string> kindNames; // ОГФ 6: the names of forest kinds 1 to 7 ("" unknown)
};
// The report titles (15, 16, 17).
std::string OgfTitle(uint8_t number);
// The pages of the forms from their filled tables.
void LayoutOgf23(treportwriter& w, int form, const togfhead& head, const togfrows& rows);
void LayoutOgf6(treportwriter& w, const togfhead& head, const togfrows& rows);

class Tfrvogf {
public:
    // Does the whole run of report 15, 16 or 17 for the document.
    Tfrvogf(tafile& document, uint8_t number, treportcontext& context, treportui& ui, const std::string& programFolder);
    Tfrvogf(const Tfrvogf&) = delete;
    Tfrvogf& operator=(const Tfrvogf&) = delete;

private:
    Status preparedata();
    void printreport();
    Status fill();

    tafile& doc_;
    uint8_t number_;
    treportcontext& context_;
    treportui& ui_;
    std::string programFolder_, mapFolder_, code_;
    std::string orgKind_, orgKindShort_;
};

} // namespace qm
