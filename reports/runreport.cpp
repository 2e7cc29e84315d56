/*
 * Turns a report number into a run of the code that produces that report, and shows the text of a
 * standard exception thrown on the way as a message. `RunReport` checks the document first, then
 * points the shared data module at the document's folder and code, and looks at the number after
 * that. The two lookups below it stand apart from a run: one maps a menu caption to a number, the
 * other tells which numbers offer a Word export.
 */
#include "reports/runreport.h"

#include "reports/ogf236.h"
#include "reports/reportcontext.h"
#include "reports/reportui.h"
#include "reports/rvrpts.h"
#include "reports/sketch.h"

#include "db/forest/dmdata.h"
#include "db/forest/gs.h"
#include "db/projects/tablesbefore.h"
#include "map/forest/afile.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/filehelpers.h"

#include <exception>

namespace qm {

treportcontext& ReportContext() {
    static treportcontext context;
    return context;
}

void RunReport(uint8_t number, tafile* document, std::string_view text, int32_t value, treportcontext& context,
               treportui& ui) {
    (void)text;
    (void)value;
    if (!document) return;
    // Every report works on the project of its document.
    if (_DMData && document->Gs) _DMData->SetDirEknm(SplitFileName(document->FileName).folder, document->Gs->code);
    if (number > kMaxReportNumber) return;
    try {
        switch (number) {
        case 12:
            // The caller's text is the compartment here; the empty second key asks for the whole
            // compartment and not for one of its parts.
            RunSketch(*document, std::string(text), {}, context, ui);
            return;
        case 15:
        case 16:
        case 17: {
            Tfrvogf form(*document, number, context, ui, Engine().ProgramFolder);
            return;
        }
        default: {
            // Constructing the object runs the report to its end, so nothing is called on it
            // afterwards.
            TfRVRPTS catalogue(number, *document, context, ui, Engine().ProgramFolder);
            return;
        }
        }
    } catch (const std::exception& e) {
        // A report that writes tables (the equalisation) has them put back as it unwinds.
        ui.Message(WithTablesUnwound(e.what()));
    }
}

int ReportNumberOfMenu(std::string_view caption) {
    struct tentry {
        const char* caption;
        int number;
    };
    // The literals are UTF-8 and the caption is Windows-1251, hence the conversion before
    // comparing. The match is exact, so "ОГФ1" and "ОГФ 1" need an entry apiece.
    static const tentry kMenus[] = {{"Протокол", 1},
                                    {"Списък на подотделите", 3},
                                    {"Списък по вид собственост", 4},
                                    {"Списък по вид територия", 5},
                                    {"Списък на ДГФ", 6},
                                    {"Баланс на ГФ", 8},
                                    {"ОГФ1", 9},
                                    {"ОГФ 1", 9},
                                    {"Стопански лист", 13},
                                    {"ОГФ 2", 15},
                                    {"ОГФ 3", 16},
                                    {"ОГФ 6", 17},
                                    {"Справка за несъответствие в собствеността", 18}};
    for (const tentry& e : kMenus)
        if (W1251(e.caption) == caption) return e.number;
    return -1;
}

bool ReportHasWordExport(uint8_t number) {
    switch (number) {
    case 3:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
        return true;
    default:
        return false;
    }
}

} // namespace qm
