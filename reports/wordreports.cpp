/*
 * Connects the reports with the Word export. Arming a report context stores a default file name, a
 * message for a missing word processor and a function that prepares the data, builds the document,
 * saves it and releases the data. That function runs later, when a file has been chosen, so what
 * it captures must still be alive then. The remaining functions supply names and titles by report
 * number and turn report rows into the rows the document builders take.
 */
#include "reports/wordreports.h"

#include "reports/runreport.h"
#include "reports/rvrpts.h"

#include "platform/office/office.h"

#include "core/codepage.h"
#include "core/textutil.h"

namespace qm {

// A base name without extension. Numbers not listed give an empty name.
std::string WordExportName(uint8_t number) {
    switch (number) {
    case 3:
        return "Spis";
    case 6:
        return "SpisDS";
    case 8:
        return "BalGFVS";
    case 9:
        return "BalOGf1";
    case 10:
        return "PreList";
    case 11:
        return "TaksOpis";
    case 13:
        return "StopList";
    case 14:
        return "PlanVed";
    case 15:
        return "OGF2";
    case 16:
        return "OGF3";
    case 18:
        return "diffVS";
    default:
        return {};
    }
}

// Reports 9, 11, 15 and 16 have a default file name but no title here, so they get an empty text.
std::string WordExportTitle(uint8_t number, const treportcontext& context) {
    switch (number) {
    case 3:
        return W1251("Пълен списък на подотделите в");
    case 6:
        return W1251("Пълен списък на подотделите държавна собственост");
    case 8:
        return W1251("Баланс на ГФ по землища и вид собственост");
    case 10:
        return W1251("Предотделен лист");
    case 13:
        // Sheet number 0 means that no single sheet is chosen, and the title then leaves the
        // number out. Both forms end in a carriage return.
        return context.ManagementSheetNumber != 0
                   ? W1251("Стопански лист №") + std::to_string(context.ManagementSheetNumber) + "\r"
                   : W1251("Стопански лист") + "\r";
    case 14:
        return W1251("Планиметражна ведомост за отдел №") + context.PlanVedCompartment;
    case 18:
        return W1251("Справка за несъответствие по вид собственост");
    default:
        return {};
    }
}

std::string WordExportMissingMessage(uint8_t number) {
    switch (number) {
    case 9:
    case 15:
    case 16:
        return WordMissingMessage();
    default:
        return WordNotFoundMessage();
    }
}

// prepare and release may be empty, but build may not: without it, or for a report that has no
// Word export, the context is disarmed, so that an export left from an earlier report cannot run.
void ArmWordExport(treportcontext& context, std::function<Status()> prepare, std::function<void()> release,
                   std::function<trtfdocument()> build) {
    // Read once while arming, so the name and the message belong to this report even if the
    // context moves on to another.
    const uint8_t number = context.CurrentReportNumber;
    if (!ReportHasWordExport(number) || !build) {
        DisarmWordExport(context);
        return;
    }
    context.WordDefaultName = WordExportName(number);
    context.WordMissingMessage = WordExportMissingMessage(number);
    context.WordExport = [prepare = std::move(prepare), release = std::move(release),
                          build = std::move(build)](const std::string& file) -> Status {
        // build runs only after a successful prepare, while release runs in both cases and so must
        // cope with a prepare that failed. It comes after the write because build may read what
        // prepare opened. The first failure is the one returned.
        Status st = prepare ? prepare() : Status();
        if (st.ok()) st = WriteWordDocument(file, build());
        if (release) release();
        return st;
    };
}

// Clears all three members together, so no name or message remains without its function.
void DisarmWordExport(treportcontext& context) {
    context.WordDefaultName.clear();
    context.WordMissingMessage.clear();
    context.WordExport = nullptr;
}

// The catalogue is held by reference and the context, printer and table by plain pointer, so they
// must outlive the returned function. keep is never read: holding it keeps its object alive as
// long as the function exists. Organisation texts and the title are fetched on each call, so
// changes made after arming still reach the document.
std::function<trtfdocument()> TableReportWord(TfRVRPTS& catalogue, const treportcontext* context, uint8_t number,
                                              std::string kind, bool landscape, std::shared_ptr<const void> keep,
                                              const ttableprinter* printer, const treporttable* table) {
    return [&catalogue, context, number, kind = std::move(kind), landscape, keep = std::move(keep), printer, table] {
        const twordorg org{catalogue.OrgKindLong,      catalogue.OrgKindShort,      catalogue.EnterpriseName(),
                           catalogue.EnterpriseCode(), catalogue.DirectorateName(), {}};
        const std::string title =
            context ? WordExportTitle(number, *context) : WordExportTitle(number, treportcontext{});
        return TableReportToWord({kind, title, landscape, printer, table}, org);
    };
}

// Converts hundredths of a hectare to hectares, 1234 becoming 12.34; the balance builder turns
// them back into hundredths before summing. A code without a name keeps its row, with an empty
// label.
std::vector<togf1wordrow> Ogf1WordRows(const std::vector<togf1row>& rows, const std::map<int64_t, std::string>& names) {
    std::vector<togf1wordrow> out;
    for (const togf1row& r : rows) {
        togf1wordrow w;
        w.vp = r.vp;
        const auto it = names.find(r.vp);
        if (it != names.end()) w.vpname = RTrimSpaces(it->second);
        for (size_t i = 0; i < w.vg.size(); ++i)
            w.vg[i] = static_cast<double>(r.vg[i]) / 100.0;
        w.total = static_cast<double>(r.Total()) / 100.0;
        out.push_back(w);
    }
    return out;
}

// Number 16 takes the whole-number table and any other number the area table. The row index is the
// position in the form, so rows are copied in order and none is skipped.
std::vector<togfwordrow> OgfWordRows(uint8_t number, const togfrows& tables) {
    std::vector<togfwordrow> out;
    for (size_t i = 0; i < static_cast<size_t>(kOgf23Rows); ++i) {
        togfwordrow w;
        if (number == 16) {
            w.label = tables.ogf3[i].label;
            for (const int64_t v : tables.ogf3[i].values)
                w.values.push_back(static_cast<double>(v));
        } else {
            w.label = tables.ogf2[i].label;
            w.values.assign(tables.ogf2[i].values.begin(), tables.ogf2[i].values.end());
        }
        out.push_back(std::move(w));
    }
    return out;
}

} // namespace qm
