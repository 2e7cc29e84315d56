// The Word exporters: a report table or a data set written as an RTF document for the word
// processor, with the page set-up, repeated heading rows, page header (title, organisation
// line, page numbers) and footer in the file itself, then opened in the program the desktop
// associates with ".rtf". One builder per kind of source:
//   - any data set (the query builder's results, the nomenclature browser, the error lists);
//   - the table reports of the catalogue (lists, balance, sheets) by their table printer;
//   - the ОГФ1 area balance, the ОГФ2 and ОГФ3 tables, the taxation description.
// A builder only makes the document; WriteWordDocument saves it (temporary file renamed
// into place) and OpenWordDocument hands it over. Dates are today's (Engine().Today()).
//
// Texts are Windows-1251; paths UTF-8. Main thread only.
#pragma once

#include "platform/report/tableprinter.h"
#include "platform/richtext/rtfwriter.h"

#include "core/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class tdataset;

// The organisation and file texts the headers print.
struct twordorg {
    std::string kind;        // "държавно горско стопанство", ...; empty when unknown
    std::string kindShort;   // "ДГС", "ДДС", ...
    std::string name;        // enterprise name
    std::string code;        // enterprise code
    std::string directorate; // regional directorate
    std::string testedFile;  // the tested file of the error lists
};

// "Система:  Quillmarsh v1.00" + TAB + "Дата: " + today.
trtfparagraph WordFooterLine();
// A number as "%<width>.<decimals>f" with the user's decimal separator, rounded as the
// printed reports round (the decimal value, an exact half away from zero).
std::string WordNumber(double value, int width, int decimals);
// The text cell of a Word table.
trtfcell WordCell(std::string text, trtfalign align = trtfalign::Left);

// Saves the document (temporary file renamed into place).
Status WriteWordDocument(const std::string& path, const trtfdocument& document);
// Opens it in the word processor; missingMessage when there is none (the file stays).
bool OpenWordDocument(const std::string& path, std::string_view missingMessage);

// --- Any data set ---------------------------------------------------------------------
// The visible fields of the data set as a table (heading row, one row per record). The data
// set's name selects the extras: "qerr" gets the error total row, "qerr1" narrower columns,
// "qAllSearch" and "qAllSearch1" landscape pages. The data set's current record is kept.
// A record that cannot be read is shown as failure (failure set) and the table keeps what
// was filled.
trtfdocument DataSetToWord(tdataset& dataSet, bool organisationHeader, const std::string& title, const twordorg& org,
                           Status* failure = nullptr);
// `TfRVWORD`: the export into the chosen file (empty: nothing happens, false): a record
// that could not be read and a file that could not be written are shown as their message;
// the written file is opened in the word processor ("MSWord не е инсталиран" without one).
// True when the file was written.
bool TfRVWORD(const std::string& fileName, tdataset& dataSet, bool organisationHeader, const std::string& title,
              const twordorg& org);

// --- Table reports --------------------------------------------------------------------
// The columns of a table printer over its table, with the totals row of the report kind
// ("qSpis", "qStop", "tBalG", "qPOLi"; anything else: an empty row).
struct twordtablereport {
    std::string kind;
    std::string title;
    bool landscape = false;
    const ttableprinter* printer = nullptr; // its columns
    const treporttable* table = nullptr;
};
trtfdocument TableReportToWord(const twordtablereport& report, const twordorg& org);

// --- ОГФ1 area balance ----------------------------------------------------------------
struct togf1wordrow {
    int vp = 0;                 // land-kind code
    std::string vpname;         // its name
    std::array<double, 7> vg{}; // VG1 .. VG7
    double total = 0;           // rTotal
};
// The balance in four groups with the form's running totals and the share column. A total
// area of 0 prints "-" for every share.
trtfdocument Ogf1ToWord(const std::vector<togf1wordrow>& rows, const twordorg& org);

// --- ОГФ2 and ОГФ3 --------------------------------------------------------------------
// One row of the form: its label and the values of its columns (9 areas for ОГФ2, 10 whole
// numbers for ОГФ3); a negative value prints empty, 0 as "-".
struct togfwordrow {
    std::string label;
    std::vector<double> values;
};
// number 15 (ОГФ2) or 16 (ОГФ3); the 53 rows of the form in order.
trtfdocument OgfTablesToWord(uint8_t number, const std::vector<togfwordrow>& rows, const std::string& title);

// --- Taxation description -------------------------------------------------------------
struct ttaxspecies {
    std::array<std::string, 14> cells; // the display texts of the 14 visible columns
    double hoard = 0, usage = 0;       // of the usage share
};
struct ttaxdescription {
    std::string otdel, pod;     // trimmed compartment and sub-compartment
    std::string forestUnit;     // number + " ГСУ - " + name (or the bare number)
    std::string landKind;       // name of VP
    double area = 0;            // LAREA
    std::string economicClass;  // name of KLAS
    std::string landTerritory;  // name of ZEML
    std::string forestKind;     // name of VG
    std::string function;       // text 1
    std::string ownership;      // already composed ("Държавна собственост", ...)
    std::string structure;      // already composed from STROEJ and STATUS
    std::string position, soil; // texts 2, 3
    std::string siteType;       // name of MESTORASTE
    std::string obs;            // text 4
    std::string damages;        // the damage lines of the species, joined by line feeds
    std::string felling, afforestation, targets, soilPreparation; // texts 6, 7, NASOKA, 8
    std::vector<ttaxspecies> species;
};
// The ownership text of a VS code: 1, 2 state, 3, 4 municipal, else the nomenclature name.
std::string TaxOwnershipText(int vs, const std::string& nomenclatureName);
// The structure text of STROEJ and STATUS names.
std::string TaxStructureText(const std::string& structure, const std::string& state);
// The usage percentage of the totals row: the share of UsageShareText, "-" for 0.
std::string TaxUsagePercent(double usage, double hoard);
trtfdocument TaxationToWord(const ttaxdescription& description, const twordorg& org);

} // namespace qm
