// `TfRVRPTS`: the report catalogue. One instance runs one report of the catalogue by its
// number: it asks for the output (the output dialog), prepares the report's data from the
// project's tables, lays out the pages (page head, table printer), releases the data and
// sends the pages to the preview, the printer or a file. Working files it makes (query
// files, working tables) are removed when it is freed, whatever happened.
//
// Texts are Windows-1251; paths are the file system's. Main thread only.
#pragma once

#include "reports/reportcontext.h"
#include "reports/reportui.h"
#include "reports/wordexport.h"

#include "platform/report/tableprinter.h"

#include "core/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class tafile;

// One report of the catalogue: how it prepares, prints and releases its data.
struct treportdef {
    std::string name; // the report system's name
    double bottomMargin = 1.0;
    bool landscape = false;
    std::function<Status()> prepare;             // before print
    std::function<void(treportwriter&)> newPage; // page head
    std::function<Status(treportwriter&)> print; // the table printers and shells
    std::function<void()> release;               // after print
    ttableprinter* tablePrinter = nullptr;       // not owned
    std::string title;                           // for the table layout
    std::function<trtfdocument()> word;          // "към WORD": the document, after prepare
};

class TfRVRPTS {
public:
    // Creation: the document (not owned), the program folder ('/' at the end), the
    // organisation kind from "NGS.DBF"; then runs the report.
    TfRVRPTS(uint8_t number, tafile& document, treportcontext& context, treportui& ui,
             const std::string& programFolder);
    // FormDestroy: removes the working files.
    ~TfRVRPTS();
    TfRVRPTS(const TfRVRPTS&) = delete;
    TfRVRPTS& operator=(const TfRVRPTS&) = delete;

    // Publishes the run and executes the report of the number.
    void printreport(uint8_t number);

    // A query-file name "sql" + a random number below 1,110,000,000 + ".sql" that no file of
    // the program folder has and no earlier call of this instance gave; it is removed when
    // the instance is freed.
    std::string randomfilename();
    // Writes the SQL text as one line into the file (created or overwritten).
    Status createsqlfiles(const std::string& path, const std::string& sql);

    // State of the run.
    std::string OrgKindLong, OrgKindShort; // empty when the code is not in "NGS.DBF"
    int32_t CriterionCode = 0;
    std::string CriterionName;
    bool DataReady = true;
    double Ogf1Total = 0;

    // The folder of the map file ('/' at the end), the enterprise code, name and directorate.
    std::string MapFolder() const;
    std::string EnterpriseCode() const;
    std::string EnterpriseName() const;
    std::string DirectorateName() const;

private:
    // Runs one report system: output dialog, data, pages, output.
    void Execute(treportdef& def);
    Status Output(const treportsetup& setup, const tpagestream& pages);
    void ReadOrganisationKind();

    // The sub-compartment lists (3 to 6).
    void MakeSpisReport(uint8_t number, treportdef& def);
    Status PrepareSpis(uint8_t number);
    void SpisNewPage(uint8_t number, treportwriter& w);

    tafile& doc_;
    treportcontext& context_;
    treportui& ui_;
    std::string programFolder_;
    std::vector<std::string> workFiles_;

    std::unique_ptr<ttableprinter> tpSpis_;
    treporttable qSpis_;
};

// The text of a number cell by the dash rule: "-" when the text, trimmed, is zero with one
// decimal ("0,0"); with emptyToo also when it is empty, with zeroToo also when it is "0".
std::string DashRule(const std::string& text, char separator, bool emptyToo, bool zeroToo);

} // namespace qm
