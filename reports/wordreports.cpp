#include "reports/wordreports.h"

#include "reports/runreport.h"

#include "platform/office/office.h"

#include "core/codepage.h"

namespace qm {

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

void ArmWordExport(treportcontext& context, std::function<Status()> prepare, std::function<void()> release,
                   std::function<trtfdocument()> build) {
    const uint8_t number = context.CurrentReportNumber;
    if (!ReportHasWordExport(number) || !build) {
        DisarmWordExport(context);
        return;
    }
    context.WordDefaultName = WordExportName(number);
    context.WordMissingMessage = WordExportMissingMessage(number);
    context.WordExport = [prepare = std::move(prepare), release = std::move(release),
                          build = std::move(build)](const std::string& file) -> Status {
        Status st = prepare ? prepare() : Status();
        if (st.ok()) st = WriteWordDocument(file, build());
        if (release) release();
        return st;
    };
}

void DisarmWordExport(treportcontext& context) {
    context.WordDefaultName.clear();
    context.WordMissingMessage.clear();
    context.WordExport = nullptr;
}

} // namespace qm
