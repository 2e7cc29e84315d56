// The acceptance protocol (report 1): the compartments of a project delivered in ZEM
// format with their number of sub-compartments, area and sub-compartment numbers, the
// errors of the last data test counted by kind, and the closing block (the stage of the
// test, the signature lines, the date and the place) from the settings "ProtFirm".
//
// Texts are Windows-1251. Main thread only.
#pragma once

#include "core/result.h"
#include "core/stateitem.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TfRVRPTS;
struct treportcontext;
struct treportdef;

// The settings of the protocol, section "ProtFirm". PredalIme and AcceptDate are not
// stored: they live for one run of the program.
class tprotfirmstate : public tstateitem {
public:
    explicit tprotfirmstate(std::string sectionName = "ProtFirm");
    void Save(MemIniFile& ini) override;
    void Load(const MemIniFile& ini) override;

    std::string TestSTR;
    std::string Priel;
    std::string PrielIme;
    std::string Predal;
    std::string PredalIme;
    std::string AcceptDate; // today as "dd.mm.yyyyг." when made
};

// Registers the settings among the program's settings items (once).
void RegisterProtFirmSettings(StateList& list);
// The program's protocol settings, registered on first use when start-up has not.
tprotfirmstate& ProtFirmSettings();

// The errors of a data test by kind: general (codes 0 to 99), in the graphics (100 to
// 199), in the data (200 to 299), and their total. Other codes count nowhere.
struct terrorcounts {
    std::array<int64_t, 3> kinds{};
    int64_t total = 0;
};
Result<terrorcounts> CountErrorKinds(const std::string& errorTable);

// The error table of the last data test of the document's ZEM file: the map folder + the
// file's name up to its first "." + "er.dbf"; empty when no file was tested.
std::string ErrorTablePath(const std::string& mapFolder, const std::string& zemFile);

// The sub-compartment numbers of a compartment, trimmed and joined with ", ", pseudo ones
// left out, in table order; empty when the compartment is not in the compartment table.
Result<std::string> getpodnomers(const std::string& folder, const std::string& code, std::string_view otdel);

// The closing block's texts (without the error table).
std::string TestStageLine(const tprotfirmstate& s);
std::string SignatureName(const std::string& prefix, const std::string& name, const std::string& suffix);

void MakeProtFirmReport(TfRVRPTS& catalogue, treportcontext& context, treportdef& def);

} // namespace qm
