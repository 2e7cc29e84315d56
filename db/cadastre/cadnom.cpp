#include "db/cadastre/cadnom.h"

#include "db/cadastre/cadbase.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/textutil.h"
#include "platform/dbase/dbfgeneration.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

// ---- tnomfile ---------------------------------------------------------------------------------

void tnomfile::Init(const std::string& fileName, const std::string& nameColumn, const std::string& keyColumn) {
    // The whole path: a long program folder must not cut the name off.
    tdbfile::Init(Engine().ProgramFolder + fileName, {keyColumn, nameColumn});
}

bool tnomfile::Seek(std::string_view key) {
    DbfTable& t = Table();
    const DbfTag* tag = t.ActiveTag();
    if (!tag) return false;
    const std::vector<int> fields = tag->Fields();
    DbfValue value = std::string(key);
    if (!fields.empty() && t.Field(fields.front()).kind == DbfKind::Numeric) {
        const DbfNumber n = DecodeDbfNumber(key);
        if (n.state != DbfRead::Ok) return false;
        value = n.value;
    }
    Result<bool> r = t.FindKey({value});
    return r.ok() && r.value();
}

std::string tnomfile::ColumnText(std::string_view column) const {
    const DbfTable& t = Table();
    if (!t.Active() || !t.HasRecord()) return {};
    const int f = t.FieldIndex(column);
    if (f < 0) return {};
    if (t.Field(f).kind == DbfKind::Date) return GetDateFieldText(t, f);
    return std::string(t.Text(f));
}

void tnomfile::Lookup(std::string_view key, std::string& out, std::string_view column) {
    out.clear();
    if (IsBlankStr(key) || !EnsureOpen()) return;
    if (Seek(key)) out = ColumnText(column);
}

// ---- the shared lookup objects ------------------------------------------------------------

namespace {

// The name and short name of each code looked up so far in a code table, kept while the
// table's file has the generation they were read at (any write to it, by the nomenclature
// browser, SQL or another program once seen, drops them): the labels of a map ask for the
// same few codes for each of their tens of thousands of sub-compartments.
class tcodenames {
public:
    struct tnames {
        std::string name;      // "name"
        std::string shortName; // "sname"
    };

    // The names of the code as Lookup gives them ("" when absent).
    const tnames& Of(tnomfile& table, std::string_view code) {
        if (IsBlankStr(code) || !table.EnsureOpen()) return kNone;
        Follow(table);
        auto known = names_.find(code);
        if (known != names_.end()) return known->second;
        tnames names;
        if (table.Seek(code)) names = {table.ColumnText("name"), table.ColumnText("sname")};
        return names_.emplace(std::string(code), std::move(names)).first->second;
    }

    // The names of a code that is a number, Of(table, code(number)): kept by the number as
    // well, so that a label finds them without writing and hashing the code's text. Every
    // caller of one table writes its numbers alike.
    template <class Code> const tnames& OfNumber(tnomfile& table, int32_t number, Code&& code) {
        if (number < 0 || number >= kNumbered) return Of(table, code(number));
        if (!table.EnsureOpen()) return kNone;
        Follow(table);
        if (!byNumber_.empty() && byNumber_[size_t(number)]) return *byNumber_[size_t(number)];
        const tnames& names = Of(table, code(number));
        // Of may have dropped what was kept; what it gives stays until the next drop.
        if (byNumber_.empty()) byNumber_.assign(kNumbered, nullptr);
        byNumber_[size_t(number)] = &names;
        return names;
    }

private:
    static inline const tnames kNone;
    // A bound for keys that are not codes (each is kept too).
    static constexpr size_t kMostCodes = 4096;
    // Codes kept by their number as well: 0 to 999.
    static constexpr int32_t kNumbered = 1000;
    struct thash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    // Drops every name kept when the table's file was written since, or when there are too
    // many of them.
    void Follow(tnomfile& table) {
        if (table.Generation() == generation_ && names_.size() < kMostCodes) return;
        names_.clear();
        byNumber_.clear();
        generation_ = table.Generation();
    }

    uint64_t generation_ = 0;
    std::unordered_map<std::string, tnames, thash, std::equal_to<>> names_;
    std::vector<const tnames*> byNumber_; // into names_; empty, or kNumbered long
};

// The files of the code tables whose names labels show.
constexpr const char* kNvtFile = "nvt";
constexpr const char* kNvsFile = "nvs";
constexpr const char* kNvpFile = "NVP";
constexpr const char* kNvgFile = "NVG";
constexpr const char* kNdvFile = "NDV";

struct tsharedlookups {
    std::unique_ptr<tnomfile> ndok, nvt, nvs, nntp, nfunc, nvp, nvg, ndv;
    tcodenames vtNames, vsNames, vpNames, vgNames, dvNames;
    std::array<const uint64_t*, 5> labelGenerations{}; // of the files of nvt, nvs, nvp, nvg, ndv
};

tsharedlookups& Shared() {
    static tsharedlookups shared;
    return shared;
}

tnomfile& Use(std::unique_ptr<tnomfile>& slot, const char* file, const char* nameColumn, const char* keyColumn) {
    if (!slot) {
        slot = std::make_unique<tnomfile>();
        slot->Init(file, nameColumn, keyColumn);
    }
    return *slot;
}

tnomfile& Ndok() {
    return Use(Shared().ndok, "ndok", "name", "VIDDOK");
}
tnomfile& Nvt() {
    return Use(Shared().nvt, kNvtFile, "name", "vt");
}
tnomfile& Nvs() {
    return Use(Shared().nvs, kNvsFile, "name", "vs");
}
tnomfile& Nntp() {
    return Use(Shared().nntp, "nntp", "ntpnew", "ntp");
}
tnomfile& Nfunc() {
    return Use(Shared().nfunc, "nfunc", "name", "funcp");
}
tnomfile& Nvp() {
    return Use(Shared().nvp, kNvpFile, "name", "VP");
}
tnomfile& Nvg() {
    return Use(Shared().nvg, kNvgFile, "name", "VG");
}
tnomfile& Ndv() {
    return Use(Shared().ndv, kNdvFile, "name", "DV");
}

int32_t ColumnInt(const tnomfile& table, std::string_view column) {
    return static_cast<int32_t>(LeadingInt(table.ColumnText(column)));
}

} // namespace

void FreeCadNomLookups() {
    Shared() = tsharedlookups{};
}

uint64_t LabelCodeTablesGeneration() {
    // The files' generations, found once by the paths tdbfile::Generation gives the tables
    // (whether made yet or not, so that making one changes nothing); they only grow, so the
    // sum moves whenever one of them does. Asked for every label.
    std::array<const uint64_t*, 5>& generations = Shared().labelGenerations;
    if (!generations[0]) {
        const char* files[] = {kNvtFile, kNvsFile, kNvpFile, kNvgFile, kNdvFile};
        for (size_t i = 0; i < generations.size(); ++i)
            generations[i] = &DbfGeneration(Engine().ProgramFolder + files[i] + ".dbf");
    }
    uint64_t sum = 0;
    for (const uint64_t* generation : generations)
        sum += *generation;
    return sum;
}

void LookAtLabelCodeTables() {
    // A table not made yet has given no names to follow.
    tsharedlookups& shared = Shared();
    for (const std::unique_ptr<tnomfile>* table : {&shared.nvt, &shared.nvs, &shared.nvp, &shared.nvg, &shared.ndv})
        if (*table) (*table)->LookAtDisk();
}

uint64_t DokNamesGeneration() {
    return Ndok().Generation();
}

void LookAtDokNames() {
    Ndok().LookAtDisk();
}

std::string GetDokName(int32_t number) {
    std::string name;
    Ndok().Lookup(IntToStrW(number, 3), name, "name");
    return name;
}

void GetVtNames(std::string_view code, std::string& name, std::string& shortName) {
    const tcodenames::tnames& names = Shared().vtNames.Of(Nvt(), code);
    name = names.name;
    shortName = names.shortName;
}

void GetVsNames(std::string_view code, std::string& name, std::string& shortName) {
    const tcodenames::tnames& names = Shared().vsNames.Of(Nvs(), code);
    name = names.name;
    shortName = names.shortName;
}

void GetNtpNames(std::string_view code, std::string& name, std::string& shortName, int32_t& newCode) {
    name.clear();
    shortName.clear();
    tnomfile& t = Nntp();
    if (IsBlankStr(code) || !t.CheckOpenFresh() || !t.Seek(code)) return;
    name = t.ColumnText("name");
    newCode = ColumnInt(t, "NTPNEW");
    shortName = t.ColumnText("sname1");
}

int32_t NtpFromNtpNew(std::string_view newCode, int32_t defaultCode) {
    int32_t result = defaultCode;
    tnomfile& t = Nntp();
    if (!t.CheckOpenFresh()) return result;
    if (t.Table().SetIndex("ntpnew").ok() && t.Seek(newCode)) result = ColumnInt(t, "NTP");
    (void)t.Table().SetIndex("ntp");
    return result;
}

void GetFuncpNames(std::string_view code, std::string& shortName, int32_t& newCode) {
    shortName.clear();
    newCode = 100;
    tnomfile& t = Nfunc();
    if (IsBlankStr(code) || !t.CheckOpenFresh() || !t.Seek(code)) return;
    shortName = t.ColumnText("sname");
    newCode = ColumnInt(t, "funcpnew");
}

int32_t FuncpFromFuncpNew(std::string_view newCode) {
    // A function code is a number; nothing else is ever looked up.
    const std::string code = TrimSpaces(newCode);
    if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos) return 100;
    tnomfile& t = Nfunc();
    if (!t.CheckOpenFresh()) return 100;
    DbfTable& table = t.Table();
    const int column = table.FieldIndex("funcpnew");
    if (column < 0) return 100;
    // The first row of the file (record order) whose new code equals the code.
    const DbfValue value = table.Field(column).kind == DbfKind::Numeric ? DbfValue{ValRealTrim(code)} : DbfValue{code};
    const std::string active = table.IndexName();
    (void)table.SetIndex("");
    int32_t result = 100;
    Result<bool> found = table.Locate({column}, {value});
    if (found.ok() && found.value()) result = ColumnInt(t, "funcp");
    (void)table.SetIndex(active);
    return result;
}

const std::string& VtShortName(int32_t code) {
    return Shared().vtNames.OfNumber(Nvt(), code, [](int32_t n) { return std::to_string(n); }).shortName;
}

const std::string& VsShortName(int32_t code) {
    return Shared().vsNames.OfNumber(Nvs(), code, [](int32_t n) { return std::to_string(n); }).shortName;
}

const std::string& VpShortName(int32_t code) {
    return Shared().vpNames.OfNumber(Nvp(), code, [](int32_t n) { return std::to_string(n); }).shortName;
}

const std::string& VgName(int32_t code) {
    return Shared().vgNames.OfNumber(Nvg(), code, [](int32_t n) { return std::to_string(n); }).name;
}

const std::string& DvShortName(int32_t number) {
    return Shared().dvNames.OfNumber(Ndv(), number, [](int32_t n) { return IntToStrW(n, 3); }).shortName;
}

std::string GetVpShortName(std::string_view code) {
    return Shared().vpNames.Of(Nvp(), code).shortName;
}

std::string GetVgName(std::string_view code) {
    return Shared().vgNames.Of(Nvg(), code).name;
}

void GetDvNames(int32_t number, std::string& name, std::string& shortName) {
    const tcodenames::tnames& names =
        Shared().dvNames.OfNumber(Ndv(), number, [](int32_t n) { return IntToStrW(n, 3); });
    name = names.name;
    shortName = names.shortName;
}

// ---- settlements, municipalities, regions ---------------------------------------------------

uint64_t ZemlInfoGeneration() {
    uint64_t sum = 0;
    for (const char* file : {"nzeml", "nobs", "nobl"}) {
        const std::string path = Engine().ProgramFolder + file + ".dbf";
        DbfLookAtDisk(path);
        sum += DbfGeneration(path);
    }
    return sum;
}

tzemlinfo GetZemlInfo(std::string_view ekatte) {
    tzemlinfo info;
    bool townDistrict = false;
    {
        tnomfile zeml;
        zeml.Init("nzeml", "ime", "eknm");
        if (zeml.EnsureOpen() && zeml.Seek(ekatte)) {
            std::string kind = TrimSpaces(zeml.ColumnText("selo"));
            if (kind == W1251("р-н")) {
                kind += ".";
                townDistrict = true;
            }
            info.settlement = TrimSpaces(kind + zeml.ColumnText("ime"));
            info.postcode = zeml.ColumnText("pcode");
            info.district = TrimSpaces(zeml.ColumnText("rajon"));
            info.municipalityCode = zeml.ColumnText("obs");
        }
    }
    {
        tnomfile obs;
        obs.Init("nobs", "ime", "obs");
        if (!info.municipalityCode.empty() && obs.EnsureOpen() && obs.Seek(info.municipalityCode)) {
            info.municipality = obs.ColumnText("ime");
            const std::string centre = obs.ColumnText("rs");
            if (centre != info.municipalityCode)
                info.centre = obs.Seek(centre) ? obs.ColumnText("ime") : info.municipality;
            else
                info.centre = info.municipality;
        }
    }
    {
        tnomfile obl;
        obl.Init("nobl", "ime", "obl");
        if (!info.municipalityCode.empty() && obl.EnsureOpen() && obl.Seek(info.municipalityCode.substr(0, 2)))
            info.region = obl.ColumnText("ime");
    }
    if (townDistrict) {
        std::string town;
        const size_t dash = info.municipality.find('-');
        if (dash == std::string::npos) {
            town = info.municipality;
            info.municipality.clear();
        } else {
            town = info.municipality.substr(0, dash);
            info.municipality = LTrimSpaces(info.municipality.substr(dash + 1));
        }
        info.settlement = W1251("гр.") + town + "," + info.settlement;
    }
    return info;
}

} // namespace qm
